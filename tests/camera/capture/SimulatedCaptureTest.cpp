// Still capture end to end on the simulated Sensilo camera: one picture and a
// series in every format, the averaged fluorescence picture over fed frames, then
// the faults (a full disk, an unplugged camera, a device that writes slowly, a
// process stopped mid-capture).
#include "CameraManager.h"
#include "CaptureRequests.h"
#include "LiveSurfaces.h"

#include "platform/UiServices.h"
#include "sdk/SdkFrame.h"
#include "sdk/SimControl.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>

namespace {

struct SimRig {
    SimRig()
    {
        sdksim::ResetAll();
        sdksim::SetPacing(false);
        mgr = std::make_unique<CCameraManager>();
        mgr->SetUsbScan([] { return CAMERA_TYPE_NONE; });
        mgr->ReflashCamera();
        mgr->SetCapturePacing([](int) {});
        surface = std::make_unique<SurfaceWidget>(&parent, 160, 120);
    }
    ~SimRig()
    {
        mgr->UnInit();
        mgr->MgrUninitialize();
        sdksim::ResetAll();
    }
    bool Open()
    {
        return mgr->Device() && mgr->Init(mgr->State().mgr.resPreview, surface->GetSafeHwnd(), surface->GetSafeHwnd(), 1) == OSCU_OK;
    }
    CaptureConfig Config(const QString& folder, int type, int count)
    {
        return CaptureRequest(folder, type, count, spy.GetSafeHwnd());
    }
    bool WaitDone() { return WaitCaptureDone(*mgr, 60000); }
    QStringList Names() { return CapturedNames(*mgr); }

    ParentWindow parent;
    std::unique_ptr<SurfaceWidget> surface;
    std::unique_ptr<CCameraManager> mgr;
    testsupport::MessageSpy spy;
};

TEST(SimulatedCapture, PictureAndSeriesInEveryFormat)
{
    SimRig rig;
    ASSERT_TRUE(rig.Open());
    QTemporaryDir dir;
    const struct { int type; const char* ext; } types[] = {
        {CAPTURE_FILE_BMP, "bmp"}, {CAPTURE_FILE_JPEG, "jpg"}, {CAPTURE_FILE_TIFF, "tif"}, {CAPTURE_FILE_RAW, "raw"}};
    for (const auto& t : types) {
        const QString folder = dir.path() + '/' + t.ext;
        QDir().mkpath(folder);
        rig.spy.Clear();
        CaptureConfig one = rig.Config(folder, t.type, 1);
        ASSERT_EQ(rig.mgr->Capture(&one), OSCU_OK) << t.ext;
        ASSERT_TRUE(rig.WaitDone());
        ASSERT_EQ(rig.Names(), QStringList{folder + "/IMG." + t.ext});
        EXPECT_GT(QFileInfo(folder + "/IMG." + t.ext).size(), 0);

        CaptureConfig five = rig.Config(folder, t.type, 5);
        ASSERT_EQ(rig.mgr->Capture(&five), OSCU_OK);
        ASSERT_TRUE(rig.WaitDone());
        const QStringList names = rig.Names();
        ASSERT_EQ(names.size(), 5) << t.ext;
        EXPECT_EQ(names[0], folder + "/IMG1." + t.ext);
        EXPECT_EQ(names[4], folder + "/IMG1-4." + t.ext);
        for (const QString& n : names)
            EXPECT_GT(QFileInfo(n).size(), 0) << n.toStdString();
        ASSERT_TRUE(rig.spy.WaitFor(WM_CAPTURE_PROGRESS, 6));
        const auto saved = rig.spy.MessagesOf(WM_CAPTURE_SAVED);
        ASSERT_EQ(saved.size(), 6u);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(int(saved[1 + i].wParam), i);
            EXPECT_EQ(int(saved[1 + i].lParam), i == 4 ? CAPTURE_SAVED_LAST : CAPTURE_SAVED_MORE);
        }
    }
    // The preview runs again afterwards.
    EXPECT_EQ(rig.mgr->RunState(), RUN_STATE_PLAYING);
    EXPECT_TRUE(rig.mgr->Live().Running());
}

