// The colour decode's pixels and histogram counts against the decode written out
// plainly, quad by quad, over random frames, tables and flat fields for every
// combination of input depth, output depth, flat field and saturation, at widths
// that leave the fast loops a remainder and rows with padding that must stay
// untouched.
#include "FramePixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using sdksim::DecodeJob;
using Counts = std::uint32_t[4][256];

// One quad at a time: its colour from the two greens' mean, the flat field, the
// tables and the saturation, drawn on its four pixels and counted four times.
void PlainDecode(const DecodeJob& job, const std::uint8_t* src, std::uint8_t* dst, Counts& hist)
{
    const SdkFrameHeader& in = job.in;
    const SdkFrameHeader& oh = job.out;
    const bool in16 = in.bitsPerSample != 8;
    const int maxIn = job.inBits == 8 ? 255 : 4095;
    const int top = job.out16 ? 65535 : 255;
    auto sample = [&](int row, int x) -> int {
        const std::uint8_t* p = src + std::size_t(row) * in.rowLength;
        return in16 ? (p[2 * x] | p[2 * x + 1] << 8) >> job.shift : p[x];
    };
    for (int y = 0; y < in.height; y += 2)
        for (int x = 0; x < in.width; x += 2) {
            int v[3] = {sample(y, x), (sample(y, x + 1) + sample(y + 1, x)) >> 1, sample(y + 1, x + 1)};
            if (job.flat) {
                const int f = job.flat[std::size_t(y / 2) * (in.width / 2 + 1) + x / 2];
                for (int& c : v) c = std::min(maxIn, (c * f) >> 12);
            }
            int o[3];
            for (int k = 0; k < 3; ++k) o[k] = job.lut[k][v[k]];
            if (job.satQ8 != 256) {
                const int luma = (o[0] * 29 + o[1] * 150 + o[2] * 77) >> 8;
                for (int& c : o) c = std::clamp(luma + (((c - luma) * job.satQ8) >> 8), 0, top);
            }
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    std::uint8_t* p = dst + std::size_t(y + dy) * oh.rowLength + std::size_t(x + dx) * 3 * (job.out16 ? 2 : 1);
                    for (int k = 0; k < 3; ++k) {
                        if (job.out16) {
                            p[2 * k] = std::uint8_t(o[k]);
                            p[2 * k + 1] = std::uint8_t(o[k] >> 8);
                        } else {
                            p[k] = std::uint8_t(o[k]);
                        }
                    }
                }
            const int b = job.out16 ? o[0] >> 8 : o[0], g = job.out16 ? o[1] >> 8 : o[1],
                      r = job.out16 ? o[2] >> 8 : o[2];
            hist[1][b] += 4;
            hist[2][g] += 4;
            hist[3][r] += 4;
            hist[0][(b * 29 + g * 150 + r * 77) >> 8] += 4;
        }
}

struct Size {
    int width, height;
    int inPadding, outPadding; // bytes behind each row's pixels
};

TEST(DecodePixels, ColourDecodeMatchesThePlainDecode)
{
    const Size sizes[] = {
        {2, 2, 0, 0},     // one quad
        {4, 4, 2, 3},     // two quads, padded rows
        {6, 2, 3, 5},     // three quads, padded rows
        {34, 6, 0, 0},    //
        {604, 4, 1, 7},   // more quads than one pass of the staged loops, padded
        {1030, 2, 0, 0},  //
    };
    const int saturations[] = {256, 0, 77, 333, 600};
    struct Depth {
        int inBits; // of the raw header: 8, 12 or 16
        bool out16;
    };
    const Depth depths[] = {{8, false}, {12, true}, {16, true}, {12, false}, {8, true}};
    std::mt19937 rng(12345);
    for (const Depth& d : depths)
        for (const bool flatOn : {false, true})
            for (const int sat : saturations)
                for (const Size& s : sizes) {
                    const bool in16 = d.inBits != 8;
                    const int tableSize = in16 ? 4096 : 256;
                    std::vector<std::uint16_t> tables[3];
                    for (auto& t : tables) {
                        t.resize(std::size_t(tableSize));
                        for (auto& v : t) v = std::uint16_t(rng() % (d.out16 ? 65536 : 256));
                        // The ends of the range, where saturation clamps.
                        t[0] = 0;
                        t[std::size_t(tableSize - 1)] = d.out16 ? 65535 : 255;
                    }
                    std::vector<std::uint16_t> flat(std::size_t(s.width / 2 + 1) * (s.height / 2 + 1));
                    for (auto& f : flat) f = std::uint16_t(rng() % 9000); // up to twice the gain of 4096

                    DecodeJob job;
                    job.in.width = std::uint16_t(s.width);
                    job.in.height = std::uint16_t(s.height);
                    job.in.bitsPerSample = std::uint8_t(d.inBits);
                    job.in.samplesPerPixel = 1;
                    job.in.kind = SDK_FRAME_RAW_BAYER;
                    job.in.rowLength = std::uint16_t(s.width * (in16 ? 2 : 1) + s.inPadding);
                    job.out = job.in;
                    job.out.bitsPerSample = d.out16 ? 16 : 8;
                    job.out.samplesPerPixel = 3;
                    job.out.kind = SDK_FRAME_DECODED;
                    job.out.rowLength = std::uint16_t(s.width * 3 * (d.out16 ? 2 : 1) + s.outPadding);
                    for (int k = 0; k < 3; ++k) job.lut[k] = tables[k].data();
                    job.satQ8 = sat;
                    job.flat = flatOn ? flat.data() : nullptr;
                    job.inBits = in16 ? 12 : 8;
                    job.shift = in16 ? 4 : 0;
                    job.out16 = d.out16;

                    std::vector<std::uint8_t> raw(std::size_t(job.in.rowLength) * s.height);
                    for (auto& b : raw) b = std::uint8_t(rng());
                    // A few runs of one value, as in flat parts of a picture.
                    std::fill(raw.begin(), raw.begin() + std::min<std::size_t>(raw.size(), 40), std::uint8_t(200));
                    const std::size_t outBytes = std::size_t(job.out.rowLength) * s.height + 16;
                    std::vector<std::uint8_t> expected(outBytes, 0xA5), actual(outBytes, 0xA5);
                    Counts expectedCounts = {}, actualCounts = {};
                    PlainDecode(job, raw.data(), expected.data(), expectedCounts);
                    sdksim::DecodePixels(job, raw.data(), actual.data(), actualCounts);

                    const auto where = ::testing::Message()
                                       << d.inBits << "-bit in, " << (d.out16 ? 16 : 8) << "-bit out, flat "
                                       << flatOn << ", saturation " << sat << ", " << s.width << "x" << s.height;
                    const auto diff = std::mismatch(expected.begin(), expected.end(), actual.begin());
                    EXPECT_TRUE(diff.first == expected.end())
                        << where << ": first wrong byte " << (diff.first - expected.begin()) << " of " << outBytes;
                    EXPECT_EQ(std::memcmp(expectedCounts, actualCounts, sizeof(Counts)), 0) << where;
                }
}

} // namespace
