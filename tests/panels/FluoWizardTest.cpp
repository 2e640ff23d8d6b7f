// The fluorescence wizard over the real camera library with a simulated model 25:
// it takes the live video over while open, runs a guide step and hands the video
// back on every way of closing; and its step report.
#include "CaptureSavePanel.h"
#include "ColorControlPanel.h"
#include "ExposureReadoutText.h"
#include "ExposureScale.h"
#include "FluoModePanel.h"
#include "FluoWizardDlg.h"
#include "LiveRoadFixture.h"
#include "LiveToolBar.h"
#include "PreviewControlPanel.h"

#include "skin/SkinButton.h"
#include "skin/SkinComboBox.h"
#include "skin/SkinEdit.h"
#include "skin/SkinMessages.h"
#include "skin/SkinSlider.h"
#include "platform/Settings.h"
#include "testsupport/TextFit.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QSettings>

#include <QTest>
#include <array>
#include <cmath>
#include <cstdlib>

using namespace testsupport;

namespace {

// The expected texts show that seconds keep two decimals, so 33000 us reads 0.03S, and that the
// rows fit a gain of 6 dB plus 0.0351 dB a step: 100 steps give 6 + 3.51 = 9.510dB. The report
// begins with two empty lines and separates its lines with CR LF.
TEST(FluoGuideReport, ExposureInSecondsAndGainInDecibels)
{
    struct Case {
        std::int64_t exposureUs;
        int gain;
        const char* text;
    };
    const Case cases[] = {
        {250000, 0, "\r\n\r\nFluorescence Wizard\r\nExposure:0.25S\r\nGain:6.000dB"},
        {1500000, 100, "\r\n\r\nFluorescence Wizard\r\nExposure:1.50S\r\nGain:9.510dB"},
        {33000, 1, "\r\n\r\nFluorescence Wizard\r\nExposure:0.03S\r\nGain:6.035dB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FluoGuideReport(QStringLiteral("Fluorescence Wizard"), c.exposureUs, c.gain), QString::fromLatin1(c.text));
}

// Every test here starts with model 25 playing in the preview. A fatal assertion in SetUp keeps
// the test body from running, so the tests can rely on frames already flowing.
class FluoWizardTest : public LiveRoadTest {
protected:
    void SetUp() override
    {
        ::setenv("LUMIQO_SIM_CAMERAS", "sensilo:25", 1);
        // The variable is set just for this call and cleared right after it, so it does not stay
        // in the environment for later tests. The camera list is refreshed after the reset and
        // before the base fixture's own set-up.
        sdksim::ResetAll();
        ::unsetenv("LUMIQO_SIM_CAMERAS");
        OscuReflashCamera();
        LiveRoadTest::SetUp();
        MakeFrame();
        ASSERT_NE(Panel(), nullptr);
        Panel()->OnPlay();
        ASSERT_TRUE(Playing());
        // Two presented frames prove that pictures really arrive, which the playing state by
        // itself does not.
        ASSERT_TRUE(WaitUntil([&] { return PreviewSurface()->PresentedCount() >= 2; }));
    }
    CLiveDrawSurface* PreviewSurface() const { return Preview()->DrawSurface(); }
    // The cast gives null when the video area is not a draw surface, so a caller that cannot be
    // sure of it checks the pointer before use.
    static CLiveDrawSurface* VideoOf(const CFluoWizardDlg& wizard)
    {
        return qobject_cast<CLiveDrawSurface*>(wizard.VideoArea());
    }
    // Frames reach `to` and no longer reach `from`.
    static void ExpectVideoMoved(CLiveDrawSurface* from, CLiveDrawSurface* to)
    {
        // The first three frames at the new surface give a frame still on its way to the old one
        // time to land. After that the old surface's count is noted, and three more frames must
        // arrive at the new one without changing it: with the old count at 12, it is still 12 when
        // the new one has gone from 5 to 8.
        const long start = to->PresentedCount();
        // A fatal assertion leaves just this helper; the calling test goes on with its next line.
        ASSERT_TRUE(WaitUntil([&] { return to->PresentedCount() >= start + 3; }));
        const long stopped = from->PresentedCount();
        const long reached = to->PresentedCount();
        ASSERT_TRUE(WaitUntil([&] { return to->PresentedCount() >= reached + 3; }));
        EXPECT_EQ(from->PresentedCount(), stopped);
    }
};

TEST_F(FluoWizardTest, VideoGoesToTheWizardUntilFinishAndTheStepReportsExposureAndGain)
{
    // The wizard is on the stack and shown without its own event loop, so the test drives it step
    // by step and can still ask it for its state after it has closed.
    CFluoWizardDlg wizard(frame.get(), frame->CapturePageHost());
    wizard.show();
    CLiveDrawSurface* video = VideoOf(wizard);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(wizard.GetDlgItem(CFluoWizardDlg::IDC_VIDEO), video);
    ExpectVideoMoved(PreviewSurface(), video);
    EXPECT_EQ(video->CurrentFrame().size(), video->size()) << "the library draws at the video area's size";
    EXPECT_TRUE(wizard.Button(CFluoWizardDlg::IDC_SPEED_UP)->isEnabled()) << "model 25 can speed up";
    EXPECT_TRUE(wizard.Button(CFluoWizardDlg::IDC_IMAGING)->isEnabled());
    EXPECT_FALSE(wizard.Button(CFluoWizardDlg::IDC_OPTIMIZE)->isEnabled());

    // Imaging: the library's grab thread reports the end of the step.
    QTest::mouseClick(wizard.Button(CFluoWizardDlg::IDC_IMAGING), Qt::LeftButton, {},
                      wizard.Button(CFluoWizardDlg::IDC_IMAGING)->rect().center());
    // The step number is expected straight after the click, without waiting, while the report
    // comes later from another thread and has to be waited for.
    EXPECT_EQ(wizard.GuideStep(), 1);
    ASSERT_TRUE(WaitUntil([&] { return wizard.InfoText().contains(QStringLiteral("Exposure:")); }));
    CameraParameter param;
    OscuraGetCurParameter(&param);
    // The expected text is made from the parameters the library holds after the step, so the test
    // does not depend on which exposure the guide step chose.
    EXPECT_EQ(wizard.InfoText(), FluoGuideReport(QStringLiteral("Fluorescence Wizard"), param.exposureTime, param.analogGain));
    EXPECT_TRUE(wizard.Button(CFluoWizardDlg::IDC_OPTIMIZE)->isEnabled());

    QTest::mouseClick(wizard.Button(CFluoWizardDlg::IDC_FINISH), Qt::LeftButton, {},
                      wizard.Button(CFluoWizardDlg::IDC_FINISH)->rect().center());
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    // Finish hides the wizard but does not destroy it, so its surface still exists and its frame
    // count can be seen to stand still.
    ExpectVideoMoved(video, PreviewSurface());
}

// One wizard is fitted into one area after another, so this also shows that a layout made for one
// screen leaves nothing behind that spoils the next. The last area starts at x 1920, as on a
// second monitor, which catches positions reckoned from the desktop's origin.
TEST_F(FluoWizardTest, FitsEveryScreenFrom1280x720UpWithItsWholeTexts)
{
    CFluoWizardDlg wizard(frame.get(), frame->CapturePageHost());
    // Whole screens and screens less a panel of 30 or 40 lines.
    const QRect areas[] = {QRect(0, 0, 1280, 720), QRect(0, 30, 1280, 690), QRect(0, 0, 1366, 728),
                           QRect(0, 0, 1366, 768), QRect(1920, 0, 1920, 1040)};
    for (const QRect& area : areas) {
        SCOPED_TRACE(QStringLiteral("%1x%2+%3+%4").arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y()).toStdString());
        wizard.FitInto(area);
        wizard.show();
        // The events of showing and laying out are handled first, so that the geometries read
        // below are the final ones.
        PumpEvents(10);
        // geometry() leaves out the window frame. The caption therefore lies above this rectangle,
        // and the area must keep at least 20 lines free over it.
        const QRect client = wizard.geometry();
        EXPECT_TRUE(area.contains(client)) << client.x() << "," << client.y() << " " << client.width() << "x"
                                           << client.height();
        EXPECT_GE(client.top() - area.top(), 20) << "room for the wizard's caption";
        const QRect video = wizard.VideoArea()->geometry();
        EXPECT_GE(video.width(), 480) << "a live picture to work with";
        EXPECT_TRUE(wizard.rect().contains(video));
        // No control of the left column, nor its text, runs under the live picture.
        for (const QWidget* w : wizard.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // The video would intersect itself, and a hidden control covers nothing on the screen.
            if (w == wizard.VideoArea() || w->isHidden()) continue;
            QRect extent = w->geometry();
            // A label's text can be longer than its widget, so a single-line label is measured by
            // its text when that is wider. A label 100 wide with a text of 140 counts as 140.
            // Labels with line breaks are left at their own width.
            if (const auto* label = qobject_cast<const QLabel*>(w); label && !label->text().contains(QLatin1Char('\n')))
                extent.setWidth(std::max(extent.width(), WidestLine(label->font(), label->text())));
            EXPECT_FALSE(extent.intersects(video))
                << w->metaObject()->className() << " " << GetDlgCtrlID(w) << " reaches x " << extent.right()
                << ", the video starts at " << video.left();
        }
        // Joining the list makes a failure print the clipped controls; an empty string means that
        // none was found.
        EXPECT_EQ(ClippedTextControls(&wizard).join(QStringLiteral("; ")), QString());
        wizard.hide();
    }
}

TEST_F(FluoWizardTest, EscapeHandsTheVideoBackToo)
{
    auto wizard = std::make_unique<CFluoWizardDlg>(frame.get(), frame->CapturePageHost());
    wizard->show();
    CLiveDrawSurface* video = VideoOf(*wizard);
    ExpectVideoMoved(PreviewSurface(), video);

    // The dye slider sends at once.
    CameraMgrParameter mgr;
    OscuraGetMgrParameter(&mgr);
    // A colour other than the present one is picked, because setting the same index again would
    // pass even if nothing were sent.
    const int hue = mgr.dye.dyeColorIndex == 0 ? 1 : 0;
    wizard->DyeSlider()->SetPos(hue);
    // The test moves the slider and then sends the moved message itself. The library is read right
    // afterwards without waiting, so the dialog has to pass the colour on while it handles the
    // message.
    SendMessage(wizard->GetSafeHwnd(), WM_SKINSLIDER_MOVED, CFluoWizardDlg::IDC_DYE_SLIDER, hue);
    OscuraGetMgrParameter(&mgr);
    EXPECT_EQ(mgr.dye.dyeColorIndex, hue);
    // Channels are padded to three digits: 255, 7 and 0 read RGB(255,007,000).
    EXPECT_EQ(wizard->CurrentColorText(),
              QString::asprintf("RGB(%03d,%03d,%03d)", mgr.dye.dyeRChannel, mgr.dye.dyeGChannel, mgr.dye.dyeBChannel));

    QTest::keyClick(wizard.get(), Qt::Key_Escape);
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(wizard->result(), QDialog::Rejected);
    ExpectVideoMoved(video, PreviewSurface());
    // The wizard's surface dies with it, so `video` must not be used from here on. The frames
    // awaited below show that destroying the wizard does not stop the preview.
    wizard.reset();
    const long now = PreviewSurface()->PresentedCount();
    EXPECT_TRUE(WaitUntil([&] { return PreviewSurface()->PresentedCount() >= now + 3; }));
}

TEST_F(FluoWizardTest, ACaptionedToolWindowWhoseCloseBoxHandsTheVideoBack)
{
    auto wizard = std::make_unique<CFluoWizardDlg>(frame.get(), frame->CapturePageHost());
    wizard->show();
    // The window has to be on the screen before its properties and its video are looked at.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard.get()));
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Fluorescence Wizard"));
    // windowType() gives the type without the hint flags, so those are tested one by one below.
    EXPECT_EQ(wizard->windowType(), Qt::Tool);
    EXPECT_TRUE(wizard->windowFlags().testFlag(Qt::WindowTitleHint)) << "a caption";
    EXPECT_TRUE(wizard->windowFlags().testFlag(Qt::WindowCloseButtonHint)) << "a close box";
    EXPECT_FALSE(wizard->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(wizard->isModal());
    EXPECT_TRUE(wizard->mask().isEmpty()) << "the whole window, no rounded cut";
    CLiveDrawSurface* video = VideoOf(*wizard);
    ExpectVideoMoved(PreviewSurface(), video);

    // The close box: the wizard ends as with Esc and the preview gets the video back.
    wizard->close();
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(wizard->result(), QDialog::Rejected);
    ExpectVideoMoved(video, PreviewSurface());
}

// Mean red, green and blue of a frame.
std::array<double, 3> MeanColour(const QImage& frame)
{
    // The braces set the sums to zero; without them the array would start with undefined values.
    std::array<double, 3> sum{};
    // The conversion gives one 32-bit QRgb a pixel whatever format the frame had, which the cast
    // of the scan line below depends on.
    const QImage rgb = frame.convertToFormat(QImage::Format_RGB32);
    // Every second line and every second pixel is enough for a mean and costs a quarter of the
    // reads.
    for (int y = 0; y < rgb.height(); y += 2) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); x += 2) {
            sum[0] += qRed(line[x]);
            sum[1] += qGreen(line[x]);
            sum[2] += qBlue(line[x]);
        }
    }
    // The sample counts round up because sampling starts at 0: 5 lines give 0, 2 and 4, and (5 +
    // 1) / 2 = 3. An empty image has no samples; the lower bound of 1 then avoids a division by
    // zero and the mean is 0.
    const double n = std::max(1.0, double((rgb.height() + 1) / 2) * double((rgb.width() + 1) / 2));
    return {sum[0] / n, sum[1] / n, sum[2] / n};
}

