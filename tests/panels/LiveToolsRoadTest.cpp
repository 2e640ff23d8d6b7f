// The caption bar, the live tool bar, the overlay and the hot-plug listener over
// the real camera library with the default simulated camera: the tool bar zooms,
// flips and goes full screen on live video, the empty overlay shows the video and
// passes the mouse, a measurement drawn on the overlay (by a scripted measurement
// object) takes clicks at the scroll offset, the caption bar maximises and closes a
// previewing frame, and a USB stick coming and going changes nothing.
#include "LiveRoadFixture.h"

#include "CameraDeviceListener.h"
#include "CaptureSavePanel.h"
#include "PreviewControlPanel.h"
#include "CaptionBar.h"
#include "CaptureSavePanel.h"
#include "FocusMeterBar.h"
#include "FullScreenExitWnd.h"
#include "LiveOverlayWnd.h"
#include "LiveToolBar.h"
#include "ZoomLabel.h"

#include "engine/ImageEngine.h"
#include "engine/ViewGeometry.h"
#include "skin/SkinButton.h"
#include "skin/SkinComboBox.h"
#include "skin/SkinEdit.h"
#include "testsupport/NullMeasure.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTest>

using namespace testsupport;

namespace {

const QColor kBackground(189, 189, 189);

TEST_F(LiveRoadTest, TheToolBarZoomsFlipsAndGoesFullScreenOnLiveVideo)
{
    MakeFrame();
    CLiveToolBar* bar = frame->GetLiveToolBarWnd();
    ASSERT_NE(bar, nullptr);
    for (int id : CLiveToolBar::kButtonIds) EXPECT_TRUE(bar->Button(id)->isEnabled()) << "a camera is present: " << id;
    Panel()->OnPlay();
    ASSERT_TRUE(Playing());
    const float fit = Preview()->GetZoom();
    int w = 0, h = 0;
    OscuraGetImageSize(&w, &h);
    // The label reads the scale the picture is drawn at.
    const auto drawnAtTheLabel = [&] {
        return std::abs(Preview()->DrawSurface()->width() - w * ZoomOfLabel(bar->ZoomText())) <= 4;
    };
    EXPECT_TRUE(drawnAtTheLabel()) << "Play shows the fitted zoom: " << bar->ZoomText().toStdString();

    QTest::mouseClick(bar->Button(CLiveToolBar::IDC_ZOOM_IN), Qt::LeftButton);
    // The default camera's 2592 x 1944 fits this frame's live area at 30 percent; the
    // step above a stored 0.3f (which is more than 0.3) is 0.75.
    ASSERT_FLOAT_EQ(fit, 0.3f) << "the live area is " << Preview()->width() << " x " << Preview()->height();
    EXPECT_FLOAT_EQ(Preview()->GetZoom(), 0.75f);
    EXPECT_TRUE(drawnAtTheLabel()) << bar->ZoomText().toStdString();
    QTest::mouseClick(bar->Button(CLiveToolBar::IDC_ACTUAL_SIZE), Qt::LeftButton);
    EXPECT_FLOAT_EQ(Preview()->GetZoom(), 1.0f);
    EXPECT_FLOAT_EQ(frame->GetLiveOverlayWnd()->GetZoom(), 1.0f);
    QTest::mouseClick(bar->Button(CLiveToolBar::IDC_ZOOM_FIT), Qt::LeftButton);
    EXPECT_FLOAT_EQ(Preview()->GetZoom(), fit);

    CameraParameter param;
    OscuraGetCurParameter(&param);
    const int mirror = param.mirrorH;
    QTest::mouseClick(bar->Button(CLiveToolBar::IDC_FLIP_H), Qt::LeftButton);
    OscuraGetCurParameter(&param);
    EXPECT_NE(param.mirrorH, mirror) << "the camera mirrors the picture";
    bar->SyncFromCamera();
    EXPECT_EQ(bar->Button(CLiveToolBar::IDC_FLIP_H)->GetCheck() != 0, param.mirrorH != 0);
    QTest::mouseClick(bar->Button(CLiveToolBar::IDC_FLIP_H), Qt::LeftButton);
    OscuraGetCurParameter(&param);
    EXPECT_EQ(param.mirrorH, mirror);

    QTest::mouseClick(bar->Button(CLiveToolBar::IDC_FULL_SCREEN), Qt::LeftButton);
    EXPECT_TRUE(frame->IsFullScreen());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(Preview()->geometry(), frame->rect());
    EXPECT_EQ(frame->GetLiveOverlayWnd()->geometry(), frame->rect()) << "the overlay covers the picture with it";
    Preview()->OnEscape();
    EXPECT_FALSE(frame->IsFullScreen());
    EXPECT_TRUE(bar->isVisible());

    Panel()->OnPlay();
    EXPECT_FALSE(Playing());
    EXPECT_EQ(bar->Button(CLiveToolBar::IDC_FLIP_H)->GetCheck(), 0) << "stopped: the flips show nothing";
}

TEST_F(LiveRoadTest, TheEmptyOverlayShowsTheVideoAndPassesTheMouse)
{
    MakeFrame();
    Panel()->OnPlay();
    ASSERT_TRUE(Playing());
    CLiveDrawSurface* surface = Preview()->DrawSurface();
    ASSERT_TRUE(WaitUntil([&] { return surface->PaintedCount() >= 3; }));
    CLiveOverlayWnd* overlay = frame->GetLiveOverlayWnd();
    PumpEvents(20);
    const long rebuilds = overlay->RebuildCount();
    const long painted = surface->PaintedCount();
    ASSERT_TRUE(WaitUntil([&] { return surface->PaintedCount() >= painted + 10; }));
    EXPECT_EQ(overlay->RebuildCount(), rebuilds) << "video frames never redraw the overlay";

    const QRect area(overlay->mapFrom(frame.get(), surface->mapTo(frame.get(), QPoint(0, 0))), surface->size());
    const QRect probe = area.intersected(overlay->ClientRect());
    ASSERT_FALSE(probe.isEmpty());
    const QImage shot = Grab(frame.get());
    EXPECT_TRUE(RegionDiffersFrom(shot, probe.translated(overlay->pos()), kBackground, 8))
        << "the live picture shows through the overlay";
    EXPECT_EQ(CountPixelsNear(shot, Qt::white, 0, probe.translated(overlay->pos())) < probe.width() * probe.height() / 2, true)
        << "no white sheet over the video";
    QWidget* hit = frame->childAt(overlay->mapTo(frame.get(), probe.center()));
    EXPECT_TRUE(hit == Preview() || Preview()->isAncestorOf(hit)) << "the mouse reaches the preview";
}

// Measures as the still-picture view does on the overlay: the engine's routing with
// the overlay's scroll offset.
struct OverlayRoutingView : IImageViewRole, IScrollView {
    explicit OverlayRoutingView(CMainFrame* f) : frame(f) {}
    void UpdateScrollSizes() override {}
    void OnLButtonDown(UINT, POINT p) override
    {
        POINT offset{};
        frame->Links().liveOverlay->GetScrollOffset(&offset);
        CImageEngine::GetInstance()->MeasureLButtonDown(this, p.x, p.y, offset.x, offset.y);
    }
    void OnLButtonUp(UINT, POINT) override {}
    void OnLButtonDblClk(UINT, POINT) override {}
    void OnMouseMove(UINT, POINT) override {}
    void SetScrollPos(int, int) override {}
    RECT GetViewClientRect() const override { return RECT{0, 0, 100, 100}; }
    POINT GetViewScrollPosition() const override { return POINT{}; }
    SIZE GetViewTotalSize() const override { return SIZE{100, 100}; }
    void SetViewScrollPosition(POINT) override {}
    void SetPanCursor() override {}
    BOOL TrackCropRect(POINT, RECT&, int) override { return FALSE; }
    CMainFrame* frame;
};

// One item: a magenta square at (80, 40) of the picture. The engine owns the object
// for the rest of the process; it draws only while the test runs.
class SquareMeasure : public testsupport::NullMeasure {
public:
    bool active = true;
    std::vector<POINT> downs;
    void SetMeasureWnd(HWND, int kind) override { m_targetKind = kind; }
    void OnLButtonDown(POINT p) override { downs.push_back(p); }
    void DrawAllUnit(QPainter* painter, POINT origin) override
    {
        if (active) painter->fillRect(QRect(origin.x + 80, origin.y + 40, 24, 24), Qt::magenta);
    }
    int MenuItemEvent(UINT) override { return 1; }
    int SetCompteursColor(BYTE) override { return 1; }
    int GetLayersNum() override { return 1; }
    int NewLayer(const QString&) override { return 1; }
    int IsLayerVisible(int) override { return 1; }
};

// The engine makes its measurement object once per process: the tests that draw
// share it and switch it on while they run.
SquareMeasure* DrawSquare(CMainFrame& frame)
{
    static SquareMeasure* measure = nullptr;
    const MeasureFactory previous = SetMeasureFactory([](HWND) {
        auto m = std::make_unique<SquareMeasure>();
        measure = m.get();
        return std::unique_ptr<IVexoMeasure>(std::move(m));
    });
    CImageEngine::GetInstance()->CreateMeasure(dynamic_cast<MessageReceiver*>(frame.ImageView())->GetSafeHwnd());
    SetMeasureFactory(previous);
    if (measure) {
        measure->active = true;
        measure->downs.clear();
    }
    return measure;
}

TEST_F(LiveRoadTest, AMeasurementDrawnOnTheOverlayTakesClicksAtTheScrollOffset)
{
    MakeFrame();
    OverlayRoutingView view(frame.get());
    frame->Links().imageView = &view;
    doc->m_nViewMode = VIEW_MODE_MEASURE;
    SquareMeasure* measure = DrawSquare(*frame);
    ASSERT_NE(measure, nullptr) << "the engine made its measurement object";

    Panel()->OnPlay(); // measures on the overlay over the measuring canvas
    ASSERT_TRUE(Playing());
    ASSERT_EQ(CImageEngine::GetInstance()->GetMeasureTarget(), MEASURE_TARGET_OVERLAY);
    frame->GetLiveToolBarWnd()->OnActualSize();
    CLiveOverlayWnd* overlay = frame->GetLiveOverlayWnd();
    ASSERT_TRUE(overlay->IsScrollBarShown(0)) << "the camera's picture is wider than the window";
    overlay->OnHScroll(SB_THUMBTRACK, 5); // 50 pixels to the right
    PumpEvents(30);

    const RECT image = CImageEngine::GetInstance()->GetImageRect();
    const QPoint square(image.left - 50 + 80 + 12, image.top + 40 + 12);
    EXPECT_TRUE(overlay->DrawnArea().contains(square));
    const QImage shot = Grab(frame.get());
    EXPECT_EQ(PixelAt(shot, overlay->x() + square.x(), overlay->y() + square.y()), QColor(Qt::magenta));
    EXPECT_EQ(frame->childAt(overlay->mapTo(frame.get(), square)), overlay) << "the drawn pixels take the mouse";
    const QPoint empty(square.x() + 200, square.y() + 100);
    EXPECT_NE(frame->childAt(overlay->mapTo(frame.get(), empty)), overlay);

    QTest::mouseClick(overlay, Qt::LeftButton, {}, square);
    ASSERT_EQ(measure->downs.size(), 1u);
    EXPECT_EQ(measure->downs[0], (POINT{square.x() - image.left + 50, square.y() - image.top}))
        << "in the picture's pixels: the overlay's offset added";

    measure->active = false;
    frame->Links().imageView = nullptr;
}

// Full screen and back, by Esc on the window that has the keys or by the Exit button.
void FullScreenAndBack(CMainFrame& frame, bool byEsc)
{
    CLiveToolBar* bar = frame.GetLiveToolBarWnd();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QTest::mouseClick(bar->Button(CLiveToolBar::IDC_FULL_SCREEN), Qt::LeftButton);
    PumpEvents(10);
    ASSERT_TRUE(frame.IsFullScreen());
    if (byEsc) {
        QWidget* keys = QApplication::focusWidget();
        ASSERT_NE(keys, nullptr) << "nothing has the keyboard in full screen";
        QTest::keyClick(keys, Qt::Key_Escape);
    } else {
        frame.GetLivePreviewWnd()->ExitWnd()->ExitButton()->click();
    }
    PumpEvents(30);
    ASSERT_FALSE(frame.IsFullScreen());
}

TEST_F(LiveRoadTest, TheLiveMeasurementsStayInSightThroughFullScreen)
{
    MakeFrame();
    OverlayRoutingView view(frame.get());
    frame->Links().imageView = &view;
    doc->m_nViewMode = VIEW_MODE_MEASURE;
    SquareMeasure* measure = DrawSquare(*frame);
    ASSERT_NE(measure, nullptr);
    Panel()->OnPlay();
    ASSERT_TRUE(Playing());
    CLiveOverlayWnd* overlay = frame->GetLiveOverlayWnd();

    for (const bool byEsc : {true, false}) {
        SCOPED_TRACE(byEsc ? "left by Esc" : "left by Exit");
        FullScreenAndBack(*frame, byEsc);
        overlay->RebuildCache();
        const RECT image = CImageEngine::GetInstance()->GetImageRect();
        const QPoint square(image.left + 80 + 12, image.top + 40 + 12);
        const QImage shot = Grab(frame.get());
        EXPECT_EQ(PixelAt(shot, overlay->x() + square.x(), overlay->y() + square.y()), QColor(Qt::magenta))
            << "the measurement shows over the live picture";
        EXPECT_EQ(frame->childAt(overlay->mapTo(frame.get(), square)), overlay) << "and takes the mouse";
    }
    measure->active = false;
    frame->Links().imageView = nullptr;
}

// After full screen the picture is drawn at the zoom the label shows (and the engine
// measures at), whole or with the bars to reach the rest.
TEST_F(LiveRoadTest, LeavingFullScreenDrawsThePictureAtTheZoomItShows)
{
    struct Row {
        int frameWidth, frameHeight, resolution, pictureWidth, pictureHeight;
        bool byEsc;
    } rows[] = {
        {1366, 768, 0, 2592, 1944, true}, // the screen of the report: 1097 x 563 for the picture
        {1366, 768, 0, 2592, 1944, false},
        {1280, 860, 1, 1296, 972, true},
        {1024, 600, 2, 648, 486, false},
        {1920, 1080, 0, 2592, 1944, true},
    };
    MakeFrame();
    CLiveToolBar* bar = frame->GetLiveToolBarWnd();
    CLiveOverlayWnd* overlay = frame->GetLiveOverlayWnd();
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.frameWidth << " x " << r.frameHeight << ", picture " << r.pictureWidth
                                        << (r.byEsc ? ", Esc" : ", Exit"));
        if (Playing()) Panel()->OnPlay();
        frame->resize(r.frameWidth, r.frameHeight);
        PumpEvents(10);
        Panel()->PreviewCombo()->SetCurSel(r.resolution); // the user's choice in the list
        Panel()->OnPreviewResolutionChanged();
        Panel()->OnPlay();
        ASSERT_TRUE(Playing());
        int w = 0, h = 0;
        OscuraGetImageSize(&w, &h);
        ASSERT_EQ(QSize(w, h), QSize(r.pictureWidth, r.pictureHeight));

