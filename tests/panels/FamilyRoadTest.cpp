// Every simulated camera family under the user's hand, over the real camera library:
// the exposure slider, entry and read-out, the first picture under auto exposure,
// resolution changes while recording, parameter teams across a restart and the
// driver cameras' capture resolution. Each case says which camera it ran on.
#include "CameraReads.h"
#include "CaptionBar.h"
#include "CaptureSavePanel.h"
#include "ColorControlPanel.h"
#include "ExposurePanel.h"
#include "ExposureReadoutText.h"
#include "FluoModePanel.h"
#include "ParamTeamPanel.h"
#include "PreviewControlPanel.h"
#include "VideoConfigDlg.h"
#include "WhiteBalanceWizardDlg.h"
#include "LiveRoadFixture.h"
#include "skin/CollapsiblePanelDlg.h"

#include "platform/Settings.h"
#include "testsupport/MeanRgb.h"
#include "skin/DurationEdit.h"
#include "skin/DyeControls.h"
#include "skin/SkinButton.h"
#include "skin/SkinComboBox.h"
#include "skin/SkinEdit.h"
#include "skin/SkinMessages.h"
#include "skin/SkinSlider.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace testsupport;

namespace {

// One camera of each family the simulation offers: the Sensilo SDK, the Pendric SDK,
// and the driver cameras with each exposure rule of the panels (CMOS, CCD, type 9,
// and the types 11 to 13 whose time is applied 200 ms after the last step).
struct Camera {
    const char* cameras;
    const char* family;
};
const Camera kEveryFamily[] = {
    {"sensilo:5", "Sensilo model 5 (CMOS)"},
    {"pendric:27", "Pendric model 27 (HD)"},
    {"usb:1", "driver type 1 (CMOS)"},
    {"usb:7", "driver type 7 (CCD)"},
    {"usb:9", "driver type 9 (CCD)"},
    {"usb:11", "driver type 11 (CMOS, delayed apply)"},
};

CameraParameter Param() { return ReadParameter(); }
CameraMgrParameter Mgr() { return ReadMgr(); }
CameraInfo Info() { return ReadInfo(); }

// Mean grey of a picture, every fourth pixel of every fourth row.
double MeanGrey(const QImage& picture)
{
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    int n = 0;
    for (int y = 0; y < grey.height(); y += 4)
        for (int x = 0; x < grey.width(); x += 4, ++n) sum += qGray(grey.pixel(x, y));
    return n ? sum / n : 0.0;
}

// The user types digits into one field of a duration entry: a click, the field's
// text selected and typed over, then Tab (leaving the field commits it).
void TypeIntoField(CDurationEditUs* entry, int field, const char* digits)
{
    CNumberEdit* edit = entry->Field(field);
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(digits));
    QTest::keyClick(edit, Qt::Key_Tab);
}

class FamilyRoadTest : public LiveRoadTest {
protected:
    // The program with only this camera attached, its live preview started.
    void Open(const Camera& camera)
    {
        Close();
        Attach(camera);
        MakeFrame();
        frame->activateWindow();
        // Best effort: typed keys go to the focused entry whether or not the platform
        // reports the window active.
        static_cast<void>(QTest::qWaitForWindowActive(frame.get()));
    }
    // A fresh simulation with only this camera attached, found by the library.
    static void Attach(const Camera& camera)
    {
        ::setenv("LUMIQO_SIM_CAMERAS", camera.cameras, 1);
        sdksim::ResetAll();
        ::unsetenv("LUMIQO_SIM_CAMERAS");
        OscuReflashCamera();
    }
    void Play()
    {
        ASSERT_NE(Panel(), nullptr);
        Panel()->OnPlay();
        ASSERT_TRUE(Playing());
    }
    void Close()
    {
        if (!frame) return;
        OscuraUnInit();
        frame.reset();
        doc.reset();
    }
    CParamTeamPanel* Team() const { return dynamic_cast<CParamTeamPanel*>(Page()->Panels().paramTeam.window); }
    // The gain as the user sets it on the Exposure panel's gain slider.
    void SetGain(int gain)
    {
        CSkinSlider* slider = Exposure()->Slider(CExposurePanel::IDC_GAIN);
        ASSERT_TRUE(Exposure()->IsControlEnabled(CExposurePanel::IDC_GAIN));
        ASSERT_GE(slider->GetRangeMax(), gain);
        slider->SetPos(gain);
        SendMessage(Exposure()->GetSafeHwnd(), WM_SKINSLIDER_MOVED, CExposurePanel::IDC_GAIN, gain);
        ASSERT_EQ(Param().analogGain, gain);
    }
    // A team command as the user gives it: the name typed, the button clicked.
    void TeamCommand(const QString& name, int button)
    {
        Team()->NameCombo()->lineEdit()->setText(name);
        QTest::mouseClick(Team()->Button(button), Qt::LeftButton);
        PumpEvents();
    }
    CExposurePanel* Exposure() const { return dynamic_cast<CExposurePanel*>(Page()->Panels().exposure.window); }
    // The camera's live picture under manual exposure; the Main Control panel's
    // exposure slider, moved as the user moves it.
    void PlayManually(const Camera& camera)
    {
        Open(camera);
        Play();
        SwitchToManual();
    }
    void MoveExposureSlider(int pos)
    {
        Panel()->ExposureSlider()->SetPos(pos);
        SendMessage(Panel()->GetSafeHwnd(), WM_SKINSLIDER_MOVED, CCameraControlPanel::IDC_EXPOSURE, pos);
    }
    // Manual exposure as the user sets it: a click on the Main Control panel's Auto
    // Exposure check when it is on.
    void SwitchToManual()
    {
        CSkinButton* autoExposure = Panel()->Button(CCameraControlPanel::IDC_AUTO_EXPOSURE);
        ASSERT_NE(autoExposure, nullptr);
        if (autoExposure->GetCheck()) QTest::mouseClick(autoExposure, Qt::LeftButton);
        PumpEvents();
        ASSERT_EQ(Param().aeState, 0);
    }
    // The camera's exposure once a time the panel sent has reached it (types 11 to
    // 13 apply 200 ms after the last slider step).
    static std::int64_t ExposureReaching(std::int64_t expected)
    {
        WaitUntil([&] { return Param().exposureTime == expected; });
        return Param().exposureTime;
    }
    // Mean grey of the live picture, the middle of three readings on consecutive
    // presented frames after `settle` frames have passed (one frame caught while
    // the machine is loaded does not decide).
    double MeanAfterFrames(int settle)
    {
        CLiveDrawSurface* surface = Preview()->DrawSurface();
        const long start = surface->PresentedCount();
        EXPECT_TRUE(WaitUntil([&] { return surface->PresentedCount() >= start + settle; }));
        std::vector<double> means;
        for (int i = 0; i < 3; ++i) {
            const long shown = surface->PresentedCount();
            EXPECT_TRUE(WaitUntil([&] { return surface->PresentedCount() > shown; }));
            PumpEvents(10);
            means.push_back(MeanGrey(Grab(surface)));
        }
        std::sort(means.begin(), means.end());
        return means[1];
    }
};

