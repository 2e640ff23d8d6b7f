// The live windows' shared scroll bars and mouse and key plumbing.
#include "LiveWindowParts.h"

#include "ScrollSteps.h"

#include "Oscura.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>

// The host owns the bars as its children and is also the context of the connections, so both end
// with it. The lambda keeps a pointer to this object, which therefore must stay at its address
// while the bars can send actions.
CLiveScrollBars::CLiveScrollBars(QWidget* host, ScrollHandler onScroll, const QString& hName, const QString& vName)
    : m_host(host), m_onScroll(std::move(onScroll))
{
    for (int bar = 0; bar < 2; ++bar) {
        m_bars[bar] = new QScrollBar(bar == 0 ? Qt::Horizontal : Qt::Vertical, host);
        const QString& name = bar == 0 ? hName : vName;
        if (!name.isEmpty()) m_bars[bar]->setObjectName(name);
        m_bars[bar]->hide();
        QObject::connect(m_bars[bar], &QAbstractSlider::actionTriggered, host,
                         [this, bar](int action) { OnAction(bar, action); });
    }
}

bool CLiveScrollBars::IsShown(int bar) const
{
    // Asks whether the bar would show if the host did, so the client area comes out right even
    // before the host is visible.
    return m_bars[bar]->isVisibleTo(m_host);
}

QRect CLiveScrollBars::ClientRect() const
{
    int w = m_host->width(), h = m_host->height();
    if (IsShown(1)) w -= m_bars[1]->sizeHint().width();
    if (IsShown(0)) h -= m_bars[0]->sizeHint().height();
    return QRect(0, 0, std::max(0, w), std::max(0, h));
}

QRegion CLiveScrollBars::ShownArea() const
{
    QRegion area;
    for (int bar = 0; bar < 2; ++bar)
        if (IsShown(bar)) area += m_bars[bar]->geometry();
    return area;
}

void CLiveScrollBars::Layout()
{
    m_setting = true;
    for (int bar = 0; bar < 2; ++bar) {
        const LiveScrollInfo& s = m_info[bar];
        QScrollBar* q = m_bars[bar];
        // A bar is shown while its page is smaller than its range.
        const bool show = s.max >= s.min && s.page <= s.max - s.min;
        // The last position is the one that puts the final page in view: with max 99 and page 40
        // the slider runs from 0 to 60. A page larger than the range would end below min, so the
        // end is held at min.
        q->setRange(s.min, std::max(s.min, s.max - s.page + 1));
        q->setPageStep(std::max(1, s.page));
        q->setValue(s.pos);
        q->setVisible(show);
    }
    const int w = m_host->width(), h = m_host->height();
    const int vw = m_bars[1]->sizeHint().width();
    const int hh = m_bars[0]->sizeHint().height();
    // Read only after the loop has set both bars' visibility. With both shown, each stops short of
    // the corner where they would meet.
    const bool hShown = IsShown(0), vShown = IsShown(1);
    m_bars[0]->setGeometry(0, h - hh, w - (vShown ? vw : 0), hh);
    m_bars[1]->setGeometry(w - vw, 0, vw, h - (hShown ? hh : 0));
    m_setting = false;
}

void CLiveScrollBars::SetInfo(int bar, int min, int max, int page, int pos)
{
    m_info[bar] = LiveScrollInfo{min, max, page, pos, pos};
    Layout();
}

void CLiveScrollBars::SetPos(int bar, int pos)
{
    m_info[bar].pos = pos;
    m_info[bar].trackPos = pos;
    m_setting = true;
    m_bars[bar]->setValue(pos);
    m_setting = false;
}

void CLiveScrollBars::UpdateRanges(int width, int height, int step, int* hNeeded, int* vNeeded)
{
    // Content 1000 pixels wide in steps of 10 gives positions 0 to 99; a client 600 wide gives a
    // page of 60, so the bar is needed. The step must not be zero.
    const int hMax = width / step - 1;
    const int hPage = ClientRect().width() / step;
    SetInfo(0, 0, hMax, hPage, 0);
    *hNeeded = static_cast<unsigned>(hPage) <= static_cast<unsigned>(hMax) ? 1 : 0;

    // The horizontal bar may have changed the client area.
    const int vMax = height / step - 1;
    const int vPage = ClientRect().height() / step;
    SetInfo(1, 0, vMax, vPage, 0);
    *vNeeded = static_cast<unsigned>(vPage) <= static_cast<unsigned>(vMax) ? 1 : 0;
}

void CLiveScrollBars::OnAction(int bar, int action)
{
    if (m_setting) return;
    // Qt has moved the slider position but not yet the value when this signal comes. The handler
    // accepts the move by calling SetPos or SetInfo; otherwise the next line puts the slider back
    // where it was.
    m_onScroll(bar, ScrollCodeOfSliderAction(action), m_bars[bar]->sliderPosition());
    m_bars[bar]->setSliderPosition(m_info[bar].pos);
}

bool LivePreviewPlaying()
{
    CameraMgrParameter mgr;
    OscuraGetMgrParameter(&mgr);
    return mgr.runState == RUN_STATE_PLAYING;
}

namespace {

UINT MouseFlags(const QMouseEvent* event)
{
    // Qt leaves the released button out of buttons(), so OnLButtonUp gets no MK_LBUTTON while
    // OnLButtonDown does.
    return (event->buttons() & Qt::LeftButton) ? MK_LBUTTON : 0;
}

POINT MousePoint(const QMouseEvent* event)
{
    return POINT::fromQPoint(event->position().toPoint());
}

} // namespace

void CLiveInputWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) OnLButtonDown(MouseFlags(event), MousePoint(event));
    QWidget::mousePressEvent(event);
}

void CLiveInputWidget::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(MouseFlags(event), MousePoint(event));
    QWidget::mouseMoveEvent(event);
}

void CLiveInputWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) OnLButtonUp(MouseFlags(event), MousePoint(event));
    QWidget::mouseReleaseEvent(event);
}

void CLiveInputWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) OnLButtonDblClk(MouseFlags(event), MousePoint(event));
    // Qt's default handler calls mousePressEvent, so a double click of the left button reaches
    // OnLButtonDblClk first and then OnLButtonDown.
    QWidget::mouseDoubleClickEvent(event);
}

void CLiveInputWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        OnEscapeKey();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
