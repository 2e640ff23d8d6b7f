#include "skin/SkinWidgets.h"

#include "skin/SkinCommon.h"
#include "skin/SkinSlider.h"

#include <QLabel>

QLabel* MakeSkinLabel(QWidget* parent, int id, const QString& text, const QRect& rect)
{
    auto* label = new QLabel(text, parent);
    SetDlgCtrlID(label, id);
    label->setGeometry(rect);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

void EnableSkinControl(QWidget* control, bool enable)
{
    if (!control) return;
    if (auto* slider = qobject_cast<CSkinSlider*>(control)) slider->Enable(enable);
    control->setEnabled(enable);
}
