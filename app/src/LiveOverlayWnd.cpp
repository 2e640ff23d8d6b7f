#include "LiveOverlayWnd.h"

#include "LivePreviewWnd.h"
#include "MainFrame.h"
#include "ScrollSteps.h"
#include "VantiroDoc.h"

#include "app/ShellEngine.h"

#include "Oscura.h"

#include "platform/DialogUnits.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <chrono>
#include <vector>

// --- Pure parts ------------------------------------------------------------------------------

float NextOverlayZoomIn(float zoom)
{
    // The preview's ladder but for its step at 0.3: past 0.2 the overlay goes to 0.75.
    if (zoom > 0.2 && zoom <= 0.5) return 0.75f;
    return NextZoomIn(zoom);
}

float ComputeOverlayZoomFit(int clientWidth, int clientHeight, int imageWidth, int imageHeight)
{
    if (imageWidth <= 0 || imageHeight <= 0) return 1.0f;
    if (imageWidth < clientWidth && imageHeight < clientHeight) return 1.0f;
    return std::min(float(clientWidth) / float(imageWidth), float(clientHeight) / float(imageHeight));
}

QRegion DrawnRegion(const QImage& argb, int cell)
{
    QRegion region;
    if (argb.isNull() || cell <= 0) return region;
    const QImage image = argb.format() == QImage::Format_ARGB32_Premultiplied || argb.format() == QImage::Format_ARGB32
                             ? argb
                             : argb.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    const int cols = (w + cell - 1) / cell;
    std::vector<QRect> rects;
    std::vector<char> marked(static_cast<size_t>(cols));
    std::vector<std::pair<int, int>> runs, previousRuns; // [first, end) columns of a band
    size_t previousFirst = 0; // index in rects of the previous band's first rectangle
    for (int top = 0; top < h; top += cell) {
        std::fill(marked.begin(), marked.end(), 0);
        const int bottom = std::min(h, top + cell);
        for (int y = top; y < bottom; ++y) {
            const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int c = 0; c < cols; ++c) {
                if (marked[c]) continue;
                const int x1 = std::min(w, (c + 1) * cell);
                for (int x = c * cell; x < x1; ++x) {
                    if (qAlpha(row[x]) != 0) {
                        marked[c] = 1;
                        break;
                    }
                }
            }
        }
        // Runs of marked cells, left to right: the rectangles of one band.
        runs.clear();
        for (int c = 0; c < cols;) {
            if (!marked[c]) {
                ++c;
                continue;
            }
            int end = c;
            while (end < cols && marked[end]) ++end;
            runs.emplace_back(c, end);
            c = end;
        }
        if (runs.empty()) {
            previousRuns.clear();
            continue;
        }
        // A band like the one above it lengthens that band's rectangles: a vertical
        // line is one rectangle, not one per band (fewer rectangles to clip with).
        if (runs == previousRuns && !rects.empty() && rects.back().bottom() + 1 == top) {
            for (size_t i = previousFirst; i < rects.size(); ++i) rects[i].setBottom(bottom - 1);
            continue;
        }
        previousFirst = rects.size();
        for (const auto& [first, end] : runs)
            rects.emplace_back(first * cell, top, std::min(w, end * cell) - first * cell, bottom - top);
        previousRuns = runs;
    }
    if (!rects.empty()) region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

QRegion OverlayInputMask(const QRegion& drawn, const QRegion& bars)
{
    const QRegion mask = drawn.united(bars);
    // An empty region would clear the mask and make the whole window take the
    // mouse; one pixel outside the window takes none of it.
    return mask.isEmpty() ? QRegion(-1, -1, 1, 1) : mask;
}

// --- CLiveOverlayWnd ---------------------------------------------------------------------------

CLiveOverlayWnd::CLiveOverlayWnd(CMainFrame* frame, CLivePreviewWnd* preview)
    : CLiveInputWidget(frame), MessageReceiver(this), m_frame(frame), m_preview(preview)
{
    setObjectName(QStringLiteral("liveOverlay"));
    // Transparent wherever nothing is drawn: no background of its own.
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    const DialogUnits units(QStringLiteral("MS Shell Dlg"), 8);
    resize(units.ToPixelsX(213), units.ToPixelsY(142));

    m_bars = std::make_unique<CLiveScrollBars>(
        this, [this](int bar, int code, int trackPos) { OnScroll(bar, code, trackPos); },
        QStringLiteral("overlayHScroll"), QStringLiteral("overlayVScroll"));
    OnInitDialog();
}

