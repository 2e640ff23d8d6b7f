// The Sensilo device against the recording SDK stand-in: stream, resolution lists,
// grab results and the exposure correction, exposure units, levels, mirrors, gains,
// ranges and defaults.
#include "SensiloTestSupport.h"

#include "SensiloCamera2.h"

#include <cmath>

namespace {

using Device = SensiloDeviceTest;

// An index past the end falls back to the last resolution: with four of them, 9 becomes 3. A
// second Resume on an open stream succeeds without touching the SDK, and so ignores its index.
TEST_F(Device, ResumeClampsTheIndexAndResumesOnce)
{
    Bind("sensilo:33", 33, SENSOR_KIND_HD, USB_VID_THIRD, USB_PID_MODEL_33);
    sdksim::SetCallLogging(true);
    ASSERT_EQ(camera->Resume(9), 1);   // four resolutions: the last one
    // The order is part of the check: the resolution is set before the stream resumes, and cooling
    // starts once it runs.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"GetResolutionCount()", "SetResolution(3)", "ResumeDevice()",
                                                  "SetCooled(1)"}));
    EXPECT_EQ(camera->active, 1);
    EXPECT_EQ(camera->Resume(0), 1);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(camera->Suspend(), 1);
    // Cooling goes off while the stream is still open, the reverse of the order in Resume.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetCooled(0)", "SuspendDevice()"}));
    EXPECT_EQ(camera->active, 0);
    EXPECT_EQ(camera->Resume(1), 1);
    EXPECT_TRUE(Has(Calls(), "SetResolution(1)"));
}

// A scripted failure hits one call and is then used up, which is why the plain Resume further down
// succeeds.
TEST_F(Device, ResumeFailures)
{
    Bind("sensilo:5", 5, SENSOR_KIND_CMOS, USB_VID_FIRST, USB_PID_MODEL_5);
    // Here the scripted value is the count itself: zero resolutions leave no index to clamp to, so
    // Resume gives up.
    sdksim::ScriptFailure(dev, "GetResolutionCount", 0);   // a camera listing no resolution
    EXPECT_EQ(camera->Resume(0), 0);
    sdksim::ScriptFailure(dev, "ResumeDevice", SDK_ERR_FAILED);
    EXPECT_EQ(camera->Resume(0), 0);
    EXPECT_EQ(camera->active, 0);
    EXPECT_EQ(camera->Init(nullptr, 0, nullptr, nullptr, 1), 0);   // the stream is not open
    ASSERT_EQ(camera->Resume(0), 1);
    sdksim::ScriptFailure(dev, "SuspendDevice", SDK_ERR_FAILED);
    EXPECT_EQ(camera->Suspend(), 0);
    // A refused suspend leaves the device marked as streaming, in step with the SDK.
    EXPECT_EQ(camera->active, 1);
}

