// Play and Stop end to end: the library's display thread presents frames of the
// simulated camera to the preview's drawing surface, which paints them.
#include "LiveRoadFixture.h"

#include "CaptionBar.h"
#include "FocusMeterBar.h"
#include "FullScreenExitWnd.h"
#include "PreviewControlPanel.h"

#include "app/LiveMessages.h"

#include "engine/ImageEngine.h"

#include "platform/Paths.h"
#include "skin/SkinButton.h"
#include "skin/SkinComboBox.h"
#include "skin/SkinEdit.h"
#include "skin/SkinSlider.h"
#include "skin/SkinFrameControls.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QImageReader>
#include <QTest>

using namespace testsupport;

namespace {

const QColor kBackground(189, 189, 189);

TEST_F(LiveRoadTest, PlayShowsFramesAndStopStopsThem)
{
    MakeFrame();
    CCameraControlPanel* panel = Panel();
    ASSERT_NE(panel, nullptr) << "the Main Control panel is hosted in the Capture page";
    CLiveDrawSurface* surface = Preview()->DrawSurface();
    EXPECT_EQ(panel->PlayCaption(), QStringLiteral("   Play"));
    EXPECT_GT(panel->PreviewCombo()->GetCount(), 0) << "the library filled the resolutions";

    panel->OnPlay();
    ASSERT_TRUE(Playing());
    EXPECT_EQ(panel->PlayCaption(), QStringLiteral("   Stop"));
    EXPECT_FALSE(frame->CaptionBar()->CameraCombo()->isEnabled()) << "no camera change while previewing";
    ASSERT_TRUE(WaitUntil([&] { return surface->PaintedCount() >= 3; })) << "frames reach the surface";

    const QImage shot = Grab(surface);
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(RegionDiffersFrom(shot, QRect(0, 0, shot.width(), shot.height()), kBackground, 8))
        << "the live picture, not the background, is on the surface";
    EXPECT_EQ(surface->CurrentFrame().size(), surface->size()) << "the library draws at the surface's size";

    // Fitted: the surface is the image at the fit zoom, centred in the client.
    int w = 0, h = 0;
    ASSERT_EQ(OscuraGetImageSize(&w, &h), OSCU_OK);
    const QRect client = Preview()->ClientRect();
    const float zoom = ComputeZoomFit(client.width(), client.height(), w, h);
    EXPECT_FLOAT_EQ(Preview()->GetZoom(), zoom);
    EXPECT_EQ(surface->width(), ZoomedExtent(w, zoom));
    EXPECT_EQ(surface->height(), ZoomedExtent(h, zoom));

    // The measuring canvas has the camera's geometry.
    const QImageReader canvas(GetDataFolder() + QStringLiteral("_Dynmeasure_.jpg"));
    EXPECT_EQ(canvas.size(), QSize(w, h));

    panel->OnPlay();
    EXPECT_FALSE(Playing());
    EXPECT_EQ(panel->PlayCaption(), QStringLiteral("   Play"));
    EXPECT_TRUE(frame->CaptionBar()->CameraCombo()->isEnabled()) << "the camera list is free again";
    PumpEvents(100);
    const long presented = surface->PresentedCount();
    PumpEvents(400);
    EXPECT_EQ(surface->PresentedCount(), presented) << "no frame arrives after Stop";
    EXPECT_FALSE(panel->ExposureSlider()->isEnabled()) << "exposure is disabled while stopped";
}

// Measurements on live video are drawn over a document of the camera's geometry: a
// black grey picture named after the canvas file, at the live picture's zoom, opened
// quietly (the last opened picture keeps its name) and again on each return to the
// Capture tab.
TEST_F(LiveRoadTest, TheMeasuringCanvasIsABlackDocumentOfTheCamerasSize)
{
    MakeFrame();
    CImageEngine* engine = CImageEngine::GetInstance();
    const QString canvasPath = GetDataFolder() + QStringLiteral("_Dynmeasure_.jpg");
    QFile::remove(canvasPath);
    Panel()->OnPlay();
    ASSERT_TRUE(Playing());
    int w = 0, h = 0;
    ASSERT_EQ(OscuraGetImageSize(&w, &h), OSCU_OK);

    const auto expectCanvas = [&](const char* when) {
        SCOPED_TRACE(when);
        const LqImage shown = engine->GetCurrentImage();
        ASSERT_TRUE(shown.IsValid());
        EXPECT_EQ(shown.GetWidth(), w);
        EXPECT_EQ(shown.GetHeight(), h);
        EXPECT_EQ(shown.Pixels().type(), CV_8UC1) << "a grey JPEG decodes to one 8-bit channel";
        EXPECT_EQ(cv::countNonZero(shown.Pixels()), 0) << "black";
        EXPECT_EQ(shown.GetType(), IMAGE_FORMAT_JPG);
        ImageFileInfo info;
        engine->GetImageFileInfo(info);
        EXPECT_EQ(info.path, canvasPath);
        EXPECT_EQ(info.fileName, QStringLiteral("_Dynmeasure_.jpg"));
        EXPECT_EQ(info.fileSize, QFileInfo(canvasPath).size());
        EXPECT_EQ(info.bitsPerPixel, 8);
        EXPECT_FLOAT_EQ(engine->GetZoom(), Preview()->GetZoom()) << "the live picture's scale";
        EXPECT_TRUE(frame->m_strOpenedPath.isEmpty()) << "a quiet open";
    };
    const QImage file(canvasPath);
    EXPECT_EQ(file.size(), QSize(w, h)) << "the canvas file is written";
    EXPECT_TRUE(file.isGrayscale());
    expectCanvas("after Play");

    frame->GetManageView()->SelectTab(TAB_IMAGE);
    EXPECT_FALSE(engine->HasImage()) << "no picture was opened before";
    frame->GetManageView()->SelectTab(TAB_CAPTURE);
    expectCanvas("back on the Capture tab");
    Panel()->OnPlay();
}

TEST_F(LiveRoadTest, ARegionPickedOnScreenCropsThatPartOfThePicture)
{
    MakeFrame();
    CCameraControlPanel* panel = Panel();
    ASSERT_NE(panel, nullptr);
    panel->OnPlay();
    ASSERT_TRUE(Playing());
    CLiveDrawSurface* surface = Preview()->DrawSurface();
    int w = 0, h = 0;
    ASSERT_EQ(OscuraGetImageSize(&w, &h), OSCU_OK);

    // The right half of the surface, in screen coordinates (the surface does not sit
    // at the screen's origin).
    const QPoint origin = surface->mapToGlobal(QPoint(0, 0));
    ASSERT_NE(origin, QPoint(0, 0));
    const RECT picked{origin.x() + surface->width() / 2, origin.y(), origin.x() + surface->width(), origin.y() + surface->height()};
    ASSERT_EQ(OscuraCropImage(&picked), OSCU_OK);
    RECT shown{};
    ASSERT_EQ(OscuraGetShowRect(&shown), OSCU_OK);
    EXPECT_NEAR(shown.left, w / 2, 8) << "the right half of the picture, not a rectangle shifted by the window's place";
    EXPECT_NEAR(shown.right, w, 8);
    EXPECT_NEAR(shown.top, 0, 8);
    EXPECT_NEAR(shown.bottom, h, 8);
    panel->OnPlay();
}

TEST_F(LiveRoadTest, ThePlayButtonStartsAndStopsAndTheRateIsShown)
{
    MakeFrame();
    auto* controls = qobject_cast<CPreviewControlPanel*>(Page()->Panels().previewControl.window);
    ASSERT_NE(controls, nullptr);
    EXPECT_TRUE(controls->isVisible());
    EXPECT_EQ(controls->PlayButton()->text(), QStringLiteral("   Play"));
    EXPECT_FALSE(controls->CaptureButton()->isEnabled());
    EXPECT_EQ(controls->RateLabel()->text(), QStringLiteral("fps")) << "no rate before the first frame";

    controls->PlayButton()->click();
    ASSERT_TRUE(Playing());
    EXPECT_EQ(controls->PlayButton()->text(), QStringLiteral("   Stop"));
    EXPECT_TRUE(controls->CaptureButton()->isEnabled());
    // The preview passes the library's rate on once a second; the simulated camera
    // runs at several frames a second.
    const auto shown = [&] { return controls->RateLabel()->text().section(QLatin1Char(' '), 0, 0).toDouble(); };
    EXPECT_TRUE(WaitUntil([&] { return shown() > 5.0; })) << controls->RateLabel()->text().toStdString();

    controls->PlayButton()->click();
    EXPECT_FALSE(Playing());
    EXPECT_EQ(controls->PlayButton()->text(), QStringLiteral("   Play"));
    EXPECT_FALSE(controls->CaptureButton()->isEnabled());
    // Rates still on their way when Stop was pressed arrive too.
    PumpEvents(20);
    QTest::qWait(1200);
    EXPECT_EQ(controls->RateLabel()->text(), QStringLiteral("fps")) << "a stopped preview shows no rate";
}

// The stopped picture belongs to the camera that took it: choosing another camera
// shows the empty background until that one plays.
TEST_F(LiveRoadTest, ChoosingAnotherCameraClearsTheOldCamerasPicture)
{
    ASSERT_TRUE(sdksim::SetCameras("sensilo:5,sensilo:25"));
    OscuReflashCamera();
    MakeFrame();
    CSkinComboBox* cameras = frame->CaptionBar()->CameraCombo();
    ASSERT_EQ(cameras->GetCount(), 2);
    Panel()->OnPlay();
    ASSERT_TRUE(Playing());
    CLiveDrawSurface* surface = Preview()->DrawSurface();
    ASSERT_TRUE(WaitUntil([&] { return surface->PaintedCount() >= 3; }));
    Panel()->OnPlay();
    ASSERT_FALSE(Playing());
    const QRect area(surface->mapTo(frame.get(), QPoint(0, 0)), surface->size());
    ASSERT_FALSE(area.isEmpty());
    ASSERT_TRUE(RegionDiffersFrom(Grab(frame.get()), area, kBackground, 8)) << "the stopped picture stays";

    const int before = cameras->GetCurSel();
    cameras->setFocus();
    QTest::keyClick(cameras, before == 0 ? Qt::Key_Down : Qt::Key_Up); // the other camera, as a user picks it
    PumpEvents(20);
    ASSERT_NE(cameras->GetCurSel(), before);
    EXPECT_FALSE(RegionDiffersFrom(Grab(frame.get()), area, kBackground, 8))
        << "the old camera's picture stays on screen for the new camera";
    // The choice is kept in the settings: the next tests start with the first camera.
    QTest::keyClick(cameras, before == 0 ? Qt::Key_Up : Qt::Key_Down);
    PumpEvents(20);
    EXPECT_EQ(cameras->GetCurSel(), before);
}

TEST(PreviewControlPanel, RateReadOutIsTheLibrarysRate)
{
    CPreviewControlPanel panel(nullptr);
    panel.OnFrameRate(1, 29970);
    EXPECT_EQ(panel.RateLabel()->text(), QStringLiteral("30.0 fps"));
    panel.OnFrameRate(1, 12340);
    EXPECT_EQ(panel.RateLabel()->text(), QStringLiteral("12.3 fps"));
}

TEST_F(LiveRoadTest, RefusedPlayShowsOneMessageAndChangesNothing)
{
    // No camera at all: the library refuses to initialise (-8).
    ASSERT_TRUE(sdksim::SetCameras("none"));
    MakeFrame();
    CCameraControlPanel* panel = Panel();
    ASSERT_NE(panel, nullptr);
    const QString canvasPath = GetDataFolder() + QStringLiteral("_Dynmeasure_.jpg");
    QFile::remove(canvasPath);
    testsupport::Ui().Clear();

    panel->OnPlay();
    EXPECT_EQ(testsupport::Ui().MessageTexts(), QStringList{QStringLiteral("Camera Initialization Failed!")});
    EXPECT_FALSE(Playing());
    EXPECT_EQ(panel->PlayCaption(), QStringLiteral("   Play"));
    EXPECT_FALSE(QFileInfo::exists(canvasPath)) << "no canvas without a started preview";
    EXPECT_EQ(Preview()->DrawSurface()->PresentedCount(), 0);
}

TEST_F(LiveRoadTest, ZoomOperationsFollowTheLaddersWhilePlaying)
{
    MakeFrame();
    CLivePreviewWnd* preview = Preview();
    const float before = preview->GetZoom();
    preview->ZoomIn();
    EXPECT_FLOAT_EQ(preview->GetZoom(), before) << "nothing changes while stopped";

    Panel()->OnPlay();
    ASSERT_TRUE(Playing());
    const float fit = preview->GetZoom();
    preview->ZoomIn();
    // The default camera's 2592 x 1944 fits this frame's live area at 30 percent; the
    // step above a stored 0.3f (which is more than 0.3) is 0.75.
    ASSERT_FLOAT_EQ(fit, 0.3f) << "the live area is " << preview->width() << " x " << preview->height();
    EXPECT_FLOAT_EQ(preview->GetZoom(), 0.75f);
    preview->ZoomActualSize();
    // The overlay zooms with it (as the tool bar's 1:1 does): the preview scrolls on
    // the overlay's bars.
    frame->Links().liveOverlay->ZoomActualSize();
    EXPECT_FLOAT_EQ(preview->GetZoom(), 1.0f);
    int w = 0, h = 0;
    OscuraGetImageSize(&w, &h);
    EXPECT_EQ(preview->DrawSurface()->size(), QSize(ZoomedExtent(w, 1.0f), ZoomedExtent(h, 1.0f)));
    int hBar = 0, vBar = 0;
    preview->GetScrollState(&hBar, &vBar);
    EXPECT_EQ(hBar, 1) << "a picture wider than the window needs the horizontal bar";
    EXPECT_EQ(vBar, 1);
    EXPECT_TRUE(preview->IsScrollBarShown(0));

    // A line down moves the picture up by one step.
    const int top = preview->DrawSurface()->y();
    preview->OnVScroll(SB_LINEDOWN, 0);
    EXPECT_EQ(preview->DrawSurface()->y(), top - CLivePreviewWnd::kScrollStep);
    EXPECT_EQ(preview->GetScrollInfo(1).pos, 1);

    preview->ZoomFit();
    EXPECT_FLOAT_EQ(preview->GetZoom(), fit);
}

TEST_F(LiveRoadTest, FullScreenWithItsExitButtonAndEscape)
{
    MakeFrame();
    CLivePreviewWnd* preview = Preview();
    preview->OnEscape();
    EXPECT_FALSE(frame->IsFullScreen()) << "Escape outside full screen changes nothing";
    preview->ToggleFullScreen();
    EXPECT_FALSE(frame->IsFullScreen()) << "no full screen while stopped";

    Panel()->OnPlay();
    ASSERT_TRUE(Playing());
    preview->ToggleFullScreen();
    EXPECT_TRUE(frame->IsFullScreen());
    EXPECT_TRUE(preview->ExitWnd()->isVisible());
    EXPECT_EQ(preview->geometry(), QRect(0, 0, frame->width(), frame->height()));

    preview->OnEscape();
    EXPECT_FALSE(frame->IsFullScreen());
    EXPECT_FALSE(preview->ExitWnd()->isVisible());

    preview->ToggleFullScreen();
    preview->ExitWnd()->ExitButton()->click();
    EXPECT_FALSE(frame->IsFullScreen()) << "the Exit button leaves full screen";
}

TEST_F(LiveRoadTest, ContentNarrowerThanOneStepCountsAsNeedingBars)
{
    MakeFrame();
    int h = 0, v = 0;
    Preview()->UpdateScrollRanges(5, 5);
    Preview()->GetScrollState(&h, &v);
    EXPECT_EQ(h, 1) << "range maximum -1 is larger than any page when compared unsigned";
    EXPECT_EQ(v, 1);
    Preview()->UpdateScrollRanges(100, 100);
    Preview()->GetScrollState(&h, &v);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, 0);
}

