// Settings the SDKs keep and how they show in frames: white balance, levels,
// cooling, configuration slots, flat field, defect correction, auto exposure.
#include "SimTestSupport.h"

#include "sdk/UsbIds.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

// Runs simulated cameras through the SDK calls and checks the outcome by reading settings back, by
// measuring frames, or both. Every test calls Use, which rebuilds the simulation from a camera
// spec and starts both SDKs, before it asks for device names by index. Where images matter, Grab
// resumes a camera and waits for a raw frame, Decode turns it into an image, and a mean or an
// intensity ratio is compared before and after a change. The settings live behind the SDK
// functions rather than in the fixture, so each call in a test builds on the calls before it.
class Settings : public SimTest {};

// Mean per decoded channel (b, g, r) of an 8-bit colour frame.
void ChannelMeans(const std::vector<std::uint8_t>& f, double m[3])
{
    // The buffer must hold the header plus three bytes per pixel. Sample k of pixel i sits at
    // headerLength + 3 * i + k, so the red value of pixel 2 is at headerLength + 8.
    const SdkFrameHeader h = sdkframe::ReadHeader(f.data());
    double s[3] = {0, 0, 0};
    // Widening width first makes the whole product a size_t. A frame with no pixels would make the
    // divisions below 0 / 0.
    const std::size_t n = std::size_t(h.width) * h.height;
    for (std::size_t i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) s[k] += f[h.headerLength + 3 * i + std::size_t(k)];
    for (int k = 0; k < 3; ++k) m[k] = s[k] / double(n);
}

TEST_F(Settings, OnePushWhiteBalanceNeutralisesACast)
{
    Use("sensilo:5");
    const char* dev = sensilo::DeviceName(0);
    ASSERT_EQ(sensilo::SetChannelGain(40, 64, 120, dev), SDK_OK);   // blue, green, red
    double before[3];
    ChannelMeans(Decode(dev, Grab(dev)), before);
    // Proves the cast is really there, red well above blue; without it the small differences
    // checked later could pass with no balancing at all.
    EXPECT_GT(before[2] - before[0], 30.0);
    // The balance is computed from a raw frame taken while the uneven gains still apply, not from
    // a decoded one.
    const auto raw = Grab(dev);
    ASSERT_EQ(sensilo::CalcWhiteBalance(raw.data(), nullptr, dev), SDK_OK);
    double after[3];
    ChannelMeans(Decode(dev, Grab(dev)), after);
    EXPECT_LT(std::abs(after[2] - after[0]), 8.0);
    EXPECT_LT(std::abs(after[1] - after[0]), 8.0);
    int b = 0, g = 0, r = 0;
    ASSERT_EQ(sensilo::GetChannelGain(&b, &g, &r, dev), SDK_OK);
    // Green still has the gain set at the start, so the balance was reached by moving blue and red
    // around it.
    EXPECT_EQ(g, 64);
}

TEST_F(Settings, WhiteBalanceModeByteSwitchesContinuousBalance)
{
    Use("sensilo:29");
    const char* dev = sensilo::DeviceName(0);
    // Here the first argument points to a single mode byte instead of a raw frame; a null pointer,
    // further down, switches the mode off.
    const std::uint8_t on = 1;
    // Starts at a value that is neither 0 nor 1, so a getter that writes nothing is noticed.
    std::uint8_t state = 9;
    ASSERT_EQ(sensilo::CalcWhiteBalance(&on, nullptr, dev), SDK_OK);
    ASSERT_EQ(sensilo::GetWhiteBalanceState(&state, dev), SDK_OK);
    EXPECT_EQ(state, 1);
    sensilo::SetChannelGain(20, 50, 90, dev);
    // Continuous balance gets thirty grabbed and decoded frames to work the new cast out before
    // the means are measured.
    for (int i = 0; i < 30; ++i) Decode(dev, Grab(dev));
    double m[3];
    ChannelMeans(Decode(dev, Grab(dev)), m);
    EXPECT_LT(std::abs(m[2] - m[0]), 10.0);
    ASSERT_EQ(sensilo::CalcWhiteBalance(nullptr, nullptr, dev), SDK_OK);
    sensilo::GetWhiteBalanceState(&state, dev);
    EXPECT_EQ(state, 0);
}

