// The Exposure panel over the real camera library with the default simulated camera:
// the exposure controls and the camera agree, auto exposure and its lock enable the
// right controls, the channel list maps onto the library's channels, and the live
// histogram and levels act on the live picture.
#include "ExposurePanel.h"
#include "ExposureReadoutText.h"
#include "LiveRoadFixture.h"
#include "WhiteBalanceWizardDlg.h"
#include "skin/CollapsiblePanelDlg.h"

#include "app/LiveMessages.h"

#include "skin/DurationEdit.h"
#include "skin/RangeSliders.h"
#include "skin/SkinButton.h"
#include "skin/SkinComboBox.h"
#include "skin/SkinMessages.h"
#include "skin/SkinSlider.h"

#include <QTest>

#include <cmath>

using namespace testsupport;

namespace {

// The two colours the histogram test looks for in a grab of the panel. Bars are matched with a
// tolerance of 8, the ground with 0, so a change to either drawing colour has to be made here too.
const QColor kHistogramBar(0, 0, 222);
const QColor kHistogramGround(191, 191, 191);

// Mean grey of the live picture once it has settled after a change: frames already
// on their way, and repaints of the last one, still show the old picture, so it is
// read again after a few more paints until two readings agree within a level.
double SettledMean(CLiveDrawSurface* surface)
{
    // One reading: wait for three paints beyond the current count, then average a grab. The wait
    // is checked with EXPECT because ASSERT can't be used in a lambda that returns a value, so a
    // timeout is reported but the reading still goes on.
    const auto meanAfterPaints = [surface] {
        const long painted = surface->PaintedCount();
        EXPECT_TRUE(WaitUntil([&] { return surface->PaintedCount() >= painted + 3; }));
        const QImage shot = Grab(surface).convertToFormat(QImage::Format_Grayscale8);
        // Every fourth pixel of every fourth row is enough for a mean. An empty grab leaves n at 0
        // and gives 0.0 instead of a division by zero.
        double sum = 0;
        int n = 0;
        for (int y = 0; y < shot.height(); y += 4)
            for (int x = 0; x < shot.width(); x += 4, ++n) sum += qGray(shot.pixel(x, y));
        return n ? sum / n : 0.0;
    };
    double mean = meanAfterPaints();
    // Each reading is compared with the one just before it, so 100.0, 120.0, 120.4 returns 120.4.
    // After 20 further readings without agreement the last one is returned and nothing fails here,
    // leaving the caller's own comparison to decide.
    for (int i = 0; i < 20; ++i) {
        const double next = meanAfterPaints();
        if (std::abs(next - mean) < 1.0) return next;
        mean = next;
    }
    return mean;
}

// Adds to the live fixture the Exposure panel and fresh reads of the library's state. The tests
// act on the panel as its controls would, then compare what the library reports with what the
// panels show.
class ExposureRoadTest : public LiveRoadTest {
protected:
    // Gives null when the exposure section's window is not a CExposurePanel, which is why
    // StartLive and every test check the pointer.
    CExposurePanel* Exposure() const { return dynamic_cast<CExposurePanel*>(Page()->Panels().exposure.window); }
    // Takes a new copy from the library at each call. A copy kept across an action goes stale, so
    // the tests call this again after each change.
    static CameraParameter Param()
    {
        CameraParameter p;
        OscuraGetCurParameter(&p);
        return p;
    }
    static CameraMgrParameter Mgr()
    {
        CameraMgrParameter m;
        OscuraGetMgrParameter(&m);
        return m;
    }
    // The frame has to exist before its panels can be looked up and the preview started. The
    // checks in here are EXPECTs, since the function returns a value, so it may still return null
    // and each caller asserts the pointer before using it.
    CExposurePanel* StartLive()
    {
        MakeFrame();
        Panel()->OnPlay();
        EXPECT_TRUE(Playing());
        CExposurePanel* panel = Exposure();
        EXPECT_NE(panel, nullptr);
        return panel;
    }
};

TEST_F(ExposureRoadTest, SliderDurationEntryAndCameraAgree)
{
    CExposurePanel* panel = StartLive();
    ASSERT_NE(panel, nullptr);
    // The exposure slider and entry are disabled while the panel is in its automatic state, so
    // manual exposure comes first.
    panel->OnManualExposure();
    ASSERT_EQ(Param().aeState, 0);
    CSkinSlider* slider = panel->Slider(CExposurePanel::IDC_EXPOSURE);
    ASSERT_TRUE(panel->IsControlEnabled(CExposurePanel::IDC_EXPOSURE));
    ASSERT_GT(slider->GetRangeMax(), 10);

    // Converting between slider positions and microseconds depends on the kind of device and on
    // its exposure unit, so both are read from the library rather than assumed.
    const bool sdk = Mgr().isSdkDevice != 0;
    CameraInfo info;
    OscuraGetParameterInfo(&info, 1);
    const int position = slider->GetRangeMax() / 3;
    slider->SetPos(position);
    // The panel reacts to the message, not to SetPos, so the test sends it with the control's id
    // and the position.
    SendMessage(panel->GetSafeHwnd(), WM_SKINSLIDER_MOVED, CExposurePanel::IDC_EXPOSURE, position);
    const std::int64_t us = SliderToMicroseconds(position, sdk, info.exposureUnit);
    EXPECT_EQ(Param().exposureTime, us) << "the camera took the slider's time";
    EXPECT_EQ(panel->Duration()->GetValue(), std::uint64_t(us)) << "the entry shows it";
    EXPECT_EQ(Panel()->ExposureSlider()->GetPos(), position) << "the Main Control panel follows";

    // The entry drives the slider and the camera.
    const std::int64_t typed = us / 2 + 1000;
    // Half the slider's time plus 1 ms, so 300000 us becomes 151000 us. It equals the old time
    // only at 2000 us, so an entry that was ignored would be noticed.
    panel->Duration()->SetValue(std::uint64_t(typed));
    SendMessage(panel->GetSafeHwnd(), WM_DURATION_CHANGE, CExposurePanel::IDC_DURATION, 0);
    EXPECT_EQ(Param().exposureTime, typed);
    // The slider is compared by position, through the same conversion, because a typed time need
    // not fall exactly on a slider step.
    EXPECT_EQ(slider->GetPos(), MicrosecondsToSlider(typed, sdk, info.exposureUnit, slider->GetRangeMax()));

    panel->LoadFromCamera();
    EXPECT_EQ(panel->Duration()->GetValue(), std::uint64_t(typed)) << "a reload shows the camera's time";
}

TEST_F(ExposureRoadTest, ReadOutsShowTheExposureAutoExposureRuns)
{
    CExposurePanel* panel = StartLive();
    ASSERT_NE(panel, nullptr);
    panel->OnManualExposure();
    // A long manual exposure, then auto exposure takes over.
    panel->Duration()->SetValue(361000);
    SendMessage(panel->GetSafeHwnd(), WM_DURATION_CHANGE, CExposurePanel::IDC_DURATION, 0);
    // Must hold before going on: the wait further down looks for the read-out leaving this very
    // time.
    ASSERT_EQ(Param().exposureTime, 361000);
    auto* readout = Panel()->ExposureReadout();
    // 361000 us is 0 minutes, 0 seconds, 361 milliseconds and 0 tenths.
    ASSERT_EQ(readout->text(), QStringLiteral("00:00:361.0"));
    panel->OnAutoExposure();
    ASSERT_EQ(Param().aeState, 1);

    // The read-outs leave the manual time and settle with the camera.
    EXPECT_TRUE(WaitUntil([&] { return readout->text() != QStringLiteral("00:00:361.0"); }))
        << "the Main Control read-out follows auto exposure";
    // Settled: both read-outs hold still over 700 ms of frames.
    QString shown, entry;
    // Each try notes both texts, lets 700 ms of events run and compares. The texts are captured by
    // reference, so shown and entry keep the last sample taken under auto exposure for the checks
    // after the switch to manual.
    const bool settled = WaitUntil([&] {
        shown = readout->text();
        entry = panel->Duration()->Shown();
        PumpEvents(700);
        return readout->text() == shown && panel->Duration()->Shown() == entry;
    });
    EXPECT_TRUE(settled) << "the read-outs still move: Main Control " << readout->text().toStdString()
                         << ", the Exposure panel " << panel->Duration()->Shown().toStdString();
    // Switching auto exposure off reads the exposure in use back from the camera.
    panel->OnManualExposure();
    // Read only after the switch to manual, when the exposure stands still. Read earlier, it could
    // differ from the texts noted above by a step of auto exposure.
    const std::int64_t inUse = Param().exposureTime;
    EXPECT_NE(inUse, 361000) << "auto exposure changed the exposure";
    EXPECT_EQ(shown, ExposureReadoutText(inUse)) << "Main Control showed it while auto exposure ran";
    // The entry joins its four fields without padding and keeps whole microseconds. 33450 us is
    // "0:0:33:450" here but "00:00:033.4" on the Main Control read-out.
    const QString parts = QStringLiteral("%1:%2:%3:%4")
                              .arg(inUse / 60000000)
                              .arg(inUse / 1000000 % 60)
                              .arg(inUse / 1000 % 1000)
                              .arg(inUse % 1000);
    EXPECT_EQ(entry, parts) << "the Exposure panel showed it while auto exposure ran";
}

TEST_F(ExposureRoadTest, AutoManualAndLockEnableTheirControls)
{
    CExposurePanel* panel = StartLive();
    ASSERT_NE(panel, nullptr);
    auto* lock = qobject_cast<CSkinButton*>(panel->Control(CExposurePanel::IDC_AE_LOCK));
    // The steps run in order on one panel, each starting from the state the last one left, so they
    // can't be reordered freely: the lock is switched on from Auto and off again before Manual.
    struct Step {
        const char* what;
        std::function<void()> act;
        int aeState, aeLock;
        // Whether the panel counts as automatic, which is not the same as aeState: with the lock
        // on, aeState is 0 but the panel stays automatic and its exposure controls stay disabled.
        bool automatic;
    } steps[] = {
        {"Auto", [&] { panel->OnAutoExposure(); }, 1, 0, true},
        {"lock on", [&] { lock->SetCheck(1); panel->OnAeLock(); }, 0, 1, true},
        {"lock off", [&] { lock->SetCheck(0); panel->OnAeLock(); }, 1, 0, true},
        {"Manual", [&] { panel->OnManualExposure(); }, 0, 0, false},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(Param().aeState, s.aeState) << s.what;
        EXPECT_EQ(Mgr().aeLock, s.aeLock) << s.what;
        // These three follow manual exposure, while the target and the lock below follow the
        // automatic state, so the two groups are never enabled together.
        for (int id : {CExposurePanel::IDC_EXPOSURE, CExposurePanel::IDC_DURATION, CExposurePanel::IDC_EXPOSURE_LABEL})
            EXPECT_EQ(panel->IsControlEnabled(id), !s.automatic) << s.what << " control " << id;
        EXPECT_EQ(panel->IsControlEnabled(CExposurePanel::IDC_AE_TARGET), s.automatic) << s.what;
        EXPECT_EQ(panel->IsControlEnabled(CExposurePanel::IDC_AE_LOCK), s.automatic) << s.what;
        EXPECT_EQ(qobject_cast<CSkinButton*>(panel->Control(CExposurePanel::IDC_AUTO_EXPOSURE))->GetCheck(),
                  s.automatic ? 1 : 0)
            << s.what;
    }
}

TEST_F(ExposureRoadTest, ChannelListMapsOntoTheLibrarysChannels)
{
    CExposurePanel* panel = StartLive();
    ASSERT_NE(panel, nullptr);
    CSkinComboBox* combo = panel->ChannelCombo();
    ASSERT_EQ(combo->GetCount(), 4) << "the simulated camera is a colour camera";
    // Entry 0 stands for library channel 3, and entries 1 to 3 for channels 0 to 2. Entry 0 comes
    // last so that choosing it is a real change from entry 3.
    for (const auto& [entry, channel] : {std::pair{1, 0}, std::pair{2, 1}, std::pair{3, 2}, std::pair{0, 3}}) {
        combo->SetCurSel(entry);
        SendMessage(panel->GetSafeHwnd(), WM_SKINCOMBO_SELCHANGE, CExposurePanel::IDC_CHANNEL, 0);
        EXPECT_EQ(Mgr().showChannel, channel) << "entry " << entry;
        EXPECT_EQ(combo->GetCurSel(), entry);
    }
}

TEST_F(ExposureRoadTest, HistogramShowsTheLivePictureAfterALevelsRefresh)
{
    CExposurePanel* panel = StartLive();
    ASSERT_NE(panel, nullptr);
    Page()->Section(ICapturePageHost::SECTION_EXPOSURE)->SetExpanded(TRUE);
    const QRect area = panel->HistogramRect();
    ASSERT_FALSE(area.isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return Preview()->DrawSurface()->PaintedCount() >= 3; }));

    // The spy is set on the panel before the wait, and the grab follows a refresh message, so the
    // bars come from live frames.
    MessageSpy spy(panel->GetSafeHwnd());
    ASSERT_TRUE(spy.WaitFor(WM_LEVELS_REFRESH, 1)) << "the live preview asks for a refresh";
    PumpEvents(50);
    const QImage shot = Grab(panel);
    EXPECT_GT(CountPixelsNear(shot, kHistogramBar, 8, area), 20) << "bars of the live picture";
    EXPECT_GT(CountPixelsNear(shot, kHistogramGround, 0, area), 0) << "on the grey ground";
    // QRect::right() is the last column inside the box, hence the 1. With a panel 300 wide and
    // right() at 250, the strip starts at 251 and is 49 columns wide.
    const QRect beyond(area.right() + 1, area.top(), panel->width() - area.right() - 1, area.height());
    EXPECT_EQ(CountPixelsNear(shot, kHistogramBar, 8, beyond), 0) << "no bar beyond the box";
    // The bars and the levels slider's bar span the same columns.
    CTriThumbSlider* levels = panel->LevelsSlider();
    // The bar is a child widget, so its rectangle is mapped into the panel's coordinates, the ones
    // the grab uses.
    const QRect bar(levels->Bar()->mapTo(panel, QPoint(0, 0)), levels->Bar()->size());
    int first = -1, last = -1;
    // Finds the outermost columns holding any bar pixel. With no bars, both stay at -1.
    for (int x = area.left(); x <= area.right(); ++x)
        if (CountPixelsNear(shot, kHistogramBar, 8, QRect(x, area.top(), 1, area.height())) > 0) {
            if (first < 0) first = x;
            last = x;
        }
    EXPECT_GE(first, bar.left());
    EXPECT_LE(last, bar.right());

    // OnPlay toggles: the same call that started the preview in StartLive stops it here.
    Panel()->OnPlay(); // stop: the ground alone
    ASSERT_FALSE(Playing());
    const QImage stopped = Grab(panel);
    EXPECT_EQ(CountPixelsNear(stopped, kHistogramBar, 8, area), 0);
}

