/*
 * Keeps one peak meter stretched over the whole strip, through the first layout and every later
 * resize.
 */
#include "FocusMeterBar.h"

#include "platform/DialogUnits.h"
#include "skin/SkinFrameControls.h"

CFocusMeterBar::CFocusMeterBar(QWidget* parent) : QWidget(parent), MessageReceiver(this)
{
    setObjectName(QStringLiteral("focusMeter"));
    const DialogUnits units(QStringLiteral("MS Shell Dlg"), 8);
    resize(units.ToPixelsX(187), units.ToPixelsY(10));
    // Comes after resize, because the meter takes its first geometry from rect().
    OnInitDialog();
}

CFocusMeterBar::~CFocusMeterBar()
{
    DestroyWindowHandle();
}

void CFocusMeterBar::OnInitDialog()
{
    m_meter = new CPeakMeterCtrl(this);
    m_meter->setGeometry(rect());
    m_meter->SetRange(0, 255);
    m_meter->SetPos(100);
    m_meter->show();
}

void CFocusMeterBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_meter) m_meter->setGeometry(rect());
}

void CFocusMeterBar::ShowCleared()
{
    // The peak is reset before showing, so one from earlier use does not appear.
    m_meter->ResetPeak();
    show();
    raise();
}
