// Display targets: where the live picture goes (drawing surface and rectangles),
// the region of interest, redrawing, and the comparison image kept for the caller.
#include "LivePipeline.h"

#include "platform/WindowInterfaces.h"
#include "platform/WindowRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Largest side of a presented image; a bogus show rectangle must not allocate gigabytes.
constexpr int kMaxPresentSide = 16384;

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// The source rectangle limited to the frame; the whole frame when nothing is left.
RECT ClampToFrame(const RECT& source, int width, int height)
{
    RECT r;
    r.left = std::clamp(source.left, 0, width);
    r.right = std::clamp(source.right, r.left, width);
    r.top = std::clamp(source.top, 0, height);
    r.bottom = std::clamp(source.bottom, r.top, height);
    if (Width(r) <= 0 || Height(r) <= 0)
        r = RECT{0, 0, width, height};
    return r;
}

} // namespace

// --- presenting a frame -----------------------------------------------------

QImage* CFramePresenter::FreeImage(int width, int height)
{
    for (QImage& image : m_images)
        if (image.width() == width && image.height() == height && image.isDetached())
            return &image;
    // No image of this size is free: replace one the surface no longer holds, or
    // else the oldest (whoever holds it keeps their own reference).
    QImage* target = nullptr;
    for (QImage& image : m_images)
        if (image.isNull() || image.isDetached()) {
            target = &image;
            break;
        }
    if (!target) {
        std::rotate(m_images.begin(), m_images.begin() + 1, m_images.end());
        target = &m_images.back();
    }
    *target = QImage(width, height, QImage::Format_RGB32);
    ++allocations;
    return target->isNull() ? nullptr : target;
}

void CFramePresenter::BuildTables(const RECT& source, int frameHeight, int stride, int destWidth, int destHeight)
{
    if (m_tableDestWidth == destWidth && m_tableDestHeight == destHeight && m_tableFrameHeight == frameHeight &&
        m_tableStride == stride && std::memcmp(&m_tableSource, &source, sizeof(RECT)) == 0)
        return;
    const std::int64_t sw = Width(source), sh = Height(source);
    m_columnOffsets.resize(std::size_t(destWidth));
    for (int x = 0; x < destWidth; ++x)
        m_columnOffsets[std::size_t(x)] = std::uint32_t((source.left + x * sw / destWidth) * 3);
    m_rowOffsets.resize(std::size_t(destHeight));
    for (int y = 0; y < destHeight; ++y) {
        const std::int64_t pictureRow = source.top + y * sh / destHeight;
        // Rows are stored bottom-up: picture row r is stored row height - 1 - r.
        m_rowOffsets[std::size_t(y)] = std::uint32_t((frameHeight - 1 - pictureRow) * stride);
    }
    m_tableSource = source;
    m_tableFrameHeight = frameHeight;
    m_tableStride = stride;
    m_tableDestWidth = destWidth;
    m_tableDestHeight = destHeight;
}

const QImage* CFramePresenter::Convert(const DecodedFrameView& frame, const RECT& source, int destWidth,
                                       int destHeight)
{
    if (!frame.pixels || frame.width <= 0 || frame.height <= 0 || destWidth <= 0 || destHeight <= 0)
        return nullptr;
    // Offsets are 32-bit: frames beyond 4 GiB are not drawn.
    if (std::uint64_t(frame.stride) * std::uint64_t(frame.height) > std::numeric_limits<std::uint32_t>::max())
        return nullptr;
    destWidth = std::min(destWidth, kMaxPresentSide);
    destHeight = std::min(destHeight, kMaxPresentSide);
    const RECT src = ClampToFrame(source, frame.width, frame.height);
    QImage* image = FreeImage(destWidth, destHeight);
    if (!image)
        return nullptr;
    BuildTables(src, frame.height, frame.stride, destWidth, destHeight);

    uchar* bits = image->bits();
    const qsizetype bytesPerLine = image->bytesPerLine();
    const std::uint32_t* columns = m_columnOffsets.data();
    const bool unscaled = Width(src) == destWidth;
    for (int y = 0; y < destHeight; ++y) {
        const BYTE* row = frame.pixels + m_rowOffsets[std::size_t(y)];
        auto* out = reinterpret_cast<std::uint32_t*>(bits + y * bytesPerLine);
        if (unscaled) {
            const BYTE* p = row + std::size_t(src.left) * 3;
            for (int x = 0; x < destWidth; ++x, p += 3)
                out[x] = 0xFF000000u | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
        } else {
            for (int x = 0; x < destWidth; ++x) {
                const BYTE* p = row + columns[x];
                out[x] = 0xFF000000u | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
            }
        }
    }
    return image;
}

