// The seven-frame average and the region crops.
#include "SnapFrames.h"

#include "sdk/SdkFrame.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using snapframes::AverageFrames;

// Each case scripts seven grabs of a single sample and checks both the mean and the returned count
// of frames that arrived.
TEST(SnapFrames, AverageRoundsAndDividesByTheFramesTaken)
{
    struct Case {
        const char* what;
        std::vector<int> values; // per pass; -1 a lost pass
        bool wide;
        int expected;
        int frames;
    };
    const Case cases[] = {
        {"8-bit rounding", {1, 1, 1, 1, 0, 0, 0}, false, 1, 7},     // 4/7 = 0.57 -> 1
        {"8-bit down", {1, 1, 1, 0, 0, 0, 0}, false, 0, 7},         // 3/7 -> 0
        {"8-bit full scale", {255, 255, 255, 255, 255, 255, 255}, false, 255, 7},
        {"lost passes", {10, -1, 20, -1, -1, -1, -1}, false, 15, 2},
        {"16-bit big-endian", {65535, 65535, 65535, 65535, 65535, 65535, 65534}, true, 65535, 7},
        {"16-bit mid", {300, 301, 302, 303, 304, 305, 306}, true, 303, 7},
    };
    for (const Case& c : cases) {
        // Shared by reference with grabOne, so every call takes the next scripted value. It must
        // restart at 0 for each case, and an eighth call would read past the seven values.
        std::size_t pass = 0;
        // The 0xAB fill makes an unwritten target show up even where the expected mean is 0.
        std::vector<BYTE> grab(4), target(4, 0xAB);
        auto grabOne = [&](BYTE* buf) {
            const int v = c.values[pass++];
            // A lost pass counts in neither sum nor divisor: 10 and 20 give 30 / 2 = 15, where
            // dividing by seven would give 4.
            if (v < 0)
                return false;
            if (c.wide) {
                // High byte first, matching how the result is put together below; 303 is stored as
                // 1, 47.
                buf[0] = BYTE(v >> 8);
                buf[1] = BYTE(v & 0xFF);
            } else {
                buf[0] = BYTE(v);
            }
            return true;
        };
        EXPECT_EQ(AverageFrames(grabOne, grab.data(), target.data(), 0, 1, c.wide, true), c.frames) << c.what;
        const int got = c.wide ? (target[0] << 8 | target[1]) : target[0];
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST(SnapFrames, NoFrameLeavesTheTargetUntouched)
{
    std::vector<BYTE> grab(3), target(3, 7);
    // With no frame there is no divisor, so the result is 0 and the old sevens must survive.
    EXPECT_EQ(AverageFrames([](BYTE*) { return false; }, grab.data(), target.data(), 0, 3, false, false), 0);
    EXPECT_EQ(target, std::vector<BYTE>(3, 7));
}

TEST(SnapFrames, CropTakesDisplayRowsFromTheTop)
{
    // 4 x 3 bottom-up frame, 1 byte a pixel, stride 4: stored row r holds 10 * r + x.
    const int w = 4, h = 3;
    std::vector<BYTE> src(w * h);
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x)
            src[r * w + x] = BYTE(10 * r + x);
    // Two rows of two pixels, packed without padding.
    std::vector<BYTE> out(4, 0);
    // Region touching the top: picture row 0 is stored row 2.
    ASSERT_TRUE(snapframes::CropRows(1, 0, 2, 2, src.data(), w, h, w, 1, out.data()));
    // Bottom-up result: stored row 0 is the region's bottom (picture row 1 = stored 1).
    EXPECT_EQ(out, (std::vector<BYTE>{11, 12, 21, 22}));
    // Column 3 plus width 2 ends at 5, past the width of 4: the region is refused, not clipped.
    EXPECT_FALSE(snapframes::CropRows(3, 0, 2, 1, src.data(), w, h, w, 1, out.data())) << "outside the frame";
}

TEST(SnapFrames, SdkCropRewritesTheHeader)
{
    SdkFrameHeader h;
    h.magic = SdkFrameHeader::kMagic;
    h.width = 4;
    h.height = 2;
    h.bitsPerSample = 8;
    h.samplesPerPixel = 3;
    h.headerLength = SDK_FRAME_HEADER_BYTES;
    // Four pixels of three bytes; two such rows make the 24 bytes below.
    h.rowLength = 12;
    std::vector<BYTE> src(SDK_FRAME_HEADER_BYTES + 24), out(src.size());
    sdkframe::WriteHeader(src.data(), h);
    for (int i = 0; i < 24; ++i)
        src[SDK_FRAME_HEADER_BYTES + i] = BYTE(i);
    ASSERT_TRUE(snapframes::CropSdkFrame(2, 1, 2, 1, src.data(), out.data(), false));
    const SdkFrameHeader o = sdkframe::ReadHeader(out.data());
    EXPECT_EQ(o.width, 2);
    EXPECT_EQ(o.height, 1);
    // Two pixels of three bytes, with no padding to a multiple of four.
    EXPECT_EQ(o.rowLength, 6);
    // Picture row 1 is stored row 0: pixels 2 and 3 of it are bytes 6..11.
    EXPECT_EQ(out[SDK_FRAME_HEADER_BYTES], 6);
    EXPECT_EQ(out[SDK_FRAME_HEADER_BYTES + 5], 11);
}

} // namespace
