// Raw frame synthesis and decoding, pixel by pixel (see FramePixels.h).
#include "FramePixels.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace sdksim {

void SynthesizeRaw(const RawFrameJob& job, std::uint8_t* pixels)
{
    const int w = job.width, h = job.height;
    std::uint32_t rng = job.sequence * 2654435761u + 17u;
    const float scale = job.scale;
    const float pedestal = job.pedestal;
    std::vector<float> row(w);
    for (int s = 0; s < h; ++s) {
        rng = rng * 1664525u + 1013904223u;
        const int off = int(rng >> 19);
        const std::uint16_t* sp = job.specimen + std::size_t(s) * w;
        // The noise table is read in runs up to its end, so each run is a plain
        // vector loop rather than a gather.
        for (int x = 0; x < w;) {
            const int start = (off + x) & job.noiseMask;
            const int n = std::min(w - x, job.noiseMask + 1 - start);
            const std::int32_t* nz = job.noise + start;
            const std::uint16_t* in = sp + x;
            float* out = row.data() + x;
            for (int k = 0; k < n; ++k) {
                const float v = float(in[k]) * scale + pedestal + float(nz[k]);
                out[k] = std::clamp(v, 0.f, 65535.f);
            }
            x += n;
        }
        if (job.bits == 8) {
            std::uint8_t* o = pixels + std::size_t(s) * w;
            for (int x = 0; x < w; ++x) o[x] = std::uint8_t(int(row[x]) >> 8);
        } else {
            std::uint8_t* o = pixels + std::size_t(s) * w * 2;
            const int mask = job.bits == 12 ? 0xFFF0 : 0xFFFF;
            for (int x = 0; x < w; ++x) {
                const int v = int(row[x]) & mask;
                o[2 * x] = std::uint8_t(v);
                o[2 * x + 1] = std::uint8_t(v >> 8);
            }
        }
    }
    if (job.hotPixels) {
        const int count = w * h / 200000 + 4;
        for (int i = 0; i < count; ++i) {
            std::uint32_t k = std::uint32_t(i + 1) * 0x9E3779B1u ^ job.hotPixelSeed;
            k ^= k >> 15;
            k *= 0x2C1B3C6Du;
            k ^= k >> 12;
            const std::size_t p = k % std::uint32_t(w * h);
            if (job.bits == 8)
                pixels[p] = 250;
            else {
                pixels[2 * p] = 0xF0;
                pixels[2 * p + 1] = 0xFA;
            }
        }
    }
}

namespace {

// Two sets of histogram counts, filled by alternate quads: a run of equal samples
// would otherwise wait on its own last increment.
using QuadHistograms = std::uint32_t[2][4][256];

// Quads decoded at a time: the stages below pass them through small arrays that
// stay in the first-level cache.
constexpr int kChunkQuads = 256;

// The rows of the row pair starting at s0 (even): raw and output, and the pair's
// flat-field factors (null without flat field).
struct RowPair {
    const std::uint8_t* r0;
    const std::uint8_t* r1;
    std::uint8_t* o0;
    std::uint8_t* o1;
    const std::uint16_t* flat;

    RowPair(const DecodeJob& job, const std::uint8_t* src, std::uint8_t* dst, int s0)
        : r0(src + std::size_t(s0) * job.in.rowLength), r1(r0 + job.in.rowLength),
          o0(dst + std::size_t(s0) * job.out.rowLength), o1(o0 + job.out.rowLength),
          flat(job.flat ? job.flat + std::size_t(s0 / 2) * (job.in.width / 2 + 1) : nullptr)
    {
    }
};

// Eight-bit output, packed: a channel's entry holds its byte at both of its places in
// a quad's six output bytes and its share of the luminance in the top sixteen bits
// (the shares add up to at most 255 * 256, so nothing carries between the fields).
// The sum of a quad's three entries is its six bytes and all four of its bins.
struct PackedTables {
    std::uint64_t b[256], g[256], r[256];

