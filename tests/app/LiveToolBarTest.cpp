// The live tool bar over the scripted library: its column layout, the zoom label,
// the enabled states, zoom while stopped and playing, the region-of-interest and
// flip commands through the Main Control panel's role, comparison, full screen and
// the black background.
#include "LiveOverlayWnd.h"
#include "LivePreviewWnd.h"
#include "LiveToolBar.h"
#include "ShellFixture.h"
#include "ZoomLabel.h"

#include "app/CapturePageHost.h"

#include "skin/SkinButton.h"

#include <QApplication>
#include <QTest>

namespace {

using LiveToolBarTest = ShellTest;

// One pass per height, with the bar width, button width and button height held still, so that only
// the free height F decides the gap and the first top.
TEST(LiveToolBarLayoutTest, ElevenButtonsCentredBelowTheLabelWithCappedGaps)
{
    // F is what the height leaves after the 26 pixels above the first button and eleven buttons of
    // 24: 380 - 26 - 264 = 90, shared by ten gaps of 9. At 700 the ten capped gaps take 300 of
    // 410, and half of the remaining 110 moves the first button down from 26 to 81. At 205 the
    // quotient -85 / 10 is cut towards zero to -8.
    struct Row {
        int height, buttonHeight, gap, firstTop;
    } rows[] = {
        {380, 24, 9, 26},  // F = 90: the last button ends at the bottom
        {700, 24, 30, 81}, // F = 410: the gap is capped at 30
        {205, 24, -8, 26}, // F = -85: buttons overlap, the top stays below the label
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.height);
        const LiveToolBarLayout l = ComputeLiveToolBarLayout(38, r.height, 22, r.buttonHeight);
        EXPECT_EQ(l.gap, r.gap);
        EXPECT_EQ(l.firstTop, r.firstTop);
        // This has to stop the test, because buttons[10] is read below and a shorter list would be
        // read past its end.
        ASSERT_EQ(l.buttons.size(), 11u);
        // The left edge centres the button in the bar: (38 - 22) / 2 = 8.
        EXPECT_EQ(l.buttons[0], QRect(8, r.firstTop, 22, r.buttonHeight));
        EXPECT_EQ(l.buttons[10].top(), r.firstTop + 10 * (r.buttonHeight + r.gap));
        EXPECT_EQ(l.label, QRect(1, 1, 37, 20));
    }
    // QRect::bottom() is the last pixel inside the rectangle, so one is added to get the edge: 26
    // + 10 * 33 + 24 = 380.
    EXPECT_EQ(ComputeLiveToolBarLayout(38, 380, 22, 24).buttons[10].bottom() + 1, 380);
}

TEST(LiveToolBarLayoutTest, ZoomTextIsPercentWithOneDecimal)
{
    EXPECT_EQ(FormatZoomPercent(0.45f), QStringLiteral("45.0%"));
    EXPECT_EQ(FormatZoomPercent(1.0f), QStringLiteral("100.0%"));
    // One eighth needs its decimal, so this value fails if the text is rounded to whole percents.
    EXPECT_EQ(FormatZoomPercent(0.125f), QStringLiteral("12.5%"));
}

TEST_F(LiveToolBarTest, TheBarLaysOutItsColumnAndEnablesItsButtonsOnlyWithACamera)
{
    CMainFrame& f = MakeFrame(1280, 800);
    CLiveToolBar* bar = f.GetLiveToolBarWnd();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(f.Links().liveToolBar, bar);
    const QSize button = bar->Button(CLiveToolBar::IDC_FLIP_H)->size();
    // The expected layout is computed from the real sizes of the bar and of one button, so the
    // test checks that the bar applies the layout function and not fixed pixels. It relies on the
    // buttons all having the size of the flip button.
    const LiveToolBarLayout l = ComputeLiveToolBarLayout(bar->width(), bar->height(), button.width(), button.height());
    for (int i = 0; i < CLiveToolBar::kButtonCount; ++i)
        EXPECT_EQ(bar->Button(CLiveToolBar::kButtonIds[i])->geometry(), l.buttons[i]) << i;
    EXPECT_EQ(bar->Button(CLiveToolBar::IDC_FULL_SCREEN)->toolTip(), QStringLiteral("Full Screen"));
    EXPECT_EQ(bar->Button(CLiveToolBar::IDC_COMPARISON)->GetKind(), CSkinButton::KIND_CHECKBOX);
    EXPECT_EQ(bar->Button(CLiveToolBar::IDC_ZOOM_IN)->GetKind(), CSkinButton::KIND_PUSH);

    for (int id : CLiveToolBar::kButtonIds) EXPECT_FALSE(bar->Button(id)->isEnabled()) << "no camera: " << id;
    // Changing the fake library's parameter tells the bar nothing by itself; UpdateControlStates
    // has to run for the buttons to follow the new camera type.
    fakeoscura::MgrParameter().cameraType = CAMERA_TYPE_SENSILO;
    bar->UpdateControlStates();
    for (int id : CLiveToolBar::kButtonIds) EXPECT_TRUE(bar->Button(id)->isEnabled()) << id;
}