TEST_F(FamilyRoadTest, FirstPictureUnderAutoExposureIsUsableWithinAFewFrames)
{
    for (const Camera& camera : kEveryFamily) {
        SCOPED_TRACE(camera.family);
        Open(camera);
        // A first start of this camera in a fresh installation: its kept parameters
        // go into the camera as they are.
        CreateSettings()->remove(QStringLiteral("Camera"));
        Play();
        CSkinButton* autoExposure = Panel()->Button(CCameraControlPanel::IDC_AUTO_EXPOSURE);
        if (!autoExposure->GetCheck()) QTest::mouseClick(autoExposure, Qt::LeftButton);
        PumpEvents();
        ASSERT_EQ(Param().aeState, 1);
        // Auto exposure moves a step per frame: a dozen frames settle it.
        const double mean = MeanAfterFrames(12);
        std::printf("[ auto exposure ] %s (%s): mean grey %.1f after 12 frames\n", camera.family, camera.cameras,
                    mean);
        // Clear of black and of the white (255) of an exposure run to its longest.
        EXPECT_GE(mean, 30.0) << "not dark";
        EXPECT_LE(mean, 240.0) << "not white";
    }
    Close();
}

TEST_F(FamilyRoadTest, ExposureSliderEntryAndReadOutWorkOnEveryFamily)
{
    for (const Camera& camera : kEveryFamily) {
        SCOPED_TRACE(camera.family);
        std::printf("[ exposure ] %s (%s)\n", camera.family, camera.cameras);
        Open(camera);
        Play();
        SwitchToManual();
        Page()->Section(ICapturePageHost::SECTION_EXPOSURE)->SetExpanded(TRUE);
        PumpEvents(20);
        CCameraControlPanel* main = Panel();
        CExposurePanel* exposure = Exposure();
        ASSERT_NE(exposure, nullptr);
        CSkinSlider* slider = main->ExposureSlider();
        ASSERT_TRUE(slider->isVisible());
        ASSERT_TRUE(slider->isEnabled());
        const ExposureRange scale = ExposureRangeOf(Mgr(), Info());

        // The slider spans the camera's exposures: at least a second, in steps of
        // at most a millisecond.
        EXPECT_GE(scale.ToMicroseconds(slider->GetRangeMax()), 1000000);
        EXPECT_LE(scale.ToMicroseconds(2) - scale.ToMicroseconds(1), 1000);

        // Typing 30 ms into the Exposure panel's entry: the camera, the slider and
        // the read-out take it.
        CDurationEditUs* entry = exposure->Duration();
        ASSERT_TRUE(entry->isEnabled());
        for (int field : {0, 1}) ASSERT_EQ(entry->Field(field)->text(), QStringLiteral("0")) << "33 ms to start";
        for (const auto& [field, typed] : {std::pair{3, "0"}, std::pair{2, "30"}}) TypeIntoField(entry, field, typed);
        PumpEvents(20);
        EXPECT_EQ(ExposureReaching(30000), 30000) << "the typed time reached the camera";
        EXPECT_EQ(entry->GetValue(), 30000u) << "the entry keeps it";
        EXPECT_EQ(main->ExposureReadout()->text(), QStringLiteral("00:00:030.0"));
        EXPECT_EQ(slider->GetPos(), scale.ToPosition(30000));

        // A click on the slider's channel a fifth along (three fifths on a scale
        // over the decades, where a fifth is below 30 ms): the thumb jumps there
        // and the camera takes the time of that position.
        const QPoint fifth(slider->width() * (scale.logarithmic ? 3 : 1) / 5, slider->height() / 2);
        QTest::mouseClick(slider, Qt::LeftButton, {}, fifth);
        PumpEvents(20);
        const int clicked = slider->GetPos();
        EXPECT_EQ(clicked, slider->PixelToPos(fifth.x()));
        EXPECT_GT(clicked, scale.ToPosition(30000)) << "the thumb moved up from 30 ms";
        const std::int64_t clickedUs = scale.ToMicroseconds(clicked);
        EXPECT_EQ(ExposureReaching(clickedUs), clickedUs);
        EXPECT_EQ(main->ExposureReadout()->text(), ExposureReadoutText(clickedUs));
        EXPECT_EQ(entry->GetValue(), std::uint64_t(clickedUs)) << "the Exposure panel follows";

        // Dragging the thumb back to a tenth: thumb, camera and read-out follow.
        const QPoint thumb(slider->PosToPixel(clicked), slider->height() / 2);
        const QPoint tenth(slider->width() / 10, slider->height() / 2);
        QTest::mousePress(slider, Qt::LeftButton, {}, thumb);
        QTest::mouseMove(slider, (thumb + tenth) / 2);
        QTest::mouseMove(slider, tenth);
        QTest::mouseRelease(slider, Qt::LeftButton, {}, tenth);
        PumpEvents(20);
        const int dragged = slider->GetPos();
        EXPECT_LT(dragged, clicked) << "the thumb followed the drag";
        EXPECT_GT(dragged, 1) << "not to the minimum";
        const std::int64_t draggedUs = scale.ToMicroseconds(dragged);
        EXPECT_EQ(ExposureReaching(draggedUs), draggedUs);
        EXPECT_GE(draggedUs, 1000) << "a usable exposure, not microseconds";
        EXPECT_EQ(main->ExposureReadout()->text(), ExposureReadoutText(draggedUs));
    }
    Close();
}

