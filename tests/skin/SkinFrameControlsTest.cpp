/*
 * Drives the tab strip, fixed splitter, peak meter and colour panel as real widgets and checks
 * their geometry, state and painted pixels. The fixture installs a fresh skin folder, fixes the
 * sizes of the three tab bitmaps and shows a parent panel; a test then creates a control under
 * that panel, configures and shows it, and renders it with Grab. Pixels are compared through Near,
 * and the fill colour from Face tells which placeholder bitmap was drawn. The tab strip is also
 * driven by window messages, which must act on the same selection as its methods.
 */
#include "skin/SkinFrameControls.h"

#include "SkinTestUtil.h"

using testsupport::Grab;
using testsupport::PixelAt;
using namespace skintest;

namespace {

class SkinFrameControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFreshSkinFolder();
        // Set before a control loads the bitmaps: 207 is three tabs of 69 pixels, and 23 covers
        // rows 0 to 22.
        for (int id : {360, 361, 362}) PlaceholderSize(id, 207, 23);
        panel = MakePanel(400, 300);
    }
    // Qt parent of the controls made with new, so destroying it after a test deletes them too.
    std::unique_ptr<CPanelDialog> panel;
};

TEST_F(SkinFrameControlsTest, TabStripShowsTheSelectedTabsBitmapOverAllThreeTabs)
{
    auto* tabs = new CSkinTabCtrl(panel.get());
    tabs->setGeometry(0, 0, 220, 26);
    tabs->SetBitmaps(360, 361, 362);
    for (const char* t : {"Capture", "Browse", "Image"}) tabs->InsertItem(tabs->GetItemCount(), QString::fromLatin1(t));
    tabs->show();
    // TCM_SETCURSEL returns the previous selection, so the 0 also shows that tab 0 was selected
    // once the items were in.
    EXPECT_EQ(0, SendMessage(tabs->GetSafeHwnd(), TCM_SETCURSEL, 1, 0));
    const QImage img = Grab(tabs);
    // Tab 0 is (2, 2, 71, 22): the strip covers x 1..207 and y 0..22.
    EXPECT_TRUE(Near(PixelAt(img, 3, 1), Face(361)));
    // Just inside the strip's far corner (207, 22), clear of the placeholder's darker 1-pixel
    // border.
    EXPECT_TRUE(Near(PixelAt(img, 205, 21), Face(361)));
    // Right of the strip, and in the next probe below it, the control's own background shows.
    EXPECT_TRUE(Near(PixelAt(img, 212, 10), QColor(199, 204, 211)));
    EXPECT_TRUE(Near(PixelAt(img, 100, 24), QColor(199, 204, 211)));
    EXPECT_EQ(1, SendMessage(tabs->GetSafeHwnd(), TCM_GETCURSEL, 0, 0));
}

TEST_F(SkinFrameControlsTest, SelectedTabTextSitsOneLeftAndTwoHigher)
{
    // Plain white art leaves the text as the only ink, so InkBox measures the text alone.
    QImage white(207, 23, QImage::Format_RGB32);
    white.fill(Qt::white);
    for (int id : {360, 361, 362}) WriteArt(id, white);
    auto* tabs = new CSkinTabCtrl(panel.get());
    tabs->setGeometry(0, 0, 220, 26);
    tabs->SetBitmaps(360, 361, 362);
    for (const char* t : {"Capture", "Browse", "Image"}) tabs->InsertItem(tabs->GetItemCount(), QString::fromLatin1(t));
    tabs->show();
    const QRect tab1 = tabs->GetItemRect(1).toQRect();
    tabs->SetCurSel(0);
    const QRect plain = InkBox(Grab(tabs), Qt::white, 60, tab1);
    tabs->SetCurSel(1);
    // The search area grows by the same offsets as the selected tab's text rectangle, so shifted
    // text is not cut off.
    const QRect selected = InkBox(Grab(tabs), Qt::white, 60, tab1.adjusted(-1, -2, 0, 1));
    ASSERT_FALSE(plain.isEmpty());
    // Centred in a rectangle 1 wider at the left and 3 taller (2 up, 1 down).
    EXPECT_NEAR(plain.center().x() - 0.5, selected.center().x(), 1.0);
    // Growing 2 up and 1 down moves the centre by (-2 + 1) / 2 = -0.5; the tolerance of 1 absorbs
    // whole-pixel rounding.
    EXPECT_NEAR(plain.center().y() - 0.5, selected.center().y(), 1.0);
    EXPECT_NEAR(plain.width(), selected.width(), 1); // antialiasing of the half-pixel shift
    EXPECT_NEAR(plain.height(), selected.height(), 1);
}

