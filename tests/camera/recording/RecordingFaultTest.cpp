// What ends a recording other than its limit, and what stays behind: a file that
// cannot be created, a write error (the file-size limit standing in for a full
// disk), an unplugged camera followed by OscuraUnInit, the manager shut down while
// recording, and stop and release requests with nothing running.
#include "AviReadBack.h"
#include "RecordingRig.h"

#include "sdk/SimControl.h"
#include "testsupport/FileSizeLimit.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace recordingtest;
using oscura_avi::MakeFourcc;
using testsupport::FileSizeLimit;
using testsupport::MessageSpy;

// Two idle states are tried: a rig that has never recorded, and one whose recording has ended and
// been released. Stop and release must answer OSCU_OK in both, so callers need not check first
// whether anything runs.
TEST(RecordingFaults, StopAndReleaseWithNothingRunningAnswerOneAndSendNothing)
{
    RecordingRig rig;
    ASSERT_EQ(rig.Open(), OSCU_OK);
    MessageSpy spy;
    EXPECT_EQ(rig.mgr->StopRecording(1), OSCU_OK);
    EXPECT_EQ(rig.mgr->ReleaseCapture(), OSCU_OK);

    // And once a recording has ended and been released.
    ASSERT_EQ(rig.mgr->StartRecording(AviRequest(spy.GetSafeHwnd(), oscura_avi::FOURCC_DIB, 2),
                                      VideoPath(QStringLiteral("twice.avi"))),
              OSCU_OK);
    ASSERT_TRUE(spy.WaitFor(WM_CAPTURE_SAVED, 1));
    EXPECT_EQ(rig.mgr->ReleaseCapture(), OSCU_OK);
    // Drops the progress and end notices of the two-frame recording, so the check for an empty
    // list below covers the idle calls alone.
    spy.Clear();
    EXPECT_EQ(rig.mgr->StopRecording(1), OSCU_OK);
    EXPECT_EQ(rig.mgr->ReleaseCapture(), OSCU_OK);
    // A posted message would show up only once events are pumped; without this wait the empty list
    // would prove nothing.
    testsupport::PumpEvents(100);
    EXPECT_TRUE(spy.Messages().empty());
    EXPECT_FALSE(rig.Capturing());
}

TEST(RecordingFaults, AFileThatCannotBeCreatedIsRefusedAndSaysSo)
{
    RecordingRig rig;
    ASSERT_EQ(rig.Open(), OSCU_OK);
    MessageSpy spy;
    // VideoPath creates the "videos" folder but not the subfolder inside the name, so the file
    // cannot be created there.
    const QString path = VideoPath(QStringLiteral("missing-folder/clip.avi"));
    EXPECT_EQ(rig.mgr->StartRecording(AviRequest(spy.GetSafeHwnd(), oscura_avi::FOURCC_DIB, 10), path), OSCU_ERROR);

    // Sent, not posted: it is there before any event is pumped.
    const auto saved = spy.MessagesOf(WM_CAPTURE_SAVED);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.front().lParam, CAPTURE_SAVED_REFUSED);
    EXPECT_FALSE(rig.Capturing());
    EXPECT_FALSE(rig.mgr->Live().Recording());
    QString name;
    EXPECT_NE(rig.mgr->GetSaveImageFileName(&name, 0), OSCU_OK) << "nothing was saved";
    const QStringList texts = testsupport::Ui().MessageTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.front().contains(QStringLiteral("clip.avi"))) << texts.front().toStdString();
    testsupport::PumpEvents(100);
    EXPECT_EQ(spy.Count(WM_CAPTURE_PROGRESS), 0);

    // The refusal leaves nothing behind: the next recording starts.
    ASSERT_EQ(rig.mgr->StartRecording(AviRequest(spy.GetSafeHwnd(), oscura_avi::FOURCC_DIB, 2),
                                      VideoPath(QStringLiteral("after.avi"))),
              OSCU_OK);
    // The spy was not cleared after the refusal, so the count of 2 is that notice plus the end of
    // this recording.
    EXPECT_TRUE(spy.WaitFor(WM_CAPTURE_SAVED, 2));
}

// The request allows 100000 frames, so an end notice within the wait can come only from the failed
// write.
TEST(RecordingFaults, AWriteErrorStopsTheRecordingTellsTheUserAndKeepsTheFrames)
{
    RecordingRig rig;
    ASSERT_EQ(rig.Open(), OSCU_OK);
    MessageSpy spy;
    const QString path = VideoPath(QStringLiteral("full.avi"));
    {
        // 65536 + 6 * 9216 = 120832 bytes. A 64 x 48 frame takes 9216 bytes uncompressed, so at
        // most 13 frames could fit. The wait for the end notice stays inside this scope so that
        // the recording runs into the limit while it is in force.
        FileSizeLimit full(64 * 1024 + 6 * 64 * 48 * 3);
        ASSERT_EQ(rig.mgr->StartRecording(AviRequest(spy.GetSafeHwnd(), oscura_avi::FOURCC_DIB, 100000), path),
                  OSCU_OK);
        ASSERT_TRUE(spy.WaitFor(WM_CAPTURE_SAVED, 1));
    }
    // A write error ends with the same lParam as a reached limit; what tells the user of the
    // failure is the message box checked below.
    EXPECT_EQ(spy.MessagesOf(WM_CAPTURE_SAVED).front().lParam, CAPTURE_SAVED_RECORD_END);
    EXPECT_FALSE(rig.mgr->Live().Recording());
    // Told from the writer thread: the box reaches the user through the GUI thread.
    ASSERT_TRUE(testsupport::WaitUntil([] { return !testsupport::Ui().MessageTexts().isEmpty(); }));
    EXPECT_TRUE(testsupport::Ui().MessageTexts().front().contains(QStringLiteral("full.avi")));

    EXPECT_EQ(rig.mgr->ReleaseCapture(), OSCU_OK);
    EXPECT_FALSE(rig.Capturing());
    const AviReadBack avi = ReadAvi(path);
    ASSERT_TRUE(avi.ok) << avi.error.toStdString();
    EXPECT_GT(avi.packets, 0);
    // A loose bound: the size limit leaves room for 13 frames at most.
    EXPECT_LT(avi.packets, 100);
    EXPECT_EQ(avi.packets, rig.mgr->Recorder().Stats().written);
    EXPECT_EQ(avi.headerFrames, avi.packets);
    // Each packet must also decode, so a frame cut off by the failed write may not be counted in
    // the file.
    EXPECT_EQ(int(avi.frames.size()), avi.packets);
}