// A small 8-bit raw frame at a resolution index; sample i holds value(i).
std::vector<std::uint8_t> FedFrame(int resolution, const std::function<int(int)>& value)
{
    SdkFrameHeader h;
    h.width = 8;
    h.height = 4;
    h.bitsPerSample = 8;
    h.samplesPerPixel = 1;
    h.kind = SDK_FRAME_RAW_BAYER;
    h.resolutionIndex = std::uint8_t(resolution);
    h.headerLength = SDK_FRAME_HEADER_BYTES;
    h.rowLength = h.width;
    std::vector<std::uint8_t> f(SDK_FRAME_HEADER_BYTES + h.pixelBytes(), 0);
    sdkframe::WriteHeader(f.data(), h);
    for (std::size_t i = 0; i < h.pixelBytes(); ++i)
        f[SDK_FRAME_HEADER_BYTES + i] = std::uint8_t(value(int(i)));
    return f;
}

// The fluorescence picture of an SDK camera is the rounded mean of seven frames,
// saved as the raw average; after a resolution switch the frames still at the
// preview index are left out, and the device is back at the preview index after.
TEST(SimulatedCapture, AveragedSdkPictureHoldsTheRoundedMean)
{
    // Per sample: four frames of a, three of b, and the rounded mean (4a + 3b) / 7.
    struct Pair { int a, b, mean; };
    static const Pair pairs[] = {{10, 20, 14}, {0, 1, 0}, {1, 0, 1}, {100, 102, 101}, {255, 255, 255}};
    const auto pairOf = [](int sample) { return pairs[sample % std::size(pairs)]; };
    // The smallest colour camera: the snapshot's buffers follow its sensor size.
    ::setenv("LUMIQO_SIM_CAMERAS", "sensilo:1", 1);
    SimRig rig;
    ::unsetenv("LUMIQO_SIM_CAMERAS");
    constexpr int preview = 0;
    rig.mgr->State().mgr.resPreview = preview;
    ASSERT_TRUE(rig.Open());
    const std::string name = sdksim::Devices(sdksim::Family::Sensilo).front().name;
    const struct { const char* what; int capture; } cases[] = {
        {"at the preview index", preview},
        {"switched resolution", 1},
    };
    for (const auto& k : cases) {
        rig.mgr->State().mgr.resCapture = std::uint8_t(k.capture);
        // A cycle of seven frames at the capture index: any seven in a row hold
        // each once. With a switch, a bright frame at the preview index follows each.
        std::vector<std::vector<std::uint8_t>> feed;
        for (int n = 0; n < 7; ++n) {
            feed.push_back(FedFrame(k.capture, [&](int i) { return n < 4 ? pairOf(i).a : pairOf(i).b; }));
            if (k.capture != preview)
                feed.push_back(FedFrame(preview, [](int) { return 200; }));
        }
        sdksim::FeedFrames(name, feed);
        QTemporaryDir dir;
        CaptureConfig c = rig.Config(dir.path(), CAPTURE_FILE_RAW, 1);
        c.allowGainTransfer = 1;
        c.fluorescenceType = FLUO_CAPTURE_AVERAGE;
        ASSERT_EQ(rig.mgr->Capture(&c), OSCU_OK) << k.what;
        ASSERT_TRUE(rig.WaitDone()) << k.what;
        ASSERT_EQ(rig.Names(), QStringList{dir.path() + "/IMG.raw"}) << k.what;
        QFile f(dir.path() + "/IMG.raw");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << k.what;
        const QByteArray saved = f.readAll();
        ASSERT_EQ(saved.size(), 32) << k.what;
        for (int i = 0; i < saved.size(); ++i)
            EXPECT_EQ(std::uint8_t(saved[i]), pairOf(i).mean) << k.what << ", sample " << i;
        EXPECT_EQ(sdksim::State(name).resolution, preview) << k.what;
        EXPECT_TRUE(testsupport::WaitUntil([&] { return rig.mgr->Live().Running(); })) << k.what;
    }
}

