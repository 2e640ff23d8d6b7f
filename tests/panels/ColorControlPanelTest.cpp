// The Color Control panel over the scripted library: enabling and ranges by camera,
// read-outs, what each slider sends, white balance, flat field and area white balance.
#include "ColorControlPanel.h"
#include "LivePreviewWnd.h"
#include "PanelsFixture.h"

#include "app/CapturePageHost.h"

#include "skin/SkinButton.h"
#include "skin/SkinMessages.h"
#include "skin/SkinSlider.h"

#include "platform/WindowRegistry.h"

#include <QTest>

using namespace testsupport;
using P = CColorControlPanel;

namespace {

// Drives the colour panel inside a real frame while a scripted library stands in for the camera. A
// test writes the camera's state into the library's shared records, then acts on the panel through
// a slider message, a mouse click or a direct handler call. It then checks the recorded library
// calls and what the panel shows. Records must be filled before the action, because the panel
// reads them while handling it, and the call log is cleared first where a test counts calls or
// relies on their position.
class ColorControlPanelTest : public PanelsTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, then the frame, since the page and the panel are both
        // reached through the frame. A failed ASSERT here keeps the test body from running with a
        // null pointer.
        PanelsTest::SetUp();
        MakeFrame();
        page = frame->CapturePageHost();
        ASSERT_NE(page, nullptr);
        panel = dynamic_cast<CColorControlPanel*>(page->Panels().colorControl.window);
        ASSERT_NE(panel, nullptr);
        // Drops messages raised while the frame was built, so that tests can compare the whole
        // message list with what their own action caused.
        testsupport::Ui().Clear();
    }
    // A running camera of a model; the page refreshes every panel.
    void Run(int model, int sensorKind = SENSOR_KIND_CMOS, int cameraType = CAMERA_TYPE_SENSILO)
    {
        RunCamera(page, model, sensorKind, cameraType);
    }
    // A click of the user (the skin check boxes toggle on the mouse).
    void Click(int id) { QTest::mouseClick(panel->Button(id), Qt::LeftButton, {}, panel->Button(id)->rect().center()); }
    bool Enabled(int id) const { return panel->GetDlgItem(id)->isEnabled(); }
    // isHidden() looks at the control's own hidden flag, so the answer does not depend on whether
    // the windows around it are on screen.
    bool Shown(int id) const { return !panel->GetDlgItem(id)->isHidden(); }
    std::pair<int, int> Range(int id) const
    {
        return {panel->Slider(id)->GetRangeMin(), panel->Slider(id)->GetRangeMax()};
    }
    // Imitates a drag: the slider is set first, then the panel is told. SetPos alone is not relied
    // on to notify the panel. The message carries the position asked for, even when it lies
    // outside the slider's range.
    void Move(int id, int position)
    {
        panel->Slider(id)->SetPos(position);
        SendMessage(panel->GetSafeHwnd(), WM_SKINSLIDER_MOVED, static_cast<WPARAM>(id), position);
    }

    // Both pointers are taken from the frame in SetUp and are not deleted here.
    ICapturePageHost* page = nullptr;
    CColorControlPanel* panel = nullptr;
};

