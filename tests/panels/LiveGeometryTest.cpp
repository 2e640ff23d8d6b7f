// Tables of the live picture's geometry and of the exposure read-out and slider.
#include "CameraControlPanel.h"
#include "LivePreviewWnd.h"

#include <gtest/gtest.h>

namespace {

struct FitCase {
    int clientW, clientH, imageW, imageH;
    LiveSurfaceRect expected;
};

TEST(LiveGeometry, FitToWindowKeepsWholeDivisorsFromTwoOn)
{
    // The rows fit a margin of 6 pixels: 646 - 6 = 640, and 1600 / 640 = 2.5 rounds to 3, giving
    // 1600 / 3 = 533 wide at x (646 - 533) / 2 = 56. In the third row 666 is wider than the
    // client, and the origin stays at 0 instead of turning negative.
    const FitCase cases[] = {
        {646, 486, 1280, 960, {3, 3, 640, 480}},   // r = 2.0 -> n = 2
        {646, 486, 1600, 1200, {56, 43, 533, 400}}, // r = 2.5 -> n = 3
        {646, 486, 2000, 1500, {0, 0, 666, 500}},  // r = 3.125 -> n = 3, larger than the area
        {646, 486, 320, 240, {163, 123, 320, 240}}, // smaller: shown 1:1, centred
        {646, 486, 960, 720, {3, 3, 640, 480}},    // r = 1.5: divided by the real ratio
    };
    for (const FitCase& c : cases)
        EXPECT_EQ(ComputeFitToWindow(c.clientW, c.clientH, c.imageW, c.imageH), c.expected)
            << c.imageW << "x" << c.imageH;
}

TEST(LiveGeometry, FitShowRectFillsTheClientTwoPixelsNarrower)
{
    EXPECT_EQ(ComputeFitShowRect(800, 600, 1600, 1200), (LiveSurfaceRect{0, 0, 798, 600}));
    // Height limits here: 400 lines allow a width of 533, centred at (800 - 533) / 2 = 133, and
    // the two pixels come off after centring.
    EXPECT_EQ(ComputeFitShowRect(800, 400, 1600, 1200), (LiveSurfaceRect{133, 0, 531, 400}));
    EXPECT_EQ(ComputeFitShowRect(400, 800, 1600, 1200), (LiveSurfaceRect{0, 250, 398, 300}));
}

TEST(LiveGeometry, ZoomLadders)
{
    struct Step {
        float from, in, out;
    };
    // Zooms between the rungs are covered too: 3.0 doubles to 6.0 and halves to 1.5. At the ends
    // 4.0 stays when zooming in and 0.125 when zooming out.
    const Step steps[] = {
        {0.45f, 0.75f, 0.225f}, {0.25f, 0.5f, 0.125f}, {0.125f, 0.5f, 0.125f}, {0.5f, 0.75f, 0.25f},
        {0.75f, 1.0f, 0.5f},    {1.0f, 1.5f, 0.75f},   {1.5f, 2.0f, 1.0f},     {2.0f, 4.0f, 1.5f},
        {4.0f, 4.0f, 2.0f},     {3.0f, 6.0f, 1.5f},    {0.2f, 0.5f, 0.1f}, // 0.2f is above 0.2 as a double
    };
    for (const Step& s : steps) {
        EXPECT_FLOAT_EQ(NextZoomIn(s.from), s.in) << "in from " << s.from;
        EXPECT_FLOAT_EQ(NextZoomOut(s.from), s.out) << "out from " << s.from;
    }
}

TEST(LiveGeometry, ZoomFitInWholeFivePercentSteps)
{
    // The tighter side decides and is rounded down: 500 / 1024 = 0.488 becomes 0.45.
    EXPECT_FLOAT_EQ(ComputeZoomFit(700, 500, 1280, 1024), 0.45f);
    EXPECT_FLOAT_EQ(ComputeZoomFit(700, 500, 640, 480), 1.0f) << "an image that fits is not enlarged";
    EXPECT_FLOAT_EQ(ComputeZoomFit(1000, 800, 2592, 1944), 0.35f);
}

TEST(LiveGeometry, ZoomedExtentRoundsDownToMultiplesOfFour)
{
    // 1278 * 0.75 = 958.5, and the multiple of four below it is 956. An extent under four becomes
    // 0.
    EXPECT_EQ(ZoomedExtent(1278, 0.75f), 956);
    EXPECT_EQ(ZoomedExtent(2592, 0.35f), 904);
    EXPECT_EQ(ZoomedExtent(3, 1.0f), 0);
}

TEST(LiveGeometry, FocusValueIsTheSquareRoot)
{
    EXPECT_EQ(FocusMeterPosition(10000), 100);
    // The root 1.41 is cut to a whole number.
    EXPECT_EQ(FocusMeterPosition(2), 1);
    EXPECT_EQ(FocusMeterPosition(65025), 255);
    EXPECT_EQ(FocusMeterPosition(0), 0);
}

TEST(ExposureReadout, TenthsOfAMillisecond)
{
    // Minutes, seconds, milliseconds and tenths, cut and not rounded. There is no hours field, so
    // 3723 seconds read 62:03.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {61000960, "01:01:000.9"}, // 960 us is 0.9 ms, never "10"
        {999, "00:00:000.9"},
        {950, "00:00:000.9"},
        {949, "00:00:000.9"},
        {33000, "00:00:033.0"},
        {150, "00:00:000.1"},
        {99, "00:00:000.0"},
        {3723004500ull, "62:03:004.5"},
    };
    for (const auto& [us, text] : cases) EXPECT_EQ(FormatExposureTime(us), QString::fromLatin1(text)) << us;
}

TEST(ExposureSlider, PositionsToMicrosecondsAndBack)
{
    struct Case {
        int position;
        bool sdk;
        float unit;
        std::int64_t us;
    };
    // For an SDK camera the unit is milliseconds a step: 5 * 0.1 ms = 500 us. A driver camera
    // ignores it and counts whole milliseconds, so position 1 with unit 0.1 is still 1000 us.
    const Case cases[] = {
        {33, true, 1.0f, 33000}, {5, true, 0.1f, 500},  {7, true, 0.05f, 350},
        {7, false, 1.0f, 7000},  {1, false, 0.1f, 1000}, {10000, true, 1.0f, 10000000},
        {33, true, 0.0f, 33000}, {2, true, -1.0f, 2000}, // an SDK camera without a step counts milliseconds
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SliderToMicroseconds(c.position, c.sdk, c.unit), c.us) << c.position;
        EXPECT_EQ(MicrosecondsToSlider(c.us, c.sdk, c.unit, 100000), c.position) << c.us;
    }
    // 5000000 us would be position 5000.
    EXPECT_EQ(MicrosecondsToSlider(5000000, false, 1.0f, 1000), 1000) << "a driver camera's position stops at the maximum";
    // One second in steps of 0.1 ms makes 10000 positions.
    EXPECT_EQ(SdkExposureSliderMax(1000000, 0.1f), 10000);
    EXPECT_EQ(SdkExposureSliderMax(15000, 1.0f), 15);
    EXPECT_EQ(SdkExposureSliderMax(2000000, 0.0f), 2000) << "the Pendric camera's two seconds";
}

} // namespace
