/*
 * Shows the engine's picture in a scroll area and turns mouse, keyboard, wheel and window messages
 * into calls on the shared image engine. The scroll size is the picture's size times the zoom. It
 * sets the ranges of the two bars, and painting shifts the painter by their values. Mouse handling
 * depends on the active document's view mode: pan, crop or measure, with a crop drag kept as state
 * in m_crop from press to release. A worker started with this view's window handle does the
 * re-rendering. WM_ADJUST_DONE repaints the view and then acknowledges the pass, and the worker
 * has to be stopped before that handle is destroyed.
 */
#include "VantiroView.h"

#include "MainFrame.h"
#include "VantiroDoc.h"

#include "app/ShellMessages.h"

#include "engine/ImageEngine.h"
#include "engine/ViewModes.h"

#include "skin/SkinMenu.h"

#include "platform/StringTable.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr UINT IDS_CROP = 61509;
// TrackPopupMenu: the menu follows the right button.
constexpr UINT kTrackRightButton = 0x0002;

// Rounds to the nearest whole pixel rather than truncating: 10.6 becomes 11.
POINT ToPoint(const QPointF& p)
{
    const QPoint q = p.toPoint();
    return POINT{q.x(), q.y()};
}

// One side of the scroll size: the product truncated, kept within int.
LONG ScaledExtent(int size, float zoom)
{
    // For example, 1001 pixels at zoom 0.5 give 500.5, which the final cast cuts to 500.
    const float v = static_cast<float>(size) * zoom;
    // A NaN or infinite product counts as an empty side, just as a zero or negative one does.
    if (!std::isfinite(v) || v <= 0.0f) return 0;
    // As a float INT_MAX rounds up to 2147483648, so the test has to be >=: that value itself no
    // longer fits an int, and casting it would be undefined.
    if (v >= static_cast<float>(INT_MAX)) return INT_MAX;
    return static_cast<LONG>(v);
}

} // namespace

