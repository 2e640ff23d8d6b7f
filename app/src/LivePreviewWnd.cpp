/*
 * Places the live camera picture inside the preview window and keeps zoom, scrolling, full screen
 * and camera notifications in step with it. The geometry functions compute sizes, and the window's
 * fit and zoom methods pass the results through PlaceSurface, which moves the drawing surface and
 * reports its client rectangle to the library. Frames travel the other way: a display thread
 * stores the newest one in the surface under a lock and queues a repaint for the GUI thread.
 * Scrolling moves the surface widget and writes the new position to this window's bar and to the
 * overlay, whose bar is the reference when there is one. Camera messages arrive through
 * OnWindowMessage and are passed on to the capture page's panels and the focus meter.
 */
#include "LivePreviewWnd.h"

#include "CaptionBar.h"
#include "CapturePage.h"
#include "FocusMeterBar.h"
#include "FullScreenExitWnd.h"
#include "LiveToolBar.h"
#include "MainFrame.h"
#include "ManageView.h"
#include "ScrollSteps.h"
#include "VantiroDoc.h"

#include "app/LiveMessages.h"
#include "app/ShellEngine.h"
#include "app/ShellMessages.h"

#include "Oscura.h"

#include "platform/DialogUnits.h"
#include "skin/SkinFrameControls.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QWheelEvent>

#include <chrono>
#include <cmath>

// --- Geometry -----------------------------------------------------------------------

void LiveImageSize(int& width, int& height)
{
    int w = 0, h = 0;
    // A size is accepted only when the call succeeds and both sides are positive, so callers never
    // have to scale a zero or negative image.
    if (OscuraGetImageSize(&w, &h) == OSCU_OK && w > 0 && h > 0) {
        width = w;
        height = h;
    } else {
        width = 640;
        height = 480;
    }
}

LiveSurfaceRect ComputeFitToWindow(int clientWidth, int clientHeight, int imageWidth, int imageHeight)
{
    // The side that needs the stronger reduction decides for both, which keeps the proportions.
    // Example: a 1600 x 1200 image in an 806 x 606 client has 800 x 600 available, so the ratio is
    // 2.0, the divisor 2, and the surface is 800 x 600 at 3, 3.
    LiveSurfaceRect r;
    const int availW = clientWidth - 6;
    const int availH = clientHeight - 6;
    // With no room left on a side the image side itself becomes the ratio. This avoids a division
    // by zero and shrinks the picture to about one pixel.
    const float rx = availW > 0 ? float(imageWidth) / float(availW) : float(imageWidth);
    const float ry = availH > 0 ? float(imageHeight) / float(availH) : float(imageHeight);
    if (rx < 1.0f && ry < 1.0f) {
        r.width = imageWidth;
        r.height = imageHeight;
    } else {
        const float ratio = rx > ry ? rx : ry;
        if (ratio < 2.0f) {
            r.width = int(float(imageWidth) / ratio);
            r.height = int(float(imageHeight) / ratio);
        } else {
            // Rounds to the nearest whole divisor: a ratio of 2.6 gives 3, so 2600 pixels become
            // 866.
            const int n = std::max(1, int(ratio + 0.5f));
            r.width = imageWidth / n;
            r.height = imageHeight / n;
        }
    }
    r.left = std::max(0, (clientWidth - r.width) / 2);
    r.top = std::max(0, (clientHeight - r.height) / 2);
    return r;
}

LiveSurfaceRect ComputeFitShowRect(int clientWidth, int clientHeight, int sourceWidth, int sourceHeight)
{
    // Unlike ComputeFitToWindow this also enlarges, since a ratio below 1 is applied as it is.
    // Example: a 1600 x 1200 source in a 1000 x 600 client has ratios 1.6 and 2.0; 2.0 wins,
    // giving 800 x 600 at left 100, and the returned width is 798.
    LiveSurfaceRect r;
    const float rx = clientWidth > 0 ? float(sourceWidth) / float(clientWidth) : 0.0f;
    const float ry = clientHeight > 0 ? float(sourceHeight) / float(clientHeight) : 0.0f;
    const float ratio = ry > rx ? ry : rx;
    int width = clientWidth, height = clientHeight;
    // The ratio is 0 when the source is empty or the client has no size. The surface then takes
    // the client size at 0, 0 instead of being divided by zero.
    if (ratio > 0.0f) {
        width = int(float(sourceWidth) / ratio);
        height = int(float(sourceHeight) / ratio);
        r.left = (clientWidth - width) / 2;
        r.top = (clientHeight - height) / 2;
    }
    r.width = width - 2;
    r.height = height;
    return r;
}

