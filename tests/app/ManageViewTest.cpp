/*
 * Checks what switching between the Capture, Browse and Image tabs does to the frame, first by
 * calling ComputeModeWindows alone and then by clicking tabs on a frame from MakeFrame. The frame
 * tests read the outcome from window visibility, the selected tab and the calls recorded by the
 * fake engine. Fakes go in through AddShellCreationHook, which has to be called before MakeFrame.
 * Recorded calls pile up across clicks, so a test clears them just before the click it wants to
 * examine.
 */
#include "ManageView.h"
#include "skin/SkinFrameControls.h"
#include "ShellFixture.h"
#include "app/ShellMessages.h"

#include <QTest>

namespace {

// The two mode flags count on different tabs. With both set, Capture shows the comparison pane but
// not the multi-image view, while Image shows the multi-image view but not the comparison pane.
TEST(ModeWindows, WhatEachModeShowsAndBinds)
{
    struct Row {
        int tab;
        bool multi, comparison;
        bool multiShown, live, comparisonShown, imageToolBar;
        int target;
        // Opposites in every row: Capture opens the canvas, Browse and Image reopen the last
        // picture instead.
        bool canvas, reopen;
    } rows[] = {
        {TAB_CAPTURE, false, false, false, true, false, false, MEASURE_TARGET_OVERLAY, true, false},
        {TAB_CAPTURE, true, true, false, true, true, false, MEASURE_TARGET_OVERLAY, true, false},
        {TAB_BROWSE, false, true, false, false, false, true, MEASURE_TARGET_VIEW, false, true},
        {TAB_BROWSE, true, false, true, false, false, true, MEASURE_TARGET_VIEW, false, true},
        {TAB_IMAGE, true, true, true, false, false, true, MEASURE_TARGET_VIEW, false, true},
        {TAB_IMAGE, false, false, false, false, false, true, MEASURE_TARGET_VIEW, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "tab " << r.tab << " multi " << r.multi << " comparison " << r.comparison);
        const ModeWindows m = ComputeModeWindows(r.tab, r.multi, r.comparison);
        EXPECT_TRUE(m.topRightSplitter);
        EXPECT_EQ(m.multiImage, r.multiShown);
        EXPECT_EQ(m.liveWindows, r.live);
        EXPECT_EQ(m.comparisonPane, r.comparisonShown);
        EXPECT_EQ(m.imageToolBar, r.imageToolBar);
        EXPECT_EQ(m.page, r.tab);
        EXPECT_EQ(m.measureTarget, r.target);
        EXPECT_EQ(m.openCanvas, r.canvas);
        EXPECT_EQ(m.reopenLast, r.reopen);
    }
}

using ManageViewTest = ShellTest;

// Clicks 8 pixels in from the item's top left corner, in the tab control's own coordinates: an
// item at (60, 0) is clicked at (68, 8). An item narrower or lower than that would be missed.
void ClickTab(CManageView* pane, int tab)
{
    const RECT r = pane->TabCtrl()->GetItemRect(tab);
    QTest::mouseClick(pane->TabCtrl(), Qt::LeftButton, {}, QPoint(r.left + 8, r.top + 8));
}

TEST_F(ManageViewTest, TabsHaveTheirTextsAndPagesFillTheTabControl)
{
    CMainFrame& f = MakeFrame();
    CManageView* pane = f.GetManageView();
    CSkinTabCtrl* tabs = pane->TabCtrl();
    ASSERT_EQ(tabs->GetItemCount(), 3);
    EXPECT_EQ(tabs->GetItemText(0), "Capture");
    EXPECT_EQ(tabs->GetItemText(1), "Browse");
    EXPECT_EQ(tabs->GetItemText(2), "Image");
    EXPECT_EQ(tabs->GetCurSel(), TAB_CAPTURE);
    EXPECT_EQ(tabs->geometry(), QRect(0, 0, pane->width(), pane->height()));
    // The page starts 24 pixels down, leaving room for the tab row, and ends level with the pane:
    // in a pane of 300 x 500 it is 298 x 476.
    EXPECT_EQ(pane->CapturePage()->geometry(), QRect(0, 24, pane->width() - 2, pane->height() - 24));
    EXPECT_TRUE(pane->CapturePage()->isVisible());
    EXPECT_FALSE(pane->BrowsePage()->isVisible());
    EXPECT_FALSE(pane->ImagePage()->isVisible());
}

TEST_F(ManageViewTest, SwitchingModesShowsBindsAndReopens)
{
    FakeThumbnailBar thumbs;
    FakeLivePreview live;
    // Differs from the zoom of 1 that the layout may set, so the "SetZoom 0.5" expected below can
    // only stand for this preview's value.
    live.zoom = 0.5f;
    AddShellCreationHook([&](IShellFrame& f) {
        f.Links().thumbnailBar = &thumbs;
        f.Links().livePreview = &live;
    });
    CMainFrame& f = MakeFrame();
    engine->dataFolder = "/data/Lumiqo/";
    CManageView* pane = f.GetManageView();
    // Plays the picture opened last. It has to survive the visit to Capture, because the Image
    // click at the end reopens it.
    f.m_strOpenedPath = "/pics/cell.png";

    ClickTab(pane, TAB_BROWSE);
    EXPECT_EQ(pane->TabCtrl()->GetCurSel(), TAB_BROWSE);
    EXPECT_FALSE(f.LivePreview()->isVisible());
    EXPECT_FALSE(f.LiveOverlay()->isVisible());
    EXPECT_FALSE(f.LiveToolBar()->isVisible());
    EXPECT_TRUE(f.ImageToolBar()->isVisible());
    EXPECT_TRUE(f.ImageView()->isVisible());
    EXPECT_TRUE(pane->BrowsePage()->isVisible());
    EXPECT_FALSE(pane->CapturePage()->isVisible());
    EXPECT_EQ(engine->measureTarget, MEASURE_TARGET_VIEW);
    EXPECT_EQ(engine->opened.last(), "/pics/cell.png") << "the last picture is opened again";
    EXPECT_EQ(thumbs.calls, (QStringList{"RefreshList", "UpdateCurrentPicture 0"}));

    // Drops what the Browse click recorded, so the comparison below starts with the first call of
    // the Capture click.
    engine->calls.clear();
    ClickTab(pane, TAB_CAPTURE);
    EXPECT_TRUE(f.LivePreview()->isVisible());
    EXPECT_TRUE(f.LiveToolBar()->isVisible());
    EXPECT_FALSE(f.ImageToolBar()->isVisible());
    EXPECT_EQ(engine->measureTarget, MEASURE_TARGET_OVERLAY);
    // Measurements: clear, bind to the overlay, repaint it, clear again; then the canvas
    // opened without notification and the live zoom taken.
    const QStringList expected{"ClearMeasurements", "SetMeasureTarget 0", "InvalidateMeasureTarget", "ClearMeasurements",
                               "SetNotifyOnOpen 0", "OpenImage /data/Lumiqo/_Dynmeasure_.jpg 1 notify=0",
                               "ZoomActualSize", "SetNotifyOnOpen 1", "SetZoom 0.5"};
    QStringList got = engine->calls;
    got.removeAll("SetZoom 1"); // the frame's layout may set the live zoom meanwhile
    // Compares the first nine calls in order. Later calls are allowed, but an extra one in
    // between, or a missing one, fails.
    EXPECT_EQ(got.mid(0, expected.size()), expected);
    EXPECT_EQ(f.m_strOpenedPath, "/pics/cell.png") << "the canvas does not become the last picture";

    ClickTab(pane, TAB_IMAGE);
    EXPECT_TRUE(pane->ImagePage()->isVisible());
    EXPECT_EQ(engine->opened.last(), "/pics/cell.png");
}

// Both modes stay on throughout, so each click has to show one window and hide the other.
TEST_F(ManageViewTest, MultiImageAndComparisonFollowTheirModes)
{
    CMainFrame& f = MakeFrame();
    f.ShowMultiImageView(TRUE);
    f.SetComparisonMode(TRUE);
    CManageView* pane = f.GetManageView();
    ClickTab(pane, TAB_IMAGE);
    EXPECT_TRUE(f.MultiImageView()->isVisible());
    EXPECT_FALSE(f.ComparisonPane()->isVisible());
    ClickTab(pane, TAB_CAPTURE);
    EXPECT_FALSE(f.MultiImageView()->isVisible());
    EXPECT_TRUE(f.ComparisonPane()->isVisible());
}

TEST_F(ManageViewTest, WhileCombiningEveryTabSnapsBackToImage)
{
    CMainFrame& f = MakeFrame();
    CManageView* pane = f.GetManageView();
    ClickTab(pane, TAB_IMAGE);
    engine->combineActive = TRUE;
    // Cleared after Image has been reached, so whatever is in the list at the end comes from the
    // refused click.
    engine->calls.clear();
    const bool liveVisible = f.LivePreview()->isVisible();
    ClickTab(pane, TAB_CAPTURE);
    EXPECT_EQ(pane->TabCtrl()->GetCurSel(), TAB_IMAGE);
    EXPECT_EQ(testsupport::Ui().MessageTexts(), QStringList{"Fluorescent synthesis is not complete!"});
    EXPECT_EQ(f.LivePreview()->isVisible(), liveVisible) << "nothing else changes";
    EXPECT_TRUE(engine->calls.isEmpty());
}

} // namespace