TEST_F(ExposureRoadTest, LevelsSliderSetsTheLibrarysLevels)
{
    CExposurePanel* panel = StartLive();
    ASSERT_NE(panel, nullptr);
    // The slider's scale ends at 188 where the library's ends at 255. 47 is a quarter of it: 47 *
    // 255 / 188 = 63.75, rounded to 64.
    panel->LevelsSlider()->SetLowHigh(47, 188);
    SendMessage(panel->GetSafeHwnd(), WM_TRITHUMB_MOVED, CExposurePanel::IDC_LEVELS, 0);
    const CameraMgrParameter mgr = Mgr();
    // Levels are kept per channel, so they are read at the channel shown.
    EXPECT_EQ(mgr.levelsHigh[mgr.showChannel], 255) << "188 on the slider is 255";
    EXPECT_EQ(mgr.levelsLow[mgr.showChannel], 64);
    EXPECT_EQ(qobject_cast<QLineEdit*>(panel->Control(CExposurePanel::IDC_LEVELS_HIGH))->text(), QStringLiteral("255"));

    panel->OnDefault();
    const CameraMgrParameter reset = Mgr();
    EXPECT_EQ(reset.levelsLow[reset.showChannel], 0);
    EXPECT_EQ(panel->LevelsSlider()->GetLow(), 0);
}