int ZoomedExtent(int size, float zoom)
{
    // Example: 1023 at zoom 0.5 is 511 after truncation and 508 after rounding down to a multiple
    // of 4.
    int v = int(float(size) * zoom);
    v -= v % 4;
    return std::max(0, v);
}

float NextZoomIn(float zoom)
{
    // Zooms between two steps, as ComputeZoomFit produces them, join the ladder here: 0.35 goes to
    // 0.75. Returning the same value at 4.0 and above tells ZoomIn that there is nothing to do.
    if (zoom >= 4.0) return zoom;
    if (zoom <= 0.3) return 0.5f;
    if (zoom <= 0.5) return 0.75f;
    if (zoom <= 0.75) return 1.0f;
    if (zoom <= 1.0) return 1.5f;
    if (zoom <= 1.5) return 2.0f;
    return zoom * 2.0f;
}

float NextZoomOut(float zoom)
{
    // Below 0.75 the zoom is halved until it is 0.2 or less: 0.5, 0.25, 0.125, then no further
    // change.
    if (double(zoom) <= 0.2) return zoom;
    if (zoom >= 4.0) return 2.0f;
    if (zoom >= 2.0) return 1.5f;
    if (zoom >= 1.5) return 1.0f;
    if (zoom >= 1.0) return 0.75f;
    if (zoom >= 0.75) return 0.5f;
    return zoom * 0.5f;
}

float ComputeZoomFit(int clientWidth, int clientHeight, int imageWidth, int imageHeight)
{
    float f = 1.0f;
    // An empty image keeps 1.0, which also avoids dividing by zero.
    if (!(imageWidth < clientWidth && imageHeight < clientHeight) && imageWidth > 0 && imageHeight > 0)
        f = std::min(float(clientWidth) / float(imageWidth), float(clientHeight) / float(imageHeight));
    // Rounding goes down so that the picture does not outgrow the client. Example: 1600 x 1200 in
    // 1000 x 700 gives 0.583, then 58, then 55, so the zoom is 0.55.
    int p = int(f * 100.0f);
    p -= p % 5;
    return float(p * 0.01);
}

int FocusMeterPosition(WPARAM focusValue)
{
    // The unsigned cast keeps the argument of the root from being negative. Example: 2000 gives
    // 44.
    return int(std::sqrt(double(static_cast<unsigned int>(focusValue))));
}

// --- CLiveDrawSurface ----------------------------------------------------------------

CLiveDrawSurface::CLiveDrawSurface(QWidget* parent) : QWidget(parent), MessageReceiver(this)
{
    setObjectName(QStringLiteral("liveDrawSurface"));
    // Qt does not clear the background for an opaque widget, so paintEvent has to cover the full
    // area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // The overlay and the preview window take the mouse.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

CLiveDrawSurface::~CLiveDrawSurface()
{
    // No display thread may present into a half-destroyed surface.
    DestroyWindowHandle();
}

void CLiveDrawSurface::present(const QImage& frame)
{
    {
        // QImage shares its pixels on copy, so the lock is held just for a short assignment and
        // hardly delays the painting side.
        std::lock_guard<std::mutex> lock(m_lock);
        m_frame = frame;
    }
    ++m_presented;
    // One queued repaint at a time: a slow GUI thread sees the newest frame, never a
    // backlog of old ones.
    if (!m_repaintQueued.exchange(true)) {
        // Moves the repaint to the GUI thread, where widgets must be updated. The surface is the
        // context object, so Qt drops the queued call if the surface is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The flag is cleared before update(), so a frame that arrives from here on can
                // queue its own repaint and is not lost.
                m_repaintQueued = false;
                update();
            },
            Qt::QueuedConnection);
    }
}

