// The live pipeline over a scripted device: stream set-up, thread start and stop,
// grab results and their notices, frames presented to a surface, focus value.
#include "LiveRig.h"

#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using testsupport::MessageSpy;
using testsupport::WaitUntil;

// The camera notices share one message id and differ in wParam, so counting WM_CAMERA_STATUS alone
// would mix triggers, errors and frame rates. This keeps the lParam of the notices with the given
// code, in the order the spy returns them; no match gives an empty vector.
std::vector<LPARAM> StatusOf(const MessageSpy& spy, WPARAM code)
{
    std::vector<LPARAM> out;
    for (const auto& m : spy.MessagesOf(WM_CAMERA_STATUS))
        if (m.wParam == code)
            out.push_back(m.lParam);
    return out;
}

// A refused Init must leave the pipeline as if it had not been tried: no initialised flag, no
// buffers and no shown frame to lend out.
TEST(LivePipeline, InitNeedsADeviceThatAcceptsIt)
{
    LiveRig rig;
    rig.device->initResult = 0;
    EXPECT_EQ(rig.Open(), OSCU_ERROR);
    EXPECT_FALSE(rig.mgr->Live().Initialised());
    EXPECT_FALSE(rig.mgr->Live().HasBuffers());
    EXPECT_EQ(rig.mgr->Live().WithShownFrame([](const LiveFrame&) { return OSCU_OK; }), OSCU_ERROR);
    // The device calls the status callback before it returns its result, so the manager's answer
    // of 1 is recorded even though this Init is refused.
    EXPECT_EQ(rig.device->lastCallbackAnswer, 1);

    // With no camera selected both calls fail, UnInit included. That differs from a stream that is
    // merely closed, where UnInit answers OSCU_OK.
    rig.mgr->SetCamera(CAMERA_TYPE_NONE);
    EXPECT_EQ(rig.Open(), OSCU_ERROR);
    EXPECT_EQ(rig.mgr->UnInit(), OSCU_ERROR);
}

// An Init that runs out of memory part way must give back the blocks it already has and start no
// thread, so that a later Init can begin from nothing.
TEST(LivePipeline, AllocationFailureLeavesNothingAllocated)
{
    LiveRig rig;
    int calls = 0;
    // The first two requests get zeroed blocks and the third an empty one. A full Init makes five
    // requests, so the failure falls in the middle, with blocks already held that have to be
    // released.
    rig.mgr->Live().SetFrameAllocator([&](std::size_t bytes) {
        if (++calls == 3)
            return CLivePipeline::FrameBlock();
        return CLivePipeline::FrameBlock(static_cast<BYTE*>(std::calloc(bytes, 1)));
    });
    EXPECT_EQ(rig.Open(), OSCU_NO_MEMORY);
    // Three calls and not five: the pipeline gives up at the first empty block instead of asking
    // for the rest.
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(rig.mgr->Live().HasBuffers());
    EXPECT_EQ(rig.mgr->Live().BufferSize(), 0u);
    EXPECT_EQ(rig.mgr->Live().BufferAllocations(), 0);
    EXPECT_EQ(rig.mgr->Live().WithProcessingFrame(false, [](BYTE*) { return OSCU_OK; }), OSCU_ERROR);
    EXPECT_FALSE(rig.mgr->Live().Initialised());
    EXPECT_FALSE(rig.mgr->Live().Running());
    EXPECT_EQ(rig.mgr->RunState(), RUN_STATE_STOPPED);
    // The device counts a grab even when it has no frame to give, so 30 ms is time for a wrongly
    // started thread to show itself.
    testsupport::PumpEvents(30);
    EXPECT_EQ(rig.device->grabs, 0) << "no thread may have started";

    // The next try with memory to spare opens the stream.
    rig.mgr->Live().SetFrameAllocator(nullptr);
    EXPECT_EQ(rig.Open(), OSCU_OK);
    EXPECT_TRUE(rig.mgr->Live().HasBuffers());
    EXPECT_EQ(rig.mgr->RunState(), RUN_STATE_PLAYING);
}

