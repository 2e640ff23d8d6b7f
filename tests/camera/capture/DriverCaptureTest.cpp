// Still capture of driver cameras over a scripted device: the decoded snapshot
// with its resolution switch, the region crop, the capture thread's series and
// messages, and the gain-to-exposure transfer of fluorescence pictures.
#include "CaptureRequests.h"
#include "LiveRig.h"

#include "ImageWriters.h"
#include "testsupport/TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>

namespace {

// A scripted device that logs the calls a snapshot makes.
class LoggingDevice : public ScriptedDevice {
public:
    using ScriptedDevice::ScriptedDevice;
    // Only logs the index and does not pass it on, so the scripted device keeps its picture size
    // whatever resolution is asked for. The lock is needed because snapshot calls come from the
    // capture thread while the test may read the log.
    int SetResolution(int index) override
    {
        std::lock_guard<std::mutex> lock(mu);
        log.push_back("res " + std::to_string(index));
        return 1;
    }
    // The inner scope releases mu before the base class decodes. The mutex is inherited and not
    // recursive, so holding it across that call would deadlock if the base locked it too. Decodes
    // at the stream's own size are left out of the log, since the live view makes an unpredictable
    // number of them.
    int Decode(BYTE* raw, BYTE* frame, int w, int h, int convert, DecodedFrame& out) override
    {
        {
            std::lock_guard<std::mutex> lock(mu);
            if (w != width || h != height) // the live threads decode at the stream's size
                log.push_back("decode " + std::to_string(w) + "x" + std::to_string(h));
        }
        return ScriptedDevice::Decode(raw, frame, w, h, convert, out);
    }
    int SetAnalogGain(int gain) override
    {
        std::lock_guard<std::mutex> lock(mu);
        gains.push_back(gain);
        return 1;
    }
    int SetAeState(int on) override
    {
        std::lock_guard<std::mutex> lock(mu);
        ae.push_back(on);
        return 1;
    }
    // Reports auto exposure as on, so a snapshot that switches it off has a state to put back; the
    // recorded calls are then 0 followed by 1.
    int GetAeState(int* on) override
    {
        *on = 1;
        return 1;
    }
    // Set: the device's own file capture writes the start of the picture unless told
    // not to, runs the hook (where a test stops the capture) and fails.
    std::function<void()> midPicture;
    bool writesBeforeFailing = true;
    int fileCaptures = 0; // capture thread only
    QString lastBase;     // capture thread only
    // Without the hook this is the ordinary scripted capture. With it, the partial file is closed
    // before midPicture runs, so its bytes are on disk when the stop is requested, and the return
    // value 0 then reports failure.
    int CaptureFile(const QString& base, int type, int res) override
    {
        if (!midPicture)
            return ScriptedDevice::CaptureFile(base, type, res);
        ++fileCaptures;
        lastBase = base;
        QFile part(base + ".bmp");
        if (writesBeforeFailing && part.open(QIODevice::WriteOnly))
            part.write("BM half a picture");
        part.close();
        midPicture();
        return 0;
    }
    // Returns a copy made under the lock, so the caller can compare it while the device's threads
    // go on logging.
    std::vector<std::string> Log()
    {
        std::lock_guard<std::mutex> lock(mu);
        return log;
    }