TEST(RecordingFaults, UnpluggedCameraThenUnInitLeavesAPlayableFile)
{
    // The simulated camera has to exist before the rig opens, because Open starts by having the
    // manager look for cameras.
    ASSERT_TRUE(sdksim::SetCameras("sensilo:1"));
    const std::string device = sdksim::Devices(sdksim::Family::Sensilo).at(0).name;
    {
        SimulatedRig rig;
        ASSERT_TRUE(rig.Open());
        auto& mgr = rig.mgr;
        const int width = rig.width, height = rig.height;

        MessageSpy spy;
        const QString path = VideoPath(QStringLiteral("unplugged.avi"));
        ASSERT_EQ(mgr->StartRecording(AviRequest(spy.GetSafeHwnd(), MakeFourcc('X', 'V', 'I', 'D'), 100000), path),
                  OSCU_OK);
        // Frames must be in the file before the camera goes, or there would be nothing to read
        // back afterwards.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return mgr->Recorder().Stats().written >= 3; }));
        ASSERT_TRUE(sdksim::Unplug(device));
        testsupport::PumpEvents(200);
        mgr->UnInit();

        EXPECT_FALSE(mgr->Live().Recording());
        // The capturing flag falls here without a ReleaseCapture, unlike after a recording that
        // ends by itself.
        CameraMgrParameter p;
        mgr->GetMgrParameter(&p);
        EXPECT_EQ(p.capturing, 0);
        testsupport::PumpEvents(100);
        EXPECT_EQ(spy.Count(WM_CAPTURE_SAVED), 0) << "OscuraUnInit stops without notice";

        const AviReadBack avi = ReadAvi(path);
        ASSERT_TRUE(avi.ok) << avi.error.toStdString();
        EXPECT_EQ(avi.codecId, AV_CODEC_ID_MPEG4);
        EXPECT_EQ(avi.width, width);
        EXPECT_EQ(avi.height, height);
        EXPECT_GE(avi.packets, 3);
        EXPECT_EQ(avi.packets, mgr->Recorder().Stats().written);
        EXPECT_EQ(int(avi.frames.size()), avi.packets);
        // SimulatedRig has no destructor of its own that shuts the manager down, so the test does
        // it.
        mgr->MgrUninitialize();
    }
    sdksim::ResetAll();
}

// Both ways of ending must finish the file before they return: the flags are read right after the
// call, with no wait in between. In the first case the rig's destructor shuts the manager down a
// second time, so a repeated shutdown has to be harmless.
TEST(RecordingFaults, ShutdownOrCameraChangeWhileRecordingFinishesTheFileWithoutNotice)
{
    struct End {
        const char* what;
        std::function<void(CCameraManager&)> run;
    };
    const End ends[] = {
        {"OscuraMgrUninitialize", [](CCameraManager& m) { EXPECT_EQ(m.MgrUninitialize(), OSCU_OK); }},
        {"camera change", [](CCameraManager& m) { m.SetCamera(CAMERA_TYPE_DRIVER_2); }},
    };
    for (const End& end : ends) {
        SCOPED_TRACE(end.what);
        RecordingRig rig;
        ASSERT_EQ(rig.Open(), OSCU_OK);
        MessageSpy spy;
        // The case's label becomes the file name with blanks replaced, as in "camera-change.avi",
        // so the two cases do not share a file.
        const QString path = VideoPath(QStringLiteral("%1.avi").arg(QString::fromLatin1(end.what).replace(' ', '-')));
        ASSERT_EQ(rig.mgr->StartRecording(AviRequest(spy.GetSafeHwnd(), MakeFourcc('H', 'F', 'Y', 'U'), 100000), path),
                  OSCU_OK);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return rig.mgr->Recorder().Stats().written >= 3; }));
        end.run(*rig.mgr);
        EXPECT_FALSE(rig.mgr->Live().Recording());
        EXPECT_FALSE(rig.Capturing());
        testsupport::PumpEvents(100);
        EXPECT_EQ(spy.Count(WM_CAPTURE_SAVED), 0);
        const AviReadBack avi = ReadAvi(path);
        ASSERT_TRUE(avi.ok) << avi.error.toStdString();
        EXPECT_EQ(avi.codecId, AV_CODEC_ID_HUFFYUV);
        EXPECT_GE(avi.packets, 3);
        // The recorder's statistics must stay readable after the shutdown, since they are compared
        // with the file only now.
        EXPECT_EQ(avi.packets, rig.mgr->Recorder().Stats().written);
    }
}

} // namespace
