// The Main Control panel's retries and refusals over the scripted library.
#include "CameraControlPanel.h"
#include "CapturePage.h"
#include "LivePreviewWnd.h"
#include "ManageView.h"
#include "PanelsFixture.h"

#include "FocusMeterBar.h"

#include <QDir>
#include <QFileInfo>

using namespace testsupport;

namespace {

// Shared setup for the panel tests. Each test scripts answers in the fakeoscura library, drives
// the panel directly through its handlers, messages and timer ids, then checks the panel's state
// and the recorded library calls. Timers are fired by calling OnTimer, so no test waits for real
// time to pass.
class MainControlPanelTest : public PanelsTest {
protected:
    void SetUp() override
    {
        // The base runs first because engine is used on the very next line.
        PanelsTest::SetUp();
        // The trailing slash matters: CanvasPath appends the file name straight to this string.
        engine->dataFolder = TempRoot() + QStringLiteral("/data/");
        QDir().mkpath(engine->dataFolder);
        // The camera type is set before MakeFrame so that the frame and its panels are built with
        // this camera already selected.
        auto& mgr = fakeoscura::MgrParameter();
        mgr.cameraType = CAMERA_TYPE_SENSILO;
        mgr.isSdkDevice = 1;
        MakeFrame();
        panel = dynamic_cast<CCameraControlPanel*>(frame->Links().mainControl);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use panel
        // without a null check.
        ASSERT_NE(panel, nullptr);
    }
    static void SetPlaying(bool on)
    {
        // Only the reported state changes here. No start or stop is requested from the library, so
        // the call counts stay as they were.
        fakeoscura::MgrParameter().runState = on ? RUN_STATE_PLAYING : RUN_STATE_STOPPED;
    }
    // Names of the library calls from the last call of `name` on.
    static std::vector<std::string> CallsFromLast(const std::string& name)
    {
        // The named call itself is left out. With the calls A, U, B, U, C, asking for U gives just
        // C. The result is empty both when the name was never called and when it was the last
        // call.
        const auto names = fakeoscura::CallNames();
        int last = -1;
        for (int i = 0; i < int(names.size()); ++i)
            if (names[i] == name) last = i;
        return last < 0 ? std::vector<std::string>{} : std::vector<std::string>(names.begin() + last + 1, names.end());
    }
    QString CanvasPath() const { return engine->dataFolder + QStringLiteral("_Dynmeasure_.jpg"); }