// Init on an open stream reaches the device again but must reuse the frame buffers and the running
// threads. Closing, by contrast, reaches the device once however often it is asked.
TEST(LivePipeline, SecondInitKeepsBuffersAndThreads)
{
    LiveRig rig;
    int allocations = 0;
    rig.mgr->Live().SetFrameAllocator([&](std::size_t bytes) {
        ++allocations;
        return CLivePipeline::FrameBlock(static_cast<BYTE*>(std::calloc(bytes, 1)));
    });
    ASSERT_EQ(rig.Open(), OSCU_OK);
    EXPECT_EQ(allocations, 5);
    // 64 x 48 pixels of 3 bytes are 9216 bytes, and 512 more make 9728.
    EXPECT_EQ(rig.mgr->Live().BufferSize(), std::size_t(64 * 48 * 3 + 512));
    // Init is called directly because Open would replace the surface widget that the running
    // stream is drawing to.
    EXPECT_EQ(rig.mgr->Init(0, rig.surface->GetSafeHwnd(), nullptr, 1), OSCU_OK);
    EXPECT_EQ(rig.device->inits, 2);
    EXPECT_EQ(allocations, 5);
    EXPECT_EQ(rig.mgr->StartThreads(), OSCU_OK);

    // Still one pair of threads: every scripted frame is grabbed once.
    rig.device->Script({GRAB_FRAME, GRAB_FRAME, GRAB_FRAME});
    // The script is empty as soon as the last result is handed out, before that frame is drawn, so
    // the wait also asks for a presented frame.
    ASSERT_TRUE(WaitUntil([&] { return rig.device->ScriptDone() && rig.surface->presented > 0; }));
    EXPECT_EQ(rig.mgr->UnInit(), OSCU_OK);
    EXPECT_EQ(rig.device->uninits, 1);
    EXPECT_FALSE(rig.mgr->Live().HasBuffers());
    // The second close succeeds without touching the device, as the unchanged count of uninits
    // below shows.
    EXPECT_EQ(rig.mgr->UnInit(), OSCU_OK) << "not initialised any more";
    EXPECT_EQ(rig.device->uninits, 1);
}

// StopThreads ends the threads in both cases; its argument decides only the run state left behind:
// 1 keeps it playing, 0 makes it stopped. The state set by the first call must survive a second
// call with the opposite argument.
TEST(LivePipeline, StopThreadsRunStates)
{
    struct Case {
        int pause;
        int runState;
    };
    for (const Case c : {Case{1, RUN_STATE_PLAYING}, Case{0, RUN_STATE_STOPPED}}) {
        LiveRig rig;
        ASSERT_EQ(rig.Open(), OSCU_OK);
        EXPECT_EQ(rig.mgr->RunState(), RUN_STATE_PLAYING);
        EXPECT_EQ(rig.mgr->StopThreads(c.pause), OSCU_OK);
        EXPECT_FALSE(rig.mgr->Live().Running());
        EXPECT_EQ(rig.mgr->RunState(), c.runState) << "pause " << c.pause;
        // Either call a second time: 1 at once, state unchanged.
        EXPECT_EQ(rig.mgr->StopThreads(1 - c.pause), OSCU_OK);
        EXPECT_EQ(rig.mgr->RunState(), c.runState);
        // Grabs are counted also when the device answers GRAB_NONE, so a thread still alive would
        // raise this number although nothing is scripted.
        const int grabs = rig.device->grabs;
        testsupport::PumpEvents(30);
        EXPECT_EQ(rig.device->grabs, grabs) << "threads ended";

        EXPECT_EQ(rig.mgr->StartThreads(), OSCU_OK);
        // Starting twice is allowed and answers OSCU_OK both times.
        EXPECT_EQ(rig.mgr->StartThreads(), OSCU_OK);
        EXPECT_EQ(rig.mgr->RunState(), RUN_STATE_PLAYING);
        EXPECT_TRUE(WaitUntil([&] { return rig.device->grabs > grabs; }));
    }
    LiveRig idle;
    EXPECT_EQ(idle.mgr->StartThreads(), OSCU_ERROR) << "not initialised";
}