        FullScreenAndBack(*frame, r.byEsc);
        const float zoom = ZoomOfLabel(bar->ZoomText());
        const QRect surface = Preview()->DrawSurface()->geometry();
        EXPECT_NEAR(surface.width(), r.pictureWidth * zoom, 4) << "drawn at the label's zoom";
        EXPECT_NEAR(surface.height(), r.pictureHeight * zoom, 4);
        EXPECT_NEAR(CImageEngine::GetInstance()->GetZoom(), zoom, 0.0006) << "measured at the label's zoom";
        const QRect client = Preview()->ClientRect();
        for (int bar : {0, 1}) {
            const int extent = bar == 0 ? surface.width() : surface.height();
            const int room = bar == 0 ? client.width() : client.height();
            if (extent <= room) {
                const int start = bar == 0 ? surface.left() : surface.top();
                EXPECT_GE(start, 0) << "whole: " << bar;
                EXPECT_LE(start + extent, room) << "whole: " << bar;
            } else {
                EXPECT_TRUE(overlay->IsScrollBarShown(bar)) << "the rest can be scrolled to: " << bar;
            }
        }
    }
}

// The overlay's bars are the ones the user drags over the live picture: they show only
// where the picture does not fit, and their ends are the picture's ends.
TEST_F(LiveRoadTest, TheOverlaysBarsScrollThePictureAsItIsDrawn)
{
    MakeFrame(1366, 768);
    Panel()->OnPlay();
    ASSERT_TRUE(Playing());
    CLiveToolBar* bar = frame->GetLiveToolBarWnd();
    CLiveOverlayWnd* overlay = frame->GetLiveOverlayWnd();
    const int steps[] = {CLiveToolBar::IDC_ZOOM_FIT, CLiveToolBar::IDC_ZOOM_IN,  CLiveToolBar::IDC_ZOOM_IN,
                         CLiveToolBar::IDC_ZOOM_OUT, CLiveToolBar::IDC_ZOOM_OUT, CLiveToolBar::IDC_ACTUAL_SIZE,
                         CLiveToolBar::IDC_ZOOM_FIT};
    int step = 0;
    for (int id : steps) {
        QTest::mouseClick(bar->Button(id), Qt::LeftButton);
        PumpEvents(5);
        SCOPED_TRACE(testing::Message() << "step " << step++ << ", zoom " << bar->ZoomText().toStdString());
        const QRect client = overlay->ClientRect();
        for (int b : {0, 1}) {
            SCOPED_TRACE(b == 0 ? "horizontal" : "vertical");
            QWidget* surface = Preview()->DrawSurface();
            const int extent = b == 0 ? surface->width() : surface->height();
            const int room = b == 0 ? client.width() : client.height();
            const auto start = [&] { return b == 0 ? surface->x() : surface->y(); };
            if (extent <= room) {
                EXPECT_FALSE(overlay->IsScrollBarShown(b)) << "a bar over a picture that fits";
                continue;
            }
            if (extent < room + CLiveOverlayWnd::kScrollStep) continue; // less than one step over
            ASSERT_TRUE(overlay->IsScrollBarShown(b)) << "no bar over a picture larger than the window";
            if (b == 0) overlay->OnHScroll(SB_RIGHT, 0);
            else overlay->OnVScroll(SB_BOTTOM, 0);
            EXPECT_NEAR(start() + extent, room, CLiveOverlayWnd::kScrollStep) << "the far end reaches the window's edge";
            if (b == 0) overlay->OnHScroll(SB_LEFT, 0);
            else overlay->OnVScroll(SB_TOP, 0);
            EXPECT_EQ(start(), 0) << "and back to the near end";
        }
    }
}