// m_worker is built from m_engine, so the class has to declare m_engine before it; members are
// initialised in declaration order.
CVantiroView::CVantiroView(CMainFrame* frame, QWidget* parent)
    : QAbstractScrollArea(parent), MessageReceiver(this), m_frame(frame), m_engine(CImageEngine::GetInstance()),
      m_worker(m_engine)
{
    setObjectName(QStringLiteral("imageView"));
    // No border; the engine paints every pixel, so nothing is erased first. The
    // viewport is not marked opaque: a repaint asked of the view itself (the engine's
    // and the measuring library's requests, the tools' "repaint the image view") then
    // repaints the picture too, which Qt leaves out under an opaque child.
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    // Without tracking, Qt reports moves only while a button is held, and the measure mode also
    // passes on moves made with no button down.
    viewport()->setMouseTracking(true);
    // A click gives the view the keyboard focus, which keyPressEvent needs to receive the Escape
    // that cancels a crop drag.
    setFocusPolicy(Qt::ClickFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_engine->CreateMeasure(GetSafeHwnd());

    // Window creation: the re-render thread, then the crop menu.
    m_worker.Start(GetSafeHwnd());
    // The frame keeps this callback and may run it after the view is gone. The QPointer is null by
    // then, so the call does nothing.
    if (m_frame) {
        QPointer<CVantiroView> self(this);
        m_frame->AddWorkerStop([self] {
            if (self) self->StopWorker();
        });
    }
    // Ctrl+P, the frame's accelerator of the print command.
    auto* print = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    // The shortcut works wherever the focus is within the view's window, not just in the view
    // itself.
    print->setContext(Qt::WindowShortcut);
    connect(print, &QShortcut::activated, this, [this] { OnCommand(ID_FILE_PRINT); });
    m_cropMenu = new CSkinMenu(nullptr, this);
    m_cropMenu->SetTextColor(RGB(0, 0, 0));
    m_cropMenu->SetBackColor(RGB(216, 220, 227));
    m_cropMenu->SetHighlightColor(RGB(178, 183, 190));
    m_cropMenu->SetHighlightTextColor(RGB(255, 255, 255));
    m_cropMenu->AppendItem(MF_OWNERDRAW, ID_IMAGE_CROP, LumiqoString(IDS_CROP));
}

CVantiroView::~CVantiroView()
{
    // The pass in progress ends before the view goes; the worker never waits for us.
    m_worker.Stop();
    // Comes after the stop, because the worker was started with this handle.
    DestroyWindowHandle();
}

// --- Scroll sizes --------------------------------------------------------------------

void CVantiroView::OnInitialUpdate()
{
    // A placeholder size until OnUpdate takes the real one from the engine.
    SetScrollSizes(SIZE{100, 100});
}

void CVantiroView::OnUpdate()
{
    int w = 0;
    int h = 0;
    m_engine->GetImageSize(w, h);
    const float zoom = m_engine->GetZoom();
    SetScrollSizes(SIZE{ScaledExtent(w, zoom), ScaledExtent(h, zoom)});
}

// Does what OnUpdate does and also refreshes the toolbar's zoom text, so it suits a change of
// picture, such as an open or a crop.
void CVantiroView::UpdateScrollSizes()
{
    OnUpdate();
    // An empty view (a picture that did not open) is at its actual size, whatever
    // zoom the engine kept from the picture before.
    if (const ShellLinks* links = Links(); links && links->imageToolBar)
        links->imageToolBar->SetZoomText(m_engine->HasImage() ? m_engine->GetZoom() : 1.0f);
}

void CVantiroView::SetScrollSizes(SIZE total)
{
    m_total = total;
    UpdateBars();
    viewport()->update();
}

// A bar shows only where the total size does not fit; a shown bar narrows the room
// the other one has, as the scroll view's own bookkeeping did.
void CVantiroView::UpdateBars()
{
    // Changing a bar's policy can resize the viewport, which brings resizeEvent and this method
    // back in halfway through. The flag makes that inner call return at once.
    if (m_updatingBars) return;
    m_updatingBars = true;
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // Measured without regard to the bars. The viewport's own size would already depend on which
    // bars are showing.
    const QSize full = contentsRect().size();
    bool needH = m_total.cx > full.width();
    bool needV = m_total.cy > full.height();
    // With room for 800 x 600, bars 17 wide and a total of 900 x 590, the width needs a horizontal
    // bar. That leaves 583 of height, less than 590, so the vertical bar appears too.
    if (needH && !needV) needV = m_total.cy > full.height() - extent;
    if (needV && !needH) needH = m_total.cx > full.width() - extent;
    setHorizontalScrollBarPolicy(needH ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(needV ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);

    const int cw = std::max(0, full.width() - (needV ? extent : 0));
    const int ch = std::max(0, full.height() - (needH ? extent : 0));
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // The range ends where the picture's far edge meets the viewport's: in the example above, 900
    // - 783 gives 117. Qt pulls a value beyond the new range back into it.
    h->setRange(0, std::max(0, static_cast<int>(m_total.cx) - cw));
    h->setPageStep(std::max(1, cw));
    // A line step is a hundredth of the total, 9 for a width of 900, and at least 1 so that a
    // total under 100 still scrolls.
    h->setSingleStep(std::max(1, static_cast<int>(m_total.cx / 100)));
    v->setRange(0, std::max(0, static_cast<int>(m_total.cy) - ch));
    v->setPageStep(std::max(1, ch));
    v->setSingleStep(std::max(1, static_cast<int>(m_total.cy / 100)));
    m_updatingBars = false;
}

void CVantiroView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateBars();
}

void CVantiroView::scrollContentsBy(int, int)
{
    // paintEvent reads the bars' values itself, so a repaint is all a scroll needs.
    viewport()->update();
}

// --- IScrollView -----------------------------------------------------------------------

RECT CVantiroView::GetViewClientRect() const
{
    return RECT{0, 0, viewport()->width(), viewport()->height()};
}

POINT CVantiroView::GetViewScrollPosition() const
{
    return POINT{horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void CVantiroView::SetViewScrollPosition(POINT pos)
{
    // The bars clamp these values to their ranges, so a position past the edge ends at the edge.
    horizontalScrollBar()->setValue(pos.x);
    verticalScrollBar()->setValue(pos.y);
    viewport()->update();
}

void CVantiroView::SetPanCursor()
{
    // Stays in force until OnLButtonUp unsets it.
    viewport()->setCursor(Qt::SizeAllCursor);
}

BOOL CVantiroView::TrackCropRect(POINT, RECT&, int)
{
    // The rectangle is left untouched. Crop dragging runs through the mouse events instead, in
    // BeginCropGesture, MoveCropGesture and EndCropGesture.
    return FALSE;
}

void CVantiroView::SetOverlayWindow(HWND overlay)
{
    m_engine->SetOverlayWindow(overlay);
}

// --- Painting ----------------------------------------------------------------------------

void CVantiroView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const POINT scroll = GetViewScrollPosition();
    // The engine draws in document coordinates.
    painter.translate(-scroll.x, -scroll.y);
    // With the bars at (117, 7), the document point (117, 7) lands on the viewport's top left
    // corner.
    m_engine->DrawView(this, &painter);
}

// --- Links to the other windows -------------------------------------------------------------

const ShellLinks* CVantiroView::Links() const
{
    // Null when the view has no frame, so callers test the pointer as well as the link they want.
    return m_frame ? &m_frame->Links() : nullptr;
}

bool CVantiroView::HasDocument() const
{
    return m_frame && m_frame->GetActiveDocument();
}

int CVantiroView::ViewMode() const
{
    // Read from the document at each event, so a mode change applies from the next one. Without a
    // document the mode counts as pan.
    return HasDocument() ? m_frame->GetActiveDocument()->m_nViewMode : VIEW_MODE_PAN;
}

// Stays (0, 0) when no live overlay is linked.
POINT CVantiroView::OverlayOffset() const
{
    const ShellLinks* links = Links();
    POINT offset{0, 0};
    if (links && links->liveOverlay) links->liveOverlay->GetScrollOffset(&offset);
    return offset;
}

void CVantiroView::SyncPalette()
{
    if (const ShellLinks* links = Links(); links && links->measurePalette) links->measurePalette->SyncToolButtons();
}

void CVantiroView::RunRulerProperties()
{
    const ShellLinks* links = Links();
    if (links && links->runRulerProperties) links->runRulerProperties(m_frame);
    viewport()->update();
}

// --- Messages and commands ------------------------------------------------------------------

LRESULT CVantiroView::OnWindowMessage(UINT message, WPARAM wParam, LPARAM)
{
    // Scroll codes and command ids sit in the low 16 bits of wParam; the rest is masked off.
    switch (message) {
    case WM_ADJUST_DONE:
        OnAdjustDone();
        return 0;
    case WM_VSCROLL:
        OnScroll(1, static_cast<int>(wParam & 0xFFFF));
        return 0;
    case WM_HSCROLL:
        OnScroll(0, static_cast<int>(wParam & 0xFFFF));
        return 0;
    case WM_COMMAND:
        return OnCommand(static_cast<UINT>(wParam & 0xFFFF));
    default:
        return 0;
    }
}

// The order matters here. repaint() paints before it returns, whereas update() would only queue
// the paint, and it could then fall into the next pass.
void CVantiroView::OnAdjustDone()
{
    if (const ShellLinks* links = Links(); links && links->imageToolBar)
        links->imageToolBar->SetZoomText(m_engine->GetZoom());
    // Painted before the worker may start the next pass, so the paint never waits on
    // a render for the engine's lock.
    viewport()->repaint();
    m_worker.AcknowledgeDone();
}

// Bar 0 is the horizontal one and any other value the vertical one, as in SetScrollPos. Codes not
// listed leave the bar alone.
void CVantiroView::OnScroll(int bar, int code)
{
    QScrollBar* b = bar == 0 ? horizontalScrollBar() : verticalScrollBar();
    switch (code) {
    case SB_LINEUP: b->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case SB_LINEDOWN: b->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case SB_PAGEUP: b->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case SB_PAGEDOWN: b->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case SB_TOP: b->triggerAction(QAbstractSlider::SliderToMinimum); break;
    case SB_BOTTOM: b->triggerAction(QAbstractSlider::SliderToMaximum); break;
    default: break;
    }
}

// TRUE means the command was handled. An unknown id gives FALSE, and so does a print command when
// no print handler is linked.
BOOL CVantiroView::OnCommand(UINT id)
{
    switch (id) {
    case ID_IMAGE_CROP:
        OnCropCommand();
        return TRUE;
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_DIRECT:
    case ID_FILE_PRINT_PREVIEW: {
        // Printing is the print service's: the page itself is drawn by the engine's
        // DrawView on the printer's painter.
        const ShellLinks* links = Links();
        return links && links->printCommand ? links->printCommand(id) : FALSE;
    }
    default:
        return FALSE;
    }
}

void CVantiroView::OnCropCommand()
{
    CropAndLeaveCropMode();
}

// Shared by the crop menu and the double click. The crop comes first because UpdateScrollSizes
// reads the picture's new size from the engine.
void CVantiroView::CropAndLeaveCropMode()
{
    m_engine->CropToSelection();
    UpdateScrollSizes();
    if (const ShellLinks* links = Links(); links && links->imageToolBar) links->imageToolBar->CancelCrop();
    SyncPalette();
    viewport()->update();
}

// --- Crop gesture ------------------------------------------------------------------------------

void CVantiroView::BeginCropGesture(POINT point)
{
    m_crop = CropGesture{};
    m_crop.active = true;
    m_crop.start = point;
    m_crop.origin = m_engine->GetCropRect();
    m_crop.hit = CropTrackerHitTest(m_crop.origin, point);
    // A press on the existing rectangle or one of its handles starts from that rectangle; a press
    // elsewhere starts a new one of zero size at the pointer.
    m_crop.rect = m_crop.hit >= 0 ? m_crop.origin : RECT{point.x, point.y, point.x, point.y};
}

void CVantiroView::MoveCropGesture(POINT point)
{
    // Offsets are taken from the press point and applied to the original rectangle, not to the
    // last one, so repeated moves don't add up. A top-left handle at (100, 100), pressed there and
    // dragged to (90, 110), gives left 90 and top 110.
    const LONG dx = point.x - m_crop.start.x;
    const LONG dy = point.y - m_crop.start.y;
    // Never reset during the gesture, so a drag that returns to its start still counts as moved.
    if (dx != 0 || dy != 0) m_crop.moved = true;
    RECT r = m_crop.origin;
    switch (m_crop.hit) {
    case TRACKER_HIT_NOTHING: r = RECT{m_crop.start.x, m_crop.start.y, point.x, point.y}; break;
    case TRACKER_HIT_TOP_LEFT: r.left += dx; r.top += dy; break;
    case TRACKER_HIT_TOP_RIGHT: r.right += dx; r.top += dy; break;
    case TRACKER_HIT_BOTTOM_RIGHT: r.right += dx; r.bottom += dy; break;
    case TRACKER_HIT_BOTTOM_LEFT: r.left += dx; r.bottom += dy; break;
    case TRACKER_HIT_TOP: r.top += dy; break;
    case TRACKER_HIT_RIGHT: r.right += dx; break;
    case TRACKER_HIT_BOTTOM: r.bottom += dy; break;
    case TRACKER_HIT_LEFT: r.left += dx; break;
    case TRACKER_HIT_MIDDLE: r.OffsetRect(dx, dy); break;
    default: break;
    }
    // Kept as dragged, possibly inverted, while the engine gets a normalised copy. Pulling the
    // right edge of a 100 to 300 span left by 250 stores 100 to 50 and shows 50 to 100.
    m_crop.rect = r;
    // The engine draws the crop rectangle, so the gesture shows as it goes.
    RECT shown = r;
    shown.NormalizeRect();
    m_engine->SetCropRect(shown);
    viewport()->update();
}

void CVantiroView::EndCropGesture(bool tracked)
{
    if (!m_crop.active) return;
    // The state is copied and cleared before the engine is called, so anything that reaches the
    // view during that call finds no gesture running.
    const CropGesture gesture = m_crop;
    m_crop = CropGesture{};
    // A click on the rectangle without moving keeps it (a double click then crops);
    // a rubber band of no size counts as cancelled.
    m_engine->FinishSelectionTrack(this, gesture.rect, tracked && (gesture.moved || gesture.hit >= 0));
    OnUpdate();
    viewport()->update();
}

// --- Mouse -----------------------------------------------------------------------------------

void CVantiroView::mousePressEvent(QMouseEvent* event)
{
    const POINT point = ToPoint(event->position());
    // The right button also passes the global position, because the popup menu is placed in screen
    // coordinates.
    if (event->button() == Qt::LeftButton) OnLButtonDown(point);
    else if (event->button() == Qt::RightButton) OnRButtonDown(point, event->globalPosition().toPoint());
    event->accept();
}

void CVantiroView::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(ToPoint(event->position()), event->buttons() & Qt::LeftButton);
    event->accept();
}

void CVantiroView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) OnLButtonUp(ToPoint(event->position()));
    event->accept();
}