// A flagged frame gives a trigger notice only when an ordinary frame has come since the last
// notice. GRAB_FRAME and GRAB_FRAME_OTHER both arm it, a guide step neither arms nor disarms it.
// In the third case the first frame arms, the second notifies, the third is silent, the fourth
// arms again and the fifth notifies: two notices.
TEST(LivePipeline, TriggerNoticesNeedAnOrdinaryFrameBetween)
{
    struct Case {
        std::vector<int> grabs;
        int notices;
    };
    const Case cases[] = {
        {{GRAB_FRAME, GRAB_FRAME_FLAGGED, GRAB_FRAME_FLAGGED, GRAB_FRAME_FLAGGED}, 1},
        {{GRAB_FRAME, GRAB_FRAME_FLAGGED, GRAB_FRAME, GRAB_FRAME_FLAGGED}, 2},
        {{GRAB_FRAME_OTHER, GRAB_FRAME_FLAGGED, GRAB_FRAME_FLAGGED, GRAB_FRAME_OTHER, GRAB_FRAME_FLAGGED}, 2},
        {{GRAB_FRAME_FLAGGED, GRAB_FRAME_FLAGGED}, 0}, // nothing armed yet
        {{GRAB_FRAME, GRAB_GUIDE_STEP, GRAB_FRAME_FLAGGED}, 1},
    };
    for (const Case& c : cases) {
        LiveRig rig;
        MessageSpy spy(rig.parent.GetSafeHwnd());
        ASSERT_EQ(rig.Open(), OSCU_OK);
        // Script appends, so results queued one by one keep their order although the grab thread
        // is already taking them. If it gets ahead of this loop it sees GRAB_NONE in between,
        // which must not change the count.
        for (int g : c.grabs)
            rig.device->Script({g});
        ASSERT_TRUE(WaitUntil([&] { return rig.device->ScriptDone(); }));
        // ScriptDone tells that the last result was taken, not that the pipeline has dealt with
        // it. Stopping the threads first lets the count include the last result.
        rig.mgr->StopThreads(0);
        EXPECT_EQ(StatusOf(spy, CAMERA_STATUS_TRIGGER).size(), std::size_t(c.notices));
    }
}

// A guide step posts the current grab rate to the parent and a capture notice to the guide window,
// but carries no picture. The grab rate is set up by hand first, so that the posted number can be
// compared exactly.
TEST(LivePipeline, GuideStepsNotifyWithoutMovingBuffers)
{
    LiveRig rig;
    MessageSpy parentSpy(rig.parent.GetSafeHwnd());
    MessageSpy guide;
    // 29 frames counted over 4 s: a grab rate of 7.25 frames per second.
    std::int64_t now = 5000;
    // The tick source is set before Open so that the first rate window already starts at the
    // test's own clock.
    rig.mgr->Live().SetTickSource([&] { return now; });
    ASSERT_EQ(rig.Open(), OSCU_OK);
    // The threads are stopped while the rate is built up, leaving the test as the sole caller of
    // UpdateFrameRate.
    rig.mgr->StopThreads(1);
    for (int i = 0; i < 28; ++i)
        rig.mgr->Live().UpdateFrameRate(0);
    // The jump takes the window past one second, and the call that notices it is counted too: 28 +
    // 1 frames, 29 * 1000 / 4000 = 7.25.
    now += 4000;
    rig.mgr->Live().UpdateFrameRate(0);
    ASSERT_FLOAT_EQ(rig.mgr->Live().GrabFps(), 7.25f);
    ASSERT_EQ(rig.mgr->StartThreads(), OSCU_OK);
    ASSERT_EQ(rig.mgr->FluorescenceGuide(guide.GetSafeHwnd(), 0), OSCU_OK);
    rig.device->Script({GRAB_GUIDE_STEP, GRAB_GUIDE_CORRECTED});
    ASSERT_TRUE(WaitUntil([&] { return rig.device->ScriptDone(); }));
    rig.mgr->StopThreads(0);
    // No frame changed hands: nothing reached the decode.
    EXPECT_EQ(rig.device->decodes, 0);
    EXPECT_EQ(rig.surface->presented, 0);
    // The rate is posted times 1000, once for each of the two guide results. The clock stands
    // still from here on, so no new window can close and change 7250 between them.
    EXPECT_EQ(StatusOf(parentSpy, CAMERA_STATUS_FRAME), (std::vector<LPARAM>{7250, 7250}));
    ASSERT_TRUE(guide.WaitFor(WM_CAMERA_STATUS, 2));
    const auto guided = guide.MessagesOf(WM_CAMERA_STATUS);
    ASSERT_EQ(guided.size(), 2u);
    EXPECT_EQ(guided[0].wParam, WPARAM(CAMERA_STATUS_CAPTURE_FRAME));
    EXPECT_EQ(guided[0].lParam, 0);
}