TEST_F(Settings, StretchLevelsAndTheirLimits)
{
    Use("sensilo:5");
    const char* dev = sensilo::DeviceName(0);
    int low = -1, high = -1, autoState = -1;
    // A low level above the high one is refused, and so is channel 3 in the next call; the
    // channels used here are 0 to 2.
    EXPECT_EQ(sensilo::SetStretchEx(200, 100, 0, 0, dev), SDK_ERR_ARGUMENT);
    EXPECT_EQ(sensilo::SetStretchEx(0, 255, 0, 3, dev), SDK_ERR_ARGUMENT);
    // A high level past the end is accepted and clamped, 300 becoming 255, unlike the reversed
    // pair above, which is refused.
    ASSERT_EQ(sensilo::SetStretchEx(50, 300, 0, 1, dev), SDK_OK);
    ASSERT_EQ(sensilo::GetStretchEx(&low, &high, &autoState, 1, dev), SDK_OK);
    EXPECT_EQ(low, 50);
    EXPECT_EQ(high, 255);
    EXPECT_EQ(autoState, 0);
    // A raised low level darkens that channel only.
    double plain[3], stretched[3];
    // Puts channel 1 back to the full range, since the 50 to 255 set above would otherwise distort
    // the baseline.
    sensilo::SetStretchEx(0, 255, 0, 1, dev);
    ChannelMeans(Decode(dev, Grab(dev)), plain);
    sensilo::SetStretchEx(100, 255, 0, 1, dev);
    ChannelMeans(Decode(dev, Grab(dev)), stretched);
    EXPECT_LT(stretched[1], plain[1] - 20);
    // Blue comes from a separate frame, so it may differ slightly, but not by the drop of more
    // than 20 expected in green.
    EXPECT_NEAR(stretched[0], plain[0], 3);
    ASSERT_EQ(sensilo::SetStretchEx(0, 0, 1, 2, dev), SDK_OK);
    sensilo::SetHistogramState(1, dev);
    // A frame has to be decoded before the levels are read back: the checks look for levels found
    // from an image, not the 0 and 0 passed in.
    Decode(dev, Grab(dev));
    sensilo::GetStretchEx(&low, &high, &autoState, 2, dev);
    EXPECT_EQ(autoState, 1);
    EXPECT_GT(low, 0);   // automatic levels moved in from the ends
    EXPECT_LT(high, 255);
}

TEST_F(Settings, CoolingFollowsTheInjectedClock)
{
    Use("sensilo:17,sensilo:5");
    // Time moves only when the test adds to this value, so no real waiting is needed. The atomic
    // allows the clock callback to read it from another thread.
    std::atomic<std::int64_t> now{1000};
    sdksim::SetClock([&] { return now.load(); });
    const char* cooled = sensilo::DeviceName(0);
    const char* plain = sensilo::DeviceName(1);
    float t = 0;
    ASSERT_EQ(sensilo::GetTemperature(&t, cooled), SDK_OK);
    EXPECT_FLOAT_EQ(t, 25.f);
    ASSERT_EQ(sensilo::SetCooled(1, cooled), SDK_OK);
    // The result is deliberately left open; what counts is that the temperature of this camera
    // stays put below.
    sensilo::SetCooled(1, plain);
    now += 120000;
    sensilo::GetTemperature(&t, cooled);
    EXPECT_LT(t, -9.f);
    sensilo::GetTemperature(&t, plain);
    EXPECT_FLOAT_EQ(t, 25.f);   // no cooler in this model
    std::uint8_t on = 0;
    ASSERT_EQ(sensilo::GetCooled(&on, cooled), SDK_OK);
    EXPECT_EQ(on, 1);
    sensilo::SetCooled(0, cooled);
    // A sixth of the cooling time. The two bounds place the sensor part of the way back, which
    // rules out both staying cold and jumping straight to 25.
    now += 20000;
    sensilo::GetTemperature(&t, cooled);
    EXPECT_GT(t, 10.f);
    EXPECT_LT(t, 25.f);
}

