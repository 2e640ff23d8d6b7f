// What the driver-camera adapters send to their driver libraries, read from the
// libraries' call log: one call per operation family and type (or none), the
// translations of exposure, frame speed, exposure limit and black balance, and the
// raw frames the drivers hand over.
#include "DriverAdapter.h"
#include "DriverTestSupport.h"

#include "sdk/SimControl.h"
#include "sdk/SdkFrame.h"
#include "testsupport/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Start of the exported names of a type's driver library, as the call log spells them. Type 20 has
// no case of its own and takes the default, so a new type without a case would be compared against
// type 20's names.
const char* Prefix(int type)
{
    switch (type) {
    case 1: return "DastinC";
    case 2: return "HalvikC";
    case 3: return "IstranC";
    case 5: return "CorvelII";
    case 7: return "ElvaroIIBW";
    case 8: return "GorvanIIBW";
    case 9: return "Fennic";
    case 11: return "ArdenoII";
    case 12: return "ArdenoBW";
    case 13: return "BelvixII";
    default: return "HalvikGC";
    }
}

// Status callback handed to Init; it answers 1 to whatever code the driver sends.
int AcceptStatus(int) { return 1; }

// These sets say which types' drivers get a call of the family. A type outside the set must leave
// the log empty and return the base class's answer. The types missing from kColour (7, 8 and 12)
// are the ones the white balance test treats as monochrome.
const std::set<int> kColour = {1, 2, 3, 5, 9, 11, 13, 20};
const std::set<int> kWide = {7, 8, 9, 11, 12, 13};
const std::set<int> kFilter = {1, 2, 3, 5, 9, 11};
const std::set<int> kDead = {5, 11, 12, 13};
const std::set<int> kResolution = {9, 11, 12, 13};
const std::set<int> kLongExposure = {7, 8, 9};
// Must list the same types as kDriverTypes: a type in that loop but not here would be expected to
// log nothing for the common families.
std::set<int> All() { return {1, 2, 3, 5, 7, 8, 9, 11, 12, 13, 20}; }

// Milliseconds the adapters asked to sleep, in order. RecordSleep notes them and returns at once,
// so retry loops run without delay and their pauses can be checked exactly. The list outlives a
// test, hence the clear in SetUp.
std::vector<int> g_sleeps;
void RecordSleep(int ms) { g_sleeps.push_back(ms); }

class DriverForwarding : public ::testing::Test {
protected:
    void SetUp() override
    {
        driveradapter::SetAdapterSleep(&RecordSleep);
        g_sleeps.clear();
    }
    void TearDown() override
    {
        // The sleep hook and the simulation's state are not members of the fixture, so they are
        // put back here; otherwise a recorder or a scripted failure could reach the next test.
        driveradapter::SetAdapterSleep(nullptr);
        sdksim::ResetAll();
    }
    // The adapter of a type over a present camera of that type, the log cleared.
    std::unique_ptr<CCameraDevice> Open(int type)
    {
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one.
        EXPECT_TRUE(sdksim::SetCameras("usb:" + std::to_string(type)));
        sdksim::SetCallLogging(true);
        // Cleared before the adapter is made, so a driver call from its constructor would show up
        // in the first Take() and fail the comparison there.
        sdksim::ClearCallLog();
        return MakeAdapter(type);
    }
    // Hands over the log and empties it, so a comparison sees just the calls since the last Take()
    // or Open().
    std::vector<std::string> Take()
    {
        const auto log = sdksim::CallLog();
        sdksim::ClearCallLog();
        return log;
    }
    // Full log entry for a type: Call(5, "SetGamma(90)") gives "CorvelIICameraSetGamma(90)".
    static std::string Call(int type, const std::string& rest) { return Prefix(type) + std::string("Camera") + rest; }
};

struct Family {
    const char* name;
    // Types whose driver must receive the call; for the others the log must stay empty.
    std::set<int> types;
    std::function<int(CCameraDevice&)> call;
    // The complete log after the call, not a part of it: an additional driver call fails the test
    // too.
    std::vector<std::string> expected;   // without the prefix
};