TEST_F(LiveToolBarTest, ZoomWhileStoppedOnlyShowsTheZoomAndHandsItToTheEngine)
{
    // The camera type is set before the frame is made, so the button is already enabled when it is
    // clicked; a disabled button would swallow the click and no zoom would reach the engine.
    fakeoscura::MgrParameter().cameraType = CAMERA_TYPE_SENSILO;
    CMainFrame& f = MakeFrame();
    CLiveToolBar* bar = f.GetLiveToolBarWnd();
    const float before = f.GetLivePreviewWnd()->GetZoom();
    // Creating the frame may talk to the engine too, so its log is emptied to leave only what the
    // click causes.
    engine->calls.clear();
    QTest::mouseClick(bar->Button(CLiveToolBar::IDC_ZOOM_IN), Qt::LeftButton);
    EXPECT_FLOAT_EQ(f.GetLivePreviewWnd()->GetZoom(), before);
    EXPECT_FLOAT_EQ(f.GetLiveOverlayWnd()->GetZoom(), 1.0f);
    EXPECT_FLOAT_EQ(before, 1.0f);
    EXPECT_EQ(bar->ZoomText(), QStringLiteral("100.0%"));
    // The whole list is compared, so a second SetZoom call would fail as well as a wrong value.
    // With a zoom of 1.0 the expected entry is "SetZoom 1".
    EXPECT_EQ(engine->CallsStartingWith("SetZoom"), QStringList{QStringLiteral("SetZoom %1").arg(before)});
}

TEST_F(LiveToolBarTest, ZoomWhilePlayingRunsBothLaddersAndTheLabelFollowsThePreview)
{
    fakeoscura::MgrParameter().cameraType = CAMERA_TYPE_SENSILO;
    // The run state decides whether a zoom command moves the ladders at all; with the preview
    // stopped the same command leaves both zooms at 1.0.
    fakeoscura::MgrParameter().runState = RUN_STATE_PLAYING;
    fakeoscura::SetImageSize(1280, 1024);
    CMainFrame& f = MakeFrame();
    CLiveToolBar* bar = f.GetLiveToolBarWnd();
    CLivePreviewWnd* preview = f.GetLivePreviewWnd();
    CLiveOverlayWnd* overlay = f.GetLiveOverlayWnd();
    // The handlers are called directly from here on, so the buttons' enabled states play no part
    // in this test.
    bar->OnZoomOut(); // 1.0 -> 0.75 in both
    bar->OnZoomOut(); // -> 0.5
    bar->OnZoomOut(); // -> 0.25
    EXPECT_FLOAT_EQ(preview->GetZoom(), 0.25f);
    EXPECT_FLOAT_EQ(overlay->GetZoom(), 0.25f);
    // The two ladders have different rungs above 0.25, which lets the next checks tell whose zoom
    // the label and the engine take: 50.0% is the preview's, 75.0% would be the overlay's.
    bar->OnZoomIn(); // the preview steps to 0.5, the overlay to 0.75
    EXPECT_FLOAT_EQ(preview->GetZoom(), 0.5f);
    EXPECT_FLOAT_EQ(overlay->GetZoom(), 0.75f);
    EXPECT_EQ(bar->ZoomText(), QStringLiteral("50.0%"));
    EXPECT_FLOAT_EQ(engine->zoom, 0.5f);
    bar->OnActualSize();
    EXPECT_FLOAT_EQ(overlay->GetZoom(), 1.0f);
    EXPECT_EQ(bar->ZoomText(), QStringLiteral("100.0%"));
}

// Stands in for the Main Control panel and logs the four commands the tool bar can send it.
// Logging a crop does not set cropped; a test changes that flag itself to play the panel's answer.
struct FakeCameraControl : ICameraControlRole {
    void TogglePreview() override {}
    void UpdateControlStates() override {}
    void FillResolutionLists() override {}
    void UpdateWhiteBalanceState() override {}
    void ToggleHorizontalFlip() override { calls << "FlipH"; }
    void ToggleVerticalFlip() override { calls << "FlipV"; }
    void CropFromToolBar() override { calls << "Crop"; }
    void RestoreFromToolBar() override { calls << "Restore"; }
    BOOL IsCropped() const override { return cropped; }
    QStringList calls;
    BOOL cropped = FALSE;
};

