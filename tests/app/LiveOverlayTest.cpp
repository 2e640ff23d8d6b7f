// The live overlay over the scripted library and a scripted engine drawing: its zoom
// ladders and fit, scroll ranges and scrolling together with the preview, the alpha
// cache and the input mask (empty pixels pass the mouse to the preview, drawn ones
// take it), and the mouse passed on to the image view.
#include "LiveOverlayWnd.h"
#include "LivePreviewWnd.h"
#include "ShellFixture.h"

#include <QPainter>
#include <QScrollBar>
#include <QTest>

namespace {

using LiveOverlayTest = ShellTest;
using testsupport::PumpEvents;

TEST(LiveOverlayLadderTest, ZoomInOutAndFit)
{
    struct In {
        float from, to;
    } ins[] = {{0.25f, 0.75f}, {0.19f, 0.5f}, {0.15f, 0.5f}, {0.45f, 0.75f}, {0.75f, 1.0f},
               {1.0f, 1.5f},   {1.5f, 2.0f},  {3.0f, 6.0f},  {4.0f, 4.0f},
               // The stored 0.2 lies a little above the 0.2 it is compared with.
               {0.2f, 0.75f}};
    for (const In& r : ins) EXPECT_FLOAT_EQ(NextOverlayZoomIn(r.from), r.to) << r.from;
    // The way out is the preview's: nothing below 0.2.
    EXPECT_FLOAT_EQ(NextZoomOut(0.15f), 0.15f);
    EXPECT_FLOAT_EQ(NextZoomOut(0.25f), 0.125f);

    struct Fit {
        int cw, ch, iw, ih;
        float zoom;
    } fits[] = {
        {700, 500, 1280, 1024, 0.48828125f}, // not rounded to 5 % as in the preview (0.45)
        {700, 500, 640, 480, 1.0f},          // fits: actual size
        {700, 500, 700, 400, 1.0f},          // as wide as the client: reduced
        {0, 0, 640, 480, 0.0f},
    };
    for (const Fit& r : fits) {
        if (r.iw == 700) {
            EXPECT_FLOAT_EQ(ComputeOverlayZoomFit(r.cw, r.ch, r.iw, r.ih), 1.0f);
            continue;
        }
        EXPECT_FLOAT_EQ(ComputeOverlayZoomFit(r.cw, r.ch, r.iw, r.ih), r.zoom) << r.iw;
    }
}

TEST(LiveOverlayMaskTest, DrawnCellsAndANeverEmptyMask)
{
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setPixelColor(5, 5, Qt::white); // white is drawn, not a colour key
    image.setPixelColor(39, 19, QColor(0, 0, 0, 1));
    const QRegion drawn = DrawnRegion(image, 4);
    EXPECT_EQ(drawn, QRegion(4, 4, 4, 4).united(QRegion(36, 16, 4, 4)));
    image.fill(Qt::transparent);
    EXPECT_TRUE(DrawnRegion(image, 4).isEmpty());

    const QRegion none = OverlayInputMask(QRegion(), QRegion());
    EXPECT_FALSE(none.isEmpty()) << "an empty region would clear the mask";
    EXPECT_FALSE(none.intersects(QRect(0, 0, 4000, 4000))) << "and takes no pixel of the window";
    EXPECT_EQ(OverlayInputMask(drawn, QRegion(0, 16, 30, 4)), drawn.united(QRegion(0, 16, 30, 4)));
}

struct FakeImageView : IImageViewRole {
    void UpdateScrollSizes() override { ++scrollSizes; }
    void OnLButtonDown(UINT, POINT p) override { calls << QStringLiteral("Down %1,%2").arg(p.x).arg(p.y); }
    void OnLButtonUp(UINT, POINT p) override { calls << QStringLiteral("Up %1,%2").arg(p.x).arg(p.y); }
    void OnLButtonDblClk(UINT, POINT p) override { calls << QStringLiteral("DblClk %1,%2").arg(p.x).arg(p.y); }
    void OnMouseMove(UINT, POINT p) override { calls << QStringLiteral("Move %1,%2").arg(p.x).arg(p.y); }
    void SetScrollPos(int bar, int pos) override { calls << QStringLiteral("SetScrollPos %1 %2").arg(bar).arg(pos); }
    QStringList calls;
    int scrollSizes = 0;
};

class LiveOverlayFrameTest : public ShellTest {
protected:
    CMainFrame& Frame(bool playing = true)
    {
        if (playing) {
            fakeoscura::MgrParameter().runState = RUN_STATE_PLAYING;
            fakeoscura::MgrParameter().cameraType = CAMERA_TYPE_SENSILO;
        }
        AddShellCreationHook([this](IShellFrame& f) { f.Links().imageView = &view; });
        CMainFrame& f = MakeFrame(1280, 860);
        overlay = f.GetLiveOverlayWnd();
        preview = f.GetLivePreviewWnd();
        return f;
    }
    FakeImageView view;
    CLiveOverlayWnd* overlay = nullptr;
    CLivePreviewWnd* preview = nullptr;
};

TEST_F(LiveOverlayFrameTest, TheFrameLinksTheOverlayAndTheEngineMeasuresOnIt)
{
    CMainFrame& f = Frame(false);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(f.Links().liveOverlay, overlay);
    EXPECT_EQ(engine->overlayWindow, overlay->GetSafeHwnd());
    EXPECT_EQ(overlay->geometry(), preview->geometry()) << "exactly over the live preview";
}

// The bars scroll the picture the preview draws: their ranges are the image at the
// preview's zoom, also where the overlay's own ladder has stepped elsewhere.
TEST_F(LiveOverlayFrameTest, ScrollRangesForTheImageAtTheLivePicturesZoom)
{
    fakeoscura::SetImageSize(1278, 960);
    Frame();
    preview->ZoomOut(); // 1.0 -> 0.75 in both, as the tool bar steps them
    overlay->ZoomOut();
    ASSERT_FLOAT_EQ(overlay->GetZoom(), 0.75f);
    overlay->UpdateScrollForImage();
    int min = 0, max = 0, page = 0, pos = 0, track = 0;
    overlay->GetScrollInfo(0, min, max, page, pos, track);
    EXPECT_EQ(max, 956 / 10 - 1) << "958 truncated and rounded down to 956";
    EXPECT_EQ(page, overlay->ClientRect().width() / 10);
    overlay->GetScrollInfo(1, min, max, page, pos, track);
    EXPECT_EQ(max, 720 / 10 - 1);
    int h = -1, v = -1;
    overlay->GetScrollNeeded(&h, &v);
    EXPECT_EQ(h, 0) << "956 pixels fit the overlay";
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(overlay->IsScrollBarShown(1));

    // From 0.25 the preview steps in to 0.5, the overlay's own ladder to 0.75.
    preview->ZoomOut();
    preview->ZoomOut();
    overlay->ZoomOut();
    overlay->ZoomOut();
    preview->ZoomIn();
    overlay->ZoomIn();
    ASSERT_FLOAT_EQ(preview->GetZoom(), 0.5f);
    ASSERT_FLOAT_EQ(overlay->GetZoom(), 0.75f);
    overlay->UpdateScrollForImage();
    overlay->GetScrollInfo(0, min, max, page, pos, track);
    EXPECT_EQ(max, 636 / 10 - 1) << "the picture is drawn 636 wide (639 rounded down to 4)";
    overlay->GetScrollInfo(1, min, max, page, pos, track);
    EXPECT_EQ(max, 480 / 10 - 1);
    EXPECT_FALSE(overlay->IsScrollBarShown(0)) << "no bar over a picture that fits";
    EXPECT_FALSE(overlay->IsScrollBarShown(1));
}

// The two ladders part below 0.75 and meet again at 4.0: where the preview steps on
// and the overlay's own ladder has stopped, the picture is re-placed at its near end
// and the overlay's drawing goes with it; where the preview stays, so does the drawing.
TEST_F(LiveOverlayFrameTest, TheDrawingStaysWithThePictureWhereTheZoomLaddersPart)
{
    fakeoscura::SetImageSize(1278, 960);
    Frame();
    // The library's source rectangle stays the whole picture (the stand-in keeps the
    // last rectangle it was given).
    const auto whole = [] { fakeoscura::SetShowRect(RECT{0, 0, 1278, 960}); };
    for (int i = 0; i < 3; ++i) {
        whole();
        preview->ZoomOut();
        overlay->ZoomOut();
    }
    ASSERT_FLOAT_EQ(preview->GetZoom(), 0.25f);
    const auto zoomIn = [&] {
        whole();
        preview->ZoomIn();
        whole();
        overlay->ZoomIn();
    };
    for (int i = 0; i < 5; ++i) zoomIn();
    ASSERT_FLOAT_EQ(preview->GetZoom(), 2.0f);
    ASSERT_FLOAT_EQ(overlay->GetZoom(), 4.0f) << "the overlay's ladder is a step ahead";
    QWidget* surface = preview->DrawSurface();
    for (int i = 0; i < 3; ++i) preview->OnVScroll(SB_LINEDOWN, 0);
    ASSERT_EQ(surface->y(), -30);
    ASSERT_EQ(overlay->DrawOffset().y, 30) << "the wheel moved picture and drawing together";

    zoomIn(); // the preview 2.0 -> 4.0, the overlay stays at 4.0
    ASSERT_FLOAT_EQ(preview->GetZoom(), 4.0f);
    EXPECT_EQ(surface->y(), 0) << "the picture re-placed at its top";
    EXPECT_EQ(overlay->DrawOffset().y, 0) << "and the drawing with it";

    for (int i = 0; i < 2; ++i) preview->OnVScroll(SB_LINEDOWN, 0);
    zoomIn(); // neither ladder goes past 4.0
    EXPECT_EQ(surface->y(), -20) << "the picture stays where it was scrolled";
    EXPECT_EQ(overlay->DrawOffset().y, 20) << "and so does the drawing";
}

TEST_F(LiveOverlayFrameTest, APageLeftMovesBothWindowsAndKeepsTheImageViewInStep)
{
    fakeoscura::SetImageSize(2560, 2048);
    Frame();
    overlay->ZoomActualSize();
    overlay->UpdateScrollForImage();
    ASSERT_TRUE(overlay->IsScrollBarShown(0));
    overlay->OnHScroll(SB_THUMBTRACK, 3);
    POINT offset{};
    overlay->GetScrollOffset(&offset);
    EXPECT_EQ(offset.x, 30);
    EXPECT_EQ(overlay->DrawOffset().x, 30);
    QWidget* surface = preview->DrawSurface();
    const int x = surface->x();
    view.calls.clear();

    overlay->OnHScroll(SB_PAGELEFT, 0);
    int min = 0, max = 0, page = 0, pos = -1, track = 0;
    overlay->GetScrollInfo(0, min, max, page, pos, track);
    EXPECT_EQ(pos, 0) << "from 3 by min(5, 3)";
    EXPECT_EQ(surface->x(), x + 30) << "the live picture moves by 30 pixels";
    EXPECT_EQ(overlay->DrawOffset().x, 0) << "and the overlay's drawing with it";
    overlay->GetScrollOffset(&offset);
    EXPECT_EQ(offset.x, 0);
    EXPECT_EQ(view.calls, QStringList{"SetScrollPos 0 0"});

    // A line left at the minimum moves nothing but still sets the offsets.
    view.calls.clear();
    overlay->OnHScroll(SB_LINELEFT, 0);
    EXPECT_EQ(surface->x(), x + 30);
    EXPECT_EQ(view.calls, QStringList{"SetScrollPos 0 0"});

    // Down to the last position, and new ranges reset the offsets.
    overlay->OnVScroll(SB_BOTTOM, 0);
    overlay->GetScrollOffset(&offset);
    overlay->GetScrollInfo(1, min, max, page, pos, track);
    EXPECT_EQ(offset.y, 10 * (max - page + 1));
    overlay->UpdateScrollForImage();
    overlay->GetScrollOffset(&offset);
    EXPECT_EQ(offset, (POINT{0, 0}));
}

TEST_F(LiveOverlayFrameTest, NothingDrawnLeavesEveryPixelToThePreview)
{
    CMainFrame& f = Frame(false);
    PumpEvents(20);
    EXPECT_TRUE(overlay->DrawnArea().isEmpty());
    for (const QPoint p : {QPoint(5, 5), QPoint(overlay->width() / 2, overlay->height() / 2)}) {
        QWidget* hit = f.childAt(overlay->mapTo(&f, p));
        EXPECT_NE(hit, overlay);
        EXPECT_TRUE(hit == preview || preview->isAncestorOf(hit)) << p.x();
    }
}

TEST_F(LiveOverlayFrameTest, DrawnPixelsShowWithAlphaAndTakeTheMouse)
{
    // A white square at (40, 30) of the picture, shifted by the scroll offset.
    engine->drawOverlay = [](const RECT&, QPainter* p, int sx, int sy) {
        p->fillRect(QRect(40 - sx, 30 - sy, 20, 20), Qt::white);
    };
    CMainFrame& f = Frame(false);
    overlay->Invalidate();
    PumpEvents(20);
    const QPoint inside(45, 35), outside(300, 200);
    EXPECT_TRUE(overlay->DrawnArea().contains(inside));
    EXPECT_FALSE(overlay->DrawnArea().contains(outside));
    EXPECT_EQ(f.childAt(overlay->mapTo(&f, inside)), overlay);
    EXPECT_NE(f.childAt(overlay->mapTo(&f, outside)), overlay);

    // White is drawn (no colour key); elsewhere the preview shows through.
    const QImage shot = testsupport::Grab(&f);
    EXPECT_EQ(testsupport::PixelAt(shot, overlay->x() + 45, overlay->y() + 35), QColor(Qt::white));
    EXPECT_EQ(testsupport::PixelAt(shot, overlay->x() + 300, overlay->y() + 200), QColor(189, 189, 189));

    // A click on the drawn pixels goes to the image view at the overlay's point.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, inside);
    ASSERT_GE(view.calls.size(), 2);
    EXPECT_EQ(view.calls[0], QStringLiteral("Down 45,35"));
    EXPECT_TRUE(view.calls.contains(QStringLiteral("Up 45,35")));
}

TEST_F(LiveOverlayFrameTest, TheCacheIsRebuiltWhenItsContentChangesNotPerVideoFrame)
{
    engine->drawOverlay = [](const RECT&, QPainter* p, int, int) { p->fillRect(QRect(0, 0, 30, 30), Qt::red); };
    Frame(false);
    PumpEvents(20);
    ASSERT_FALSE(overlay->IsCacheDirty());
    const long rebuilds = overlay->RebuildCount();
    const int draws = engine->overlayDraws;
    for (int i = 0; i < 5; ++i) {
        preview->DrawSurface()->update();
        PumpEvents(5);
    }
    EXPECT_EQ(overlay->RebuildCount(), rebuilds) << "frames painted below do not redraw the overlay";
    EXPECT_EQ(engine->overlayDraws, draws);

    // The ruler properties changed: repainted even while the preview is stopped.
    PostMessage(overlay->GetSafeHwnd(), CLiveOverlayWnd::WM_RULER_CHANGED, 0, 0);
    PumpEvents(20);
    EXPECT_EQ(overlay->RebuildCount(), rebuilds + 1);

    // Several repaints asked by name in one turn (the engine's and the measurement
    // library's way) make one rebuild.
    QMetaObject::invokeMethod(overlay, "update");
    QMetaObject::invokeMethod(overlay, "update");
    PumpEvents(20);
    EXPECT_EQ(overlay->RebuildCount(), rebuilds + 2);
}

TEST_F(LiveOverlayFrameTest, MouseGoesToTheImageViewAndRepaintsByMode)
{
    CMainFrame& f = Frame(false);
    struct Row {
        int mode;
        const char* event;
        bool repaint;
    } rows[] = {
        {VIEW_MODE_PAN, "Down", true},      {VIEW_MODE_PAN, "Up", false},       {VIEW_MODE_PAN, "DblClk", false},
        {VIEW_MODE_CROP, "Down", true},     {VIEW_MODE_CROP, "Up", false},      {VIEW_MODE_CROP, "DblClk", true},
        {VIEW_MODE_MEASURE, "Down", true},  {VIEW_MODE_MEASURE, "Up", true},    {VIEW_MODE_MEASURE, "DblClk", true},
        {VIEW_MODE_MEASURE, "Move", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.event) + " in mode " + std::to_string(r.mode));
        doc->m_nViewMode = r.mode;
        PumpEvents(5);
        ASSERT_FALSE(overlay->IsCacheDirty());
        view.calls.clear();
        const POINT p{12, 34};
        const QString e = QString::fromLatin1(r.event);
        if (e == "Down") overlay->OnLButtonDown(MK_LBUTTON, p);
        else if (e == "Up") overlay->OnLButtonUp(0, p);
        else if (e == "DblClk") overlay->OnLButtonDblClk(MK_LBUTTON, p);
        else overlay->OnMouseMove(0, p);
        EXPECT_EQ(view.calls, QStringList{e + QStringLiteral(" 12,34")}) << "the point unchanged";
        EXPECT_EQ(overlay->IsCacheDirty(), r.repaint);
    }
    EXPECT_GT(view.scrollSizes, 0) << "a move lets the view recompute its scroll sizes";
    (void)f;
}

TEST_F(LiveOverlayFrameTest, ZoomWhileStoppedOnlyRepaints)
{
    Frame(false);
    PumpEvents(10);
    overlay->ZoomIn();
    overlay->ZoomFit();
    EXPECT_FLOAT_EQ(overlay->GetZoom(), 1.0f);
    EXPECT_TRUE(overlay->IsCacheDirty());
    EXPECT_EQ(fakeoscura::CountOf("OscuraGetShowRect"), 0);
}

} // namespace
