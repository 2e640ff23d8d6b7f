// Row-band kernels of the adjustment re-render, run over bands of rows in parallel.
#include "AdjustKernels.h"

#include "engine/ImageEngine.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>

namespace {

// Bands per worker thread: enough to even out uneven bands, few enough that the
// halo rows each band recomputes stay a small share.
int BandCount(int rows, int minRows)
{
    const int threads = std::max(1, cv::getNumThreads());
    return std::max(1, std::min(rows / std::max(1, minRows), threads * 3));
}

template <typename Body>
bool ForBands(int rows, int minRows, Body body)
{
    const int bands = BandCount(rows, minRows);
    std::atomic<bool> ok{true};
    try {
        cv::parallel_for_(cv::Range(0, bands), [&](const cv::Range& range) {
            // Nothing is thrown across the worker threads: a band without memory
            // fails the whole pass.
            try {
                for (int b = range.start; b < range.end && ok; ++b) {
                    const int y0 = static_cast<int>(static_cast<long long>(rows) * b / bands);
                    const int y1 = static_cast<int>(static_cast<long long>(rows) * (b + 1) / bands);
                    if (y1 > y0) body(y0, y1);
                }
            } catch (const std::exception&) {
                ok = false;
            }
        });
    } catch (const std::exception&) {
        ok = false;
    }
    return ok;
}

template <typename T>
std::unique_ptr<T[]> Buffer(size_t n)
{
    return std::unique_ptr<T[]>(new T[n]); // uninitialised: every element is written first
}

void MapRow(const uchar* in, uchar* out, size_t n, const uchar* table)
{
    for (size_t i = 0; i < n; ++i) out[i] = table[in[i]];
}

constexpr int kChunk = 1024; // samples per inner pass: the accumulators stay in L1

struct Taps {
    int value[6] = {}; // centre, then offsets 1..5 (the kernel is symmetric)
    int count = 0;     // non-zero taps from the centre outward
};

// The hot loops are built for AVX2 as well as the baseline and picked at load time.
// No FMA: sigma x d + input must round twice, as written. Unroll-and-jam would pair
// the taps into one inner loop that GCC then leaves scalar (three times slower).
#if defined(__GNUC__) && !defined(__clang__)
#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
#define LUMIQO_KERNEL __attribute__((target_clones("avx2", "default"), optimize("no-loop-unroll-and-jam")))
#else
#define LUMIQO_KERNEL __attribute__((optimize("no-loop-unroll-and-jam")))
#endif
#else
#define LUMIQO_KERNEL
#endif

// Sum of the taps over samples spaced step apart around each of n samples. Inputs
// and taps are non-negative.
inline void Convolve(const Taps& taps, const std::int16_t* const* rows, int step, std::int32_t* __restrict acc, int n)
{
    const std::int16_t* __restrict c = rows[0];
    const int t0 = taps.value[0];
    for (int k = 0; k < n; ++k) acc[k] = t0 * c[k];
    for (int i = 1; i < taps.count; ++i) {
        const int t = taps.value[i];
        const std::int16_t* __restrict a = rows[i] - step * i;
        const std::int16_t* __restrict b = rows[i + 5] + step * i;
        for (int k = 0; k < n; ++k) acc[k] += t * (a[k] + b[k]);
    }
}

// Horizontal pass of one padded row (in points at its first pixel): out = sum / 1000,
// which for non-negative sums truncates like the signed division.
LUMIQO_KERNEL void HorizontalRow(const Taps& taps, const std::int16_t* in, int cn, std::int16_t* __restrict out,
                                 int len)
{
    alignas(32) std::int32_t acc[kChunk];
    for (int k0 = 0; k0 < len; k0 += kChunk) {
        const int n = std::min(kChunk, len - k0);
        const std::int16_t* rows[11];
        for (int i = 0; i < 11; ++i) rows[i] = in + k0;
        Convolve(taps, rows, cn, acc, n);
        for (int k = 0; k < n; ++k)
            out[k0 + k] = static_cast<std::int16_t>(static_cast<std::uint32_t>(acc[k]) / 1000u);
    }
}

// Vertical pass over 11 horizontal rows (rows[0] the centre, rows[i] i above,
// rows[i + 5] i below), the difference and the amount, into out.
LUMIQO_KERNEL void VerticalRow(const Taps& taps, const std::int16_t* const* rows, const uchar* __restrict v,
                               uchar* __restrict out, int len, float sigma)
{
    alignas(32) std::int32_t acc[kChunk];
    for (int k0 = 0; k0 < len; k0 += kChunk) {
        const int n = std::min(kChunk, len - k0);
        const std::int16_t* chunkRows[11];
        for (int i = 0; i < 11; ++i) chunkRows[i] = rows[i] + k0;
        Convolve(taps, chunkRows, 0, acc, n);
        const uchar* __restrict in = v + k0;
        uchar* __restrict o = out + k0;
        for (int k = 0; k < n; ++k) {
            int blur = static_cast<int>(static_cast<std::uint32_t>(acc[k]) / 1000u);
            blur = blur > 255 ? 255 : blur;
            const int d = in[k] - blur;
            // sigma x d + input in single precision, truncated: d = 0 keeps the input.
            int r = static_cast<int>(sigma * static_cast<float>(d) + static_cast<float>(in[k]));
            r = r < 0 ? 0 : (r > 255 ? 255 : r);
            o[k] = static_cast<uchar>(r);
        }
    }
}

} // namespace