TEST_F(Settings, ConfigurationSlotsRestoreSettings)
{
    Use("sensilo:5");
    const char* dev = sensilo::DeviceName(0);
    sensilo::SetContrast(150, dev);
    ASSERT_EQ(sensilo::SaveConfiguration(3, dev), SDK_OK);
    // Overwrites the saved 150, so a load that did nothing would leave 90 and be caught.
    sensilo::SetContrast(90, dev);
    sensilo::SetResolution(2, dev);
    ASSERT_EQ(sensilo::LoadConfiguration(3, dev), SDK_OK);
    EXPECT_EQ(sensilo::GetContrast(dev), 150);
    EXPECT_EQ(sensilo::GetResolution(dev), 2);   // slots never switch the stream
    EXPECT_EQ(sensilo::GetCurrentConfiguration(dev), 3);
    EXPECT_EQ(sensilo::SaveConfiguration(21, dev), SDK_OK) << "slot 21 keeps the state at shutdown";
    // 21 is the highest slot accepted; the next number is an argument error.
    EXPECT_EQ(sensilo::SaveConfiguration(22, dev), SDK_ERR_ARGUMENT);
}

TEST_F(Settings, ConfigurationSlotsOutliveTheCameraObject)
{
    // Every family keeps its slots per device name, as a camera keeps them in its own
    // memory: a re-created simulation (a program restart) finds them.
    Use("sensilo:5,pendric:27,sensilo:5");
    // The names are copied into strings because they are used again after the SDKs have been shut
    // down and restarted. Both Sensilo cameras are the same model, so only the name can keep their
    // slots apart.
    const std::string first = sensilo::DeviceName(0), second = sensilo::DeviceName(1);
    const std::string hd = pendric::HdDeviceName(0);
    ASSERT_NE(first, second);
    sensilo::SetAnaloggain(88, first.c_str());
    ASSERT_EQ(sensilo::SaveConfiguration(4, first.c_str()), SDK_OK);
    sensilo::SetAnaloggain(12, first.c_str());
    // Slot 21 is stored after slot 4, which leaves 12 as the live gain and 21 as the current slot
    // when the camera goes away.
    ASSERT_EQ(sensilo::SaveConfiguration(21, first.c_str()), SDK_OK);
    sensilo::SetAnaloggain(7, second.c_str());
    ASSERT_EQ(sensilo::SaveConfiguration(4, second.c_str()), SDK_OK);
    pendric::HdSetContrast(13, hd.c_str());
    ASSERT_EQ(pendric::HdSaveConfiguration(21, hd.c_str()), SDK_OK);

    sensilo::ExitDevice();
    pendric::HdExitDevice();
    // The same spec in the same order, so that the saved names find their cameras again. Use also
    // resets the simulation, and the slots must survive that too.
    Use("sensilo:5,pendric:27,sensilo:5");
    // Not finding 12 shows that slot 21 is not loaded by itself; the number of the current slot is
    // remembered, its settings wait for LoadConfiguration.
    EXPECT_NE(sensilo::GetAnaloggain(first.c_str()), 12) << "a fresh camera object";
    EXPECT_EQ(sensilo::GetCurrentConfiguration(first.c_str()), 21) << "the slot last stored";
    ASSERT_EQ(sensilo::LoadConfiguration(4, first.c_str()), SDK_OK);
    EXPECT_EQ(sensilo::GetAnaloggain(first.c_str()), 88);
    ASSERT_EQ(sensilo::LoadConfiguration(21, first.c_str()), SDK_OK);
    EXPECT_EQ(sensilo::GetAnaloggain(first.c_str()), 12);
    ASSERT_EQ(sensilo::LoadConfiguration(4, second.c_str()), SDK_OK);
    EXPECT_EQ(sensilo::GetAnaloggain(second.c_str()), 7) << "each device its own slots";
    ASSERT_EQ(pendric::HdLoadConfiguration(21, hd.c_str()), SDK_OK);
    EXPECT_EQ(pendric::HdGetContrast(hd.c_str()), 13);
}