    // From eight-bit channel tables (0 to 255), or the values themselves.
    explicit PackedTables(const std::uint16_t* const* lut = nullptr)
    {
        for (int v = 0; v < 256; ++v) {
            const std::uint64_t vb = lut ? lut[0][v] & 0xFFu : std::uint64_t(v);
            const std::uint64_t vg = lut ? lut[1][v] & 0xFFu : std::uint64_t(v);
            const std::uint64_t vr = lut ? lut[2][v] & 0xFFu : std::uint64_t(v);
            b[v] = vb | vb << 24 | (vb * 29) << 48;
            g[v] = vg << 8 | vg << 32 | (vg * 150) << 48;
            r[v] = vr << 16 | vr << 40 | (vr * 77) << 48;
        }
    }
};

// Writes quads [first, end) of a row pair's upper row from their packed sums, sum(q),
// and counts them. A quad's eight-byte store runs two bytes into the next quad, which
// is written after it; the row's last quad (of `quads`) is stored in its six bytes.
template <typename Sum>
void StorePacked(std::uint8_t* row, int first, int end, int quads, Sum sum, QuadHistograms& hist)
{
    static_assert(std::endian::native == std::endian::little, "the first output byte is the low byte of the sum");
    auto count = [](std::uint32_t (&set)[4][256], std::uint64_t p) {
        set[1][p & 0xFF] += 4;
        set[2][(p >> 8) & 0xFF] += 4;
        set[3][(p >> 16) & 0xFF] += 4;
        set[0][p >> 56] += 4;
    };
    const int wide = std::min(end, quads - 1); // quads before it take eight-byte stores
    int q = first;
    for (; q + 1 < wide; q += 2) {
        const std::uint64_t p0 = sum(q), p1 = sum(q + 1);
        std::memcpy(row + 6 * q, &p0, 8);
        std::memcpy(row + 6 * q + 6, &p1, 8);
        count(hist[0], p0);
        count(hist[1], p1);
    }
    for (; q < end; ++q) {
        const std::uint64_t p = sum(q);
        if (q < wide)
            std::memcpy(row + 6 * q, &p, 8);
        else
            std::memcpy(row + 6 * q, &p, 6);
        count(hist[q & 1], p);
    }
}

// The colour decode. Each 2 x 2 quad of the mosaic gives one colour, drawn on all
// four of its pixels. A row pair is decoded in chunks of quads, stage by stage:
// samples, flat field, tables and saturation are loops without tests of their own
// that the compiler runs in vectors; then the pixels of the upper row are written a
// quad at a time (eight-bit output through the packed values) with the histogram
// counts, and the lower row is a copy of the upper. One variant per setting that
// changes the work per quad.
template <bool In16, bool Out16, bool Flat, bool Sat>
void DecodeBayerRows(const DecodeJob& job, const std::uint8_t* src, std::uint8_t* dst, QuadHistograms& hist)
{
    const SdkFrameHeader& in = job.in;
    const std::uint16_t* lb = job.lut[0];
    const std::uint16_t* lg = job.lut[1];
    const std::uint16_t* lr = job.lut[2];
    const int satQ8 = job.satQ8;
    const int shift = job.shift;
    const int w = in.width, h = in.height;
    const int maxIn = (job.inBits == 8 ? 255 : 4095);
    const int quads = w / 2;
    const std::size_t rowBytes = std::size_t(w) * (Out16 ? 6 : 3);
    auto rd = [&](const std::uint8_t* row, int x) -> int {
        if constexpr (In16)
            return sdkframe::rd16(row + 2 * x) >> shift;
        else
            return row[x];
    };
    alignas(32) std::int32_t vb[kChunkQuads], vg[kChunkQuads], vr[kChunkQuads];
    alignas(32) std::uint8_t bb[kChunkQuads], bg[kChunkQuads], br[kChunkQuads], by[kChunkQuads];
    const PackedTables values; // eight-bit output: the channel values as they are
    for (int s0 = 0; s0 < h; s0 += 2) {
        const RowPair rows(job, src, dst, s0);
        const std::uint8_t* r0 = rows.r0;
        const std::uint8_t* r1 = rows.r1;
        std::uint8_t* o0 = rows.o0;
        for (int q0 = 0; q0 < quads; q0 += kChunkQuads) {
            const int n = std::min(kChunkQuads, quads - q0);
            const int x0 = 2 * q0;
            for (int i = 0; i < n; ++i) {
                const int x = x0 + 2 * i;
                vb[i] = rd(r0, x);
                vg[i] = (rd(r0, x + 1) + rd(r1, x)) >> 1;
                vr[i] = rd(r1, x + 1);
            }
            if constexpr (Flat) {
                for (int i = 0; i < n; ++i) {
                    const int f = rows.flat[q0 + i];
                    vb[i] = std::min(maxIn, (vb[i] * f) >> 12);
                    vg[i] = std::min(maxIn, (vg[i] * f) >> 12);
                    vr[i] = std::min(maxIn, (vr[i] * f) >> 12);
                }
            }
            for (int i = 0; i < n; ++i) {
                vb[i] = lb[vb[i]];
                vg[i] = lg[vg[i]];
                vr[i] = lr[vr[i]];
            }
            if constexpr (Sat) {
                const int top = Out16 ? 65535 : 255;
                for (int i = 0; i < n; ++i) {
                    const int y = (vb[i] * 29 + vg[i] * 150 + vr[i] * 77) >> 8;
                    vb[i] = std::clamp(y + (((vb[i] - y) * satQ8) >> 8), 0, top);
                    vg[i] = std::clamp(y + (((vg[i] - y) * satQ8) >> 8), 0, top);
                    vr[i] = std::clamp(y + (((vr[i] - y) * satQ8) >> 8), 0, top);
                }
            }
            if constexpr (Out16) {
                std::uint8_t* o = o0 + std::size_t(x0) * 6;
                for (int i = 0; i < n; ++i) {
                    const std::uint64_t b = std::uint32_t(vb[i]), g = std::uint32_t(vg[i]), r = std::uint32_t(vr[i]);
                    const std::uint64_t lo = b | g << 16 | r << 32 | b << 48;
                    const std::uint32_t hi = std::uint32_t(g | r << 16);
                    std::memcpy(o + 12 * i, &lo, 8);
                    std::memcpy(o + 12 * i + 8, &hi, 4);
                }
                for (int i = 0; i < n; ++i) {
                    const int b = vb[i] >> 8, g = vg[i] >> 8, r = vr[i] >> 8;
                    bb[i] = std::uint8_t(b);
                    bg[i] = std::uint8_t(g);
                    br[i] = std::uint8_t(r);
                    by[i] = std::uint8_t((b * 29 + g * 150 + r * 77) >> 8);
                }
                for (int i = 0; i < n; ++i) {
                    auto& set = hist[i & 1];
                    set[1][bb[i]] += 4;
                    set[2][bg[i]] += 4;
                    set[3][br[i]] += 4;
                    set[0][by[i]] += 4;
                }
            } else {
                StorePacked(
                    o0, q0, q0 + n, quads,
                    [&](int q) { return values.b[vb[q - q0]] + values.g[vg[q - q0]] + values.r[vr[q - q0]]; }, hist);
            }
        }
        std::memcpy(rows.o1, o0, rowBytes);
    }
}

// Eight-bit frames without saturation, the live picture's usual case: the channel
// tables packed, a quad is three table loads, two additions and one store.
template <bool Flat>
void DecodeBayerPacked(const DecodeJob& job, const std::uint8_t* src, std::uint8_t* dst, QuadHistograms& hist)
{
    const PackedTables tables(job.lut);
    const SdkFrameHeader& in = job.in;
    const int w = in.width, h = in.height;
    const int quads = w / 2;
    for (int s0 = 0; s0 < h; s0 += 2) {
        const RowPair rows(job, src, dst, s0);
        const std::uint8_t* r0 = rows.r0;
        const std::uint8_t* r1 = rows.r1;
        const std::uint16_t* frow = rows.flat;
        auto sum = [&](int q) -> std::uint64_t {
            const int x = 2 * q;
            int vb = r0[x], vg = (r0[x + 1] + r1[x]) >> 1, vr = r1[x + 1];
            if constexpr (Flat) {
                const int f = frow[q];
                vb = std::min(255, (vb * f) >> 12);
                vg = std::min(255, (vg * f) >> 12);
                vr = std::min(255, (vr * f) >> 12);
            }
            return tables.b[vb] + tables.g[vg] + tables.r[vr];
        };
        StorePacked(rows.o0, 0, quads, quads, sum, hist);
        std::memcpy(rows.o1, rows.o0, std::size_t(w) * 3);
    }
}

template <bool In16, bool Out16, bool Flat>
void DecodeBayer(const DecodeJob& job, const std::uint8_t* src, std::uint8_t* dst, QuadHistograms& hist)
{
    if (job.satQ8 != 256)
        DecodeBayerRows<In16, Out16, Flat, true>(job, src, dst, hist);
    else if constexpr (!In16 && !Out16)
        DecodeBayerPacked<Flat>(job, src, dst, hist);
    else
        DecodeBayerRows<In16, Out16, Flat, false>(job, src, dst, hist);
}

template <bool In16, bool Out16>
void DecodeBayer(const DecodeJob& job, const std::uint8_t* src, std::uint8_t* dst, QuadHistograms& hist)
{
    if (job.flat)
        DecodeBayer<In16, Out16, true>(job, src, dst, hist);
    else
        DecodeBayer<In16, Out16, false>(job, src, dst, hist);
}

} // namespace