TEST(SimulatedCapture, RefusedWhileCapturingStoppedOrBadlyNamed)
{
    SimRig rig;
    QTemporaryDir dir;
    CaptureConfig c = rig.Config(dir.path(), CAPTURE_FILE_BMP, 1);
    // Not initialised: the live threads are not running.
    EXPECT_EQ(rig.mgr->Capture(&c), OSCU_ERROR);
    ASSERT_TRUE(rig.spy.WaitFor(WM_CAPTURE_SAVED));
    EXPECT_EQ(int(rig.spy.MessagesOf(WM_CAPTURE_SAVED).front().lParam), CAPTURE_SAVED_REFUSED);
    EXPECT_FALSE(rig.mgr->StillCapture().Running());
    ASSERT_TRUE(rig.Open());
    c.fileName = QStringLiteral("a/b");
    EXPECT_EQ(rig.mgr->Capture(&c), OSCU_ERROR);
    // A long series is running: a second request leaves it alone.
    CaptureConfig series = rig.Config(dir.path(), CAPTURE_FILE_BMP, 50);
    series.space = 60000;
    ASSERT_EQ(rig.mgr->Capture(&series), OSCU_OK);
    EXPECT_EQ(rig.mgr->Capture(&c), OSCU_ERROR);
    EXPECT_TRUE(rig.mgr->StillCapture().Running());
    ASSERT_TRUE(rig.spy.WaitFor(WM_CAPTURE_PROGRESS, 1));
    // Abort: the wait ends at once and nothing more is written.
    rig.mgr->StillCapture().RequestStop();
    ASSERT_TRUE(rig.WaitDone());
    testsupport::PumpEvents(50);
    EXPECT_EQ(rig.Names().size(), 1);
    EXPECT_EQ(rig.mgr->Capture(&c), OSCU_ERROR) << "still badly named";
}

TEST(SimulatedCapture, FullDiskStopsTheSeriesAndListsOnlyCompletePictures)
{
    SimRig rig;
    ASSERT_TRUE(rig.Open());
    QTemporaryDir dir;
    RecordingUiServices* ui = &testsupport::Ui();
    ui->Clear();
    // Room for about one and a half pictures per file: the second write fails.
    CaptureConfig c = rig.Config(dir.path(), CAPTURE_FILE_BMP, 4);
    const std::int64_t picture = std::int64_t(2592) * 1944 * 3;
    {
        testsupport::FileSizeLimit full;
        // The limit is per file: let the first picture through, then shrink it.
        ASSERT_TRUE(full.Set(rlim_t(picture + 4096)));
        c.count = 1;
        c.isLapse = 0;
        ASSERT_EQ(rig.mgr->Capture(&c), OSCU_OK);
        ASSERT_TRUE(rig.WaitDone());
        EXPECT_EQ(rig.Names().size(), 1);
        // The first picture's message is posted: let it land before the spy starts afresh.
        ASSERT_TRUE(rig.spy.WaitFor(WM_CAPTURE_SAVED));
        ASSERT_TRUE(full.Set(rlim_t(picture / 2)));
        rig.spy.Clear();
        c.count = 4;
        c.isLapse = 1;
        ASSERT_EQ(rig.mgr->Capture(&c), OSCU_OK);
        ASSERT_TRUE(rig.WaitDone());
    }
    EXPECT_TRUE(rig.Names().isEmpty());
    ASSERT_TRUE(rig.spy.WaitFor(WM_CAPTURE_SAVED));
    const auto saved = rig.spy.MessagesOf(WM_CAPTURE_SAVED);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(int(saved[0].wParam), 0) << "an index no name answers";
    EXPECT_EQ(int(saved[0].lParam), CAPTURE_SAVED_LAST);
    testsupport::WaitUntil([&] { return !ui->MessageTexts().isEmpty(); });
    EXPECT_EQ(ui->MessageTexts().size(), 1);
    // Nothing partial under a picture's name; the earlier picture is intact.
    EXPECT_EQ(QFileInfo(dir.path() + "/IMG.bmp").size(), 54 + picture);
    for (const QString& n : QDir(dir.path()).entryList(QDir::Files))
        EXPECT_EQ(n, QStringLiteral("IMG.bmp"));
}