TEST_F(SkinFrameControlsTest, ClickOnAnotherTabSelectsAndNotifiesOnce)
{
    auto* tabs = new CSkinTabCtrl(panel.get());
    tabs->setGeometry(0, 0, 220, 26);
    for (const char* t : {"Capture", "Browse", "Image"}) tabs->InsertItem(tabs->GetItemCount(), QString::fromLatin1(t));
    tabs->show();
    int changes = 0;
    tabs->SetSelChangeHandler([&] { ++changes; });
    QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(150, 10));
    EXPECT_EQ(2, tabs->GetCurSel());
    // Clicking the tab that is already selected must not notify again.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(150, 10));
    EXPECT_EQ(1, changes);
    // A selection made by code changes the tab without calling the handler.
    tabs->SetCurSel(0);
    EXPECT_EQ(1, changes);
    // Index 3 is one past the last of three tabs and is refused with -1.
    EXPECT_EQ(-1, tabs->SetCurSel(3));
}

TEST_F(SkinFrameControlsTest, SplitterLaysOutPanesOnePixelApartInsideItsBorder)
{
    auto* split = new CFixedSplitterWnd(1, 2, panel.get());
    auto* left = new QWidget;
    auto* right = new QWidget;
    split->SetPane(0, 0, left);
    split->SetPane(0, 1, right);
    split->SetOnePixelGap();
    split->setGeometry(0, 0, 300, 100);
    split->SetColumnInfo(0, 220, 0);
    split->SetColumnInfo(1, 80, 0);
    split->SetRowInfo(0, 100, 0);
    split->RecalcLayout();
    split->show();
    // The border takes 2 pixels on each side, so the height is 100 - 4 = 96 although the row asks
    // for 100.
    EXPECT_EQ(QRect(2, 2, 220, 96), left->geometry());
    // The left pane ends at x 221 and the gap is x 222. The last column gets the 75 pixels up to x
    // 297, not the 80 it asked for.
    EXPECT_EQ(QRect(223, 2, 296 - 221, 96), right->geometry());
    // A pane squeezed below its minimum gets nothing; the last takes the rest.
    split->SetColumnInfo(0, 220, 400);
    split->RecalcLayout();
    EXPECT_EQ(0, left->width());
    // The empty first pane still has its gap: 2 + 0 + 1 = 3, leaving 298 - 3 = 295 pixels.
    EXPECT_EQ(QRect(3, 2, 295, 96), right->geometry());
}

TEST_F(SkinFrameControlsTest, SplitterDrawsOnlyTheGreyPaneBordersAndIgnoresDrags)
{
    auto* split = new CFixedSplitterWnd(2, 1, panel.get());
    split->SetOnePixelGap();
    split->setGeometry(0, 0, 100, 100);
    split->SetRowInfo(0, 40, 0);
    split->show();
    split->RecalcLayout();
    const QImage img = Grab(split);
    const QColor grey(189, 189, 189);
    // Columns 0 and 1 are the two pixels of the left border.
    EXPECT_TRUE(Near(PixelAt(img, 0, 50), grey));
    EXPECT_TRUE(Near(PixelAt(img, 1, 50), grey));
    EXPECT_TRUE(Near(PixelAt(img, 50, 42), grey)); // the 1-pixel gap between the rows
    EXPECT_FALSE(Near(PixelAt(img, 50, 20), grey));
    EXPECT_EQ(Qt::ArrowCursor, split->cursor().shape());
    // Row 0 covers y 2 to 41, so the press lands exactly on the gap at y 42, where a resizable
    // splitter would start a drag.
    QTest::mousePress(split, Qt::LeftButton, {}, QPoint(50, 42));
    QTest::mouseMove(split, QPoint(50, 80));
    QTest::mouseRelease(split, Qt::LeftButton, {}, QPoint(50, 80));
    EXPECT_EQ(QRect(2, 2, 96, 40), split->PaneRect(0, 0));
}