// The two counts in the device's record are checked apart from the combo contents because they
// need not agree. Model 33 shows two capture entries with both counts at 4, while model 32 shows
// three with both at 2.
TEST_F(Device, ResolutionListsPerModel)
{
    struct Case {
        const char* spec;
        int model, kind, vendor, product;
        QStringList preview, capture;
        int resolutionCount, entryCount;
    };
    const Case cases[] = {
        {"sensilo:5", 5, SENSOR_KIND_CMOS, USB_VID_FIRST, USB_PID_MODEL_5, {"2592*1944", "1296*972", "648*486"},
         {"2592*1944", "1296*972", "648*486"}, 3, 3},
        {"sensilo:33", 33, SENSOR_KIND_HD, USB_VID_THIRD, USB_PID_MODEL_33, {"2304*1728"}, {"2304*1728", "4608*3456"},
         4, 4},
        {"sensilo:32", 32, SENSOR_KIND_HD, USB_VID_SECOND, USB_PID_MODEL_32, {"2304*1728", "4608*3456"},
         {"2304*1728", "4608*3456", "2304*1728-S"}, 2, 2},
        // Models 28, 29 and 34 capture at resolution 1; the extra entry names what it
        // writes: the 3264 x 1836 resize, or twice resolution 0.
        {"sensilo:28", 28, SENSOR_KIND_HD, USB_VID_THIRD, USB_PID_MODEL_28, {"1920X1080"}, {"3840X2160", "3264X1836"},
         2, 3},
        {"sensilo:34", 34, SENSOR_KIND_HD, USB_VID_THIRD, USB_PID_MODEL_34, {"1920X1080"}, {"3840X2160", "3264X1836"},
         2, 3},
        {"sensilo:29", 29, SENSOR_KIND_HD, USB_VID_THIRD, USB_PID_MODEL_29, {"2592*1932"}, {"2592*1944"}, 2, 2},
        {"sensilo:11", 11, SENSOR_KIND_CMOS, USB_VID_FIRST, USB_PID_MODEL_11, {"1360*1024", "680*512", "340*256"},
         {"1360*1024", "680*512", "340*256", "2720*2048"}, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        Bind(c.spec, c.model, c.kind, c.vendor, c.product);
        TestCombo preview, capture;
        // The second argument selects the list: 1 fills the preview entries, 0 the capture
        // entries. The device reaches the combo through its window handle alone.
        EXPECT_EQ(camera->RegisterResolution(preview.GetSafeHwnd(), 1), 1);
        EXPECT_EQ(camera->RegisterResolution(capture.GetSafeHwnd(), 0), 1);
        EXPECT_EQ(preview.items, c.preview);
        EXPECT_EQ(capture.items, c.capture);
        for (const QString& name : capture.items) EXPECT_FALSE(name.trimmed().isEmpty()) << "no blank entry";
        EXPECT_EQ(preview.selection, 0);
        EXPECT_EQ(camera->info.resolutionCount, c.resolutionCount);
        EXPECT_EQ(camera->info.resolutionEntryCount, c.entryCount);
    }
}

// The clock already set in the SDK is read into `frameSpeed`, while the combo selection stays at
// the first entry. The caller can't take the current speed from the selection.
TEST_F(Device, PixelClocksIntoTheCombo)
{
    Bind("sensilo:5", 5, SENSOR_KIND_CMOS, USB_VID_FIRST, USB_PID_MODEL_5);
    sensilo::SetPixelclock(2, dev.c_str());
    TestCombo combo;
    EXPECT_EQ(camera->RegisterPixelClock(combo.GetSafeHwnd()), 1);
    EXPECT_EQ(combo.items, (QStringList{"Low", "Normal", "High"}));
    EXPECT_EQ(combo.selection, 0);
    EXPECT_EQ(camera->param.frameSpeed, 2);
}

TEST_F(Device, GrabResultsMapToTheManagersCodes)
{
    Bind("sensilo:5", 5, SENSOR_KIND_CMOS, USB_VID_FIRST, USB_PID_MODEL_5);
    Start();
    std::vector<BYTE> buffer(Size(3));
    // The codes 7 and -1 have no meaning of their own to the manager and come out as GRAB_NONE, as
    // if nothing had arrived.
    sdksim::ScriptGrabResults(dev, {0, 1, 2, 5, -5, 7, -1});
    const int expected[] = {GRAB_FRAME, GRAB_FRAME_FLAGGED, GRAB_GUIDE_STEP, GRAB_FRAME_OTHER,
                            GRAB_READ_ERROR, GRAB_NONE, GRAB_NONE};
    // GrabFrame is called directly because GrabNext retries on GRAB_NONE and would swallow the
    // last two results.
    for (int e : expected) EXPECT_EQ(camera->GrabFrame(buffer.data()), e);
}

// A 200 x 100 eight-bit raw frame with a known histogram.
std::vector<BYTE> KnownRaw(const std::vector<std::pair<int, int>>& levelsAndCounts)
{
    // The header describes one byte per sample, so a row is 200 bytes and the pixels take 200 x
    // 100 = 20000.
    SdkFrameHeader h;
    h.width = 200;
    h.height = 100;
    h.bitsPerSample = 8;
    h.samplesPerPixel = 1;
    h.kind = SDK_FRAME_RAW_MONO;
    h.headerLength = SDK_FRAME_HEADER_BYTES;
    h.rowLength = 200;
    // The counts passed in must not add up to more than 20000, as the fill below does not check
    // for the end. Pixels left over stay at level 0 and count as black.
    std::vector<BYTE> raw(SDK_FRAME_HEADER_BYTES + 20000, 0);
    sdkframe::WriteHeader(raw.data(), h);
    std::size_t at = SDK_FRAME_HEADER_BYTES;
    for (const auto& [level, count] : levelsAndCounts)
        for (int i = 0; i < count; ++i) raw[at++] = BYTE(level);
    return raw;
}

// On a correction result the device builds a histogram of the frame it received, scales the
// exposure by it, resets the camera and reports GRAB_GUIDE_CORRECTED. The three frames cover a
// normal correction, one beyond the range and one that can't be computed.
TEST_F(Device, ExposureCorrectionFromAKnownHistogram)
{
    Bind("sensilo:21", 21, SENSOR_KIND_CMOS, USB_VID_FIRST, USB_PID_MODEL_21);
    Start();
    sensilo::SetExposure(10.f, dev.c_str());
    // T1 = 100, T2 = 5000: the clip level is 250 (150 samples at or above it), and the
    // mean over 250 and 200 (6100 samples) is 200: 10 ms x 150 / 200 = 7.5 ms.
    sdksim::FeedFrames(dev, {KnownRaw({{255, 50}, {250, 100}, {200, 6000}, {50, 13850}})});
    sdksim::ScriptGrabResults(dev, {SDK_RAW_CORRECT_EXPOSURE});
    sdksim::SetCallLogging(true);
    std::vector<BYTE> buffer(Size());
    EXPECT_EQ(camera->GrabFrame(buffer.data()), GRAB_GUIDE_CORRECTED);
    const auto log = Calls();
    // The mean is cut to a whole number: 1225000 / 6100 = 200.8 becomes 200. Dividing by the uncut
    // mean would send about 7.47 and miss this entry.
    EXPECT_TRUE(Has(log, "SetExposure(7.5)"));
    EXPECT_TRUE(Has(log, "ResetDevice()"));
    EXPECT_FLOAT_EQ(sensilo::GetExposure(dev.c_str()), 7.5f);

    // A dark frame asks for more than the camera can do: the correction stays in range.
    sdksim::FeedFrames(dev, {KnownRaw({{1, 20000}})});
    sdksim::ScriptGrabResults(dev, {SDK_RAW_CORRECT_EXPOSURE});
    // By the same rule this asks for 1500 x 150 / 1 = 225000 ms. The limit is kept in microseconds
    // and the SDK works in milliseconds, hence the division by 1000 below.
    sensilo::SetExposure(1500.f, dev.c_str());
    EXPECT_EQ(camera->GrabFrame(buffer.data()), GRAB_GUIDE_CORRECTED);
    EXPECT_FLOAT_EQ(sensilo::GetExposure(dev.c_str()), float(camera->info.exposureMaxUs) / 1000.f);

    // An all-black frame has no mean: the exposure is left alone.
    sdksim::FeedFrames(dev, {KnownRaw({{0, 20000}})});
    sdksim::ScriptGrabResults(dev, {SDK_RAW_CORRECT_EXPOSURE});
    sensilo::SetExposure(20.f, dev.c_str());
    // The test's own SetExposure(20) may be in the log, so it is cleared before looking for one
    // made by the device.
    sdksim::ClearCallLog();
    // The result is still GRAB_GUIDE_CORRECTED, so this code alone does not tell the manager that
    // the exposure changed.
    EXPECT_EQ(camera->GrabFrame(buffer.data()), GRAB_GUIDE_CORRECTED);
    EXPECT_FALSE(Has(Calls(), "SetExposure(20)"));
    EXPECT_FLOAT_EQ(sensilo::GetExposure(dev.c_str()), 20.f);
}

TEST_F(Device, ExposureRoundTripsWithoutCreep)
{
    Bind("sensilo:5", 5, SENSOR_KIND_CMOS, USB_VID_FIRST, USB_PID_MODEL_5);
    Start();
    // With a step of zero the round trip would hold trivially and prove nothing.
    ASSERT_GT(camera->info.exposureStepMs, 0.f);
    sdksim::SetCallLogging(true);
    ASSERT_EQ(camera->SetExposureTime(10000), 1);
    EXPECT_TRUE(Has(Calls(), "SetExposure(10.01)"));   // the step is added on the way in
    // Reading must take off the step that writing added. Otherwise each round would gain 10 us,
    // and ten rounds would turn 10000 into 10100.
    for (int i = 0; i < 10; ++i) {
        std::int64_t us = 0;
        ASSERT_EQ(camera->GetExposureTime(&us), 1);
        EXPECT_EQ(us, 10000);
        camera->SetExposureTime(us);
    }
    sdksim::ScriptFailure(dev, "SetExposure", SDK_ERR_FAILED);
    EXPECT_EQ(camera->SetExposureTime(5000), 0);
}

// On this HD camera 10000 us reaches the SDK as exactly 10 ms, so reading must not subtract a step
// either.
TEST_F(Device, HdExposureHasNoStep)
{
    Bind("sensilo:29", 29, SENSOR_KIND_HD, USB_VID_THIRD, USB_PID_MODEL_29);
    Start();
    sdksim::SetCallLogging(true);
    camera->SetExposureTime(10000);
    EXPECT_TRUE(Has(Calls(), "SetExposure(10)"));
    std::int64_t us = 0;
    camera->GetExposureTime(&us);
    EXPECT_EQ(us, 10000);
}

// Pins the level codes: -4 for a bad pair or null pointer, -5 for a channel outside 0 to 3, -8 for
// a manual change while automatic levels are on, and 0 when the SDK refuses.
TEST_F(Device, LevelErrorCodesAndStores)
{
    Bind("sensilo:5", 5, SENSOR_KIND_CMOS, USB_VID_FIRST, USB_PID_MODEL_5);
    int low = -1, high = -1;
    // Values are clamped before they are compared: 300 becomes 255, and equal levels are accepted.
    // Comparing first would refuse the pair, as it does 10 and 5 below.
    EXPECT_EQ(camera->SetLevelsValues(300, 255, 0), 1);
    camera->GetLevelsValues(&low, &high, 0);
    EXPECT_EQ(low, 255);
    EXPECT_EQ(high, 255);
    EXPECT_EQ(camera->SetLevelsValues(10, 5, 0), -4);
    EXPECT_EQ(camera->SetLevelsValues(10, 50, 4), -5);
    EXPECT_EQ(camera->GetLevelsValues(&low, &high, -1), -5);
    sdksim::SetCallLogging(true);
    // Channel 3 stands for all three colours: the pair goes to SDK channels 0, 1 and 2 and is
    // stored under 3.
    EXPECT_EQ(camera->SetLevelsValues(20, 200, 3), 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetStretchEx(20,200,0,0)", "SetStretchEx(20,200,0,1)",
                                                  "SetStretchEx(20,200,0,2)"}));
    camera->GetLevelsValues(&low, &high, 3);
    EXPECT_EQ(low, 20);
    EXPECT_EQ(high, 200);
    sdksim::ScriptFailure(dev, "SetStretchEx", SDK_ERR_FAILED);
    EXPECT_EQ(camera->SetLevelsValues(30, 100, 1), 0);
    camera->GetLevelsValues(&low, &high, 1);
    // Channel 1 also does not show the 20 sent to it through channel 3, because the device keeps a
    // stored pair per channel.
    EXPECT_EQ(low, 0);   // nothing stored when the SDK refused
    ASSERT_EQ(camera->SetAutoLevelsState(1, 1), 1);
    int on = 0;
    camera->GetAutoLevelsState(&on, 1);
    EXPECT_EQ(on, 1);
    // The automatic state is set on channel 1 and blocks a manual pair on that channel.
    EXPECT_EQ(camera->SetLevelsValues(30, 100, 1), -8);
    EXPECT_EQ(camera->GetLevelsCounts(nullptr), -4);
    EXPECT_EQ(camera->SetShowChannel(4), -5);
}