// Returns the size stored by resizeEvent rather than asking the widget, because other threads may
// call this.
RECT CLiveDrawSurface::surfaceClientRect() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_client;
}

RECT CLiveDrawSurface::surfaceScreenRect() const
{
    // The library maps rectangles picked on screen through this; it asks from the
    // GUI thread (the exports are called there). Elsewhere the place is unknown.
    if (!IsGuiThread()) return surfaceClientRect();
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    return RECT{origin.x(), origin.y(), origin.x() + width(), origin.y() + height()};
}

void CLiveDrawSurface::SetBackground(const QColor& colour)
{
    // Not covered by m_lock: paintEvent reads it on the GUI thread, so it has to be set there too.
    m_background = colour;
    update();
}

QImage CLiveDrawSurface::CurrentFrame() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_frame;
}

// A null image makes paintEvent fill the surface with the background. The next presented frame
// replaces it again.
void CLiveDrawSurface::ClearFrame()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_frame = QImage();
    }
    update();
}

void CLiveDrawSurface::paintEvent(QPaintEvent*)
{
    // Painting works on a shared copy taken under the lock, so present() does not wait for the
    // drawing to finish.
    QImage frame;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        frame = m_frame;
    }
    QPainter p(this);
    if (frame.isNull()) {
        p.fillRect(rect(), m_background);
        return;
    }
    // Drawn unscaled from the top left corner; a frame larger than the surface is clipped.
    p.drawImage(0, 0, frame);
    // A frame made for an earlier size leaves part of the surface uncovered.
    if (frame.width() < width()) p.fillRect(frame.width(), 0, width() - frame.width(), height(), m_background);
    // The right strip already covers the full height, so this one stops at the frame's width.
    // Example: a 600 x 400 frame on a 640 x 480 surface leaves 40 x 480 on the right and 600 x 80
    // below.
    if (frame.height() < height())
        p.fillRect(0, frame.height(), std::min(frame.width(), width()), height() - frame.height(), m_background);
    // Background-only paints return earlier and are not counted.
    ++m_painted;
}

void CLiveDrawSurface::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The base class runs first, outside the lock; the lock covers just the rectangle that other
    // threads read.
    std::lock_guard<std::mutex> lock(m_lock);
    m_client = RECT{0, 0, width(), height()};
}

// --- CLivePreviewWnd -----------------------------------------------------------------

