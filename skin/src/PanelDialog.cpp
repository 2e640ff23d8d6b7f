/*
 * Gives panels their common base: a font with dialog units derived from it, lookup of children by
 * id, and a background picture stretched over the whole panel. The message and timer handlers do
 * nothing until a derived panel overrides them.
 */
#include "skin/PanelDialog.h"

#include "skin/SkinCommon.h"

#include "platform/PanelKeyFilter.h"
#include "platform/SkinResources.h"

#include <QPainter>

CPanelDialog::CPanelDialog(QWidget* parent, const QString& faceName, int pointSize)
    : QWidget(parent), MessageReceiver(this), TimerHost(this), m_units(faceName, pointSize)
{
    setFont(m_units.Font());
    PanelKeyFilter::Install(this);
}

CPanelDialog::~CPanelDialog()
{
    DestroyWindowHandle();
}

QRect CPanelDialog::MapDialogRect(int x, int y, int cx, int cy) const
{
    // The converter takes edges, not sizes, so the extent is added to the origin first.
    return m_units.MapRect(RECT{x, y, x + cx, y + cy}).toQRect();
}

void CPanelDialog::SetTemplateSize(int cx, int cy)
{
    resize(m_units.ToPixelsX(cx), m_units.ToPixelsY(cy));
}

QWidget* CPanelDialog::GetDlgItem(int id) const
{
    return ::GetDlgItem(this, id);
}

void CPanelDialog::SetBackgroundFile(const QString& fileName)
{
    // An empty name removes the picture, and paintEvent then draws nothing.
    m_bmpBackground = fileName.isEmpty() ? QImage() : LoadSkinFile(fileName);
    update();
}

LRESULT CPanelDialog::OnWindowMessage(UINT, WPARAM, LPARAM)
{
    return 0;
}

void CPanelDialog::OnTimer(UINT_PTR) {}

void CPanelDialog::paintEvent(QPaintEvent*)
{
    if (m_bmpBackground.isNull()) return;
    QPainter p(this);
    StretchImage(p, rect(), m_bmpBackground);
}