// Index 0 is the horizontal mirror and 1 the vertical one; other indices give -5.
TEST_F(Device, MirrorsUseTheFlipBits)
{
    Bind("sensilo:5", 5, SENSOR_KIND_CMOS, USB_VID_FIRST, USB_PID_MODEL_5);
    int on = -1;
    EXPECT_EQ(camera->SetMirror(1, 1), 1);
    EXPECT_EQ(sensilo::GetFlip(dev.c_str()), SDK_FLIP_VERTICAL);
    EXPECT_EQ(camera->GetMirror(1, &on), 1);
    // The getter returns the flip bit itself, 2 for vertical and 1 for horizontal, so callers must
    // test for non-zero and not for 1.
    EXPECT_EQ(on, 2);
    camera->SetMirror(0, 1);
    camera->GetMirror(0, &on);
    EXPECT_EQ(on, 1);
    // Clearing one mirror must leave the other's bit in place, as both share one flip value in the
    // SDK.
    camera->SetMirror(1, 0);
    EXPECT_EQ(sensilo::GetFlip(dev.c_str()), SDK_FLIP_HORIZONTAL);
    EXPECT_EQ(camera->SetMirror(2, 1), -5);
    EXPECT_EQ(camera->GetMirror(-1, &on), -5);
}

TEST_F(Device, GainsAndGammaReachTheSdk)
{
    Bind("sensilo:5", 5, SENSOR_KIND_CMOS, USB_VID_FIRST, USB_PID_MODEL_5);
    sdksim::SetCallLogging(true);
    camera->SetGain(70, 64, 80);
    // The device takes red, green, blue, but the SDK call takes blue first. Passing the arguments
    // straight through would swap red and blue.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetChannelGain(80,64,70)"}));
    int r = 0, g = 0, b = 0;
    EXPECT_EQ(camera->GetGain(&r, &g, &b), 1);
    EXPECT_EQ(r, 70);
    EXPECT_EQ(b, 80);
    sdksim::ClearCallLog();
    // The whole-picture gamma is written to all three channels. Reading channel 3 then asks SDK
    // channel 1 alone, which is enough while the three agree.
    camera->SetGamma(120);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetGammaEx(120,0)", "SetGammaEx(120,1)", "SetGammaEx(120,2)"}));
    int v = 0;
    camera->GetGammaEx(&v, 3);
    EXPECT_EQ(v, 120);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"GetGammaEx(1)"}));
    BYTE whole = 0;
    camera->GetGamma(&whole);
    EXPECT_EQ(whole, 120) << "the gamma reads back where it was written";
    sdksim::ClearCallLog();
    // A bad channel is turned away before the SDK is reached, so the next log check holds nothing
    // from this call.
    EXPECT_EQ(camera->SetGammaEx(1, 4), -5);
    camera->SetABBState();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetChannelGain(59,64,97)"}));   // profile B's defaults
    // 0x10014 reaches the SDK as 0x14, which is 20: the bit above the low word is dropped. The
    // range is asked for before the gain is set.
    camera->SetAnalogGain(0x10014);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"GetAnaloggainRange()", "SetAnaloggain(20)"}));
}