TEST_F(Settings, AKeptSlotFileIsReadWithinTheCamerasRanges)
{
    // A damaged or hand-edited file: numbers out of range, words, unknown names and
    // slots beyond the camera's are read within the ranges the camera's setters keep.
    Use("sensilo:5");
    // The first start only serves to learn the device name, which forms the name of the slot file.
    const std::string dev = sensilo::DeviceName(0);
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(dataHome, nullptr);
    const std::string folder = std::string(dataHome) + "/Lumiqo/SimulatedCameras";
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    {
        std::FILE* f = std::fopen((folder + "/" + dev + ".slots").c_str(), "w");
        ASSERT_NE(f, nullptr);
        // Slots 99 and 40 lie beyond the highest slot, 21. Slot 5 is well formed and comes after
        // bad lines, so it shows that these do not stop the reading.
        std::fputs("current 99\n"
                   "slot 3 exposure=1e30 analogGain=999999 rawDepth=7 flip=255 pixelClock=99 contrast=abc colour=5 gain1=-4\n"
                   "slot 40 contrast=12\n"
                   "slot 5 contrast=77 exposure=5\n"
                   "nonsense\n",
                   f);
        std::fclose(f);
    }
    // The cameras are torn down and built again so that the new ones pick up the file just
    // written.
    sensilo::ExitDevice();
    pendric::HdExitDevice();
    Use("sensilo:5");
    EXPECT_EQ(sensilo::GetCurrentConfiguration(dev.c_str()), 0) << "a slot beyond the camera's is not current";
    // Loading succeeds despite the bad values in the slot; each is brought into range instead of
    // failing the whole slot.
    ASSERT_EQ(sensilo::LoadConfiguration(3, dev.c_str()), SDK_OK);
    float minimum = 0, maximum = 0, offset = 0;
    sensilo::GetExposureRange(&minimum, &maximum, &offset, dev.c_str());
    EXPECT_LE(sensilo::GetExposure(dev.c_str()), maximum);
    int gainMin = 0, gainMax = 0, step = 0;
    sensilo::GetAnaloggainRange(&gainMin, &gainMax, &step, dev.c_str());
    EXPECT_LE(sensilo::GetAnaloggain(dev.c_str()), gainMax);
    // The file asks for a depth of 7, which is not kept; the camera reports 8.
    EXPECT_EQ(sensilo::GetRawDepth(dev.c_str()), 8);
    int blue = 0, green = 0, red = 0;
    sensilo::GetChannelGain(&blue, &green, &red, dev.c_str());
    // gain1 is the middle channel, green, and its -4 is raised to 0.
    EXPECT_EQ(green, 0);
    int code = 0;
    EXPECT_FALSE(Grab(dev.c_str(), &code).empty()) << "frames come as before";
    ASSERT_EQ(sensilo::LoadConfiguration(5, dev.c_str()), SDK_OK);
    EXPECT_EQ(sensilo::GetContrast(dev.c_str()), 77);
}

TEST_F(Settings, FlatFieldEvensOutVignetting)
{
    Use("sensilo:21");
    const char* dev = sensilo::DeviceName(0);
    // Compares a 60 by 60 patch in the corner with one in the middle. An even image gives about 1,
    // and darker corners give less. Only the first output of each call is used; a to d merely
    // receive the others.
    auto cornerToCentre = [&](const std::vector<std::uint8_t>& f) {
        float all = 0, a = 0, b = 0, c = 0, d = 0, centre = 0;
        sensilo::GetImageIntensity(f.data(), 0, 0, 60, 60, &all, &a, &b, &c, &d, dev);
        // The patch is centred on 610 + 30 = 640 and 482 + 30 = 512.
        sensilo::GetImageIntensity(f.data(), 610, 482, 60, 60, &centre, &a, &b, &c, &d, dev);
        return all / centre;
    };
    const double before = cornerToCentre(Decode(dev, Grab(dev)));
    EXPECT_LT(before, 0.85);
    const auto raw = Grab(dev);
    ASSERT_EQ(sensilo::CalcFlatfield(raw.data(), 0, dev), SDK_OK);
    ASSERT_EQ(sensilo::SetFlatfieldState(1, dev), SDK_OK);
    const double after = cornerToCentre(Decode(dev, Grab(dev)));
    EXPECT_GT(after, before + 0.05);
    std::vector<std::uint8_t> black(raw.size(), 0);
    // The black frame gets a valid header, so the refusal is due to its empty pixels and not to a
    // malformed frame.
    sdkframe::WriteHeader(black.data(), sdkframe::ReadHeader(raw.data()));
    EXPECT_EQ(sensilo::CalcFlatfield(black.data(), 0, dev), SDK_ERR_FAILED);
}