// The driver cameras with exposures up to tens of seconds: every pixel of the Main
// Control panel's slider, as the user puts the thumb there, against the exposure
// the camera takes. Short exposures are reachable in steps as fine as a linear
// slider of a two-second camera gives (about 12 ms a pixel), the whole range stays.
TEST_F(FamilyRoadTest, LongRangeDriverSlidersReachShortExposures)
{
    struct Case {
        Camera camera;
        std::int64_t longestUs;
    } cases[] = {
        {{"usb:11", "driver type 11"}, 64800000},
        {{"usb:12", "driver type 12"}, 27000000},
        {{"usb:13", "driver type 13"}, 37800000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.camera.family);
        Open(c.camera);
        Play();
        SwitchToManual();
        CCameraControlPanel* main = Panel();
        CSkinSlider* slider = main->ExposureSlider();
        ASSERT_TRUE(slider->isEnabled());
        std::vector<std::int64_t> taken; // per pixel
        int previousPos = -1;
        for (int x = 0; x < slider->width(); ++x) {
            const int pos = slider->PixelToPos(x);
            if (pos == previousPos) {
                taken.push_back(taken.back());
                continue;
            }
            previousPos = pos;
            slider->SetPos(pos);
            SendMessage(main->GetSafeHwnd(), WM_SKINSLIDER_MOVED, CCameraControlPanel::IDC_EXPOSURE, pos);
            taken.push_back(Param().exposureTime);
        }
        ASSERT_FALSE(taken.empty());
        EXPECT_LE(taken.front(), 2000) << "the left end is the shortest exposure";
        EXPECT_EQ(taken.back(), c.longestUs) << "the right end is the camera's longest";
        int shortPixels = 0;
        std::int64_t widestStep = 0;
        for (size_t i = 1; i < taken.size(); ++i) {
            EXPECT_GE(taken[i], taken[i - 1]) << "pixel " << i;
            if (taken[i - 1] >= 10000 && taken[i] <= 200000) {
                ++shortPixels;
                widestStep = std::max(widestStep, taken[i] - taken[i - 1]);
            }
        }
        EXPECT_GE(shortPixels, 20) << "pixels between 10 and 200 ms";
        EXPECT_LE(widestStep, 15000) << "the widest step between 10 and 200 ms";

        // The read-out shows the time the camera took, and the thumb stays where
        // the user put it: a time set in the entry comes back to its pixel.
        const int hundred = static_cast<int>(std::find_if(taken.begin(), taken.end(),
                                                          [](std::int64_t us) { return us >= 100000; }) -
                                             taken.begin());
        const int pos = slider->PixelToPos(hundred);
        slider->SetPos(pos);
        SendMessage(main->GetSafeHwnd(), WM_SKINSLIDER_MOVED, CCameraControlPanel::IDC_EXPOSURE, pos);
        const std::int64_t us = ExposureReaching(taken[static_cast<size_t>(hundred)]);
        EXPECT_EQ(main->ExposureReadout()->text(), ExposureReadoutText(us));
        EXPECT_LT(us, 120000);
        EXPECT_LE(std::abs(Exposure()->Slider(CExposurePanel::IDC_EXPOSURE)->GetPos() - pos), 1)
            << "the Exposure panel follows";
    }
    Close();
}

// The slider at its right end starts the camera's longest exposure; the thumb back
// at 33 ms: the live picture moves again within about a frame of the new time, not
// after the long exposure has run out (over a minute on driver type 11). Waited
// for up to 30 s, well short of every camera's longest exposure of more than 30 s,
// and long for frames of 33 ms.
TEST_F(FamilyRoadTest, AShorterExposureTakesEffectRightAfterALongOne)
{
    const struct {
        Camera camera;
        std::int64_t longestUs; // the slider's right end
    } cases[] = {
        {kEveryFamily[0], 0}, {kEveryFamily[1], 0}, {kEveryFamily[2], 0}, {kEveryFamily[3], 0},
        {kEveryFamily[4], 0}, {kEveryFamily[5], 64800000}, {{"usb:13", "driver type 13"}, 37800000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.camera.family);
        PlayManually(c.camera);
        ASSERT_TRUE(Panel()->ExposureSlider()->isEnabled());
        CLiveDrawSurface* surface = Preview()->DrawSurface();
        MoveExposureSlider(Panel()->ExposureSlider()->GetRangeMax());
        const std::int64_t longest = ExposureReaching(c.longestUs ? c.longestUs : Param().exposureTime);
        if (c.longestUs) {
            EXPECT_EQ(longest, c.longestUs);
        }
        std::printf("[ long then short ] %s (%s): longest %lld us\n", c.camera.family, c.camera.cameras,
                    static_cast<long long>(longest));
        // Into the long exposure: the frame the change brought is shown.
        const long before = surface->PresentedCount();
        EXPECT_TRUE(WaitUntil([&] { return surface->PresentedCount() > before; }, 60000));
        PumpEvents(300);

        const ExposureRange scale = ExposureRangeOf(Mgr(), Info());
        MoveExposureSlider(scale.ToPosition(33000));
        QElapsedTimer clock;
        clock.start();
        const std::int64_t shortUs = scale.ToMicroseconds(scale.ToPosition(33000));
        EXPECT_EQ(ExposureReaching(shortUs), shortUs);
        EXPECT_EQ(Panel()->ExposureReadout()->text(), ExposureReadoutText(shortUs));
        const long shown = surface->PresentedCount();
        const bool moving = WaitUntil([&] { return surface->PresentedCount() >= shown + 3; }, 30000);
        std::printf("[ long then short ] %s: %ld frames %lld ms after the change\n", c.camera.cameras,
                    surface->PresentedCount() - shown, static_cast<long long>(clock.elapsed()));
        EXPECT_TRUE(moving) << "three new frames within 30 s of the change to " << shortUs << " us";
    }
    Close();
}

