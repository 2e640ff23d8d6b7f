// Histogram, automatic and manual levels, and their drawing.
#include "engine/ImageEngine.h"

#include "AdjustKernels.h"
#include "BitmapRows.h"

#include <QPainter>
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cmath>
#include <mutex>

// Maps 8-bit samples so that a low level becomes black and a high level white, finds such levels
// from the pixels, and draws them. The manual paths build a 256-entry table and run bitmap rows
// through it in place. The automatic path goes in order: ComputeHistogram fills m_adjust with the
// bins and the automatic black and white, AutoLevels then hands these to ApplyLevelsNow, which
// rebuilds the current picture from the base. The two drawing methods read the same m_adjust
// fields and change nothing.
void CImageEngine::BuildLevelsTable(int low, int high, BYTE table[256])
{
    // With low at most 253 and high at least 2, crossed levels can still occur: low 200 with high
    // 100.
    const int lo = std::min(low, 253);
    const int hi = high < 2 ? 2 : (high > 254 ? 255 : high);
    for (int v = 0; v < 256; ++v) {
        // Testing v < hi as well settles crossed levels as a hard step at hi: 200 and 100 give 0
        // below 100 and 255 from there. The last branch then runs only when lo < v < hi, so its
        // divisor is positive. For 50 and 200, v = 125 gives 75 / 150 * 255 = 127.5, rounded to
        // 128.
        if (v <= lo && v < hi)
            table[v] = 0;
        else if (v >= hi)
            table[v] = 255;
        else
            table[v] = static_cast<BYTE>(std::floor(static_cast<double>(v - lo) / (hi - lo) * 255.0 + 0.5));
    }
}

namespace {

// Each sample of each pixel of bitmap rows (padded to 4 bytes) through a table.
template <typename Fn>
void ForEachRow(BYTE* pixels, int width, int height, int bytesPerPixel, Fn fn)
{
    // The callback gets the sample bytes without the padding: 5 pixels of 3 bytes are 15 bytes in
    // a 16-byte row.
    const std::ptrdiff_t stride = BitmapRowBytes(width, bytesPerPixel * 8);
    for (int y = 0; y < height; ++y) fn(pixels + y * stride, static_cast<std::ptrdiff_t>(width) * bytesPerPixel);
}

// Keeps the found range at least one level wide, even for a picture of one value: 100..100 becomes
// 99..101, 0..0 becomes 0..1 and 255..255 becomes 254..255.
void WidenRange(int& minimum, int& maximum)
{
    if (minimum + 1 >= maximum) {
        maximum = std::min(maximum + 1, 255);
        minimum = std::max(minimum - 1, 0);
    }
}

} // namespace

BOOL CImageEngine::ApplyLevels8(int low, int high, BYTE* pixels, int width, int height)
{
    if (!pixels || width <= 0 || height <= 0) return FALSE;
    BYTE table[256];
    BuildLevelsTable(low, high, table);
    ForEachRow(pixels, width, height, 1, [&](BYTE* row, std::ptrdiff_t n) {
        for (std::ptrdiff_t i = 0; i < n; ++i) row[i] = table[row[i]];
    });
    return TRUE;
}

// One table serves all three channels, so the row can be walked byte by byte without regard to
// pixel boundaries.
BOOL CImageEngine::ApplyLevels24(int low, int high, BYTE* pixels, int width, int height)
{
    if (!pixels || width <= 0 || height <= 0) return FALSE;
    BYTE table[256];
    BuildLevelsTable(low, high, table);
    ForEachRow(pixels, width, height, 3, [&](BYTE* row, std::ptrdiff_t n) {
        for (std::ptrdiff_t i = 0; i < n; ++i) row[i] = table[row[i]];
    });
    return TRUE;
}

// range holds the three low levels first and then the three highs, in the byte order of the pixel.
// FindChannelMinMax fills its array in the same layout, so its result can be passed straight in.
BOOL CImageEngine::ApplyLevelsPerChannel(const WORD range[6], BYTE* pixels, int width, int height)
{
    if (!range || !pixels || width <= 0 || height <= 0) return FALSE;
    BYTE tables[3][256];
    for (int c = 0; c < 3; ++c) BuildLevelsTable(range[c], range[c + 3], tables[c]);
    ForEachRow(pixels, width, height, 3, [&](BYTE* row, std::ptrdiff_t n) {
        for (std::ptrdiff_t i = 0; i < n; i += 3) {
            row[i] = tables[0][row[i]];
            row[i + 1] = tables[1][row[i + 1]];
            row[i + 2] = tables[2][row[i + 2]];
        }
    });
    return TRUE;
}