TEST_F(Settings, DefectCorrectionRemovesHotPixels)
{
    Use("sensilo:21");
    const char* dev = sensilo::DeviceName(0);
    // A short exposure keeps the scene dark, so that pixels near full scale stand out as defects.
    sensilo::SetExposure(0.5f, dev);
    auto hot = [&] {
        const auto raw = Grab(dev);
        const SdkFrameHeader h = sdkframe::ReadHeader(raw.data());
        int n = 0;
        // Reads one byte per pixel straight from the raw frame, and each comparison adds 0 or 1 to
        // the count.
        for (std::size_t i = 0; i < std::size_t(h.width) * h.height; ++i) n += raw[h.headerLength + i] >= 240;
        return n;
    };
    EXPECT_GT(hot(), 0);
    sensilo::SetDefectCorrectionState(1, dev);
    EXPECT_GT(hot(), 0);   // nothing known to correct yet
    // Correction needs both steps: the state switches it on, and this call finds the pixels it is
    // to correct.
    ASSERT_EQ(sensilo::CalcDefectCorrection(dev), SDK_OK);
    EXPECT_EQ(hot(), 0);
}

TEST_F(Settings, AutoExposureSeeksItsTarget)
{
    Use("sensilo:21");
    const char* dev = sensilo::DeviceName(0);
    sensilo::SetExposure(1.f, dev);
    ASSERT_EQ(sensilo::SetAutoExposure(1, dev), SDK_OK);
    // The exposure is adjusted as frames go by, so the loop has to run before GetExposure can show
    // a value well above the initial 1.
    for (int i = 0; i < 30; ++i) Grab(dev);
    EXPECT_GT(sensilo::GetExposure(dev), 5.f);
    std::uint8_t on = 0;
    sensilo::GetAutoExposure(&on, dev);
    EXPECT_EQ(on, 1);
}

TEST_F(Settings, PendricModel29CountsHalfMilliseconds)
{
    Use("pendric:27");
    const char* dev = pendric::HdDeviceName(0);
    ASSERT_EQ(pendric::HdSetExposure(20.f, dev), SDK_OK);
    EXPECT_FLOAT_EQ(pendric::HdGetExposure(dev), 20.f);
    pendric::HdResumeDevice(dev);
    std::vector<std::uint8_t> raw(std::size_t(pendric::HdRecvMemSize(dev)));
    int r = SDK_RAW_NONE;
    // Grab serves Sensilo cameras only, so the wait is written out here. If no frame arrives, r
    // keeps SDK_RAW_NONE and the next check stops the test.
    testsupport::WaitUntil([&] { return (r = pendric::HdGetRawData(raw.data(), int(raw.size()), dev)) != SDK_RAW_NONE; });
    ASSERT_EQ(r, SDK_RAW_FRAME);
    // 20 units of half a millisecond are 10 ms, or 10000 microseconds in the header, while the
    // getter still reports 20 units.
    EXPECT_EQ(sdkframe::ReadHeader(raw.data()).exposureUs, 10000u);
    float lo = 0, hi = 0, step = -1;
    ASSERT_EQ(pendric::HdGetExposureRange(&lo, &hi, &step, dev), SDK_OK);
    EXPECT_LT(lo, hi);
    int amin = 0, amax = 0, astep = 0;
    pendric::HdGetAnaloggainRange(&amin, &amax, &astep, dev);
    EXPECT_EQ(amin, 1);
    EXPECT_EQ(amax, 128);
}