// The grey driver camera's long exposure (Extend), whose shortest time is 1 ms: the
// milliseconds field takes 0 above the first second, by a step and typed, and
// what the entry shows is what Update gives the camera.
TEST_F(FamilyRoadTest, LongExposureEntryShowsTheTimeTheCameraGets)
{
    Open({"usb:7", "driver type 7 (CCD)"});
    Play();
    SwitchToManual();
    Page()->Section(ICapturePageHost::SECTION_EXPOSURE)->SetExpanded(TRUE);
    PumpEvents(20);
    CExposurePanel* exposure = Exposure();
    ASSERT_NE(exposure, nullptr);
    CSkinButton* extend = exposure->Button(CExposurePanel::IDC_EXTEND);
    ASSERT_TRUE(extend->isEnabled());
    QTest::mouseClick(extend, Qt::LeftButton);
    PumpEvents(20);
    ASSERT_EQ(Mgr().longExposure, 1);
    CDurationEditUs* entry = exposure->Duration();
    const auto type = [&](int field, const char* digits) {
        TypeIntoField(entry, field, digits);
        PumpEvents(10);
    };
    const auto update = [&] {
        QTest::mouseClick(exposure->Button(CExposurePanel::IDC_UPDATE), Qt::LeftButton);
        PumpEvents(20);
    };
    // 1.001 s, then one step down of the milliseconds.
    type(0, "0");
    type(3, "0");
    type(1, "1");
    type(2, "1");
    ASSERT_EQ(entry->Shown(), QStringLiteral("0:1:1:0"));
    entry->DownButton(2)->OnTimer(CRepeatButton::kRepeatTimer);
    PumpEvents(10);
    EXPECT_EQ(entry->Shown(), QStringLiteral("0:1:0:0"));
    update();
    EXPECT_EQ(Param().exposureTime, 1000000) << "the camera gets the time shown";
    EXPECT_EQ(entry->Shown(), QStringLiteral("0:1:0:0"));
    // 1.005 s, then 0 typed into the milliseconds.
    type(2, "5");
    type(2, "0");
    EXPECT_EQ(entry->Shown(), QStringLiteral("0:1:0:0")) << "0 taken above the first second";
    update();
    EXPECT_EQ(Param().exposureTime, 1000000);
    Close();
}

TEST_F(FamilyRoadTest, ParameterTeamsKeepTheirValuesAcrossARestart)
{
    struct Case {
        Camera camera;
        int teamGain, laterGain;
    } const cases[] = {
        {kEveryFamily[0], 88, 5},
        {kEveryFamily[2], 48, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.camera.family);
        std::printf("[ teams ] %s (%s)\n", c.camera.family, c.camera.cameras);
        Open(c.camera);
        Play();
        SwitchToManual();
        SetGain(c.teamGain);
        TeamCommand(QStringLiteral("Gain team"), CParamTeamPanel::IDC_SAVE);
        ASSERT_EQ(testsupport::Ui().MessageTexts().value(testsupport::Ui().MessageTexts().size() - 1),
                  QStringLiteral("Save parameter successed!"));
        SetGain(c.laterGain);

        // The program and the simulated camera gone and back: only what the camera
        // and the settings keep remains.
        Close();
        Attach(c.camera);
        MakeFrame();
        Play();
        ASSERT_NE(Param().analogGain, c.teamGain) << "a camera that starts elsewhere";
        TeamCommand(QStringLiteral("Gain team"), CParamTeamPanel::IDC_LOAD);
        EXPECT_EQ(Param().analogGain, c.teamGain) << "the team's gain came back from the camera";
        EXPECT_EQ(Exposure()->Slider(CExposurePanel::IDC_GAIN)->GetPos(), c.teamGain) << "and shows";
        Close();
    }
}

// One program session over a camera (its stdout); with a gain, the session sets it
// before the program ends.
QString RunSession(const char* cameras, const QStringList& arguments)
{
    QProcess session;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LUMIQO_SIM_CAMERAS"), QString::fromLatin1(cameras));
    session.setProcessEnvironment(environment);
    session.start(QStringLiteral(LUMIQO_SESSION_PROBE), arguments);
    // The HD models' large frames come slowly on a loaded machine: the session waits
    // for its frames and for its still up to its own ceiling each.
    const bool ended = session.waitForFinished(3 * kProgramWaitMs);
    if (!ended) session.kill(), session.waitForFinished();
    const QString out = QString::fromUtf8(session.readAllStandardOutput());
    const QString said = QString::fromUtf8(session.readAllStandardError());
    EXPECT_TRUE(ended) << "the session still runs; it said: " << out.toStdString() << said.toStdString();
    EXPECT_EQ(session.exitCode(), 0) << said.toStdString() << out.toStdString();
    return out;
}