void LivePipelineOps::Present(CCameraManager& m, const DecodedFrameView& frame, const RECT& source, const RECT& show,
                              HDC dc)
{
    if (!dc)
        return;
    const QImage* image = m.m_live->presenter.Convert(frame, source, Width(show), Height(show));
    if (!image)
        return;
    VisitWindowAs<IDrawSurface>(HwndFromHdc(dc), [image](IDrawSurface& surface) { surface.present(*image); });
}

// --- show rectangle and drawing target --------------------------------------

int CCameraManager::SetShowRect(const RECT* rect)
{
    if (!rect)
        return OSCU_ERROR;
    std::lock_guard<std::mutex> rects(m_live->rectLock);
    m_live->showRect = *rect;
    return OSCU_OK;
}

int CCameraManager::GetShowRect(RECT* out)
{
    if (!out)
        return OSCU_ERROR;
    std::lock_guard<std::mutex> rects(m_live->rectLock);
    *out = m_live->sourceRect;
    return OSCU_OK;
}

int CCameraManager::SetDrawHWnd(HWND wnd)
{
    std::lock_guard<std::recursive_mutex> control(m_live->controlLock);
    // No frame may be half drawn into the old surface: threads stop around it.
    StopThreads(0);
    {
        std::lock_guard<std::mutex> rects(m_live->rectLock);
        m_live->drawDC = HdcFromHwnd(wnd);
    }
    StartThreads();
    return OSCU_OK;
}

int CCameraManager::SetDrawHDC(HDC dc)
{
    std::lock_guard<std::mutex> rects(m_live->rectLock);
    m_live->drawDC = dc;
    return OSCU_OK;
}

int CCameraManager::GetDrawHDC(HDC* out)
{
    if (!out)
        return OSCU_ERROR;
    std::lock_guard<std::mutex> rects(m_live->rectLock);
    *out = m_live->drawDC;
    return OSCU_OK;
}

int CCameraManager::DrawImage()
{
    if (!m_device || mgr.runState != RUN_STATE_PLAYING)
        return OSCU_ERROR;
    std::lock_guard<std::mutex> decode(decodeLock);
    if (!m_live->lastFrameValid)
        return OSCU_OK;
    RECT source, show;
    HDC dc;
    m_live->Target(&source, &show, &dc);
    LivePipelineOps::Present(*this, m_live->lastFrame, source, show, dc);
    return OSCU_OK;
}

// --- region of interest -----------------------------------------------------