// One notice covers a whole run of read errors. GRAB_NONE does not end a run, a frame does: the
// first four errors count as one run, the frame closes it, and the last two errors make the second
// notice.
TEST(LivePipeline, ARunOfReadErrorsGivesOneNotice)
{
    LiveRig rig;
    MessageSpy spy(rig.parent.GetSafeHwnd());
    ASSERT_EQ(rig.Open(), OSCU_OK);
    rig.device->Script({GRAB_READ_ERROR, GRAB_READ_ERROR, GRAB_READ_ERROR, GRAB_NONE, GRAB_READ_ERROR, GRAB_FRAME,
                        GRAB_READ_ERROR, GRAB_READ_ERROR});
    ASSERT_TRUE(WaitUntil([&] { return rig.device->ScriptDone(); }));
    rig.mgr->StopThreads(0);
    EXPECT_EQ(StatusOf(spy, CAMERA_STATUS_ERROR).size(), 2u);
}

// Frames are stored bottom-up. Two rows of different colours show whether the picture was flipped:
// without the right order red and blue would change places.
TEST(LivePipeline, FramesArePresentedTheRightWayUp)
{
    LiveRig rig(4, 2);
    rig.device->FillPictureRow(0, 0, 0, 255);   // top row red
    rig.device->FillPictureRow(1, 255, 0, 0);   // bottom row blue
    MessageSpy spy(rig.parent.GetSafeHwnd());
    ASSERT_EQ(rig.Open(40, 20), OSCU_OK);
    rig.surface->show();
    rig.device->Script({GRAB_FRAME});
    ASSERT_TRUE(WaitUntil([&] { return rig.surface->presented > 0; }));
    ASSERT_TRUE(spy.WaitFor(WM_CAMERA_STATUS));
    EXPECT_EQ(StatusOf(spy, CAMERA_STATUS_FRAME).size(), 1u);
    EXPECT_EQ(spy.Count(WM_CAMERA_FOCUS_VALUE), 0) << "no region of interest";

    const QImage shot = testsupport::Grab(rig.surface.get());
    // The surface is ten times the picture in both directions, so the top picture row covers
    // surface rows 0 to 9 and the bottom one rows 10 to 19. Rows 4 and 15 lie well inside their
    // halves.
    EXPECT_EQ(testsupport::PixelAt(shot, 20, 4), QColor(255, 0, 0));
    EXPECT_EQ(testsupport::PixelAt(shot, 20, 15), QColor(0, 0, 255));
    // Exactly 400 red pixels also means that scaling does not blend the two rows at their border.
    EXPECT_EQ(testsupport::CountPixelsNear(shot, QColor(255, 0, 0)), 40 * 10);

    // A redraw presents the same frame again while playing, and is refused stopped.
    const int before = rig.surface->presented;
    EXPECT_EQ(rig.mgr->DrawImage(), OSCU_OK);
    // The count is compared without waiting: DrawImage presents before it returns.
    EXPECT_EQ(rig.surface->presented, before + 1);
    rig.mgr->StopThreads(0);
    EXPECT_EQ(rig.mgr->DrawImage(), OSCU_ERROR);
}

// An SDK frame brings its own size in its header. Until the first frame is decoded the pipeline
// goes by what the device reports, here a width of 4; afterwards it uses the 8 x 6 of the frame.
TEST(LivePipeline, SdkFramesTakeTheirSizeFromTheHeader)
{
    LiveRig rig(8, 6, true);
    ASSERT_NE(rig.device, nullptr);
    ASSERT_EQ(rig.mgr->State().mgr.isSdkDevice, 1);
    rig.device->FillPictureRow(0, 0, 255, 0);
    // The device reports another size than its frames carry: the header wins.
    rig.device->reportedWidth = 4;
    rig.device->reportedHeight = 3;
    ASSERT_EQ(rig.Open(8, 6), OSCU_OK);
    EXPECT_EQ(rig.mgr->Live().ImageWidth(), 4);
    rig.device->Script({GRAB_FRAME});
    ASSERT_TRUE(WaitUntil([&] { return rig.surface->presented > 0; }));
    RECT shown{};
    rig.mgr->GetShowRect(&shown);
    EXPECT_EQ(shown.right, 8);
    EXPECT_EQ(shown.bottom, 6);
    EXPECT_EQ(rig.mgr->Live().ImageWidth(), 8);
    EXPECT_EQ(rig.surface->Frame().pixelColor(3, 0), QColor(0, 255, 0));

    // A frame decoded but not to be shown is counted and not drawn.
    rig.device->decodeResult = 5;
    const int presented = rig.surface->presented;
    const int decodes = rig.device->decodes;
    rig.device->Script({GRAB_FRAME});
    ASSERT_TRUE(WaitUntil([&] { return rig.device->decodes > decodes; }));
    // The device counts a decode on entry, before its result is known, so the threads are stopped
    // before checking that nothing was drawn.
    rig.mgr->StopThreads(0);
    EXPECT_EQ(rig.surface->presented, presented);
}