TEST_F(FamilyRoadTest, TheProgramComesBackWithTheGainsItHadAtExit)
{
    struct Case {
        Camera camera;
        int gain;
    } const cases[] = {{kEveryFamily[0], 77}, {kEveryFamily[1], 9}, {kEveryFamily[2], 36}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.camera.family);
        std::printf("[ restart ] %s (%s)\n", c.camera.family, c.camera.cameras);
        const QString first = RunSession(c.camera.cameras, {QString::number(c.gain)});
        ASSERT_TRUE(first.contains(QStringLiteral("set gain %1").arg(c.gain))) << first.toStdString();
        ASSERT_FALSE(first.contains(QStringLiteral("started with gain %1").arg(c.gain))) << first.toStdString();
        const QString second = RunSession(c.camera.cameras, {});
        EXPECT_TRUE(second.contains(QStringLiteral("started with gain %1").arg(c.gain))) << second.toStdString();
    }
}

// In a fresh installation every camera starts with its model's channel gains (the
// Colour Control panel shows them as multiples of 64: 97, 64, 59 are 1.52, 1.00,
// 0.92), every camera of a model alike, and the grey specimen looks grey in the
// live picture and in the first still F9 saves, which looks as the live picture
// does. A grey camera has no gains to show; a Pendric camera balances itself.
TEST_F(FamilyRoadTest, EveryCameraStartsWithItsModelsColours)
{
    const struct {
        Camera camera;
        int cameras;
        const char* gains[3]; // red, green, blue read-outs; null: not shown
    } cases[] = {
        {{"sensilo:5", "Sensilo model 5"}, 1, {"1.52", "1.00", "0.92"}},
        {{"sensilo:16,sensilo:16", "Sensilo model 16, twice"}, 2, {"1.52", "1.00", "0.92"}},
        {{"pendric:27", "Pendric model 27 (HD)"}, 1, {}},
        {{"usb:1", "driver type 1 (CMOS)"}, 1, {"1.06", "1.00", "1.19"}},
        {{"usb:3", "driver type 3 (CMOS, 132/64/82)"}, 1, {"2.06", "1.00", "1.28"}},
        {{"usb:5", "driver type 5 (CMOS)"}, 1, {"1.52", "1.00", "0.92"}},
        {{"usb:7", "driver type 7 (CCD, grey)"}, 1, {}},
        {{"usb:9", "driver type 9 (CCD)"}, 1, {"1.50", "1.00", "1.25"}},
        {{"usb:11", "driver type 11 (CMOS, delayed apply)"}, 1, {"1.00", "1.00", "1.08"}},
        {{"usb:13", "driver type 13 (CMOS)"}, 1, {"1.00", "1.00", "1.08"}},
        {{"usb:20", "driver type 20 (CMOS)"}, 1, {"1.06", "1.00", "1.19"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.camera.family);
        std::printf("[ start colours ] %s (%s)\n", c.camera.family, c.camera.cameras);
        Open(c.camera);
        CreateSettings()->remove(QStringLiteral("Camera")); // a fresh installation
        const QString folder = TempRoot() + QStringLiteral("/start-colours/") +
                               QString::fromLatin1(c.camera.cameras).remove(u':').replace(u',', u'-') +
                               QStringLiteral("/");
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        for (int camera = 0; camera < c.cameras; ++camera) {
            SCOPED_TRACE(camera);
            if (camera > 0) {
                Panel()->OnPlay(); // Stop: the camera list is free
                frame->CaptionBar()->CameraCombo()->SetCurSel(camera);
                SendMessage(frame->CaptionBar()->GetSafeHwnd(), WM_SKINCOMBO_SELCHANGE, CCaptionBar::IDC_CAMERA_COMBO,
                            0);
            }
            Play();
            PumpEvents(20);
            auto* colour = dynamic_cast<CColorControlPanel*>(Page()->Panels().colorControl.window);
            ASSERT_NE(colour, nullptr);
            const int readouts[3] = {CColorControlPanel::IDC_RED_VALUE, CColorControlPanel::IDC_GREEN_VALUE,
                                     CColorControlPanel::IDC_BLUE_VALUE};
            for (int k = 0; k < 3; ++k) {
                if (c.gains[k]) {
                    EXPECT_EQ(colour->ReadoutText(readouts[k]).trimmed(), QString::fromLatin1(c.gains[k]))
                        << "channel " << k;
                }
            }
            MeanAfterFrames(3);
            const std::array<double, 3> live = testsupport::MeanRgb(Grab(Preview()->DrawSurface()));
            std::printf("[ start colours ] camera %d: live red %.0f green %.0f blue %.0f\n", camera + 1, live[0],
                        live[1], live[2]);
            EXPECT_NEAR(live[0], live[1], 12.0) << "live red as green";
            EXPECT_NEAR(live[2], live[1], 12.0) << "live blue as green";

            // The first still, as JPEG, with the button the user presses.
            const QString path = CaptureJpeg(folder, QStringLiteral("first%1").arg(camera + 1));
            ASSERT_FALSE(path.isEmpty()) << "no still written";
            const std::array<double, 3> still = testsupport::MeanRgb(QImage(path));
            std::printf("[ start colours ] camera %d: still red %.0f green %.0f blue %.0f\n", camera + 1, still[0],
                        still[1], still[2]);
            EXPECT_NEAR(still[0], still[1], 12.0) << "still red as green";
            EXPECT_NEAR(still[2], still[1], 12.0) << "still blue as green";
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(still[k], live[k], 20.0) << "channel " << k << " as live";
        }
        // The first camera chosen again: the library keeps the list's choice.
        Close();
        OscuChoiceCamera(0);
    }
}

// A driver camera balances on frames of its own: the white balance wizard succeeds
// even when the live picture was stopped while the wizard was open.
TEST_F(FamilyRoadTest, WhiteBalanceWizardSucceedsOnADriverCameraAfterThePreviewStopped)
{
    Open({"usb:1", "driver type 1 (CMOS)"});
    Play();
    Panel()->OnWbWizard();
    auto* wizard = qobject_cast<CWhiteBalanceWizardDlg*>(Panel()->Wizard());
    ASSERT_NE(wizard, nullptr);
    wizard->OnOK(); // defaults with auto exposure
    wizard->OnOK(); // the microscope is ready
    Panel()->OnPlay(); // Stop
    ASSERT_FALSE(Playing());
    wizard->OnOK();
    EXPECT_EQ(wizard->Text(), QStringLiteral("White balance succeeded."));
    EXPECT_EQ(wizard->Step(), CWhiteBalanceWizardDlg::STEP_DONE);
    wizard->OnOK();
    EXPECT_TRUE(WaitUntil([&] { return Panel()->Wizard() == nullptr; }));
    Close();
}

// Models 33 and 34 balance their colours inside the camera while the live picture's
// levels follow auto exposure. On a fresh start and after a restart the live
// picture settles and stays (no flicker of colour or brightness), and the still F9
// saves looks as the live picture does.
TEST_F(FamilyRoadTest, HdModelsShowASteadyPictureThatTheStillMatches)
{
    for (const Camera& camera : {Camera{"sensilo:33", "Sensilo model 33 (HD)"}, Camera{"sensilo:34", "Sensilo model 34 (HD)"}}) {
        SCOPED_TRACE(camera.family);
        Open(camera);
        CreateSettings()->remove(QStringLiteral("Camera")); // a fresh installation
        const QString folder = TempRoot() + QStringLiteral("/hd/") + QString::fromLatin1(camera.cameras).remove(u':') +
                               QStringLiteral("/");
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const char* start : {"fresh start", "restart"}) {
            SCOPED_TRACE(start);
            if (std::strcmp(start, "restart") == 0) {
                Close();
                Attach(camera);
                MakeFrame();
            }
            Play();
            MeanAfterFrames(10);
            // Ten readings over about four seconds.
            std::array<double, 3> low{255, 255, 255}, high{0, 0, 0}, live{};
            for (int i = 0; i < 10; ++i) {
                PumpEvents(400);
                live = testsupport::MeanRgb(Grab(Preview()->DrawSurface()));
                for (int k = 0; k < 3; ++k) {
                    low[k] = std::min(low[k], live[k]);
                    high[k] = std::max(high[k], live[k]);
                }
            }
            std::printf("[ hd start ] %s, %s: live red %.0f-%.0f green %.0f-%.0f blue %.0f-%.0f\n", camera.cameras, start,
                        low[0], high[0], low[1], high[1], low[2], high[2]);
            for (int k = 0; k < 3; ++k) EXPECT_LE(high[k] - low[k], 8.0) << "channel " << k << " is steady";
            EXPECT_LE((live[0] + live[1] + live[2]) / 3, 235.0) << "not blown out";

            auto* fileSave = dynamic_cast<CCaptureSavePanel*>(Page()->Panels().fileSave.window);
            auto* preview = dynamic_cast<CPreviewControlPanel*>(Page()->Panels().previewControl.window);
            ASSERT_NE(fileSave, nullptr);
            ASSERT_NE(preview, nullptr);
            fileSave->FormatCombo()->SetCurSel(1); // .jpg
            fileSave->OnFormatChange();
            fileSave->PathEdit()->setText(folder);
            const QString name = QString::fromLatin1(start).remove(u' ');
            fileSave->FileNameEdit()->setText(name);
            ASSERT_TRUE(WaitUntil([&] { return preview->CaptureButton()->isEnabled(); }));
            QTest::mouseClick(preview->CaptureButton(), Qt::LeftButton);
            const QString path = folder + name + QStringLiteral(".jpg");
            ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(path) && !Mgr().capturing; })) << path.toStdString();
            PumpEvents(50);
            const std::array<double, 3> still = testsupport::MeanRgb(QImage(path));
            std::printf("[ hd start ] %s, %s: still red %.0f green %.0f blue %.0f\n", camera.cameras, start, still[0],
                        still[1], still[2]);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(still[k], live[k], 16.0) << "channel " << k << " as live";
        }
    }
    Close();
}

