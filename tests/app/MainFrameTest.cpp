/*
 * Builds the main frame over a fake camera library and drives it with the messages, keys, timers
 * and close requests it meets in use. A test first sets the fake library's state and registers
 * creation hooks, because the frame reads both while MakeFrame runs. It then acts on the frame and
 * reads the result from window geometry, from the library's call log or from spy windows that
 * count received messages. Posted messages arrive only when events are pumped, so such checks wait
 * first. The fixture holds the frame, and tests that need several release the old one before
 * making the next.
 */
#include "CaptionBar.h"
#include "ImageToolBar.h"
#include "LiveToolBar.h"
#include "FrameLayout.h"
#include "ManageView.h"
#include "ShellFixture.h"
#include "app/ShellMessages.h"

#include <QLineEdit>
#include "skin/SkinButton.h"
#include "skin/SkinComboBox.h"
#include "skin/SkinEdit.h"
#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <atomic>
#include <thread>

namespace {

using MainFrameTest = ShellTest;

// Gives a window's place relative to its parent in the type that ComputeFrameLayout returns, so
// the two can be compared directly.
RECT Geometry(QWidget* w)
{
    return RECT::fromQRect(w->geometry());
}

// The whole frame fits the screens it is used on, from 1366 x 768 up: the image
// tool-bar column is 40 wide with its 24-pixel buttons at x 8, the strip row 164 high,
// the live windows keep to the image view's column and the live tool bar to the
// tool-bar column, and no window of the frame reaches past the screen.
TEST_F(MainFrameTest, EveryColumnFitsFrom1366x768Up)
{
    for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        CMainFrame& f = MakeFrame(size.width(), size.height());
        const QRect screen(QPoint(0, 0), size);
        // The panes sit inside nested splitters, where geometry() is relative to the splitter.
        // Mapping the origin to the frame puts them all in one coordinate system.
        const auto inFrame = [&f](const QWidget* w) { return QRect(w->mapTo(&f, QPoint(0, 0)), w->size()); };
        const QRect image = inFrame(f.ImageView());
        const QRect tools = inFrame(f.ImageToolView());
        EXPECT_EQ(tools.width(), 40);
        // QRect::right() is the last pixel inside, so a column that touched the image would start
        // at right() + 1. An image 100 wide at x 0 ends at pixel 99, pixel 100 stays free and the
        // tools start at 101.
        EXPECT_EQ(tools.left(), image.right() + 2) << "one pixel between the columns";
        EXPECT_EQ(tools.height(), image.height());
        EXPECT_EQ(f.ImageListView()->height(), 164) << "the thumbnail strip";
        EXPECT_EQ(f.GetManageView()->width(), 220);
        for (const QRect& r : {image, tools, inFrame(f.ImageListView()), inFrame(f.GetManageView())})
            EXPECT_TRUE(screen.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();

        // Still-picture work: the image tool bar fills its column and shows every button
        // and the widest zoom text whole.
        auto* bar = qobject_cast<CImageToolBar*>(f.ImageToolBar());
        ASSERT_NE(bar, nullptr);
        // The frame comes up with the live tool bar, so the image tool bar is shown by hand, and
        // events are pumped to let its layout run before anything is measured.
        bar->show();
        testsupport::PumpEvents();
        EXPECT_EQ(inFrame(bar), tools);
        for (int id : CImageToolBar::LayoutOrder()) {
            const QRect b = bar->Button(id)->geometry();
            // The left edge and the width together centre the button in the column: 8 + 24 + 8 =
            // 40.
            EXPECT_EQ(b.left(), 8) << id;
            EXPECT_EQ(b.width(), 24) << id;
            EXPECT_TRUE(bar->rect().contains(b)) << id;
        }
        bar->SetZoomText(9.99f); // "999.0%", the widest
        QLabel* zoom = bar->ZoomLabel();
        // The text is measured in the label's own font against contentsRect(), which leaves out
        // frame and margins, so a text that passes is not cut off.
        EXPECT_LE(zoom->fontMetrics().horizontalAdvance(zoom->text()), zoom->contentsRect().width())
            << zoom->text().toStdString();
        EXPECT_TRUE(bar->rect().contains(zoom->geometry()));

        // Live work: the live windows over the image view, the live tool bar and its
        // buttons inside the tool-bar column.
        EXPECT_EQ(f.LivePreview()->geometry(), image);
        EXPECT_EQ(f.LiveOverlay()->geometry(), image);
        auto* live = qobject_cast<CLiveToolBar*>(f.LiveToolBar());
        ASSERT_NE(live, nullptr);
        EXPECT_TRUE(tools.contains(live->geometry()));
        for (QAbstractButton* b : live->findChildren<QAbstractButton*>())
            EXPECT_TRUE(live->rect().contains(b->geometry())) << b->objectName().toStdString();

        // Only direct children are taken, because just for them is geometry() relative to the
        // frame. Hidden windows are passed over, as where they lie does not show.
        for (QWidget* w : f.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w->isVisible()) {
                EXPECT_TRUE(screen.contains(w->geometry())) << w->metaObject()->className();
            }
        }
        // The frame is released before doc, so no frame is left standing when doc goes, and the
        // next screen size starts with a new one.
        frame.reset();
        doc.reset();
    }
}