// Qt sends the second press of a double click here instead of to mousePressEvent, and a release
// still follows it.
void CVantiroView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) OnLButtonDblClk(ToPoint(event->position()));
    event->accept();
}

void CVantiroView::keyPressEvent(QKeyEvent* event)
{
    // Escape is taken only during a crop drag. The button release that comes later finds no active
    // gesture and doesn't finish the crop a second time.
    if (event->key() == Qt::Key_Escape && m_crop.active) {
        EndCropGesture(false);
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// This and the next three overloads take window-style mouse arguments and feed the same handlers
// as the Qt events. The flags matter only for a move, where they tell whether the left button is
// held.
void CVantiroView::OnLButtonDown(UINT, POINT point)
{
    OnLButtonDown(point);
}

void CVantiroView::OnLButtonUp(UINT, POINT point)
{
    OnLButtonUp(point);
}

void CVantiroView::OnLButtonDblClk(UINT, POINT point)
{
    OnLButtonDblClk(point);
}

void CVantiroView::OnMouseMove(UINT flags, POINT point)
{
    OnMouseMove(point, (flags & MK_LBUTTON) != 0);
}

void CVantiroView::SetScrollPos(int bar, int pos)
{
    POINT scroll = GetViewScrollPosition();
    (bar == 0 ? scroll.x : scroll.y) = pos;
    SetViewScrollPosition(scroll);
}

void CVantiroView::OnLButtonDown(POINT point)
{
    // Needed because ViewMode() answers pan when there is no document, which would start a pan.
    if (!HasDocument()) return;
    switch (ViewMode()) {
    case VIEW_MODE_PAN:
        m_engine->BeginPan(this, point.x, point.y);
        break;
    case VIEW_MODE_CROP:
        BeginCropGesture(point);
        break;
    case VIEW_MODE_MEASURE: {
        // The ruler gets the press first. If it takes it, the measuring tools never see it and the
        // palette stays as it is.
        if (m_engine->BeginRulerDrag(this, point.x, point.y)) return;
        const POINT offset = OverlayOffset();
        m_engine->MeasureLButtonDown(this, point.x, point.y, offset.x, offset.y);
        SyncPalette();
        break;
    }
    default:
        break;
    }
}

void CVantiroView::OnMouseMove(POINT point, bool leftHeld)
{
    // Tested before the mode, so a drag already begun goes on even if the mode changes meanwhile.
    if (m_crop.active) {
        MoveCropGesture(point);
        return;
    }
    if (ViewMode() == VIEW_MODE_MEASURE) {
        // TRUE means the ruler took the move and needs a repaint; otherwise the measuring tools
        // get it.
        if (m_engine->DragRuler(this, point.x, point.y)) {
            viewport()->update();
            return;
        }
        const POINT offset = OverlayOffset();
        m_engine->MeasureMouseMove(this, point.x, point.y, offset.x, offset.y);
        return;
    }
    if (leftHeld) m_engine->PanTo(this, point.x, point.y);
    viewport()->update();
}

void CVantiroView::OnLButtonUp(POINT point)
{
    if (m_crop.active) {
        // Applies the release position first, so the final rectangle is right even if no move
        // event came just before.
        MoveCropGesture(point);
        EndCropGesture(true);
        return;
    }
    viewport()->unsetCursor();
    if (ViewMode() != VIEW_MODE_MEASURE) return;
    // A release that ends a ruler drag is not passed on to the measuring tools.
    if (m_engine->EndRulerDrag()) return;
    const POINT offset = OverlayOffset();
    m_engine->MeasureLButtonUp(this, point.x, point.y, offset.x, offset.y);
    SyncPalette();
}

void CVantiroView::OnLButtonDblClk(POINT point)
{
    const POINT offset = OverlayOffset();
    switch (ViewMode()) {
    case VIEW_MODE_PAN:
        if (m_engine->IsOverRuler(this, point.x, point.y, offset.x, offset.y)) RunRulerProperties();
        break;
    case VIEW_MODE_CROP:
        // The first click of the pair began and ended a gesture of its own. It kept the rectangle
        // if it fell on it, and that rectangle is what is cropped now.
        CropAndLeaveCropMode();
        break;
    case VIEW_MODE_MEASURE:
        // The ruler comes before the measuring tools here too, as it does on a press.
        if (m_engine->IsOverRuler(this, point.x, point.y, offset.x, offset.y)) {
            RunRulerProperties();
            break;
        }
        m_engine->MeasureLButtonDblClk(this, point.x, point.y, offset.x, offset.y);
        viewport()->update();
        SyncPalette();
        break;
    default:
        break;
    }
}

void CVantiroView::OnRButtonDown(POINT, const QPoint& globalPoint)
{
    if (ViewMode() != VIEW_MODE_CROP) return;
    m_cropMenu->TrackPopupMenu(kTrackRightButton, globalPoint.x(), globalPoint.y(), this);
}

void CVantiroView::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    // One event posts one line step whatever its size, so deltas of -120 and -240 both post a
    // single SB_LINEDOWN. Being posted, the step runs later, through OnWindowMessage and OnScroll.
    PostMessage(GetSafeHwnd(), WM_VSCROLL, static_cast<WPARAM>(delta < 0 ? SB_LINEDOWN : SB_LINEUP), 0);
    QAbstractScrollArea::wheelEvent(event);
}