TEST_F(SkinFrameControlsTest, MeterFillsToThePositionAndHoldsThePeak)
{
    auto* meter = new CPeakMeterCtrl(panel.get());
    meter->setGeometry(0, 0, 256, 10);
    meter->show();
    meter->SetRange(0, 255);
    meter->SetPos(128);
    QImage img = Grab(meter);
    // Position 128 fills columns 0 to 127 over 10 rows; the peak marker starts after them and
    // hides no green.
    EXPECT_EQ(128 * 10, testsupport::CountPixelsNear(img, QColor(0, 255, 0)));
    meter->SetPos(200);
    meter->SetPos(50);
    img = Grab(meter);
    EXPECT_EQ(200, meter->GetPeak());
    const int peak = meter->ValueToPixel(200, 256);
    EXPECT_EQ(200, peak);
    EXPECT_TRUE(Near(PixelAt(img, peak, 5), Qt::red));
    // The marker is 3 pixels wide, from the peak's pixel to the right; the next column is
    // background again.
    EXPECT_TRUE(Near(PixelAt(img, peak + 2, 5), Qt::red));
    EXPECT_TRUE(Near(PixelAt(img, peak + 3, 5), SysQColor(COLOR_BTNFACE)));
    EXPECT_TRUE(Near(PixelAt(img, 49, 5), QColor(0, 255, 0)));
    meter->ResetPeak();
    EXPECT_EQ(0, meter->GetPeak());
    meter->update();
    // The position is still 50, so the marker is painted over the bar, and the reset went to 0
    // rather than to the current position.
    EXPECT_EQ(3 * 10, testsupport::CountPixelsNear(Grab(meter), Qt::red)); // the marker at pixel 0
    meter->SetRange(0, 0); // empty range: nothing divides by zero
    meter->SetPos(10);
    EXPECT_FALSE(Grab(meter).isNull());
}

TEST_F(SkinFrameControlsTest, ColourPanelPaintsMainInnerAndLower)
{
    CColorPanelDlg bar(panel.get());
    bar.setGeometry(0, 0, 20, 60);
    bar.show();
    bar.SetColor(149, 149, 149);
    bar.SetLowerColor(189, 189, 189);
    QImage img = Grab(&bar);
    // With no inner rectangle its bottom is 0, so the lower colour starts at the top row.
    EXPECT_TRUE(Near(PixelAt(img, 10, 0), QColor(189, 189, 189))); // empty inner: all lower
    bar.SetInnerColor(10, 20, 30);
    bar.SetInnerRect(RECT{2, 5, 8, 40});
    img = Grab(&bar);
    EXPECT_TRUE(Near(PixelAt(img, 15, 3), QColor(149, 149, 149)));
    EXPECT_TRUE(Near(PixelAt(img, 4, 20), QColor(10, 20, 30)));
    EXPECT_TRUE(Near(PixelAt(img, 15, 20), QColor(149, 149, 149)));
    // The rectangle's bottom is exclusive: row 40 already belongs to the lower part.
    EXPECT_TRUE(Near(PixelAt(img, 4, 40), QColor(189, 189, 189)));
    const DialogUnits du(QStringLiteral("Arial"), 8);
    // A panel made without a parent has its default size, 41 by 68 dialog units measured with this
    // font.
    EXPECT_EQ(QSize(du.ToPixelsX(41), du.ToPixelsY(68)), CColorPanelDlg().size());
}

} // namespace