TEST_F(MainFrameTest, PanesAndLiveWindowsFollowTheLayout)
{
    CMainFrame& f = MakeFrame(1280, 800);
    const int cap = CCaptionBar::BarHeight();
    EXPECT_EQ(f.CaptionBar()->geometry(), QRect(0, 0, 1280, cap));
    EXPECT_EQ(f.GetManageView()->width(), 220) << "control pane 220 wide";
    EXPECT_EQ(f.OuterSplitter()->geometry(), QRect(0, cap, 1280, 800 - cap));

    // The input is read back from the real splitters and views, and the windows are compared with
    // the result. This checks that the frame feeds the layout function with its true positions and
    // applies what it returns; the function's own arithmetic is not tested here.
    FrameLayoutInput in;
    in.frameWindow = RECT{0, 0, 1280, 800};
    in.rightSplitterPos = POINT::fromQPoint(f.RightSplitter()->mapTo(&f, QPoint(0, 0)));
    // The right splitter has to begin beyond the 220 pixels of the control pane, or the input
    // below would describe a frame without that pane.
    EXPECT_GT(in.rightSplitterPos.x, 220);
    in.imageArea = RECT::fromQRect(QRect(f.ImageView()->mapTo(&f, QPoint(0, 0)), f.ImageView()->size()));
    in.toolColumn = RECT::fromQRect(QRect(f.ImageToolView()->mapTo(&f, QPoint(0, 0)), f.ImageToolView()->size()));
    const FrameLayout l = ComputeFrameLayout(in);
    EXPECT_EQ(Geometry(f.LivePreview()), l.livePreview);
    // The overlay has no rectangle of its own in the layout; it is laid over the preview and must
    // match it exactly.
    EXPECT_EQ(Geometry(f.LiveOverlay()), l.livePreview);
    EXPECT_EQ(Geometry(f.LiveToolBar()), l.liveToolBar);
    EXPECT_EQ(Geometry(f.LeftColorBar()), l.leftBar);
    EXPECT_EQ(f.LeftColorBar()->GetInnerRect(), l.leftBarInner);
    EXPECT_EQ(Geometry(f.StripColorBar()), l.stripBar);
    EXPECT_EQ(Geometry(f.FocusMeter()), l.focusMeter);
    // The live area lies exactly over the image view.
    EXPECT_EQ(f.LivePreview()->geometry(), QRect(f.ImageView()->mapTo(&f, QPoint(0, 0)), f.ImageView()->size()));
    EXPECT_EQ(f.ImageToolView()->width(), 40);

    // Creation shows and hides as the frame's creation does.
    EXPECT_TRUE(f.LivePreview()->isVisible());
    EXPECT_TRUE(f.LiveToolBar()->isVisible());
    EXPECT_FALSE(f.ComparisonPane()->isVisible());
    EXPECT_FALSE(f.MultiImageView()->isVisible());
    EXPECT_FALSE(f.FocusMeter()->isVisible());
    EXPECT_FALSE(f.ThirdColorBar()->isVisible());
    EXPECT_FALSE(f.MeasurePalette()->isVisible());
    // The system draws no title bar, which is why the frame's own caption bar starts at y 0.
    EXPECT_TRUE(f.windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(MainFrameTest, ExpandedStripLeavesTheLiveWindowsNoHeight)
{
    FakeThumbnailBar thumbs;
    thumbs.expanded = true;
    // The link has to be there before the first layout pass, which takes the expanded state from
    // the thumbnail bar.
    AddShellCreationHook([&](IShellFrame& f) { f.Links().thumbnailBar = &thumbs; });
    CMainFrame& f = MakeFrame(1280, 800);
    EXPECT_EQ(f.LivePreview()->height(), 0);
    // The upper pane itself is closed by the strip, so the live windows above it follow from the
    // splitter.
    EXPECT_EQ(f.RightSplitter()->PaneRect(0, 0).height(), 0);
}

TEST_F(MainFrameTest, FullScreenUsesOneRectangleInTheSwitchAndInTheLayout)
{
    CMainFrame& f = MakeFrame(1280, 800);
    // Comparison is switched on first because it halves the preview. Full screen must still give
    // the preview the whole 1280 x 800, caption band included.
    f.SetComparisonMode(TRUE);
    f.SetFullScreen(TRUE);
    const QRect byTheSwitch = f.LivePreview()->geometry();
    EXPECT_EQ(byTheSwitch, QRect(0, 0, 1280, 800));
    EXPECT_FALSE(f.OuterSplitter()->isVisible());
    EXPECT_FALSE(f.LiveToolBar()->isVisible());
    EXPECT_FALSE(f.ComparisonPane()->isVisible());
    // A layout pass in the normal state would put the preview back over the image view, so this
    // call shows that the pass respects full screen.
    f.RecalcFrameLayout();
    EXPECT_EQ(f.LivePreview()->geometry(), byTheSwitch) << "a layout pass in full screen keeps the same rectangle";
    EXPECT_EQ(f.LiveOverlay()->geometry(), byTheSwitch);

    f.SetFullScreen(FALSE);
    EXPECT_TRUE(f.OuterSplitter()->isVisible());
    EXPECT_TRUE(f.LiveToolBar()->isVisible());
    EXPECT_TRUE(f.ComparisonPane()->isVisible()) << "comparison mode survives full screen";
}

TEST_F(MainFrameTest, ComparisonSplitsTheLiveAreaAndOffRestoresTwiceHalfPlusOne)
{
    CMainFrame& f = MakeFrame(1280, 800);
    const QRect live = f.LiveOverlay()->geometry();
    f.SetComparisonMode(TRUE);
    // The half is cut to whole pixels: a live area 801 wide gives two windows of 400, and the last
    // pixel column belongs to neither.
    const int half = live.width() / 2;
    EXPECT_EQ(f.LivePreview()->geometry(), QRect(live.left(), live.top(), half, live.height()));
    EXPECT_EQ(f.ComparisonPane()->geometry(), QRect(live.left() + half, live.top(), half, live.height()));
    EXPECT_TRUE(f.ComparisonPane()->isVisible());
    // Entering comparison mode also removes the measurements from the engine.
    EXPECT_TRUE(engine->calls.contains("ClearMeasurements"));

    f.SetComparisonMode(FALSE);
    EXPECT_FALSE(f.ComparisonPane()->isVisible());
    // Leaving the mode computes the width back from the half. For 801 that gives 2 * 400 + 1 =
    // 801, while an even 800 also becomes 801 and is one pixel too wide until the next layout
    // pass.
    EXPECT_EQ(f.LivePreview()->width(), 2 * half + 1);
    f.RecalcFrameLayout();
    EXPECT_EQ(f.LivePreview()->geometry(), live) << "the next layout pass corrects the odd pixel";
}

TEST_F(MainFrameTest, CameraListWithCamerasFillsTheComboThroughTheLibrary)
{
    fakeoscura::SetCameraCount(2);
    fakeoscura::SetCameraNames({"Sensilo A", "Sensilo B"}, 1);
    fakeoscura::Info().displayName = "Sensilo B";
    fakeoscura::Info().modelId = 25;
    CMainFrame& f = MakeFrame();
    CSkinComboBox* combo = f.CaptionBar()->CameraCombo();
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), "Sensilo B");
    // isHidden() tells whether the widget itself was hidden, whatever its parents do, so it shows
    // which of the two fields the caption bar chose.
    EXPECT_FALSE(combo->isHidden());
    EXPECT_TRUE(f.CaptionBar()->DeviceName()->isHidden());
    EXPECT_TRUE(combo->isEnabled()) << "preview stopped: the camera can be changed";
}