// Stands in for the comparison pane and logs its commands in the order they come, so a test can
// check the sequence as well as the calls.
struct FakeComparisonPane : IComparisonPaneRole {
    void SetZoom(float z) override { calls << QStringLiteral("SetZoom %1").arg(z); zoom = z; }
    float GetZoom() const override { return zoom; }
    // The fitted zoom is 0.3 so that a label of 30.0% can only come from the pane, as the stopped
    // live preview stays at 1.0.
    void FitToWindow() override { calls << "FitToWindow"; zoom = 0.3f; }
    void Mirror() override { calls << "Mirror"; }
    void Flip() override { calls << "Flip"; }
    int OpenSelectedListImage() override { calls << "OpenSelectedListImage"; return 1; }
    int OpenImageFile(const QString& path, BOOL) override { calls << "Open " + path; return 1; }
    QStringList calls;
    float zoom = 1.0f;
};

// Counts the background toggles and keeps no state: IsBlackBackground answers FALSE however often
// it was toggled.
struct FakeParamTeam : IParamTeamRole {
    void UpdateControlStates() override {}
    void FillTeamList() override {}
    void ToggleBackground() override { ++toggles; }
    BOOL IsBlackBackground() const override { return FALSE; }
    int toggles = 0;
};

// Fixture for the commands that leave the tool bar for other panels. It puts the three fakes where
// the bar looks for its partners, and a test then reads their logs.
class LiveToolBarPanelsTest : public ShellTest {
protected:
    CMainFrame& Frame()
    {
        // The hook must be registered before MakeFrame, since it runs as the frame is created.
        // Each call of Frame() adds one more hook, so a test that builds several frames clears the
        // old ones first.
        AddShellCreationHook([this](IShellFrame& f) {
            CapturePanels& panels = f.CapturePageHost()->Panels();
            // The panels receive plain addresses of fixture members, so the fixture keeps
            // ownership of the window and of the fakes. One window is enough for both panels, as
            // the tests look only at the roles.
            panels.mainControl = {&window, nullptr, &control};
            panels.paramTeam = {&window, nullptr, &team};
            f.Links().comparisonPane = &pane;
        });
        return MakeFrame();
    }
    QWidget window;
    FakeCameraControl control;
    FakeComparisonPane pane;
    FakeParamTeam team;
};

TEST_F(LiveToolBarPanelsTest, CropOnlyWithoutARegionAndRestoreOnlyWithOneAndNeitherInComparison)
{
    CMainFrame& f = Frame();
    CLiveToolBar* bar = f.GetLiveToolBarWnd();
    bar->OnRestore();
    EXPECT_TRUE(control.calls.isEmpty()) << "no region to restore";
    bar->OnCrop();
    EXPECT_EQ(control.calls, QStringList{"Crop"});
    // The fake does not react to the crop, so the region is switched on by hand before the second
    // try.
    control.cropped = TRUE;
    bar->OnCrop();
    EXPECT_EQ(control.calls, QStringList{"Crop"}) << "a second crop does nothing";
    bar->OnRestore();
    EXPECT_EQ(control.calls, (QStringList{"Crop", "Restore"}));

    f.SetComparisonMode(TRUE);
    control.calls.clear();
    // Restore is tried while a region exists and crop, below, while none does. Outside comparison
    // mode both would go through, so only the mode can be what stops them.
    bar->OnRestore();
    control.cropped = FALSE;
    bar->OnCrop();
    EXPECT_TRUE(control.calls.isEmpty()) << "nothing in comparison mode";
}

TEST_F(LiveToolBarPanelsTest, FlipsGoToTheMainControlPanelAndTheComparisonPaneOnlyWhilePlaying)
{
    CMainFrame& f = Frame();
    CLiveToolBar* bar = f.GetLiveToolBarWnd();
    // The preview is stopped here, and neither receiver may hear of the flips.
    bar->OnFlipHorizontal();
    bar->OnFlipVertical();
    EXPECT_TRUE(control.calls.isEmpty());
    EXPECT_TRUE(pane.calls.isEmpty());
    // The run state is changed without refreshing the bar, so the handlers have to ask for it at
    // the moment of the command.
    fakeoscura::MgrParameter().runState = RUN_STATE_PLAYING;
    bar->OnFlipHorizontal();
    bar->OnFlipVertical();
    EXPECT_EQ(control.calls, (QStringList{"FlipH", "FlipV"}));
    // One command reaches both receivers under different names: the horizontal flip is FlipH for
    // the panel and Mirror for the pane.
    EXPECT_EQ(pane.calls, (QStringList{"Mirror", "Flip"}));
}

