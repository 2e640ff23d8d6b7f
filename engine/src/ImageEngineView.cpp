// The engine's view geometry: zoom ladder, where the picture sits in a view, the
// mapping of view points to pixels, the crop rectangle and crop, hand panning, the
// cross ruler's spacing and hits, and the routing of mouse input to the
// measurement library.
#include "engine/ImageEngine.h"

#include "platform/WindowRegistry.h"

#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// NaN, infinity, zero and negative values all fail, so code behind this check may divide by the
// zoom.
bool UsableZoom(float zoom)
{
    return std::isfinite(zoom) && zoom > 0.0f;
}

// Truncation toward zero of a product that may not fit an int (huge pictures at
// high zoom): clamped instead of overflowing.
int TruncToInt(double value)
{
    // NaN is the one value unequal to itself. It has to go first: both range checks below are
    // false for it, and casting it to int is undefined.
    if (!(value == value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

// A half-band of the cross ruler in view pixels.
constexpr int kRulerHalfBand = 8;

} // namespace

// --- Crop tracker -------------------------------------------------------------------

int CropTrackerHitTest(const RECT& rect, POINT point)
{
    // A rectangle dragged up or to the left has its edges swapped. The tests run on an ordered
    // copy, and the caller's rectangle keeps its edges as they were.
    RECT r = rect;
    r.NormalizeRect();
    if (r.IsRectEmpty()) return TRACKER_HIT_NOTHING;
    const LONG s = kCropTrackerHandleSize;
    // This is the near edge of the middle handles, not their centre. With edges 100 and 200 and a
    // handle size of 6 it is 100 + 50 - 3 = 147, so the handle covers 147 to 152.
    const LONG midX = r.left + (r.right - r.left) / 2 - s / 2;
    const LONG midY = r.top + (r.bottom - r.top) / 2 - s / 2;
    // Handles sit just outside the rectangle's corners and edge middles.
    const RECT handles[8] = {
        {r.left - s, r.top - s, r.left, r.top},         {r.right, r.top - s, r.right + s, r.top},
        {r.right, r.bottom, r.right + s, r.bottom + s}, {r.left - s, r.bottom, r.left, r.bottom + s},
        {midX, r.top - s, midX + s, r.top},             {r.right, midY, r.right + s, midY + s},
        {midX, r.bottom, midX + s, r.bottom + s},       {r.left - s, midY, r.left, midY + s},
    };
    // The array index is the result, so the order of the table is part of the contract: corners 0
    // to 3 clockwise from the top left, then top, right, bottom and left as 4 to 7. On a very
    // small rectangle a middle handle overlaps the corner ones, and the corner wins because it
    // comes first.
    for (int i = 0; i < 8; ++i)
        if (handles[i].PtInRect(point)) return i;
    if (r.PtInRect(point)) return TRACKER_HIT_MIDDLE;
    return TRACKER_HIT_NOTHING;
}

// --- Zoom ------------------------------------------------------------------------------

float CImageEngine::ZoomInStep(float zoom)
{
    // The ladder doubles up to 0.5, takes the finer steps 0.75, 1, 1.5 and 2, then doubles again
    // up to 16. Comparing floats with == works because these steps are exact in binary. A zoom off
    // the ladder, such as a fitted 0.6, simply doubles to 1.2.
    if (zoom >= 16.0f) return zoom;
    if (zoom == 0.5f) return 0.75f;
    if (zoom == 0.75f) return 1.0f;
    if (zoom == 1.0f) return 1.5f;
    if (zoom == 1.5f) return 2.0f;
    return zoom * 2.0f;
}

float CImageEngine::ZoomOutStep(float zoom)
{
    // The same ladder downwards, ending at 1/16. From 2 down to 0.5 it retraces the finer steps,
    // so zooming in and then out returns to the same value there.
    if (zoom <= 0.0625f) return zoom;
    if (zoom == 2.0f) return 1.5f;
    if (zoom == 1.5f) return 1.0f;
    if (zoom == 1.0f) return 0.75f;
    if (zoom == 0.75f) return 0.5f;
    return zoom * 0.5f;
}

// The other zoom methods end here. Without a picture, or with an unusable value, the old zoom
// stays in force, so m_zoom is not overwritten by a value the mappings cannot divide by.
void CImageEngine::SetZoom(float zoom)
{
    if (!HasImage() || !UsableZoom(zoom)) return;
    m_zoom = zoom;
    // The tick spacing depends on the zoom and is stored, so it must be computed anew with each
    // change.
    UpdateRulerTicks();
}

void CImageEngine::ZoomIn()
{
    SetZoom(ZoomInStep(m_zoom));
}

void CImageEngine::ZoomOut()
{
    SetZoom(ZoomOutStep(m_zoom));
}

void CImageEngine::ZoomActualSize()
{
    SetZoom(1.0f);
}

void CImageEngine::ZoomToFit(const RECT& area)
{
    int w = 0;
    int h = 0;
    GetImageSize(w, h);
    if (!HasImage() || w <= 0 || h <= 0) return;
    // Widening before the subtraction keeps extreme edges from overflowing. The smaller ratio
    // wins, so the whole picture fits: 1000 x 500 in an area of 800 x 600 gives 0.8 and 1.2, hence
    // 0.8. Small pictures are enlarged the same way.
    const float zx = static_cast<float>(static_cast<long long>(area.right) - area.left) / static_cast<float>(w);
    const float zy = static_cast<float>(static_cast<long long>(area.bottom) - area.top) / static_cast<float>(h);
    // An empty area would give zoom 0 and every mapping would divide by it.
    SetZoom(std::min(zx, zy));
}

// --- Geometry ------------------------------------------------------------------------------

RECT CImageEngine::CalcImageRect(int clientWidth, int clientHeight, int width, int height, float zoom)
{
    // An empty rectangle stands for no picture or an unusable zoom.
    if (width <= 0 || height <= 0 || !UsableZoom(zoom)) return RECT{};
    // Products in single precision, as the zoom is held.
    const float scaledW = static_cast<float>(width) * zoom;
    const float scaledH = static_cast<float>(height) * zoom;
    // A picture smaller than the client is centred, a larger one starts at 0 and is reached by
    // scrolling. With a client width of 800 and a picture width of 1000, zoom 0.5 gives left =
    // (800 - 500) / 2 = 150, while zoom 1 gives -100, raised to 0.
    const int left = std::max(0, TruncToInt(static_cast<double>(static_cast<float>(clientWidth) - scaledW) * 0.5));
    const int top = std::max(0, TruncToInt(static_cast<double>(static_cast<float>(clientHeight) - scaledH) * 0.5));
    // The far edges add the truncated size to the truncated origin, so the size does not vary with
    // the centring. The sum is made in double so that it clamps instead of overflowing.
    return RECT{left, top, TruncToInt(static_cast<double>(left) + TruncToInt(scaledW)),
                TruncToInt(static_cast<double>(top) + TruncToInt(scaledH))};
}

RECT CImageEngine::CalcImageRect(const RECT& client) const
{
    int w = 0;
    int h = 0;
    GetImageSize(w, h);
    // Only the size of the client rectangle counts; the result is relative to its top left corner.
    return CalcImageRect(client.right - client.left, client.bottom - client.top, w, h, m_zoom);
}

void CImageEngine::ViewToImage(IScrollView* view, int& x, int& y) const
{
    // On this early return x and y keep their view values, and the caller gets no sign of it.
    if (!view || !HasImage() || !UsableZoom(m_zoom)) return;
    const RECT r = CalcImageRect(view->GetViewClientRect());
    const POINT scroll = view->GetViewScrollPosition();
    const float z = m_zoom;
    // Takes off the picture's origin, adds the scroll position and divides by the zoom: with left
    // 150, no scroll and zoom 0.5, view x 400 becomes 250 / 0.5 = 500. The result is not clipped
    // to the picture, so callers must do that or test it. Truncation goes toward zero, so at zoom
    // 2 the point just left of the picture gives 0, not -1.
    x = TruncToInt(static_cast<float>(static_cast<long long>(x) - r.left + scroll.x) / z);
    y = TruncToInt(static_cast<float>(static_cast<long long>(y) - r.top + scroll.y) / z);
}

// --- Crop ------------------------------------------------------------------------------------

void CImageEngine::TrackSelection(IScrollView* view, int x, int y)
{
    if (!view) return;
    const POINT start{x, y};
    const int hit = CropTrackerHitTest(m_cropRect, start);
    // A hit of 0 or more adjusts the present crop rectangle; a negative one starts a new band from
    // an empty rectangle.
    RECT rect = hit >= 0 ? m_cropRect : RECT{};
    const BOOL tracked = view->TrackCropRect(start, rect, hit);
    FinishSelectionTrack(view, rect, tracked);
}

void CImageEngine::FinishSelectionTrack(IScrollView* view, RECT rect, BOOL tracked)
{
    rect.NormalizeRect();
    // A band of no size counts as cancelled: it would select nothing.
    if (!tracked || rect.IsRectEmpty()) {
        m_cropRect = RECT{};
        return;
    }
    // The crop rectangle stays in view coordinates for the next hit test, while the picture
    // receives the same area in pixels.
    m_cropRect = rect;
    SetSelectionFromView(view, rect);
}

void CImageEngine::SetSelectionFromView(IScrollView* view, const RECT& r)
{
    if (!view || !HasImage()) return;
    int x1 = r.left;
    int y1 = r.top;
    int x2 = r.right;
    int y2 = r.bottom;
    // Both corners are mapped on their own. The right and bottom edges are exclusive, so the size
    // is the plain difference: pixels 10 to 50 give a width of 40.
    ViewToImage(view, x1, y1);
    ViewToImage(view, x2, y2);
    // Ordered again here because r need not come normalised, and a negative size would result.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // The picture is tested again because it may have gone between the check above and taking the
    // lock.
    if (!m_current) return;
    m_current->SelectionClear();
    // Clipped to the picture by the picture itself.
    m_current->SelectionAddRect(QRect(QPoint(x1, y1), QSize(x2 - x1, y2 - y1)));
}

void CImageEngine::CropToSelection()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_current || !m_current->SelectionIsValid()) return;
    const QRect box = m_current->SelectionGetBox();
    // Rows of the cropped picture stay 4-byte aligned at any depth.
    const int width = box.width() - box.width() % 4;
    // The surplus columns come off the right edge: a box 103 wide keeps 100. A box narrower than 4
    // gives width 0, and the picture is then left uncropped.
    const QRect kept(box.x(), box.y(), width, box.height());
    if (width > 0 && m_current->Crop(kept)) {
        // The base is cropped alike, or the next adjustment, levels or histogram
        // would start from the whole picture again; the revert copy stays whole.
        if (m_base) m_base->Crop(kept);
        // The crop is an edit like any other: closing must offer to save it.
        MarkEdited();
    }
    // Cleared even when nothing was cropped. After a crop its view coordinates would no longer
    // match the picture.
    m_cropRect = RECT{};
}