    CCameraControlPanel* panel = nullptr;
};

TEST_F(MainControlPanelTest, RefusedStopIsRetriedEvery200msUntilTheLibraryLetsGo)
{
    SetPlaying(false);
    panel->OnPlay();
    ASSERT_EQ(panel->PlayCaption(), QStringLiteral("   Stop"));
    SetPlaying(true);
    // One answer for each attempt: OnPlay and the first timer tick are refused, the second tick is
    // accepted. That makes the three OscuraUnInit calls counted at the end.
    fakeoscura::QueueResults("OscuraUnInit", {OSCU_BUSY, OSCU_BUSY, OSCU_OK});
    // Drops the calls made by the start above, so that the counts below cover the stop alone.
    fakeoscura::ClearCalls();

    panel->OnPlay();
    EXPECT_TRUE(panel->IsTimerActive(CCameraControlPanel::TIMER_STOP_RETRY));
    EXPECT_EQ(panel->TimerInterval(CCameraControlPanel::TIMER_STOP_RETRY), 200);
    EXPECT_EQ(panel->PlayCaption(), QStringLiteral("   Stop")) << "the caption keeps Stop while refused";

    panel->OnTimer(CCameraControlPanel::TIMER_STOP_RETRY); // still refused: armed again
    EXPECT_TRUE(panel->IsTimerActive(CCameraControlPanel::TIMER_STOP_RETRY));
    EXPECT_EQ(panel->PlayCaption(), QStringLiteral("   Stop"));
    EXPECT_EQ(fakeoscura::CountOf("OscuraInit"), 0) << "the library still reports a running preview: no start";

    panel->OnTimer(CCameraControlPanel::TIMER_STOP_RETRY);
    EXPECT_FALSE(panel->IsTimerActive(CCameraControlPanel::TIMER_STOP_RETRY));
    EXPECT_EQ(panel->PlayCaption(), QStringLiteral("   Play"));
    EXPECT_EQ(fakeoscura::CountOf("OscuraUnInit"), 3);
    EXPECT_EQ(fakeoscura::CountOf("OscuraRegisterpixel"), 2) << "the stop's refresh ran once";
}

TEST_F(MainControlPanelTest, RemovalRunsOneRoutineAtOnceOrFromTheTimer)
{
    SetPlaying(true);
    fakeoscura::ClearCalls();
    SendMessage(panel->GetSafeHwnd(), WM_CAMERA_REMOVED, 1, 0);
    EXPECT_FALSE(panel->IsTimerActive(CCameraControlPanel::TIMER_REMOVE_RETRY));
    // Kept as the reference sequence: what the panel calls once the library has agreed to stop at
    // the first attempt.
    const auto atOnce = CallsFromLast("OscuraUnInit");
    EXPECT_EQ(fakeoscura::CountOf("OscuRemoveCurrentCamera"), 1);

    fakeoscura::QueueResults("OscuraUnInit", {OSCU_BUSY, OSCU_BUSY, OSCU_OK});
    // Without this the removal from the first half would still be counted, and the check for zero
    // removals below would fail.
    fakeoscura::ClearCalls();
    SendMessage(panel->GetSafeHwnd(), WM_CAMERA_REMOVED, 1, 0);
    EXPECT_TRUE(panel->IsTimerActive(CCameraControlPanel::TIMER_REMOVE_RETRY));
    EXPECT_EQ(panel->TimerInterval(CCameraControlPanel::TIMER_REMOVE_RETRY), 100);
    EXPECT_EQ(fakeoscura::CountOf("OscuRemoveCurrentCamera"), 0);
    panel->OnTimer(CCameraControlPanel::TIMER_REMOVE_RETRY);
    EXPECT_TRUE(panel->IsTimerActive(CCameraControlPanel::TIMER_REMOVE_RETRY));
    panel->OnTimer(CCameraControlPanel::TIMER_REMOVE_RETRY);
    EXPECT_FALSE(panel->IsTimerActive(CCameraControlPanel::TIMER_REMOVE_RETRY));
    // The last OscuraUnInit is the accepted third one, so the two refused attempts do not enter
    // the comparison.
    EXPECT_EQ(CallsFromLast("OscuraUnInit"), atOnce) << "the same calls follow the library's consent";

    // Deselection (wParam 0) chooses no camera instead of removing the entry.
    fakeoscura::QueueResults("OscuraUnInit", {OSCU_BUSY, OSCU_OK});
    fakeoscura::ClearCalls();
    SendMessage(panel->GetSafeHwnd(), WM_CAMERA_REMOVED, 0, 0);
    EXPECT_TRUE(panel->IsTimerActive(CCameraControlPanel::TIMER_DESELECT_RETRY));
    panel->OnTimer(CCameraControlPanel::TIMER_DESELECT_RETRY);
    EXPECT_FALSE(panel->IsTimerActive(CCameraControlPanel::TIMER_DESELECT_RETRY));
    EXPECT_EQ(fakeoscura::CountOf("OscuSetCamera"), 1);
    EXPECT_EQ(fakeoscura::Calls()[fakeoscura::IndexOf("OscuSetCamera")].args.value(0), QStringLiteral("-1"));
    EXPECT_EQ(fakeoscura::CountOf("OscuRemoveCurrentCamera"), 0);
}

// For the driver camera each slider step reaches the library with a second argument of 0, and one
// call with 1 follows when the timer expires. The other camera sends 1 with the step itself.
TEST_F(MainControlPanelTest, DriverExposureIsStoredAtOnceAndApplied200msAfterTheLastStep)
{
    SetPlaying(true);
    auto& mgr = fakeoscura::MgrParameter();
    mgr.cameraType = CAMERA_TYPE_DRIVER_12;
    mgr.isSdkDevice = 0;
    fakeoscura::ClearCalls();
    panel->OnExposureSlider(5);
    panel->OnExposureSlider(6);
    const auto calls = fakeoscura::Calls();
    std::vector<QStringList> sets;
    for (const auto& c : calls)
        if (c.name == "OscuraSetExposureTimeMS") sets.push_back(c.args);
    // Fatal, since the next lines index both entries.
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0], (QStringList{"5000", "0"}));
    EXPECT_EQ(sets[1], (QStringList{"6000", "0"}));
    EXPECT_TRUE(panel->IsTimerActive(CCameraControlPanel::TIMER_EXPOSURE_APPLY));
    EXPECT_EQ(panel->TimerInterval(CCameraControlPanel::TIMER_EXPOSURE_APPLY), 200);

    // Leaves only the timer's call in the record, so IndexOf cannot find one of the slider's
    // calls.
    fakeoscura::ClearCalls();
    panel->OnTimer(CCameraControlPanel::TIMER_EXPOSURE_APPLY);
    EXPECT_FALSE(panel->IsTimerActive(CCameraControlPanel::TIMER_EXPOSURE_APPLY));
    const int i = fakeoscura::IndexOf("OscuraSetExposureTimeMS");
    ASSERT_GE(i, 0);
    EXPECT_EQ(fakeoscura::Calls()[i].args.value(1), QStringLiteral("1")) << "applied on expiry";

    // Other cameras apply every step at once.
    mgr.cameraType = CAMERA_TYPE_SENSILO;
    mgr.isSdkDevice = 1;
    // With a unit of 0.5, slider position 3 becomes 3 * 0.5 * 1000 = 1500 in the call below.
    fakeoscura::Info().exposureUnit = 0.5f;
    fakeoscura::ClearCalls();
    panel->OnExposureSlider(3);
    EXPECT_EQ(fakeoscura::Calls()[fakeoscura::IndexOf("OscuraSetExposureTimeMS")].args, (QStringList{"1500", "1"}));
}