// The focus value is the variance of the grey values inside a rectangle given in picture rows,
// counted from the top. The two halves differ so that reading the rows in stored order would swap
// the two results.
TEST(LivePipeline, FocusValueIsMeasuredOnPictureRows)
{
    // 4 x 4 frame, bottom-up: the top two picture rows alternate black and white,
    // the bottom two are one grey.
    const int w = 4, h = 4, stride = 12;
    std::vector<BYTE> frame(stride * h, 0);
    for (int y = 0; y < h; ++y) {
        BYTE* row = frame.data() + (h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            const BYTE v = y < 2 ? ((x + y) % 2 ? 255 : 0) : 90;
            row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = v;
        }
    }
    // Half of the pixels are 0 and half 255: the mean is 127.5, each pixel is 127.5 away from it,
    // and the variance is 16256.25.
    EXPECT_NEAR(CLivePipeline::CalcFocusValue(frame.data(), RECT{0, 0, 4, 2}, stride, h), 127.5 * 127.5, 0.1);
    EXPECT_DOUBLE_EQ(CLivePipeline::CalcFocusValue(frame.data(), RECT{0, 2, 4, 4}, stride, h), 0.0);
    // A thousand identical pixels.
    std::vector<BYTE> flat(1000 * 3, 77);
    // The result must be exactly zero, so rounding errors summed over many equal pixels may not
    // leak into it.
    EXPECT_DOUBLE_EQ(CLivePipeline::CalcFocusValue(flat.data(), RECT{0, 0, 1000, 1}, 3000, 1), 0.0);
}

// The region reaches across the border between bright and dark rows. Its bottom edge is exclusive,
// so rows 2 and 3 are bright, rows 4 and 5 dark.
TEST(LivePipeline, RegionOfInterestPostsTheFocusValue)
{
    LiveRig rig(8, 8);
    for (int y = 0; y < 8; ++y)
        rig.device->FillPictureRow(y, y < 4 ? 200 : 0, y < 4 ? 200 : 0, y < 4 ? 200 : 0);
    MessageSpy spy(rig.parent.GetSafeHwnd());
    ASSERT_EQ(rig.Open(8, 8), OSCU_OK);
    // Rows 2..5: half bright, half dark.
    const RECT area{0, 2, 8, 6};
    ASSERT_EQ(rig.mgr->CropImage(&area), OSCU_OK);
    rig.device->Script({GRAB_FRAME});
    ASSERT_TRUE(spy.WaitFor(WM_CAMERA_FOCUS_VALUE));
    // The grey value of a bright pixel is about 200. With as many dark pixels the mean is 100 and
    // the variance about 10000. The message carries a whole number, hence the tolerance of 1.
    const float v = 0.30f * 200 + 0.59f * 200 + 0.11f * 200;
    EXPECT_NEAR(double(spy.MessagesOf(WM_CAMERA_FOCUS_VALUE)[0].wParam), double(v / 2) * double(v / 2), 1.0);
    EXPECT_EQ(rig.mgr->RestoreImage(), OSCU_OK);
    EXPECT_FALSE(rig.mgr->Live().RegionOfInterest(nullptr));
}