TEST_F(MainFrameTest, CameraListWithoutCamerasShowsTheNameField)
{
    // The name is shown only when the count call succeeds and both the model and the type are
    // known. The first row fails the call, the second lacks the type and the third the model, so
    // each missing part alone leads to "Unknown Device".
    struct Row {
        int count;
        int countResult;
        int modelId;
        int cameraType;
        const char* shown;
    } rows[] = {
        {0, -8, -1, -1, "Unknown Device"},
        {0, 1, 7, -1, "Unknown Device"},
        {0, 1, -1, 5, "Unknown Device"},
        {0, 1, 7, 5, "Model Seven"},
    };
    for (const Row& r : rows) {
        // The library is prepared afresh before each frame, because the camera list is filled
        // while the frame is created.
        fakeoscura::Reset();
        fakeoscura::SetCameraCount(r.count, r.countResult);
        fakeoscura::Info().modelId = r.modelId;
        fakeoscura::Info().displayName = "Model Seven";
        fakeoscura::MgrParameter().cameraType = r.cameraType;
        frame.reset();
        CMainFrame& f = MakeFrame();
        CSkinComboBox* combo = f.CaptionBar()->CameraCombo();
        EXPECT_EQ(f.CaptionBar()->DeviceName()->text(), r.shown);
        EXPECT_FALSE(f.CaptionBar()->DeviceName()->isHidden());
        EXPECT_TRUE(combo->isHidden());
        // The hidden combo box holds the same text as its one entry, so reading the current camera
        // from it works without cameras too.
        EXPECT_EQ(combo->count(), 1);
        EXPECT_EQ(combo->currentText(), r.shown);
        EXPECT_EQ(fakeoscura::CountOf("OscuRegisterCamera"), 0);
    }
}