CLiveOverlayWnd::~CLiveOverlayWnd()
{
    Engine().SetOverlayWindow(nullptr);
    DestroyWindowHandle();
}

void CLiveOverlayWnd::OnInitDialog()
{
    // The window measured on during live video.
    Engine().SetOverlayWindow(GetSafeHwnd());
    if (m_preview) m_preview->installEventFilter(this);
    ApplyInputMask();
    Invalidate();
}

int CLiveOverlayWnd::ViewMode() const
{
    CVantiroDoc* doc = m_frame ? m_frame->GetActiveDocument() : nullptr;
    return doc ? doc->m_nViewMode : VIEW_MODE_PAN;
}

IImageViewRole* CLiveOverlayWnd::ImageView() const
{
    return m_frame ? m_frame->Links().imageView : nullptr;
}

QRect CLiveOverlayWnd::ClientRect() const
{
    return m_bars->ClientRect();
}

bool CLiveOverlayWnd::IsScrollBarShown(int bar) const
{
    return m_bars->IsShown(bar);
}

// --- Scroll ranges -------------------------------------------------------------------------------

void CLiveOverlayWnd::SetScrollPos(int bar, int pos)
{
    if (bar < 0 || bar > 1) return;
    m_bars->SetPos(bar, pos);
    FollowBar(bar);
}

void CLiveOverlayWnd::GetScrollInfo(int bar, int& min, int& max, int& page, int& pos, int& trackPos) const
{
    const LiveScrollInfo& s = m_bars->Info(bar == 0 ? 0 : 1);
    min = s.min;
    max = s.max;
    page = s.page;
    pos = s.pos;
    trackPos = s.trackPos;
}

void CLiveOverlayWnd::UpdateScrollRanges(int width, int height)
{
    m_ptDraw = POINT{0, 0};
    m_bars->UpdateRanges(width, height, kScrollStep, &m_bHScroll, &m_bVScroll);
    ApplyInputMask();
    m_ptScroll = POINT{0, 0};
    Invalidate();
}

void CLiveOverlayWnd::GetScrollNeeded(int* horizontal, int* vertical) const
{
    if (horizontal) *horizontal = m_bHScroll;
    if (vertical) *vertical = m_bVScroll;
}

void CLiveOverlayWnd::GetScrollOffset(POINT* out) const
{
    if (out) *out = m_ptScroll;
}

float CLiveOverlayWnd::RangeZoom() const
{
    // The bars scroll the picture the preview draws: a range of the overlay's own
    // ladder would show bars over a picture that fits and slide it off its place.
    return m_preview ? m_preview->GetZoom() : m_fZoom;
}

void CLiveOverlayWnd::UpdateScrollForImage()
{
    std::lock_guard<std::mutex> lock(m_zoomLock);
    int w = 0, h = 0;
    LiveImageSize(w, h);
    const float zoom = RangeZoom();
    m_fAppliedZoom = zoom;
    const int width = ZoomedExtent(w, zoom);
    const int height = ZoomedExtent(h, zoom);
    // Twice: the first may change the client area through the scroll bars.
    UpdateScrollRanges(width, height);
    UpdateScrollRanges(width, height);
}

void CLiveOverlayWnd::ApplyZoom()
{
    {
        std::lock_guard<std::mutex> lock(m_zoomLock);
        RECT source{};
        OscuraGetShowRect(&source);
        const float zoom = RangeZoom();
        m_fAppliedZoom = zoom;
        const int w = int(float(source.Width()) * zoom);
        const int h = int(float(source.Height()) * zoom);
        UpdateScrollRanges(w, h);
        UpdateScrollRanges(w, h);
    }
    // The drawing scale is the live picture's zoom.
    Engine().SetZoom(m_preview ? m_preview->GetZoom() : 1.0f);
    if (IImageViewRole* view = ImageView()) view->UpdateScrollSizes();
    Invalidate();
}

// --- Zoom ---------------------------------------------------------------------------------------

bool CLiveOverlayWnd::CanZoom()
{
    // Without a running preview the zoom commands only repaint.
    if (LivePreviewPlaying()) return true;
    Invalidate();
    return false;
}

void CLiveOverlayWnd::ZoomTo(float zoom)
{
    m_fZoom = zoom;
    ApplyZoom();
    Invalidate();
}