TEST_F(LiveRoadTest, ExposureSliderSetsTheCameraAndTheReadout)
{
    MakeFrame();
    CCameraControlPanel* panel = Panel();
    panel->OnPlay();
    ASSERT_TRUE(Playing());
    CameraMgrParameter mgr;
    OscuraGetMgrParameter(&mgr);
    CameraInfo info;
    OscuraGetParameterInfo(&info, 1);
    ASSERT_TRUE(mgr.isSdkDevice);

    CameraParameter param;
    OscuraGetCurParameter(&param);
    if (param.aeState) {
        OscuraSetAeState(0);
        panel->UpdateWhiteBalanceState();
    }
    // The default camera counts its exposure in steps of 0.01 ms: step 5000 is 50 ms.
    ASSERT_FLOAT_EQ(info.exposureUnit, 0.01f);
    ASSERT_GE(panel->ExposureSlider()->GetRangeMax(), 5000);
    panel->ExposureSlider()->SetPos(5000);
    panel->OnExposureSlider(5000);
    OscuraGetCurParameter(&param);
    EXPECT_EQ(param.exposureTime, 50000);
    EXPECT_EQ(panel->ExposureReadout()->text(), QStringLiteral("00:00:050.0"));
}

// Ticking Auto Exposure greys the manual exposure controls, not the label of the
// check box the user unticks it with.
TEST_F(LiveRoadTest, AutoExposureLabelStaysUsableWithItsBox)
{
    MakeFrame();
    CCameraControlPanel* panel = Panel();
    panel->OnPlay();
    ASSERT_TRUE(Playing());
    auto* box = qobject_cast<CSkinButton*>(panel->GetDlgItem(CCameraControlPanel::IDC_AUTO_EXPOSURE));
    QWidget* label = panel->GetDlgItem(CCameraControlPanel::IDC_AUTO_EXPOSURE_LABEL);
    QWidget* exposure = panel->GetDlgItem(CCameraControlPanel::IDC_EXPOSURE);
    ASSERT_TRUE(box && label && exposure);
    for (const bool ticked : {true, false, true}) {
        SCOPED_TRACE(ticked ? "ticked" : "unticked");
        if ((box->GetCheck() != 0) != ticked) QTest::mouseClick(box, Qt::LeftButton);
        PumpEvents(5);
        CameraParameter param;
        OscuraGetCurParameter(&param);
        ASSERT_EQ(param.aeState != 0, ticked) << "the camera follows the box";
        EXPECT_TRUE(box->isEnabled());
        EXPECT_TRUE(label->isEnabled()) << "the label of a usable box";
        EXPECT_EQ(exposure->isEnabled(), !ticked) << "the manual exposure waits for the box";
    }
}