// A window closes when more than 1000 ms have passed, and the rate is divided by the time that
// really went by. The threads are stopped so that they add no frames of their own.
TEST(LivePipeline, FrameRatesAreCountedPerSecondWindow)
{
    LiveRig rig;
    std::int64_t now = 5000;
    CLivePipeline& live = rig.mgr->Live();
    live.SetTickSource([&] { return now; });
    ASSERT_EQ(rig.Open(), OSCU_OK);
    rig.mgr->StopThreads(1);
    for (int i = 0; i < 29; ++i)
        live.UpdateFrameRate(0);
    now += 1000;
    live.UpdateFrameRate(0); // exactly 1000 ms: the window goes on
    // 30 calls have been made, but the rate still has its starting value of 1.0.
    EXPECT_FLOAT_EQ(live.GrabFps(), 1.0f);
    now += 1000;
    live.UpdateFrameRate(0);
    // The 31st call, 2000 ms after the start, closes the window: 31 * 1000 / 2000 = 15.5.
    EXPECT_FLOAT_EQ(live.GrabFps(), 31 * 1000.0f / 2000.0f);
    // Argument 0 counts grabbed frames; the display rate is kept apart and stays at its starting
    // value.
    EXPECT_FLOAT_EQ(live.DisplayFps(), 1.0f);
}

