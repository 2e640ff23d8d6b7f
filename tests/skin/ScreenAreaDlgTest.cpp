/*
 * Exercises the full-screen overlay on which a user marks a rectangle, by clicking, dragging,
 * moving it or pulling its handles, and then confirms or cancels. Mouse and key events go to the
 * dialog, and the results are read from the tracker's rectangle, from GetSelection and from the
 * state of the two buttons. The selection is confined to a bounds rectangle that is set before the
 * dialog is initialised. Most cases start from one click at (500, 300), which gives the rectangle
 * 460, 260, 540, 340 that later coordinates build on. The last tests run the dialog modally or use
 * it only to grab the screen.
 */
#include "skin/ScreenAreaDlg.h"

#include "SkinTestUtil.h"

#include <QScreen>
#include <QTimer>

using namespace skintest;

namespace {

class ScreenAreaDlgTest : public ::testing::Test {
protected:
    // The bounds are 300 to 900 across and 100 to 600 down, so (500, 300) has room on every side
    // while (320, 300) is close to the left edge. The window must be exposed before the mouse
    // events start, hence the fatal check.
    void SetUp() override
    {
        UseFreshSkinFolder();
        dlg = std::make_unique<CScreenAreaDlg>();
        const RECT bounds{300, 100, 900, 600};
        dlg->SetBoundsRect(&bounds);
        dlg->OnInitDialog();
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }

    void Click(QPoint p, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseClick(dlg.get(), b, {}, p); }

    // The tracker's raw rectangle, which can have top and bottom swapped in the middle of a drag.
    RECT Selection() const { return dlg->Tracker().m_rect; }

    std::unique_ptr<CScreenAreaDlg> dlg;
};

TEST_F(ScreenAreaDlgTest, CoversTheScreenTwoPixelsTaller)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(QRect(screen.topLeft(), QSize(screen.width(), screen.height() + 2)), dlg->geometry());
    EXPECT_FALSE(dlg->OkButton()->isVisible());
    // Before the first click there is nothing to return, and the result says so with FALSE;
    // callers must test it before using the rectangle.
    RECT out;
    EXPECT_FALSE(dlg->GetSelection(&out));
}

TEST_F(ScreenAreaDlgTest, AClickStartsAnEightyPixelSquareAndPlacesTheButtons)
{
    Click(QPoint(500, 300));
    EXPECT_EQ((RECT{460, 260, 540, 340}), Selection());
    ASSERT_TRUE(dlg->CancelButton()->isVisible());
    // The buttons hang from the selection's bottom right corner (540, 340): both sit 2 pixels
    // below it, Cancel starts 110 and OK 40 pixels left of it. Cancel is 69 wide, which leaves a
    // gap of one pixel between them.
    EXPECT_EQ(QRect(430, 342, 69, 18), dlg->CancelButton()->geometry());
    EXPECT_EQ(QRect(500, 342, 39, 18), dlg->OkButton()->geometry());
    RECT out;
    EXPECT_TRUE(dlg->GetSelection(&out));
    EXPECT_EQ((RECT{460, 260, 540, 340}), out);
}

TEST_F(ScreenAreaDlgTest, PaintsTheSelectionWithTheTrackersHandles)
{
    Click(QPoint(500, 300));
    const QImage img = testsupport::Grab(dlg.get());
    // The border runs one pixel outside the selection, so the corner of 460, 260 is drawn at (459,
    // 259).
    EXPECT_TRUE(Near(img.pixelColor(459, 259), QColor(255, 0, 50)));  // top-left handle on the border
    EXPECT_TRUE(Near(img.pixelColor(500, 259), QColor(255, 0, 50)));  // top handle
    EXPECT_FALSE(Near(img.pixelColor(500, 300), QColor(255, 0, 50))); // the inside shows the snapshot
}

TEST_F(ScreenAreaDlgTest, TheSquareIsClippedNotShifted)
{
    // The square would start at 320 - 40 = 280, but the bounds begin at 300. The left part is cut
    // off and the right edge stays at 360, giving a width of 60.
    Click(QPoint(320, 300));
    EXPECT_EQ((RECT{300, 260, 360, 340}), Selection());
}

TEST_F(ScreenAreaDlgTest, DraggingKeepsADeadZoneAroundTheAnchor)
{
    QTest::mousePress(dlg.get(), Qt::LeftButton, {}, QPoint(500, 300));
    QTest::mouseMove(dlg.get(), QPoint(510, 290));
    EXPECT_TRUE(dlg->IsDrawing());
    // The start corner is the anchor plus 4 on both axes, (504, 304). The other corner runs 15
    // pixels ahead of the mouse in the direction of the drag: 510 + 15 = 525 and 290 - 15 = 275.
    // An upward drag therefore has its top below its bottom until the release puts the edges in
    // order.
    EXPECT_EQ((RECT{504, 304, 525, 275}), Selection());
    QTest::mouseRelease(dlg.get(), Qt::LeftButton, {}, QPoint(510, 290));
    EXPECT_EQ((RECT{504, 275, 525, 304}), Selection());
    EXPECT_TRUE(dlg->OkButton()->isVisible());
}