TEST_F(MainControlPanelTest, FailedImageSizeFitsTo640x480AndWritesNoCanvas)
{
    fakeoscura::SetResult("OscuraGetImageSize", OSCU_ERROR);
    // A canvas left from earlier would make the absence check below fail even if the panel wrote
    // nothing.
    QFile::remove(CanvasPath());
    SetPlaying(false);
    panel->OnPlay();
    EXPECT_EQ(panel->PlayCaption(), QStringLiteral("   Stop"));
    EXPECT_FALSE(QFileInfo::exists(CanvasPath()));

    CLivePreviewWnd* preview = frame->GetLivePreviewWnd();
    preview->FitToWindow();
    const QRect client = preview->ClientRect();
    // The expected rectangle is worked out from the current client area, so the check does not
    // depend on how large the window happens to be.
    const LiveSurfaceRect r = ComputeFitToWindow(client.width(), client.height(), 640, 480);
    EXPECT_EQ(preview->DrawSurface()->geometry(), QRect(r.left, r.top, r.width, r.height));
}

TEST_F(MainControlPanelTest, CanvasHasTheCameraSizeWhenTheLibraryAnswers)
{
    SetPlaying(false);
    // Removed first so that the image read below can only come from this start.
    QFile::remove(CanvasPath());
    panel->OnPlay();
    // The stand-in answers 1 without writing a size: the canvas keeps 640 x 480.
    EXPECT_EQ(QImage(CanvasPath()).size(), QSize(640, 480));
    EXPECT_TRUE(engine->calls.contains(QStringLiteral("SetNotifyOnOpen 0")));
}

TEST_F(MainControlPanelTest, CroppingShowsTheFocusMeterAndCancelHidesIt)
{
    SetPlaying(true);
    // Replaces the interactive selection: it accepts at once with a 100 x 80 area at the top left
    // corner of the bounds.
    panel->SetAreaPicker([](const RECT& bounds, RECT* out) {
        *out = RECT{bounds.left, bounds.top, bounds.left + 100, bounds.top + 80};
        return IDOK;
    });
    panel->CropFromToolBar();
    EXPECT_TRUE(panel->IsCropped());
    EXPECT_EQ(fakeoscura::CountOf("OscuraCropImage"), 1);
    EXPECT_TRUE(frame->GetFocusMeterBar()->isVisible());

    panel->RestoreFromToolBar();
    EXPECT_FALSE(panel->IsCropped());
    EXPECT_FALSE(frame->GetFocusMeterBar()->isVisible());

    panel->SetAreaPicker([](const RECT&, RECT*) { return IDCANCEL; });
    panel->CropFromToolBar();
    EXPECT_FALSE(panel->IsCropped());
    EXPECT_FALSE(frame->GetFocusMeterBar()->isVisible());
    // The calls were not cleared since the first crop, so a count still at 1 shows that cancelling
    // never reached the library.
    EXPECT_EQ(fakeoscura::CountOf("OscuraCropImage"), 1);
}

TEST_F(MainControlPanelTest, RefusedCropAndRestoreLeaveThePanelAsThePictureIs)
{
    SetPlaying(true);
    panel->SetAreaPicker([](const RECT& bounds, RECT* out) {
        *out = RECT{bounds.left, bounds.top, bounds.left + 100, bounds.top + 80};
        return IDOK;
    });
    // The library keeps a recording's region: no crop, no meter, no refit.
    fakeoscura::SetResult("OscuraCropImage", OSCU_ERROR);
    fakeoscura::ClearCalls();
    panel->CropFromToolBar();
    EXPECT_FALSE(panel->IsCropped());
    EXPECT_FALSE(frame->GetFocusMeterBar()->isVisible());
    // The crop was requested and refused, so the unchanged panel comes from the library's answer
    // and not from a skipped call.
    EXPECT_EQ(fakeoscura::CountOf("OscuraCropImage"), 1);

    fakeoscura::SetResult("OscuraCropImage", OSCU_OK);
    panel->CropFromToolBar();
    // Fatal, because the restore steps below prove nothing unless a crop is in place.
    ASSERT_TRUE(panel->IsCropped());
    ASSERT_TRUE(frame->GetFocusMeterBar()->isVisible());

    // Restore refused: still cropped, so a later Restore is not skipped.
    fakeoscura::SetResult("OscuraRestoreImage", OSCU_ERROR);
    panel->RestoreFromToolBar();
    EXPECT_TRUE(panel->IsCropped());
    EXPECT_TRUE(frame->GetFocusMeterBar()->isVisible());
    fakeoscura::SetResult("OscuraRestoreImage", OSCU_OK);
    panel->RestoreFromToolBar();
    EXPECT_FALSE(panel->IsCropped());
    EXPECT_FALSE(frame->GetFocusMeterBar()->isVisible());
    // Both attempts reached the library, the refused one and the accepted one. Had the refusal
    // cleared the cropped state, the second would have been skipped and the count would be 1.
    EXPECT_EQ(fakeoscura::CountOf("OscuraRestoreImage"), 2);
}

} // namespace