// Writing passes 2 through unchanged, but reading replaces it with 100, so an out-of-range gamma
// does not survive a round trip through the device.
TEST_F(Device, HdGammaOutsideItsRangeReadsAsNeutral)
{
    Bind("sensilo:29", 29, SENSOR_KIND_HD, USB_VID_THIRD, USB_PID_MODEL_29);
    camera->SetGammaEx(2, 0);
    EXPECT_EQ(sensilo::GetGamma(dev.c_str()), 2);
    int v = 0;
    EXPECT_EQ(camera->GetGammaEx(&v, 0), 1);
    EXPECT_EQ(v, 100);
}

TEST_F(Device, AreaLevelsAndWhiteBalance)
{
    Bind("sensilo:5", 5, SENSOR_KIND_CMOS, USB_VID_FIRST, USB_PID_MODEL_5);
    Start();
    std::vector<BYTE> raw(Size()), frame(Size(3));
    ASSERT_EQ(GrabNext(raw), GRAB_FRAME);
    // Decoded for capture and without a dye, the frame keeps the SDK's layout, which lets the same
    // buffer go to the SDK's intensity call below.
    ASSERT_EQ(camera->Decode(raw.data(), frame.data(), 0, 0, 0, view), 1);
    float o0 = 0, o1 = 0, o2 = 0, o3 = 0;
    // Left and right are both 10, so the area has no width. It is refused with -4, like a null
    // frame.
    const RECT empty{10, 10, 10, 20};
    EXPECT_EQ(camera->CalcAreaLevels(frame.data(), &empty, &o0, &o1, &o2, &o3), -4);
    EXPECT_EQ(camera->CalcAreaLevels(nullptr, &empty, &o0, &o1, &o2, &o3), -4);
    const RECT area{100, 100, 300, 200};
    ASSERT_EQ(camera->CalcAreaLevels(frame.data(), &area, &o0, &o1, &o2, &o3), 1);
    float all = 0, c2 = 0, largest = 0, c1 = 0, c0 = 0;
    // The SDK takes a corner and a size where the device takes edges: 100, 100, 300, 200 becomes a
    // 200 x 100 area at 100, 100.
    sensilo::GetImageIntensity(frame.data(), 100, 100, 200, 100, &all, &c2, &largest, &c1, &c0, dev.c_str());
    EXPECT_FLOAT_EQ(o0, all);
    EXPECT_FLOAT_EQ(o1, c2);
    EXPECT_FLOAT_EQ(o2, c1);   // the fourth SDK output, not the third
    EXPECT_FLOAT_EQ(o3, c0);
    EXPECT_EQ(camera->CalcWhiteBalance(frame.data(), &area), 1);
    BYTE mode = 1;
    // Without an area, the first argument is read as a mode byte and not as a frame; 1 turns
    // automatic white balance on.
    EXPECT_EQ(camera->CalcWhiteBalance(&mode, nullptr), 1);
    int awb = 0;
    camera->GetAWBState(&awb);
    EXPECT_EQ(awb, 1);
    sdksim::ScriptFailure(dev, "CalcWhiteBalance", SDK_ERR_FAILED);
    EXPECT_EQ(camera->CalcWhiteBalance(nullptr, nullptr), -8);
}