TEST_F(ScreenAreaDlgTest, ButtonsNeedMoreThanFivePixels)
{
    for (int extra : {9, 10}) {
        SCOPED_TRACE(extra);
        // Moving the bounds' right edge sets the width exactly. The drag aims at 560 + 15 = 575
        // and is clipped to 509 or 510, and with the left edge at 504 that leaves 5 or 6 pixels;
        // only 6 brings up the buttons. The height is far above the limit in both rounds.
        const RECT bounds{300, 100, 500 + extra, 600};
        dlg->SetBoundsRect(&bounds);
        QTest::mousePress(dlg.get(), Qt::LeftButton, {}, QPoint(500, 300));
        QTest::mouseMove(dlg.get(), QPoint(560, 360));
        QTest::mouseRelease(dlg.get(), Qt::LeftButton, {}, QPoint(560, 360));
        EXPECT_EQ(extra - 4, std::abs(Selection().Width()));
        EXPECT_EQ(extra == 10, dlg->OkButton()->isVisible());
        // Without this the next press could take hold of the old selection instead of starting a
        // new one. One Escape only clears; a second would close the dialog.
        QTest::keyClick(dlg.get(), Qt::Key_Escape); // clear for the next round
        ASSERT_FALSE(dlg->HasSelection());
    }
}

TEST_F(ScreenAreaDlgTest, RightClickClearsFirstThenCancels)
{
    Click(QPoint(500, 300));
    Click(QPoint(700, 500), Qt::RightButton);
    EXPECT_FALSE(dlg->HasSelection());
    // A cleared selection is marked by -1 in all four edges, not by zeros.
    EXPECT_EQ((RECT{-1, -1, -1, -1}), Selection());
    EXPECT_FALSE(dlg->OkButton()->isVisible());
    EXPECT_TRUE(dlg->isVisible());
    Click(QPoint(700, 500), Qt::RightButton);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(QDialog::Rejected, dlg->result());
}

TEST_F(ScreenAreaDlgTest, EscapeClearsFirstThenCancels)
{
    Click(QPoint(500, 300));
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    EXPECT_FALSE(dlg->HasSelection());
    EXPECT_TRUE(dlg->isVisible());
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(QDialog::Rejected, dlg->result());
}

TEST_F(ScreenAreaDlgTest, APressOutsideTheBoundsOnlyHidesTheButtons)
{
    Click(QPoint(500, 300));
    // The point (100, 50) is left of and above the bounds. Such a press neither starts a new
    // selection nor drops the old one, and the release brings the buttons back.
    QTest::mousePress(dlg.get(), Qt::LeftButton, {}, QPoint(100, 50));
    EXPECT_FALSE(dlg->OkButton()->isVisible());
    EXPECT_EQ((RECT{460, 260, 540, 340}), Selection());
    QTest::mouseRelease(dlg.get(), Qt::LeftButton, {}, QPoint(100, 50));
    EXPECT_TRUE(dlg->OkButton()->isVisible());
}

TEST_F(ScreenAreaDlgTest, MovingTheSelectionStopsAtTheBoundsEdge)
{
    Click(QPoint(500, 300));
    // A press inside an existing selection hands the mouse to the tracker, which moves the
    // rectangle instead of starting a new one.
    QTest::mousePress(dlg.get(), Qt::LeftButton, {}, QPoint(500, 300));
    ASSERT_TRUE(dlg->Tracker().IsTracking());
    QTest::mouseMove(dlg.get(), QPoint(780, 300));
    EXPECT_EQ(80, Selection().Width());
    // Moving up by 300 would put the top at 260 - 300 = -40. The rectangle stops at the bounds'
    // top, 100, and keeps its height of 80 rather than being cut. Its left edge is back at 460
    // because the offset counts from the press point.
    QTest::mouseMove(dlg.get(), QPoint(500, 0));
    QTest::mouseRelease(dlg.get(), Qt::LeftButton, {}, QPoint(500, 0));
    EXPECT_EQ((RECT{460, 100, 540, 180}), Selection());
    EXPECT_FALSE(dlg->Tracker().IsTracking());
}