BOOL CImageEngine::FindMinMax8(const BYTE* pixels, int width, int height, WORD& minimum, WORD& maximum)
{
    if (!pixels || width <= 0 || height <= 0) return FALSE;
    // Both start outside the byte range, so the first sample replaces them.
    int lo = 256, hi = -1;
    // The cast only satisfies ForEachRow's signature; the callback reads and never writes.
    ForEachRow(const_cast<BYTE*>(pixels), width, height, 1, [&](BYTE* row, std::ptrdiff_t n) {
        for (std::ptrdiff_t i = 0; i < n; ++i) {
            lo = std::min<int>(lo, row[i]);
            hi = std::max<int>(hi, row[i]);
        }
    });
    if (lo > 255) lo = 0;
    if (hi < 0) hi = 255;
    WidenRange(lo, hi);
    minimum = static_cast<WORD>(lo);
    maximum = static_cast<WORD>(hi);
    return TRUE;
}

BOOL CImageEngine::FindChannelMinMax(const BYTE* pixels, int width, int height, WORD range[6])
{
    if (!pixels || !range || width <= 0 || height <= 0) return FALSE;
    int lo[3] = {256, 256, 256}, hi[3] = {-1, -1, -1};
    ForEachRow(const_cast<BYTE*>(pixels), width, height, 3, [&](BYTE* row, std::ptrdiff_t n) {
        for (std::ptrdiff_t i = 0; i < n; i += 3)
            for (int c = 0; c < 3; ++c) {
                lo[c] = std::min<int>(lo[c], row[i + c]);
                hi[c] = std::max<int>(hi[c], row[i + c]);
            }
    });
    for (int c = 0; c < 3; ++c) {
        if (lo[c] > 255) lo[c] = 0;
        if (hi[c] < 0) hi[c] = 255;
        WidenRange(lo[c], hi[c]);
        range[c] = static_cast<WORD>(lo[c]);
        range[c + 3] = static_cast<WORD>(hi[c]);
    }
    return TRUE;
}

// Expects 3-byte pixels in rows without padding, unlike the bitmap methods above. Null or empty
// input leaves the histogram zeroed and the automatic levels as they were.
void CImageEngine::ComputeAutoLevels(const BYTE* pixels, int width, int height)
{
    int* bins = m_adjust.histogram;
    std::fill(bins, bins + 256, 0);
    if (!pixels || width <= 0 || height <= 0) return;
    std::mutex merge;
    const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(width) * 3;
    cv::parallel_for_(cv::Range(0, height), [&](const cv::Range& rows) {
        // Each stripe counts into its own array and takes the lock once at the end, so threads do
        // not contend for every sample.
        long long local[256] = {};
        for (int y = rows.start; y < rows.end; ++y) {
            const BYTE* p = pixels + y * rowBytes;
            for (std::ptrdiff_t i = 0; i < rowBytes; ++i) ++local[p[i]];
        }
        std::lock_guard<std::mutex> lock(merge);
        for (int v = 0; v < 256; ++v) bins[v] += static_cast<int>(local[v]);
    });
    // Three samples were counted per pixel, so the division brings the bins back to the scale of
    // pixels, which the threshold is reckoned in. It truncates: two samples at a level count as 0.
    for (int v = 0; v < 256; ++v) bins[v] /= 3;

    // 0.01 % of the pixels, with the factor in single precision (just below 0.0001):
    // 0 up to 10000 pixels, 1 up to 20000, ...
    const int threshold = static_cast<int>(static_cast<double>(width) * height * static_cast<double>(0.0001f));
    m_adjust.autoBlack = 0;
    m_adjust.autoWhite = 255;
    // The first bin from each end that reaches the threshold wins, so a few stray pixels do not
    // set the range: 640 x 480 gives a threshold of 30. With a threshold of 0 even empty bins
    // qualify, and the range is 0..255.
    for (int v = 0; v < 256; ++v)
        if (bins[v] >= threshold) {
            m_adjust.autoBlack = v;
            break;
        }
    for (int v = 255; v >= 0; --v)
        if (bins[v] >= threshold) {
            m_adjust.autoWhite = v;
            break;
        }
}