// The dye the user picked on the Fluorescence Mode panel, with Apply ticked, comes
// back with its name, colour and Apply after the program is closed and started
// again, and after a switch to another camera and back. Model 30 keeps its
// settings under the key of unknown models; dyes from the start, the middle and
// the end of the catalogue's order.
TEST_F(FamilyRoadTest, TheChosenDyeComesBackAfterARestartAndACameraSwitch)
{
    const struct {
        const char* name;
        int nameIndex; // place in the catalogue's key order
        const char* colour;
    } dyes[] = {
        {"1 5 IAEDANS", 0, "RGB(000,214,255)"},
        {"Alexa 488", 30, "RGB(032,255,000)"},
        {"DAPI", 105, "RGB(000,107,255)"},
        {"TRITC", 315, "RGB(255,039,000)"},
        {"YOYO-3", 328, nullptr},
    };
    const Camera both{"sensilo:30,sensilo:14", "Sensilo models 30 and 14"};
    CFluoModePanel* fluo = nullptr;
    const auto reopen = [&] {
        MakeFrame();
        Play();
        fluo = dynamic_cast<CFluoModePanel*>(Page()->Panels().fluoMode.window);
        ASSERT_NE(fluo, nullptr);
    };
    const auto chooseCamera = [&](int index) {
        Panel()->OnPlay(); // Stop: the camera list is free
        ASSERT_FALSE(Playing());
        frame->CaptionBar()->CameraCombo()->SetCurSel(index);
        SendMessage(frame->CaptionBar()->GetSafeHwnd(), WM_SKINCOMBO_SELCHANGE, CCaptionBar::IDC_CAMERA_COMBO, 0);
        Play();
        ASSERT_EQ(Info().modelId, index == 0 ? CAMERA_MODEL_30 : CAMERA_MODEL_14);
    };
    struct Seen {
        QString name, colour;
        bool apply;
        FluorescenceDyeSetting library;
    };
    const auto seen = [&] {
        return Seen{fluo->DyeList()->currentText(), fluo->ControlText(IDC_DYE_CURRENT_TEXT),
                    qobject_cast<CSkinButton*>(fluo->GetDlgItem(CFluoModePanel::IDC_APPLY))->GetCheck() != 0,
                    Mgr().dye};
    };
    for (const auto& dye : dyes) {
        SCOPED_TRACE(dye.name);
        std::printf("[ dye ] %s on %s\n", dye.name, both.cameras);
        Open(both);
        Play();
        fluo = dynamic_cast<CFluoModePanel*>(Page()->Panels().fluoMode.window);
        ASSERT_NE(fluo, nullptr);
        ASSERT_EQ(Info().modelId, CAMERA_MODEL_30);
        // Picked in the list, Apply ticked.
        const int index = fluo->DyeList()->findText(QString::fromLatin1(dye.name));
        ASSERT_EQ(index, dye.nameIndex);
        fluo->DyeList()->SetCurSel(index);
        SendMessage(fluo->GetSafeHwnd(), WM_SKINCOMBO_SELCHANGE, IDC_DYE_LIST, 0);
        if (!fluo->DyeSetting().applyDye) {
            QWidget* apply = fluo->GetDlgItem(CFluoModePanel::IDC_APPLY);
            QTest::mouseClick(apply, Qt::LeftButton, {}, apply->rect().center());
        }
        const Seen picked = seen();
        ASSERT_EQ(picked.name, QString::fromLatin1(dye.name));
        if (dye.colour) {
            ASSERT_EQ(picked.colour, QString::fromLatin1(dye.colour));
        }
        ASSERT_TRUE(picked.apply);
        ASSERT_EQ(picked.library.applyDye, 1);
        ASSERT_EQ(picked.library.dyeNameIndex, dye.nameIndex);

        const auto expectPicked = [&](const char* when) {
            SCOPED_TRACE(when);
            const Seen now = seen();
            EXPECT_EQ(now.name, picked.name);
            EXPECT_EQ(now.colour, picked.colour);
            EXPECT_TRUE(now.apply) << "Apply is ticked";
            EXPECT_EQ(now.library.applyDye, 1) << "the live picture is coloured";
            EXPECT_EQ(now.library.dyeNameIndex, dye.nameIndex);
            EXPECT_EQ(now.library.dyeRChannel, picked.library.dyeRChannel);
            EXPECT_EQ(now.library.dyeGChannel, picked.library.dyeGChannel);
            EXPECT_EQ(now.library.dyeBChannel, picked.library.dyeBChannel);
        };

        // The program closed and started again.
        Close();
        Attach(both);
        reopen();
        ASSERT_EQ(Info().modelId, CAMERA_MODEL_30);
        expectPicked("after a restart");

        // To the other camera and back.
        chooseCamera(1);
        chooseCamera(0);
        expectPicked("after a camera switch");
    }
    Close();
}