void CLiveOverlayWnd::ZoomIn()
{
    if (!CanZoom()) return;
    if (m_fZoom < 4.0) m_fZoom = NextOverlayZoomIn(m_fZoom);
    FollowPreviewZoom();
}

void CLiveOverlayWnd::ZoomOut()
{
    if (!CanZoom()) return;
    if (double(m_fZoom) > 0.2) m_fZoom = NextZoomOut(m_fZoom);
    FollowPreviewZoom();
}

void CLiveOverlayWnd::FollowPreviewZoom()
{
    // The ranges and offsets follow the live picture, whatever the overlay's own
    // ladder says: the preview re-placed it (at its near end) exactly when its zoom
    // changed.
    if (RangeZoom() != m_fAppliedZoom) ApplyZoom();
    Invalidate();
}

void CLiveOverlayWnd::ZoomActualSize()
{
    if (CanZoom()) ZoomTo(1.0f);
}

void CLiveOverlayWnd::ZoomFit()
{
    if (!CanZoom()) return;
    int w = 0, h = 0;
    LiveImageSize(w, h);
    const QRect client = ClientRect();
    m_fZoom = ComputeOverlayZoomFit(client.width(), client.height(), w, h);
    ApplyZoom();
    UpdateScrollForImage();
    Invalidate();
}

// --- Scrolling ----------------------------------------------------------------------------------

void CLiveOverlayWnd::OnHScroll(int code, int trackPos)
{
    OnScroll(0, code, trackPos);
}

void CLiveOverlayWnd::OnVScroll(int code, int trackPos)
{
    OnScroll(1, code, trackPos);
}

void CLiveOverlayWnd::OnScroll(int bar, int code, int trackPos)
{
    bar = bar == 0 ? 0 : 1;
    const LiveScrollInfo s = m_bars->Info(bar);
    const int maxPos = s.max - s.page + 1;
    const int target = ScrollTarget(code, trackPos, s.min, maxPos, s.pos);
    if (target != s.pos) {
        m_bars->SetPos(bar, target);
        // The live picture moves with the overlay: its drawing surface is the
        // preview's content. The overlay's own content moves with its offset.
        const int by = kScrollStep * (s.pos - target);
        if (m_preview) {
            QWidget* surface = m_preview->DrawSurface();
            if (bar == 0) surface->move(surface->x() + by, surface->y());
            else surface->move(surface->x(), surface->y() + by);
        }
    }
    FollowBar(bar);
}

void CLiveOverlayWnd::FollowBar(int bar)
{
    const int offset = kScrollStep * m_bars->Info(bar).pos;
    if (bar == 0) {
        m_ptDraw.x = offset;
        m_ptScroll.x = offset;
    } else {
        m_ptDraw.y = offset;
        m_ptScroll.y = offset;
    }
    Invalidate();
    if (IImageViewRole* view = ImageView()) view->SetScrollPos(bar, offset);
}

// --- Mouse ------------------------------------------------------------------------------------

void CLiveOverlayWnd::OnLButtonDblClk(UINT flags, POINT point)
{
    if (IImageViewRole* view = ImageView()) view->OnLButtonDblClk(flags, point);
    const int mode = ViewMode();
    if (mode == VIEW_MODE_MEASURE || mode == VIEW_MODE_CROP) Invalidate();
}

void CLiveOverlayWnd::OnLButtonDown(UINT flags, POINT point)
{
    if (IImageViewRole* view = ImageView()) view->OnLButtonDown(flags, point);
    const int mode = ViewMode();
    if (mode == VIEW_MODE_MEASURE || mode == VIEW_MODE_CROP || mode == VIEW_MODE_PAN) Invalidate();
}

void CLiveOverlayWnd::OnLButtonUp(UINT flags, POINT point)
{
    if (IImageViewRole* view = ImageView()) view->OnLButtonUp(flags, point);
    if (ViewMode() == VIEW_MODE_MEASURE) Invalidate();
}

void CLiveOverlayWnd::OnMouseMove(UINT flags, POINT point)
{
    // No repaint here: the measurement library asks for one when its drawing moves.
    if (IImageViewRole* view = ImageView()) {
        view->OnMouseMove(flags, point);
        view->UpdateScrollSizes();
    }
}

void CLiveOverlayWnd::OnEscapeKey()
{
    if (m_preview) m_preview->OnEscape();
}