// The adapters are never opened here, so each setting must get through to the driver, or be
// answered by the base, without an Init before it. UnInit comes first in the table and is
// forwarded as well.
TEST_F(DriverForwarding, EachFamilyReachesItsTypesDriverOrNothing)
{
    // Arguments may change on the way: 47000 microseconds become 47 milliseconds,
    // SetLevelsValues(10, 200, 2) loses its third value, and SetAutoLevelsState(1, 0) its second.
    // The gain row has no expected entry because its value depends on the type; the loop below
    // fills it in.
    const std::vector<Family> families = {
        {"uninit", All(), [](CCameraDevice& d) { return d.UnInit(); }, {"CameraUnInit()"}},
        {"image size", All(), [](CCameraDevice& d) { int w, h; return d.GetImageSize(&w, &h); }, {"CameraGetImageSize()"}},
        {"auto exposure", All(), [](CCameraDevice& d) { return d.SetAeState(1); }, {"CameraSetAeState(1)"}},
        {"target", All(), [](CCameraDevice& d) { return d.SetAeTarget(120); }, {"CameraSetAeTarget(120)"}},
        {"exposure", All(), [](CCameraDevice& d) { return d.SetExposureTime(47000); }, {"CameraSetExposureTime(47)"}},
        {"row time", All(), [](CCameraDevice& d) { float r = 1.f; return d.GetRowTime(&r); }, {"CameraGetRowTime()"}},
        {"gain", All(), [](CCameraDevice& d) { return d.SetAnalogGain(d.info.analogGainMin); }, {}},
        {"gamma", All(), [](CCameraDevice& d) { return d.SetGamma(90); }, {"CameraSetGamma(90)"}},
        {"contrast", All(), [](CCameraDevice& d) { return d.SetContrast(10); }, {"CameraSetContrast(10)"}},
        {"mirror", All(), [](CCameraDevice& d) { return d.SetMirror(1, 1); }, {"CameraSetMirror(1,1)"}},
        {"team save", All(), [](CCameraDevice& d) { return d.SaveParameter(3); }, {"CameraSaveParameter(3)"}},
        {"team read", All(), [](CCameraDevice& d) { return d.ReadParameter(3); }, {"CameraReadParameter(3)"}},
        {"flat field", All(), [](CCameraDevice& d) { return d.CalcFlatFielding(); }, {"CameraCalcFlatFielding()"}},
        {"flat state", All(), [](CCameraDevice& d) { return d.SetFlatFieldingState(1); }, {"CameraSetFlatFieldingState(1)"}},
        {"levels", All(), [](CCameraDevice& d) { return d.SetLevelsValues(10, 200, 2); }, {"CameraSetLevelsValues(10,200)"}},
        {"auto levels", All(), [](CCameraDevice& d) { return d.SetAutoLevelsState(1, 0); }, {"CameraSetAutoLevelsState(1)"}},
        {"histogram", All(), [](CCameraDevice& d) { int c[256]; return d.GetLevelsCounts(c); }, {"CameraGetLevelsCounts()"}},
        {"channel gains", kColour, [](CCameraDevice& d) { return d.SetGain(70, 64, 80); }, {"CameraSetGain(70,64,80)"}},
        {"saturation", kColour, [](CCameraDevice& d) { return d.SetSaturation(100); }, {"CameraSetSaturation(100)"}},
        {"enhancement", kColour, [](CCameraDevice& d) { return d.SetColorEnhancement(1); }, {"CameraSetColorEnhancement(1)"}},
        {"monochrome", kColour, [](CCameraDevice& d) { return d.SetMonochrome(1); }, {"CameraSetMonochrome(1)"}},
        {"white balance", kColour, [](CCameraDevice& d) { return d.SetAWBState(1); }, {"CameraSetAWBState(1)"}},
        {"black level", kWide, [](CCameraDevice& d) { return d.SetBlackLevel(5); }, {"CameraSetBlackLevel(5)"}},
        {"data width", kWide, [](CCameraDevice& d) { return d.SetDataWide(1); }, {"CameraSetDataWide(1)"}},
        {"filter", kFilter, [](CCameraDevice& d) { return d.SetFilter(1); }, {"CameraSetFilter(1)"}},
        {"dead pixels", kDead, [](CCameraDevice& d) { return d.CorrectionDead(); }, {"CameraCorrectionDead()"}},
        {"resolution", kResolution, [](CCameraDevice& d) { return d.SetResolution(1); }, {"CameraSetResolution(1)"}},
        {"long exposure", kLongExposure, [](CCameraDevice& d) { return d.RestartLongExposure(0); }, {"CameraRestartLongExposure(0)"}},
    };
    for (int type : kDriverTypes) {
        SCOPED_TRACE("camera type " + std::to_string(type));
        const auto d = Open(type);
        for (const Family& f : families) {
            SCOPED_TRACE(f.name);
            const int result = f.call(*d);
            // Taken after each family, so a stray call is reported under the family that made it.
            const auto log = Take();
            if (!f.types.count(type)) {
                // The streamed text is evaluated only when the check fails, and then the log has
                // an entry, so front() is not called on an empty vector.
                EXPECT_TRUE(log.empty()) << log.front();
                // The base answers: 1 without effect (the filter's base answers 0).
                EXPECT_EQ(result, std::string(f.name) == "filter" ? 0 : 1);
                continue;
            }
            EXPECT_EQ(result, 1);
            std::vector<std::string> want;
            for (const std::string& e : f.expected)
                want.push_back(Prefix(type) + e);
            // The lowest gain differs by type, so the expected entry is built from the adapter's
            // own info, the same value the call passed.
            if (std::string(f.name) == "gain")
                want = {Call(type, "SetAnalogGain(" + std::to_string(d->info.analogGainMin) + ")")};
            EXPECT_EQ(log, want);
        }
    }
}