class FakeUsbSource : public IUsbDeviceEventSource {
public:
    explicit FakeUsbSource(std::function<void(const UsbDeviceEvent&)>* sink) : m_sink(sink) {}
    bool Start(std::function<void(const UsbDeviceEvent&)> sink) override
    {
        *m_sink = std::move(sink);
        return true;
    }
    void Stop() override { *m_sink = nullptr; }

private:
    std::function<void(const UsbDeviceEvent&)>* m_sink;
};

TEST_F(LiveRoadTest, AUsbStickComingAndGoingChangesNothing)
{
    MakeFrame();
    std::function<void(const UsbDeviceEvent&)> sink;
    frame->SetDeviceListener(
        std::make_unique<CCameraDeviceListener>([&sink] { return std::make_unique<FakeUsbSource>(&sink); }));
    ASSERT_TRUE(sink);
    Panel()->OnPlay();
    ASSERT_TRUE(Playing());
    const int cameras = frame->CaptionBar()->CameraCombo()->GetCount();
    const int current = frame->CaptionBar()->CameraCombo()->GetCurSel();
    testsupport::Ui().Clear();
    for (const char* action : {"add", "remove", "add", "remove"})
        sink(UsbDeviceEvent{QString::fromLatin1(action), QStringLiteral("usb_device"), QStringLiteral("781/5567/100"),
                            QStringLiteral("/sys/devices/pci0000:00/0000:00:14.0/usb1/1-3")});
    PumpEvents(100);
    EXPECT_TRUE(Playing()) << "the preview goes on";
    EXPECT_EQ(frame->CaptionBar()->CameraCombo()->GetCount(), cameras);
    EXPECT_EQ(frame->CaptionBar()->CameraCombo()->GetCurSel(), current);
    EXPECT_TRUE(testsupport::Ui().MessageTexts().isEmpty());
    const long presented = Preview()->DrawSurface()->PresentedCount();
    EXPECT_TRUE(WaitUntil([&] { return Preview()->DrawSurface()->PresentedCount() > presented; }));
    frame->SetDeviceListener(nullptr); // its source writes to this test's sink
}