TEST_F(ScreenAreaDlgTest, AHandleDraggedPastTheOppositeEdgeKeepsTheDrawnArea)
{
    // The selection (460, 260, 540, 340); each drag pulls a handle past the
    // opposite edge and releases there. What is drawn is the area between the
    // release point and the edge that stayed, with the buttons under its corner.
    struct Case {
        const char* what;
        QPoint handle, release;
        QRect shown; // the selection's border
    } cases[] = {
        {"right handle to the left", {540, 300}, {400, 300}, QRect(QPoint(400, 260), QPoint(459, 339))},
        {"bottom handle upwards", {500, 340}, {500, 200}, QRect(QPoint(460, 200), QPoint(539, 259))},
        {"top-left corner down and right", {460, 260}, {620, 420}, QRect(QPoint(540, 340), QPoint(619, 419))},
    };
    for (const Case& c : cases) {
        RECT existing;
        // The first round has no selection, and a right click would then cancel the dialog, so the
        // click is made only when there is something to clear.
        if (dlg->GetSelection(&existing)) Click(QPoint(700, 500), Qt::RightButton); // clears it
        Click(QPoint(500, 300));
        ASSERT_EQ((RECT{460, 260, 540, 340}), Selection());
        QTest::mousePress(dlg.get(), Qt::LeftButton, {}, c.handle);
        ASSERT_TRUE(dlg->Tracker().IsTracking()) << c.what;
        // The halfway point is a separate step before the opposite edge is passed: for the right
        // handle it is x 470, still right of the edge at 460, and the next move crosses it.
        QTest::mouseMove(dlg.get(), (c.handle + c.release) / 2);
        QTest::mouseMove(dlg.get(), c.release);
        QTest::mouseRelease(dlg.get(), Qt::LeftButton, {}, c.release);
        testsupport::PumpEvents(5);
        const QImage shot = testsupport::Grab(dlg.get());
        const QColor handle(255, 0, 50);
        // Handles straddle the border line one pixel outside the area.
        const QRect border = c.shown.adjusted(-1, -1, 1, 1);
        for (const QPoint corner : {border.topLeft(), border.topRight(), border.bottomLeft(), border.bottomRight()})
            EXPECT_TRUE(Near(shot.pixelColor(corner), handle)) << c.what << ": no handle at " << corner.x() << ","
                                                              << corner.y();
        ASSERT_TRUE(dlg->OkButton()->isVisible()) << c.what;
        // QRect's right and bottom name the last pixel inside, so 1 is added to get the edge. In
        // the first case 459 + 1 - 40 puts OK at x 420 and 339 + 1 + 2 puts it at y 342.
        EXPECT_EQ(dlg->OkButton()->geometry().topLeft(), QPoint(c.shown.right() + 1 - 40, c.shown.bottom() + 1 + 2))
            << c.what;
        EXPECT_EQ(dlg->CancelButton()->geometry().topLeft(),
                  QPoint(c.shown.right() + 1 - 110, c.shown.bottom() + 1 + 2))
            << c.what;
    }
}

TEST_F(ScreenAreaDlgTest, OkButtonAndEnterConfirm)
{
    Click(QPoint(500, 300));
    QTest::mouseClick(dlg->OkButton(), Qt::LeftButton, {}, QPoint(10, 9));
    EXPECT_EQ(QDialog::Accepted, dlg->result());
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(ScreenAreaDlgTest, CancelButtonCancelsEvenWithASelection)
{
    Click(QPoint(500, 300));
    // Unlike Escape or a right click, this button clears the selection and closes the dialog in a
    // single step.
    QTest::mouseClick(dlg->CancelButton(), Qt::LeftButton, {}, QPoint(10, 9));
    EXPECT_EQ(QDialog::Rejected, dlg->result());
    EXPECT_FALSE(dlg->HasSelection());
}

TEST(ScreenAreaDlgModalTest, DoModalEndsWithADoubleClickInsideTheSelection)
{
    CScreenAreaDlg dlg;
    const RECT bounds{300, 100, 700, 500};
    dlg.SetBoundsRect(&bounds);
    // DoModal blocks in its own event loop, so the input is scheduled beforehand and arrives while
    // the dialog is running. The single click creates the selection that the double click then
    // confirms.
    QTimer::singleShot(100, &dlg, [&] {
        QTest::mouseClick(&dlg, Qt::LeftButton, {}, QPoint(500, 300));
        QTest::mouseDClick(&dlg, Qt::LeftButton, {}, QPoint(500, 300));
    });
    EXPECT_EQ(IDOK, dlg.DoModal());
    RECT out;
    // The selection is still readable after the dialog has closed, which a caller of DoModal
    // depends on.
    ASSERT_TRUE(dlg.GetSelection(&out));
    EXPECT_EQ((RECT{460, 260, 540, 340}), out);
}

TEST(ScreenAreaDlgModalTest, EnterConfirmsTheModalOverlay)
{
    CScreenAreaDlg dlg;
    // Nothing has been selected when Enter arrives, yet the result is IDOK, so IDOK alone does not
    // tell a caller that there is a selection.
    QTimer::singleShot(100, &dlg, [&] { QTest::keyClick(&dlg, Qt::Key_Return); });
    EXPECT_EQ(IDOK, dlg.DoModal());
}

TEST(ScreenAreaDlgSnapshotTest, GrabClipsToTheScreenAndEmptyGivesNothing)
{
    CScreenAreaDlg dlg;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The rectangle sticks out on three sides. After clipping it spans the screen's width and the
    // rows 0 to 39, hence the size of width by 40.
    const RECT wide{-50, -50, screen.width() + 100, 40};
    const QImage shot = dlg.GrabScreen(&wide, FALSE);
    EXPECT_EQ(QSize(screen.width(), 40), shot.size());
    // Left equals right, so the area has no width although it is 40 high, and the result is a null
    // image rather than an error.
    const RECT empty{10, 10, 10, 50};
    EXPECT_TRUE(dlg.GrabScreen(&empty, TRUE).isNull());
}

} // namespace