// The disk fills between the first and second picture of four: the first stays
// listed and intact, the series stops with one message and nothing partial is left.
TEST(SimulatedCapture, DiskFullAtTheSecondPictureOfFourKeepsTheFirst)
{
    SimRig rig;
    ASSERT_TRUE(rig.Open());
    QTemporaryDir dir;
    RecordingUiServices* ui = &testsupport::Ui();
    ui->Clear();
    CaptureConfig c = rig.Config(dir.path(), CAPTURE_FILE_BMP, 4);
    const std::int64_t picture = std::int64_t(2592) * 1944 * 3;
    std::atomic<bool> filled{false};
    {
        testsupport::FileSizeLimit full;
        // The pause before each next picture: once the first is listed, the disk is full.
        rig.mgr->SetCapturePacing([&](int) {
            QString first;
            if (!filled && rig.mgr->StillCapture().NameAt(0, &first)) {
                full.Set(rlim_t(picture / 2));
                filled = true;
            }
        });
        ASSERT_EQ(rig.mgr->Capture(&c), OSCU_OK);
        ASSERT_TRUE(rig.WaitDone());
    }
    ASSERT_TRUE(filled);

    const QStringList names = rig.Names();
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(QFileInfo(names[0]).size(), 54 + picture);
    ASSERT_TRUE(rig.spy.WaitFor(WM_CAPTURE_SAVED, 2));
    const auto saved = rig.spy.MessagesOf(WM_CAPTURE_SAVED);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(int(saved[0].wParam), 0) << "the first picture's name";
    EXPECT_EQ(int(saved[1].wParam), 1) << "an index no name answers";
    EXPECT_EQ(int(saved[1].lParam), CAPTURE_SAVED_LAST);
    testsupport::WaitUntil([&] { return !ui->MessageTexts().isEmpty(); });
    EXPECT_EQ(ui->MessageTexts().size(), 1);
    const QStringList files = QDir(dir.path()).entryList(QDir::Files);
    EXPECT_EQ(files, QStringList{QFileInfo(names[0]).fileName()}) << "nothing partial is left";
}

TEST(SimulatedCapture, UnplugMidSeriesEndsWithAnError)
{
    SimRig rig;
    ASSERT_TRUE(rig.Open());
    QTemporaryDir dir;
    CaptureConfig c = rig.Config(dir.path(), CAPTURE_FILE_TIFF, 5);
    c.space = 200;
    const std::string name = sdksim::Devices(sdksim::Family::Sensilo).front().name;
    ASSERT_EQ(rig.mgr->Capture(&c), OSCU_OK);
    ASSERT_TRUE(rig.spy.WaitFor(WM_CAPTURE_PROGRESS, 1));
    sdksim::Unplug(name);
    ASSERT_TRUE(rig.WaitDone());
    rig.spy.WaitFor(WM_CAPTURE_SAVED, 2);
    const QStringList names = rig.Names();
    EXPECT_GE(names.size(), 1);
    EXPECT_LT(names.size(), 5);
    for (const QString& n : names)
        EXPECT_GT(QFileInfo(n).size(), 0);
    const auto saved = rig.spy.MessagesOf(WM_CAPTURE_SAVED);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(int(saved.back().wParam), names.size());
    EXPECT_EQ(int(saved.back().lParam), CAPTURE_SAVED_LAST);
}

// The simulated camera takes `ms` milliseconds to write each still while this lives.
struct SlowStillWrites {
    explicit SlowStillWrites(const char* ms) { ::setenv("LUMIQO_SIM_STILL_WRITE_MS", ms, 1); }
    ~SlowStillWrites() { ::unsetenv("LUMIQO_SIM_STILL_WRITE_MS"); }
};

// The SDK call log (logging on) shows the camera was asked to save a picture.
bool CameraAskedForAPicture()
{
    const auto log = sdksim::CallLog();
    return std::any_of(log.begin(), log.end(), [](const std::string& l) { return l.rfind("SaveImage(", 0) == 0; });
}