    std::vector<std::string> log;
    std::vector<int> gains, ae;
};

// A manager over fake SDK lists whose factory hands out a LoggingDevice for whichever type is
// asked. The manager owns the device; the plain pointer kept here is good only until the manager
// drops or replaces it.
struct DriverRig {
    explicit DriverRig(int type, int w = 64, int h = 48)
    {
        CCameraManager::Lists lists;
        lists.sensilo = std::make_unique<CSensiloCameraList>(std::make_unique<FakeSdk>());
        lists.pendric = std::make_unique<CPendricCameraList>(std::make_unique<FakeSdk>());
        lists.third = std::make_unique<CSensiloCameraList2>();
        mgr = std::make_unique<CCameraManager>(std::move(lists), [this, w, h](int) {
            auto d = std::make_unique<LoggingDevice>(w, h, false);
            d->idleResult = 1;
            device = d.get();
            return d;
        });
        // The scan is silenced before SetCamera, so the type passed to the constructor is the one
        // in use.
        mgr->SetUsbScan([] { return CAMERA_TYPE_NONE; });
        mgr->SetCamera(type);
        // Waits are recorded instead of slept, which keeps the tests quick and lets them check how
        // often and how long the code would have paused.
        mgr->SetCapturePacing([this](int ms) { paced.push_back(ms); });
    }
    // Closing has to happen here, in the body. Members are destroyed in reverse order, so spy and
    // paced would be gone before mgr, while the pacing hook still writes to paced and notices
    // still go to the spy's window.
    ~DriverRig()
    {
        mgr->UnInit();
        mgr->MgrUninitialize();
    }
    // Needed before a picture can be taken through the live view; the gain table below does
    // without it and works on the device made by SetCamera. The surface has the same 64 x 48 size
    // as the default frame, so window and frame coordinates agree.
    int Open()
    {
        surface = std::make_unique<SurfaceWidget>(&parent, 64, 48);
        return mgr->Init(0, surface->GetSafeHwnd(), surface->GetSafeHwnd(), 1);
    }
    CaptureConfig Config(const QString& folder, int count, HWND notify)
    {
        return CaptureRequest(folder, CAPTURE_FILE_BMP, count, notify);
    }
    bool WaitDone() { return WaitCaptureDone(*mgr, 30000); }
    QStringList Names() { return CapturedNames(*mgr); }

    ParentWindow parent;
    std::unique_ptr<SurfaceWidget> surface;
    LoggingDevice* device = nullptr;
    std::unique_ptr<CCameraManager> mgr;
    std::vector<int> paced; // capture thread only while it runs
    testsupport::MessageSpy spy;
};

// Capture index 3 differs from the preview's index 0, so the snapshot must switch to 3, decode at
// 2560 x 2076 and return to 0, in that order. The saved picture is still 64 x 48, because the
// scripted device ignores the switch and delivers its own size.
TEST(DriverCapture, Type11AtIndex3DecodesAtTheFixedSizeAndSwitchesBack)
{
    DriverRig rig(CAMERA_TYPE_DRIVER_11);
    ASSERT_EQ(rig.Open(), OSCU_OK);
    ASSERT_EQ(rig.mgr->SetResCapture(3), OSCU_OK);
    QTemporaryDir dir;
    CaptureConfig c = rig.Config(dir.path(), 1, rig.spy.GetSafeHwnd());
    ASSERT_EQ(rig.mgr->Capture(&c), OSCU_OK);
    ASSERT_TRUE(rig.WaitDone());
    const std::vector<std::string> want{"res 3", "decode 2560x2076", "res 0"};
    EXPECT_EQ(rig.device->Log(), want);
    ASSERT_EQ(rig.Names(), QStringList{dir.path() + "/IMG.bmp"});
    const QImage img(dir.path() + "/IMG.bmp");
    EXPECT_EQ(img.size(), QSize(64, 48));
    // Auto exposure off for the picture, then back as it was; the preview runs again.
    EXPECT_EQ(rig.device->ae, (std::vector<int>{0, 1}));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return rig.mgr->Live().Running(); }));
}

TEST(DriverCapture, RegionOfInterestIsCroppedFromTheDecodedFrame)
{
    DriverRig rig(CAMERA_TYPE_DRIVER_11);
    ASSERT_EQ(rig.Open(), OSCU_OK);
    // Each display row its own colour: row y has blue y.
    for (int y = 0; y < 48; ++y)
        rig.device->FillPictureRow(y, BYTE(y), BYTE(100), BYTE(200));
    const RECT area{8, 4, 40, 20}; // window and frame are the same size
    ASSERT_EQ(rig.mgr->CropImage(&area), OSCU_OK);
    // Size and offset are checked against the region the live view holds, not against the
    // rectangle passed in. If the two are equal, the picture is 32 x 16, with blue 4 in its top
    // row and 19 in its bottom row.
    RECT r{};
    ASSERT_TRUE(rig.mgr->Live().RegionOfInterest(&r));
    QTemporaryDir dir;
    CaptureConfig c = rig.Config(dir.path(), 1, nullptr);
    ASSERT_EQ(rig.mgr->Capture(&c), OSCU_OK);
    ASSERT_TRUE(rig.WaitDone());
    const QImage img(dir.path() + "/IMG.bmp");
    ASSERT_EQ(img.size(), QSize(r.right - r.left, r.bottom - r.top));
    // Blue equals the source row, so testing the first and the last row catches a vertical shift
    // as well as a picture stored upside down.
    for (int y : {0, img.height() - 1})
        EXPECT_EQ(qBlue(img.pixel(0, y)), r.top + y) << "row " << y;
    EXPECT_EQ(qRed(img.pixel(img.width() - 1, 0)), 200);
}

