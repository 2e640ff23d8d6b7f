// Image panes and the multi-image container: the surface from the zoom, scrolling in
// 10-pixel units, the drag glide, opening the strip's current picture (videos and raw
// dumps refused by their file name), a pane without a window, the container's
// modes, and both in the frame's comparison and 2 x 2 slots.
#include "ImageViewFixture.h"

#include "MultiImageViewDlg.h"

#include "engine/ViewModes.h"

#include <QMouseEvent>

namespace imageviewtest {
namespace {

using ImagePaneTest = ImageViewTest;

// A pane created in a shown owner, sized w x h.
struct PaneHost {
    // Builds the whole set-up in one go: a visible 800 x 600 owner, then a pane inside it with
    // exactly the size a test asks for. Scroll ranges, centring and fitted zooms in the tests are
    // worked out from that w and h.
    PaneHost(int w, int h)
    {
        owner.resize(800, 600);
        // Qt reports a child as visible only when its ancestors are shown, so the owner comes
        // first. The isVisible checks on the surface depend on it.
        owner.show();
        pane = new CImagePaneDlg(nullptr);
        // A constructor cannot hold an ASSERT, which expands to a return with a value, so a failed
        // Create is only recorded here and the test goes on.
        EXPECT_TRUE(pane->Create(&owner));
        pane->setGeometry(0, 0, w, h);
        pane->show();
    }
    QWidget owner;
    CImagePaneDlg* pane;
};

// Delivers one mouse event synchronously, so the effect can be checked on the next line. The point
// is in w's own coordinates and may lie outside it. For a move, button is NoButton and held tells
// which buttons are down.
void SendMouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST(ImagePaneAlone, WithoutItsWindowAPaneDoesNothing)
{
    CImagePaneDlg pane(nullptr);
    EXPECT_EQ(pane.GetEngine(), nullptr);
    EXPECT_FLOAT_EQ(pane.GetZoom(), 1.0f);
    EXPECT_EQ(pane.OpenImageFile(QStringLiteral("/nowhere/x.png"), FALSE), 0);
    pane.FitToWindow();
    pane.Mirror();
    // The zoom asked for is dropped, not stored: GetZoom still gives 1 afterwards.
    pane.SetZoom(3.0f);
    EXPECT_FLOAT_EQ(pane.GetZoom(), 1.0f);
    EXPECT_EQ(pane.OpenSelectedListImage(), 0);
}

TEST_F(ImagePaneTest, TheSurfaceFollowsTheZoomAndSitsCentred)
{
    // 803 is picked for its awkward half: 803 * 0.5 = 401.5 is cut to 401 and then to 400, while
    // the height gives a plain 300.
    const QString path = WritePicture(QStringLiteral("pane803.png"), 803, 600);
    PaneHost host(500, 400);
    CImagePaneDlg* pane = host.pane;
    ASSERT_NE(pane->OpenImageFile(path, FALSE), 0);
    EXPECT_NE(pane->GetEngine(), CImageEngine::GetInstance()) << "a pane has an engine of its own";
    EXPECT_FALSE(Engine().HasImage()) << "the main view's picture is not touched";
    // The smaller ratio wins so that the whole picture fits: 500 / 803 is about 0.62 and 400 / 600
    // about 0.67, so the width decides.
    EXPECT_FLOAT_EQ(pane->GetZoom(), std::min(500.0f / 803.0f, 400.0f / 600.0f)) << "opened fitted";

    pane->SetZoom(0.5f);
    EXPECT_EQ(pane->Surface()->size(), QSize(400, 300)) << "401 rounded down to a multiple of 4";
    EXPECT_TRUE(pane->Surface()->isVisible());
    EXPECT_FALSE(pane->GetScrollInfo(0).Visible());
    EXPECT_FALSE(pane->GetScrollInfo(1).Visible());
    // The spare room is halved on each side: (500 - 400) / 2 = 50 and (400 - 300) / 2 = 50.
    EXPECT_EQ(pane->Surface()->pos(), QPoint(50, 50));
    const QImage shown = testsupport::Grab(pane);
    EXPECT_TRUE(Near(testsupport::PixelAt(shown, 51, 51), QColor(20, 200, 20))) << "the picture's corner";
    EXPECT_TRUE(Near(testsupport::PixelAt(shown, 250, 200), QColor(200, 40, 40)));
    // Two pixels left of the surface, which starts at x = 50, the pane's grey background shows.
    EXPECT_TRUE(Near(testsupport::PixelAt(shown, 48, 200), QColor(189, 189, 189)));

    // Mirror and flip turn the pane's own picture.
    pane->Mirror();
    // The green marker starts at the top left corner. Mirror takes it to x = 802 and Flip then to
    // y = 599. A green value above 150 tells it from the red body, whose green is about 40.
    QImage turned = pane->GetEngine()->GetCurrentImage().AsQImage();
    EXPECT_GT(turned.pixelColor(802, 0).green(), 150);
    pane->Flip();
    turned = pane->GetEngine()->GetCurrentImage().AsQImage();
    EXPECT_GT(turned.pixelColor(802, 599).green(), 150);

    // Closing drops the picture; the surface keeps its size until the next layout.
    pane->CloseImage();
    EXPECT_FALSE(pane->GetEngine()->HasImage());
    EXPECT_EQ(pane->Surface()->size(), QSize(400, 300));
}

TEST_F(ImagePaneTest, ScrollBarsStepInTenPixelUnits)
{
    PaneHost host(200, 150);
    CImagePaneDlg* pane = host.pane;
    ASSERT_NE(pane->OpenImageFile(WritePicture(QStringLiteral("wide.png"), 2000, 1500), FALSE), 0);
    pane->SetZoom(1.0f);
    const CImagePaneDlg::ScrollInfo h = pane->GetScrollInfo(0);
    // 2000 pixels make 200 units, numbered 0 to 199.
    EXPECT_EQ(h.max, 199);
    EXPECT_EQ(h.page, pane->ClientRect().width() / 10);
    EXPECT_TRUE(h.Visible());
    const int maxPos = h.MaxPos();

    // The rows form a chain: each starts at the position where the one before it ended, so a row
    // cannot be moved, added or dropped alone. A line is 1 unit and a page 5, and results are held
    // between 0 and maxPos: a page up from 3 stops at 0.
    struct Row {
        const char* what;
        int code;
        int track;
        int posBefore;
        int posAfter;
    } rows[] = {
        {"thumb track to 3", SB_THUMBTRACK, 3, 0, 3},
        {"page up from 3", SB_PAGEUP, 0, 3, 0},
        {"line up at the minimum", SB_LINEUP, 0, 0, 0},
        {"page down", SB_PAGEDOWN, 0, 0, 5},
        {"line down", SB_LINEDOWN, 0, 5, 6},
        {"thumb position moves nothing", SB_THUMBPOSITION, 40, 6, 6},
        {"to the end", SB_BOTTOM, 0, 6, maxPos},
        {"line down at the end", SB_LINEDOWN, 0, maxPos, maxPos},
        {"page down at the end", SB_PAGEDOWN, 0, maxPos, maxPos},
        {"to the start", SB_TOP, 0, maxPos, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Stops at the first break in the chain, since the rows after it would start from a wrong
        // position.
        ASSERT_EQ(pane->GetScrollInfo(0).pos, r.posBefore);
        const int x = pane->Surface()->x();
        pane->OnHScroll(r.code, r.track);
        EXPECT_EQ(pane->GetScrollInfo(0).pos, r.posAfter);
        // The surface moves against the bar, 10 pixels a unit: from position 0 to 5 it shifts by
        // 10 * (0 - 5) = -50.
        EXPECT_EQ(pane->Surface()->x() - x, 10 * (r.posBefore - r.posAfter));
    }
    // The vertical bar works alike.
    pane->OnVScroll(SB_PAGEDOWN);
    EXPECT_EQ(pane->GetScrollInfo(1).pos, 5);
    EXPECT_EQ(pane->Surface()->y(), -50);
}

TEST_F(ImagePaneTest, HoldingTheButtonAwayFromThePressPointGlides)
{
    PaneHost host(200, 150);
    CImagePaneDlg* pane = host.pane;
    ASSERT_NE(pane->OpenImageFile(WritePicture(QStringLiteral("glide.png"), 2000, 1500), FALSE), 0);
    pane->SetZoom(1.0f);
    // Starts at 5 units to leave the glide some room before it meets the minimum.
    pane->OnHScroll(SB_THUMBTRACK, 5);
    SendMouse(pane, QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton, Qt::LeftButton);
    // 120 px right of the press point, 1 px further each time: 2 units a move until
    // the minimum is reached.
    const int positions[] = {3, 1, 0, 0};
    // Only units really covered move the surface: 5 to 3 and 3 to 1 give 20 pixels each, 1 to 0
    // only 10, and at 0 nothing is left.
    const int moved[] = {20, 20, 10, 0};
    for (int i = 0; i < 4; ++i) {
        const int x = pane->Surface()->x();
        // The offset counts from the press point, not from the previous move. Measured from the
        // last move, these 1 pixel steps would be far too small for 2 units.
        SendMouse(pane, QEvent::MouseMove, QPoint(170 + i, 50), Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(pane->GetScrollInfo(0).pos, positions[i]) << i;
        EXPECT_EQ(pane->Surface()->x() - x, moved[i]) << i;
    }
    // Left of the press point the picture glides the other way; up and down alike.
    SendMouse(pane, QEvent::MouseMove, QPoint(50 - 100, 50 + 150), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(pane->GetScrollInfo(0).pos, 2);
    EXPECT_EQ(pane->GetScrollInfo(1).pos, 0) << "below the press point the picture moves down, already at 0";
    // Without the button nothing moves.
    SendMouse(pane, QEvent::MouseMove, QPoint(400, 50), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(pane->GetScrollInfo(0).pos, 2);
}

TEST_F(ImagePaneTest, ASurfaceNarrowerThanThePaneDoesNotScrollThatWay)
{
    PaneHost host(300, 150);
    CImagePaneDlg* pane = host.pane;
    ASSERT_NE(pane->OpenImageFile(WritePicture(QStringLiteral("tall.png"), 100, 1000), FALSE), 0);
    pane->SetZoom(1.0f);
    EXPECT_FALSE(pane->GetScrollInfo(0).Visible());
    EXPECT_TRUE(pane->GetScrollInfo(1).Visible());
    // A surface narrower than the pane is centred, so any sideways scroll would show as a changed
    // position here.
    const QPoint before = pane->Surface()->pos();
    pane->OnHScroll(SB_LINEDOWN);
    pane->OnHScroll(SB_PAGEDOWN);
    SendMouse(pane, QEvent::MouseButtonPress, QPoint(250, 50), Qt::LeftButton, Qt::LeftButton);
    // A drag of 240 pixels to the left would scroll a wide picture. The y stays at the press
    // height, so the vertical bar, which could move, is not involved.
    SendMouse(pane, QEvent::MouseMove, QPoint(10, 50), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(pane->GetScrollInfo(0).pos, 0);
    EXPECT_EQ(pane->Surface()->pos(), before);
}

TEST_F(ImagePaneTest, OpeningTheStripsCurrentPicture)
{
    MakeFrame();
    auto* pane = qobject_cast<CImagePaneDlg*>(frame->ComparisonPane());
    ASSERT_NE(pane, nullptr);
    pane->setGeometry(0, 0, 300, 200);
    const QString good = WritePicture(QStringLiteral("strip/ok.png"), 120, 80);
    const QString inRawFolder = WritePicture(QStringLiteral("strip.raw/fine.png"), 120, 80);
    // A readable PNG, so a refusal can only come from the .raw in its file name and not from a
    // failed decode. The picture in the strip.raw folder is the counterpart that must open.
    const QString rawNamed = WritePicture(QStringLiteral("strip/dump.raw.png"), 120, 80);

    struct Row {
        const char* what;
        QStringList files;
        int current;
        bool opens;
    } rows[] = {
        {"a picture", {good}, 0, true},
        {"the current index counts", {"/none/a.png", good}, 1, true},
        {"a raw dump", {rawNamed}, 0, false},
        {"a video", {"/clips/run.avi"}, 0, false},
        {"a picture in a folder named .raw", {inRawFolder}, 0, true},
        {"an empty list", {}, 0, false},
        {"an index past the end", {good}, 1, false},
        {"a negative index", {good}, -1, false},
        {"a file that does not open", {"/none/missing.png"}, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row begins with a picture on show. Without it, an empty surface after a refusal
        // could simply be left from the row before.
        pane->OpenImageFile(good, FALSE); // a picture shown before
        ASSERT_FALSE(pane->Surface()->size().isEmpty());
        thumbs.files = r.files;
        thumbs.current = r.current;
        EXPECT_EQ(pane->OpenSelectedListImage() != 0, r.opens);
        if (r.opens) {
            EXPECT_TRUE(pane->GetEngine()->HasImage());
            EXPECT_FALSE(pane->Surface()->size().isEmpty());
        } else {
            // A refused or failed open clears the view at once, surface and bars alike, unlike
            // CloseImage, which leaves the surface's size alone.
            EXPECT_EQ(pane->Surface()->size(), QSize(0, 0));
            EXPECT_FALSE(pane->GetScrollInfo(0).Visible());
            EXPECT_FALSE(pane->GetScrollInfo(1).Visible());
        }
    }
}

TEST_F(ImagePaneTest, TheContainerMakesAndLaysOutItsPanes)
{
    QWidget owner;
    owner.resize(800, 600);
    owner.show();
    auto* multi = new CMultiImageViewDlg(&owner);
    // Odd sizes show the rounding: 401 / 2 = 200 and 301 / 2 = 150, so the last column, and in the
    // grid the last row, stays uncovered.
    multi->setGeometry(0, 0, 401, 301);
    multi->show();
    EXPECT_EQ(CMultiImageViewDlg::PaneCountForMode(1), 2);
    EXPECT_EQ(CMultiImageViewDlg::PaneCountForMode(2), 4);
    EXPECT_EQ(CMultiImageViewDlg::PaneCountForMode(3), 0);

    std::vector<CImagePaneDlg*> panes;
    ASSERT_TRUE(multi->CreatePanes(MULTIVIEW_SIDE_BY_SIDE));
    multi->LayoutPanes();
    multi->GetPanes(panes);
    ASSERT_EQ(panes.size(), 2u);
    EXPECT_EQ(panes[0]->geometry(), QRect(0, 0, 200, 301));
    EXPECT_EQ(panes[1]->geometry(), QRect(200, 0, 200, 301));

    ASSERT_TRUE(multi->CreatePanes(MULTIVIEW_GRID_2X2));
    multi->LayoutPanes();
    // GetPanes replaces what the vector held: there are 4 entries now, not 6. Fetch the panes
    // again after each CreatePanes, because the earlier ones are gone.
    multi->GetPanes(panes);
    ASSERT_EQ(panes.size(), 4u);
    // The panes are numbered row by row: top left, top right, bottom left, bottom right.
    const QRect cells[] = {{0, 0, 200, 150}, {200, 0, 200, 150}, {0, 150, 200, 150}, {200, 150, 200, 150}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(panes[i]->geometry(), cells[i]) << i;
        EXPECT_TRUE(panes[i]->isVisible());
        EXPECT_NE(panes[i]->GetEngine(), nullptr);
        for (int j = 0; j < i; ++j) EXPECT_NE(panes[i]->GetEngine(), panes[j]->GetEngine());
    }
    // A pane's picture is fitted again when the container is laid out anew.
    ASSERT_NE(panes[0]->OpenImageFile(WritePicture(QStringLiteral("grid.png"), 400, 300), FALSE), 0);
    // The new geometry is enough to lay the panes out, without a call of LayoutPanes: 801 / 2 =
    // 400 and 601 / 2 = 300.
    multi->setGeometry(0, 0, 801, 601);
    multi->GetPanes(panes);
    EXPECT_EQ(panes[3]->geometry(), QRect(400, 300, 400, 300));

    // An unknown mode: the old panes go, none come, and the result is TRUE.
    ASSERT_TRUE(multi->CreatePanes(3));
    EXPECT_EQ(multi->Mode(), 3);
    multi->GetPanes(panes);
    EXPECT_TRUE(panes.empty());
    multi->LayoutPanes();
    // The old panes are gone as child widgets too, not just dropped from the container's list.
    EXPECT_TRUE(multi->findChildren<CImagePaneDlg*>().isEmpty());
}

TEST_F(ImagePaneTest, TheFrameUsesThePanesInItsComparisonAndGridSlots)
{
    MakeFrame();
    auto* multi = qobject_cast<CMultiImageViewDlg*>(frame->MultiImageView());
    ASSERT_NE(multi, nullptr);
    std::vector<CImagePaneDlg*> panes;
    multi->GetPanes(panes);
    EXPECT_EQ(panes.size(), 4u) << "created in the 2 x 2 mode, hidden";
    EXPECT_FALSE(multi->isVisible());

    frame->ShowMultiImageView(TRUE);
    const QSize cell(multi->width() / 2, multi->height() / 2);
    // These pointers were fetched while the container was hidden, so showing it lays out the
    // existing panes and makes no new ones.
    EXPECT_EQ(panes[3]->geometry(), QRect(QPoint(cell.width(), cell.height()), cell));

    // Comparison: the pane opens the strip's current picture, fitted (no live video).
    const QString path = WritePicture(QStringLiteral("compare.png"), 640, 480);
    thumbs.files = {path};
    thumbs.current = 0;
    // The strip has to be filled before this call, because entering the mode is what opens its
    // current picture.
    frame->SetComparisonMode(TRUE);
    auto* pane = qobject_cast<CImagePaneDlg*>(frame->ComparisonPane());
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->isVisible());
    ASSERT_TRUE(pane->GetEngine()->HasImage());
    EXPECT_FLOAT_EQ(pane->GetZoom(), std::min(pane->width() / 640.0f, pane->height() / 480.0f));
    EXPECT_FALSE(Engine().HasImage()) << "the main view's picture is not touched";

    // The close destroys the container's panes.
    frame->close();
    // The container itself outlives the close and can still be asked; only its panes are gone.
    multi->GetPanes(panes);
    EXPECT_TRUE(panes.empty());
}

} // namespace
} // namespace imageviewtest