// The device's slow write (a card or disk that takes seconds): the capture waits for
// the device to say the picture is done, lists it and says nothing of a failure.
TEST(SimulatedCapture, APictureTheDeviceWritesForFifteenSecondsIsListed)
{
    const SlowStillWrites slow("15000");
    SimRig rig;
    ASSERT_TRUE(rig.Open());
    QTemporaryDir dir;
    RecordingUiServices* ui = &testsupport::Ui();
    ui->Clear();
    CaptureConfig c = rig.Config(dir.path(), CAPTURE_FILE_TIFF, 1);
    QElapsedTimer took;
    took.start();
    ASSERT_EQ(rig.mgr->Capture(&c), OSCU_OK);
    ASSERT_TRUE(WaitCaptureDone(*rig.mgr, 5 * 60000)) << "still capturing after five minutes";
    std::printf("[ slow write ] the picture took %lld ms\n", static_cast<long long>(took.elapsed()));
    EXPECT_EQ(rig.Names(), QStringList{dir.path() + "/IMG.tif"});
    EXPECT_GT(QFileInfo(dir.path() + "/IMG.tif").size(), 0);
    ASSERT_TRUE(rig.spy.WaitFor(WM_CAPTURE_SAVED, 1, 60000));
    const auto saved = rig.spy.MessagesOf(WM_CAPTURE_SAVED);
    EXPECT_EQ(int(saved.front().wParam), 0) << "the first name: the picture is listed";
    EXPECT_EQ(int(saved.front().lParam), CAPTURE_SAVED_LAST);
    EXPECT_TRUE(ui->MessageTexts().isEmpty()) << ui->MessageTexts().join(u'|').toStdString();
}

// A camera unplugged while it writes a picture (a slow write of ten minutes here)
// ends the wait at once: the device says the picture is lost, and why.
TEST(SimulatedCapture, AnUnplugDuringASlowWriteEndsTheCaptureWithTheDevicesWord)
{
    const SlowStillWrites slow("600000");
    SimRig rig;
    ASSERT_TRUE(rig.Open());
    QTemporaryDir dir;
    RecordingUiServices* ui = &testsupport::Ui();
    ui->Clear();
    sdksim::SetCallLogging(true);
    sdksim::ClearCallLog();
    const std::string name = sdksim::Devices(sdksim::Family::Sensilo).front().name;
    CaptureConfig c = rig.Config(dir.path(), CAPTURE_FILE_TIFF, 1);
    ASSERT_EQ(rig.mgr->Capture(&c), OSCU_OK);
    ASSERT_TRUE(testsupport::WaitUntil(CameraAskedForAPicture, 60000)) << "the camera was never asked for the picture";
    sdksim::Unplug(name);
    ASSERT_TRUE(WaitCaptureDone(*rig.mgr, 60000)) << "still waiting for a camera that is gone";
    EXPECT_TRUE(rig.Names().isEmpty());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !ui->MessageTexts().isEmpty(); }, 60000)) << "no message";
    const QString said = ui->MessageTexts().first();
    EXPECT_TRUE(said.contains(qt_error_string(ENODEV))) << said.toStdString();
}

// A write the device fails (here the file may not grow past a few kilobytes, as on
// a full disk) is reported when the device reports it, with the device's cause: the
// picture the device takes itself, and a frame it is handed to write (the measurement
// burned in).
TEST(SimulatedCapture, AWriteTheDeviceFailsIsReportedWithItsCause)
{
    for (const bool handed : {false, true}) {
        SCOPED_TRACE(handed ? "a frame handed to the device" : "the device's own capture");
        SimRig rig;
        ASSERT_TRUE(rig.Open());
        QTemporaryDir dir;
        RecordingUiServices* ui = &testsupport::Ui();
        ui->Clear();
        CaptureConfig c = rig.Config(dir.path(), CAPTURE_FILE_BMP, 1);
        c.combineMeasurement = handed ? 1 : 0;
        QElapsedTimer took;
        took.start();
        {
            testsupport::FileSizeLimit full(4096);
            ASSERT_EQ(rig.mgr->Capture(&c), OSCU_OK);
            ASSERT_TRUE(rig.WaitDone());
        }
        EXPECT_TRUE(rig.Names().isEmpty());
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !ui->MessageTexts().isEmpty(); }, 60000)) << "no message";
        std::printf("[ failed write ] told after %lld ms\n", static_cast<long long>(took.elapsed()));
        ASSERT_EQ(ui->MessageTexts().size(), 1) << ui->MessageTexts().join(u'|').toStdString();
        const QString said = ui->MessageTexts().first();
        EXPECT_TRUE(said.contains(dir.path() + "/IMG.bmp")) << said.toStdString();
        // "File too large": the system's words for the write the limit stopped.
        EXPECT_TRUE(said.contains(qt_error_string(EFBIG))) << said.toStdString();
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "nothing partial is left";
    }
}