TEST_F(Device, InitReadsRangesAndNeedsTheStream)
{
    Bind("sensilo:5", 5, SENSOR_KIND_CMOS, USB_VID_FIRST, USB_PID_MODEL_5);
    EXPECT_EQ(camera->Init(nullptr, 0, nullptr, nullptr, 1), 0);
    camera->Resume(0);
    // One range the SDK can't supply does not fail Init, so the other ranges must still be filled
    // in.
    sdksim::ScriptFailure(dev, "GetSharpnessRange", SDK_ERR_FAILED);
    EXPECT_EQ(camera->Init(nullptr, 0, nullptr, nullptr, 1), 1);
    EXPECT_EQ(camera->info.gainBlueMax, 255);
    EXPECT_EQ(camera->info.gainGreenMin, 1);
    EXPECT_EQ(camera->info.exposureMinUs, 100);
    EXPECT_EQ(camera->info.exposureMaxUs, 2000000);
    EXPECT_EQ(camera->info.sharpnessMax, 10);   // the failed range call kept the value
    EXPECT_EQ(camera->UnInit(), 1);
}

// The last argument chooses the normal range (0) or the long one (1). Results go both to the
// caller's record and to the device's own, and the long range caps the caller's copy alone.
TEST_F(Device, ExposureRangeCapsForCcdAndModel13)
{
    Bind("sensilo:7", 7, SENSOR_KIND_CCD, USB_VID_FIRST, USB_PID_MODEL_7);
    CameraInfo out;
    // The caller supplies its control's top position, and the long-range call below must leave it
    // at 100.
    out.exposureValueMax = 100;
    ASSERT_EQ(camera->GetExposureRange(&out, 0), 1);
    EXPECT_EQ(out.exposureMaxUs, 2000000);
    EXPECT_EQ(camera->info.exposureMaxUs, 2000000);
    CameraInfo longOut;
    longOut.exposureValueMax = 100;
    ASSERT_EQ(camera->GetExposureRange(&longOut, 1), 1);
    EXPECT_EQ(longOut.exposureMaxUs, 3161835000LL);
    EXPECT_EQ(longOut.exposureValueMax, 100);
    EXPECT_EQ(camera->info.exposureMaxUs, 3600000000LL);   // the device's own record is not capped

    Bind("sensilo:13", 13, SENSOR_KIND_CMOS, USB_VID_FIRST, USB_PID_MODEL_13);
    // A gain of 90 lies above what model 13 allows in either range, so the long-range call has to
    // lower it to 53 and send that to the SDK.
    camera->param.analogGain = 90;
    ASSERT_EQ(camera->GetExposureRange(&out, 0), 1);
    EXPECT_EQ(out.exposureMaxUs, 793000);
    EXPECT_EQ(out.analogGainMax, 50);
    EXPECT_EQ(camera->info.gainValueMax, 50);
    sdksim::SetCallLogging(true);
    ASSERT_EQ(camera->GetExposureRange(&out, 1), 1);
    EXPECT_EQ(camera->param.analogGain, 53);
    EXPECT_TRUE(Has(Calls(), "SetAnaloggain(53)"));
    sdksim::ScriptFailure(dev, "GetExposureRange", SDK_ERR_FAILED);
    EXPECT_EQ(camera->GetExposureRange(&out, 0), 0);
}