TEST_F(MainFrameTest, HotPlugMessages)
{
    // lParam tells how to read wParam: 0 makes it a camera type and 1 a library index, with -1 for
    // an unknown device in both. The last five columns are the effects expected after one message,
    // where 0 means that nothing of the kind may happen.
    struct Row {
        const char* what;
        UINT message;
        int wParam;
        LPARAM lParam;
        int runState;
        int cameraType;
        int setCameraCalls;      // OscuSetCamera
        int listRefreshes;       // RefreshCameraList runs (OscuGetCameraCount)
        int removalsPosted;      // WM_CAMERA_REMOVED to the Main Control panel
        WPARAM removalWParam;
        int panelRefreshes;      // Main Control panel's states refreshed
    } rows[] = {
        {"arrival, unknown device", WM_CAMERA_ARRIVED, -1, 0, RUN_STATE_STOPPED, -1, 0, 0, 0, 0, 0},
        {"arrival, unknown library index", WM_CAMERA_ARRIVED, -1, 1, RUN_STATE_STOPPED, -1, 0, 0, 0, 0, 0},
        {"arrival by type opens it", WM_CAMERA_ARRIVED, CAMERA_TYPE_DRIVER_5, 0, RUN_STATE_STOPPED, -1, 1, 1, 0, 0, 1},
        {"arrival while previewing replaces nothing", WM_CAMERA_ARRIVED, CAMERA_TYPE_DRIVER_5, 0, RUN_STATE_PLAYING, 18, 0, 0, 0, 0, 0},
        {"arrival by library index refreshes", WM_CAMERA_ARRIVED, 2, 1, RUN_STATE_STOPPED, 18, 0, 1, 0, 0, 1},
        {"removal, unknown device", WM_CAMERA_REMOVED, -1, 0, RUN_STATE_PLAYING, 5, 0, 0, 0, 0, 0},
        {"removal of the current type", WM_CAMERA_REMOVED, CAMERA_TYPE_DRIVER_5, 0, RUN_STATE_PLAYING, 5, 0, 0, 1, 0, 0},
        {"removal of another type", WM_CAMERA_REMOVED, CAMERA_TYPE_DRIVER_7, 0, RUN_STATE_PLAYING, 5, 0, 0, 0, 0, 0},
        {"removal of the current index", WM_CAMERA_REMOVED, 1, 1, RUN_STATE_PLAYING, 18, 0, 0, 1, 1, 0},
        {"removal of another index", WM_CAMERA_REMOVED, 0, 1, RUN_STATE_PLAYING, 18, 0, 1, 0, 0, 0},
    };
    // The panel is replaced twice over: the fake takes direct calls through the role, the spy
    // takes messages sent to the window handle.
    FakeMainControl control;
    testsupport::MessageSpy panel;
    AddShellCreationHook([&](IShellFrame& f) {
        f.Links().mainControl = &control;
        f.Links().mainControlWnd = panel.GetSafeHwnd();
    });
    fakeoscura::SetCameraCount(2);
    // The current camera is the one at index 1, which is why the removal rows treat index 1 as the
    // current camera and index 0 as another.
    fakeoscura::SetCameraNames({"A", "B"}, 1);
    CMainFrame& f = MakeFrame();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // All rows share one frame, so run state, camera type and the logs are set anew for each;
        // what an earlier arrival changed must not reach the next row.
        fakeoscura::MgrParameter().runState = static_cast<BYTE>(r.runState);
        fakeoscura::MgrParameter().cameraType = r.cameraType;
        fakeoscura::ClearCalls();
        control.calls.clear();
        panel.Clear();
        // The frame answers 1 in every row, also for devices it does not know.
        EXPECT_EQ(SendMessage(f.GetSafeHwnd(), r.message, static_cast<WPARAM>(static_cast<LPARAM>(r.wParam)), r.lParam), 1);
        // The removal is posted to the panel and not sent, so it is counted only after the queue
        // has run.
        testsupport::PumpEvents(10);
        EXPECT_EQ(fakeoscura::CountOf("OscuSetCamera"), r.setCameraCalls);
        EXPECT_EQ(fakeoscura::CountOf("OscuGetCameraCount"), r.listRefreshes);
        EXPECT_EQ(panel.Count(WM_CAMERA_REMOVED), r.removalsPosted);
        // The first message is read only when one is expected; in the other rows the list is
        // empty. A removal by type carries 0 and one by index carries 1.
        if (r.removalsPosted) {
            EXPECT_EQ(panel.MessagesOf(WM_CAMERA_REMOVED)[0].wParam, r.removalWParam);
        }
        EXPECT_EQ(control.calls.count("UpdateControlStates"), r.panelRefreshes);
    }
}

