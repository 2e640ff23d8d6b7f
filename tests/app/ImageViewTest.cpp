// The main image view in a frame over the real engine: a picture opened through the
// document shows centred, panning, the mouse table of each interaction mode, the
// crop gesture with its double click and its menu, the wheel, adjustment requests
// re-rendered off the window's thread, and a close while a render is under way.
#include "ImageViewFixture.h"

#include "app/ShellMessages.h"

#include "engine/ViewModes.h"

#include "skin/SkinButton.h"
#include "skin/SkinMenu.h"
#include "testsupport/Watchdog.h"

#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace imageviewtest {
namespace {

const QColor kBackground(189, 189, 189);


TEST_F(ImageViewTest, PictureOpenedThroughTheDocumentShowsCentred)
{
    MakeFrame();
    const QString path = WritePicture(QStringLiteral("cell.png"), 200, 100);
    ASSERT_TRUE(Open(path));
    CVantiroView* view = View();
    EXPECT_EQ(view->GetViewTotalSize(), (SIZE{200, 100}));
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(view->verticalScrollBar()->isVisible());
    EXPECT_EQ(ToolBar()->ZoomLabel()->text(), QStringLiteral("100.0%"));

    const QImage shown = testsupport::Grab(view->viewport());
    const int left = (shown.width() - 200) / 2;
    const int top = (shown.height() - 100) / 2;
    EXPECT_TRUE(Near(testsupport::PixelAt(shown, left + 100, top + 50), QColor(200, 40, 40)));
    EXPECT_TRUE(Near(testsupport::PixelAt(shown, left + 1, top + 1), QColor(20, 200, 20))) << "the marked corner";
    EXPECT_TRUE(Near(testsupport::PixelAt(shown, left - 2, top + 50), kBackground));
    EXPECT_TRUE(Near(testsupport::PixelAt(shown, left + 202, top + 50), kBackground));
    EXPECT_TRUE(Near(testsupport::PixelAt(shown, left + 100, top - 2), kBackground));
    EXPECT_TRUE(Near(testsupport::PixelAt(shown, left + 100, top + 102), kBackground));
}

TEST_F(ImageViewTest, LargePictureScrollsPansAndFollowsTheWheel)
{
    MakeFrame();
    ASSERT_TRUE(Open(WritePicture(QStringLiteral("large.png"), 3000, 2000)));
    CVantiroView* view = View();
    EXPECT_TRUE(view->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(view->verticalScrollBar()->isVisible());
    const RECT client = view->GetViewClientRect();
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 3000 - client.right);
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 2000 - client.bottom);

    // Pan mode: the picture follows the held mouse.
    Press(QPoint(100, 100));
    MoveTo(QPoint(50, 60));
    Release(QPoint(50, 60));
    EXPECT_EQ(view->GetViewScrollPosition(), (POINT{50, 40}));
    // Without the button held the picture stays.
    MoveTo(QPoint(10, 10), Qt::NoButton);
    EXPECT_EQ(view->GetViewScrollPosition(), (POINT{50, 40}));