// Mode 1 loads the exposure group, mode 0 the colour group, and mode 3 neither.
TEST_F(Device, DefaultParameterGroups)
{
    Bind("sensilo:5", 5, SENSOR_KIND_CMOS, USB_VID_FIRST, USB_PID_MODEL_5);
    CameraParameter p;
    // 77 and 55 differ from the defaults, so a field left alone can be told from one that was
    // reloaded.
    p.aeTarget = 77;
    p.gamma = 55;
    EXPECT_EQ(camera->LoadDefaultParameter(&p, 3), 1);
    EXPECT_EQ(p.aeTarget, 77);   // mode 3 changes nothing
    camera->LoadDefaultParameter(&p, 1);
    EXPECT_EQ(p.analogGain, 20);
    EXPECT_EQ(p.aeTarget, 100);
    EXPECT_EQ(p.frameSpeed, 1);
    EXPECT_EQ(p.gamma, 55);   // the colour group is untouched
    camera->LoadDefaultParameter(&p, 0);
    EXPECT_EQ(p.gamma, 100);
    EXPECT_EQ(p.contrast, 128);
    EXPECT_EQ(p.gainRed, 64);
    EXPECT_EQ(p.denoise, 5);
    EXPECT_EQ(p.sharpness, 3);

    Bind("sensilo:29", 29, SENSOR_KIND_HD, USB_VID_THIRD, USB_PID_MODEL_29);
    CameraParameter hd;
    camera->LoadDefaultParameter(&hd, 1);
    EXPECT_EQ(hd.aeState, 1);
    EXPECT_EQ(hd.aeTarget, 12);
    EXPECT_EQ(hd.frameSpeed, 0);
    camera->LoadDefaultParameter(&hd, 0);
    // On this HD camera the colour group also writes the exposure target, replacing the 12 from
    // mode 1 with 10. The value left depends on which group is loaded last.
    EXPECT_EQ(hd.aeTarget, 10);
    EXPECT_EQ(hd.gamma, 28);
    EXPECT_EQ(hd.gainRed, 21);
    EXPECT_EQ(hd.gainBlue, 28);
    EXPECT_EQ(camera->LoadDefaultParameter(nullptr, 1), -4);

    Bind("sensilo:7", 7, SENSOR_KIND_CCD, USB_VID_FIRST, USB_PID_MODEL_7);
    CameraParameter ccd;
    camera->LoadDefaultParameter(&ccd, 1);
    EXPECT_EQ(ccd.analogGain, 256);
}

