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
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <chrono>
#include <vector>

// --- Pure parts ------------------------------------------------------------------------------

float NextOverlayZoomIn(float zoom)
{
    if (zoom >= 4.0) return zoom;
    if (zoom <= 0.2) return 0.5f;
    if (zoom <= 0.5) return 0.75f;
    if (zoom <= 0.75) return 1.0f;
    if (zoom <= 1.0) return 1.5f;
    if (zoom <= 1.5) return 2.0f;
    return zoom * 2.0f;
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
    : QWidget(frame), MessageReceiver(this), m_frame(frame), m_preview(preview)
{
    setObjectName(QStringLiteral("liveOverlay"));
    // Transparent wherever nothing is drawn: no background of its own.
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    const DialogUnits units(QStringLiteral("MS Shell Dlg"), 8);
    resize(units.ToPixelsX(213), units.ToPixelsY(142));

    for (int bar = 0; bar < 2; ++bar) {
        m_bars[bar] = new QScrollBar(bar == 0 ? Qt::Horizontal : Qt::Vertical, this);
        m_bars[bar]->setObjectName(bar == 0 ? QStringLiteral("overlayHScroll") : QStringLiteral("overlayVScroll"));
        m_bars[bar]->hide();
        connect(m_bars[bar], &QAbstractSlider::actionTriggered, this,
                [this, bar](int action) { OnScrollBarAction(bar, action); });
    }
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
    ApplyInputMask();
    Invalidate();
}

bool CLiveOverlayWnd::IsPreviewRunning() const
{
    CameraMgrParameter mgr;
    OscuraGetMgrParameter(&mgr);
    return mgr.runState == RUN_STATE_PLAYING;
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
    int w = width(), h = height();
    if (m_bars[1] && m_bars[1]->isVisibleTo(this)) w -= m_bars[1]->sizeHint().width();
    if (m_bars[0] && m_bars[0]->isVisibleTo(this)) h -= m_bars[0]->sizeHint().height();
    return QRect(0, 0, std::max(0, w), std::max(0, h));
}

bool CLiveOverlayWnd::IsScrollBarShown(int bar) const
{
    return m_bars[bar] && m_bars[bar]->isVisibleTo(this);
}

// --- Scroll ranges -------------------------------------------------------------------------------

void CLiveOverlayWnd::ApplyScrollBars()
{
    m_settingBars = true;
    for (int bar = 0; bar < 2; ++bar) {
        const ScrollInfo& s = m_scroll[bar];
        QScrollBar* q = m_bars[bar];
        // A bar is shown while its page is smaller than its range.
        const bool show = s.max >= s.min && s.page <= s.max - s.min;
        q->setRange(s.min, std::max(s.min, s.max - s.page + 1));
        q->setPageStep(std::max(1, s.page));
        q->setValue(s.pos);
        q->setVisible(show);
    }
    const int vw = m_bars[1]->sizeHint().width();
    const int hh = m_bars[0]->sizeHint().height();
    const bool hShown = IsScrollBarShown(0), vShown = IsScrollBarShown(1);
    m_bars[0]->setGeometry(0, height() - hh, width() - (vShown ? vw : 0), hh);
    m_bars[1]->setGeometry(width() - vw, 0, vw, height() - (hShown ? hh : 0));
    m_settingBars = false;
    ApplyInputMask();
}

void CLiveOverlayWnd::SetScrollInfo(int bar, int min, int max, int page, int pos)
{
    m_scroll[bar] = ScrollInfo{min, max, page, pos, pos};
    ApplyScrollBars();
}

void CLiveOverlayWnd::SetScrollPos(int bar, int pos)
{
    if (bar < 0 || bar > 1) return;
    m_scroll[bar].pos = pos;
    m_scroll[bar].trackPos = pos;
    m_settingBars = true;
    m_bars[bar]->setValue(pos);
    m_settingBars = false;
}

void CLiveOverlayWnd::GetScrollInfo(int bar, int& min, int& max, int& page, int& pos, int& trackPos) const
{
    const ScrollInfo& s = m_scroll[bar == 0 ? 0 : 1];
    min = s.min;
    max = s.max;
    page = s.page;
    pos = s.pos;
    trackPos = s.trackPos;
}

void CLiveOverlayWnd::UpdateScrollRanges(int width, int height)
{
    m_ptDraw = POINT{0, 0};
    const QRect client = ClientRect();
    const int hMax = width / kScrollStep - 1;
    const int hPage = client.width() / kScrollStep;
    SetScrollInfo(0, 0, hMax, hPage, 0);
    m_bHScroll = static_cast<unsigned>(hPage) <= static_cast<unsigned>(hMax) ? 1 : 0;

    const QRect client2 = ClientRect(); // the horizontal bar may have changed it
    const int vMax = height / kScrollStep - 1;
    const int vPage = client2.height() / kScrollStep;
    SetScrollInfo(1, 0, vMax, vPage, 0);
    m_bVScroll = static_cast<unsigned>(vPage) <= static_cast<unsigned>(vMax) ? 1 : 0;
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

void CLiveOverlayWnd::UpdateScrollForImage()
{
    std::lock_guard<std::mutex> lock(m_zoomLock);
    int w = 0, h = 0;
    LiveImageSize(w, h);
    const int width = ZoomedExtent(w, m_fZoom);
    const int height = ZoomedExtent(h, m_fZoom);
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
        const int w = int(float(source.Width()) * m_fZoom);
        const int h = int(float(source.Height()) * m_fZoom);
        UpdateScrollRanges(w, h);
        UpdateScrollRanges(w, h);
    }
    // The drawing scale is the live picture's zoom.
    Engine().SetZoom(m_preview ? m_preview->GetZoom() : 1.0f);
    if (IImageViewRole* view = ImageView()) view->UpdateScrollSizes();
    Invalidate();
}

// --- Zoom ---------------------------------------------------------------------------------------

void CLiveOverlayWnd::ZoomIn()
{
    if (!IsPreviewRunning()) {
        Invalidate();
        return;
    }
    if (m_fZoom >= 4.0) return;
    m_fZoom = NextOverlayZoomIn(m_fZoom);
    ApplyZoom();
    Invalidate();
}

void CLiveOverlayWnd::ZoomOut()
{
    if (!IsPreviewRunning()) {
        Invalidate();
        return;
    }
    if (double(m_fZoom) <= 0.2) return;
    m_fZoom = NextZoomOut(m_fZoom);
    ApplyZoom();
    Invalidate();
}

void CLiveOverlayWnd::ZoomActualSize()
{
    if (!IsPreviewRunning()) {
        Invalidate();
        return;
    }
    m_fZoom = 1.0f;
    ApplyZoom();
    Invalidate();
}

void CLiveOverlayWnd::ZoomFit()
{
    if (!IsPreviewRunning()) {
        Invalidate();
        return;
    }
    int w = 0, h = 0;
    LiveImageSize(w, h);
    const QRect client = ClientRect();
    m_fZoom = ComputeOverlayZoomFit(client.width(), client.height(), w, h);
    ApplyZoom();
    UpdateScrollForImage();
    Invalidate();
}

// --- Scrolling ----------------------------------------------------------------------------------

void CLiveOverlayWnd::OnScrollBarAction(int bar, int action)
{
    if (m_settingBars) return;
    const int code = ScrollCodeOfSliderAction(action);
    const int track = m_bars[bar]->sliderPosition();
    OnScroll(bar, code, track);
    m_bars[bar]->setSliderPosition(m_scroll[bar].pos);
}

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
    const ScrollInfo s = m_scroll[bar];
    const int maxPos = s.max - s.page + 1;
    const int target = ScrollTarget(code, trackPos, s.min, maxPos, s.pos);
    if (target != s.pos) {
        SetScrollPos(bar, target);
        // The live picture moves with the overlay: its drawing surface is the
        // preview's content. The overlay's own content moves with its offset.
        const int by = kScrollStep * (s.pos - target);
        if (m_preview) {
            QWidget* surface = m_preview->DrawSurface();
            if (bar == 0) surface->move(surface->x() + by, surface->y());
            else surface->move(surface->x(), surface->y() + by);
        }
    }
    const int offset = kScrollStep * m_scroll[bar].pos;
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

namespace {

UINT MouseFlags(const QMouseEvent* event)
{
    return (event->buttons() & Qt::LeftButton) ? MK_LBUTTON : 0;
}

POINT MousePoint(const QMouseEvent* event)
{
    return POINT::fromQPoint(event->position().toPoint());
}

} // namespace

void CLiveOverlayWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) OnLButtonDown(MouseFlags(event), MousePoint(event));
    QWidget::mousePressEvent(event);
}