TEST_F(LiveRoadTest, CameraRemovalStopsThePreviewAndDeselects)
{
    MakeFrame();
    CCameraControlPanel* panel = Panel();
    panel->OnPlay();
    ASSERT_TRUE(Playing());
    SendMessage(panel->GetSafeHwnd(), WM_CAMERA_REMOVED, 0, 0);
    EXPECT_FALSE(Playing());
    CameraMgrParameter mgr;
    OscuraGetMgrParameter(&mgr);
    EXPECT_EQ(mgr.cameraType, CAMERA_TYPE_NONE);
    EXPECT_EQ(panel->PlayCaption(), QStringLiteral("   Play"));
    EXPECT_FALSE(panel->PreviewCombo()->isEnabled()) << "no camera: the resolutions are disabled";
}

// Back from standby: the login manager's PrepareForSleep(false) on the bus stops a
// running preview through the Play/Stop command, so the panels show it stopped. A
// private bus stands in for the system bus, with a client that owns the login
// manager's name.
TEST_F(LiveRoadTest, WakingFromStandbyStopsTheRunningPreview)
{
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                 QStringLiteral("--print-address=1")});
    if (!daemon.waitForStarted(5000)) GTEST_SKIP() << "dbus-daemon cannot be started (Debian package dbus-daemon)";
    struct Stop {
        QProcess& p;
        ~Stop()
        {
            p.kill();
            p.waitForFinished(3000);
        }
    } stop{daemon};
    ASSERT_TRUE(WaitUntil([&] { return daemon.canReadLine() || daemon.waitForReadyRead(50); }));
    const QString address = QString::fromLatin1(daemon.readLine()).trimmed();
    ASSERT_FALSE(address.isEmpty());
    QDBusConnection login = QDBusConnection::connectToBus(address, QStringLiteral("test-login1"));
    ASSERT_TRUE(login.isConnected());
    ASSERT_TRUE(login.registerService(QStringLiteral("org.freedesktop.login1")));
    const auto announce = [&](bool goingToSleep) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                                         QStringLiteral("PrepareForSleep"));
        signal << goingToSleep;
        ASSERT_TRUE(login.send(signal));
    };

    MakeFrame();
    frame->WatchPower(QDBusConnection::connectToBus(address, QStringLiteral("test-lumiqo")));
    ASSERT_TRUE(frame->IsWatchingPower());
    auto* controls = qobject_cast<CPreviewControlPanel*>(Page()->Panels().previewControl.window);
    ASSERT_NE(controls, nullptr);
    controls->PlayButton()->click();
    ASSERT_TRUE(Playing());

    announce(true);
    PumpEvents(300);
    EXPECT_TRUE(Playing()) << "going to sleep changes nothing";

    announce(false);
    EXPECT_TRUE(WaitUntil([] { return !Playing(); })) << "the wake-up stops the preview";
    EXPECT_EQ(controls->PlayButton()->text(), QStringLiteral("   Play"));

    frame.reset(); // its watcher leaves the bus before the connections go
    QDBusConnection::disconnectFromBus(QStringLiteral("test-lumiqo"));
    QDBusConnection::disconnectFromBus(QStringLiteral("test-login1"));
}

} // namespace