TEST_F(FluoWizardTest, ColourAndFluorescenceSectionsChangeTheLivePicture)
{
    auto& panels = frame->CapturePageHost()->Panels();
    // The panel slots hold general window pointers. The cast gives null for a missing panel or one
    // of another class, and the assertions below stop the test there.
    auto* colour = dynamic_cast<CColorControlPanel*>(panels.colorControl.window);
    auto* fluo = dynamic_cast<CFluoModePanel*>(panels.fluoMode.window);
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(fluo, nullptr);
    auto mean = [&] { return MeanColour(PreviewSurface()->CurrentFrame()); };
    // Waits for frames made after a change.
    auto settle = [&] {
        // Four further frames are awaited because the next one or two may have been made before
        // the change.
        const long now = PreviewSurface()->PresentedCount();
        ASSERT_TRUE(WaitUntil([&] { return PreviewSurface()->PresentedCount() >= now + 4; }));
    };

    settle();
    const auto plain = mean();
    const int lowestRed = colour->Slider(CColorControlPanel::IDC_GAIN_RED)->GetRangeMin();
    colour->Slider(CColorControlPanel::IDC_GAIN_RED)->SetPos(lowestRed);
    SendMessage(colour->GetSafeHwnd(), WM_SKINSLIDER_MOVED, CColorControlPanel::IDC_GAIN_RED, lowestRed);
    settle();
    const auto lessRed = mean();
    // The margin of 5 levels keeps small differences between frames from passing for an effect.
    EXPECT_LT(lessRed[0], plain[0] - 5) << "the red gain lowers the red of the picture";

    // The red swatch with the pseudo-colour on: the picture is tinted red.
    QTest::mouseClick(fluo->GetDlgItem(CFluoModePanel::IDC_APPLY), Qt::LeftButton, {},
                      fluo->GetDlgItem(CFluoModePanel::IDC_APPLY)->rect().center());
    // This click goes to the panel and not to the swatch, so the point is in the panel's
    // coordinates: geometry() is relative to the parent, while rect() in the click above is
    // relative to the button itself.
    QTest::mouseClick(fluo, Qt::LeftButton, {}, fluo->GetDlgItem(IDC_DYE_SWATCH_FIRST)->geometry().center());
    settle();
    const auto tinted = mean();
    // Green and blue must be nearly gone while red remains; the bound on red keeps a black picture
    // from passing. The red gain is still at its lowest here.
    EXPECT_LT(tinted[1], 2.0);
    EXPECT_LT(tinted[2], 2.0);
    EXPECT_GT(tinted[0], 5.0);
}

