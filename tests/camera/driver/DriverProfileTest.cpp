// The per-model table of the driver-camera adapters: what each constructor puts
// into the device (name, model id, capabilities, step tables, start values), its
// resolution lists and its defaults. Construction never reaches the driver.
#include "DriverTestSupport.h"

#include "OscuraStrings.h"

#include "sdk/SimControl.h"

#include <gtest/gtest.h>

namespace {

// Holds the expected values for the adapters as one table and compares them with freshly built
// objects. A row's type picks the adapter through MakeAdapter; its info and param fields, its
// index-to-step conversions and the two lists it writes into combo boxes are then checked against
// the rest of the row. The simulated driver's call log is switched on before the loop and must
// still be empty after it. A second test calls LoadDefaultParameter in modes 1, 2 and 0 on
// parameter sets preloaded with other values, so that overwritten and untouched fields can be told
// apart.
struct Row {
    int type;
    // A string-table id for OscuraString, independent of the type: camera type 1 uses id 17.
    UINT nameId;
    // hasFluorescence, hasResolutionLock, hasSaturation, hasColorEnhancement, hasMonochrome,
    // isColor, hasDataWide16, hasLongExposure, reservedFeature1, hasBlackLevel
    int caps[10];
    // indexMax and valueMax serve twice: as the expected upper ends of the gain and exposure index
    // ranges, and as the arguments that fetch gainAtMax and exposureAtMax. The lower end of both
    // index ranges is 1 in all rows, so the test has it as a literal.
    int analogMin, analogMax, indexMax, valueMax, limit, gainValueMin, gainValueMax;
    int startGain, startEnhancement, profileMode;
    int gainAt2, gainAtMax;
    // In the rows with hasLongExposure set (types 7, 8 and 9) index 22 gives 21 and the top index
    // a large value, 434212 for type 7. The other rows expect 1 at both places.
    unsigned exposureAt22, exposureAtMax;
    // Compared as whole lists, so order, suffixes and even the trailing blank of "320*240 " count.
    // Types 9, 11 and 13 differ between preview and capture.
    QStringList preview, capture;
};

// These shared lists must stay above kRows, which copies them while the file's globals are
// initialised in order of definition.
const QStringList k2 = {"2048*1536", "1024*768", "640*480"};
const QStringList k7 = {"1360*1024", "680*512", "340*256"};
const QStringList k12 = {"1280*1040", "1280*800", "668*512Bin", "640*512SWBin"};

// Values are matched to Row by position, and a swap between neighbouring ints still compiles.
// After the capabilities, type 7 reads: analog gain 1 to 1023, 5 gain indexes, 87 exposure
// indexes, limit 1000, gain value 1 to 1023, start gain 1, enhancement 0, profile mode 4, then the
// four step samples. The test loops over these rows, so a new adapter needs one to be covered.
const Row kRows[] = {
    {1, 17, {0, 1, 1, 1, 1, 1, 0, 0, 1, 0}, 1, 80, 8, 100, 2048, 1, 11, 1, 0, 2, 1, 44, 1, 1,
     {"1280*960", "640*480", "320*240 "}, {"1280*960", "640*480", "320*240 "}},
    {2, 2, {0, 1, 1, 1, 1, 1, 0, 0, 1, 0}, 1, 80, 8, 100, 2900, 1, 11, 1, 0, 2, 1, 44, 1, 1, k2, k2},
    {3, 3, {0, 1, 1, 1, 1, 1, 0, 0, 1, 0}, 1, 80, 8, 100, 3072, 1, 11, 1, 1, 3, 1, 44, 1, 1,
     {"2592*1944", "1280*960", "1024*768", "640*480"}, {"2592*1944", "1280*960", "1024*768", "640*480"}},
    {5, 6, {0, 1, 1, 1, 1, 1, 0, 0, 1, 0}, 20, 214, 8, 100, 3000, 1, 7, 20, 1, 2, 20, 188, 1, 1,
     {"3664*2748", "1600*1200", "1280*960", "800*600", "640*480"},
     {"3664*2748", "1600*1200", "1280*960", "800*600", "640*480"}},
    {7, 9, {1, 0, 0, 0, 0, 0, 1, 1, 0, 1}, 1, 1023, 5, 87, 1000, 1, 1023, 1, 0, 4, 216, 504, 21, 434212, k7, k7},
    {8, 12, {0, 0, 0, 0, 0, 0, 1, 1, 0, 1}, 1, 1023, 8, 102, 1000, 1, 1023, 1, 0, 4, 87, 504, 21, 3999999, k7, k7},
    {9, 26, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 170, 600, 5, 89, 1040, 1, 1023, 170, 1, 2, 200, 544, 21, 589324,
     {"2572*1956 Full Res", "1284*852 Fast View", "1280*960 2X2Bin", "640*480 4X4Bin"},
     {"2572*1956", "1284*852 Fast View", "1280*960 2X2Bin", "640*480 4X4Bin"}},
    {11, 29, {1, 1, 1, 1, 1, 1, 1, 0, 1, 1}, 1, 120, 6, 100, 21600, 1, 6, 1, 1, 2, 20, 100, 1, 1,
     {"1280*1038", "664*512Bin", "640*512SWBin"}, {"1280*1038", "664*512Bin", "640*512SWBin", "2560*2076"}},
    {12, 31, {1, 1, 0, 0, 0, 0, 1, 0, 1, 1}, 1, 120, 6, 100, 21600, 1, 6, 1, 0, 2, 20, 100, 1, 1, k12, k12},
    {13, 30, {1, 1, 1, 1, 1, 1, 1, 0, 1, 1}, 1, 120, 6, 100, 21600, 1, 6, 1, 1, 2, 20, 100, 1, 1,
     {"2048*1536", "1024*768 Bin"}, {"2048*1536", "1024*768 Bin", "4096*3072"}},
    {20, 67, {0, 1, 1, 1, 1, 1, 0, 0, 1, 0}, 1, 80, 8, 100, 3072, 1, 11, 1, 0, 2, 1, 44, 1, 1, k2, k2},
};

TEST(DriverProfiles, EachConstructorSetsItsModelsTable)
{
    // Logging has to be on before the first adapter is built, otherwise the empty log expected at
    // the end would prove nothing. Clearing drops entries left from earlier.
    sdksim::SetCallLogging(true);
    sdksim::ClearCallLog();
    for (const Row& r : kRows) {
        SCOPED_TRACE("camera type " + std::to_string(r.type));
        const auto d = MakeAdapter(r.type);
        ASSERT_TRUE(d);
        const CameraInfo& i = d->info;
        // Without this check an id that has no text would let the name comparison pass on two
        // empty strings.
        EXPECT_FALSE(OscuraString(r.nameId).isEmpty());
        EXPECT_EQ(d->deviceName, OscuraString(r.nameId));
        EXPECT_EQ(i.displayName, d->deviceName);
        EXPECT_EQ(i.modelId, r.type);
        // Same order as Row::caps. A failure prints the index, so "capability 7" means
        // hasLongExposure.
        const int caps[10] = {i.hasFluorescence, i.hasResolutionLock, i.hasSaturation, i.hasColorEnhancement,
                              i.hasMonochrome, i.isColor, i.hasDataWide16, i.hasLongExposure, i.reservedFeature1,
                              i.hasBlackLevel};
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(caps[k], r.caps[k]) << "capability " << k;
        EXPECT_EQ(i.analogGainMin, r.analogMin);
        EXPECT_EQ(i.analogGainMax, r.analogMax);
        EXPECT_EQ(i.gainIndexMin, 1);
        EXPECT_EQ(i.gainIndexMax, r.indexMax);
        EXPECT_EQ(i.exposureValueMin, 1);
        EXPECT_EQ(i.exposureValueMax, r.valueMax);
        EXPECT_EQ(i.exposureLimit, r.limit);
        EXPECT_EQ(i.gainValueMin, r.gainValueMin);
        EXPECT_EQ(i.gainValueMax, r.gainValueMax);
        EXPECT_EQ(d->param.analogGain, r.startGain);
        EXPECT_EQ(d->param.colorEnhancement, r.startEnhancement);
        EXPECT_EQ(d->param.profileMode, r.profileMode);
        // Gain and exposure steps behind the base's leading 1; the top index never
        // reaches the last appended value.
        EXPECT_EQ(d->IndexToAnalogGain(1), 1);
        // Index 2 is the first step after the leading 1: 216 for type 7, whose top index 5 gives
        // 504, well below its analogGainMax of 1023.
        EXPECT_EQ(d->IndexToAnalogGain(2), r.gainAt2);
        EXPECT_EQ(d->IndexToAnalogGain(r.indexMax), r.gainAtMax);
        EXPECT_EQ(d->IndexToExposure(22), r.exposureAt22);
        EXPECT_EQ(d->IndexToExposure(r.valueMax), r.exposureAtMax);

        // New combo boxes for each adapter, so the item lists hold what this one registered. The
        // second argument picks the list: 1 for preview, 0 for capture.
        TestCombo preview, capture;
        EXPECT_EQ(d->RegisterResolution(preview.GetSafeHwnd(), 1), 1);
        EXPECT_EQ(d->RegisterResolution(capture.GetSafeHwnd(), 0), 1);
        EXPECT_EQ(preview.items, r.preview);
        EXPECT_EQ(capture.items, r.capture);
        EXPECT_EQ(preview.selection, 0);
        EXPECT_EQ(capture.selection, 0);
    }
    EXPECT_TRUE(sdksim::CallLog().empty()) << "construction and resolution names never call the driver";
    sdksim::SetCallLogging(false);
}

TEST(DriverProfiles, ModelDefaultsOfTheWideTypes)
{
    for (int type : {7, 8, 11, 12, 13}) {
        SCOPED_TRACE("camera type " + std::to_string(type));
        const auto d = MakeAdapter(type);
        CameraParameter p;
        // Each value differs from the default where the mode must write, as with frame speed 0
        // becoming 2, or is a marker that must survive, as with gainRed 90.
        p.awbState = 1;
        p.frameSpeed = 0;
        p.gainRed = 90;
        p.colorEnhancement = 0;
        ASSERT_EQ(d->LoadDefaultParameter(&p, 1), 1);
        EXPECT_EQ(p.exposureTimeUs, type == 12 ? 40000 : 33000);
        EXPECT_EQ(p.frameSpeed, 2);
        EXPECT_EQ(p.awbState, 1) << "auto white balance stays";
        EXPECT_EQ(p.aeTarget, 100);
        EXPECT_EQ(p.gainRed, 90) << "mode 1 leaves the colour group";

        // A fresh set, so nothing written by mode 1 can satisfy the checks of mode 2. The exposure
        // time of 5 is the marker here.
        CameraParameter q;
        q.awbState = 1;
        q.exposureTimeUs = 5;
        ASSERT_EQ(d->LoadDefaultParameter(&q, 2), 1);
        // Agrees with startEnhancement in kRows: 1 for types 11 and 13, 0 for 7, 8 and 12.
        EXPECT_EQ(q.colorEnhancement, type == 11 || type == 13 ? 1 : 0);
        EXPECT_EQ(q.saturation, 128);
        EXPECT_EQ(q.gamma, 100);
        EXPECT_EQ(q.exposureTimeUs, 5) << "mode 2 leaves the exposure group";

        CameraParameter b;
        b.awbState = 1;
        b.gainValue = 4;
        ASSERT_EQ(d->LoadDefaultParameter(&b, 0), 1);
        EXPECT_EQ(b.exposureTimeUs, 33000) << "both groups: 33 ms for every type";
        EXPECT_EQ(b.gainValue, 1);
        EXPECT_EQ(b.frameSpeed, 2);
        EXPECT_EQ(b.awbState, 1);
        EXPECT_EQ(b.colorEnhancement, type == 11 || type == 13 ? 1 : 0);
    }
    // The other types keep the base defaults (frame speed 0).
    const auto d = MakeAdapter(1);
    CameraParameter p;
    // Starts at 2 so that the base default of 0 has to be written to pass.
    p.frameSpeed = 2;
    ASSERT_EQ(d->LoadDefaultParameter(&p, 1), 1);
    EXPECT_EQ(p.frameSpeed, 0);
}

} // namespace