void CImageEngine::ClearSelection()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (m_current) m_current->SelectionClear();
    }
    m_cropRect = RECT{};
}

// --- Panning ------------------------------------------------------------------------------------

void CImageEngine::BeginPan(IScrollView* view, int x, int y)
{
    if (!view || !HasImage()) return;
    // Mouse and scroll position are stored as fixed anchors. PanTo works from them and not from
    // its previous result, so clamping at an edge does not add up during a drag. BeginPan must
    // therefore come first.
    m_panStartMouse = POINT{x, y};
    m_panStartScroll = view->GetViewScrollPosition();
}

void CImageEngine::PanTo(IScrollView* view, int x, int y)
{
    if (!view || !HasImage()) return;
    // ViewToImage overwrites its arguments, so copies go in; x and y are still needed in view
    // coordinates below.
    int ix = x;
    int iy = y;
    ViewToImage(view, ix, iy);
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        // Panning happens only while the mouse is over the picture. The lock is released before
        // the view is called.
        if (!m_current || !m_current->IsInside(ix, iy)) return;
    }
    view->SetPanCursor();
    const RECT client = view->GetViewClientRect();
    const SIZE total = view->GetViewTotalSize();
    const LONG cw = client.right - client.left;
    const LONG ch = client.bottom - client.top;
    // Kept within the scroll range, as a scroll bar would keep it.
    auto axis = [](LONG start, LONG mouseStart, LONG mouse, LONG clientSize, LONG totalSize) -> LONG {
        // A picture that fits has nothing to scroll, and the clamp below would get an upper bound
        // under its lower one.
        if (clientSize >= totalSize) return 0;
        // The content follows the hand, so the scroll moves against the mouse: start 100 and a
        // mouse going from 400 to 370 give 130. With a total of 1000 and a client of 800 the
        // result stops at 200.
        const long long pos = static_cast<long long>(start) + mouseStart - mouse;
        return static_cast<LONG>(std::clamp<long long>(pos, 0, static_cast<long long>(totalSize) - clientSize));
    };
    const POINT pos{axis(m_panStartScroll.x, m_panStartMouse.x, x, cw, total.cx),
                    axis(m_panStartScroll.y, m_panStartMouse.y, y, ch, total.cy)};
    view->SetViewScrollPosition(pos);
}