TEST_F(ExposureRoadTest, LevelsActOnTheLivePicture)
{
    CExposurePanel* panel = StartLive();
    ASSERT_NE(panel, nullptr);
    CLiveDrawSurface* surface = Preview()->DrawSurface();
    auto meanAfterFrames = [surface] { return SettledMean(surface); };
    const double before = meanAfterFrames();
    // White point at 64: everything above a quarter turns white.
    panel->LevelsSlider()->SetLowHigh(0, 47);
    SendMessage(panel->GetSafeHwnd(), WM_TRITHUMB_MOVED, CExposurePanel::IDC_LEVELS, 0);
    const double brighter = meanAfterFrames();
    // A margin of 20 levels is far above the one level that two settled readings may differ by.
    EXPECT_GT(brighter, before + 20) << "the live picture is stretched";
    panel->OnDefault();
    // Only a clear drop from the stretched picture is asked for, not an exact return to the first
    // mean.
    EXPECT_LT(meanAfterFrames(), brighter - 20) << "Default gives the picture back";
}

TEST_F(ExposureRoadTest, ExposureAndGainActOnTheLivePicture)
{
    CExposurePanel* panel = StartLive();
    ASSERT_NE(panel, nullptr);
    // Under auto exposure the camera would change the exposure by itself and hide the effect of
    // the moves.
    panel->OnManualExposure();
    CLiveDrawSurface* surface = Preview()->DrawSurface();
    auto mean = [surface] { return SettledMean(surface); };
    CSkinSlider* exposure = panel->Slider(CExposurePanel::IDC_EXPOSURE);
    CSkinSlider* gain = panel->Slider(CExposurePanel::IDC_GAIN);
    // Moves a slider and tells the panel, since SetPos alone does not stand for a user's move.
    auto move = [&](CSkinSlider* slider, int id, int position) {
        slider->SetPos(position);
        SendMessage(panel->GetSafeHwnd(), WM_SKINSLIDER_MOVED, id, position);
    };
    move(gain, CExposurePanel::IDC_GAIN, gain->GetRangeMin());
    // The lower bounds keep the positions usable on a short scale and the second always above the
    // first: a range of 2000 gives 40 and 250, a range of 10 gives 1 and 2.
    move(exposure, CExposurePanel::IDC_EXPOSURE, std::max(1, exposure->GetRangeMax() / 50));
    const double dark = mean();
    move(exposure, CExposurePanel::IDC_EXPOSURE, std::max(2, exposure->GetRangeMax() / 8));
    const double longer = mean();
    EXPECT_GT(longer, dark + 10) << "a longer exposure brightens the picture";
    ASSERT_TRUE(panel->IsControlEnabled(CExposurePanel::IDC_GAIN));
    ASSERT_GT(gain->GetRangeMax(), gain->GetRangeMin());
    // Back to the exposure of the dark reading before gain goes up, so that gain alone accounts
    // for the difference.
    move(exposure, CExposurePanel::IDC_EXPOSURE, std::max(1, exposure->GetRangeMax() / 50));
    move(gain, CExposurePanel::IDC_GAIN, gain->GetRangeMax());
    EXPECT_GT(mean(), dark + 10) << "so does gain";
}