void CLiveOverlayWnd::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(MouseFlags(event), MousePoint(event));
    QWidget::mouseMoveEvent(event);
}

void CLiveOverlayWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) OnLButtonUp(MouseFlags(event), MousePoint(event));
    QWidget::mouseReleaseEvent(event);
}

void CLiveOverlayWnd::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) OnLButtonDblClk(MouseFlags(event), MousePoint(event));
    QWidget::mouseDoubleClickEvent(event);
}

void CLiveOverlayWnd::wheelEvent(QWheelEvent* event)
{
    // The wheel scrolls the live picture as it does over the preview itself.
    if (m_preview)
        PostMessage(m_preview->GetSafeHwnd(), WM_VSCROLL, event->angleDelta().y() < 0 ? SB_LINEDOWN : SB_LINEUP, 0);
    event->accept();
}

void CLiveOverlayWnd::keyPressEvent(QKeyEvent* event)
{
    // Return and Esc close nothing; Esc leaves full screen as over the preview.
    if (event->key() == Qt::Key_Escape) {
        if (m_preview) m_preview->OnEscape();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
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
    QRegion bars;
    for (QScrollBar* b : m_bars) {
        if (b && b->isVisibleTo(this)) bars += b->geometry();
    }
    const QRegion mask = OverlayInputMask(m_drawn, bars);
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
    ApplyScrollBars();
    Invalidate();
}
