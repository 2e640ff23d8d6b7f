/*
 * Drives the shell's splitter, tab strip and colour panel as bare widgets, with no frame around
 * them, and reads back what they did. The layout cases give sizes and ideals first and then call
 * RecalcLayout, after which the pane rectangles can be compared. The painting cases grab the
 * widget into an image and look at its pixels.
 */
#include "ShellControls.h"
#include "testsupport/TestSupport.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(ShellSplitter, IdealSizesWithOnePixelGapAndTheLastPaneTakesTheRest)
{
    CShellSplitter outer(1, 2);
    outer.SetOnePixelGap();
    auto* left = new QWidget;
    auto* right = new QWidget;
    outer.SetPane(0, 0, left);
    outer.SetPane(0, 1, right);
    outer.resize(1000, 500);
    outer.SetColumnInfo(0, 220, 0);
    outer.SetColumnInfo(1, 780, 0);
    outer.RecalcLayout();
    EXPECT_EQ(left->geometry(), QRect(0, 0, 220, 500));
    // Column 0 fills x 0 to 219, the gap takes x 220, and column 1 starts at 221 with 1000 - 221 =
    // 779 pixels, one less than its ideal 780.
    EXPECT_EQ(right->geometry(), QRect(221, 0, 779, 500));
    EXPECT_EQ(outer.GetPane(0, 1), right);
    EXPECT_EQ(outer.GetPane(1, 0), nullptr);

    // Narrower than the first column: it keeps what there is, the last gets nothing.
    outer.resize(150, 500);
    outer.RecalcLayout();
    EXPECT_EQ(left->width(), 150);
    EXPECT_EQ(right->width(), 0);
}

TEST(ShellSplitter, RowsStackTheSameWay)
{
    CShellSplitter rows(2, 1);
    rows.SetOnePixelGap();
    rows.resize(300, 600);
    rows.SetRowInfo(0, 436, 0);
    rows.SetRowInfo(1, 164, 0);
    rows.RecalcLayout();
    EXPECT_EQ(rows.PaneRect(0, 0), QRect(0, 0, 300, 436));
    // The first row and the gap use 436 + 1 = 437 pixels, so 600 - 437 leaves 163 of the ideal
    // 164.
    EXPECT_EQ(rows.PaneRect(1, 0), QRect(0, 437, 300, 163));
}

TEST(ShellTabCtrl, ClickSelectsAndNotifiesSetCurSelDoesNot)
{
    CShellTabCtrl tabs;
    tabs.resize(220, 300);
    tabs.InsertItem(0, "Capture");
    tabs.InsertItem(1, "Browse");
    tabs.InsertItem(2, "Image");
    tabs.SetMinTabWidth(72);
    int changes = 0;
    tabs.SetSelChangeHandler([&] { ++changes; });
    EXPECT_EQ(tabs.GetCurSel(), 0);

    const RECT browse = tabs.GetItemRect(1);
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint(browse.left + 5, browse.top + 5));
    EXPECT_EQ(tabs.GetCurSel(), 1);
    EXPECT_EQ(changes, 1);
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint(browse.left + 5, browse.top + 5));
    EXPECT_EQ(changes, 1) << "clicking the current tab changes nothing";

    // Through the handle, as other windows read and set it.
    EXPECT_EQ(SendMessage(tabs.GetSafeHwnd(), TCM_GETCURSEL, 0, 0), 1);
    // TCM_SETCURSEL answers with the index selected before, here 1, and does not call the handler,
    // so the count stays at 1.
    EXPECT_EQ(SendMessage(tabs.GetSafeHwnd(), TCM_SETCURSEL, 2, 0), 1);
    EXPECT_EQ(tabs.GetCurSel(), 2);
    EXPECT_EQ(changes, 1);
}

TEST(ShellTabCtrl, SelectedStripBitmapCoversAllThreeTabs)
{
    CShellTabCtrl tabs;
    tabs.resize(220, 60);
    for (const char* t : {"Capture", "Browse", "Image"}) tabs.InsertItem(tabs.GetItemCount(), t);
    tabs.SetMinTabWidth(72);
    tabs.SetBitmaps(360, 361, 362);
    tabs.SetCurSel(1);
    const QImage shot = testsupport::Grab(&tabs);
    const RECT r0 = tabs.GetItemRect(0);
    // Erased ground below the strip, bitmap (artwork or placeholder) over the tabs.
    EXPECT_EQ(testsupport::PixelAt(shot, 5, 50), QColor(199, 204, 211));
    // With tabs of equal width this point lies 4 pixels short of the third tab's right edge, while
    // the second is selected, so the bitmap has to reach past the selected tab.
    const QColor inStrip = testsupport::PixelAt(shot, r0.left + 3 * r0.Width() - 4, r0.bottom - 1);
    EXPECT_GT(testsupport::ColorDistance(inStrip, QColor(199, 204, 211)), 0);
}

TEST(ShellColorPanel, InnerAndLowerColours)
{
    CShellColorPanel bar;
    bar.resize(3, 100);
    bar.SetInnerColor(149, 149, 149);
    bar.SetLowerColor(189, 189, 189);
    bar.SetInnerRect(RECT{0, 20, 3, 60});
    QImage shot = testsupport::Grab(&bar);
    EXPECT_EQ(testsupport::PixelAt(shot, 1, 10), QColor(189, 189, 189)) << "main colour above";
    EXPECT_EQ(testsupport::PixelAt(shot, 1, 30), QColor(149, 149, 149));
    EXPECT_EQ(testsupport::PixelAt(shot, 1, 80), QColor(189, 189, 189));

    // Empty inner rectangle: the whole panel in the lower colour.
    bar.SetColor(10, 10, 10);
    bar.SetLowerColor(200, 0, 0);
    // A zeroed rectangle has no area, so all 3 x 100 = 300 pixels must take the lower colour.
    bar.SetInnerRect(RECT{});
    shot = testsupport::Grab(&bar);
    EXPECT_EQ(testsupport::CountPixelsNear(shot, QColor(200, 0, 0)), 300);
}

} // namespace
