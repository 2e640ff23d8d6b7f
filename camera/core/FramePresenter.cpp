// Conversion of the shown part of a decoded frame into a presented image.
#include "FramePresenter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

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

// One unscaled row of n pixels, BGR in, 0xffRRGGBB out. Built for AVX2 as well as
// the baseline: with byte shuffles the loop runs in vectors, some twice as fast.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("avx2", "default")))
#endif
void CopyRow(const BYTE* __restrict p, std::uint32_t* __restrict out, int n)
{
    for (int x = 0; x < n; ++x)
        out[x] = 0xFF000000u | (std::uint32_t(p[3 * x + 2]) << 16) | (std::uint32_t(p[3 * x + 1]) << 8) | p[3 * x];
}

// One scaled row: the pixels at the column offsets. Each is read as four bytes, the
// fourth dropped, so the loop runs in vector gathers; the caller leaves out the
// columns whose fourth byte could lie past the frame (the right-most source pixel).
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("avx2", "default")))
#endif
void GatherRow(const BYTE* __restrict row, const std::uint32_t* __restrict columns, std::uint32_t* __restrict out,
               int n)
{
    static_assert(std::endian::native == std::endian::little, "blue is the low byte of the 32-bit pixel");
    for (int x = 0; x < n; ++x) {
        std::uint32_t v;
        std::memcpy(&v, row + columns[x], 4);
        out[x] = 0xFF000000u | v;
    }
}

} // namespace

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
    ++m_allocations;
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
    // Columns before the right-most source pixel may be read four bytes at a time.
    m_gatherColumns = 0;
    while (m_gatherColumns < destWidth &&
           m_columnOffsets[std::size_t(m_gatherColumns)] < m_columnOffsets[std::size_t(destWidth - 1)])
        ++m_gatherColumns;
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

const QImage* CFramePresenter::Convert(const DecodedFrame& frame, const RECT& source, int destWidth, int destHeight)
{
    if (!frame.pixels || !frame.Is24Bit() || frame.width <= 0 || frame.height <= 0 || destWidth <= 0 ||
        destHeight <= 0)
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
    // The bytes of a stored row the picture takes. The frame was just decoded and
    // mostly lies outside the cache; its rows are read against the order they were
    // written in, which the processor does not foresee, so each row asks for the
    // next one's bytes before it is drawn.
    const std::size_t spanBegin = unscaled ? std::size_t(src.left) * 3 : columns[0];
    const std::size_t spanEnd = unscaled ? std::size_t(src.left + destWidth) * 3 : columns[destWidth - 1] + 3;
    for (int y = 0; y < destHeight; ++y) {
        const BYTE* row = frame.pixels + m_rowOffsets[std::size_t(y)];
        auto* out = reinterpret_cast<std::uint32_t*>(bits + y * bytesPerLine);
        if (y + 1 < destHeight) {
            const BYTE* next = frame.pixels + m_rowOffsets[std::size_t(y) + 1];
            for (std::size_t o = spanBegin; o < spanEnd; o += 64) __builtin_prefetch(next + o);
        }
        if (unscaled) {
            CopyRow(row + std::size_t(src.left) * 3, out, destWidth);
        } else {
            GatherRow(row, columns, out, m_gatherColumns);
            for (int x = m_gatherColumns; x < destWidth; ++x) {
                const BYTE* p = row + columns[x];
                out[x] = 0xFF000000u | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
            }
        }
    }
    return image;
}