// Crop and Restore clicked on the tool bar while a video records: the library keeps
// the recording's region, and what the user sees follows the library, not the click.
// Once the recording has ended both work again.
TEST_F(LiveRoadTest, CropAndRestoreDuringARecordingLeaveThePictureAsItIs)
{
    // Recordings run until stopped by hand, uncompressed.
    CameraMgrParameter state;
    ASSERT_EQ(OscuraGetMgrParameter(&state), OSCU_OK);
    CaptureConfig held = state.capture;
    held.isManual = 1;
    held.compress = 0x20424944; // "DIB "
    ASSERT_EQ(OscuraSetCameraCaptureConfig(&held), OSCU_OK);
    MakeFrame();
    CCameraControlPanel* panel = Panel();
    CLiveToolBar* bar = frame->GetLiveToolBarWnd();
    auto* fileSave = dynamic_cast<CCaptureSavePanel*>(Page()->Panels().fileSave.window);
    ASSERT_NE(fileSave, nullptr);
    CFocusMeterBar* meter = frame->GetFocusMeterBar();
    panel->OnPlay();
    ASSERT_TRUE(Playing());
    CLiveDrawSurface* surface = Preview()->DrawSurface();
    ASSERT_TRUE(WaitUntil([&] { return surface->PaintedCount() >= 2; }));
    const QSize whole = surface->size();
    // The user drags over the right half of the picture.
    panel->SetAreaPicker([](const RECT& bounds, RECT* picked) {
        *picked = RECT{(bounds.left + bounds.right) / 2, bounds.top, bounds.right, bounds.bottom};
        return IDOK;
    });
    const QString folder = TempRoot() + QStringLiteral("/cropped video/");
    ASSERT_TRUE(QDir().mkpath(folder));
    fileSave->PathEdit()->setText(folder);
    fileSave->FileNameEdit()->setText(QStringLiteral("cells"));
    auto recording = [] {
        CameraMgrParameter m;
        OscuraGetMgrParameter(&m);
        return m.capturing != 0 && m.capture.captureType == CAPTURE_FILE_AVI;
    };
    auto clickVideo = [&](bool on) {
        QTest::mouseClick(fileSave->Button(CCaptureSavePanel::IDC_VIDEO), Qt::LeftButton);
        return WaitUntil([&] { return recording() == on; });
    };
    auto click = [&](int id) {
        ASSERT_TRUE(bar->Button(id)->isEnabled()) << id;
        QTest::mouseClick(bar->Button(id), Qt::LeftButton);
        PumpEvents(50);
    };

    // Crop while recording: refused, the whole picture stays.
    ASSERT_TRUE(clickVideo(true));
    click(CLiveToolBar::IDC_CROP);
    EXPECT_FALSE(panel->IsCropped());
    EXPECT_FALSE(meter->isVisible()) << "no focus meter for a region that is not there";
    EXPECT_EQ(surface->size(), whole);
    int w = 0, h = 0;
    ASSERT_EQ(OscuraGetImageSize(&w, &h), OSCU_OK);
    const QSize frameSize(w, h);
    ASSERT_TRUE(clickVideo(false));

    // Crop after it: the right half fills the preview.
    click(CLiveToolBar::IDC_CROP);
    ASSERT_TRUE(panel->IsCropped());
    EXPECT_TRUE(meter->isVisible());
    ASSERT_EQ(OscuraGetImageSize(&w, &h), OSCU_OK);
    EXPECT_NEAR(w, frameSize.width() / 2, 8);
    const QSize cropped = surface->size();
    EXPECT_NE(cropped, whole);

    // Restore while recording: refused, the region and its meter stay.
    ASSERT_TRUE(clickVideo(true));
    click(CLiveToolBar::IDC_RESTORE);
    EXPECT_TRUE(panel->IsCropped());
    EXPECT_TRUE(meter->isVisible());
    EXPECT_EQ(surface->size(), cropped);
    ASSERT_TRUE(clickVideo(false));

    // Restore after it: the whole picture again.
    click(CLiveToolBar::IDC_RESTORE);
    EXPECT_FALSE(panel->IsCropped());
    EXPECT_FALSE(meter->isVisible());
    EXPECT_EQ(surface->size(), whole);
    ASSERT_EQ(OscuraGetImageSize(&w, &h), OSCU_OK);
    EXPECT_EQ(QSize(w, h), frameSize);
    ASSERT_TRUE(WaitUntil([&] { return surface->CurrentFrame().size() == whole; }))
        << "the library draws the whole picture at the surface's size";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2) << "both videos were written";
}