TEST_F(MainFrameTest, FunctionKeysPostCaptureAndRecordingRequests)
{
    testsupport::MessageSpy fileSave;
    AddShellCreationHook([&](IShellFrame& f) { f.Links().fileSavePanelWnd = fileSave.GetSafeHwnd(); });
    CMainFrame& f = MakeFrame();
    f.activateWindow();
    // Key presses need an active window, so a failed activation stops the test here and is not
    // taken for missing requests.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    // From a child window of Lumiqo, as a key pressed anywhere in the program.
    QTest::keyClick(f.GetManageView(), Qt::Key_F9);
    QTest::keyClick(f.GetManageView(), Qt::Key_F10);
    QTest::keyClick(f.GetManageView(), Qt::Key_F11);
    // The requests travel through the message queue, so the test waits for one before it counts
    // the other two.
    EXPECT_TRUE(fileSave.WaitFor(WM_RECORD_STOP_REQUEST, 1));
    EXPECT_EQ(fileSave.Count(WM_CAPTURE_REQUEST), 1);
    EXPECT_EQ(fileSave.Count(WM_RECORD_START_REQUEST), 1);

    EXPECT_EQ(f.OnHotKey(12345), 1) << "other ids are not ours";
    EXPECT_EQ(SendMessage(f.GetSafeHwnd(), WM_HOTKEY, HOTKEY_CAPTURE, 0), 0);
    // The spy was not cleared, so the capture request from the key press still counts and the hot
    // key brings the total to 2.
    EXPECT_TRUE(fileSave.WaitFor(WM_CAPTURE_REQUEST, 2));
}

