// Raw frame synthesis and decoding, pixel by pixel (see FramePixels.h).
#include "FramePixels.h"

#include <algorithm>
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

// The colour decode of rows [s0, s1) (even), one variant per setting that changes
// the work per quad, so the loop carries no tests of its own.
template <bool In16, bool Out16, bool Flat, bool Sat>
void DecodeBayerRows(const DecodeJob& job, const std::uint8_t* src, std::uint8_t* dst, QuadHistograms& hist)
{
    const SdkFrameHeader& in = job.in;
    const SdkFrameHeader& oh = job.out;
    const std::uint16_t* lb = job.lut[0];
    const std::uint16_t* lg = job.lut[1];
    const std::uint16_t* lr = job.lut[2];
    const int satQ8 = job.satQ8;
    const int shift = job.shift;
    const int w = in.width, h = in.height;
    const int maxIn = (job.inBits == 8 ? 255 : 4095);
    const int qw = w / 2 + 1;
    auto rd = [&](const std::uint8_t* row, int x) -> int {
        if constexpr (In16)
            return sdkframe::rd16(row + 2 * x) >> shift;
        else
            return row[x];
    };
    for (int s0 = 0; s0 < h; s0 += 2) {
        const std::uint8_t* r0 = src + std::size_t(s0) * in.rowLength;
        const std::uint8_t* r1 = r0 + in.rowLength;
        std::uint8_t* o0 = dst + std::size_t(s0) * oh.rowLength;
        std::uint8_t* o1 = o0 + oh.rowLength;
        const std::uint16_t* frow = Flat ? job.flat + std::size_t(s0 / 2) * qw : nullptr;
        for (int x = 0; x < w; x += 2) {
            int vb = rd(r0, x), vg = (rd(r0, x + 1) + rd(r1, x)) >> 1, vr = rd(r1, x + 1);
            if constexpr (Flat) {
                const int f = frow[x / 2];
                vb = std::min(maxIn, (vb * f) >> 12);
                vg = std::min(maxIn, (vg * f) >> 12);
                vr = std::min(maxIn, (vr * f) >> 12);
            }
            int ob0 = lb[vb], og0 = lg[vg], or0 = lr[vr];
            if constexpr (Sat) {
                const int y = (ob0 * 29 + og0 * 150 + or0 * 77) >> 8;
                const int top = Out16 ? 65535 : 255;
                ob0 = std::clamp(y + (((ob0 - y) * satQ8) >> 8), 0, top);
                og0 = std::clamp(y + (((og0 - y) * satQ8) >> 8), 0, top);
                or0 = std::clamp(y + (((or0 - y) * satQ8) >> 8), 0, top);
            }
            if constexpr (Out16) {
                std::uint8_t px[6] = {std::uint8_t(ob0), std::uint8_t(ob0 >> 8), std::uint8_t(og0),
                                      std::uint8_t(og0 >> 8), std::uint8_t(or0), std::uint8_t(or0 >> 8)};
                std::memcpy(o0 + x * 6, px, 6);
                std::memcpy(o0 + x * 6 + 6, px, 6);
                std::memcpy(o1 + x * 6, px, 6);
                std::memcpy(o1 + x * 6 + 6, px, 6);
                ob0 >>= 8;
                og0 >>= 8;
                or0 >>= 8;
            } else {
                const std::uint8_t px[6] = {std::uint8_t(ob0), std::uint8_t(og0), std::uint8_t(or0),
                                            std::uint8_t(ob0), std::uint8_t(og0), std::uint8_t(or0)};
                std::memcpy(o0 + x * 3, px, 6);
                std::memcpy(o1 + x * 3, px, 6);
            }
            auto& set = hist[(x >> 1) & 1];
            set[1][ob0] += 4;
            set[2][og0] += 4;
            set[3][or0] += 4;
            set[0][(ob0 * 29 + og0 * 150 + or0 * 77) >> 8] += 4;
        }
    }
}

template <bool In16, bool Out16, bool Flat>
void DecodeBayer(const DecodeJob& job, const std::uint8_t* src, std::uint8_t* dst, QuadHistograms& hist)
{
    if (job.satQ8 != 256)
        DecodeBayerRows<In16, Out16, Flat, true>(job, src, dst, hist);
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
