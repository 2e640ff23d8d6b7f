/*
 * Creates see-through text labels and enlarges them until their text fits. A new label goes
 * through the fitting step, which measures the text line by line and hands the needed size to the
 * growing step; that one widens away from the aligned edge and then pulls the result back inside
 * the parent. Fitting may be repeated after a text change, but it does not shrink a label.
 */
#include "skin/SkinWidgets.h"

#include "skin/SkinCommon.h"
#include "skin/SkinSlider.h"

#include <QFontMetrics>
#include <QLabel>
#include <algorithm>

QLabel* MakeSkinLabel(QWidget* parent, int id, const QString& text, const QRect& rect)
{
    auto* label = new QLabel(text, parent);
    SetDlgCtrlID(label, id);
    label->setGeometry(rect);
    label->setAttribute(Qt::WA_TranslucentBackground);
    FitSkinLabel(label);
    return label;
}

// Empty text gives 0, since splitting it yields one empty line. Carriage returns go first so that
// a CR LF pair adds no width.
int TextLineWidth(const QFont& font, const QString& text)
{
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& line : QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

void GrowControl(QWidget* control, int neededWidth, int neededHeight, bool alignRight, bool centred)
{
    if (!control) return;
    QRect r = control->geometry();
    const int dw = neededWidth - r.width();
    const int dh = neededHeight - r.height();
    if (dw <= 0 && dh <= 0) return;
    if (dw > 0) {
        // The odd pixel goes to the right: for dw = 5 the left edge moves out by 2 and the right
        // edge by 3.
        if (centred)
            r.adjust(-dw / 2, 0, dw - dw / 2, 0);
        else if (alignRight)
            r.adjust(-dw, 0, 0, 0);
        else
            r.adjust(0, 0, dw, 0);
    }
    if (dh > 0) r.adjust(0, -dh / 2, 0, dh - dh / 2);
    if (const QWidget* parent = control->parentWidget(); parent && !control->isWindow()) {
        const QRect room = parent->rect();
        // QRect::right() is left + width - 1, so the max keeps a control wider than its parent at
        // left 0, where it overflows on the right.
        if (r.right() > room.right()) r.moveRight(std::max(room.right(), r.width() - 1));
        if (r.left() < room.left()) r.moveLeft(room.left());
        if (r.bottom() > room.bottom()) r.moveBottom(std::max(room.bottom(), r.height() - 1));
        if (r.top() < room.top()) r.moveTop(room.top());
    }
    control->setGeometry(r);
}

void FitSkinLabel(QLabel* label)
{
    if (!label || label->text().isEmpty() || !label->pixmap().isNull() || label->wordWrap()) return;
    const QString text = label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text())
                             ? QString()
                             : label->text();
    // Rich text arrives here empty, because measuring its markup as plain text would give a wrong
    // size.
    if (text.isEmpty()) return;
    const QFontMetrics metrics(label->font());
    const QMargins frame = label->contentsMargins();
    const int margin = 2 * label->margin() + std::max(0, label->indent());
    const int lines = static_cast<int>(QString(text).remove(QLatin1Char('\r')).count(QLatin1Char('\n'))) + 1;
    const int needW = TextLineWidth(label->font(), text) + frame.left() + frame.right() + margin;
    const int needH = (lines - 1) * metrics.lineSpacing() + metrics.height() + frame.top() + frame.bottom() +
                      2 * label->margin();
    const Qt::Alignment align = label->alignment();
    GrowControl(label, needW, needH, (align & Qt::AlignRight) != 0, (align & Qt::AlignHCenter) != 0);
}

void EnableSkinControl(QWidget* control, bool enable)
{
    if (!control) return;
    if (auto* slider = qobject_cast<CSkinSlider*>(control)) slider->Enable(enable);
    control->setEnabled(enable);
}