// --- Cross ruler ------------------------------------------------------------------------------------

void CImageEngine::CalcRulerSpacing(float zoom, int& majorSpacing, int minorSpacing[10])
{
    const double z = zoom;
    int major = 40;
    // The major spacing is in view pixels and stands for 100, 50, 20 or 10 picture pixels as the
    // zoom grows; at 0.4 and below it stays at 40. Adding 0.005 keeps truncation from landing one
    // short: zoom 0.75 gives 75.5, hence 75, and zoom 2 gives 100.25, hence 100.
    if (zoom <= 0.4f || !UsableZoom(zoom)) major = 40;
    else if (zoom <= 1.6f) major = TruncToInt((z + 0.005) * 100);
    else if (zoom <= 4.0f) major = TruncToInt((z + 0.005) * 50);
    else if (zoom <= 8.0f) major = TruncToInt((z + 0.005) * 20);
    else major = TruncToInt((z + 0.005) * 10);
    majorSpacing = major;
    // The remainder is spread over the first minor steps so that the ten add up to the major one
    // exactly: 75 becomes five steps of 8 and five of 7.
    for (int i = 0; i < 10; ++i) minorSpacing[i] = major / 10 + (i < major % 10 ? 1 : 0);
}

void CImageEngine::UpdateRulerTicks()
{
    CalcRulerSpacing(m_zoom, m_rulerStyle.majorSpacing, m_rulerStyle.minorSpacing);
}

