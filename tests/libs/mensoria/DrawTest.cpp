// Drawing of the measurement items, probed pixel by pixel: placement at a scale and
// an origin, labels, hidden layers, selection marks that are never burned, the
// scale bar, class colours, and a capture thread burning at 1:1 while the view
// zooms.
#include "MensoriaTestKit.h"
#include "testsupport/TestSupport.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace mensoriatest;
using testsupport::ColorDistance;
using testsupport::CountPixelsNear;
using testsupport::PixelAt;

namespace {

const QColor kWhite(255, 255, 255);
const QColor kRed(255, 0, 0);

QImage Blank(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kWhite);
    return image;
}

QImage DrawView(CVexoMeasure& measure, int w, int h, POINT origin)
{
    QImage image = Blank(w, h);
    QPainter painter(&image);
    measure.DrawAllUnit(&painter, origin);
    return image;
}

QImage Burn(CVexoMeasure& measure, int w, int h, float scale = 1.0f)
{
    QImage image = Blank(w, h);
    QPainter painter(&image);
    measure.DrawAllUnit(&painter, POINT{0, 0}, scale);
    return image;
}

bool IsRed(const QImage& image, int x, int y)
{
    return ColorDistance(PixelAt(image, x, y), kRed) <= 10;
}

// A horizontal line from (10, 60) to (50, 60) in image pixels.
void DrawLine(CVexoMeasure& measure, double scale)
{
    measure.MenuItemEvent(MEASURE_CMD_LINE);
    Mouse mouse(measure, scale);
    mouse.Drag(10, 60, 50, 60);
}

TEST(MensoriaDraw, ItemsLandAtOriginPlusImagePointTimesScale)
{
    CVexoMeasure measure(nullptr);
    DrawLine(measure, 2.0);
    const QImage view = DrawView(measure, 200, 200, POINT{7, 5});
    // The line runs from (27, 125) to (107, 125).
    for (int x : {27, 40, 67, 100, 107}) EXPECT_TRUE(IsRed(view, x, 125)) << x;
    EXPECT_FALSE(IsRed(view, 67, 130));
    EXPECT_FALSE(IsRed(view, 130, 125));
    // Its value label sits above the right of its middle (67, 125).
    EXPECT_GT(CountPixelsNear(view, kRed, 60, QRect(71, 100, 60, 22)), 10);
    EXPECT_EQ(CountPixelsNear(view, kRed, 60, QRect(0, 0, 200, 95)), 0) << "nothing else is drawn";

    const QImage burned = Burn(measure, 200, 200);
    for (int x : {10, 30, 50}) EXPECT_TRUE(IsRed(burned, x, 60)) << x;
    EXPECT_FALSE(IsRed(burned, 70, 120)) << "the burn is at 1:1, not at the view's scale";
    EXPECT_FLOAT_EQ(measure.GetScale(), 2.0f) << "burning leaves the view's scale";
}

TEST(MensoriaDraw, HiddenLayersAreNotDrawn)
{
    CVexoMeasure measure(nullptr);
    measure.NewLayer(QStringLiteral("Background"));
    measure.NewLayer(QStringLiteral("Layer01"));
    DrawLine(measure, 1.0);
    EXPECT_TRUE(measure.HasVisibleItems());
    measure.SetLayerVisible(1, 0);
    EXPECT_FALSE(measure.HasVisibleItems());
    EXPECT_EQ(CountPixelsNear(Burn(measure, 100, 100), kRed, 60), 0);
    EXPECT_EQ(CountPixelsNear(DrawView(measure, 100, 100, POINT{}), kRed, 60), 0);
    measure.SetLayerVisible(1, 1);
    EXPECT_TRUE(IsRed(Burn(measure, 100, 100), 30, 60));
}