TEST_F(ExposureRoadTest, WizardReachesASuccessfulWhiteBalance)
{
    CExposurePanel* panel = StartLive();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return Preview()->DrawSurface()->PaintedCount() >= 3; }));
    Panel()->OnWbWizard();
    auto* wizard = qobject_cast<CWhiteBalanceWizardDlg*>(Panel()->Wizard());
    ASSERT_NE(wizard, nullptr);
    wizard->OnOK(); // defaults with auto exposure
    CameraParameter p = Param();
    EXPECT_EQ(p.aeState, 1);
    EXPECT_EQ(Mgr().aeLock, 0);
    EXPECT_EQ(qobject_cast<CSkinButton*>(panel->Control(CExposurePanel::IDC_AUTO_EXPOSURE))->GetCheck(), 1)
        << "the page's panels were refreshed";
    wizard->OnOK();
    // A few more frames for the white balance to work on.
    const long presented = Preview()->DrawSurface()->PresentedCount();
    // Counted from the number just noted, so frames shown before the wizard's second step don't
    // count.
    ASSERT_TRUE(WaitUntil([&] { return Preview()->DrawSurface()->PresentedCount() >= presented + 3; }))
        << "frames shown since: " << Preview()->DrawSurface()->PresentedCount() - presented;
    wizard->OnOK();
    EXPECT_EQ(wizard->Text(), QStringLiteral("White balance succeeded."));
    EXPECT_EQ(wizard->Step(), CWhiteBalanceWizardDlg::STEP_DONE);
    wizard->OnOK();
    // The wizard may go away only once events have run, so its disappearance is waited for. The
    // wizard pointer must not be used after this.
    EXPECT_TRUE(WaitUntil([&] { return Panel()->Wizard() == nullptr; }));
}

} // namespace