TEST_F(MainFrameTest, CloseRetriesTheUninitialiseEvery100msUntilTheLibraryAgrees)
{
    CMainFrame& f = MakeFrame();
    fakeoscura::MgrParameter().runState = RUN_STATE_PLAYING;
    // The library refuses twice and agrees on the third try, so the close needs one direct attempt
    // and two timer ticks.
    fakeoscura::QueueResults("OscuraUnInit", {0, 0, 1});
    fakeoscura::ClearCalls();

    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible()) << "the library is busy: the frame stays open";
    EXPECT_TRUE(f.IsTimerActive(TIMER_CLOSE_RETRY));
    EXPECT_EQ(f.TimerInterval(TIMER_CLOSE_RETRY), 100);

    // The tick is called by hand and not waited for, so each try is one step whose effect can be
    // checked by itself.
    f.OnTimer(TIMER_CLOSE_RETRY);
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.IsTimerActive(TIMER_CLOSE_RETRY));
    EXPECT_EQ(fakeoscura::CountOf("OscuraMgrUninitialize"), 0);

    // A second close request while waiting changes nothing.
    EXPECT_FALSE(f.close());
    // Still 2: the first close and one tick. The repeated close request does not call the library,
    // or it would use up the answer meant for the next tick.
    EXPECT_EQ(fakeoscura::CountOf("OscuraUnInit"), 2);

    f.OnTimer(TIMER_CLOSE_RETRY);
    EXPECT_FALSE(f.isVisible()) << "closed without another click";
    EXPECT_FALSE(f.IsTimerActive(TIMER_CLOSE_RETRY));
    EXPECT_EQ(fakeoscura::CountOf("OscuraUnInit"), 3);
    EXPECT_EQ(fakeoscura::CountOf("OscuraMgrUninitialize"), 1);
    // The manager may go only after the third OscuraUnInit, the one that succeeded; shutting it
    // down earlier would pull it from under a preview still running.
    EXPECT_GT(fakeoscura::IndexOf("OscuraMgrUninitialize"), fakeoscura::IndexOf("OscuraUnInit", 2));
}