TEST(MensoriaDraw, SelectionAndRubberBandShowOnlyInTheView)
{
    CVexoMeasure measure(nullptr);
    DrawLine(measure, 1.0);
    measure.MenuItemEvent(MEASURE_CMD_SELECT);
    Mouse mouse(measure, 1.0);
    mouse.Click(30, 60); // selects the line
    const QImage view = DrawView(measure, 100, 100, POINT{});
    const QColor selected(0, 160, 255);
    EXPECT_LE(ColorDistance(PixelAt(view, 30, 60), selected), 10);
    const QImage burned = Burn(measure, 100, 100);
    EXPECT_TRUE(IsRed(burned, 30, 60));
    EXPECT_EQ(CountPixelsNear(burned, selected, 40), 0);

    measure.MenuItemEvent(MEASURE_CMD_RECTANGLE);
    mouse.Down(5, 5);
    mouse.Move(25, 25); // a rectangle being drawn
    EXPECT_TRUE(IsRed(DrawView(measure, 100, 100, POINT{}), 15, 5));
    EXPECT_FALSE(IsRed(Burn(measure, 100, 100), 15, 5));
}

TEST(MensoriaDraw, ScaleBarAtTheBottomLeft)
{
    CVexoMeasure measure(nullptr);
    ASSERT_TRUE(measure.SetCalibration(0.5, QStringLiteral("um")));
    EXPECT_FALSE(measure.HasVisibleItems());
    measure.ScaleLine(1);
    EXPECT_TRUE(measure.HasVisibleItems());
    const QImage burned = Burn(measure, 300, 200);
    // 120 drawing pixels are 60 um; the bar shows the round 50 um: 100 pixels from x 20.
    const int y = 200 - 1 - 20;
    EXPECT_TRUE(IsRed(burned, 20, y));
    EXPECT_TRUE(IsRed(burned, 120, y));
    EXPECT_FALSE(IsRed(burned, 125, y));
    EXPECT_GT(CountPixelsNear(burned, kRed, 60, QRect(20, y - 30, 100, 22)), 10) << "its length above it";
    // At scale 2 the same drawing length is 25 um: the bar shows 20 um, 80 pixels.
    const QImage zoomed = Burn(measure, 300, 200, 2.0f);
    EXPECT_TRUE(IsRed(zoomed, 100, y));
    EXPECT_FALSE(IsRed(zoomed, 105, y));
    measure.ScaleLine(0);
    EXPECT_EQ(CountPixelsNear(Burn(measure, 300, 200), kRed, 60), 0);
}

TEST(MensoriaDraw, CountingMarksInTheirClassColour)
{
    CVexoMeasure measure(nullptr);
    measure.MenuItemEvent(MEASURE_CMD_CLASS_COUNT);
    Mouse mouse(measure, 1.0);
    measure.SetCompteursColor(1);
    mouse.Click(20, 20);
    measure.SetCompteursColor(2);
    mouse.Click(60, 20);
    const QImage burned = Burn(measure, 100, 50);
    EXPECT_LE(ColorDistance(PixelAt(burned, 20, 20), QColor(0, 200, 0)), 10);
    EXPECT_LE(ColorDistance(PixelAt(burned, 60, 20), QColor(0, 80, 255)), 10);
}

// The capture thread burns at scale 1 while the GUI thread keeps zooming and
// drawing the view: every burn must come out at 1:1.
TEST(MensoriaDraw, BurnOnAnotherThreadStaysAtOneToOneWhileTheViewZooms)
{
    CVexoMeasure measure(nullptr);
    DrawLine(measure, 1.0); // (10, 60) to (50, 60)
    std::atomic<bool> run{true};
    std::atomic<int> burns{0};
    std::atomic<int> wrong{0};
    std::thread capture([&] {
        while (run.load() && burns.load() < 150) {
            const QImage frame = Burn(measure, 128, 128);
            // At 1:1 the line covers (10..50, 60); at the view's zooms it would not.
            const bool right = IsRed(frame, 12, 60) && IsRed(frame, 48, 60) && !IsRed(frame, 80, 60) &&
                               !IsRed(frame, 12, 120) && !IsRed(frame, 12, 30);
            if (!right) ++wrong;
            ++burns;
        }
    });
    const float zooms[] = {0.5f, 2.0f, 3.7f, 1.5f};
    int i = 0;
    while (burns.load() < 150) {
        measure.SetScale(zooms[i++ % 4]);
        DrawView(measure, 256, 256, POINT{3, 3});
        Mouse(measure, zooms[i % 4]).Move(20, 20);
    }
    run = false;
    capture.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