TEST_F(Settings, RangesAndSimpleSettingsRoundTrip)
{
    Use("sensilo:5");
    const char* dev = sensilo::DeviceName(0);
    // Lets one loop test setters and getters of the same shape, each with a value to accept and
    // one to refuse.
    struct Case {
        const char* what;
        int (*set)(int, const char*);
        int (*get)(const char*);
        int good, bad;
    };
    const Case cases[] = {
        {"shift", sensilo::SetShiftOperator, sensilo::GetShiftOperator, 3, 5},
        {"sharpness", sensilo::SetSharpness, sensilo::GetSharpness, 7, 11},
        {"denoise", sensilo::SetDenoise, sensilo::GetDenoise, 4, -1},
        {"colour temperature", sensilo::SetColorTemperature, sensilo::GetColorTemperature, 40, 64},
        {"black level", sensilo::SetBlacklevel, sensilo::GetBlacklevel, 12, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.set(c.good, dev), SDK_OK);
        EXPECT_EQ(c.get(dev), c.good);
        EXPECT_EQ(c.set(c.bad, dev), SDK_ERR_ARGUMENT);
        // A refused value must leave the setting alone, neither stored nor clamped: shift takes 3,
        // rejects 5 and still reads 3.
        EXPECT_EQ(c.get(dev), c.good);
    }
    EXPECT_EQ(sensilo::SetGammaEx(80, 2, dev), SDK_OK);
    EXPECT_EQ(sensilo::GetGammaEx(2, dev), 80);
    EXPECT_EQ(sensilo::SetGammaEx(80, 3, dev), SDK_ERR_ARGUMENT);
    EXPECT_EQ(sensilo::GetPixelclockCount(dev), 3);
    EXPECT_STREQ(sensilo::GetPixclkItemName(2, dev), "High");
    // Three clocks have the indexes 0 to 2. Index 3 gives an empty name here and an argument error
    // when set.
    EXPECT_STREQ(sensilo::GetPixclkItemName(3, dev), "");
    EXPECT_EQ(sensilo::SetPixelclock(3, dev), SDK_ERR_ARGUMENT);
    EXPECT_EQ(sensilo::SetRawDepth(12, dev), SDK_ERR_ARGUMENT);
    EXPECT_EQ(sensilo::SetFlip(4, dev), SDK_ERR_ARGUMENT);
    float lo = 0, hi = 0, offset = 0;
    ASSERT_EQ(sensilo::GetExposureRange(&lo, &hi, &offset, dev), SDK_OK);
    // Exposure differs from the table above: a value out of range is accepted and limited, not
    // refused.
    ASSERT_EQ(sensilo::SetExposure(hi * 2, dev), SDK_OK);
    EXPECT_FLOAT_EQ(sensilo::GetExposure(dev), hi);   // clamped to the range
    int b = 0, g = 0, r = 0;
    // Channel gains are limited too, 1000 to 255, and the neighbouring 97 passes through
    // unchanged.
    sensilo::SetChannelGain(1000, 64, 97, dev);
    sensilo::GetChannelGain(&b, &g, &r, dev);
    EXPECT_EQ(b, 255);
    EXPECT_EQ(r, 97);
}

TEST_F(Settings, ResolutionNamesPerModel)
{
    struct Case {
        const char* spec;
        std::vector<std::string> names;
    };
    // The position in each list is the resolution index. Names need not be unique, as sensilo:33
    // has 2304*1728 at both 1 and 3, so an index cannot be recovered from a name.
    const Case cases[] = {
        {"sensilo:5", {"2592*1944", "1296*972", "648*486"}},
        {"sensilo:33", {"4608*3456", "2304*1728", "1536*1152", "2304*1728"}},
        {"sensilo:28", {"1920X1080", "3840X2160"}},
        {"sensilo:25", {"2750*2200", "1920*1080", "1280*960", "1374*1100", "686*550"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        // Replaces the cameras for each spec, which is why the device name is fetched anew on
        // every pass.
        Use(c.spec);
        const char* dev = sensilo::DeviceName(0);
        ASSERT_EQ(sensilo::GetResolutionCount(dev), int(c.names.size()));
        for (std::size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(sensilo::GetResItemName(int(i), dev), c.names[i]);
        // One past the last index yields an empty string, not a null pointer.
        EXPECT_STREQ(sensilo::GetResItemName(int(c.names.size()), dev), "");
    }
}

} // namespace