// Also checks the order within Init: the driver is opened first, and its exposure limit is asked
// for afterwards.
TEST_F(DriverForwarding, InitPassesTheCallbackButNotToFennicAndReadsTheLimit)
{
    const HWND window = reinterpret_cast<HWND>(0x10);
    for (int type : kDriverTypes) {
        SCOPED_TRACE("camera type " + std::to_string(type));
        const auto d = Open(type);
        ASSERT_EQ(d->Init(&AcceptStatus, 1, window, window, 1), 1);
        std::vector<std::string> want;
        // Type 9's driver takes one argument fewer, as it gets no callback.
        if (type == 9) {
            want = {"FennicCameraInit(1,1,0)"};
        } else {
            want = {Call(type, "Init(1,1,1,0)")};
        }
        // Only types 11 to 13 ask the driver for its maximum, and this entry must follow the Init
        // entry.
        if (type == 11 || type == 12 || type == 13)
            want.push_back(Call(type, "GetMaxExposure()"));
        EXPECT_EQ(Take(), want);
        const int limits[] = {64800, 27000, 37800};
        if (type >= 11 && type <= 13) {
            // The array starts at type 11, so type 12 reads limits[1], 27000.
            EXPECT_EQ(d->info.exposureLimit, limits[type - 11]) << "the driver's figure, capped";
        }
        EXPECT_EQ(d->UnInit(), 1);
        // The driver takes a second Init after its UnInit.
        EXPECT_EQ(d->Init(&AcceptStatus, 0, window, window, 1), 1);
        EXPECT_EQ(d->UnInit(), 1);
    }
}

TEST_F(DriverForwarding, InitFailsWithoutACameraAndTheLimitStays)
{
    ASSERT_TRUE(sdksim::SetCameras("none"));
    // Made directly instead of through Open(), which would plug a camera in again.
    const auto d = MakeAdapter(11);
    EXPECT_NE(d->Init(&AcceptStatus, 0, nullptr, nullptr, 1), 1);
    EXPECT_EQ(d->info.exposureLimit, 21600);

    // A driver that cannot tell its maximum keeps the constructor's limit, not 0.
    const auto e = Open(11);
    sdksim::ScriptFailure("", "ArdenoIICameraGetMaxExposure", 0);
    // A failed limit query does not fail the opening: Init still returns 1 and the limit stays
    // 21600.
    ASSERT_EQ(e->Init(&AcceptStatus, 0, nullptr, nullptr, 1), 1);
    EXPECT_EQ(e->info.exposureLimit, 21600);
    e->UnInit();
}