TEST(DriverCapture, SeriesMessagesNullWindowAndAbort)
{
    QTemporaryDir dir;
    struct Case { const char* what; int count; bool window; };
    // Each case builds its own rig, and with it a new spy, so messages of one case cannot be
    // counted in the next. The separate folders let every series start at IMG again.
    for (const Case k : {Case{"one", 1, true}, Case{"three", 3, true}, Case{"no window", 3, false}}) {
        DriverRig rig(CAMERA_TYPE_DRIVER_11);
        ASSERT_EQ(rig.Open(), OSCU_OK);
        const QString folder = dir.path() + '/' + k.what;
        QDir().mkpath(folder);
        CaptureConfig c = rig.Config(folder, k.count, k.window ? rig.spy.GetSafeHwnd() : nullptr);
        ASSERT_EQ(rig.mgr->Capture(&c), OSCU_OK) << k.what;
        ASSERT_TRUE(rig.WaitDone());
        const QStringList names = rig.Names();
        ASSERT_EQ(names.size(), k.count) << k.what;
        // A BMP file begins with 54 bytes of headers, so a larger file must hold some pixel data.
        for (const QString& n : names)
            EXPECT_TRUE(QFileInfo(n).size() > 54) << n.toStdString();
        if (k.count == 3) {
            EXPECT_EQ(names.join(' ').toStdString(),
                      QStringList({folder + "/IMG.bmp", folder + "/IMG-1.bmp", folder + "/IMG-2.bmp"}).join(' ').toStdString());
        }
        if (!k.window)
            continue;
        // Notices arrive as window messages, possibly after the thread has ended, so the test
        // waits for them before it reads the saved ones.
        ASSERT_TRUE(rig.spy.WaitFor(WM_CAPTURE_PROGRESS, k.count));
        const auto saved = rig.spy.MessagesOf(WM_CAPTURE_SAVED);
        ASSERT_EQ(int(saved.size()), k.count);
        // wParam carries the picture's index and lParam tells whether more follow: for three
        // pictures MORE, MORE, LAST, and for a single one LAST at once.
        for (int i = 0; i < k.count; ++i) {
            EXPECT_EQ(int(saved[i].wParam), i);
            EXPECT_EQ(int(saved[i].lParam), i == k.count - 1 ? CAPTURE_SAVED_LAST : CAPTURE_SAVED_MORE);
        }
        // The driver thread waits 100 ms after each notice.
        if (k.count == 3) {
            EXPECT_EQ(std::count(rig.paced.begin(), rig.paced.end(), 100), 5);
        }
    }

    DriverRig rig(CAMERA_TYPE_DRIVER_11);
    ASSERT_EQ(rig.Open(), OSCU_OK);
    CaptureConfig c = rig.Config(dir.path(), 20, rig.spy.GetSafeHwnd());
    // The interval is made far longer than the test is willing to wait, so the thread can finish
    // in time only if the stop breaks the wait. Stopping after the first progress notice leaves
    // exactly one picture listed.
    c.space = 60000;
    ASSERT_EQ(rig.mgr->Capture(&c), OSCU_OK);
    ASSERT_TRUE(rig.spy.WaitFor(WM_CAPTURE_PROGRESS, 1));
    rig.mgr->StillCapture().RequestStop();
    ASSERT_TRUE(rig.WaitDone()) << "the interval wait ends at once";
    EXPECT_EQ(rig.Names().join(' ').toStdString(), (dir.path() + "/IMG.bmp").toStdString());
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/IMG-1.bmp"));
}