bool SharpenPixels(const cv::Mat& src, cv::Mat& dst, float sigma, const uchar* pre, const uchar* post)
{
    if (src.empty() || src.depth() != CV_8U) return false;
    int raw[11];
    CImageEngine::SharpenTaps(sigma, raw);
    Taps taps;
    for (int i = 0; i < 6 && raw[5 + i] != 0; ++i) taps.value[taps.count++] = raw[5 + i];

    const int w = src.cols;
    const int h = src.rows;
    const int cn = src.channels(); // a grey picture's three equal samples give one result
    const int len = w * cn;
    const int pad = 5 * cn;
    try {
        dst.create(h, w, src.type());
    } catch (const std::exception&) {
        return false;
    }
    // Border columns and rows mirror with the edge pixel repeated (column -1 is column 0).
    std::unique_ptr<int[]> borderCols;
    try {
        borderCols = Buffer<int>(10);
    } catch (const std::exception&) {
        return false;
    }
    for (int j = 0; j < 5; ++j) {
        borderCols[j] = cv::borderInterpolate(j - 5, w, cv::BORDER_REFLECT);
        borderCols[5 + j] = cv::borderInterpolate(w + j, w, cv::BORDER_REFLECT);
    }

    return ForBands(h, 16, [&](int y0, int y1) {
        const size_t rowLen = static_cast<size_t>(len + 2 * pad);
        auto input = Buffer<std::int16_t>(rowLen);       // one padded input row
        auto ring = Buffer<std::int16_t>(11 * rowLen);    // horizontal results of 11 rows
        auto mapped = Buffer<uchar>(static_cast<size_t>(len)); // pre-table input of the output row
        auto result = Buffer<uchar>(static_cast<size_t>(len)); // before the post table

        // Horizontal pass of image row r (mirrored into range) into its ring slot.
        auto horizontal = [&](int r) {
            const uchar* row = src.ptr<uchar>(cv::borderInterpolate(r, h, cv::BORDER_REFLECT));
            std::int16_t* in = input.get() + pad;
            if (pre)
                for (int k = 0; k < len; ++k) in[k] = pre[row[k]];
            else
                for (int k = 0; k < len; ++k) in[k] = row[k];
            for (int j = 0; j < 5; ++j)
                for (int c = 0; c < cn; ++c) {
                    in[(j - 5) * cn + c] = in[borderCols[j] * cn + c];
                    in[(w + j) * cn + c] = in[borderCols[5 + j] * cn + c];
                }
            HorizontalRow(taps, in, cn, ring.get() + static_cast<size_t>(((r % 11) + 11) % 11) * rowLen + pad, len);
        };

        for (int r = y0 - 5; r < y0 + 5; ++r) horizontal(r);
        for (int y = y0; y < y1; ++y) {
            horizontal(y + 5);
            // rows[0] the centre, rows[i] the row i above, rows[i + 5] the row i below.
            const std::int16_t* rows[11];
            auto slot = [&](int r) { return ring.get() + static_cast<size_t>(((r % 11) + 11) % 11) * rowLen + pad; };
            rows[0] = slot(y);
            for (int i = 1; i <= 5; ++i) {
                rows[i] = slot(y - i);
                rows[i + 5] = slot(y + i);
            }
            const uchar* v = src.ptr<uchar>(y);
            if (pre) {
                MapRow(v, mapped.get(), static_cast<size_t>(len), pre);
                v = mapped.get();
            }
            uchar* out = dst.ptr<uchar>(y);
            VerticalRow(taps, rows, v, post ? result.get() : out, len, sigma);
            if (post) MapRow(result.get(), out, static_cast<size_t>(len), post);
        }
    });
}

bool SaturatePixels(const cv::Mat& src, cv::Mat& dst, int amount, const uchar* pre, const uchar* post)
{
    if (src.empty() || src.type() != CV_8UC3) return false;
    try {
        dst.create(src.size(), src.type());
    } catch (const std::exception&) {
        return false;
    }
    const cv::Mat preTable = pre ? cv::Mat(1, 256, CV_8UC1, const_cast<uchar*>(pre)) : cv::Mat();
    const cv::Mat postTable = post ? cv::Mat(1, 256, CV_8UC1, const_cast<uchar*>(post)) : cv::Mat();
    constexpr int kRows = 8; // a few rows at a time, so the HLS copy stays in cache
    return ForBands(src.rows, kRows, [&](int y0, int y1) {
        cv::Mat mapped, hls;
        for (int y = y0; y < y1; y += kRows) {
            const cv::Range rows(y, std::min(y1, y + kRows));
            cv::Mat in = src.rowRange(rows);
            if (pre) {
                cv::LUT(in, preTable, mapped);
                in = mapped;
            }
            cv::cvtColor(in, hls, cv::COLOR_BGR2HLS_FULL);
            cv::add(hls, cv::Scalar(0, 0, amount), hls); // saturating, both signs
            cv::Mat out = dst.rowRange(rows);
            cv::cvtColor(hls, out, cv::COLOR_HLS2BGR_FULL);
            if (post) cv::LUT(out, postTable, out);
        }
    });
}

bool LutPixels(const cv::Mat& src, cv::Mat& dst, const uchar* table)
{
    try {
        cv::LUT(src, cv::Mat(1, 256, CV_8UC1, const_cast<uchar*>(table)), dst);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}