// What FakeMax reports and returns. They are set separately so a failing result can be combined
// with a plausible figure.
int g_reportedMax = 0;
int g_maxResult = 1;
// Writes the figure only when it returns 1, so a caller that ignored the result would read an
// unset value.
int FakeMax(int* ms)
{
    if (g_maxResult == 1)
        *ms = g_reportedMax;
    return g_maxResult;
}

TEST_F(DriverForwarding, ExposureLimitIsTheSmallerOfDriverAndCap)
{
    struct Case {
        int reported, result, limit;
    } cases[] = {{100000, 1, 64800}, {5000, 1, 5000}, {0, 1, 21600}, {-1, 1, 64800}, {9000, 0, 21600}};
    // The cap is 64800 and the limit starts at 21600. 100000 is cut to the cap and 5000 is kept,
    // being smaller. A reported 0 leaves 21600, while -1 gives the full cap. 9000 comes with
    // result 0, so it is not used and 21600 stays.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reported);
        g_reportedMax = c.reported;
        g_maxResult = c.result;
        // A fresh info for each row, so a limit set by one case cannot pass for the next one's
        // result.
        CameraInfo info;
        info.exposureLimit = 21600;
        driveradapter::ReadExposureLimit(&FakeMax, 64800, info);
        EXPECT_EQ(info.exposureLimit, c.limit);
    }
}

TEST_F(DriverForwarding, ExposureReadsBackInMicroseconds)
{
    for (int type : kDriverTypes) {
        SCOPED_TRACE("camera type " + std::to_string(type));
        const auto d = Open(type);
        // The driver holds 7 ms here; the read has to multiply by 1000 to give 7000 again.
        ASSERT_EQ(d->SetExposureTime(7000), 1);
        std::int64_t us = 0;
        EXPECT_EQ(d->GetExposureTime(&us), 1);
        EXPECT_EQ(us, 7000);
        // A failed read leaves the caller's value as it was.
        sdksim::ScriptFailure("", Call(type, "GetExposureTime"), 0);
        // Not a multiple of 1000, so it cannot be mistaken for a converted driver value.
        us = 12345;
        EXPECT_EQ(d->GetExposureTime(&us), 0);
        EXPECT_EQ(us, 12345);
    }
    // Long exposures exceed 32 bits in microseconds.
    const auto d = Open(8);
    // The driver's 4366666 ms fits in 32 bits, but times 1000 it exceeds 4294967295, so the
    // conversion back must be done in 64 bits.
    ASSERT_EQ(d->SetExposureTime(4366666000LL), 1);
    std::int64_t us = 0;
    EXPECT_EQ(d->GetExposureTime(&us), 1);
    EXPECT_EQ(us, 4366666000LL);
}

TEST_F(DriverForwarding, Type5ReadsAgainWhileTheDriverReportsZero)
{
    const auto d = Open(5);
    ASSERT_EQ(d->SetExposureTime(40000), 1);
    // Drops the entry of SetExposureTime, so the size checked below counts reads alone.
    Take();
    // Three reads that write nothing (the value stays 0), then the real one.
    sdksim::ScriptFailure("", "CorvelIICameraGetExposureTime", 1, 3);
    std::int64_t us = 0;
    EXPECT_EQ(d->GetExposureTime(&us), 1);
    EXPECT_EQ(us, 40000);
    // Three reads of 0 and the good one. The sleeps lie between reads: three of 5 ms, and none
    // after the good value.
    EXPECT_EQ(Take().size(), 4u);
    EXPECT_EQ(g_sleeps, (std::vector<int>{5, 5, 5}));

    // A driver stuck at 0 is given up after about a second.
    g_sleeps.clear();
    // Far more failures than the adapter will ask for, so the retry ends by its own limit and not
    // because a value arrives.
    sdksim::ScriptFailure("", "CorvelIICameraGetExposureTime", 1, 100000);
    // A start value other than 0 shows that giving up writes the 0 and still returns 1.
    us = 9;
    EXPECT_EQ(d->GetExposureTime(&us), 1);
    EXPECT_EQ(us, 0);
    int slept = 0;
    for (int s : g_sleeps)
        slept += s;
    // This is the sum of the requested sleeps, not elapsed time. At 5 ms a sleep the bounds allow
    // 180 to 220 retries.
    EXPECT_GE(slept, 900);
    EXPECT_LE(slept, 1100);
}