void CImageEngine::SetRulerCenter(int x, int y)
{
    // Truncation would turn -1 into 0 at zooms above 1 with the picture at the left
    // edge, so the reset to the middle is told apart by the sign of the input.
    if (x < 0 || y < 0 || !UsableZoom(m_zoom)) {
        // Negative coordinates mean the middle of the picture, which GetRulerCenterInView works
        // out at the time of the call.
        m_rulerCenter = POINT{-1, -1};
        return;
    }
    const float z = m_zoom;
    // The centre is stored in picture pixels, so it stays on the same pixel when the zoom changes.
    // The input must be in the coordinates of m_imageRect, with any scroll already added.
    m_rulerCenter = POINT{TruncToInt(static_cast<float>(static_cast<long long>(x) - m_imageRect.left) / z),
                          TruncToInt(static_cast<float>(static_cast<long long>(y) - m_imageRect.top) / z)};
}

POINT CImageEngine::GetRulerCenterInView() const
{
    const RECT& r = m_imageRect;
    if (m_rulerCenter.x < 0 || m_rulerCenter.y < 0)
        return POINT{r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2};
    const float z = m_zoom;
    // This gives the near edge of the stored pixel, so the centre snaps to pixels: at zoom 4 with
    // left 0, a centre set at 10 is stored as 2 and comes back as 8.
    return POINT{TruncToInt(static_cast<float>(m_rulerCenter.x) * z + static_cast<float>(r.left)),
                 TruncToInt(static_cast<float>(m_rulerCenter.y) * z + static_cast<float>(r.top))};
}

BOOL CImageEngine::IsOnRulerBands(int x, int y) const
{
    const RECT& r = m_imageRect;
    const POINT c = GetRulerCenterInView();
    // The bands run across the whole picture. The far edge is exclusive, so a centre at y 100
    // catches rows 92 to 107.
    const RECT horizontal{r.left, c.y - kRulerHalfBand, r.right, c.y + kRulerHalfBand};
    const RECT vertical{c.x - kRulerHalfBand, r.top, c.x + kRulerHalfBand, r.bottom};
    const POINT p{x, y};
    return horizontal.PtInRect(p) || vertical.PtInRect(p);
}

BOOL CImageEngine::BeginRulerDrag(int x, int y)
{
    if (!m_rulerVisible || !HasImage()) return FALSE;
    if (!IsOnRulerBands(x, y)) return FALSE;
    // DragRuler does nothing until this flag is set.
    m_rulerDragging = TRUE;
    return TRUE;
}

BOOL CImageEngine::BeginRulerDrag(IScrollView* view, int x, int y)
{
    // m_imageRect does not include the scroll position, so it is added to the mouse point; without
    // a view the point is taken as it is.
    const POINT s = view ? view->GetViewScrollPosition() : POINT{};
    return BeginRulerDrag(x + s.x, y + s.y);
}

BOOL CImageEngine::DragRuler(int x, int y)
{
    if (!HasImage() || !m_rulerDragging) return FALSE;
    const RECT& r = m_imageRect;
    // std::clamp needs its lower bound not above the upper one, which an empty rectangle would
    // break. The last pixel is right - 1, since the right edge lies outside.
    if (!r.IsRectEmpty()) {
        x = std::clamp<int>(x, r.left, r.right - 1);
        y = std::clamp<int>(y, r.top, r.bottom - 1);
    }
    SetRulerCenter(x, y);
    return TRUE;
}