TEST_F(LiveToolBarPanelsTest, ComparisonSwitchesTheModeAndFitsThePaneWhileStopped)
{
    fakeoscura::MgrParameter().cameraType = CAMERA_TYPE_SENSILO;
    CMainFrame& f = Frame();
    CLiveToolBar* bar = f.GetLiveToolBarWnd();
    bar->UpdateControlStates();
    QTest::mouseClick(bar->Button(CLiveToolBar::IDC_COMPARISON), Qt::LeftButton);
    EXPECT_TRUE(f.IsComparisonMode());
    EXPECT_TRUE(bar->m_bComparison);
    // The order matters: the selected image has to be open before it can be fitted to the pane.
    EXPECT_EQ(pane.calls, (QStringList{"OpenSelectedListImage", "FitToWindow"}));
    EXPECT_EQ(bar->ZoomText(), QStringLiteral("100.0%"))
        << "the command ends with Zoom Fit, which shows the stopped preview's unchanged zoom";
    // This is the frame's own pane window; the role calls go to the fake, so the two are checked
    // separately.
    EXPECT_TRUE(f.ComparisonPane()->isVisible());
    // The frame's switch alone shows the pane's zoom while the preview is stopped.
    f.SetComparisonMode(FALSE);
    f.SetComparisonMode(TRUE);
    // The value comes from the FitToWindow call made by the click above, which left the fake at
    // 0.3.
    EXPECT_EQ(bar->ZoomText(), QStringLiteral("30.0%"));
    f.SetComparisonMode(FALSE);
    bar->m_bComparison = TRUE;
    // Passing false carries the member to the button, which is then checked, so the next click
    // clears it and asks for the mode to be switched off.
    bar->UpdateData(false);
    QTest::mouseClick(bar->Button(CLiveToolBar::IDC_COMPARISON), Qt::LeftButton);
    EXPECT_FALSE(f.IsComparisonMode());
    EXPECT_FALSE(f.ComparisonPane()->isVisible());
}

TEST_F(LiveToolBarPanelsTest, FullScreenAndBlackGroundWhilePlaying)
{
    struct Row {
        int modelId;
        bool actualSize;
    } rows[] = {{CAMERA_MODEL_28, true}, {CAMERA_MODEL_34, true}, {CAMERA_MODEL_5, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.modelId);
        // The fake library is cleared and filled again before the frame is made, so no row
        // inherits the camera or run state of the row before.
        fakeoscura::Reset();
        fakeoscura::MgrParameter().runState = RUN_STATE_PLAYING;
        fakeoscura::MgrParameter().cameraType = CAMERA_TYPE_SENSILO;
        fakeoscura::Info().modelId = r.modelId;
        // A picture this large brings the fitted zoom below 1.0, which tells the fitted model from
        // the two shown at actual size.
        fakeoscura::SetImageSize(2592, 1944);
        // Without this the hooks of earlier rows would run again for each new frame.
        ClearShellCreationHooks();
        frame.reset();
        CMainFrame& f = Frame();
        CLiveToolBar* bar = f.GetLiveToolBarWnd();
        bar->OnFullScreen();
        EXPECT_TRUE(f.IsFullScreen());
        const float zoom = f.GetLivePreviewWnd()->GetZoom();
        if (r.actualSize) {
            EXPECT_FLOAT_EQ(zoom, 1.0f);
            EXPECT_FLOAT_EQ(f.GetLiveOverlayWnd()->GetZoom(), 1.0f);
        } else {
            EXPECT_LT(zoom, 1.0f) << "fitted to the full screen";
        }
        EXPECT_FLOAT_EQ(engine->zoom, zoom) << "the engine draws at the live zoom";
        bar->OnBlackGround();
        EXPECT_EQ(team.toggles, 1) << "the Parameter team panel keeps the background";
        EXPECT_FALSE(f.IsFullScreen()) << "black background goes with full screen";
        // The fake belongs to the fixture and outlives the row's frame, so the count would reach 2
        // in the second row if it were not reset.
        team.toggles = 0;
    }
}