// Callers and drivers number the speeds differently, and a value need not read back as it was set:
// on type 3 a set 0 reads as 1, and a set 4 as 2.
TEST_F(DriverForwarding, FrameSpeedsOfTypes3And12AreTranslated)
{
    auto d3 = Open(3);
    ASSERT_EQ(d3->SetFrameSpeed(2), 1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"IstranCCameraSetFrameSpeed(1)"}));
    BYTE speed = 0;
    ASSERT_EQ(d3->GetFrameSpeed(&speed), 1);
    EXPECT_EQ(speed, 2);
    // Reading the speed on type 3 also writes: after the query the adapter sets 0 and then the
    // reported speed again, with one 100 ms sleep on the way. The driver's 1 is returned as 2.
    EXPECT_EQ(Take(), (std::vector<std::string>{"IstranCCameraGetFrameSpeed()", "IstranCCameraSetFrameSpeed(0)",
                                                "IstranCCameraSetFrameSpeed(1)"}));
    EXPECT_EQ(g_sleeps, (std::vector<int>{100}));
    ASSERT_EQ(d3->SetFrameSpeed(0), 1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"IstranCCameraSetFrameSpeed(0)"}));
    ASSERT_EQ(d3->GetFrameSpeed(&speed), 1);
    EXPECT_EQ(speed, 1);
    ASSERT_EQ(d3->SetFrameSpeed(4), 1);
    ASSERT_EQ(d3->GetFrameSpeed(&speed), 1);
    EXPECT_EQ(speed, 2);

    auto d12 = Open(12);
    // On type 12 the caller's 1 is the driver's 0, and the read turns it back into 1. Speed 3
    // passes unchanged both ways.
    ASSERT_EQ(d12->SetFrameSpeed(1), 1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"ArdenoBWCameraSetFrameSpeed(0)"}));
    ASSERT_EQ(d12->GetFrameSpeed(&speed), 1);
    EXPECT_EQ(speed, 1);
    // Drops the entry of the read, so the next comparison holds the set call alone.
    Take();
    ASSERT_EQ(d12->SetFrameSpeed(3), 1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"ArdenoBWCameraSetFrameSpeed(3)"}));
    ASSERT_EQ(d12->GetFrameSpeed(&speed), 1);
    EXPECT_EQ(speed, 3);

    // Type 1 stands for an adapter without translation: 1 goes out as 1.
    auto d1 = Open(1);
    ASSERT_EQ(d1->SetFrameSpeed(1), 1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"DastinCCameraSetFrameSpeed(1)"}));
}

// The preset is two driver calls in a fixed order, colour enhancement off and then the three
// channel gains. Monochrome models report success for white balance without calling their driver.
TEST_F(DriverForwarding, BlackBalancePresetsAndWhiteBalanceOfMonochromeModels)
{
    const std::vector<std::pair<int, std::string>> presets = {
        {1, "68,64,76"}, {2, "68,64,76"}, {20, "68,64,76"}, {3, "132,64,82"},
        {5, "97,64,59"}, {9, "96,64,80"}, {11, "64,64,69"}, {13, "64,64,69"}};
    for (const auto& [type, gains] : presets) {
        SCOPED_TRACE("camera type " + std::to_string(type));
        const auto d = Open(type);
        EXPECT_EQ(d->SetABBState(), 1);
        EXPECT_EQ(Take(), (std::vector<std::string>{Call(type, "SetColorEnhancement(0)"), Call(type, "SetGain(" + gains + ")")}));
    }
    for (int type : {7, 8, 12}) {
        SCOPED_TRACE("camera type " + std::to_string(type));
        const auto d = Open(type);
        int busy = 1, ok = 0;
        EXPECT_EQ(d->SetAWBState(1), 1);
        EXPECT_EQ(d->GetAWBStateResult(&busy, &ok), 1);
        EXPECT_TRUE(Take().empty());
    }
}