// The child side of the stalled-machine test below: one TIFF at a 2 s exposure with
// the simulated camera's real frame timing. Says "ASKED" once the camera was asked
// for the picture, then what the capture listed and said.
TEST(StalledMachine, ChildSide)
{
    const QByteArray folder = qgetenv("LUMIQO_STALLED_CAPTURE_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the child of StalledMachine.AStillStoppedForTwentyFiveSecondsIsListed";
    SimRig rig;
    sdksim::SetPacing(true);
    ASSERT_TRUE(rig.Open());
    ASSERT_EQ(rig.mgr->SetExposureTimeMS(2000000, 1), OSCU_OK);
    RecordingUiServices* ui = &testsupport::Ui();
    ui->Clear();
    sdksim::SetCallLogging(true);
    sdksim::ClearCallLog();
    CaptureConfig c = rig.Config(QString::fromLocal8Bit(folder), CAPTURE_FILE_TIFF, 1);
    ASSERT_EQ(rig.mgr->Capture(&c), OSCU_OK);
    ASSERT_TRUE(testsupport::WaitUntil(CameraAskedForAPicture, 120000));
    std::printf("ASKED\n");
    std::fflush(stdout);
    ASSERT_TRUE(WaitCaptureDone(*rig.mgr, 5 * 60000));
    rig.spy.WaitFor(WM_CAPTURE_SAVED, 1, 60000);
    std::printf("LISTED %s\n", qPrintable(rig.Names().join(u' ')));
    std::printf("SAID %s\n", qPrintable(ui->MessageTexts().join(u'|')));
    std::fflush(stdout);
}

// A machine that stalls mid-capture (swapping, suspended): the process is stopped
// for 25 s right after the camera was asked for a picture, then continued. The
// picture is listed and no failure is reported.
TEST(StalledMachine, AStillStoppedForTwentyFiveSecondsIsListed)
{
    QTemporaryDir dir;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LUMIQO_STALLED_CAPTURE_FOLDER"), dir.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=StalledMachine.ChildSide")});
    ASSERT_TRUE(child.waitForStarted(60000));
    QByteArray out;
    const bool asked = testsupport::WaitUntil([&] {
        child.waitForReadyRead(50);
        out += child.readAllStandardOutput();
        return out.contains("ASKED\n") || child.state() == QProcess::NotRunning;
    }, 3 * 60000);
    ASSERT_TRUE(asked && out.contains("ASKED\n")) << "the child never asked for its picture: " << out.toStdString();
    // The stall itself: the whole process stands still for 25 s.
    ASSERT_EQ(::kill(pid_t(child.processId()), SIGSTOP), 0);
    QThread::sleep(25);
    ASSERT_EQ(::kill(pid_t(child.processId()), SIGCONT), 0);
    ASSERT_TRUE(child.waitForFinished(5 * 60000)) << "the child still runs after five minutes";
    out += child.readAllStandardOutput();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(("LISTED " + dir.path() + "/IMG.tif\n").toUtf8())) << out.toStdString();
    EXPECT_TRUE(out.contains("SAID \n")) << "no message: " << out.toStdString();
    EXPECT_TRUE(QFileInfo(dir.path() + "/IMG.tif").size() > 0);
}

} // namespace