TEST_F(ColorControlPanelTest, EnablingAndRangesFollowTheCameraAndItsModel)
{
    // Some flags stand for several controls: denoise also covers sharpness, flatField covers both
    // the compute button and the on/off switch, and lockWbShown also means that the white balance
    // button is hidden.
    struct Case {
        const char* name;
        int cameraType;
        int runState;
        int model;
        bool anyEnabled, lockWbShown, denoise, temperature, flatField;
        std::pair<int, int> gainRange, temperatureRange;
    };
    // The first two rows differ in camera and run state but expect the same disabled panel with
    // its wide default ranges. The playing rows narrow the gains to 20..238, and the temperature
    // range follows the camera only where the model has that control.
    const Case cases[] = {
        {"none", CAMERA_TYPE_NONE, RUN_STATE_STOPPED, CAMERA_MODEL_NONE, false, false, false, false, false, {0, 255}, {0, 63}},
        {"stopped", CAMERA_TYPE_SENSILO, RUN_STATE_STOPPED, CAMERA_MODEL_32, false, false, false, false, false, {0, 255}, {0, 63}},
        {"model 5", CAMERA_TYPE_SENSILO, RUN_STATE_PLAYING, CAMERA_MODEL_5, true, false, false, false, true, {20, 238}, {0, 63}},
        {"model 30", CAMERA_TYPE_SENSILO, RUN_STATE_PLAYING, CAMERA_MODEL_30, true, false, false, false, true, {20, 238}, {0, 63}},
        {"model 28", CAMERA_TYPE_SENSILO, RUN_STATE_PLAYING, CAMERA_MODEL_28, true, true, true, false, true, {20, 238}, {0, 63}},
        {"model 32", CAMERA_TYPE_SENSILO, RUN_STATE_PLAYING, CAMERA_MODEL_32, true, true, true, true, false, {20, 238}, {5, 40}},
        {"model 33", CAMERA_TYPE_SENSILO, RUN_STATE_PLAYING, CAMERA_MODEL_33, true, true, true, true, true, {20, 238}, {5, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from a fresh library state, so nothing set for the previous model can
        // enable a control in this one.
        fakeoscura::Reset();
        auto& mgr = fakeoscura::MgrParameter();
        mgr.cameraType = c.cameraType;
        mgr.isSdkDevice = 1;
        mgr.runState = static_cast<std::uint8_t>(c.runState);
        auto& info = fakeoscura::Info();
        info.modelId = c.model;
        // Flat field data is reported as ready in every row, so the switch can differ only by
        // model and run state. Model 32 keeps it disabled in spite of this.
        info.flatFieldReady = 1;
        // These limits differ from the default 0..63 at both ends, so a range of 5..40 can only
        // have come from the camera.
        info.colorTemperatureMin = 5;
        info.colorTemperatureMax = 40;
        panel->UpdateControlStates();

        for (int id : {P::IDC_GAMMA, P::IDC_CONTRAST_VALUE, P::IDC_GAIN_RED, P::IDC_WHITE_BALANCE, P::IDC_AREA_WB,
                       P::IDC_BLACK_BALANCE, P::IDC_DEFAULT})
            EXPECT_EQ(Enabled(id), c.anyEnabled) << id;
        EXPECT_EQ(panel->Slider(P::IDC_GAMMA)->IsSliderEnabled(), c.anyEnabled);
        EXPECT_EQ(Shown(P::IDC_LOCK_WB), c.lockWbShown);
        EXPECT_EQ(Shown(P::IDC_LOCK_WB_LABEL), c.lockWbShown);
        // The lock box and the white balance button exclude each other: exactly one of them is
        // shown for every row.
        EXPECT_EQ(Shown(P::IDC_WHITE_BALANCE), !c.lockWbShown);
        EXPECT_EQ(Enabled(P::IDC_DENOISE), c.denoise);
        EXPECT_EQ(Enabled(P::IDC_SHARPNESS_VALUE), c.denoise);
        EXPECT_EQ(Enabled(P::IDC_COLOR_TEMPERATURE), c.temperature);
        EXPECT_EQ(Enabled(P::IDC_FLAT_FIELDING), c.flatField);
        EXPECT_EQ(Enabled(P::IDC_FLAT_FIELD_ON), c.flatField);
        EXPECT_EQ(Range(P::IDC_GAIN_RED), c.gainRange);
        EXPECT_EQ(Range(P::IDC_COLOR_TEMPERATURE), c.temperatureRange);
        // Without a playing camera the sliders still need usable ranges, so the fallback values
        // are checked too.
        if (!c.anyEnabled) {
            EXPECT_EQ(Range(P::IDC_GAMMA), (std::pair{20, 150}));
            EXPECT_EQ(Range(P::IDC_DENOISE), (std::pair{0, 10}));
        }
    }
}

TEST_F(ColorControlPanelTest, ReadOutsShowGainsAsFactorsAndStepsAsKelvin)
{
    // A gain of 64 is factor one, so 96 / 64 gives 1.50. The leading space is part of the text.
    EXPECT_EQ(FormatChannelGain(64), QStringLiteral(" 1.00"));
    EXPECT_EQ(FormatChannelGain(96), QStringLiteral(" 1.50"));
    EXPECT_EQ(FormatChannelGain(0), QStringLiteral(" 0.00"));
    // Position 61 already reaches the top of the scale, and 62 and 63 stay there. Positions
    // outside 0..63 are held at the nearest end: -3 gives 1800 and 200 gives 10000.
    const std::pair<int, int> kelvin[] = {{0, 1800}, {31, 6500}, {61, 10000}, {62, 10000}, {63, 10000},
                                          {-3, 1800}, {64, 10000}, {200, 10000}};
    for (auto [position, k] : kelvin) EXPECT_EQ(ColorTemperatureKelvin(position), k) << position;

    // Through a refresh: the read-outs show the camera's values, even with the preview stopped.
    fakeoscura::MgrParameter().cameraType = CAMERA_TYPE_SENSILO;
    // The three gains are all different, so a read-out wired to the wrong channel would show.
    auto& param = fakeoscura::Parameter();
    param.gainR = 96;
    param.gainG = 64;
    param.gainB = 0;
    param.colorTemperature = 31;
    param.gammaValue = 77;
    page->RefreshAllPanels();
    EXPECT_EQ(panel->ReadoutText(P::IDC_RED_VALUE), QStringLiteral(" 1.50"));
    EXPECT_EQ(panel->ReadoutText(P::IDC_GREEN_VALUE), QStringLiteral(" 1.00"));
    EXPECT_EQ(panel->ReadoutText(P::IDC_BLUE_VALUE), QStringLiteral(" 0.00"));
    EXPECT_EQ(panel->ReadoutText(P::IDC_COLOR_TEMPERATURE_VALUE), QStringLiteral("6500K"));
    EXPECT_EQ(panel->ReadoutText(P::IDC_GAMMA_VALUE), QStringLiteral("77"));
}

TEST_F(ColorControlPanelTest, EachSliderSendsItsValueAndGainsLockTheWhiteBalance)
{
    Run(CAMERA_MODEL_33);
    struct Case {
        int slider;
        const char* call;
        int readout;
        const char* shown;
    };
    // Every slider is asked for 70. Denoise and sharpness end at 10, so they must send and show
    // 10. The same text is compared with the library argument and with the read-out.
    const Case cases[] = {
        {P::IDC_GAMMA, "OscuraSetGammaValue", P::IDC_GAMMA_VALUE, "70"},
        {P::IDC_CONTRAST, "OscuraSetContrastValue", P::IDC_CONTRAST_VALUE, "70"},
        {P::IDC_SATURATION, "OscuraSetSaturationValue", P::IDC_SATURATION_VALUE, "70"},
        {P::IDC_DENOISE, "OscuraSetDenoise", P::IDC_DENOISE_VALUE, "10"},
        {P::IDC_SHARPNESS, "OscuraSetSharpness", P::IDC_SHARPNESS_VALUE, "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        fakeoscura::ClearCalls();
        Move(c.slider, 70);
        const auto calls = fakeoscura::Calls();
        const int at = fakeoscura::IndexOf(c.call);
        ASSERT_GE(at, 0);
        EXPECT_EQ(calls[at].args, QStringList{QString::fromLatin1(c.shown)}); // clamped into the range
        EXPECT_EQ(panel->ReadoutText(c.readout), QString::fromLatin1(c.shown));
        // Only the gain and temperature sliders may send gains; a stray call here would overwrite
        // the camera's white balance.
        EXPECT_EQ(fakeoscura::CountOf("OscuraSetGain"), 0);
    }
    EXPECT_FALSE(panel->IsWhiteBalanceLocked());

    fakeoscura::ClearCalls();
    Move(P::IDC_GAIN_GREEN, 96);
    EXPECT_TRUE(panel->IsWhiteBalanceLocked());
    EXPECT_EQ(panel->Button(P::IDC_LOCK_WB)->GetCheck(), 1);
    // The library takes the three gains in one call, so moving green to 96 sends red and blue
    // again at their current 64.
    ASSERT_EQ(fakeoscura::CountOf("OscuraSetGain"), 1);
    EXPECT_EQ(fakeoscura::Calls()[fakeoscura::IndexOf("OscuraSetGain")].args,
              (QStringList{QStringLiteral("64"), QStringLiteral("96"), QStringLiteral("64")}));
    EXPECT_EQ(panel->ReadoutText(P::IDC_GREEN_VALUE), QStringLiteral(" 1.50"));

    // A temperature step: the library recomputes the gains, which are read back and sent.
    fakeoscura::ClearCalls();
    // The scripted gains stand for the library's recomputed ones and must be in place before the
    // move, because the panel reads them back while handling it.
    auto& param = fakeoscura::Parameter();
    param.gainR = 100;
    param.gainG = 70;
    param.gainB = 40;
    Move(P::IDC_COLOR_TEMPERATURE, 20);
    const auto names = fakeoscura::CallNames();
    const int temperature = fakeoscura::IndexOf("OscuraSetColorTemperature");
    ASSERT_GE(temperature, 0);
    // The search starts at the temperature call, so a gain call found there was made after it.
    // Gains sent earlier would be the old ones.
    EXPECT_GT(fakeoscura::IndexOf("OscuraSetGain", temperature), temperature);
    EXPECT_EQ(fakeoscura::Calls()[fakeoscura::IndexOf("OscuraSetGain")].args,
              (QStringList{QStringLiteral("100"), QStringLiteral("70"), QStringLiteral("40")}));
    EXPECT_EQ(panel->ReadoutText(P::IDC_COLOR_TEMPERATURE_VALUE), QStringLiteral("4535K"));
}

TEST_F(ColorControlPanelTest, GainsFollowTheCameraWhiteBalanceOnHdCameras)
{
    Run(CAMERA_MODEL_28, SENSOR_KIND_HD);
    // With automatic white balance on, the button offers the opposite mode, hence "Manual WB"
    // below; the next test sees "Auto WB" with the state at 0.
    fakeoscura::Parameter().awbState = 1;
    Move(P::IDC_GAIN_RED, 80);
    EXPECT_EQ(panel->Button(P::IDC_WHITE_BALANCE)->text(), QStringLiteral("Manual WB"));
    EXPECT_GE(fakeoscura::IndexOf("OscuraGetCurParameter", fakeoscura::IndexOf("OscuraSetGain")), 0)
        << "the Main Control panel re-read the camera";
}

TEST_F(ColorControlPanelTest, RefusedWhiteBalanceIsReportedAndStillReloadsTheGains)
{
    Run(CAMERA_MODEL_28, SENSOR_KIND_HD);
    fakeoscura::SetResult("OscuraSetAWBState", OSCU_ERROR);
    auto& param = fakeoscura::Parameter();
    // Values unlike the neutral 64 show that the gains are reloaded even after a refusal: 128 / 64
    // reads as 2.00, and temperature step 0 as 1800K.
    param.gainR = 128;
    param.gainG = 64;
    param.gainB = 32;
    param.colorTemperature = 0;
    param.awbState = 0;
    panel->OnWhiteBalance();
    EXPECT_EQ(testsupport::Ui().MessageTexts(),
              QStringList{QStringLiteral("No color temperature area or color temperature had exposed to the area!")});
    EXPECT_EQ(panel->ReadoutText(P::IDC_RED_VALUE), QStringLiteral(" 2.00"));
    EXPECT_EQ(panel->Slider(P::IDC_GAIN_BLUE)->GetPos(), 32);
    EXPECT_EQ(panel->ReadoutText(P::IDC_COLOR_TEMPERATURE_VALUE), QStringLiteral("1800K"));
    EXPECT_EQ(panel->Button(P::IDC_WHITE_BALANCE)->text(), QStringLiteral("Auto WB"));
    // The lock is the inverse of the camera's automatic white balance: state 0 locks, and state 1
    // below unlocks.
    EXPECT_TRUE(panel->IsWhiteBalanceLocked());

    // Accepted: no message, and the lock follows the camera's automatic white balance.
    testsupport::Ui().Clear();
    fakeoscura::SetResult("OscuraSetAWBState", OSCU_OK);
    param.awbState = 1;
    panel->OnWhiteBalance();
    EXPECT_TRUE(testsupport::Ui().MessageTexts().isEmpty());
    EXPECT_FALSE(panel->IsWhiteBalanceLocked());
    EXPECT_EQ(panel->Button(P::IDC_LOCK_WB)->GetCheck(), 0);
}

TEST_F(ColorControlPanelTest, FailedFlatFieldingIsReportedAndChangesNothing)
{
    Run(CAMERA_MODEL_5);
    fakeoscura::Info().flatFieldReady = 0;
    panel->UpdateControlStates();
    // Set to 1 on purpose: if the failure path re-read the camera, the switch would become checked
    // and the test would notice.
    fakeoscura::Parameter().flatFieldState = 1;
    fakeoscura::SetResult("OscuraCalcFlatFielding", OSCU_ERROR);
    fakeoscura::ClearCalls();
    panel->OnFlatFielding();
    EXPECT_EQ(testsupport::Ui().MessageTexts(), QStringList{QStringLiteral("FlatFielding failed!")});
    EXPECT_EQ(panel->Button(P::IDC_FLAT_FIELD_ON)->GetCheck(), 0);
    EXPECT_FALSE(Enabled(P::IDC_FLAT_FIELD_ON));
    // No read-back after a failure, so the panel keeps the values it had.
    EXPECT_EQ(fakeoscura::CountOf("OscuraGetCurParameter"), 0);

    // Computed: the switch is enabled and shows the flat field the library switched on.
    testsupport::Ui().Clear();
    fakeoscura::SetResult("OscuraCalcFlatFielding", OSCU_OK);
    // Readiness enables the switch, while flatFieldState, still 1 from above, checks it. The two
    // come from different library records.
    fakeoscura::Info().flatFieldReady = 1;
    panel->OnFlatFielding();
    EXPECT_TRUE(testsupport::Ui().MessageTexts().isEmpty());
    EXPECT_TRUE(Enabled(P::IDC_FLAT_FIELD_ON));
    EXPECT_EQ(panel->Button(P::IDC_FLAT_FIELD_ON)->GetCheck(), 1);

    fakeoscura::ClearCalls();
    // The switch is checked at this point, so a real click toggles it to 0, and that is the value
    // sent.
    Click(P::IDC_FLAT_FIELD_ON);
    ASSERT_EQ(fakeoscura::CountOf("OscuraSetFlatFieldingState"), 1);
    EXPECT_EQ(fakeoscura::Calls()[fakeoscura::IndexOf("OscuraSetFlatFieldingState")].args,
              QStringList{QStringLiteral("0")});
}

TEST_F(ColorControlPanelTest, AreaWhiteBalanceSendsTheSelectionInSurfaceCoordinates)
{
    Run(CAMERA_MODEL_5);
    ILivePreviewRole* preview = frame->Links().livePreview;
    ASSERT_NE(preview, nullptr);
    const QRect surface = preview->SurfaceScreenRect();
    RECT shownBounds{};
    bool accept = false;
    // The picker fills in the selection even when it returns IDCANCEL, so the panel must decide by
    // the result code and not by the rectangle.
    panel->SetAreaPicker([&](const RECT& bounds, RECT* selection) {
        shownBounds = bounds;
        *selection = RECT{surface.left() + 10, surface.top() + 20, surface.left() + 50, surface.top() + 60};
        return accept ? IDOK : IDCANCEL;
    });
    auto& param = fakeoscura::Parameter();
    // Placed before the cancelled attempt, so that a panel which re-read the gains after a cancel
    // would show 90 too early.
    param.gainR = 90;

    panel->OnAreaWhiteBalance();
    EXPECT_EQ(fakeoscura::CountOf("OscuraSetAreaWBState"), 0);
    EXPECT_NE(panel->Slider(P::IDC_GAIN_RED)->GetPos(), 90) << "a cancelled selection leaves the gains";
    const QRect window = preview->WindowScreenRect();
    // The picker may only cover the part of the picture inside the preview window, so its left and
    // top edges are the larger of the two origins. This matters when the surface starts outside
    // the window.
    EXPECT_EQ(shownBounds.left, std::max(surface.left(), window.left()));
    EXPECT_EQ(shownBounds.top, std::max(surface.top(), window.top()));

    accept = true;
    panel->OnAreaWhiteBalance();
    const auto rects = fakeoscura::Rects("OscuraSetAreaWBState");
    ASSERT_EQ(rects.size(), 1u);
    // The picker answers in screen coordinates and the library expects them relative to the
    // surface: (left + 10) - left gives 10, and likewise for the other edges.
    EXPECT_EQ(rects[0].left, 10);
    EXPECT_EQ(rects[0].top, 20);
    EXPECT_EQ(rects[0].right, 50);
    EXPECT_EQ(rects[0].bottom, 60);
    EXPECT_EQ(panel->Slider(P::IDC_GAIN_RED)->GetPos(), 90);
    EXPECT_EQ(panel->ReadoutText(P::IDC_RED_VALUE), FormatChannelGain(90));
}

TEST_F(ColorControlPanelTest, SwitchesAndDefaultsReachTheLibrary)
{
    Run(CAMERA_MODEL_5);
    // Changed after the camera is running and before the click, whose handling decides whether
    // saturation is available.
    fakeoscura::MgrParameter().isSdkDevice = 0;
    fakeoscura::Info().hasSaturation = 1;
    Click(P::IDC_COLOR_ENHANCEMENT);
    EXPECT_EQ(fakeoscura::Calls()[fakeoscura::IndexOf("OscuraSetColorEnhancement")].args, QStringList{QStringLiteral("1")});
    EXPECT_TRUE(Enabled(P::IDC_SATURATION));
    Click(P::IDC_MONOCHROME);
    EXPECT_EQ(fakeoscura::Calls()[fakeoscura::IndexOf("OscuraSetMonochrome")].args, QStringList{QStringLiteral("1")});
    // Monochrome overrides colour enhancement: saturation, enabled a moment ago, is disabled again
    // together with the enhancement switch.
    EXPECT_FALSE(Enabled(P::IDC_SATURATION));
    EXPECT_FALSE(Enabled(P::IDC_COLOR_ENHANCEMENT));

    fakeoscura::ClearCalls();
    // Automatic white balance is off after the reset, so the panel must end up locked once it has
    // taken over the camera's state.
    fakeoscura::Parameter().awbState = 0;
    panel->OnDefault();
    EXPECT_EQ(fakeoscura::Calls()[0].name, "OscuraParameterDefault");
    EXPECT_EQ(fakeoscura::Calls()[0].args, QStringList{QStringLiteral("2")});
    EXPECT_TRUE(panel->IsWhiteBalanceLocked());

    fakeoscura::ClearCalls();
    panel->OnBlackBalance();
    EXPECT_EQ(fakeoscura::Calls()[0].name, "OscuraSetABBState");
    // Index 0 is the black balance call, so an index of at least 1 means that the camera was read
    // back after it.
    EXPECT_GE(fakeoscura::IndexOf("OscuraGetCurParameter"), 1);
}

} // namespace
