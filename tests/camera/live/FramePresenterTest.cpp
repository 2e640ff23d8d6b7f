// The presenter's picture: every presented pixel is the nearest source sample of the
// bottom-up BGR frame, unscaled and scaled, whatever the width (the vector paths
// and their leftover columns) and with the source rectangle at the frame's right
// edge, in a frame buffer that ends at its last pixel.
#include "FramePresenter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Case {
    int width, height; // frame
    RECT source;
    int destWidth, destHeight;
};

// The pixel at picture position (x, y), written out plainly.
std::uint32_t Expected(const std::vector<BYTE>& frame, const Case& c, int x, int y)
{
    const int sw = c.source.right - c.source.left, sh = c.source.bottom - c.source.top;
    const int px = c.source.left + int(std::int64_t(x) * sw / c.destWidth);
    const int py = c.source.top + int(std::int64_t(y) * sh / c.destHeight);
    const BYTE* p = frame.data() + (std::size_t(c.height - 1 - py) * c.width + px) * 3;
    return 0xFF000000u | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
}

TEST(FramePresenter, EveryPixelIsItsNearestSourceSample)
{
    const Case cases[] = {
        {37, 5, {0, 0, 37, 5}, 37, 5},         // unscaled, fewer pixels than a vector
        {101, 4, {0, 0, 101, 4}, 101, 4},      // unscaled with leftover columns
        {101, 4, {60, 1, 101, 4}, 41, 3},      // unscaled part at the right edge
        {101, 7, {0, 0, 101, 7}, 40, 3},       // scaled down
        {33, 6, {0, 0, 33, 6}, 70, 13},        // scaled up: the last source column repeats
        {90, 9, {50, 2, 90, 9}, 17, 5},        // scaled part at the right edge
        {64, 3, {3, 0, 20, 3}, 35, 3},         // scaled part inside the frame
        {1, 1, {0, 0, 1, 1}, 9, 2},            // one pixel
    };
    for (const Case& c : cases) {
        // Exactly the pixels: nothing behind the last one may be read.
        std::vector<BYTE> frame(std::size_t(c.width) * c.height * 3);
        for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = BYTE(i * 37 + i / 7);
        DecodedFrame f;
        f.pixels = frame.data();
        f.width = c.width;
        f.height = c.height;
        f.stride = c.width * 3;
        CFramePresenter presenter;
        const QImage* image = presenter.Convert(f, c.source, c.destWidth, c.destHeight);
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->size(), QSize(c.destWidth, c.destHeight));
        int wrong = 0;
        for (int y = 0; y < c.destHeight; ++y)
            for (int x = 0; x < c.destWidth; ++x)
                if (image->pixel(x, y) != Expected(frame, c, x, y)) ++wrong;
        EXPECT_EQ(wrong, 0) << c.width << "x" << c.height << " -> " << c.destWidth << "x" << c.destHeight
                            << " from column " << c.source.left;
    }
}

} // namespace