void CImageEngine::ComputeHistogram()
{
    // Cleared up front so that the early returns below leave an empty histogram, not that of an
    // earlier picture.
    std::fill(m_adjust.histogram, m_adjust.histogram + 256, 0);
    // Of the picture as the other adjustments leave it, which the levels stretch and
    // the view shows: the unadjusted base would put the markers against other values.
    const LqImage base = AdjustedBeforeLevels();
    const cv::Mat& px = base.Pixels();
    if (px.empty()) return;
    // The direct count steps by exactly cols * 3 bytes, so a matrix with gaps between its rows has
    // to be packed first.
    if (px.channels() == 3 && px.isContinuous()) {
        // Row order does not matter to a histogram: count the pixels where they are.
        ComputeAutoLevels(px.data, px.cols, px.rows);
        return;
    }
    std::vector<BYTE> packed;
    try {
        packed.resize(static_cast<size_t>(px.cols) * px.rows * 3);
    } catch (const std::exception&) {
        return;
    }
    if (!GetRgbBuffer(packed.data(), &base)) return;
    ComputeAutoLevels(packed.data(), px.cols, px.rows);
}

// Stretches the base, not the current picture, so repeated calls do not add up. On failure the
// current picture stays as it was.
BOOL CImageEngine::ApplyLevelsNow(short low, short high)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (!m_current || !m_base) return FALSE;
        LqImage work = *m_base;
        BYTE table[256];
        BuildLevelsTable(low, high, table);
        cv::Mat stretched;
        // No memory for the stretched picture: a failure, the requested levels unchanged.
        if (!LutPixels(work.Pixels(), stretched, table)) return FALSE;
        // Taken before the pixels are replaced and set again afterwards, so the result carries the
        // base's alpha.
        const cv::Mat alpha = work.Alpha();
        work.SetPixels(stretched);
        work.SetAlpha(alpha);
        work.SetType(m_current->GetType());
        *m_current = std::move(work);
    }
    m_adjust.levelLow = low;
    m_adjust.levelHigh = high;
    // The stretch above left out the other adjustments: the applied levels are marked
    // as none, so the re-render thread redraws with every request, and a request of
    // the levels in force before (a Cancel) still differs from what is applied.
    m_adjust.appliedLevelLow = -1;
    return TRUE;
}

// Uses the levels found by the last count and does not count again, so ComputeHistogram has to run
// first for a new picture.
BOOL CImageEngine::AutoLevels()
{
    if (!HasImage()) return FALSE;
    return ApplyLevelsNow(static_cast<short>(m_adjust.autoBlack), static_cast<short>(m_adjust.autoWhite));
}

void CImageEngine::DrawHistogram(QPainter* painter, const RECT& area) const
{
    if (!painter || !HasImage()) return;
    const int H = std::min<int>(area.bottom - area.top, 120);
    long long sum = 0;
    for (int v = 0; v < 256; ++v) sum += m_adjust.histogram[v];
    // A bar reaches full height at four times the mean bin, so one tall peak does not flatten the
    // rest. For 262144 counts the mean is 1024 and d is 4096; at H = 120 a bin of 1024 draws 30
    // pixels.
    const long long d = 4 * (sum / 256);
    painter->save();
    painter->setPen(QPen(QColor(0, 0, 222), 1));
    for (int i = 0; i < 256; ++i) {
        const int bin = m_adjust.histogram[i];
        // A histogram of fewer than 256 counts has no mean to scale by: full bars.
        const int value = (d > 0 && bin < d) ? static_cast<int>(bin * (static_cast<double>(H) / d)) : H;
        const int x = area.left + 1 + i;
        // The end point is not part of the line, as with LineTo: value pixels.
        if (value > 0) painter->drawLine(x, area.bottom - 1, x, area.bottom - value);
    }
    painter->restore();
}

void CImageEngine::DrawLevelMarkers(QPainter* painter, const RECT& area) const
{
    if (!painter || !HasImage()) return;
    // Scales 256 levels to the area's width. At 257 pixels s is 1, and a marker falls on the same
    // column as the histogram bar of its level.
    const float s = static_cast<float>(area.right - area.left - 1) / 256.0f;
    const int xLow = area.left + 1 + static_cast<int>(static_cast<float>(m_adjust.levelLow.load()) * s);
    const int xHigh = area.left + 1 + static_cast<int>(static_cast<float>(m_adjust.levelHigh.load()) * s);
    painter->save();
    painter->setPen(QPen(Qt::black, 1));
    painter->drawLine(xLow, area.top + 1, xLow, area.bottom - 2);
    painter->setPen(QPen(QColor(255, 255, 255), 1));
    painter->drawLine(xHigh, area.top + 1, xHigh, area.bottom - 2);
    painter->restore();
}