void CLiveOverlayWnd::wheelEvent(QWheelEvent* event)
{
    // The wheel scrolls the live picture as it does over the preview itself.
    if (m_preview)
        PostMessage(m_preview->GetSafeHwnd(), WM_VSCROLL, event->angleDelta().y() < 0 ? SB_LINEDOWN : SB_LINEUP, 0);
    event->accept();
}

bool CLiveOverlayWnd::eventFilter(QObject* watched, QEvent* event)
{
    // See-through over the live picture in every state: a preview raised above the
    // overlay (into and out of full screen) would hide every measurement. The two are
    // siblings in the frame, so nothing but this keeps their order.
    if (watched == m_preview && event->type() == QEvent::ZOrderChange && IsBelowPreview()) raise();
    return CLiveInputWidget::eventFilter(watched, event);
}

bool CLiveOverlayWnd::IsBelowPreview() const
{
    const QWidget* parent = parentWidget();
    if (!m_preview || !parent || m_preview->parentWidget() != parent) return false;
    const QObjectList& siblings = parent->children(); // bottom to top
    return siblings.indexOf(const_cast<CLiveOverlayWnd*>(this)) < siblings.indexOf(m_preview);
}

// --- Messages ----------------------------------------------------------------------------------

LRESULT CLiveOverlayWnd::OnRulerChanged()
{
    Invalidate();
    return 0;
}

LRESULT CLiveOverlayWnd::OnWindowMessage(UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_RULER_CHANGED:
        return OnRulerChanged();
    case WM_HSCROLL:
        OnHScroll(static_cast<int>(wParam & 0xFFFF), static_cast<int>(wParam >> 16));
        return 0;
    case WM_VSCROLL:
        OnVScroll(static_cast<int>(wParam & 0xFFFF), static_cast<int>(wParam >> 16));
        return 0;
    default:
        return 0;
    }
}

// --- Drawing -----------------------------------------------------------------------------------

void CLiveOverlayWnd::update()
{
    Invalidate();
}

void CLiveOverlayWnd::Invalidate()
{
    m_dirty = true;
    QueueRebuild();
}

void CLiveOverlayWnd::QueueRebuild()
{
    // Many invalidations in one turn of the event loop make one rebuild.
    if (m_rebuildQueued) return;
    m_rebuildQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_rebuildQueued = false;
        // A paint may have drawn the cache first; the mask follows it here.
        if (m_dirty) DrawCache(true);
        ApplyInputMask();
    });
}

void CLiveOverlayWnd::DrawCache(bool repaint)
{
    const QRect client = ClientRect();
    if (m_cache.size() != size()) m_cache = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    m_cache.fill(Qt::transparent);
    if (!m_cache.isNull() && !client.isEmpty()) {
        QPainter p(&m_cache);
        p.setClipRect(client);
        Engine().DrawLiveOverlay(RECT::fromQRect(client), &p, m_ptDraw.x, m_ptDraw.y);
    }
    const QRegion before = m_drawn;
    m_drawn = DrawnRegion(m_cache, kMaskCell).intersected(client);
    m_dirty = false;
    ++m_rebuilds;
    // What was drawn before and what is drawn now are shown again.
    if (repaint) QWidget::update(before.united(m_drawn));
}

void CLiveOverlayWnd::RebuildCache()
{
    DrawCache(true);
    ApplyInputMask();
}

void CLiveOverlayWnd::ApplyInputMask()
{
    const QRegion mask = OverlayInputMask(m_drawn, m_bars ? m_bars->ShownArea() : QRegion());
    if (mask != this->mask()) setMask(mask);
}

void CLiveOverlayWnd::paintEvent(QPaintEvent* event)
{
    const auto start = std::chrono::steady_clock::now();
    ++m_paints;
    // The cache is drawn only when what it shows changed; a video frame painted
    // under the overlay only copies the drawn cells again.
    if (m_dirty) DrawCache(false);
    const QRegion region = m_cache.isNull() ? QRegion() : event->region().intersected(m_drawn);
    if (!region.isEmpty()) {
        // Cell by cell: a copy under a clip of many cells would blend the whole
        // bounding rectangle (a ruler's spans the window).
        QPainter p(this);
        for (const QRect& r : region) p.drawImage(r.topLeft(), m_cache, r);
    }
    m_paintNs += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
}

void CLiveOverlayWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_bars->Layout();
    ApplyInputMask();
    Invalidate();
}
