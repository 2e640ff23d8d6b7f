// Recordings of the live picture started through the manager: the frame limit with
// its progress and end notice for each codec, the time limit, a manual recording,
// a time lapse, the region of interest, and what the capturing flag and the saved
// names say meanwhile.
#include "AviReadBack.h"
#include "RecordingRig.h"

#include "sdk/SimControl.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using namespace recordingtest;
using oscura_avi::MakeFourcc;
using testsupport::MessageSpy;

// The picture's top row must come out on top, red; the bottom row blue.
void ExpectUpright(const QImage& frame)
{
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_FALSE(frame.isNull());
    const QColor top = frame.pixelColor(frame.width() / 2, 0);
    const QColor bottom = frame.pixelColor(frame.width() / 2, frame.height() - 1);
    // The paced camera paints 220 and 30 for the strong and the weak colour. The bounds of 150 and
    // 100 leave room for the losses of the MPEG-4 codecs and still catch a picture that is upside
    // down or has red and blue exchanged.
    EXPECT_GT(top.red(), 150);
    EXPECT_LT(top.blue(), 100);
    EXPECT_GT(bottom.blue(), 150);
    EXPECT_LT(bottom.red(), 100);
}

// All codecs run in turn on one rig, so each case after the first also shows that a released
// manager takes a new recording with another codec.
TEST(Recording, FrameLimitWritesThatManyFramesWithTheChosenCodec)
{
    struct Case {
        std::uint32_t fourcc;
        int codecId;
    };
    const Case cases[] = {
        {oscura_avi::FOURCC_DIB, AV_CODEC_ID_RAWVIDEO},
        {MakeFourcc('H', 'F', 'Y', 'U'), AV_CODEC_ID_HUFFYUV},
        {MakeFourcc('X', 'V', 'I', 'D'), AV_CODEC_ID_MPEG4},
        {MakeFourcc('M', 'P', '4', '2'), AV_CODEC_ID_MSMPEG4V2},
        {MakeFourcc('W', 'M', 'V', '3'), AV_CODEC_ID_RAWVIDEO}, // no encoder here: uncompressed
    };
    RecordingRig rig;
    ASSERT_EQ(rig.Open(), OSCU_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(oscura_avi::FourccText(c.fourcc).toStdString());
        // A new spy for each case, so the counts of one and the progress list from 0 do not
        // include the notices of the case before.
        MessageSpy spy;
        const QString path = VideoPath(QStringLiteral("limit-%1.avi").arg(oscura_avi::FourccText(c.fourcc).trimmed()));
        ASSERT_EQ(rig.mgr->StartRecording(AviRequest(spy.GetSafeHwnd(), c.fourcc, 10), path), OSCU_OK);
        EXPECT_TRUE(rig.mgr->Live().Recording());
        EXPECT_TRUE(rig.Capturing());

        ASSERT_TRUE(spy.WaitFor(WM_CAPTURE_SAVED, 1));
        const auto saved = spy.MessagesOf(WM_CAPTURE_SAVED);
        EXPECT_EQ(saved.front().wParam, 0u);
        EXPECT_EQ(saved.front().lParam, CAPTURE_SAVED_RECORD_END);
        // Each notice carries the number of frames taken before it: with a limit of 10 they run
        // from 0 to 9, and 10 itself is not sent.
        EXPECT_EQ(ProgressValues(spy), (std::vector<WPARAM>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        EXPECT_FALSE(rig.mgr->Live().Recording()) << "the end notice comes after the feed was detached";
        EXPECT_TRUE(rig.Capturing()) << "held until the caller releases";

        EXPECT_EQ(rig.mgr->ReleaseCapture(), OSCU_OK);
        EXPECT_FALSE(rig.Capturing());
        QString name;
        EXPECT_EQ(rig.mgr->GetSaveImageFileName(&name, 0), OSCU_OK);
        EXPECT_EQ(name, path);

        const AviReadBack avi = ReadAvi(path);
        ASSERT_TRUE(avi.ok) << avi.error.toStdString();
        EXPECT_EQ(avi.codecId, c.codecId);
        EXPECT_EQ(avi.width, 64);
        EXPECT_EQ(avi.height, 48);
        // The count in the file's header is compared apart from the packets found, because a file
        // that was not finished properly can hold the frames and still state a wrong number.
        EXPECT_EQ(avi.headerFrames, 10);
        EXPECT_EQ(avi.packets, 10);
        ASSERT_EQ(avi.frames.size(), 10u);
        ExpectUpright(avi.frames.front());
        // Gives a second end notice time to arrive before the count is checked.
        testsupport::PumpEvents(50);
        EXPECT_EQ(spy.Count(WM_CAPTURE_SAVED), 1);
    }
}

TEST(Recording, TimeLimitStopsWhenItsSecondsHavePassed)
{
    RecordingRig rig;
    // The first reading, 0, is taken at the start; the shown frames then read 1000, 2000 and so
    // on, which makes the test independent of real time.
    StepClock clock(1000); // one second per shown frame
    rig.mgr->SetRecordingClock(clock.Source());
    ASSERT_EQ(rig.Open(), OSCU_OK);
    MessageSpy spy;
    // With the time option set below, this 5 counts seconds, not frames.
    CaptureConfig request = AviRequest(spy.GetSafeHwnd(), oscura_avi::FOURCC_DIB, 5);
    request.isTimeRecord = 1;
    const QString path = VideoPath(QStringLiteral("timed.avi"));
    ASSERT_EQ(rig.mgr->StartRecording(request, path), OSCU_OK);
    ASSERT_TRUE(spy.WaitFor(WM_CAPTURE_SAVED, 1));
    EXPECT_EQ(spy.MessagesOf(WM_CAPTURE_SAVED).front().lParam, CAPTURE_SAVED_RECORD_END);
    // Whole seconds in every pass; the fifth second ends it before its frame.
    EXPECT_EQ(ProgressValues(spy), (std::vector<WPARAM>{1, 2, 3, 4, 5}));
    // One reading at the start and one for each of five frames: 0, 1000, 2000, 3000, 4000, 5000.
    // The last one reaches the limit.
    EXPECT_EQ(clock.readings.load(), 6) << "no frame is looked at after the limit";
    rig.mgr->ReleaseCapture();
    const AviReadBack avi = ReadAvi(path);
    ASSERT_TRUE(avi.ok) << avi.error.toStdString();
    // Each of the four frames before the limit was offered: written, or dropped
    // when the pool was full (a loaded machine).
    const CAviRecorder::Statistics stats = rig.mgr->Recorder().Stats();
    EXPECT_EQ(stats.written + stats.dropped, 4);
    // The sum above would also hold if all four frames had been dropped, so at least one must
    // really be in the file.
    EXPECT_GT(avi.packets, 0);
    EXPECT_EQ(avi.packets, stats.written);
}

TEST(Recording, ManualRecordingRunsUntilStopped)
{
    RecordingRig rig;
    StepClock clock(1000);
    rig.mgr->SetRecordingClock(clock.Source());
    ASSERT_EQ(rig.Open(), OSCU_OK);
    MessageSpy spy;
    // The 2 would end the recording after two frames or two seconds if either limit were still
    // obeyed.
    CaptureConfig request = AviRequest(spy.GetSafeHwnd(), MakeFourcc('H', 'F', 'Y', 'U'), 2);
    request.isTimeRecord = 1; // the manual switch wins over the time limit
    request.isManual = 1;
    const QString path = VideoPath(QStringLiteral("manual.avi"));
    ASSERT_EQ(rig.mgr->StartRecording(request, path), OSCU_OK);
    // Twelve notices lie well past the 2 of the request, whichever way it is counted.
    ASSERT_TRUE(spy.WaitFor(WM_CAPTURE_PROGRESS, 12));
    EXPECT_EQ(spy.Count(WM_CAPTURE_SAVED), 0);
    EXPECT_TRUE(rig.mgr->Live().Recording());

    EXPECT_EQ(rig.mgr->StopRecording(1), OSCU_OK);
    ASSERT_TRUE(spy.WaitFor(WM_CAPTURE_SAVED, 1));
    EXPECT_EQ(spy.MessagesOf(WM_CAPTURE_SAVED).front().lParam, CAPTURE_SAVED_RECORD_END);
    // Read only after the end notice, when the feed is detached, so the list cannot grow while it
    // is compared with the recorder's counts.
    const std::vector<WPARAM> seconds = ProgressValues(spy);
    // How many frames pass before the stop is not fixed, so the order 1, 2, 3 ... is checked and
    // not a fixed list.
    for (std::size_t i = 0; i < seconds.size(); ++i)
        ASSERT_EQ(seconds[i], WPARAM(i + 1)) << "whole seconds, one per shown frame here";
    rig.mgr->ReleaseCapture();
    const AviReadBack avi = ReadAvi(path);
    ASSERT_TRUE(avi.ok) << avi.error.toStdString();
    // One frame offered per progress notice: written, or dropped for a full pool.
    const CAviRecorder::Statistics stats = rig.mgr->Recorder().Stats();
    EXPECT_EQ(stats.written + stats.dropped, std::int64_t(seconds.size()));
    EXPECT_GT(avi.packets, 0);
    EXPECT_EQ(avi.packets, stats.written);
}

TEST(Recording, TimeLapseWritesTheFirstFrameAtOnceThenOnePerInterval)
{
    RecordingRig rig;
    StepClock clock(1000);
    rig.mgr->SetRecordingClock(clock.Source());
    ASSERT_EQ(rig.Open(), OSCU_OK);
    MessageSpy spy;
    // In a time lapse the 3 counts frames written, not frames shown or seconds.
    CaptureConfig request = AviRequest(spy.GetSafeHwnd(), oscura_avi::FOURCC_DIB, 3);
    request.isMode = 1;
    request.fps = 25;
    request.interval = 10000;
    const QString path = VideoPath(QStringLiteral("lapse.avi"));
    ASSERT_EQ(rig.mgr->StartRecording(request, path), OSCU_OK);
    ASSERT_TRUE(spy.WaitFor(WM_CAPTURE_SAVED, 1));
    // Notices come only for frames that are taken; the shown frames between two intervals send
    // none.
    EXPECT_EQ(ProgressValues(spy), (std::vector<WPARAM>{0, 1, 2}));
    // Start at 0 s; frames at 1 s (at once), 11 s and 21 s: 21 shown frames. A
    // first frame dropped for a full pool is taken from the next shown frame.
    EXPECT_EQ(clock.readings.load(), 22 + rig.mgr->Recorder().Stats().dropped);
    rig.mgr->ReleaseCapture();
    const AviReadBack avi = ReadAvi(path);
    ASSERT_TRUE(avi.ok) << avi.error.toStdString();
    EXPECT_EQ(avi.packets, 3);
    // The file's rate comes from the request's fps; the 10 s between the frames does not appear in
    // it.
    EXPECT_NEAR(avi.fps, 25.0, 0.01) << "played back at the lapse's rate";
}

TEST(Recording, RegionOfInterestIsRecordedAtItsOwnSize)
{
    RecordingRig rig(64, 48);
    ASSERT_EQ(rig.Open(), OSCU_OK);
    // The window is shown before its position is asked for, because the crop rectangle is given in
    // screen coordinates.
    rig.parent.show();
    const QPoint origin = rig.surface->mapToGlobal(QPoint(0, 0));
    // Away from every edge, both colours inside.
    const RECT screen{origin.x() + 10, origin.y() + 6, origin.x() + 42, origin.y() + 40};
    ASSERT_EQ(rig.mgr->CropImage(&screen), OSCU_OK);
    // The region the manager really holds is read back, and the sizes and rows below are derived
    // from it, not from the 32 x 34 rectangle asked for.
    RECT region{};
    ASSERT_TRUE(rig.mgr->Live().RegionOfInterest(&region));
    const int w = region.right - region.left;
    const int h = region.bottom - region.top;
    // With the region clear of the top and bottom edges, its rows have other numbers than the
    // frame's, so the green checks can tell a cropped picture from one taken from the frame's
    // first row.
    ASSERT_GT(region.top, 0);
    ASSERT_LT(region.bottom, 48);

    MessageSpy spy;
    const QString path = VideoPath(QStringLiteral("region.avi"));
    // Uncompressed, so that the green values can be compared exactly.
    ASSERT_EQ(rig.mgr->StartRecording(AviRequest(spy.GetSafeHwnd(), oscura_avi::FOURCC_DIB, 3), path), OSCU_OK);
    EXPECT_NE(rig.mgr->RestoreImage(), OSCU_OK) << "the region stays while recording";
    ASSERT_TRUE(spy.WaitFor(WM_CAPTURE_SAVED, 1));
    rig.mgr->ReleaseCapture();
    const AviReadBack avi = ReadAvi(path);
    ASSERT_TRUE(avi.ok) << avi.error.toStdString();
    EXPECT_EQ(avi.width, w);
    EXPECT_EQ(avi.height, h);
    ASSERT_EQ(avi.frames.size(), 3u);
    const QImage& frame = avi.frames.front();
    ExpectUpright(frame);
    // The region's own rows, not the frame's: green marks the picture row.
    EXPECT_EQ(frame.pixelColor(w / 2, 0).green(), 4 * region.top);
    // The bottom is exclusive: a region of rows 6 to 40 ends with picture row 39, whose green is
    // 156. The largest value in a 48-row picture is 4 * 47 = 188, so no row number wraps in a
    // byte.
    EXPECT_EQ(frame.pixelColor(w / 2, h - 1).green(), 4 * (region.bottom - 1));
}

// This goes through Capture, where the manager builds the file name from folder and name, while
// the tests above hand StartRecording a finished path.
TEST(Recording, ACaptureRequestOfTheSimulatedCameraRecordsToItsLimit)
{
    ASSERT_TRUE(sdksim::SetCameras("sensilo:1"));
    {
        SimulatedRig rig;
        ASSERT_TRUE(rig.Open());
        auto& mgr = rig.mgr;
        const int width = rig.width, height = rig.height;

        MessageSpy spy;
        CaptureConfig request = AviRequest(spy.GetSafeHwnd(), MakeFourcc('X', 'V', 'I', 'D'), 10);
        // Only the folder part is used here; the call to VideoPath also makes sure that the folder
        // exists.
        request.path = QFileInfo(VideoPath(QStringLiteral("clip.avi"))).path();
        request.fileName = QStringLiteral("clip");
        ASSERT_EQ(mgr->Capture(&request), OSCU_OK);
        EXPECT_EQ(mgr->Capture(&request), OSCU_ERROR) << "one capture at a time";
        ASSERT_TRUE(spy.WaitFor(WM_CAPTURE_SAVED, 1));
        EXPECT_EQ(spy.MessagesOf(WM_CAPTURE_SAVED).front().lParam, CAPTURE_SAVED_RECORD_END);
        EXPECT_EQ(ProgressValues(spy).size(), 10u);
        EXPECT_EQ(mgr->ReleaseCapture(), OSCU_OK);
        QString name;
        ASSERT_EQ(mgr->GetSaveImageFileName(&name, 0), OSCU_OK);
        EXPECT_EQ(name, request.path + QStringLiteral("/clip.avi"));

        const AviReadBack avi = ReadAvi(name);
        ASSERT_TRUE(avi.ok) << avi.error.toStdString();
        EXPECT_EQ(avi.codecId, AV_CODEC_ID_MPEG4);
        // Several FOURCCs lead to the same MPEG-4 decoder, so the codec id alone would not show
        // that the requested one was stored.
        EXPECT_EQ(avi.tag, MakeFourcc('X', 'V', 'I', 'D'));
        EXPECT_EQ(avi.width, width);
        EXPECT_EQ(avi.height, height);
        EXPECT_EQ(avi.packets, 10);
        EXPECT_EQ(avi.frames.size(), 10u);
        EXPECT_GT(avi.fps, 0.0);
        mgr->UnInit();
        mgr->MgrUninitialize();
    }
    // Runs after the inner scope has destroyed the rig, so the simulation is not reset under a
    // live manager.
    sdksim::ResetAll();
}

} // namespace