BOOL CImageEngine::DragRuler(IScrollView* view, int x, int y)
{
    const POINT s = view ? view->GetViewScrollPosition() : POINT{};
    return DragRuler(x + s.x, y + s.y);
}

BOOL CImageEngine::EndRulerDrag()
{
    if (!m_rulerDragging) return FALSE;
    m_rulerDragging = FALSE;
    // TRUE tells the caller that a drag was really under way.
    return TRUE;
}

BOOL CImageEngine::IsOverRuler(IScrollView* view, int x, int y, int overlayX, int overlayY) const
{
    if (!m_rulerVisible) return FALSE;
    const POINT offset = MeasureTargetOffset(view, overlayX, overlayY);
    return IsOnRulerBands(x + offset.x, y + offset.y);
}

// --- Measurement routing -----------------------------------------------------------------------

int CImageEngine::GetMeasureTarget() const
{
    // Without a measurement library the target counts as the view, so offsets fall back to the
    // scroll position.
    return m_measure ? m_measure->m_targetKind : MEASURE_TARGET_VIEW;
}

HWND CImageEngine::MeasureTargetWindow(int target) const
{
    if (target == MEASURE_TARGET_OVERLAY) return m_overlayWindow;
    if (target == MEASURE_TARGET_VIEW) return m_mainView;
    return nullptr;
}

void CImageEngine::SetMeasureTarget(int target)
{
    if (!m_measure) return;
    const HWND window = MeasureTargetWindow(target);
    // A stored handle may outlive its window. In that case the previous target stays in use.
    if (!window || !IsWindow(window)) return;
    m_measure->SetMeasureWnd(window, target);
    // Offsets and repaints follow this value through GetMeasureTarget, so it changes only together
    // with the window.
    m_measure->m_targetKind = target;
}

void CImageEngine::InvalidateMeasureTarget()
{
    if (!m_measure) return;
    const HWND window = MeasureTargetWindow(GetMeasureTarget());
    if (!window) return;
    VisitWindow(window, [](MessageReceiver& receiver) {
        // QWidget::update: a repaint without erasing, queued when called off the
        // window's thread.
        if (QObject* object = receiver.WindowObject()) QMetaObject::invokeMethod(object, "update");
    });
}

POINT CImageEngine::MeasureTargetOffset(IScrollView* view, int overlayX, int overlayY) const
{
    // The overlay brings its own offset, and the view's scroll position is then left out.
    if (GetMeasureTarget() == MEASURE_TARGET_OVERLAY) return POINT{overlayX, overlayY};
    return view ? view->GetViewScrollPosition() : POINT{};
}

void CImageEngine::RouteMeasure(MeasureEvent event, IScrollView* view, int x, int y, int overlayX, int overlayY)
{
    if (!view || !m_measure || !HasImage()) return;
    const RECT& r = m_imageRect;
    // The bare mouse point is tested, before the offset is added; events outside the picture are
    // dropped.
    if (!r.PtInRect(POINT{x, y})) return;
    const POINT offset = MeasureTargetOffset(view, overlayX, overlayY);
    // The library gets points relative to the picture's corner, still in zoomed view pixels: with
    // left 150, x 400 and a scroll of 20 it receives 270.
    const POINT p{x - r.left + offset.x, y - r.top + offset.y};
    switch (event) {
    case MeasureEvent::Down: m_measure->OnLButtonDown(p); break;
    case MeasureEvent::Move: m_measure->OnMouseMove(p); break;
    case MeasureEvent::Up: m_measure->OnLButtonUp(p); break;
    case MeasureEvent::DoubleClick: m_measure->OnLButtonDblClk(p); break;
    }
}

void CImageEngine::MeasureLButtonDown(IScrollView* view, int x, int y, int overlayX, int overlayY)
{
    RouteMeasure(MeasureEvent::Down, view, x, y, overlayX, overlayY);
}

void CImageEngine::MeasureMouseMove(IScrollView* view, int x, int y, int overlayX, int overlayY)
{
    RouteMeasure(MeasureEvent::Move, view, x, y, overlayX, overlayY);
}

void CImageEngine::MeasureLButtonUp(IScrollView* view, int x, int y, int overlayX, int overlayY)
{
    RouteMeasure(MeasureEvent::Up, view, x, y, overlayX, overlayY);
}

void CImageEngine::MeasureLButtonDblClk(IScrollView* view, int x, int y, int overlayX, int overlayY)
{
    RouteMeasure(MeasureEvent::DoubleClick, view, x, y, overlayX, overlayY);
}
