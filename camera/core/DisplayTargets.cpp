// The live pipeline's display targets: where the live picture goes (drawing
// surface and rectangles), redrawing, the region of interest and the mapping of
// preview-window areas onto the frame.
#include "LivePipeline.h"

#include "platform/WindowInterfaces.h"
#include "platform/WindowRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

} // namespace

void CLivePipeline::Target(RECT* source, RECT* show, HDC* dc) const
{
    std::lock_guard<std::mutex> lock(m_rectLock);
    *source = m_sourceRect;
    *show = m_showRect;
    *dc = m_drawDC;
}

void CLivePipeline::Present(const DecodedFrame& frame, const RECT& source, const RECT& show, HDC dc)
{
    if (!dc)
        return;
    const QImage* image = m_presenter.Convert(frame, source, Width(show), Height(show));
    if (!image)
        return;
    VisitWindowAs<IDrawSurface>(HwndFromHdc(dc), [image](IDrawSurface& surface) { surface.present(*image); });
}

// --- show rectangle and drawing target --------------------------------------

void CLivePipeline::SetShowRect(const RECT& rect)
{
    std::lock_guard<std::mutex> rects(m_rectLock);
    m_showRect = rect;
}

RECT CLivePipeline::SourceRect() const
{
    std::lock_guard<std::mutex> rects(m_rectLock);
    return m_sourceRect;
}

void CLivePipeline::SetDrawDC(HDC dc)
{
    std::lock_guard<std::mutex> rects(m_rectLock);
    m_drawDC = dc;
}

HDC CLivePipeline::DrawDC() const
{
    std::lock_guard<std::mutex> rects(m_rectLock);
    return m_drawDC;
}

int CLivePipeline::Redraw()
{
    std::lock_guard<std::mutex> decode(m_decodeLock);
    if (!m_lastFrameValid)
        return OSCU_OK;
    RECT source, show;
    HDC dc;
    Target(&source, &show, &dc);
    Present(m_lastFrame, source, show, dc);
    return OSCU_OK;
}

// --- region of interest -----------------------------------------------------

int CLivePipeline::CropImage(const RECT* screenRect)
{
    const HWND preview = m_previewWnd.load();
    // Without a running stream there is no frame to map onto. A recording keeps
    // the region it started with: every frame of its file has the size it opened with.
    if (!screenRect || !Initialised() || !preview || Recording())
        return OSCU_ERROR;
    RECT window{};
    RECT screen{};
    if (!VisitWindowAs<IDrawSurface>(preview, [&](IDrawSurface& s) {
            window = s.surfaceClientRect();
            screen = s.surfaceScreenRect();
        }))
        return OSCU_ERROR;
    const int ww = Width(window), wh = Height(window);
    const int iw = m_imageWidth, ih = m_imageHeight;
    if (ww <= 0 || wh <= 0 || iw <= 0 || ih <= 0)
        return OSCU_ERROR;

    // The rectangle comes in screen coordinates: onto the surface, clamp, normalise.
    RECT r = *screenRect;
    r.OffsetRect(-screen.left, -screen.top);
    r.left = std::clamp(r.left, 0, ww);
    r.right = std::clamp(r.right, 0, ww);
    r.top = std::clamp(r.top, 0, wh);
    r.bottom = std::clamp(r.bottom, 0, wh);
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);

    // A rectangle that clamps to nothing, or maps to less than a frame pixel pair,
    // switches the region on over the region shown so far.
    RECT roi = SourceRect();
    if (Width(r) > 0 && Height(r) > 0) {
        // One factor for both directions, as for the other preview areas: the
        // preview keeps the frame's proportions. Edges land on even frame pixels.
        const double f = double(iw) / ww;
        auto even = [](double v) { return int(std::trunc(v)) & ~1; };
        RECT mapped;
        mapped.left = std::max(0, even(r.left * f));
        mapped.top = std::max(0, even(r.top * f));
        mapped.right = std::clamp(even(r.right * f), 0, iw);
        mapped.bottom = std::clamp(even(r.bottom * f), 0, ih);
        while (Width(mapped) % 4 != 0) {
            if (mapped.left > 0)
                mapped.left = std::max(0, mapped.left - 2);
            else if (mapped.right < iw)
                mapped.right = std::min(iw, mapped.right + 2);
            else
                break;
        }
        if (Width(mapped) > 0 && Height(mapped) > 0)
            roi = mapped;
    }

    // Room for 48-bit pixels of the region, for the recorder and the still capture.
    const std::size_t bytes = std::size_t(Width(roi)) * std::size_t(Height(roi)) * 6;
    FrameBlock block = ZeroedBlock(bytes);
    if (!block)
        return OSCU_NO_MEMORY;
    std::lock_guard<std::mutex> decode(m_decodeLock);
    std::lock_guard<std::mutex> rects(m_rectLock);
    m_sourceRect = roi;
    m_roiBuffer = std::move(block);
    m_roiBufferSize = bytes;
    m_roiActive = 1;
    return OSCU_OK;
}

int CLivePipeline::RestoreImage()
{
    if (Recording())
        return OSCU_ERROR;
    // The display thread measures focus under decodeLock: taking it waits for a
    // measurement over the old region to finish.
    std::lock_guard<std::mutex> decode(m_decodeLock);
    std::lock_guard<std::mutex> rects(m_rectLock);
    m_sourceRect = RECT{0, 0, m_imageWidth, m_imageHeight};
    m_roiActive = 0;
    return OSCU_OK;
}

bool CLivePipeline::RegionOfInterest(RECT* region) const
{
    if (!m_roiActive)
        return false;
    if (region)
        *region = SourceRect();
    return true;
}

bool CLivePipeline::MapPreviewArea(const RECT* clientRect, RECT* area) const
{
    if (!clientRect || !area)
        return false;
    const int width = m_imageWidth;
    const int height = m_imageHeight;
    if (width <= 0 || height <= 0)
        return false;
    RECT window{};
    if (!VisitWindowAs<IDrawSurface>(m_previewWnd.load(),
                                     [&window](IDrawSurface& surface) { window = surface.surfaceClientRect(); }))
        return false;
    const long long windowWidth = static_cast<long long>(window.right) - window.left;
    if (windowWidth <= 0)
        return false;
    // One factor for both directions: the preview keeps the frame's proportions.
    const double f = static_cast<double>(width) / static_cast<double>(windowWidth);
    auto map = [f](long long edge, int limit) {
        const double v = std::trunc((static_cast<double>(edge) + 1.0) * f);
        return static_cast<LONG>(std::clamp(v, 0.0, static_cast<double>(limit)));
    };
    const RECT r{map(std::min(clientRect->left, clientRect->right), width),
                 map(std::min(clientRect->top, clientRect->bottom), height),
                 map(std::max(clientRect->left, clientRect->right), width),
                 map(std::max(clientRect->top, clientRect->bottom), height)};
    if (r.right <= r.left || r.bottom <= r.top)
        return false;
    *area = r;
    return true;
}