// The change runs as a callback between stopping and restarting the threads. The buffers grow from
// 16 * 8 * 3 + 512 = 896 bytes to 64 * 32 * 3 + 512 = 6656.
TEST(LivePipeline, ResolutionChangeReallocatesWithThreadsStopped)
{
    LiveRig rig(16, 8);
    ASSERT_EQ(rig.Open(16, 8), OSCU_OK);
    const std::size_t before = rig.mgr->Live().BufferSize();
    bool threadsStopped = false;
    const int result = rig.mgr->ChangeStreamResolution([&] {
        // This has to be sampled inside the callback, because the threads run again by the time
        // ChangeStreamResolution returns.
        threadsStopped = !rig.mgr->Live().Running();
        rig.device->width = 64;
        rig.device->height = 32;
        // Stride depends on the width, so the new size must be set before the picture is resized
        // and filled. The decode copies this vector without a lock, so it may be replaced only
        // while no thread is decoding.
        rig.device->picture.assign(std::size_t(rig.device->Stride()) * 32, 0);
        rig.device->FillPictureRow(0, 0, 0, 255);
        return 1;
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(threadsStopped);
    EXPECT_GT(rig.mgr->Live().BufferSize(), before);
    EXPECT_EQ(rig.mgr->Live().BufferSize(), std::size_t(64 * 32 * 3 + 512));
    EXPECT_EQ(rig.mgr->Live().ImageWidth(), 64);
    EXPECT_EQ(rig.mgr->RunState(), RUN_STATE_PLAYING);
    rig.device->Script({GRAB_FRAME});
    ASSERT_TRUE(WaitUntil([&] { return rig.surface->presented > 0; }));
    EXPECT_EQ(rig.surface->Frame().pixelColor(0, 0), QColor(255, 0, 0));
}

// Choosing another camera in the middle of a stream must close the stream as UnInit would.
TEST(LivePipeline, CameraChangeStopsTheStream)
{
    LiveRig rig;
    ASSERT_EQ(rig.Open(), OSCU_OK);
    // With a frame as the idle answer the device streams without a script, so the change really
    // meets busy threads.
    rig.device->idleResult = GRAB_FRAME;
    ASSERT_TRUE(WaitUntil([&] { return rig.surface->presented > 2; }));
    rig.mgr->SetCamera(CAMERA_TYPE_DRIVER_2);
    // The factory has run a second time, and rig.device now points to the new device.
    EXPECT_EQ(rig.created, 2);
    EXPECT_FALSE(rig.mgr->Live().Initialised());
    EXPECT_FALSE(rig.mgr->Live().Running());
    EXPECT_EQ(rig.mgr->RunState(), RUN_STATE_STOPPED);
    EXPECT_FALSE(rig.mgr->Live().HasBuffers());
}

} // namespace

namespace {

// Stopping a CCD driver camera must not wait out a long exposure. The pipeline sets 1000 us,
// restarts the exposure and puts the old time back. It does so for a long exposure, or when no
// frame has come since the time was set; otherwise the device is left alone.
TEST(LivePipeline, CcdDriverCamerasAreKickedOutOfALongExposure)
{
    struct Case {
        const char* what;
        std::int64_t exposureUs;
        bool frameFirst;
        std::vector<std::int64_t> sent; // after the exposure setter's own
        int restarts;
    };
    const Case cases[] = {
        {"long exposure", 5000000, true, {1000, 5000000}, 1},
        {"no frame since the exposure was set", 20000, false, {1000, 20000}, 1},
        {"short exposure with a frame seen", 20000, true, {}, 0},
    };
    for (const Case& c : cases) {
        LiveRig rig;
        rig.mgr->SetCamera(CAMERA_TYPE_DRIVER_7);
        ASSERT_EQ(rig.mgr->State().mgr.sensorKind, SENSOR_KIND_CCD);
        ASSERT_EQ(rig.Open(), OSCU_OK);
        // Despite the name the number is passed on unchanged: 20000 reaches the device as 20000.
        ASSERT_EQ(rig.mgr->SetExposureTimeMS(c.exposureUs, 1), OSCU_OK);
        if (c.frameFirst) {
            rig.device->Script({GRAB_FRAME});
            ASSERT_TRUE(WaitUntil([&] { return rig.mgr->Live().FrameSeen(); }));
        }
        rig.mgr->StopThreads(0);
        // The list starts with the setter's own call, so the long exposure expects 5000000, 1000,
        // 5000000 and the short one with a frame seen expects 20000 alone.
        std::vector<std::int64_t> expected{c.exposureUs};
        expected.insert(expected.end(), c.sent.begin(), c.sent.end());
        std::lock_guard<std::mutex> lock(rig.device->mu);
        EXPECT_EQ(rig.device->exposures, expected) << c.what << ": microseconds throughout";
        EXPECT_EQ(rig.device->restarts, c.restarts) << c.what;
    }
}

} // namespace

namespace {

// A recorder gets the decoded frames whether or not they are drawn, together with the region of
// interest, until it is detached.
TEST(LivePipeline, AnAttachedRecorderIsFedEveryDecodedFrame)
{
    LiveRig rig(8, 8);
    rig.device->FillPictureRow(7, 11, 22, 33); // the first stored row
    ASSERT_EQ(rig.Open(8, 8), OSCU_OK);
    const RECT area{0, 2, 8, 6};
    ASSERT_EQ(rig.mgr->CropImage(&area), OSCU_OK);
    RECT region{};
    ASSERT_TRUE(rig.mgr->Live().RegionOfInterest(&region));
    // Declared after the rig, the recorder is destroyed before it. StopFeeding has to detach it
    // while it still exists.
    CountingRecorder recorder;
    rig.mgr->Live().StartFeeding(&recorder);
    EXPECT_TRUE(rig.mgr->Live().Recording());

    rig.device->Script({GRAB_FRAME});
    ASSERT_TRUE(WaitUntil([&] { return recorder.Frames() >= 1; }));
    const std::size_t regionBytes = rig.mgr->Live().RegionBufferSize();
    {
        // The recorder's lock is taken under the decode lock: no pipeline call here.
        std::lock_guard<std::mutex> lock(recorder.mu);
        EXPECT_EQ(recorder.width, 8);
        EXPECT_EQ(recorder.height, 8);
        EXPECT_EQ(recorder.region.top, region.top);
        EXPECT_EQ(recorder.region.bottom, region.bottom);
        EXPECT_EQ(recorder.regionBytes, regionBytes);
        // 11 is the blue byte of the bottom picture row, which is stored first.
        EXPECT_EQ(recorder.firstPixel, 11);
    }
    // The still capture reaches the same frame and region.
    EXPECT_EQ(rig.mgr->Live().WithShownFrame([&](const LiveFrame& f) {
        EXPECT_EQ(f.picture.pixels[0], 11);
        EXPECT_EQ(f.region.top, region.top);
        EXPECT_NE(f.regionBuffer, nullptr);
        return OSCU_OK;
    }), OSCU_OK);

    // A frame decoded but not shown still reaches the recording.
    rig.device->decodeResult = 5;
    const int fed = recorder.Frames();
    const int presented = rig.surface->presented;
    rig.device->Script({GRAB_FRAME});
    ASSERT_TRUE(WaitUntil([&] { return recorder.Frames() > fed; }));
    EXPECT_EQ(rig.surface->presented, presented);

    // Detached: nothing more arrives.
    rig.mgr->Live().StopFeeding();
    EXPECT_FALSE(rig.mgr->Live().Recording());
    const int after = recorder.Frames();
    const int decodes = rig.device->decodes;
    rig.device->decodeResult = 1;
    rig.device->Script({GRAB_FRAME});
    ASSERT_TRUE(WaitUntil([&] { return rig.device->decodes > decodes; }));
    // Stopping the threads lets the counted decode finish, so a frame wrongly fed after it would
    // be seen.
    rig.mgr->StopThreads(0);
    EXPECT_EQ(recorder.Frames(), after);
}

} // namespace