TEST_F(Device, ResolutionAndSlotsPassTheSdkStatus)
{
    Bind("sensilo:5", 5, SENSOR_KIND_CMOS, USB_VID_FIRST, USB_PID_MODEL_5);
    EXPECT_EQ(camera->SetResolution(2), 1);
    BYTE index = 0;
    camera->GetResolution(&index);
    EXPECT_EQ(index, 2);
    // Unlike Resume, SetResolution does not clamp: an index past the camera's three resolutions is
    // refused with 0.
    EXPECT_EQ(camera->SetResolution(7), 0);
    EXPECT_EQ(camera->SaveParameter(4), 1);
    BYTE slot = 0;
    camera->GetCurrentParameterTeam(&slot);
    EXPECT_EQ(slot, 4);
    EXPECT_EQ(camera->ReadParameter(30), 0);
    EXPECT_EQ(camera->FluorescenceGuide(3, 1), -5);
    EXPECT_EQ(camera->FluorescenceGuide(1, 1), 1);
    // Starts at a value other than the expected 0, so the check shows that the getter wrote it.
    int filter = 7;
    EXPECT_EQ(camera->GetFilter(&filter), 1);
    EXPECT_EQ(filter, 0);
    float t = 0;
    EXPECT_EQ(camera->GetTemperature(&t), 1);
    EXPECT_EQ(camera->SetDataWide(1), 1);
    int wide = 0;
    camera->GetDataWide(&wide);
    EXPECT_EQ(wide, 1);
}