// Models 33 and 34 in a fresh installation, started as a program of their own, ended
// and started again: each time the live picture is steady and not blown out, and
// the still looks as the live picture does.
TEST_F(FamilyRoadTest, HdModelsComeBackSteadyAfterTheProgramRestarts)
{
    for (const char* cameras : {"sensilo:33", "sensilo:34"}) {
        SCOPED_TRACE(cameras);
        CreateSettings()->remove(QStringLiteral("Camera"));
        const QString folder = TempRoot() + QStringLiteral("/sessions/") + QString::fromLatin1(cameras).remove(u':');
        for (const char* session : {"first", "second"}) {
            SCOPED_TRACE(session);
            const QString dir = folder + u'/' + QString::fromLatin1(session);
            ASSERT_TRUE(QDir().mkpath(dir));
            const QString out = RunSession(cameras, {QStringLiteral("live"), dir});
            std::array<double, 3> low{255, 255, 255}, high{0, 0, 0}, live{}, still{-100, -100, -100};
            int readings = 0;
            for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts)) {
                const QStringList f = line.split(u' ');
                if (f.size() != 4) continue;
                std::array<double, 3> rgb{f[1].toDouble(), f[2].toDouble(), f[3].toDouble()};
                if (f[0] == QStringLiteral("still")) {
                    still = rgb;
                } else if (f[0] == QStringLiteral("live")) {
                    ++readings;
                    live = rgb;
                    for (int k = 0; k < 3; ++k) {
                        low[k] = std::min(low[k], rgb[k]);
                        high[k] = std::max(high[k], rgb[k]);
                    }
                }
            }
            std::printf("[ hd restart ] %s, %s session: live red %.0f-%.0f green %.0f-%.0f blue %.0f-%.0f, still %.0f %.0f %.0f\n",
                        cameras, session, low[0], high[0], low[1], high[1], low[2], high[2], still[0], still[1], still[2]);
            ASSERT_EQ(readings, 10) << out.toStdString();
            for (int k = 0; k < 3; ++k) EXPECT_LE(high[k] - low[k], 8.0) << "channel " << k << " is steady";
            EXPECT_LE((live[0] + live[1] + live[2]) / 3, 235.0) << "not blown out";
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(still[k], live[k], 16.0) << "channel " << k << " as live";
        }
    }
}

