// Row-band kernels of the adjustment re-render, run over bands of rows in parallel.
#include "AdjustKernels.h"

#include "engine/ImageEngine.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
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

struct Taps {
    int value[6] = {}; // centre, then offsets 1..5 (the kernel is symmetric)
    int count = 0;     // non-zero taps from the centre outward
};

// The hot loops are built for AVX2 as well as the baseline and picked at load time
// (the file is vectorised at -O2 too, see lumiqo_vectorise). No FMA: sigma x d +
// input must round twice, as written.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
#define LUMIQO_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define LUMIQO_KERNEL
#endif

// Sum of the first N taps around sample k: c the centre, ai the neighbour i before
// it, bi the one i after it (rows for the vertical pass, the row shifted for the
// horizontal one). With N fixed the whole sum stays in registers.
template <int N, typename T>
inline int TapSum(const int* __restrict t, const T* __restrict c, const T* __restrict a1, const T* __restrict b1,
                  const T* __restrict a2, const T* __restrict b2, const T* __restrict a3, const T* __restrict b3,
                  const T* __restrict a4, const T* __restrict b4, const T* __restrict a5, const T* __restrict b5,
                  int k)
{
    int s = t[0] * c[k];
    if constexpr (N > 1) s += t[1] * (a1[k] + b1[k]);
    if constexpr (N > 2) s += t[2] * (a2[k] + b2[k]);
    if constexpr (N > 3) s += t[3] * (a3[k] + b3[k]);
    if constexpr (N > 4) s += t[4] * (a4[k] + b4[k]);
    if constexpr (N > 5) s += t[5] * (a5[k] + b5[k]);
    return s;
}

// Horizontal pass of one padded row (in points at its first sample): out = sum / 1000,
// which for non-negative sums truncates like the signed division.
template <int N>
LUMIQO_KERNEL void HorizontalRowN(const int* taps, const uchar* in, int cn, std::int16_t* __restrict out, int len)
{
    const int t[6] = {taps[0], taps[1], taps[2], taps[3], taps[4], taps[5]};
    const uchar *a1 = in - cn, *a2 = in - 2 * cn, *a3 = in - 3 * cn, *a4 = in - 4 * cn, *a5 = in - 5 * cn;
    const uchar *b1 = in + cn, *b2 = in + 2 * cn, *b3 = in + 3 * cn, *b4 = in + 4 * cn, *b5 = in + 5 * cn;
    for (int k = 0; k < len; ++k)
        out[k] = static_cast<std::int16_t>(
            static_cast<std::uint32_t>(TapSum<N>(t, in, a1, b1, a2, b2, a3, b3, a4, b4, a5, b5, k)) / 1000u);
}

// Vertical pass over 11 horizontal rows (rows[0] the centre, rows[i] i above,
// rows[i + 5] i below), the difference and the amount, into out.
template <int N>
LUMIQO_KERNEL void VerticalRowN(const int* taps, const std::int16_t* const* rows, const uchar* __restrict in,
                                uchar* __restrict out, int len, float sigma)
{
    const int t[6] = {taps[0], taps[1], taps[2], taps[3], taps[4], taps[5]};
    const std::int16_t *c = rows[0], *a1 = rows[1], *a2 = rows[2], *a3 = rows[3], *a4 = rows[4], *a5 = rows[5];
    const std::int16_t *b1 = rows[6], *b2 = rows[7], *b3 = rows[8], *b4 = rows[9], *b5 = rows[10];
    for (int k = 0; k < len; ++k) {
        int blur = static_cast<int>(
            static_cast<std::uint32_t>(TapSum<N>(t, c, a1, b1, a2, b2, a3, b3, a4, b4, a5, b5, k)) / 1000u);
        blur = blur > 255 ? 255 : blur;
        const int d = in[k] - blur;
        // sigma x d + input in single precision, truncated: d = 0 keeps the input.
        int r = static_cast<int>(sigma * static_cast<float>(d) + static_cast<float>(in[k]));
        r = r < 0 ? 0 : (r > 255 ? 255 : r);
        out[k] = static_cast<uchar>(r);
    }
}

template <int N = 1>
void HorizontalRow(const Taps& taps, const uchar* in, int cn, std::int16_t* out, int len)
{
    if constexpr (N < 6)
        if (taps.count > N) return HorizontalRow<N + 1>(taps, in, cn, out, len);
    HorizontalRowN<N>(taps.value, in, cn, out, len);
}

template <int N = 1>
void VerticalRow(const Taps& taps, const std::int16_t* const* rows, const uchar* in, uchar* out, int len, float sigma)
{
    if constexpr (N < 6)
        if (taps.count > N) return VerticalRow<N + 1>(taps, rows, in, out, len, sigma);
    VerticalRowN<N>(taps.value, rows, in, out, len, sigma);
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

    // Bands of a few dozen rows at least: each band computes the 10 rows around it
    // again, and allocates its own rings.
    return ForBands(h, 48, [&](int y0, int y1) {
        const size_t rowLen = static_cast<size_t>(len + 2 * pad);
        auto inputs = Buffer<uchar>(11 * rowLen);      // padded input rows (after pre), as the ring
        auto ring = Buffer<std::int16_t>(11 * rowLen); // horizontal results of 11 rows
        auto result = Buffer<uchar>(static_cast<size_t>(len)); // before the post table
        auto slot = [&](int r) { return static_cast<size_t>(((r % 11) + 11) % 11) * rowLen + pad; };

        // Horizontal pass of image row r (mirrored into range) into its ring slot.
        auto horizontal = [&](int r) {
            const uchar* row = src.ptr<uchar>(cv::borderInterpolate(r, h, cv::BORDER_REFLECT));
            uchar* in = inputs.get() + slot(r);
            if (pre)
                MapRow(row, in, static_cast<size_t>(len), pre);
            else
                std::memcpy(in, row, static_cast<size_t>(len));
            for (int j = 0; j < 5; ++j)
                for (int c = 0; c < cn; ++c) {
                    in[(j - 5) * cn + c] = in[borderCols[j] * cn + c];
                    in[(w + j) * cn + c] = in[borderCols[5 + j] * cn + c];
                }
            HorizontalRow(taps, in, cn, ring.get() + slot(r), len);
        };

        for (int r = y0 - 5; r < y0 + 5; ++r) horizontal(r);
        for (int y = y0; y < y1; ++y) {
            horizontal(y + 5);
            // rows[0] the centre, rows[i] the row i above, rows[i + 5] the row i below.
            const std::int16_t* rows[11];
            rows[0] = ring.get() + slot(y);
            for (int i = 1; i <= 5; ++i) {
                rows[i] = ring.get() + slot(y - i);
                rows[i + 5] = ring.get() + slot(y + i);
            }
            uchar* out = dst.ptr<uchar>(y);
            VerticalRow(taps, rows, inputs.get() + slot(y), post ? result.get() : out, len, sigma);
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