void DecodePixels(const DecodeJob& job, const std::uint8_t* src, std::uint8_t* dst, std::uint32_t (&hist)[4][256])
{
    const SdkFrameHeader& in = job.in;
    const SdkFrameHeader& oh = job.out;
    const std::uint16_t* lg = job.lut[1];
    const std::uint16_t* flat = job.flat;
    const int shift = job.shift;
    const bool out16 = job.out16;
    const bool colour = in.kind == SDK_FRAME_RAW_BAYER;
    const int w = in.width, h = in.height;
    const int maxIn = (job.inBits == 8 ? 255 : 4095);
    auto rd = [&](const std::uint8_t* row, int x) -> int {
        return in.bitsPerSample == 8 ? row[x] : (sdkframe::rd16(row + 2 * x) >> shift);
    };

    if (colour) {
        QuadHistograms counts = {};
        const bool in16 = in.bitsPerSample != 8;
        if (in16 && out16)
            DecodeBayer<true, true>(job, src, dst, counts);
        else if (in16)
            DecodeBayer<true, false>(job, src, dst, counts);
        else if (out16)
            DecodeBayer<false, true>(job, src, dst, counts);
        else
            DecodeBayer<false, false>(job, src, dst, counts);
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 256; ++i) hist[k][i] += counts[0][k][i] + counts[1][k][i];
    } else {
        for (int s0 = 0; s0 < h; ++s0) {
            const std::uint8_t* r0 = src + std::size_t(s0) * in.rowLength;
            std::uint8_t* o0 = dst + std::size_t(s0) * oh.rowLength;
            const std::uint16_t* frow = flat ? flat + std::size_t(s0 / 2) * (w / 2 + 1) : nullptr;
            for (int x = 0; x < w; ++x) {
                int v = rd(r0, x);
                if (frow) v = std::min(maxIn, (v * frow[x / 2]) >> 12);
                int o = lg[v];
                if (out16) {
                    o0[2 * x] = std::uint8_t(o);
                    o0[2 * x + 1] = std::uint8_t(o >> 8);
                    o >>= 8;
                } else {
                    o0[x] = std::uint8_t(o);
                }
                ++hist[0][o];
            }
        }
        for (int k = 1; k < 4; ++k) std::memcpy(hist[k], hist[0], sizeof(hist[0]));
    }
}

} // namespace sdksim