TEST_F(MainFrameTest, CloseTimerRunsByItself)
{
    CMainFrame& f = MakeFrame();
    fakeoscura::MgrParameter().runState = RUN_STATE_PLAYING;
    fakeoscura::QueueResults("OscuraUnInit", {0, 0, 1});
    // Here the close comes as a message and the real timer runs, so the two retries take about 200
    // ms while WaitUntil keeps the events going.
    PostMessage(f.GetSafeHwnd(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !f.isVisible(); }));
    EXPECT_EQ(fakeoscura::CountOf("OscuraUnInit"), 3);
    EXPECT_EQ(fakeoscura::CountOf("OscuraMgrUninitialize"), 1);
}

TEST_F(MainFrameTest, TheCaptionBandsCloseButtonRunsTheOrderlyClose)
{
    CMainFrame& f = MakeFrame();
    auto* closeButton = f.CaptionBar()->findChild<QAbstractButton*>("closeButton");
    ASSERT_NE(closeButton, nullptr);
    QTest::mouseClick(closeButton, Qt::LeftButton);
    // The click may lead to the close through the queue, so the test waits for the window to go
    // before it reads the result.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !f.isVisible(); }));
    EXPECT_TRUE(f.IsCloseFinished());
    EXPECT_EQ(fakeoscura::CountOf("OscuraMgrUninitialize"), 1);
}

TEST_F(MainFrameTest, CloseWithoutPreviewShutsTheLibraryDownOnce)
{
    CMainFrame& f = MakeFrame();
    EXPECT_TRUE(f.close());
    // With the preview stopped there is nothing to uninitialise first, so the close goes through
    // at once and without the retry timer.
    EXPECT_EQ(fakeoscura::CountOf("OscuraUnInit"), 0);
    EXPECT_EQ(fakeoscura::CountOf("OscuraMgrUninitialize"), 1);
    // Destroying a frame that was closed before must not shut the library down a second time.
    frame.reset();
    EXPECT_EQ(fakeoscura::CountOf("OscuraMgrUninitialize"), 1);
}

TEST_F(MainFrameTest, WorkersAreJoinedBeforeAnyWindowGoes)
{
    CMainFrame& f = MakeFrame();
    // Both values are shared between the worker and the test thread, so they are atomic.
    std::atomic<bool> run{true};
    std::atomic<int> ticks{0};
    std::thread worker([&] {
        while (run) {
            ++ticks;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    // A QPointer becomes null when its widget is destroyed, so the stop function can test for the
    // windows even if they had gone too early.
    QPointer<QWidget> preview = f.LivePreview();
    QPointer<QWidget> view = f.ImageView();
    bool windowsStoodAtJoin = false;
    f.AddWorkerStop([&] {
        windowsStoodAtJoin = preview && view && preview->isVisible();
        // The flag has to fall before the join, or the worker would loop on and the join would
        // never return.
        run = false;
        worker.join();
    });
    // The worker must really be running when the close begins, so the test waits for its first
    // tick.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return ticks > 0; }));
    EXPECT_TRUE(f.close());
    EXPECT_FALSE(worker.joinable());
    EXPECT_TRUE(windowsStoodAtJoin);
}

TEST_F(MainFrameTest, PrintDialogClosedIsDeleted)
{
    CMainFrame& f = MakeFrame();
    testsupport::MessageSpy dlgHandle;
    QPointer<QObject> dialog = new QObject;
    // The frame takes over the dialog with this call, as it is the one to delete it once the
    // closing message arrives.
    f.SetPrintDialog(dialog, dlgHandle.GetSafeHwnd());
    EXPECT_EQ(f.PrintDialogHwnd(), dlgHandle.GetSafeHwnd());
    SendMessage(f.GetSafeHwnd(), WM_PRINT_DLG_CLOSED, 0, 0);
    // SendMessage returns after the handler has run and no events are pumped in between, so the
    // dialog has to be deleted within the handler itself.
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(f.PrintDialogHwnd(), nullptr);
}

} // namespace