namespace {

DWORD SteadyTicks()
{
    using namespace std::chrono;
    // The cut to DWORD makes the count wrap after about 49.7 days. OnCameraNotify subtracts
    // unsigned values, which stays correct across the wrap.
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The display window handed to the library beside the drawing surface.
class CDisplayStatic : public QWidget, public MessageReceiver {
public:
    explicit CDisplayStatic(QWidget* parent) : QWidget(parent), MessageReceiver(this) {}
    ~CDisplayStatic() override { DestroyWindowHandle(); }
};

} // namespace

CLivePreviewWnd::CLivePreviewWnd(QWidget* parent)
    : CLiveInputWidget(parent), MessageReceiver(this), TimerHost(this), m_ticks(&SteadyTicks)
{
    setObjectName(QStringLiteral("livePreview"));
    setFocusPolicy(Qt::ClickFocus);
    const DialogUnits units(QStringLiteral("MS Shell Dlg"), 8);
    resize(units.ToPixelsX(213), units.ToPixelsY(142));
    // Counting starts now, so the first rate message is passed on no earlier than a second after
    // construction.
    m_dwLastRatePost = m_ticks();

    m_display = new CDisplayStatic(this);
    SetDlgCtrlID(m_display, IDC_DISPLAY);
    m_display->setGeometry(units.MapRect(RECT{7, 7, 27, 27}).toQRect());
    // Stays hidden; it is there for the handle that DisplayHwnd returns.
    m_display->hide();

    // User actions on the bars take the same handlers as the scroll messages in OnWindowMessage.
    m_bars = std::make_unique<CLiveScrollBars>(this, [this](int bar, int code, int trackPos) {
        if (bar == 0) OnHScroll(code, trackPos);
        else OnVScroll(code, trackPos);
    });
    OnInitDialog();
}

CLivePreviewWnd::~CLivePreviewWnd()
{
    DestroyWindowHandle();
}

// Creates the children that the placing and full-screen methods use without a null test, so it
// must run before them. The surface has no size until PlaceSurface gives it one.
void CLivePreviewWnd::OnInitDialog()
{
    m_surface = new CLiveDrawSurface(this);
    SetDlgCtrlID(m_surface, CLiveDrawSurface::IDC_DRAW_SURFACE);
    m_surface->setGeometry(0, 0, 0, 0);
    m_surface->SetBackground(m_bgColor);
    m_surface->show();
    m_exitWnd = new CFullScreenExitWnd(this);
    m_exitWnd->hide();
}

HWND CLivePreviewWnd::DrawSurfaceHwnd() const
{
    return m_surface ? m_surface->GetSafeHwnd() : nullptr;
}

HWND CLivePreviewWnd::DisplayHwnd() const
{
    // m_display is held as a plain QWidget, so the cast crosses to its MessageReceiver base to
    // reach the handle.
    auto* display = dynamic_cast<MessageReceiver*>(m_display);
    return display ? display->GetSafeHwnd() : nullptr;
}

void CLivePreviewWnd::SetTickSource(std::function<DWORD()> ticks)
{
    m_ticks = ticks ? std::move(ticks) : std::function<DWORD()>(&SteadyTicks);
    // Restarts the interval on the new source; otherwise the next difference would mix the
    // readings of two clocks.
    m_dwLastRatePost = m_ticks();
}

QRect CLivePreviewWnd::ClientRect() const
{
    return m_bars->ClientRect();
}

bool CLivePreviewWnd::IsScrollBarShown(int bar) const
{
    return m_bars->IsShown(bar);
}

int CLivePreviewWnd::ViewMode() const
{
    CMainFrame* frame = CMainFrame::GetMainFrame();
    CVantiroDoc* doc = frame ? frame->GetActiveDocument() : nullptr;
    // Without a frame or document the mode is panning, so dragging still scrolls the picture.
    return doc ? doc->m_nViewMode : VIEW_MODE_PAN;
}

ILiveOverlayRole* CLivePreviewWnd::Overlay() const
{
    // Looked up on each call instead of being stored, and null without a main frame or overlay.
    // Callers have to test the result.
    CMainFrame* frame = CMainFrame::GetMainFrame();
    return frame ? frame->Links().liveOverlay : nullptr;
}

CCapturePage* CLivePreviewWnd::CapturePage() const
{
    // A page set through SetCapturePage wins over the one found in the main frame. The result may
    // be null.
    if (m_capturePage) return m_capturePage;
    CMainFrame* frame = CMainFrame::GetMainFrame();
    CManageView* pane = frame ? frame->GetManageView() : nullptr;
    return pane ? qobject_cast<CCapturePage*>(pane->CapturePage()) : nullptr;
}

CFocusMeterBar* CLivePreviewWnd::FocusMeter() const
{
    if (m_focusMeter) return m_focusMeter;
    CMainFrame* frame = CMainFrame::GetMainFrame();
    return frame ? qobject_cast<CFocusMeterBar*>(frame->FocusMeter()) : nullptr;
}

// --- Placing the surface ---------------------------------------------------------------

void CLivePreviewWnd::PlaceSurface(int left, int top, int width, int height)
{
    m_surface->setGeometry(left, top, std::max(0, width), std::max(0, height));
    m_surface->show();
    // The rectangle comes from the value that resizeEvent stores, so it is read after the geometry
    // is set and the surface shown. It starts at 0, 0 and carries the size, not the position.
    const RECT client = m_surface->surfaceClientRect();
    OscuraSetShowRect(&client);
}

void CLivePreviewWnd::FitToWindow()
{
    // Leaves m_fZoom unchanged: the surface is sized by the fit, not by the current zoom factor.
    const QRect client = ClientRect();
    int w = 0, h = 0;
    LiveImageSize(w, h);
    const LiveSurfaceRect r = ComputeFitToWindow(client.width(), client.height(), w, h);
    PlaceSurface(r.left, r.top, r.width, r.height);
}

void CLivePreviewWnd::FitShowRectToWindow()
{
    const QRect client = ClientRect();
    RECT source{};
    OscuraGetShowRect(&source);
    const LiveSurfaceRect r = ComputeFitShowRect(client.width(), client.height(), source.Width(), source.Height());
    PlaceSurface(r.left, r.top, r.width, r.height);
}

// Callers hold m_zoomLock. The surface goes back to the start of the scroll range: centred when
// smaller than the client, at 0 when larger. Example: 640 x 480 at zoom 0.5 in an 800 x 600 client
// gives 320 x 240 at 240, 180.
void CLivePreviewWnd::ApplyZoomFromSize(int width, int height)
{
    const int w = ZoomedExtent(width, m_fZoom);
    const int h = ZoomedExtent(height, m_fZoom);
    UpdateScrollRanges(w, h);
    const QRect client = ClientRect(); // the bars may have changed it
    const int left = std::max(0, (client.width() - w) / 2);
    const int top = std::max(0, (client.height() - h) / 2);
    // The ranges are set a second time because the first pass may have shown or hidden a bar and
    // so changed the client area they depend on.
    UpdateScrollRanges(w, h);
    PlaceSurface(left, top, w, h);
}

void CLivePreviewWnd::ApplyZoom()
{
    // The mutex is not recursive, so ApplyZoom and ApplyZoomToShowRect may follow each other but
    // must not be nested.
    std::lock_guard<std::mutex> lock(m_zoomLock);
    int w = 0, h = 0;
    LiveImageSize(w, h);
    ApplyZoomFromSize(w, h);
}

void CLivePreviewWnd::ApplyZoomToShowRect()
{
    std::lock_guard<std::mutex> lock(m_zoomLock);
    RECT source{};
    OscuraGetShowRect(&source);
    ApplyZoomFromSize(source.Width(), source.Height());
    // The surface is back at its start position, so drag origins from the earlier zoom no longer
    // apply.
    m_nDragStartH = 0;
    m_nDragStartV = 0;
}

// --- Scroll bars ------------------------------------------------------------------------

void CLivePreviewWnd::UpdateScrollRanges(int width, int height)
{
    // One bar position stands for kScrollStep pixels. The two flags are handed out again by
    // GetScrollState.
    m_bars->UpdateRanges(width, height, kScrollStep, &m_bHScroll, &m_bVScroll);
}

QRect CLivePreviewWnd::SurfaceScreenRect() const
{
    return QRect(m_surface->mapToGlobal(QPoint(0, 0)), m_surface->size());
}

QRect CLivePreviewWnd::WindowScreenRect() const
{
    return QRect(mapToGlobal(QPoint(0, 0)), size());
}

void CLivePreviewWnd::GetScrollState(int* horizontal, int* vertical) const
{
    if (horizontal) *horizontal = m_bHScroll;
    if (vertical) *vertical = m_bVScroll;
}

void CLivePreviewWnd::ScrollContent(int dx, int dy)
{
    if (dx == 0 && dy == 0) return;
    // Moving the widget is enough: its size stays the same, so the library needs no new rectangle.
    m_surface->move(m_surface->x() + dx, m_surface->y() + dy);
}

void CLivePreviewWnd::OnHScroll(int code, int trackPos)
{
    // As OnVScroll: the overlay's bar is the one shown, and it follows the picture.
    const ScrollInfo s = DragBarInfo(0);
    // The last position at which the page still ends inside the range. Example: max 99 and page 20
    // give 80.
    const int maxPos = s.max - s.page + 1;
    const int target = ScrollTarget(code, trackPos, s.min, maxPos, s.pos);
    if (target == s.pos) return;
    SetDragBarPos(0, target);
    // The picture moves against the bar: from position 5 to 8 it goes 30 pixels to the left.
    ScrollContent(-kScrollStep * (target - s.pos), 0);
}

CLivePreviewWnd::ScrollInfo CLivePreviewWnd::DragBarInfo(int bar) const
{
    if (ILiveOverlayRole* overlay = Overlay()) {
        ScrollInfo s;
        overlay->GetScrollInfo(bar, s.min, s.max, s.page, s.pos, s.trackPos);
        return s;
    }
    return m_bars->Info(bar);
}

void CLivePreviewWnd::SetDragBarPos(int bar, int pos)
{
    // The overlay's drawing and mouse offsets move with the picture: a measurement
    // stays on the part of the specimen it was drawn over.
    m_bars->SetPos(bar, pos);
    if (ILiveOverlayRole* overlay = Overlay()) overlay->SetScrollPos(bar, pos);
}

void CLivePreviewWnd::OnVScroll(int code, int trackPos)
{
    // Range, page and positions are the overlay's: the two windows scroll together.
    const ScrollInfo h = DragBarInfo(0);
    const ScrollInfo s = DragBarInfo(1);
    // Both positions are stored as they were before this scroll. A new mouse press reads them
    // afresh.
    m_nDragStartH = h.pos;
    m_nDragStartV = s.pos;
    const int maxPos = s.max - s.page + 1;
    const int target = ScrollTarget(code, trackPos, s.min, maxPos, s.pos);
    if (target == s.pos) return;
    SetDragBarPos(1, target);
    ScrollContent(0, -kScrollStep * (target - s.pos));
}

// --- Zoom -------------------------------------------------------------------------------

bool CLivePreviewWnd::CanZoom()
{
    // Without a running preview the zoom commands only repaint.
    if (LivePreviewPlaying()) return true;
    // This return path also covers ZoomIn, ZoomOut, ZoomActualSize and ZoomFit, none of which
    // changes m_fZoom then.
    update();
    return false;
}

void CLivePreviewWnd::ZoomTo(float zoom)
{
    // Must be set first, because ApplyZoomFromSize reads the factor from the member.
    m_fZoom = zoom;
    ApplyZoomToShowRect();
    update();
}

void CLivePreviewWnd::ZoomIn()
{
    if (!CanZoom()) return;
    const float next = NextZoomIn(m_fZoom);
    // The exact float comparison is sound here, as the ladder returns the very same value when no
    // step applies.
    if (next != m_fZoom) ZoomTo(next);
}

void CLivePreviewWnd::ZoomOut()
{
    if (!CanZoom()) return;
    const float next = NextZoomOut(m_fZoom);
    if (next != m_fZoom) ZoomTo(next);
}

void CLivePreviewWnd::ZoomActualSize()
{
    // Runs even when the zoom is already 1.0, which puts a scrolled picture back to its start
    // position.
    if (CanZoom()) ZoomTo(1.0f);
}

void CLivePreviewWnd::ZoomFit()
{
    if (!CanZoom()) return;
    const QRect client = ClientRect();
    int w = 0, h = 0;
    LiveImageSize(w, h);
    m_fZoom = ComputeZoomFit(client.width(), client.height(), w, h);
    ApplyZoomToShowRect();
    // Runs last so that the final surface size comes from the full image size; the call before it
    // resets the drag origins.
    ApplyZoom();
    update();
}

// --- Full screen ------------------------------------------------------------------------

void CLivePreviewWnd::ToggleFullScreen()
{
    if (!LivePreviewPlaying()) {
        update();
        return;
    }
    CMainFrame* frame = CMainFrame::GetMainFrame();
    if (frame) {
        CCaptionBar* caption = frame->CaptionBar();
        // The window is maximized before full screen is switched, on entering as well as on
        // leaving.
        if (caption && !caption->IsMaximized()) caption->OnMaximizeRestore();
        frame->SetFullScreen(frame->IsFullScreen() ? FALSE : TRUE);
    }
    // On top, with the see-through overlay above it (the overlay keeps itself there).
    raise();
    // One scale for the drawn picture, the label, the engine and the overlay's bars:
    // the fitted zoom. Fitting the surface by whole divisors or to the source rectangle
    // afterwards would draw it at another scale than the zoom says, cut off without a
    // scroll bar.
    ZoomFit();
    if (ILiveOverlayRole* overlay = Overlay()) overlay->ZoomFit();
    update();
    if (frame && frame->Links().liveToolBar) frame->Links().liveToolBar->SetZoomText(m_fZoom);

    // The state is read back from the frame after the switch and decides which branch follows.
    const bool fullScreen = frame && frame->IsFullScreen();
    if (fullScreen) {
        const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
        // QRect::right() and bottom() name the last pixel inside, hence the + 1. Example: on a
        // 1920 x 1080 screen at 0, 0 a 100 x 40 window goes to 1820, 1040.
        m_exitWnd->move(screen.right() + 1 - m_exitWnd->width(), screen.bottom() + 1 - m_exitWnd->height());
        m_exitWnd->show();
        m_exitWnd->raise();
        // The tool bar that had the keyboard focus is hidden now: the live picture
        // takes it, so Esc leaves full screen without a click on the picture first.
        QWidget* keys = frame->LiveOverlay() ? frame->LiveOverlay() : this;
        keys->activateWindow();
        keys->setFocus(Qt::OtherFocusReason);
    } else {
        m_exitWnd->hide();
        // The black background goes with full screen, and the tool bar's button
        // that turned it on shows it gone.
        if (CCapturePage* page = CapturePage()) {
            auto& team = page->Panels().paramTeam;
            // The role offers a toggle, so the state is tested first; otherwise leaving full
            // screen would turn a normal background black.
            if (team && team.role->IsBlackBackground()) team.role->ToggleBackground();
        }
        if (CLiveToolBar* bar = frame ? frame->GetLiveToolBarWnd() : nullptr) bar->ShowBlackBackground(false);
    }
    update();
}

void CLivePreviewWnd::SetBackgroundColor(BYTE r, BYTE g, BYTE b)
{
    m_bgColor = QColor(r, g, b);
    // The surface keeps its own copy of the colour for the area without a frame, while m_bgColor
    // paints the window around it.
    m_surface->SetBackground(m_bgColor);
}

void CLivePreviewWnd::OnEscape()
{
    CMainFrame* frame = CMainFrame::GetMainFrame();
    if (!frame || !frame->IsFullScreen()) return;
    ToggleFullScreen();
    // Comes after ToggleFullScreen, which refits the picture; m_fZoom then holds the new factor
    // for the engine, and the image view adapts its scroll sizes after that.
    Engine().SetZoom(m_fZoom);
    if (IImageViewRole* view = frame->Links().imageView) view->UpdateScrollSizes();
    if (QWidget* view = frame->ImageView()) view->update();
}

// --- Library notifications ------------------------------------------------------------

LRESULT CLivePreviewWnd::OnCameraNotify(WPARAM wParam, LPARAM lParam)
{
    const DWORD now = m_ticks();
    CCapturePage* page = CapturePage();
    // Status messages may come with each frame, so the panels are served at most about once a
    // second. The unsigned difference survives a wrap: from 0xFFFFFF00 to 0x300 it is 1024, which
    // is over the limit.
    if (static_cast<DWORD>(now - m_dwLastRatePost) > 1000u) {
        m_dwLastRatePost = now;
        if (page) {
            PostMessage(page->Panels().previewControl.hwnd, WM_FRAME_RATE, 1, lParam);
            PostMessage(page->Panels().exposure.hwnd, WM_LEVELS_REFRESH, 0, 0);
        }
    }
    // Stands outside the interval test, so a trigger is passed on at once and is not dropped by
    // the limit.
    if (wParam == static_cast<WPARAM>(CAMERA_STATUS_TRIGGER) && page)
        PostMessage(page->Panels().fileSave.hwnd, WM_CAPTURE_REQUEST, 0, 0);
    return 0;
}

LRESULT CLivePreviewWnd::OnFocusValue(WPARAM wParam, LPARAM)
{
    if (CFocusMeterBar* bar = FocusMeter()) bar->Meter()->SetPos(FocusMeterPosition(wParam));
    return 0;
}

LRESULT CLivePreviewWnd::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CAMERA_STATUS:
        return OnCameraNotify(wParam, lParam);
    case WM_CAMERA_FOCUS_VALUE:
        return OnFocusValue(wParam, lParam);
    case WM_HSCROLL:
        // The low 16 bits carry the scroll code and the bits above them the track position.
        // Example: 0x00280005 is code 5 at position 40.
        OnHScroll(static_cast<int>(wParam & 0xFFFF), static_cast<int>(wParam >> 16));
        return 0;
    case WM_VSCROLL:
        OnVScroll(static_cast<int>(wParam & 0xFFFF), static_cast<int>(wParam >> 16));
        return 0;
    default:
        return 0;
    }
}