TEST_F(DriverForwarding, CaptureWritesThePictureUnderItsBaseName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (int type : {7, 1}) {
        SCOPED_TRACE("camera type " + std::to_string(type));
        const auto d = Open(type);
        // A path without an extension; the file appears with .bmp or .jpg added according to the
        // capture type.
        const QString base = dir.filePath(QString("pic%1").arg(type));
        ASSERT_EQ(d->CaptureFile(base, CAPTURE_FILE_BMP, 1), 1);
        const std::string path = base.toStdString();
        // Both log the BMP type as 2. Type 7's driver takes no third argument, so the caller's
        // last value is passed to type 1's driver only.
        if (type == 7)
            EXPECT_EQ(Take(), (std::vector<std::string>{"ElvaroIIBWCameraCaptureFile(" + path + ",2)"}));
        else
            EXPECT_EQ(Take(), (std::vector<std::string>{"DastinCCameraCaptureFile(" + path + ",2,1)"}));
        EXPECT_TRUE(QFileInfo::exists(base + ".bmp"));
        ASSERT_EQ(d->CaptureFile(base, CAPTURE_FILE_JPEG, 0), 1);
        EXPECT_TRUE(QFileInfo::exists(base + ".jpg"));
    }
    // Two types times two formats make four files; a fifth would be a leftover.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4) << "no temporary file left behind";
}

// Ties the names offered to the user to what the driver delivers: the position of a name, used as
// the index for Init, must give a picture of the size written in that name.
TEST_F(DriverForwarding, PictureSizesFollowTheResolutionNames)
{
    for (int type : kDriverTypes) {
        SCOPED_TRACE("camera type " + std::to_string(type));
        const auto d = Open(type);
        TestCombo names;
        ASSERT_EQ(d->RegisterResolution(names.GetSafeHwnd(), 0), 1);
        for (int position = 0; position < names.items.size(); ++position) {
            SCOPED_TRACE(names.items[position].toStdString());
            // Type 13's full size sits at index 3 of its driver.
            const int index = type == 13 && position == 2 ? 3 : position;
            ASSERT_EQ(d->Init(&AcceptStatus, index, nullptr, nullptr, 1), 1);
            const QStringList wh = names.items[position].split('*');
            // Must hold before wh[1] is read below: a name without exactly one '*' ends the test
            // here.
            ASSERT_EQ(wh.size(), 2);
            int w = 0, h = 0;
            ASSERT_EQ(d->GetImageSize(&w, &h), 1);
            EXPECT_EQ(w, wh[0].toInt());
            // The height may carry a suffix. For "512SWBin" the loop stops at 'S' with digits at
            // 3, and left(3) gives 512.
            int digits = 0;   // "512SWBin", "960 2X2Bin"
            while (digits < wh[1].size() && wh[1][digits].isDigit())
                ++digits;
            EXPECT_EQ(h, wh[1].left(digits).toInt());
            EXPECT_EQ(d->UnInit(), 1);
        }
        if (type == 13) {
            // Since type 13's third name maps to index 3, index 2 is a gap that Init has to
            // refuse.
            EXPECT_NE(d->Init(&AcceptStatus, 2, nullptr, nullptr, 1), 1) << "no index 2";
        }
    }
}

// A raw Bayer frame as the simulation feeds it: the header, then zeroed samples.
std::vector<std::uint8_t> RawBayerFrame(int width, int height, int bitsPerSample)
{
    SdkFrameHeader h;
    h.width = std::uint16_t(width);
    h.height = std::uint16_t(height);
    h.bitsPerSample = std::uint8_t(bitsPerSample);
    h.samplesPerPixel = 1;
    h.kind = SDK_FRAME_RAW_BAYER;
    h.headerLength = SDK_FRAME_HEADER_BYTES;
    // Computed after the sample depth is set, because bytesPerSample() takes it from the header.
    // The vector below is sized from the finished header for the same reason.
    h.rowLength = std::uint16_t(width * h.bytesPerSample());
    std::vector<std::uint8_t> frame(SDK_FRAME_HEADER_BYTES + h.pixelBytes());
    sdkframe::WriteHeader(frame.data(), h);
    return frame;
}