// A camera plugged in after a start without one: the arrival through the hot-plug
// listener leaves Play and Video usable, as the user sees them.
TEST_F(LiveRoadTest, ACameraPluggedInAfterAStartWithoutOneEnablesPlayAndVideo)
{
    ::setenv("LUMIQO_SIM_CAMERAS", "none", 1);
    sdksim::ResetAll();
    ::unsetenv("LUMIQO_SIM_CAMERAS");
    OscuReflashCamera();
    MakeFrame();
    std::function<void(const UsbDeviceEvent&)> sink;
    frame->SetDeviceListener(
        std::make_unique<CCameraDeviceListener>([&sink] { return std::make_unique<FakeUsbSource>(&sink); }));
    ASSERT_TRUE(sink);
    auto* preview = dynamic_cast<CPreviewControlPanel*>(Page()->Panels().previewControl.window);
    auto* fileSave = dynamic_cast<CCaptureSavePanel*>(Page()->Panels().fileSave.window);
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(fileSave, nullptr);
    QWidget* video = fileSave->GetDlgItem(CCaptureSavePanel::IDC_VIDEO);
    ASSERT_FALSE(preview->PlayButton()->isEnabled()) << "no camera yet";
    ASSERT_FALSE(video->isEnabled());

    // A driver camera: the listener knows it by its USB ids.
    const std::string name = sdksim::Plug("usb:5");
    ASSERT_FALSE(name.empty());
    const sdksim::DeviceInfo d = sdksim::Devices(sdksim::Family::Usb).front();
    sink(UsbDeviceEvent{QStringLiteral("add"), QStringLiteral("usb_device"),
                        QStringLiteral("%1/%2/100").arg(d.vendorId, 0, 16).arg(d.productId, 0, 16),
                        QStringLiteral("/sys/devices/pci0000:00/0000:00:14.0/usb1/1-4")});
    PumpEvents(100);
    EXPECT_TRUE(preview->PlayButton()->isVisible());
    EXPECT_TRUE(preview->PlayButton()->isEnabled()) << "Play starts the new camera";
    EXPECT_TRUE(video->isEnabled()) << "Video records from the new camera";

    QTest::mouseClick(preview->PlayButton(), Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return Playing(); }));
    frame->SetDeviceListener(nullptr); // its source writes to this test's sink
}

