/*
 * Checks the base camera device alone, with no manager and no hardware: its defaults, its
 * conversions between slider values and camera units, its loading of default parameters and the
 * bodies that answer when no model overrides them. The conversions read the device's step tables
 * and the ranges in its info record, so a test that needs other limits writes those fields first
 * and converts afterwards. Tests build their own devices, so a changed range or table does not
 * reach another test. Many inputs lie outside the legal range on purpose, because clamping is part
 * of the contract.
 */
#include "CameraDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <climits>

namespace {

// A device whose capability tables are filled as a profile would fill them.
class ProfiledDevice : public CCameraDevice {
public:
    // The base constructor leaves a single entry of 1 in each table and these steps go behind it.
    // The gain table becomes 1, 2, 4, 8, 16 and the exposure table 1, 10, 100, 1000, 3161835, both
    // ascending.
    ProfiledDevice()
    {
        for (int g : {2, 4, 8, 16})
            gainSteps.push_back(g);
        for (int ms : {10, 100, 1000, 3161835})
            exposureSteps.push_back(ms);
    }
};

TEST(CameraDevice, ConstructorDefaults)
{
    CCameraDevice d;
    EXPECT_EQ(d.deviceName, QStringLiteral("Unknown Device"));
    EXPECT_EQ(d.info.displayName, QStringLiteral("Unknown Device"));
    EXPECT_EQ(d.info.modelId, -1);
    EXPECT_EQ(d.info.hasResolutionLock, 1);
    EXPECT_EQ(d.info.hasResLock, 1); // the panels' name for the same flag
    EXPECT_EQ(d.info.exposureLimit, 1000);
    EXPECT_EQ(d.param.exposureTimeUs, 33000);
    EXPECT_EQ(d.param.profileMode, 4);
    EXPECT_EQ(d.param.coolingDegree, -30);
    EXPECT_EQ(d.active, 0);
    // The starting entry matters: it keeps the lookups from facing an empty table, and a profile
    // appends to it.
    ASSERT_EQ(d.gainSteps.size(), 1u);
    ASSERT_EQ(d.exposureSteps.size(), 1u);
}

TEST(CameraDevice, ExposureIsSixtyFourBit)
{
    // The long-exposure tables reach 3,161,835 ms, beyond 2^31 microseconds.
    CameraParameter p;
    // The cast widens the first factor before the multiplication. As plain int the product
    // 3,161,835,000 would overflow, since int ends at 2,147,483,647.
    p.exposureTimeUs = std::int64_t(3161835) * 1000;
    EXPECT_GT(p.exposureTimeUs, std::int64_t(INT_MAX));
    // The value written through one field name must read back through the other, so both names
    // have to stay in step and stay 64 bits wide.
    EXPECT_EQ(p.exposureTime, std::int64_t(3161835000));
    CameraInfo info;
    info.exposureMaxUs = std::int64_t(3161835) * 1000;
    EXPECT_EQ(info.exposureTimeMax, std::int64_t(3161835000));
}

TEST(CameraDevice, OneEntryTables)
{
    CCameraDevice d;
    // With one entry each gain gives index 1, because indices count from 1 and gains above the
    // last step stay on the last index.
    EXPECT_EQ(d.AnalogGainToIndex(0), 1);
    EXPECT_EQ(d.AnalogGainToIndex(1), 1);
    EXPECT_EQ(d.AnalogGainToIndex(2), 1);
    EXPECT_EQ(d.IndexToAnalogGain(0), 1);
    EXPECT_EQ(d.IndexToAnalogGain(-4), 1);
    EXPECT_EQ(d.IndexToAnalogGain(7), 1); // clamped, no read past the table
    EXPECT_EQ(d.ExposureToIndex(0), 1);
    EXPECT_EQ(d.IndexToExposure(1), 1u);
    EXPECT_EQ(d.IndexToExposure(50), 1u);
}

TEST(CameraDevice, StepTablesWithProfile)
{
    ProfiledDevice d;
    struct Row { int gain; int index; };
    // The lookup gives the first step that is not below the gain: 3 falls between 2 and 4 and
    // moves up to 4, which is index 3. Gains under the table give 1, and 17, above the last step
    // 16, stays at 5.
    for (const Row& r : {Row{-5, 1}, Row{1, 1}, Row{2, 2}, Row{3, 3}, Row{8, 4}, Row{16, 5}, Row{17, 5}})
        EXPECT_EQ(d.AnalogGainToIndex(r.gain), r.index) << "gain " << r.gain;
    EXPECT_EQ(d.IndexToAnalogGain(1), 1);
    EXPECT_EQ(d.IndexToAnalogGain(3), 4);
    EXPECT_EQ(d.IndexToAnalogGain(5), 16);
    // Index 6 is one past the five entries and gives the last gain.
    EXPECT_EQ(d.IndexToAnalogGain(6), 16);
    EXPECT_EQ(d.IndexToAnalogGain(1000), 16);

    // An exact step keeps its own index, while 101 moves up to the 1000 step at index 4.
    EXPECT_EQ(d.ExposureToIndex(100), 3u);
    EXPECT_EQ(d.ExposureToIndex(101), 4u);
    EXPECT_EQ(d.ExposureToIndex(4000000), 5u);
    EXPECT_EQ(d.IndexToExposure(5), 3161835u);
    EXPECT_EQ(d.IndexToExposure(99), 3161835u);
}

TEST(CameraDevice, GammaConversions)
{
    CCameraDevice d;
    struct Row { int value; int gamma; };
    // The scale has two slopes that meet at 100. Below zero a step is worth 4, so -20 gives 20;
    // above zero it is worth 2.5, so 1 gives 102.5, cut to 102, and 20 gives 150. Values beyond
    // -20..20 are clamped.
    for (const Row& r : {Row{-20, 20}, Row{-1, 96}, Row{0, 100}, Row{1, 102}, Row{20, 150}, Row{-99, 20}, Row{99, 150}})
        EXPECT_EQ(d.ValueToGamma(r.value), r.gamma) << "value " << r.value;
    struct Back { int gamma; int value; };
    // Going back, 99 is less than one full step of 4 below 100, so it gives 0 and not -1. Gammas
    // outside 20..150 give the end values.
    for (const Back& r : {Back{20, -20}, Back{150, 20}, Back{99, 0}, Back{100, 0}, Back{0, -20}, Back{255, 20}})
        EXPECT_EQ(d.GammaToValue(r.gamma), r.value) << "gamma " << r.gamma;
}

TEST(CameraDevice, ContrastAndSaturationOnBothBranches)
{
    CCameraDevice d;
    // SDK branch: contrast -20..20 -> 8..248; saturation -20..20 -> 0..240, 100 at 0.
    EXPECT_EQ(d.ValueToContrast(-20, 1), 8);
    // The second argument picks the branch. Here a contrast step is 6 around 128, so 20 gives 128
    // + 120 = 248.
    EXPECT_EQ(d.ValueToContrast(0, 1), 128);
    EXPECT_EQ(d.ValueToContrast(20, 1), 248);
    EXPECT_EQ(d.ValueToContrast(30, 1), 248);
    EXPECT_EQ(d.ContrastToValue(8, 1), -20);
    EXPECT_EQ(d.ContrastToValue(248, 1), 20);
    EXPECT_EQ(d.ContrastToValue(0, 1), -20);
    // Saturation has unequal slopes on this branch: 5 per step below zero and 7 above, so 20 gives
    // 100 + 140 = 240.
    EXPECT_EQ(d.ValueToSaturation(-20, 1), 0);
    EXPECT_EQ(d.ValueToSaturation(0, 1), 100);
    EXPECT_EQ(d.ValueToSaturation(20, 1), 240);
    EXPECT_EQ(d.SaturationToValue(0, 1), -20);
    EXPECT_EQ(d.SaturationToValue(100, 1), 0);
    EXPECT_EQ(d.SaturationToValue(240, 1), 20);
    EXPECT_EQ(d.SaturationToValue(255, 1), 20);

    // Driver branch: contrast -20..20 -> 0..100 with 20 at 0; saturation -> 8..248.
    EXPECT_EQ(d.ValueToContrast(-20, 0), 0);
    // The slopes differ here too: 1 per step below zero and 4 above, so 20 gives 20 + 80 = 100.
    // One unit under the centre, 19, is therefore already -1.
    EXPECT_EQ(d.ValueToContrast(0, 0), 20);
    EXPECT_EQ(d.ValueToContrast(20, 0), 100);
    EXPECT_EQ(d.ContrastToValue(0, 0), -20);
    EXPECT_EQ(d.ContrastToValue(19, 0), -1);
    EXPECT_EQ(d.ContrastToValue(100, 0), 20);
    EXPECT_EQ(d.ContrastToValue(200, 0), 20);
    EXPECT_EQ(d.ValueToSaturation(-20, 0), 8);
    EXPECT_EQ(d.ValueToSaturation(20, 0), 248);
    EXPECT_EQ(d.SaturationToValue(8, 0), -20);
    // Saturation is symmetric on this branch, 6 per step around 128.
    EXPECT_EQ(d.SaturationToValue(128, 0), 0);
}

TEST(CameraDevice, AnalogGainValueRoundTrip)
{
    CCameraDevice d; // gain range 1..100, gain value max 11
    EXPECT_EQ(d.AnalogGainToValue(1), 1);
    // Gain 100 lies 99 / 28.49 = 3.47 steps above the minimum and counts as value 4. Gain 1000
    // also gives 4, not the value maximum 11, because the gain is clamped to 100 before it is
    // converted.
    EXPECT_EQ(d.AnalogGainToValue(100), 4);
    EXPECT_EQ(d.AnalogGainToValue(1000), 4);
    EXPECT_EQ(d.AnalogGainToValue(-3), 1);
    // v x 28.49 + the minimum, kept inside the gain range.
    EXPECT_EQ(d.ValueToAnalogGain(1), 29);
    // 2 x 28.49 + 1 = 57.98, and the fraction is dropped.
    EXPECT_EQ(d.ValueToAnalogGain(2), 57);
    EXPECT_EQ(d.ValueToAnalogGain(3), 86);
    EXPECT_EQ(d.ValueToAnalogGain(4), 100) << "114, kept inside the range";
    // Values 4 to 11 end at the same top gain, so only 4 can come back from it.
    EXPECT_EQ(d.ValueToAnalogGain(11), 100);
    EXPECT_EQ(d.ValueToAnalogGain(0), 1);
    EXPECT_EQ(d.ValueToAnalogGain(-7), 1);
    // Every value of the range comes back from the gain it gives.
    for (int v = 1; v <= 3; ++v)
        EXPECT_EQ(d.AnalogGainToValue(d.ValueToAnalogGain(v)), v) << v;
}

TEST(CameraDevice, AnalogGainValueRoundTripOverAWideRange)
{
    // The documented case (4 gives 114) needs a range that reaches it; driver type
    // 5's range (20..214, values 1..7) reaches its top gain from the top value.
    struct Range { int gainMin, gainMax, valueMax; };
    const Range ranges[] = {{1, 1000, 30}, {20, 214, 7}, {170, 600, 1023}};
    for (const Range& r : ranges) {
        CCameraDevice d;
        d.info.analogGainMin = r.gainMin;
        d.info.analogGainMax = r.gainMax;
        d.info.gainValueMax = r.valueMax;
        // Values past the one that reaches the top gain share that gain and cannot come back. For
        // 170..600 the top gain is 430 / 28.49 = 15.09 steps up, which counts as 16, so the loop
        // ends there although the value maximum is 1023.
        const int top = std::min(r.valueMax, d.AnalogGainToValue(r.gainMax));
        for (int v = 1; v <= top; ++v)
            EXPECT_EQ(d.AnalogGainToValue(d.ValueToAnalogGain(v)), v) << r.gainMin << ".." << r.gainMax << " value " << v;
    }
    CCameraDevice wide;
    wide.info.analogGainMax = 1000;
    // 4 x 28.49 + 1 = 114.96, cut to 114, which the default maximum of 100 would have hidden.
    EXPECT_EQ(wide.ValueToAnalogGain(4), 114);
    CCameraDevice type5;
    type5.info.analogGainMin = 20;
    type5.info.analogGainMax = 214;
    type5.info.gainValueMax = 7;
    EXPECT_EQ(type5.ValueToAnalogGain(1), 48);
    EXPECT_EQ(type5.ValueToAnalogGain(6), 190);
    // 7 x 28.49 + 20 = 219.43 is kept at 214.
    EXPECT_EQ(type5.ValueToAnalogGain(7), 214) << "the top gain is in reach";
}

TEST(CameraDevice, LoadDefaultParameterByModel)
{
    struct Row {
        int model;
        int aeState, aeTarget, analogGain;
        int gamma, contrast, saturation, channelGain;
    };
    // The row with model -1 shows the general defaults. The next three differ from it only in the
    // starting analog gain, while the last three start with aeState on and have their own colour
    // scale.
    const Row rows[] = {
        {-1, 0, 100, 1, 100, 0, 128, 64},
        {CAMERA_MODEL_5, 0, 100, 20, 100, 0, 128, 64},
        {CAMERA_MODEL_2, 0, 100, 7, 100, 0, 128, 64},
        {CAMERA_MODEL_3, 0, 100, 7, 100, 0, 128, 64},
        {CAMERA_MODEL_28, 1, 10, 1, 0, 8, 8, 50},
        {CAMERA_MODEL_32, 1, 10, 1, 0, 8, 7, 50},
        {CAMERA_MODEL_34, 1, 10, 1, 0, 8, 8, 50},
    };
    for (const Row& r : rows) {
        CCameraDevice d;
        d.info.modelId = r.model;
        CameraParameter p;
        // Values that differ from the defaults go in first, so the checks below can tell a written
        // field from one left alone.
        p.mirrorHorizontal = 1;
        p.gainValue = 9;
        p.exposureTimeUs = 5;
        p.defaultGainRed = 77;
        // The 3 asks for both groups at once. Only this combined load resets gainValue:
        // LoadDefaultParameterGroups sees it keep its 5 after 1 and after 2.
        ASSERT_EQ(d.LoadDefaultParameter(&p, 3), 1);
        EXPECT_EQ(p.aeState, r.aeState) << r.model;
        EXPECT_EQ(p.aeTarget, r.aeTarget) << r.model;
        EXPECT_EQ(p.analogGain, r.analogGain) << r.model;
        EXPECT_EQ(p.gamma, r.gamma) << r.model;
        EXPECT_EQ(p.contrast, r.contrast) << r.model;
        EXPECT_EQ(p.saturation, r.saturation) << r.model;
        // Gamma 0 singles out the last three rows, where saturationValue equals saturation. In the
        // others it is 0, the slider centre that belongs to 128.
        EXPECT_EQ(p.saturationValue, r.model == CAMERA_MODEL_32 ? 7 : (r.gamma == 0 ? 8 : 0)) << r.model;
        EXPECT_EQ(p.gainGreen, r.channelGain) << r.model;
        EXPECT_EQ(p.mirrorHorizontal, 0);
        EXPECT_EQ(p.gainValue, 1);
        EXPECT_EQ(p.exposureTimeUs, 33000);
        EXPECT_EQ(p.frameSpeed, 0);
        EXPECT_EQ(p.defaultGainRed, 77); // restore values are not touched
    }
}

TEST(CameraDevice, LoadDefaultParameterGroups)
{
    CCameraDevice d;
    CameraParameter p;
    p.gamma = 3;
    p.exposureTimeUs = 9;
    p.gainValue = 5;
    ASSERT_EQ(d.LoadDefaultParameter(&p, 1), 1); // exposure group only
    EXPECT_EQ(p.exposureTimeUs, 33000);
    EXPECT_EQ(p.gamma, 3);
    EXPECT_EQ(p.gainValue, 5);

    // The exposure is spoiled again, so that a colour load which also reset it would show.
    p.exposureTimeUs = 9;
    ASSERT_EQ(d.LoadDefaultParameter(&p, 2), 1); // colour group only
    EXPECT_EQ(p.gamma, 100);
    EXPECT_EQ(p.exposureTimeUs, 9);
    EXPECT_EQ(p.gainValue, 5);
}

TEST(CameraDevice, BaseBodies)
{
    CCameraDevice d;
    EXPECT_EQ(d.RegisterPixelClock(nullptr), OSCU_ERROR);
    // Setting a filter is refused with 0, yet reading it succeeds and writes 0, so a caller gets a
    // defined state without having a filter.
    EXPECT_EQ(d.SetFilter(1), 0);
    int on = 5;
    EXPECT_EQ(d.GetFilter(&on), 1);
    EXPECT_EQ(on, 0);
    // Neither start value is a possible answer here, which proves that both outputs are written.
    int busy = 3, ok = 3;
    EXPECT_EQ(d.GetAWBStateResult(&busy, &ok), 1);
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(d.OpenEntry(CameraListEntry{}), SENSOR_KIND_NONE);
    EXPECT_EQ(d.CaptureFile(QStringLiteral("/tmp/x"), CAPTURE_FILE_TIFF, 0), 1);

    // The base describes a driver camera's frame: a 24-bit bitmap from the first
    // byte, rows padded to 4 bytes, no histogram.
    std::vector<BYTE> raw(64), frame(64, 0x5A);
    DecodedFrame view;
    EXPECT_EQ(d.Decode(raw.data(), frame.data(), 5, 3, 1, view), 1);
    // The view points into the caller's frame buffer and copies nothing, so the buffer has to
    // outlive the view.
    EXPECT_EQ(view.pixels, frame.data());
    EXPECT_EQ(view.width, 5);
    EXPECT_EQ(view.height, 3);
    // 5 pixels x 3 bytes = 15, padded to 16.
    EXPECT_EQ(view.stride, 16);
    EXPECT_TRUE(view.Is24Bit());
    EXPECT_EQ(view.histogram, nullptr);
    // The last row needs no padding, so the frame ends after two full rows of 16 and 15 bytes of
    // pixels, which is 47.
    EXPECT_EQ(view.EndFrom(frame.data()), std::size_t(16 * 2 + 15));
    EXPECT_EQ(frame[0], 0x5A) << "the frame itself is left alone";
}

} // namespace