namespace {

// 16-bit data asks the library for the slow third frame speed, which a Sensilo
// camera with two clocks does not have: the list shows the clock the camera still
// runs at, never an empty field.
TEST_F(ExposureRoadTest, SixteenBitShowsTheFrameSpeedTheCameraRunsAt)
{
    ::setenv("LUMIQO_SIM_CAMERAS", "sensilo:14", 1);
    // The simulation is rebuilt while the variable is set, and the variable is cleared straight
    // after so that it does not reach later tests. The library then has to search again, before
    // the preview starts, to find the new camera.
    sdksim::ResetAll();
    ::unsetenv("LUMIQO_SIM_CAMERAS");
    OscuReflashCamera();
    CExposurePanel* panel = StartLive();
    ASSERT_NE(panel, nullptr);
    CSkinComboBox* speed = panel->PixelClockCombo();
    ASSERT_EQ(speed->count(), 2) << "Normal and High";
    // Either speed is accepted as the starting one. What matters is that the same text is still
    // there after the switch to 16 bits.
    const QString before = speed->currentText();
    ASSERT_TRUE(before == QStringLiteral("Normal") || before == QStringLiteral("High")) << before.toStdString();
    auto* sixteen = qobject_cast<CSkinButton*>(panel->Control(CExposurePanel::IDC_16BIT));
    ASSERT_NE(sixteen, nullptr);
    ASSERT_TRUE(sixteen->isEnabled());
    // A real click, so the button's own check state and the panel's handling of it are both
    // exercised.
    QTest::mouseClick(sixteen, Qt::LeftButton);
    PumpEvents(20);
    EXPECT_NE(Param().dataWide, 0) << "16-bit data on";
    EXPECT_EQ(sixteen->GetCheck(), 1);
    EXPECT_EQ(speed->currentText(), before) << "the camera has no slower clock and keeps its own";
}

} // namespace