TEST_F(FamilyRoadTest, ResolutionChangeWhileRecordingEndsTheRecordingAsARecordingEnds)
{
    for (const Camera& camera : {kEveryFamily[0], kEveryFamily[2]}) {
        SCOPED_TRACE(camera.family);
        std::printf("[ recording ] %s (%s)\n", camera.family, camera.cameras);
        Open(camera);
        Play();
        auto* fileSave = dynamic_cast<CCaptureSavePanel*>(Page()->Panels().fileSave.window);
        ASSERT_NE(fileSave, nullptr);
        const QString folder = TempRoot() + QStringLiteral("/videos-%1/").arg(QString::fromLatin1(camera.cameras).remove(u':'));
        ASSERT_TRUE(QDir().mkpath(folder));
        fileSave->SetVideoConfigRunner([](CVideoConfigDlg& dlg) {
            dlg.OnManual(); // until the user stops it
            dlg.OnOK();
            return IDOK;
        });
        fileSave->OnRecConfig();
        fileSave->FileNameEdit()->setText(QStringLiteral("clip"));
        fileSave->PathEdit()->setText(folder);
        ShowInStrip(folder);
        CSkinButton* video = fileSave->Button(CCaptureSavePanel::IDC_VIDEO);
        QTest::mouseClick(video, Qt::LeftButton);
        ASSERT_TRUE(Mgr().capturing) << "recording";
        ASSERT_EQ(video->text(), QStringLiteral("   Stop"));
        CLiveDrawSurface* surface = Preview()->DrawSurface();
        const long shown = surface->PresentedCount();
        ASSERT_TRUE(WaitUntil([&] { return surface->PresentedCount() >= shown + 5; })) << "a few frames recorded";

        // Another preview resolution, picked in the Main Control panel.
        CSkinComboBox* resolutions = Panel()->PreviewCombo();
        ASSERT_GT(resolutions->GetCount(), 1);
        const int other = resolutions->GetCurSel() == 0 ? 1 : 0;
        resolutions->SetCurSel(other);
        SendMessage(Panel()->GetSafeHwnd(), WM_SKINCOMBO_SELCHANGE, CCameraControlPanel::IDC_PREVIEW_RES, 0);
        ASSERT_TRUE(WaitUntil([&] { return !Mgr().capturing && video->text() != QStringLiteral("   Stop"); }))
            << "the recording ended and the Video button shows it";
        PumpEvents(50);
        EXPECT_TRUE(Playing()) << "the preview runs on";
        EXPECT_EQ(Mgr().resPreview, other) << "at the new resolution";
        EXPECT_TRUE(video->isEnabled());
        const QStringList written = QDir(folder).entryList({QStringLiteral("*.avi")}, QDir::Files);
        ASSERT_EQ(written.size(), 1);
        QStringList listed;
        frame->Links().thumbnailList->GetFileList(listed);
        EXPECT_TRUE(listed.contains(folder + written.first())) << "the video reached the strip";
        EXPECT_GT(QFileInfo(folder + written.first()).size(), 10000);

        // The next click starts a new recording, as from idle.
        QTest::mouseClick(video, Qt::LeftButton);
        EXPECT_TRUE(Mgr().capturing);
        QTest::mouseClick(video, Qt::LeftButton);
        EXPECT_TRUE(WaitUntil([&] { return !Mgr().capturing; }));
        PumpEvents(50);
        Close();
    }
}

TEST_F(FamilyRoadTest, DriverType11CapturesAtItsDefaultCaptureResolutionUntilTheUserChoosesAnother)
{
    // A first start of a type-11 camera previews at "1280*1038" and captures at
    // "640*512SWBin": the resolution defaults of these cameras (capture index 2).
    Open({"usb:11", "driver type 11"}); // each test has a fresh settings store
    Play();
    EXPECT_EQ(Panel()->PreviewCombo()->currentText(), QStringLiteral("1280*1038"));
    EXPECT_EQ(Panel()->CaptureCombo()->currentText(), QStringLiteral("640*512SWBin"));

    auto* fileSave = dynamic_cast<CCaptureSavePanel*>(Page()->Panels().fileSave.window);
    auto* preview = dynamic_cast<CPreviewControlPanel*>(Page()->Panels().previewControl.window);
    ASSERT_NE(fileSave, nullptr);
    ASSERT_NE(preview, nullptr);
    const QString folder = TempRoot() + QStringLiteral("/stills/");
    ASSERT_TRUE(QDir().mkpath(folder));
    fileSave->FormatCombo()->SetCurSel(1); // .jpg
    fileSave->OnFormatChange();
    fileSave->PathEdit()->setText(folder);
    const auto captureSize = [&](const QString& name) {
        fileSave->FileNameEdit()->setText(name);
        EXPECT_TRUE(WaitUntil([&] { return preview->CaptureButton()->isEnabled(); }));
        QTest::mouseClick(preview->CaptureButton(), Qt::LeftButton);
        const QString path = folder + name + QStringLiteral(".jpg");
        EXPECT_TRUE(WaitUntil([&] { return QFileInfo::exists(path) && !Mgr().capturing; })) << path.toStdString();
        PumpEvents(50);
        return QImageReader(path).size();
    };
    EXPECT_EQ(captureSize(QStringLiteral("first")), QSize(640, 512));

    // The capture list offers the preview's size; chosen, the still has it.
    Panel()->CaptureCombo()->SetCurSel(0);
    SendMessage(Panel()->GetSafeHwnd(), WM_SKINCOMBO_SELCHANGE, CCameraControlPanel::IDC_CAPTURE_RES, 0);
    EXPECT_EQ(Panel()->CaptureCombo()->currentText(), QStringLiteral("1280*1038"));
    EXPECT_EQ(captureSize(QStringLiteral("second")), QSize(1280, 1038));
    Close();
}

} // namespace