// Nothing in this window starts a timer, so a tick has no work to do.
void CLivePreviewWnd::OnTimer(UINT_PTR) {}

// --- Painting and input -------------------------------------------------------------------

void CLivePreviewWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_bgColor);
}

void CLivePreviewWnd::resizeEvent(QResizeEvent* event)
{
    // Nothing is re-fitted here; only the bars follow the edges.
    QWidget::resizeEvent(event);
    m_bars->Layout();
}

void CLivePreviewWnd::OnLButtonDown(UINT flags, POINT point)
{
    m_ptAnchor = point;
    if (ILiveOverlayRole* overlay = Overlay()) overlay->OnLButtonDown(flags, point);
    // Read after the overlay has handled the press, so the drag starts from the current positions.
    m_nDragStartV = DragBarInfo(1).pos;
    m_nDragStartH = DragBarInfo(0).pos;
}

void CLivePreviewWnd::OnMouseMove(UINT flags, POINT point)
{
    // While measuring, moves belong to the overlay and the picture stays where it is.
    if (ViewMode() == VIEW_MODE_MEASURE) {
        if (ILiveOverlayRole* overlay = Overlay()) overlay->OnMouseMove(flags, point);
        return;
    }
    if (!(flags & MK_LBUTTON)) return;
    setCursor(Qt::SizeAllCursor);
    // The picture follows the mouse: dragging down or right moves it down or right.
    const auto drag = [this](int bar, int delta, int& start) {
        const ScrollInfo s = DragBarInfo(bar);
        const int maxPos = s.max - s.page + 1;
        // Counted from the press, not from the last move, so rounding does not add up. Example:
        // start 12 and 35 pixels down give 12 - 3 = 9, and the picture moves 30 pixels down. Less
        // than 10 pixels changes nothing.
        int target = start + (-delta / kScrollStep);
        if (target > maxPos) target = maxPos;
        // Tested after the upper limit, so a range with a negative maxPos also ends at 0. As start
        // is a reference, the stored drag origin is reset with it.
        if (target < 0) {
            target = 0;
            start = 0;
        }
        // Uses the position before SetDragBarPos changes it, so each move shifts the surface by
        // the remaining difference and by 0 when the target is unchanged.
        const int by = kScrollStep * (s.pos - target);
        if (bar == 1) ScrollContent(0, by);
        else ScrollContent(by, 0);
        SetDragBarPos(bar, target);
    };
    drag(1, point.y - m_ptAnchor.y, m_nDragStartV);
    drag(0, point.x - m_ptAnchor.x, m_nDragStartH);
}

void CLivePreviewWnd::OnLButtonUp(UINT flags, POINT point)
{
    if (ILiveOverlayRole* overlay = Overlay()) overlay->OnLButtonUp(flags, point);
    unsetCursor();
}

void CLivePreviewWnd::OnLButtonDblClk(UINT flags, POINT point)
{
    if (ILiveOverlayRole* overlay = Overlay()) overlay->OnLButtonDblClk(flags, point);
}

void CLivePreviewWnd::wheelEvent(QWheelEvent* event)
{
    // Posted to this window's own handle, so the wheel goes through OnVScroll and moves the bar,
    // picture and overlay together. One event is one line step, however large its angle.
    PostMessage(GetSafeHwnd(), WM_VSCROLL, event->angleDelta().y() < 0 ? SB_LINEDOWN : SB_LINEUP, 0);
    event->accept();
}

