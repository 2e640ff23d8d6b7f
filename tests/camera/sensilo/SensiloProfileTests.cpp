// Capability profiles per USB vendor and product, and the step tables they build.
#include "SensiloTestSupport.h"

#include "SensiloProfiles.h"

namespace {

// Compares the capability profile expected for a USB vendor and product pair with what the profile
// code writes into a camera object. The table kRows is the reference: its loop selects a profile
// for each pair, applies it to a new CSensiloCamera and compares limits, default gains and step
// table sizes. Further tests cover the selection rule, values the table has no column for, and the
// index conversions. The Binding tests reach the same profiles through OpenEntry, after Bind has
// simulated a camera and started the SDK.
struct Row {
    int vendor, product;
    // Compared with the selected SensiloProfileId cast to char, so the enumerators must carry the
    // character codes of their letters.
    char profile;
    // initialGain is what analogGain holds right after the profile is applied. It is not clamped
    // to the range: rows D and W start at 1 with a minimum of 6.
    int gainMin, gainMax, initialGain;
    int stepCount;                 // gain steps appended
    int red, green, blue;          // default channel gains
    int exposureLimit;
    int isColor, longExposure, extra, lock, mode;
};

// clang-format off
const Row kRows[] = {
    {USB_VID_FIRST, USB_PID_MODEL_16, 'A', 1, 214, 20, 8, 97, 64, 59, 3000, 1, 0, 0, 1, 2},
    {USB_VID_FIRST, USB_PID_DRIVER_5, 'B', 1, 154, 20, 8, 97, 64, 59, 3000, 1, 0, 0, 1, 2},
    {USB_VID_SECOND, USB_PID_MODEL_5B, 'B', 1, 154, 20, 8, 97, 64, 59, 3000, 1, 0, 0, 1, 2},
    {USB_VID_SECOND, USB_PID_MODEL_4, 'C', 1, 80, 7, 8, 132, 64, 82, 3072, 1, 0, 0, 1, 3},
    {USB_VID_FIRST, USB_PID_MODEL_23, 'D', 6, 80, 1, 8, 64, 64, 64, 2048, 0, 0, 0, 1, 2},
    {USB_VID_FIRST, USB_PID_DRIVER_2, 'E', 1, 80, 7, 8, 68, 64, 76, 3072, 1, 0, 0, 1, 2},
    {USB_VID_FIRST, USB_PID_MODEL_1, 'F', 1, 80, 35, 8, 68, 64, 76, 2048, 1, 0, 0, 1, 2},
    {USB_VID_FIRST, USB_PID_MODEL_21, 'G', 1, 80, 1, 8, 64, 64, 64, 2048, 0, 0, 0, 1, 2},
    {USB_VID_FIRST, USB_PID_MODEL_7, 'H', 80, 1023, 80, 5, 64, 64, 64, 1000, 0, 1, 0, 0, 4},
    {USB_VID_FIRST, USB_PID_MODEL_14, 'I', 216, 570, 216, 5, 102, 64, 73, 1000, 1, 1, 0, 0, 4},
    {USB_VID_FIRST, USB_PID_MODEL_8, 'J', 83, 1023, 83, 8, 64, 64, 64, 1000, 0, 1, 0, 0, 4},
    {USB_VID_FIRST, USB_PID_MODEL_15, 'K', 83, 1024, 83, 8, 102, 64, 73, 1000, 1, 1, 0, 0, 4},
    {USB_VID_FIRST, USB_PID_MODEL_24, 'L', 83, 1023, 83, 9, 64, 64, 64, 1000, 0, 1, 0, 1, 4},
    {USB_VID_FIRST, USB_PID_MODEL_22, 'M', 83, 1023, 83, 9, 64, 64, 64, 1000, 0, 1, 0, 0, 4},
    {USB_VID_FIRST, USB_PID_MODEL_25, 'N', 256, 1023, 256, 9, 107, 64, 79, 1000, 1, 1, 0, 1, 4},
    {USB_VID_FIRST, USB_PID_MODEL_9, 'O', 170, 600, 170, 5, 82, 64, 84, 1040, 1, 1, 0, 1, 2},
    {USB_VID_FIRST, USB_PID_MODEL_11, 'P', 1, 120, 1, 6, 64, 64, 69, 21600, 1, 1, 1, 1, 2},
    {USB_VID_FIRST, USB_PID_MODEL_12, 'Q', 1, 120, 1, 6, 64, 64, 64, 21600, 0, 1, 1, 1, 2},
    {USB_VID_FIRST, USB_PID_MODEL_13, 'R', 1, 120, 1, 6, 64, 64, 69, 21600, 1, 1, 1, 1, 2},
    {USB_VID_SECOND, USB_PID_MODEL_29, 'S', 1, 100, 1, 6, 50, 50, 50, 21600, 1, 0, 0, 1, 2},
    {USB_VID_THIRD, USB_PID_MODEL_34, 'T', 1, 100, 1, 6, 124, 64, 90, 21600, 1, 0, 1, 0, 2},
    {USB_VID_THIRD, USB_PID_MODEL_29, 'U', 1, 100, 1, 6, 124, 64, 90, 21600, 1, 0, 0, 0, 2},
    {USB_VID_THIRD, USB_PID_MODEL_33, 'V', 1, 100, 1, 6, 124, 64, 90, 21600, 1, 0, 0, 1, 2},
    {USB_VID_SECOND, USB_PID_MODEL_30, 'W', 6, 80, 1, 8, 64, 64, 64, 2048, 0, 0, 0, 1, 2},
    {USB_VID_SECOND, USB_PID_MODEL_32, 'X', 1, 100, 1, 6, 123, 64, 109, 21600, 1, 0, 0, 1, 2},
};
// clang-format on

TEST(SensiloProfiles, TablePerVendorAndProduct)
{
    for (const Row& r : kRows) {
        // Every row fails on the same source lines, so the trace adds the profile letter to tell
        // the rows apart.
        SCOPED_TRACE(std::string("profile ") + r.profile);
        EXPECT_EQ(char(SelectSensiloProfile(r.vendor, r.product)), r.profile);
        // A new device starts with a single gain entry, so the sizes below count the steps of this
        // row alone.
        CSensiloCamera d;
        // A failed ASSERT leaves the whole test, so the rows after it are not compared.
        ASSERT_TRUE(ApplySensiloProfile(SelectSensiloProfile(r.vendor, r.product), d));
        EXPECT_EQ(d.info.analogGainMin, r.gainMin);
        EXPECT_EQ(d.info.analogGainMax, r.gainMax);
        EXPECT_EQ(d.param.analogGain, r.initialGain);
        // Entry 0 exists before any profile is applied and the usable indices start at 1. Row A
        // appends 8 steps, which gives 9 entries and the index range 1..8.
        EXPECT_EQ(int(d.gainSteps.size()), 1 + r.stepCount);
        EXPECT_EQ(d.info.gainIndexMin, 1);
        EXPECT_EQ(d.info.gainIndexMax, r.stepCount);
        EXPECT_EQ(d.param.defaultGainRed, r.red);
        EXPECT_EQ(d.param.defaultGainGreen, r.green);
        EXPECT_EQ(d.param.defaultGainBlue, r.blue);
        EXPECT_EQ(d.info.exposureLimit, r.exposureLimit);
        EXPECT_EQ(d.info.isColor, r.isColor);
        // The monochrome option goes with colour cameras, so it shares the isColor column.
        EXPECT_EQ(d.info.hasMonochrome, r.isColor);
        EXPECT_EQ(d.info.hasLongExposure, r.longExposure);
        // With long exposure there are 100 steps behind entry 0; without it only entry 0 is there.
        EXPECT_EQ(int(d.exposureSteps.size()), r.longExposure ? 101 : 1);
        EXPECT_EQ(d.info.hasExtraResolution, r.extra);
        EXPECT_EQ(d.info.hasResolutionLock, r.lock);
        EXPECT_EQ(d.param.profileMode, r.mode);
    }
}

// Pairs that kRows does not list show that the vendor is ignored for the other products here:
// product 16 gives A under the second vendor too. Product 29 gives U for the third vendor and S
// for the others.
TEST(SensiloProfiles, TheProductChoosesAndTheVendorOnlyForProduct29)
{
    const struct {
        int vendor, product;
        SensiloProfileId profile;
    } cases[] = {
        {USB_VID_SECOND, USB_PID_MODEL_16, SensiloProfileId::A},
        {USB_VID_FIRST, USB_PID_MODEL_28, SensiloProfileId::T},
        {USB_VID_PENDRIC, USB_PID_MODEL_7, SensiloProfileId::H},
        {USB_VID_THIRD, USB_PID_MODEL_30, SensiloProfileId::W},
        {USB_VID_FIRST, USB_PID_MODEL_29, SensiloProfileId::S},
        {USB_VID_PENDRIC, USB_PID_MODEL_29, SensiloProfileId::S},
        {USB_VID_THIRD, USB_PID_MODEL_29, SensiloProfileId::U},
        {USB_VID_FIRST, 0x7777, SensiloProfileId::None},
        {USB_VID_FIRST, USB_PID_DRIVER_1, SensiloProfileId::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SelectSensiloProfile(c.vendor, c.product), c.profile) << std::hex << c.vendor << ":" << c.product;
    // Applying None must report failure, which is how a caller learns that no profile was found.
    CSensiloCamera d;
    EXPECT_FALSE(ApplySensiloProfile(SensiloProfileId::None, d));
}

// Spot checks of fields that have no column in kRows. The return value of ApplySensiloProfile is
// not looked at again, since the table loop already asserts it for these profiles.
TEST(SensiloProfiles, HdSetsAndValues)
{
    CSensiloCamera t;
    ApplySensiloProfile(SensiloProfileId::T, t);
    EXPECT_EQ(t.info.gammaMax, 63);
    EXPECT_EQ(t.info.gammaValueMax, 63);
    EXPECT_EQ(t.info.aeTargetMax, 15);
    EXPECT_EQ(t.info.gainRedMax, 99);
    EXPECT_EQ(t.info.hasBlackLevel, 0);
    EXPECT_EQ(t.info.hasFrameSpeed, 0);
    EXPECT_EQ(t.info.reservedFeature3, 1);
    EXPECT_EQ(t.param.gamma, 28);
    EXPECT_EQ(t.param.gainRed, 21);
    EXPECT_EQ(t.param.gainBlue, 28);
    EXPECT_EQ(t.param.denoise, 5);
    CSensiloCamera s;
    ApplySensiloProfile(SensiloProfileId::S, s);
    EXPECT_EQ(s.info.gammaMax, 3);
    EXPECT_EQ(s.info.reservedFeature3, 0);
    EXPECT_EQ(s.param.saturationValue, 8);
    CSensiloCamera x;
    ApplySensiloProfile(SensiloProfileId::X, x);
    EXPECT_EQ(x.param.saturation, 7);
    // The two saturation fields are set separately: X holds 7 in one and 8 in the other, so
    // neither is a copy of the other.
    EXPECT_EQ(x.param.saturationValue, 8);
    CSensiloCamera w;
    ApplySensiloProfile(SensiloProfileId::W, w);
    EXPECT_EQ(w.info.hasFluorescence, 1);
    EXPECT_EQ(w.info.hasDataWide16, 1);
    CSensiloCamera l;
    ApplySensiloProfile(SensiloProfileId::L, l);
    EXPECT_EQ(l.info.hasCooling, 1);
    EXPECT_EQ(l.info.hasBlackLevel, 1);
    EXPECT_EQ(l.info.reservedFeature1, 0);
}

// Pins single entries of the step tables, where the table loop compares only their sizes.
TEST(SensiloProfiles, StepTablesOfProfilesAAndH)
{
    CSensiloCamera a;
    ApplySensiloProfile(SensiloProfileId::A, a);
    EXPECT_EQ(a.AnalogGainToIndex(20), 2);
    EXPECT_EQ(a.IndexToAnalogGain(1), 1);
    // The last of the 8 steps gives 188, below the profile's analogGainMax of 214, so the top
    // index does not reach the limit.
    EXPECT_EQ(a.IndexToAnalogGain(8), 188);
    CSensiloCamera h;
    ApplySensiloProfile(SensiloProfileId::H, h);
    EXPECT_EQ(h.IndexToExposure(1), 1u);
    // Neighbouring steps may hold the same exposure: indices 1 and 2 both give 1, which is why the
    // value 2 maps to index 3 further down.
    EXPECT_EQ(h.IndexToExposure(2), 1u);
    EXPECT_EQ(h.IndexToExposure(100), 3161835u);
    EXPECT_EQ(h.ExposureToIndex(2), 3);
    EXPECT_EQ(h.ExposureToIndex(3600), 56);
}

using Binding = SensiloDeviceTest;

TEST_F(Binding, OpenEntryCopiesTheEntryAndAppliesItsProfileOnce)
{
    Bind("sensilo:16", 16, SENSOR_KIND_CMOS, USB_VID_FIRST, USB_PID_MODEL_16);
    // OpenEntry hands back the sensor kind of the entry it was given.
    EXPECT_EQ(kindReturned, SENSOR_KIND_CMOS);
    EXPECT_EQ(camera->deviceName, QString::fromStdString(dev));
    EXPECT_EQ(camera->info.sdkDeviceName, QString::fromStdString(dev));
    EXPECT_EQ(camera->info.modelId, 16);
    EXPECT_EQ(camera->info.productId, USB_PID_MODEL_16);
    EXPECT_EQ(camera->info.vendorId, 0);   // not taken over
    EXPECT_EQ(camera->info.displayName, QStringLiteral("Camera #1"));
    // One entry plus the 8 steps of profile A. Appending the profile a second time would leave 17.
    EXPECT_EQ(camera->gainSteps.size(), 9u);
}

TEST_F(Binding, AnUnknownProductBindsNoProfileAndAKnownOneOfAnotherVendorItsOwn)
{
    Bind("sensilo:0xA170:0x02FF", -1, SENSOR_KIND_NONE, USB_VID_FIRST, 0x02FF);
    EXPECT_EQ(kindReturned, SENSOR_KIND_NONE);
    EXPECT_EQ(camera->info.modelId, -1);
    // Without a profile only entry 0 remains, and the analogGainMax of 100 below is the value the
    // device had before.
    EXPECT_EQ(camera->gainSteps.size(), 1u);
    EXPECT_EQ(camera->info.analogGainMax, 100);
    // Product 16 of the second vendor, which the camera list does not classify:
    // the entry is unknown, the capabilities are product 16's.
    Bind("sensilo:0xA171:0x0210", -1, SENSOR_KIND_NONE, USB_VID_SECOND, USB_PID_MODEL_16);
    EXPECT_EQ(kindReturned, SENSOR_KIND_NONE);
    // Bind creates a new camera each time, so this is again 1 + 8 and nothing is left from the
    // first binding.
    EXPECT_EQ(camera->gainSteps.size(), 9u);
    EXPECT_EQ(camera->info.analogGainMin, 1);
    EXPECT_EQ(camera->info.analogGainMax, 214);
    EXPECT_EQ(camera->info.exposureLimit, 3000);
    EXPECT_EQ(camera->param.defaultGainRed, 97);
}

} // namespace