// The picture size a resolution entry names ("1374*1100", "2750*2200").
QSize NamedSize(const QString& entry)
{
    // The first pair of numbers counts, with spaces allowed around the sign: "1374*1100" gives
    // 1374 by 1100. Without a match the result is an invalid size of -1 by -1, which equals no
    // real picture's size, so an unreadable entry fails the comparison.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("(\\d+)\\s*[*xX]\\s*(\\d+)")).match(entry);
    return m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
}

// The wizard as the user opens it from the Fluorescence Mode panel (which first
// switches model 25 to its binned preview) and leaves it. Esc, with or without a
// guide step run, puts back the resolutions, the exposure and the picture the
// wizard found. Finish, with or without the guide steps, leaves a camera whose
// resolution lists, exposure read-out, zoom label and saved still agree with what
// it runs.
TEST_F(FluoWizardTest, TheWizardLeavesTheCameraAsItShows)
{
    enum class Leave { Escape, Finish };
    const struct {
        const char* name;
        int steps; // guide steps run: 0, 1 (Imaging) or 2 (and Optimize)
        Leave leave;
    } cases[] = {
        {"Esc", 0, Leave::Escape},
        {"Esc after Imaging", 1, Leave::Escape},
        {"Finish", 0, Leave::Finish},
        {"Finish after Imaging and Optimize", 2, Leave::Finish},
    };
    const QString folder = TempRoot() + QStringLiteral("/wizard-leaves/");
    // Stills of an earlier run are removed, so a file found here was written by this run.
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    // Counts over all cases, so that no still overwrites an earlier one. The Esc cases skip the
    // still, which leaves still1 and still2 for the two Finish cases.
    int picture = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh start of the camera for every case.
        OscuraUnInit();
        // The library is shut down first, then the window goes and after it the document;
        // MakeFrame below starts anew.
        frame.reset();
        doc.reset();
        ::setenv("LUMIQO_SIM_CAMERAS", "sensilo:25", 1);
        sdksim::ResetAll();
        ::unsetenv("LUMIQO_SIM_CAMERAS");
        OscuReflashCamera();
        MakeFrame();
        // The stored camera group is removed before play starts, so that what an earlier case
        // saved there does not colour this one.
        CreateSettings()->remove(QStringLiteral("Camera")); // a fresh installation
        Panel()->OnPlay();
        ASSERT_TRUE(Playing());
        ASSERT_TRUE(WaitUntil([&] { return PreviewSurface()->PresentedCount() >= 4; }, 20000));
        // The brightness is the mean of the three channels over a frame at least four after the
        // call. It uses EXPECT because a fatal assertion cannot be used in a lambda that returns a
        // value.
        const auto settledMean = [&] {
            const long now = PreviewSurface()->PresentedCount();
            EXPECT_TRUE(WaitUntil([&] { return PreviewSurface()->PresentedCount() >= now + 4; }, 30000));
            const auto rgb = MeanColour(PreviewSurface()->CurrentFrame());
            return (rgb[0] + rgb[1] + rgb[2]) / 3;
        };
        // The settings and the brightness are noted before the wizard opens; the Esc cases are
        // compared with them.
        CameraMgrParameter found;
        OscuraGetMgrParameter(&found);
        CameraParameter foundParam;
        OscuraGetCurParameter(&foundParam);
        const double foundMean = settledMean();
        std::printf("[ wizard ] %s: found preview %d capture %d, long exposure %d, exposure %lld us, mean %.0f\n",
                    c.name, found.resPreview, found.resCapture, found.longExposure,
                    static_cast<long long>(foundParam.exposureTime), foundMean);

        auto* fluo = dynamic_cast<CFluoModePanel*>(frame->CapturePageHost()->Panels().fluoMode.window);
        ASSERT_NE(fluo, nullptr);
        // -1 is neither Rejected (0) nor Accepted (1), so the assertion after OnFluoWizard also
        // fails if the runner was not called.
        int result = -1;
        // The runner stands in for the panel's own way of running the wizard, so the clicks can be
        // made from here while the panel's steps before and after it still take place. It refers
        // to local variables of this pass and is used within it.
        fluo->SetWizardRunner([&] {
            CFluoWizardDlg wizard(frame.get(), frame->CapturePageHost());
            wizard.show();
            const long shown = VideoOf(wizard)->PresentedCount();
            // Three frames make sure that the wizard has the video before a step or a way of
            // closing is tried.
            EXPECT_TRUE(WaitUntil([&] { return VideoOf(wizard)->PresentedCount() >= shown + 3; }, 30000));
            const auto click = [&](int id) {
                QTest::mouseClick(wizard.Button(id), Qt::LeftButton, {}, wizard.Button(id)->rect().center());
            };
            if (c.steps >= 1) {
                click(CFluoWizardDlg::IDC_IMAGING);
                // Optimize becoming available marks the end of Imaging; in the same way Imaging
                // becoming available again marks the end of Optimize below.
                EXPECT_TRUE(WaitUntil([&] { return wizard.Button(CFluoWizardDlg::IDC_OPTIMIZE)->isEnabled(); }, 60000));
            }
            if (c.steps >= 2) {
                click(CFluoWizardDlg::IDC_OPTIMIZE);
                EXPECT_TRUE(WaitUntil([&] { return wizard.Button(CFluoWizardDlg::IDC_IMAGING)->isEnabled(); }, 60000));
            }
            if (c.leave == Leave::Escape) QTest::keyClick(&wizard, Qt::Key_Escape);
            else click(CFluoWizardDlg::IDC_FINISH);
            EXPECT_FALSE(wizard.isVisible());
            result = wizard.result();
            return result;
        });
        fluo->OnFluoWizard();
        ASSERT_EQ(result, c.leave == Leave::Escape ? int(QDialog::Rejected) : int(QDialog::Accepted));
        // Work that the closing left in the event queue runs before the camera and the controls
        // are compared.
        PumpEvents(50);

        CameraMgrParameter mgr;
        OscuraGetMgrParameter(&mgr);
        OscuraReadValue(); // the exposure the camera runs
        CameraParameter param;
        OscuraGetCurParameter(&param);
        int width = 0, height = 0;
        // The size may not be known at once after a change of resolution, so a failed call or a
        // width of 0 means trying again.
        ASSERT_TRUE(WaitUntil([&] { return OscuraGetImageSize(&width, &height) == OSCU_OK && width > 0; }, 20000));
        const double mean = settledMean();
        std::printf("[ wizard ] %s: left preview %d capture %d, exposure %lld us, %dx%d, mean %.0f\n", c.name,
                    mgr.resPreview, mgr.resCapture, static_cast<long long>(param.exposureTime), width, height, mean);
        // The lists name what the camera runs.
        EXPECT_EQ(Panel()->PreviewCombo()->currentIndex(), mgr.resPreview);
        EXPECT_EQ(NamedSize(Panel()->PreviewCombo()->currentText()), QSize(width, height)) << "the live picture's size";
        EXPECT_EQ(Panel()->ExposureReadout()->text(), ExposureReadoutText(param.exposureTime));
        if (c.leave == Leave::Escape) {
            EXPECT_EQ(mgr.resPreview, found.resPreview);
            EXPECT_EQ(mgr.resCapture, found.resCapture);
            EXPECT_EQ(mgr.longExposure, found.longExposure);
            EXPECT_EQ(param.exposureTime, foundParam.exposureTime);
            // Frames taken before the settings came back may still be on their way on
            // a busy machine: the picture the wizard found comes back.
            double latest = mean;
            // Each try takes a new mean over later frames, so old frames drop out by themselves. A
            // difference of 20 of 255 levels is allowed.
            EXPECT_TRUE(WaitUntil([&] {
                latest = settledMean();
                return std::abs(latest - foundMean) <= 20.0;
            })) << "the picture the wizard found: mean " << foundMean << ", now " << latest;
            // The checks of zoom and still below are for the Finish cases.
            continue;
        }
        // The zoom label says the zoom the picture is shown at; a picture larger
        // than the window can be scrolled to.
        CLivePreviewWnd* preview = Preview();
        const float zoom = preview->GetZoom();
        // A zoom of 0.45 reads "45.0%".
        EXPECT_EQ(frame->GetLiveToolBarWnd()->ZoomLabel()->text(), QString::asprintf("%.1f%%", double(zoom) * 100.0));
        // A picture 1374 wide at zoom 0.5 should be drawn 687 wide, give or take 6.87 + 1 pixels.
        const QSize drawn = PreviewSurface()->size();
        // (within the label's rounding and a fitted picture's whole pixels: 1 %)
        EXPECT_NEAR(drawn.width(), width * zoom, width * zoom * 0.01 + 1.0) << "drawn at the zoom the label says";
        int horizontal = 0, vertical = 0;
        preview->GetScrollState(&horizontal, &vertical);
        if (drawn.width() > preview->width()) {
            EXPECT_TRUE(horizontal) << "a wider picture scrolls";
        }
        // The still F9 saves: the capture list's size, and looks as the live picture.
        const QString path = CaptureJpeg(folder, QStringLiteral("still%1").arg(++picture));
        ASSERT_FALSE(path.isEmpty()) << "no still written";
        const QImage still(path);
        const auto rgb = MeanColour(still);
        const double stillMean = (rgb[0] + rgb[1] + rgb[2]) / 3;
        std::printf("[ wizard ] %s: still %dx%d mean %.0f\n", c.name, still.width(), still.height(), stillMean);
        // The still is held against the capture list and not the preview list, as the two
        // resolutions can differ.
        EXPECT_EQ(still.size(), NamedSize(Panel()->CaptureCombo()->currentText()));
        EXPECT_NEAR(stillMean, mean, 20.0) << "the still looks as the live picture";
    }
}

} // namespace