int CCameraManager::CropImage(const RECT* screenRect)
{
    const HWND preview = previewWnd.load();
    // Without a running stream there is no frame to map onto; a recording keeps
    // the region it started with.
    if (!screenRect || !initialised || !preview || recording)
        return OSCU_ERROR;
    RECT window{};
    RECT screen{};
    if (!VisitWindowAs<IDrawSurface>(preview, [&](IDrawSurface& s) {
            window = s.surfaceClientRect();
            screen = s.surfaceScreenRect();
        }))
        return OSCU_ERROR;
    const int ww = Width(window), wh = Height(window);
    const int iw = imageWidth, ih = imageHeight;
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
    if (Width(r) <= 0 || Height(r) <= 0)
        return OSCU_ERROR;

    // Each direction has its own factor; edges land on even frame pixels.
    const double fx = double(iw) / ww, fy = double(ih) / wh;
    auto even = [](double v) { return int(std::trunc(v)) & ~1; };
    RECT roi;
    roi.left = std::max(0, even(r.left * fx));
    roi.top = std::max(0, even(r.top * fy));
    roi.right = std::clamp(even(r.right * fx), 0, iw);
    roi.bottom = std::clamp(even(r.bottom * fy), 0, ih);
    while (Width(roi) % 4 != 0) {
        if (roi.left > 0)
            roi.left = std::max(0, roi.left - 2);
        else if (roi.right < iw)
            roi.right = std::min(iw, roi.right + 2);
        else
            break;
    }
    if (Width(roi) <= 0 || Height(roi) <= 0)
        return OSCU_ERROR;

    // Room for 48-bit pixels of the region, for the recorder and the still capture.
    const std::size_t bytes = std::size_t(Width(roi)) * std::size_t(Height(roi)) * 6;
    FrameBlock block(static_cast<BYTE*>(std::calloc(bytes, 1)));
    if (!block)
        return OSCU_NO_MEMORY;
    std::lock_guard<std::mutex> decode(decodeLock);
    std::lock_guard<std::mutex> rects(m_live->rectLock);
    m_live->sourceRect = roi;
    roiBuffer = std::move(block);
    roiBufferSize = bytes;
    roiActive = 1;
    return OSCU_OK;
}

int CCameraManager::RestoreImage()
{
    if (recording)
        return OSCU_ERROR;
    // The display thread measures focus under decodeLock: taking it waits for a
    // measurement over the old region to finish.
    std::lock_guard<std::mutex> decode(decodeLock);
    std::lock_guard<std::mutex> rects(m_live->rectLock);
    m_live->sourceRect = RECT{0, 0, imageWidth, imageHeight};
    roiActive = 0;
    return OSCU_OK;
}

int CCameraManager::GetImageSize(int* width, int* height)
{
    if (!m_device || !width || !height)
        return OSCU_ERROR;
    if (roiActive) {
        std::lock_guard<std::mutex> rects(m_live->rectLock);
        *width = Width(m_live->sourceRect);
        *height = Height(m_live->sourceRect);
        return OSCU_OK;
    }
    return m_device->GetImageSize(width, height);
}

// --- comparison image --------------------------------------------------------

int CCameraManager::SetComparisonImage(const BYTE* data, int width, int height, int bytesPerPixel)
{
    if (!data || width <= 0 || height <= 0 || bytesPerPixel <= 0 || bytesPerPixel > 8)
        return OSCU_ERROR;
    const std::uint64_t bytes = std::uint64_t(width) * std::uint64_t(height) * std::uint64_t(bytesPerPixel);
    if (bytes > std::uint64_t(std::numeric_limits<std::ptrdiff_t>::max()))
        return OSCU_NO_MEMORY;
    std::lock_guard<std::mutex> lock(m_comparisonLock);
    // A smaller image reuses the larger block.
    if (m_comparisonImage.size() < bytes) {
        try {
            m_comparisonImage.resize(std::size_t(bytes));
        } catch (const std::bad_alloc&) {
            m_comparisonImage.clear();
            m_comparisonImage.shrink_to_fit();
            m_comparison.data = nullptr;
            m_comparison.width = m_comparison.height = 0;
            m_comparison.show = 0;
            return OSCU_NO_MEMORY;
        }
    }
    std::memcpy(m_comparisonImage.data(), data, std::size_t(bytes));
    m_comparison.data = m_comparisonImage.data();
    m_comparison.width = width;
    m_comparison.height = height;
    m_comparison.bytesPerPixel = bytesPerPixel;
    m_comparison.show = 1;
    return OSCU_OK;
}

int CCameraManager::SetTransparency(float transparency)
{
    std::lock_guard<std::mutex> lock(m_comparisonLock);
    m_comparison.transparency = transparency;
    return OSCU_OK;
}

int CCameraManager::SetCmpImageDisplay(int on)
{
    std::lock_guard<std::mutex> lock(m_comparisonLock);
    if (!m_comparison.data)
        return OSCU_ERROR;
    m_comparison.show = on;
    return OSCU_OK;
}