TEST_F(DriverForwarding, GrabResultsAndRawFrameLayout)
{
    const auto d = Open(11);
    // Room for 2560 x 2076 pixels of six bytes, 31887360 bytes in all, more than the frames
    // grabbed below need.
    std::vector<BYTE> buffer(std::size_t(2560) * 2076 * 6);
    EXPECT_EQ(d->GrabFrame(buffer.data()), 0) << "no frame before Init";
    ASSERT_EQ(d->Init(&AcceptStatus, 0, nullptr, nullptr, 1), 1);
    // The simulation's frame codes as the driver's grab results.
    sdksim::ScriptGrabResults("usb-1", {0, 1, 2, 3, 5, -1, -5});
    // Pairs with the scripted codes one by one: 0 to 3 become 1 to 4, 5 stays 5, -1 becomes 0 (no
    // frame) and -5 becomes -9 (read error). So 1 is the good frame for callers.
    const int expected[] = {1, 2, 3, 4, 5, 0, -9};
    for (int e : expected)
        EXPECT_EQ(d->GrabFrame(buffer.data()), e);

    // 16-bit samples arrive big-endian, without a header.
    ASSERT_EQ(d->SetDataWide(1), 1);
    std::vector<std::uint8_t> fed = RawBayerFrame(1280, 1038, 12);
    // A value with two different bytes that fits in 12 bits, so the checks below can tell the byte
    // order: 0x0A must come first.
    sdkframe::wr16(fed.data() + SDK_FRAME_HEADER_BYTES, 0x0ABC);
    sdksim::FeedFrames("usb-1", {fed});
    ASSERT_EQ(d->GrabFrame(buffer.data()), 1);
    EXPECT_EQ(buffer[0], 0x0A);
    EXPECT_EQ(buffer[1], 0xBC);
    d->UnInit();

    // Type 13 puts a 512-byte header before its pixels.
    const auto d13 = Open(13);
    ASSERT_EQ(d13->Init(&AcceptStatus, 1, nullptr, nullptr, 1), 1);
    std::vector<std::uint8_t> f13 = RawBayerFrame(1024, 768, 8);
    f13[SDK_FRAME_HEADER_BYTES] = 0x5A;
    sdksim::FeedFrames("usb-1", {f13});
    // Filled with 0xFF so that the 0 at byte 511 proves the header area was written and not just
    // left alone.
    std::fill(buffer.begin(), buffer.end(), BYTE(0xFF));
    ASSERT_EQ(d13->GrabFrame(buffer.data()), 1);
    EXPECT_EQ(buffer[511], 0);
    EXPECT_EQ(buffer[512], 0x5A);
    d13->UnInit();
}

TEST_F(DriverForwarding, AFrameLargerThanTheBufferIsAReadError)
{
    // Type 1 sizes its buffer by the picture it opened at: 320 x 240 here.
    const auto d = Open(1);
    ASSERT_EQ(d->Init(&AcceptStatus, 2, nullptr, nullptr, 1), 1);
    std::vector<BYTE> buffer(std::size_t(320) * 240 * 3 + 512, 0);
    // 1280 x 960 is 1228800 bytes of samples, while the buffer has 320 x 240 x 3 + 512 = 230912.
    // The grab must report -9 instead of writing past the end.
    sdksim::FeedFrames("usb-1", {RawBayerFrame(1280, 960, 8)});
    EXPECT_EQ(d->GrabFrame(buffer.data()), -9);
    // A decode of more than the buffer holds is refused as well.
    std::vector<BYTE> out(buffer.size());
    DecodedFrame f;
    EXPECT_EQ(d->Decode(buffer.data(), out.data(), 1280, 960, 1, f), 0);
    // The refusal leaves the adapter usable: the size it was opened at still decodes.
    EXPECT_EQ(d->Decode(buffer.data(), out.data(), 320, 240, 1, f), 1);
    EXPECT_EQ(f.width, 320);
    EXPECT_TRUE(f.Is24Bit());
    d->UnInit();
}