// A picture that fails after its capture was asked to stop (the program closing, a
// series stopped) leaves nothing it wrote; an older picture under the name that it
// did not touch stays. A single picture is finished through the Stop, so its failure
// is reported as any other; a series' picture abandoned at the Stop is not.
TEST(DriverCapture, APictureFailingAfterAStopLeavesNothingPartial)
{
    struct Case {
        const char* what;
        int count;   // 1: a single picture; more: a series
        bool stop;
        bool older;  // a picture of that name is there from before
        bool writes; // the device wrote part of the picture before it gave up
        bool fileLeft;
        bool told;
    };
    // The two cases with an older picture differ in what the device did. In the second case it
    // overwrote the file before failing, so the remains are removed and the older picture is lost
    // with them; in the third it wrote nothing, so the file must survive unchanged.
    const Case cases[] = {
        {"single, stopped after writing part", 1, true, false, true, false, true},
        {"single, stopped over an older picture", 1, true, true, true, false, true},
        {"single, stopped before writing, older picture kept", 1, true, true, false, true, true},
        {"single, failed on its own", 1, false, false, false, false, true},
        {"series, stopped after writing part", 3, true, false, true, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        QTemporaryDir dir;
        const QString path = dir.path() + "/IMG.bmp";
        if (k.older) {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("an older picture");
            // The data is flushed before the time is set back, as a later write would renew it. An
            // hour's difference keeps the older file clearly apart from anything written during
            // this capture.
            ASSERT_TRUE(old.flush());
            old.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
        }
        RecordingUiServices& ui = testsupport::Ui();
        ui.Clear();
        DriverRig rig(CAMERA_TYPE_DRIVER_1);
        ASSERT_EQ(rig.Open(), OSCU_OK);
        rig.device->writesBeforeFailing = k.writes;
        int capturingAfterStop = -1;
        // Runs on the capture thread in the middle of CaptureFile, so the stop always lands while
        // a picture is under way. The capturing flag is read at that same moment, before the
        // thread can end.
        rig.device->midPicture = [&] {
            if (!k.stop)
                return;
            rig.mgr->StillCapture().RequestStop();
            CameraMgrParameter m;
            rig.mgr->GetMgrParameter(&m);
            capturingAfterStop = m.capturing;
        };
        CaptureConfig c = rig.Config(dir.path(), k.count, rig.spy.GetSafeHwnd());
        c.isNum = 0; // the picture goes under IMG.bmp also when one is there
        ASSERT_EQ(rig.mgr->Capture(&c), OSCU_OK);
        ASSERT_TRUE(rig.WaitDone());
        // The saved notice is expected even though no picture was saved, because the window relies
        // on it to end its capture state.
        ASSERT_TRUE(rig.spy.WaitFor(WM_CAPTURE_SAVED)) << "the caller leaves its capture state";
        testsupport::PumpEvents(100); // a worker's message box arrives through the event loop
        // One call is also right for the series of three: after the stop it must not go on to a
        // second picture.
        EXPECT_EQ(rig.device->fileCaptures, 1);
        EXPECT_EQ(rig.device->lastBase + ".bmp", path) << "the picture the case looks at";
        if (k.stop)
            EXPECT_EQ(capturingAfterStop, 1) << "the program is told a capture runs until its thread is done";
        EXPECT_TRUE(rig.Names().isEmpty());
        EXPECT_EQ(QFileInfo::exists(path), k.fileLeft);
        if (k.fileLeft) {
            QFile kept(path);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), QByteArray("an older picture"));
        }
        EXPECT_EQ(ui.MessageTexts().size(), k.told ? 1 : 0) << ui.MessageTexts().join('|').toStdString();
    }
}