// Full screen from the tool bar's button, as the user clicks it: the live picture then
// has the keyboard, so Esc leaves full screen without a click on the picture first;
// back in the frame the zoom label shows the zoom the picture is now drawn at.
TEST_F(LiveToolBarPanelsTest, EscLeavesFullScreenAndTheZoomLabelFollows)
{
    fakeoscura::MgrParameter().runState = RUN_STATE_PLAYING;
    fakeoscura::MgrParameter().cameraType = CAMERA_TYPE_SENSILO;
    fakeoscura::Info().modelId = CAMERA_MODEL_5;
    // A picture whose fit by whole divisors (1/2) is not its fit in 5 % steps.
    fakeoscura::SetImageSize(1280, 960);
    CMainFrame& f = Frame();
    f.activateWindow();
    // Qt reports no focus widget while the application has no active window, so the focus check
    // below would mean nothing without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    CLiveToolBar* bar = f.GetLiveToolBarWnd();
    CLivePreviewWnd* preview = f.GetLivePreviewWnd();
    CSkinButton* button = bar->Button(CLiveToolBar::IDC_FULL_SCREEN);
    const QPoint onButton = button->rect().center();
    // Over the bar (which takes the keyboard), onto the button, click.
    QTest::mouseMove(bar, button->geometry().topLeft() - QPoint(2, 2));
    QTest::mouseMove(button, onButton);
    QTest::mouseClick(button, Qt::LeftButton, {}, onButton);
    testsupport::PumpEvents();
    ASSERT_TRUE(f.IsFullScreen());
    const float fullZoom = preview->GetZoom();

    QWidget* keys = QApplication::focusWidget();
    ASSERT_NE(keys, nullptr) << "nothing has the keyboard in full screen";
    EXPECT_TRUE(keys == preview || keys == f.LiveOverlay()) << keys->metaObject()->className();
    // The key goes to whichever widget holds the focus and not to a chosen one, so the test also
    // proves that Esc needs no click first.
    QTest::keyClick(keys, Qt::Key_Escape);
    testsupport::PumpEvents();
    EXPECT_FALSE(f.IsFullScreen());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_NE(preview->GetZoom(), fullZoom) << "fitted to the smaller live area again";
    // The label reads the whole picture fitted into the live area in 5 % steps, the
    // picture is drawn at that scale and the engine measures at it.
    const QRect client = preview->ClientRect();
    const double fit = std::min(client.width() / 1280.0, client.height() / 960.0);
    // The integer division cuts the fit down to a multiple of five. A client area of 820 x 640
    // gives the smaller ratio 0.64, so 64 / 5 * 5 = 60 and the picture is drawn at 768 x 576.
    const int percent = int(fit * 100) / 5 * 5;
    const float shown = ZoomOfLabel(bar->ZoomText());
    EXPECT_FLOAT_EQ(shown, percent / 100.0f) << bar->ZoomText().toStdString();
    // The surface may differ by up to 4 pixels from the exact product, which leaves room for
    // rounding to whole pixels.
    EXPECT_NEAR(preview->DrawSurface()->width(), 1280 * shown, 4);
    EXPECT_NEAR(preview->DrawSurface()->height(), 960 * shown, 4);
    EXPECT_FLOAT_EQ(engine->zoom, shown);
    // The bar is hidden while the pointer is still on the button, so the hover and pressed looks
    // must not stay behind when it comes back.
    EXPECT_FALSE(button->IsHover());
    EXPECT_FALSE(button->isDown());
}

TEST_F(LiveToolBarTest, SyncFromCameraShowsTheMirrorFlagsOnlyWhilePlaying)
{
    CMainFrame& f = MakeFrame();
    CLiveToolBar* bar = f.GetLiveToolBarWnd();
    // The button is checked first, so that the unchecked state found afterwards is the work of
    // SyncFromCamera.
    bar->Button(CLiveToolBar::IDC_FLIP_H)->SetCheck(BST_CHECKED);
    bar->SyncFromCamera();
    EXPECT_EQ(bar->Button(CLiveToolBar::IDC_FLIP_H)->GetCheck(), BST_UNCHECKED) << "stopped: both cleared";
    // While stopped the camera is not asked at all; the flags are cleared without a library call.
    EXPECT_EQ(fakeoscura::CountOf("OscuraGetCurParameter"), 0);
    fakeoscura::MgrParameter().runState = RUN_STATE_PLAYING;
    bar->SyncFromCamera();
    EXPECT_EQ(fakeoscura::CountOf("OscuraGetCurParameter"), 1) << "the camera's flags are read while playing";
}

} // namespace