TEST_F(DriverForwarding, WideDecodeForCaptureIs48Bit)
{
    const auto d = Open(12);
    ASSERT_EQ(d->Init(&AcceptStatus, 3, nullptr, nullptr, 1), 1);
    ASSERT_EQ(d->SetDataWide(1), 1);
    std::vector<BYTE> raw(std::size_t(1280) * 1040 * 6), out(raw.size());
    int code = 0;
    // The stream may not have a frame ready yet, so the grab is repeated until it returns 1. The
    // last code is kept for the assertion, which then shows why it failed.
    testsupport::WaitUntil([&] { return (code = d->GrabFrame(raw.data())) == 1; });
    ASSERT_EQ(code, 1);
    DecodedFrame shown, saved;
    // The fifth argument selects the output: 1 gives 24 bits a pixel for display, 0 gives 16 bits
    // a channel for saving, both from the same raw frame.
    ASSERT_EQ(d->Decode(raw.data(), out.data(), 640, 512, 1, shown), 1);
    EXPECT_TRUE(shown.Is24Bit());
    // A monochrome picture: the same value in blue, green and red.
    int grey = 0;
    for (int x = 0; x < 640; ++x) {
        // Three bytes a pixel in row 200. Each pixel with equal channels adds one, so a fully grey
        // row counts 640.
        const BYTE* p = shown.pixels + 200 * shown.stride + 3 * x;
        grey += p[0] == p[1] && p[1] == p[2];
    }
    EXPECT_EQ(grey, 640);
    // The histogram of that decode counts every pixel once.
    int counts[256] = {};
    // Read before the second decode, so the counts belong to the displayed picture: 640 x 512 =
    // 327680 pixels.
    ASSERT_EQ(d->GetLevelsCounts(counts), 1);
    long long total = 0;
    for (int c : counts)
        total += c;
    EXPECT_EQ(total, 640LL * 512);
    ASSERT_EQ(d->Decode(raw.data(), out.data(), 640, 512, 0, saved), 1);
    EXPECT_EQ(saved.bitsPerSample, 16);
    // Three channels of two bytes make six bytes a pixel, 3840 a row.
    EXPECT_EQ(saved.stride, 640 * 6);
    d->UnInit();
}

// Settings must succeed while frames are being read on a second thread, as happens when a user
// changes them during live video.
TEST_F(DriverForwarding, SettingsWhileAnotherThreadGrabs)
{
    const auto d = Open(11);
    sdksim::SetCallLogging(false);
    ASSERT_EQ(d->Init(&AcceptStatus, 2, nullptr, nullptr, 1), 1);
    std::vector<BYTE> buffer(std::size_t(2560) * 2076 * 6);
    // Both threads use the flag and the counter, so they are atomic. The buffer belongs to the
    // grabber alone until the join.
    std::atomic<bool> run{true};
    std::atomic<int> frames{0};
    std::thread grabber([&] {
        while (run)
            if (d->GrabFrame(buffer.data()) == 1)
                ++frames;
    });
    // The values change from pass to pass, with exposure cycling through 1000 to 5000
    // microseconds. The checks are EXPECT, since an ASSERT would return while the thread is still
    // joinable, and destroying such a std::thread ends the process.
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(d->SetExposureTime(1000 + 1000 * (i % 5)), 1);
        EXPECT_EQ(d->SetAnalogGain(1 + i % 100), 1);
        EXPECT_EQ(d->SetGain(64, 64, 64 + i % 10), 1);
        std::int64_t us = 0;
        EXPECT_EQ(d->GetExposureTime(&us), 1);
    }
    // The outcome is kept and checked after the join, so the thread is stopped even when no frames
    // came.
    const bool got = testsupport::WaitUntil([&] { return frames > 2; });
    run = false;
    grabber.join();
    EXPECT_TRUE(got);
    // Closed after the join, so no grab is running when the driver shuts down.
    d->UnInit();
}

} // namespace