// Last: its close shuts the library's manager down for the rest of the process.
TEST_F(LiveRoadTest, TheCaptionBarMaximisesRefittingTheLiveWindowsAndClosesAPreviewingFrame)
{
    MakeFrame(1000, 700);
    frame->showNormal();
    Panel()->OnPlay();
    ASSERT_TRUE(Playing());
    CCaptionBar* bar = frame->CaptionBar();
    EXPECT_FALSE(bar->CameraCombo()->isEnabled());
    const QSize before = frame->size();
    QTest::mouseClick(bar->Button(CCaptionBar::IDC_MAXIMIZE), Qt::LeftButton);
    EXPECT_TRUE(frame->isMaximized());
    int w = 0, h = 0;
    OscuraGetImageSize(&w, &h);
    const auto fitted = [&] {
        const QRect client = Preview()->ClientRect();
        return Preview()->GetZoom() == ComputeZoomFit(client.width(), client.height(), w, h);
    };
    EXPECT_TRUE(WaitUntil([&] { return frame->size() != before && fitted(); }))
        << "the window takes the screen and the live picture is fitted to it";
    EXPECT_NEAR(Preview()->DrawSurface()->width(), w * ZoomOfLabel(frame->GetLiveToolBarWnd()->ZoomText()), 4)
        << "the label reads the scale the picture is drawn at";

    QTest::mouseClick(bar->Button(CCaptionBar::IDC_CLOSE), Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return frame->IsCloseFinished(); }));
    EXPECT_FALSE(Playing());
}

} // namespace
