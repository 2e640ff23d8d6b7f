// Overlays burned into a decoded SDK frame, probed pixel by pixel.
#include "OverlayMarks.h"
#include "OverlayRender.h"

#include "sdk/SdkFrame.h"
#include "testsupport/NullMeasure.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// The buffer always has room for three samples per pixel, even for a grey frame, because rendering
// turns grey into colour in the same memory. The header goes in last, over the fill bytes; rows
// are w * c bytes long without padding.
struct Frame {
    int w, h, c;
    std::vector<BYTE> bytes;
    Frame(int w_, int h_, int c_, BYTE fill) : w(w_), h(h_), c(c_), bytes(SDK_FRAME_HEADER_BYTES + w_ * h_ * 3, fill)
    {
        SdkFrameHeader hd;
        hd.magic = SdkFrameHeader::kMagic;
        hd.width = std::uint16_t(w);
        hd.height = std::uint16_t(h);
        hd.bitsPerSample = 8;
        hd.samplesPerPixel = std::uint8_t(c);
        hd.headerLength = SDK_FRAME_HEADER_BYTES;
        hd.rowLength = std::uint16_t(w * c);
        sdkframe::WriteHeader(bytes.data(), hd);
    }
    // Red sample of picture pixel (x, y), top row 0, after rendering (3 samples).
    int Red(int x, int y) const { return bytes[SDK_FRAME_HEADER_BYTES + std::size_t(h - 1 - y) * w * 3 + x * 3 + 2]; }
};

// Radius 0 leaves the circle out, so a test sees only the marks it adds itself.
COverlayMarks RedMarks()
{
    COverlayMarks m;
    m.pen.lopnColor = RGB(255, 0, 0);
    m.radius = 0;
    return m;
}

// Each arm starts half its length before the centre and stops short of its end: width 5 around 10
// covers 8 to 11, height 4 around 5 covers 3 to 6. The loops probe beyond both ends to catch an
// arm that is too long.
TEST(OverlayRender, CrossOfWidthFiveLeavesOutItsEndPoint)
{
    Frame f(20, 10, 3, 0);
    COverlayMarks m = RedMarks();
    CrossMark c;
    c.width = 5;
    c.hX = 10;
    c.hY = 4;
    c.vX = 3;
    c.vY = 5;
    c.height = 4;
    m.crossMarks.push_back(c);
    ASSERT_EQ(RenderOverlays(f.bytes.data(), f.bytes.size(), &m, nullptr), 1);
    for (int x = 7; x <= 13; ++x)
        EXPECT_EQ(f.Red(x, 4), (x >= 8 && x <= 11) ? 255 : 0) << "x " << x;
    for (int y = 2; y <= 8; ++y)
        EXPECT_EQ(f.Red(3, y), (y >= 3 && y <= 6) ? 255 : 0) << "y " << y;
    EXPECT_EQ(m.crossMarks[0].scaledWidth, 5);
}

TEST(OverlayRender, CircleStaysInsideItsBox)
{
    Frame f(40, 40, 3, 0);
    COverlayMarks m = RedMarks();
    m.radius = 10;
    m.centerX = 20;
    m.centerY = 20;
    ASSERT_EQ(RenderOverlays(f.bytes.data(), f.bytes.size(), &m, nullptr), 1);
    // The starting values lie outside any possible result, so a circle that was not drawn at all
    // fails the checks too.
    int minX = 99, maxX = -1, inside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (f.Red(x, y)) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                if (std::abs(x - 20) < 5 && std::abs(y - 20) < 5)
                    ++inside;
            }
    // The box runs from 20 - 10 = 10 to 20 + 10 = 30, with 30 itself left out.
    EXPECT_EQ(minX, 10);
    EXPECT_EQ(maxX, 29) << "right edge excluded";
    EXPECT_EQ(inside, 0) << "hollow";
}

TEST(OverlayRender, InvisibleMarksAndNoOverlaysKeepTheBytes)
{
    // Nine pixels make rows of 27 bytes, which is no multiple of four. Padding to 28 would shift
    // the later rows, and the changing byte pattern makes such a shift visible.
    Frame f(9, 5, 3, 0);
    for (std::size_t i = SDK_FRAME_HEADER_BYTES; i < f.bytes.size(); ++i)
        f.bytes[i] = BYTE(i * 7);
    const auto before = f.bytes;
    EXPECT_EQ(RenderOverlays(f.bytes.data(), f.bytes.size(), nullptr, nullptr), 1);
    EXPECT_EQ(f.bytes, before);
    COverlayMarks m = RedMarks();
    m.visible = 0;
    m.radius = 2;
    m.centerX = 4;
    m.centerY = 2;
    ASSERT_EQ(RenderOverlays(f.bytes.data(), f.bytes.size(), &m, nullptr), 1);
    EXPECT_EQ(f.bytes, before) << "odd width: rows keep their length";
    EXPECT_EQ(m.scaledRadius, 2) << "scaled values still updated";
}

TEST(OverlayRender, GreyFrameComesBackInColour)
{
    Frame f(6, 4, 1, 0);
    for (int i = 0; i < 24; ++i)
        f.bytes[SDK_FRAME_HEADER_BYTES + i] = BYTE(10 * (i / 6)); // stored row r = 10 r
    COverlayMarks m = RedMarks();
    m.visible = 0;
    ASSERT_EQ(RenderOverlays(f.bytes.data(), f.bytes.size(), &m, nullptr), 1);
    const SdkFrameHeader h = sdkframe::ReadHeader(f.bytes.data());
    EXPECT_EQ(h.samplesPerPixel, 3);
    // Six pixels of three samples give 18 bytes a row, where the grey frame had 6.
    EXPECT_EQ(h.rowLength, 18);
    EXPECT_EQ(f.Red(5, 0), 30) << "picture top row is stored row 3";
    EXPECT_EQ(f.Red(0, 3), 0);
}

class FakeMeasure : public testsupport::NullMeasure {
public:
    void SetScale(float) override { ++interactiveScaleSets; }
    // Paints one pixel at an offset of (1, 1) from the origin it is given, so red at picture pixel
    // (1, 1) shows that the origin was (0, 0).
    void DrawAllUnit(QPainter* p, POINT o, float scale) override
    {
        drawnScale = scale;
        p->fillRect(o.x + 1, o.y + 1, 1, 1, Qt::red);
    }
    float drawnScale = 0;
    int interactiveScaleSets = 0;
};

// No marks are passed, so a measurement alone must be enough to have the frame rendered.
TEST(OverlayRender, MeasurementDrawsAtScaleOne)
{
    Frame f(4, 4, 3, 0);
    FakeMeasure measure;
    ASSERT_EQ(RenderOverlays(f.bytes.data(), f.bytes.size(), nullptr, &measure), 1);
    EXPECT_EQ(measure.drawnScale, 1.0f);
    EXPECT_EQ(measure.interactiveScaleSets, 0) << "the view's zoom is left alone";
    EXPECT_EQ(f.Red(1, 1), 255);
}

} // namespace