TEST(DriverCapture, GainTransferTable)
{
    struct Case { const char* what; int type; int gain; int ae; int expected; };
    // Halving the gain is about 6.02 dB, or 20.07 steps of 0.3 dB: 100 becomes 79.93, cut to 79,
    // and 30 becomes 9. For the ccd 400 becomes 228, a drop of 172 steps; a gain of 150 has fewer
    // than that to give and is refused. An expected value of -1 marks a refusal.
    const Case cases[] = {
        {"type 11: 0.3 dB steps", CAMERA_TYPE_DRIVER_11, 100, 0, 79},
        {"type 12", CAMERA_TYPE_DRIVER_12, 30, 0, 9},
        {"ccd", CAMERA_TYPE_DRIVER_7, 400, 0, 228},
        {"ccd gain too low to halve", CAMERA_TYPE_DRIVER_7, 150, 0, -1},
        {"cmos of another type", CAMERA_TYPE_DRIVER_1, 100, 0, -1},
        {"type 13 is a cmos camera too", CAMERA_TYPE_DRIVER_13, 100, 0, -1},
        {"auto exposure on", CAMERA_TYPE_DRIVER_11, 100, 1, -1},
    };
    for (const Case& k : cases) {
        DriverRig rig(k.type);
        ASSERT_NE(rig.device, nullptr) << k.what;
        auto& p = rig.mgr->State().params;
        p.analogGain = k.gain;
        p.aeState = k.ae;
        p.exposureTimeUs = 30000;
        // Calls made while the device was set up are dropped, so the lists hold only what the
        // transfer sends.
        rig.device->gains.clear();
        rig.device->exposures.clear();
        if (k.expected < 0) {
            EXPECT_EQ(rig.mgr->TransformGainExposure(1), OSCU_ERROR) << k.what;
            EXPECT_FALSE(rig.mgr->GainTransferApplied());
            EXPECT_TRUE(rig.device->gains.empty() && rig.device->exposures.empty()) << k.what;
            continue;
        }
        ASSERT_EQ(rig.mgr->TransformGainExposure(1), OSCU_OK) << k.what;
        EXPECT_TRUE(rig.mgr->GainTransferApplied());
        EXPECT_EQ(rig.device->gains, std::vector<int>{k.expected}) << k.what;
        // Twice the exposure time, 60000 for 30000, makes up for the halved gain and keeps the
        // brightness.
        EXPECT_EQ(rig.device->exposures, std::vector<std::int64_t>{60000}) << k.what;
        EXPECT_EQ(rig.paced, std::vector<int>{200});
        EXPECT_EQ(rig.mgr->TransformGainExposure(1), OSCU_ERROR) << "already active";
        // The record keeps the caller's values; turning it off restores the device.
        EXPECT_EQ(p.analogGain, k.gain);
        EXPECT_EQ(p.exposureTimeUs, 30000);
        // Switching off sends the untouched values of the record back to the device, which is why
        // the record must not take over the transferred ones.
        ASSERT_EQ(rig.mgr->TransformGainExposure(0), OSCU_OK);
        EXPECT_FALSE(rig.mgr->GainTransferApplied());
        EXPECT_EQ(rig.device->gains, (std::vector<int>{k.expected, k.gain}));
        EXPECT_EQ(rig.device->exposures, (std::vector<std::int64_t>{60000, 30000}));
        EXPECT_EQ(rig.mgr->TransformGainExposure(0), OSCU_ERROR) << "nothing to restore";
    }
}

// The test never switches the transfer off itself. Gain 100 with auto exposure off is the first
// row of the table above, so 79 is sent for the picture, and the 100 after it shows that the
// capture restored the device before it counted as done.
TEST(DriverCapture, TransferIsEndedByTheCaptureThread)
{
    DriverRig rig(CAMERA_TYPE_DRIVER_11);
    ASSERT_EQ(rig.Open(), OSCU_OK);
    rig.mgr->State().params.analogGain = 100;
    rig.mgr->State().params.aeState = 0;
    QTemporaryDir dir;
    CaptureConfig c = rig.Config(dir.path(), 1, nullptr);
    c.allowGainTransfer = 1;
    c.fluorescenceType = FLUO_CAPTURE_TRANSFER;
    ASSERT_EQ(rig.mgr->Capture(&c), OSCU_OK);
    ASSERT_TRUE(rig.WaitDone());
    EXPECT_FALSE(rig.mgr->GainTransferApplied());
    EXPECT_EQ(rig.device->gains, (std::vector<int>{79, 100}));
    EXPECT_EQ(rig.Names().size(), 1);
}

} // namespace