    // The wheel turned toward the user posts a line down to the view itself.
    testsupport::MessageSpy spy(view->GetSafeHwnd());
    const QPoint at(200, 200);
    QWheelEvent wheel(QPointF(at), QPointF(view->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    ASSERT_TRUE(spy.WaitFor(WM_VSCROLL));
    EXPECT_EQ(spy.MessagesOf(WM_VSCROLL)[0].wParam, static_cast<WPARAM>(SB_LINEDOWN));
    testsupport::PumpEvents(10);
    EXPECT_GT(view->GetViewScrollPosition().y, 40);
}

TEST_F(ImageViewTest, MeasureModeRoutesTheMouseToTheMeasuringObject)
{
    MakeFrame();
    ASSERT_TRUE(Open(WritePicture(QStringLiteral("measure.png"), 200, 100)));
    View()->viewport()->repaint(); // the engine takes the image rectangle from a drawing
    const QRect r = ImageRect();
    doc->m_nViewMode = VIEW_MODE_MEASURE;

    Press(r.topLeft() + QPoint(50, 20));
    MoveTo(r.topLeft() + QPoint(60, 25));
    Release(r.topLeft() + QPoint(60, 25));
    EXPECT_EQ(MeasureLog(), (QStringList{"Down 50,20", "Move 60,25", "Up 60,25"}));
    EXPECT_EQ(palette.syncs, 2) << "after the press and after the release";

    MeasureLog().clear();
    Mouse(QEvent::MouseButtonDblClick, r.topLeft() + QPoint(60, 25), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(MeasureLog(), QStringList{"DblClk 60,25"});
    EXPECT_EQ(palette.syncs, 3);

    // Outside the picture nothing reaches the library.
    MeasureLog().clear();
    Press(QPoint(2, 2));
    Release(QPoint(2, 2));
    EXPECT_TRUE(MeasureLog().isEmpty());

    // Bound to the live overlay, points carry the overlay's scroll offset.
    Engine().SetMeasureTarget(MEASURE_TARGET_OVERLAY);
    ASSERT_EQ(Engine().GetMeasureTarget(), MEASURE_TARGET_OVERLAY);
    overlay.offset = POINT{30, 0};
    MeasureLog().clear();
    Press(r.topLeft() + QPoint(50, 20));
    EXPECT_EQ(MeasureLog().value(0), QStringLiteral("Down 80,20"));
}

TEST_F(ImageViewTest, TheCrossRulerTakesTheMouseBeforeMeasurements)
{
    MakeFrame();
    ASSERT_TRUE(Open(WritePicture(QStringLiteral("ruler.png"), 200, 100)));
    Engine().ShowRuler(TRUE);
    View()->viewport()->repaint();
    const QRect r = ImageRect();
    const QPoint onBand = r.topLeft() + QPoint(20, 50); // the horizontal band crosses the middle

    struct Row {
        const char* what;
        int mode;
        QPoint at;
        int rulerDialogs;
        QStringList measured;
    } rows[] = {
        {"pan: double click on the ruler", VIEW_MODE_PAN, onBand, 1, {}},
        {"pan: double click off the ruler", VIEW_MODE_PAN, r.topLeft() + QPoint(20, 20), 0, {}},
        // The double click's second release finds no drag and goes to the library.
        {"measure: on the ruler", VIEW_MODE_MEASURE, onBand, 1, {"Up 20,50"}},
        {"measure: off the ruler", VIEW_MODE_MEASURE, r.topLeft() + QPoint(20, 20), 0,
         {"Down 20,20", "Up 20,20", "DblClk 20,20", "Up 20,20"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        doc->m_nViewMode = row.mode;
        rulerDialogs = 0;
        MeasureLog().clear();
        DoubleClick(row.at);
        EXPECT_EQ(rulerDialogs, row.rulerDialogs);
        EXPECT_EQ(MeasureLog(), row.measured);
    }

    // Dragging the ruler moves its centre and measures nothing.
    doc->m_nViewMode = VIEW_MODE_MEASURE;
    MeasureLog().clear();
    Press(onBand);
    MoveTo(r.topLeft() + QPoint(30, 70));
    Release(r.topLeft() + QPoint(30, 70));
    EXPECT_TRUE(MeasureLog().isEmpty());
    EXPECT_EQ(Engine().GetRulerCenter(), (POINT{30, 70}));
    EXPECT_FALSE(Engine().IsRulerDragging());
}

TEST_F(ImageViewTest, CropModeDrawsABandAndADoubleClickCrops)
{
    MakeFrame();
    ASSERT_TRUE(Open(WritePicture(QStringLiteral("crop.png"), 200, 100)));
    Click(CImageToolBar::IDC_CROP);
    ASSERT_EQ(doc->m_nViewMode, VIEW_MODE_CROP);
    const QRect r = ImageRect();

    Drag(r.topLeft() + QPoint(10, 10), r.topLeft() + QPoint(110, 60));
    EXPECT_FALSE(View()->IsCropTracking());
    const RECT band = Engine().GetCropRect();
    EXPECT_EQ(band.toQRect(), QRect(r.topLeft() + QPoint(10, 10), QSize(100, 50)));
    // The band is drawn over the picture.
    EXPECT_TRUE(testsupport::RegionDiffersFrom(testsupport::Grab(View()->viewport()),
                                               QRect(band.left, band.top - 1, 100, 1), QColor(200, 40, 40), 20));

    const int syncs = palette.syncs;
    DoubleClick(r.topLeft() + QPoint(50, 30));
    int w = 0, h = 0;
    Engine().GetImageSize(w, h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 50);
    EXPECT_EQ(View()->GetViewTotalSize(), (SIZE{100, 50}));
    EXPECT_EQ(doc->m_nViewMode, VIEW_MODE_PAN) << "crop mode is left";
    EXPECT_EQ(ToolBar()->Button(CImageToolBar::IDC_CROP)->GetCheck(), 0);
    EXPECT_GT(palette.syncs, syncs);
    EXPECT_FALSE(Engine().IsSaved()) << "a crop is an edit";
}

TEST_F(ImageViewTest, CropMenuCropsAndEscapeCancelsTheBand)
{
    MakeFrame();
    ASSERT_TRUE(Open(WritePicture(QStringLiteral("menu.png"), 200, 100)));
    const QRect r = ImageRect();

    // Escape in the middle of a band: no crop rectangle, nothing to crop.
    Click(CImageToolBar::IDC_CROP);
    Press(r.topLeft() + QPoint(10, 10));
    MoveTo(r.topLeft() + QPoint(80, 80));
    QTest::keyClick(View(), Qt::Key_Escape);
    Release(r.topLeft() + QPoint(80, 80));
    EXPECT_TRUE(Engine().GetCropRect().IsRectEmpty());
    View()->OnCropCommand();
    int w = 0, h = 0;
    Engine().GetImageSize(w, h);
    EXPECT_EQ(QSize(w, h), QSize(200, 100));

    // The right button in crop mode opens the one-item menu; Crop crops.
    Click(CImageToolBar::IDC_CROP);
    Drag(r.topLeft() + QPoint(20, 10), r.topLeft() + QPoint(102, 90));
    CSkinMenu* menu = View()->CropMenu();
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Crop"));
    EXPECT_EQ(CSkinMenu::CommandId(menu->actions()[0]), ID_IMAGE_CROP);
    // The skin menu's cell, not the platform's plain item.
    EXPECT_EQ(menu->actionGeometry(menu->actions()[0]).size(), QSize(100, 30));
    EXPECT_LE(testsupport::ColorDistance(testsupport::PixelAt(testsupport::Grab(menu), 95, 27), QColor(216, 220, 227)), 2);
    QTimer::singleShot(50, menu, [menu] {
        menu->setActiveAction(menu->actions()[0]);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    Press(r.topLeft() + QPoint(40, 40), Qt::RightButton);
    Engine().GetImageSize(w, h);
    EXPECT_EQ(QSize(w, h), QSize(80, 80)) << "82 wide, cut down to a multiple of 4";
    EXPECT_EQ(doc->m_nViewMode, VIEW_MODE_PAN);

    // Outside crop mode the right button opens nothing.
    bool shown = false;
    QTimer::singleShot(50, menu, [menu, &shown] {
        shown = menu->isVisible();
        menu->close();
    });
    Press(r.topLeft() + QPoint(10, 10), Qt::RightButton);
    testsupport::PumpEvents(80);
    EXPECT_FALSE(shown);
}

TEST_F(ImageViewTest, AdjustmentRequestsRenderOffTheWindowThreadAndRepaint)
{
    MakeFrame();
    ASSERT_TRUE(Open(WritePicture(QStringLiteral("adjust.png"), 200, 100)));
    CVantiroView* view = View();
    testsupport::MessageSpy spy(view->GetSafeHwnd());
    Engine().ZoomIn();
    Engine().SetBrightness(80);
    ASSERT_TRUE(spy.WaitFor(WM_ADJUST_DONE));
    // Handled: the zoom label is refreshed.
    ASSERT_TRUE(testsupport::WaitUntil([this] { return ToolBar()->ZoomLabel()->text() == QStringLiteral("150.0%"); }));
    EXPECT_EQ(Engine().Adjustments().appliedBrightness.load(), 80);
    const QImage shown = testsupport::Grab(view->viewport());
    const QColor centre = testsupport::PixelAt(shown, shown.width() / 2, shown.height() / 2);
    EXPECT_GT(centre.green(), 60) << "the brightened picture is on screen";

    // A slider dragged fast: the last request always ends up applied, never more
    // passes than requests.
    const long before = view->Worker().Passes();
    for (int v = 1; v <= 30; ++v) {
        Engine().SetContrast(v);
        testsupport::PumpEvents(1);
    }
    ASSERT_TRUE(testsupport::WaitUntil([] {
        return Engine().Adjustments().appliedContrast.load() == 30 && !CAdjustWorker::NeedsRender(Engine());
    }));
    EXPECT_LE(view->Worker().Passes() - before, 30);
    EXPECT_GE(view->Worker().Passes() - before, 1);
}

TEST_F(ImageViewTest, CloseDuringASlowRenderEnds)
{
    MakeFrame();
    ASSERT_TRUE(Open(WritePicture(QStringLiteral("slow.png"), 400, 300)));
    CVantiroView* view = View();
    ASSERT_TRUE(view->Worker().IsRunning());

    // A render that takes a while: the engine's lock is held elsewhere until the
    // window's thread has started closing.
    std::mutex m;
    std::condition_variable cv;
    bool locked = false;
    bool closing = false;
    std::thread holder([&] {
        std::unique_lock<std::recursive_mutex> image(Engine().ImageLock());
        {
            std::unique_lock<std::mutex> lock(m);
            locked = true;
            cv.notify_all();
            cv.wait(lock, [&] { return closing; });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    });
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return locked; });
    }
    Engine().SetSaturation(40);
    // Wait (without painting, which would need the lock too) until the worker is in
    // its render, waiting for the lock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (view->Worker().PassesStarted() < 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(view->Worker().PassesStarted(), 1);
    {
        std::lock_guard<std::mutex> lock(m);
        closing = true;
    }
    cv.notify_all();
    {
        testsupport::Watchdog watchdog("closing the frame during a render");
        frame->close();
    }
    holder.join();
    EXPECT_TRUE(frame->IsCloseFinished());
    EXPECT_FALSE(view->Worker().IsRunning());
    EXPECT_EQ(view->Worker().Passes(), 1) << "the pass under way was finished, none was started after";
}

TEST_F(ImageViewTest, PrintCommandsGoToThePrintService)
{
    std::vector<UINT> printed;
    AddShellCreationHook([&](IShellFrame& f) {
        f.Links().printCommand = [&](UINT id) {
            printed.push_back(id);
            return TRUE;
        };
    });
    MakeFrame();
    CVantiroView* view = View();
    for (UINT id : {ID_FILE_PRINT, ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_PREVIEW})
        EXPECT_EQ(SendMessage(view->GetSafeHwnd(), WM_COMMAND, id, 0), TRUE);
    EXPECT_EQ(printed, (std::vector<UINT>{57607, 57608, 57609}));
    EXPECT_EQ(SendMessage(view->GetSafeHwnd(), WM_COMMAND, 12345, 0), FALSE);
}

} // namespace
} // namespace imageviewtest