TEST_F(Device, RestartLongExposureNeedsBothResets)
{
    Bind("sensilo:7", 7, SENSOR_KIND_CCD, USB_VID_FIRST, USB_PID_MODEL_7);
    EXPECT_EQ(camera->RestartLongExposure(0), 1);
    // A failed ResetDevice must fail the whole restart, even though the same call succeeded just
    // before.
    sdksim::ScriptFailure(dev, "ResetDevice", SDK_ERR_FAILED);
    EXPECT_EQ(camera->RestartLongExposure(0), 0);
}

// The file type goes to the SDK as a format number, 2 for TIFF and 8 for JPEG, and must be set
// before the save. The path is passed on without an extension.
TEST_F(Device, CaptureFileWritesThroughTheSdk)
{
    Bind("sensilo:5", 5, SENSOR_KIND_CMOS, USB_VID_FIRST, USB_PID_MODEL_5);
    Start();
    sdksim::SetCallLogging(true);
    const QString base = QStringLiteral("/tmp/never-written");
    EXPECT_EQ(camera->CaptureFile(base, CAPTURE_FILE_TIFF, 1), 1);
    const auto log = Calls();
    // Exactly two entries: the capture makes no other logged SDK call.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "SetImageFormat(2)");
    EXPECT_EQ(log[1], "SaveImage(/tmp/never-written,1)");
    sdksim::ScriptFailure(dev, "SaveImage", SDK_ERR_FAILED);
    EXPECT_EQ(camera->CaptureFile(base, CAPTURE_FILE_JPEG, 0), 0);
    EXPECT_TRUE(Has(Calls(), "SetImageFormat(8)"));
}

// OpenEntry accepts the models 32 and 30 of the second vendor and returns its camera type. Another
// product gives 0 and leaves the model id at -1, so the caller can try a different device class.
TEST_F(Device, SecondVariantKnowsTwoProducts)
{
    Bind("sensilo:32", 32, SENSOR_KIND_HD, USB_VID_SECOND, USB_PID_MODEL_32);
    CSensiloCamera2 second;
    EXPECT_EQ(second.OpenEntry(Entry(32, SENSOR_KIND_HD, USB_VID_SECOND, USB_PID_MODEL_32, dev.c_str())),
              CAMERA_TYPE_SENSILO_B);
    EXPECT_EQ(second.param.saturation, 7);   // profile X
    CSensiloCamera2 mono;
    // The name "x" is not the simulated camera's, yet the entry opens: colour and depth support
    // follow from the ids in the entry.
    EXPECT_EQ(mono.OpenEntry(Entry(30, SENSOR_KIND_CMOS, USB_VID_SECOND, USB_PID_MODEL_30, "x")), CAMERA_TYPE_SENSILO_B);
    EXPECT_EQ(mono.info.isColor, 0);
    EXPECT_EQ(mono.info.hasDataWide16, 1);
    CSensiloCamera2 other;
    EXPECT_EQ(other.OpenEntry(Entry(5, SENSOR_KIND_CMOS, USB_VID_FIRST, USB_PID_MODEL_5, "y")), 0);
    EXPECT_EQ(other.info.modelId, -1);
}

} // namespace
