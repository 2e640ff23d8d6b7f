// The Exposure panel over the scripted library: read-outs, the gain label, long
// exposure with its pending mark and 64-bit times, the delayed exposure of camera
// types 11 to 13, ranges and levels.
#include "CameraControlPanel.h"
#include "ExposurePanel.h"
#include "PanelsFixture.h"
#include "app/CapturePageHost.h"

#include "skin/DurationEdit.h"
#include "skin/RangeSliders.h"
#include "skin/SkinButton.h"
#include "skin/SkinComboBox.h"
#include "skin/SkinEdit.h"
#include "skin/SkinSlider.h"

#include "app/LiveMessages.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

using namespace testsupport;

namespace {

// Shared fixture for the panel tests. The fake library's state objects are handed out by
// reference, so a test changes a camera property through them and then calls a panel method, or
// Refresh, to make the panel look again. What the panel sent is read back from the fake's call
// log.
class ExposurePanelTest : public PanelsTest {
protected:
    // The order matters: the frame is built on a camera that already plays, and the panel is then
    // looked up among the windows the frame hosts. A failed ASSERT here makes the test framework
    // skip the test body, so no test runs with a null panel.
    void SetUp() override
    {
        PanelsTest::SetUp();
        PlayDriverCamera();
        MakeFrame();
        panel = dynamic_cast<CExposurePanel*>(frame->CapturePageHost()->Panels().exposure.window);
        ASSERT_NE(panel, nullptr);
        // Building the frame may already have called the library. An empty log lets a test count
        // just the calls it causes itself.
        fakeoscura::ClearCalls();
    }
    // The arguments of the last call of that name.
    static QStringList LastArgs(const std::string& name)
    {
        // Searches from the newest call backwards. If the name was never called the result is an
        // empty list, so a comparison with expected arguments fails instead of crashing.
        const auto calls = fakeoscura::Calls();
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->name == name) return it->args;
        return {};
    }
    // Brings the panel in line with the fake's present state. Ranges and enabled controls come
    // first, so that the values loaded next are placed on sliders already sized for the current
    // camera.
    void Refresh()
    {
        panel->SetupExposureRange();
        panel->LoadFromCamera();
        panel->RefreshFromCamera();
    }
    QString UpdateCaption() const { return panel->Button(CExposurePanel::IDC_UPDATE)->text(); }

    // Borrowed from the frame's page host; the fixture does not delete it.
    CExposurePanel* panel = nullptr;
};

TEST(ExposureArithmetic, GainReadoutsByCamera)
{
    // The sensor kind is looked at before the camera type. The CCD rows fit 6 dB plus 0.0351 dB a
    // position: 6 + 100 * 0.0351 = 9.510. Types 11 and 13 show a tenth of a dB a position, so 7
    // reads 2.1dB. Type 5 shows the bare number here although its label says dB. The last row has
    // neither a known sensor kind nor a type with its own gain, so its text is empty.
    struct Case {
        int sensorKind, cameraType, position;
        const char* shown;
    } cases[] = {
        {SENSOR_KIND_CCD, CAMERA_TYPE_DRIVER_1, 0, "6.000dB"},
        {SENSOR_KIND_CCD, CAMERA_TYPE_DRIVER_5, 100, "9.510dB"}, // CCD wins over type 5
        {SENSOR_KIND_CMOS, CAMERA_TYPE_DRIVER_11, 10, "3.0dB"},
        {SENSOR_KIND_CMOS, CAMERA_TYPE_DRIVER_13, 7, "2.1dB"},
        {SENSOR_KIND_CMOS, CAMERA_TYPE_DRIVER_1, 7, "7"},
        {SENSOR_KIND_CMOS, CAMERA_TYPE_DRIVER_5, 4, "4"},
        {SENSOR_KIND_HD, CAMERA_TYPE_DRIVER_20, 9, "9"},
        {SENSOR_KIND_NONE, CAMERA_TYPE_SENSILO_B, 3, "3"},
        {SENSOR_KIND_NONE, CAMERA_TYPE_DRIVER_1, 5, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GainReadout(c.sensorKind, c.cameraType, c.position), QString::fromLatin1(c.shown))
            << "kind " << c.sensorKind << " type " << c.cameraType << " position " << c.position;
}

// The slider runs from 0 to 188 and levels from 0 to 255, so the two directions are not exact
// inverses: 188 gives 255, but 255 comes back as 187.
TEST(ExposureArithmetic, LevelsSliderMapsTo255AndBack)
{
    EXPECT_EQ(LevelsFromSlider(188), 255);
    EXPECT_EQ(LevelsFromSlider(0), 0);
    // Halfway is 94 * 255 / 188 = 127.5, which has to round up to 128. This direction rounds while
    // the opposite one cuts.
    EXPECT_EQ(LevelsFromSlider(94), 128);
    EXPECT_EQ(LevelsToSlider(255), 187) << "cut, not rounded";
    EXPECT_EQ(LevelsToSlider(300), 188) << "clamped to the slider";
    // The product 3,600,000,000 is above the 32-bit signed maximum of 2,147,483,647, so the
    // multiplication itself must be done in 64 bits; widening the result afterwards would be too
    // late.
    EXPECT_EQ(MillisecondsToUs(3600000), std::int64_t(3600000000)) << "an hour does not wrap";
}

TEST_F(ExposurePanelTest, GainSliderSetsTheCameraAndTheReadout)
{
    // This is a live reference: the handler sees each new sensor kind and camera type at its next
    // call, with no Refresh in between.
    auto& mgr = fakeoscura::MgrParameter();
    mgr.sensorKind = SENSOR_KIND_CCD;
    panel->OnGainSlider(0);
    EXPECT_EQ(LastArgs("OscuraSetAnalogGain"), QStringList{"0"});
    EXPECT_EQ(panel->GainReadoutEdit()->text(), QStringLiteral("6.000dB"));

    mgr.sensorKind = SENSOR_KIND_CMOS;
    mgr.cameraType = CAMERA_TYPE_DRIVER_5;
    // Without clearing, the analog gain call of the CCD step would still be in the log and the
    // zero count below would fail. It shows that a type 5 camera gets its gain through one library
    // function and not through both.
    fakeoscura::ClearCalls();
    panel->OnGainSlider(4);
    EXPECT_EQ(LastArgs("OscuraSetGainValue"), QStringList{"4"});
    EXPECT_EQ(fakeoscura::CountOf("OscuraSetAnalogGain"), 0);

    mgr.sensorKind = SENSOR_KIND_NONE;
    mgr.cameraType = CAMERA_TYPE_DRIVER_1;
    fakeoscura::ClearCalls();
    panel->OnGainSlider(9);
    EXPECT_EQ(fakeoscura::CountOf("OscuraSetAnalogGain") + fakeoscura::CountOf("OscuraSetGainValue"), 0)
        << "a camera without gain gets nothing";
}

TEST_F(ExposurePanelTest, GainLabelCarriesDbOnlyForTypes5And11To13)
{
    auto* label = qobject_cast<QLabel*>(panel->Control(CExposurePanel::IDC_GAIN_LABEL));
    ASSERT_NE(label, nullptr);
    // The sequence goes from plain to dB, from dB to dB, back to plain and to dB again. So the
    // label has to be set afresh each time: a suffix that was merely appended would double at type
    // 12 and stay behind at type 2.
    const std::pair<int, const char*> steps[] = {{CAMERA_TYPE_DRIVER_1, "Gain"},
                                                 {CAMERA_TYPE_DRIVER_11, "Gain(dB)"},
                                                 {CAMERA_TYPE_DRIVER_12, "Gain(dB)"},
                                                 {CAMERA_TYPE_DRIVER_2, "Gain"},
                                                 {CAMERA_TYPE_DRIVER_5, "Gain(dB)"}};
    for (const auto& [type, text] : steps) {
        fakeoscura::MgrParameter().cameraType = type;
        panel->UpdateGainLabel();
        EXPECT_EQ(label->text(), QString::fromLatin1(text)) << "type " << type;
    }
}

TEST_F(ExposurePanelTest, UnitLabelsStayUnderTheirDurationFieldsWholeText)
{
    // The entry narrows its fields to the panel; each unit label follows its field,
    // for a short range and for an hour-long one (a wider minutes field).
    const int units[] = {CExposurePanel::IDC_UNIT_M, CExposurePanel::IDC_UNIT_S, CExposurePanel::IDC_UNIT_MS,
                         CExposurePanel::IDC_UNIT_US};
    auto& info = fakeoscura::Info();
    // The first pass keeps the fixture's default range. The second turns on long exposure with a
    // table of one index per minute, giving a maximum of 60 minutes.
    for (const int maxMinutes : {0, 60}) {
        if (maxMinutes > 0) {
            fakeoscura::MgrParameter().longExposure = 1;
            info.hasLongExposure = 1;
            info.exposureValueMin = 1;
            info.exposureValueMax = maxMinutes;
            fakeoscura::SetExposureTable([](int index) { return index * 60000; },
                                         [](int ms) { return ms / 60000; });
        }
        Refresh();
        panel->show();
        // Geometry is read below, so pending show and layout events have to be handled first.
        QCoreApplication::processEvents();
        CDurationEditUs* entry = panel->Duration();
        ASSERT_EQ(entry->FieldCount(), 4);
        for (int i = 0; i < 4; ++i) {
            auto* label = qobject_cast<QLabel*>(panel->Control(units[i]));
            ASSERT_NE(label, nullptr);
            const QWidget* field = entry->Field(i);
            // The field is a child of the duration entry, while the labels are positioned in the
            // panel. Mapping the field's origin to the panel puts both rectangles in the same
            // coordinates.
            const QRect span(field->mapTo(panel, QPoint(0, 0)), field->size());
            const QRect shown = label->geometry();
            const int centre = shown.left() + shown.width() / 2;
            EXPECT_TRUE(centre >= span.left() && centre <= span.right())
                << label->text().toStdString() << " centred at " << centre << ", its field spans " << span.left()
                << ".." << span.right() << " (max minutes " << maxMinutes << ")";
            EXPECT_GE(shown.width(), QFontMetrics(label->font()).horizontalAdvance(label->text()))
                << label->text().toStdString() << " is clipped";
            EXPECT_TRUE(panel->rect().contains(shown)) << label->text().toStdString() << " leaves the panel";
            // QRect::bottom() is the last row inside the rectangle, so a strictly greater top
            // means that label and field share no pixel row.
            EXPECT_GT(shown.top(), span.bottom()) << label->text().toStdString() << " sits under its field";
        }
    }
}

TEST_F(ExposurePanelTest, Types11To13StoreTheExposureAndApplyIt200msAfterTheLastStep)
{
    // For these types a slider step sends the time with a second argument of 0 and starts the
    // timer; the timer then sends it again with 1. Other types send 1 at once and need no timer.
    auto& mgr = fakeoscura::MgrParameter();
    mgr.cameraType = CAMERA_TYPE_DRIVER_12;
    fakeoscura::Parameter().exposureTime = 6000;
    panel->OnExposureSlider(5);
    panel->OnExposureSlider(6);
    EXPECT_EQ(LastArgs("OscuraSetExposureTimeMS"), (QStringList{"6000", "0"})) << "stored, not applied";
    EXPECT_TRUE(panel->IsTimerActive(CExposurePanel::TIMER_EXPOSURE_APPLY));
    EXPECT_EQ(panel->TimerInterval(CExposurePanel::TIMER_EXPOSURE_APPLY), 200);
    // The timer handler is called directly, so the test does not wait the 200 ms. The handler must
    // also stop the timer, or the exposure would be applied again and again.
    panel->OnTimer(CExposurePanel::TIMER_EXPOSURE_APPLY);
    EXPECT_FALSE(panel->IsTimerActive(CExposurePanel::TIMER_EXPOSURE_APPLY));
    EXPECT_EQ(LastArgs("OscuraSetExposureTimeMS"), (QStringList{"6000", "1"}));

    mgr.cameraType = CAMERA_TYPE_DRIVER_2;
    fakeoscura::ClearCalls();
    panel->OnExposureSlider(7);
    // Position 7 is 7 ms, sent as 7000 microseconds although the function's name ends in MS.
    EXPECT_EQ(LastArgs("OscuraSetExposureTimeMS"), (QStringList{"7000", "1"}));
    EXPECT_FALSE(panel->IsTimerActive(CExposurePanel::TIMER_EXPOSURE_APPLY));
}

TEST_F(ExposurePanelTest, LongExposureMarksUpdateUntilItSendsTheTime)
{
    auto& mgr = fakeoscura::MgrParameter();
    mgr.longExposure = 1;
    auto& info = fakeoscura::Info();
    info.hasLongExposure = 1;
    info.exposureValueMin = 1;
    info.exposureValueMax = 60;
    // One index per minute: the top of the table is an hour.
    fakeoscura::SetExposureTable([](int index) { return index * 60000; }, [](int ms) { return ms / 60000; });
    // The table and the index limits must be in place before this call, because the slider range
    // and the shown time are derived from them.
    Refresh();
    EXPECT_FALSE(panel->Button(CExposurePanel::IDC_UPDATE)->isHidden()) << "Update shows in long-exposure mode";

    // Several rounds show that Update puts everything back: the caption does not gather marks, the
    // red disappears, and the next slider move marks the button again.
    for (int round = 0; round < 3; ++round) {
        fakeoscura::ClearCalls();
        panel->OnExposureSlider(60);
        panel->OnExposureSlider(59);
        EXPECT_EQ(UpdateCaption(), QStringLiteral("Update ?")) << "one mark however often the slider moves";
        EXPECT_GT(CountPixelsNear(Grab(panel->Button(CExposurePanel::IDC_UPDATE)), QColor(255, 0, 0), 90), 0)
            << "the mark is red";
        EXPECT_TRUE(panel->IsExposurePending());
        // 59 * 60000 * 1000 = 3,540,000,000 microseconds does not fit a signed 32-bit int. The
        // cast stands on the first factor so that the whole product is computed in 64 bits.
        EXPECT_EQ(panel->Duration()->GetValue(), std::uint64_t(59) * 60000 * 1000);
        EXPECT_EQ(fakeoscura::CountOf("OscuraSetExposureTimeMS"), 0) << "the camera keeps its time until Update";

        panel->OnExposureSlider(60);
        EXPECT_EQ(panel->Duration()->GetValue(), std::uint64_t(3600000000)) << "an hour in microseconds, 64-bit";
        // Update is the point where the pending time reaches the camera: one call with the time,
        // one restart of the long exposure, and then the mark and the pending flag are cleared.
        panel->OnUpdate();
        EXPECT_EQ(LastArgs("OscuraSetExposureTimeMS"), (QStringList{"3600000000", "1"}));
        EXPECT_EQ(fakeoscura::CountOf("OscuraReStartLongExpTime"), 1);
        EXPECT_EQ(UpdateCaption(), QStringLiteral("Update"));
        EXPECT_FALSE(panel->IsExposurePending());
        EXPECT_EQ(CountPixelsNear(Grab(panel->Button(CExposurePanel::IDC_UPDATE)), QColor(255, 0, 0), 90), 0);
    }

    // An entry typed in long-exposure mode moves the slider and marks Update too.
    panel->Duration()->SetValue(std::uint64_t(30) * 60000 * 1000);
    panel->OnDurationChange();
    EXPECT_EQ(panel->Slider(CExposurePanel::IDC_EXPOSURE)->GetPos(), 30);
    EXPECT_EQ(UpdateCaption(), QStringLiteral("Update ?"));
    panel->LoadFromCamera();
    EXPECT_EQ(UpdateCaption(), QStringLiteral("Update")) << "a reload drops the pending time";
}

// Each case sets every input it depends on, since the fake's state carries over from one case to
// the next. Both the slider's range and the limit of the duration entry are checked, because they
// must describe the same longest exposure in different units.
TEST_F(ExposurePanelTest, ExposureRangesNeverEndBelowOne)
{
    auto& mgr = fakeoscura::MgrParameter();
    auto& info = fakeoscura::Info();
    struct Case {
        int sdk, sensorKind, cameraType, maxExposure;
        float unit, rowTime;
        std::int64_t timeMax;
        int sliderMax;
        std::uint64_t limitMax;
    } cases[] = {
        // Driver cameras: their limit in whole milliseconds, whatever the row time.
        {0, SENSOR_KIND_CMOS, CAMERA_TYPE_DRIVER_1, 500, 1.0f, 0.0f, 0, 500, 500000},
        {0, SENSOR_KIND_CMOS, CAMERA_TYPE_DRIVER_1, 500, 1.0f, 0.02f, 0, 500, 500000},
        {0, SENSOR_KIND_CCD, CAMERA_TYPE_DRIVER_9, 1040, 1.0f, 0.02f, 0, 1040, 1040000},
        {0, SENSOR_KIND_CCD, CAMERA_TYPE_DRIVER_3, 3000, 1.0f, 1.0f, 0, 3000, 3000000},
        {0, SENSOR_KIND_CCD, CAMERA_TYPE_DRIVER_3, 0, 1.0f, 1.0f, 0, 1, 1000},            // no exposure
        // SDK cameras: steps of their exposure unit, whole milliseconds without one.
        {1, SENSOR_KIND_CMOS, CAMERA_TYPE_SENSILO, 0, 0.0f, 1.0f, 2000000, 2000, 2000000}, // step of 0
        {1, SENSOR_KIND_CMOS, CAMERA_TYPE_SENSILO, 0, 0.5f, 1.0f, 2000000, 4000, 2000000},
    };
    for (const Case& c : cases) {
        mgr.isSdkDevice = c.sdk;
        mgr.sensorKind = c.sensorKind;
        mgr.cameraType = c.cameraType;
        info.maxExposure = c.maxExposure;
        info.exposureUnit = c.unit;
        info.exposureTimeMax = c.timeMax;
        fakeoscura::SetRowTime(c.rowTime);
        panel->SetupExposureRange();
        CSkinSlider* slider = panel->Slider(CExposurePanel::IDC_EXPOSURE);
        EXPECT_EQ(slider->GetRangeMin(), 1);
        EXPECT_EQ(slider->GetRangeMax(), c.sliderMax) << "case max " << c.maxExposure << " unit " << c.unit;
        // The largest possible value is cut to the entry's limit, so reading it back reveals that
        // limit.
        panel->Duration()->SetValue(UINT64_MAX);
        EXPECT_EQ(panel->Duration()->GetValue(), c.limitMax);
    }
}

TEST_F(ExposurePanelTest, ExtendOnAType9CameraAtPreview1RestartsThePreviewAtResolution0)
{
    auto& mgr = fakeoscura::MgrParameter();
    fakeoscura::Info().hasLongExposure = 1;
    fakeoscura::SetRowTime(100.0f); // a 100-position slider
    fakeoscura::Parameter().exposureTime = 40000;
    // The library's run state follows the Main Control panel's stop and start.
    fakeoscura::SetHook([](const std::string& name) {
        if (name == "OscuraUnInit") fakeoscura::MgrParameter().runState = RUN_STATE_STOPPED;
        if (name == "OscuraInit") fakeoscura::MgrParameter().runState = RUN_STATE_PLAYING;
    });
    struct Case {
        int type, resPreview;
        bool restart;
    } cases[] = {{CAMERA_TYPE_DRIVER_9, 1, true}, {CAMERA_TYPE_DRIVER_9, 0, false}, {CAMERA_TYPE_DRIVER_2, 1, false}};
    // The restart needs both conditions, type 9 and preview resolution 1. The other two cases each
    // break one of them and must switch to long exposure without touching the preview.
    for (const Case& c : cases) {
        mgr.cameraType = c.type;
        mgr.resPreview = static_cast<std::uint8_t>(c.resPreview);
        mgr.runState = RUN_STATE_PLAYING;
        // The previous case has just turned long exposure on. It is set back so that every case
        // begins in normal mode, where 40000 microseconds put the slider at 40.
        mgr.longExposure = 0;
        Refresh();
        ASSERT_EQ(panel->Slider(CExposurePanel::IDC_EXPOSURE)->GetPos(), 40);
        fakeoscura::ClearCalls();
        panel->EnableLongExposure();
        EXPECT_EQ(LastArgs("OscuraSetLongExposureState"), QStringList{"1"});
        EXPECT_EQ(fakeoscura::CountOf("OscuraSetResPreview"), c.restart ? 1 : 0) << "type " << c.type;
        if (c.restart) {
            EXPECT_EQ(LastArgs("OscuraSetResPreview"), QStringList{"0"});
            const int res = fakeoscura::IndexOf("OscuraSetResPreview");
            // Each search starts at the call found before it, so the checks prove the sequence of
            // switch, stop and start, not merely that all three calls occurred.
            const int stop = fakeoscura::IndexOf("OscuraUnInit", res);
            EXPECT_GT(stop, res) << "the preview stops after the switch";
            EXPECT_GT(fakeoscura::IndexOf("OscuraInit", stop), stop) << "and starts again";
        }
        EXPECT_EQ(LastArgs("OscuraSetExposureValue"), QStringList{"40"}) << "the slider's time as an index";
        // Whether or not the preview was restarted, the camera has to be playing afterwards.
        EXPECT_EQ(mgr.runState, RUN_STATE_PLAYING);
    }
    // The hook belongs to the fake library, not to this test, so it is removed before other tests
    // use the fake.
    fakeoscura::SetHook(nullptr);
}

// In long-exposure mode the slider holds a table index, not a time. Index 9 stands for 9 * 1000 =
// 9000 ms; that is over the camera's maximum of 5000 ms, so 5,000,000 microseconds are sent.
TEST_F(ExposurePanelTest, ExtendOffSendsTheIndexTimeCappedAtTheMaximum)
{
    auto& mgr = fakeoscura::MgrParameter();
    mgr.longExposure = 1;
    fakeoscura::Info().maxExposure = 5000;
    fakeoscura::Info().exposureValueMax = 60;
    fakeoscura::SetExposureTable([](int index) { return index * 1000; }, [](int ms) { return ms / 1000; });
    Refresh();
    // The position is set after Refresh, which would otherwise replace it with the camera's own.
    // The button is unchecked by hand because OnExtend acts on the state it finds there.
    panel->Slider(CExposurePanel::IDC_EXPOSURE)->SetPos(9);
    qobject_cast<CSkinButton*>(panel->Control(CExposurePanel::IDC_EXTEND))->SetCheck(0);
    fakeoscura::ClearCalls();
    panel->OnExtend();
    EXPECT_EQ(LastArgs("OscuraSetLongExposureState"), QStringList{"0"});
    EXPECT_EQ(LastArgs("OscuraSetExposureTimeMS"), (QStringList{"5000000", "1"}));
    EXPECT_EQ(fakeoscura::CountOf("OscuraReStartLongExpTime"), 1);
}

TEST_F(ExposurePanelTest, ApplyResendsTheCurrentGammaOnModelsWithoutLevelsGamma)
{
    auto& mgr = fakeoscura::MgrParameter();
    // On this model the middle control is disabled, and Apply sends the ordinary gamma of 120. The
    // 70 in gammaEx is there to show that it is not used.
    fakeoscura::Info().modelId = CAMERA_MODEL_28;
    fakeoscura::Parameter().gamma = 120;
    mgr.gammaEx[3] = 70;
    Refresh();
    EXPECT_FALSE(panel->IsControlEnabled(CExposurePanel::IDC_LEVELS_MIDDLE));
    for (int i = 0; i < 3; ++i) panel->OnApply();
    EXPECT_EQ(fakeoscura::CountOf("OscuraSetGammaEx"), 0) << "no levels gamma that creeps up with every Apply";
    // The log was not cleared after Refresh, so exactly three calls also means that loading the
    // panel sends no gamma of its own.
    EXPECT_EQ(fakeoscura::CountOf("OscuraSetGamma"), 3);
    EXPECT_EQ(LastArgs("OscuraSetGamma"), QStringList{"120"});

    // Other models: the middle edit plus 50, and 255 goes back to 189 on the slider.
    fakeoscura::Info().modelId = CAMERA_MODEL_1;
    // The middle edit shows 80 - 50 = 30, and Apply adds the 50 again, so an unchanged panel sends
    // back the same 80. Without that symmetry the gamma would drift with each Apply.
    mgr.gammaEx[3] = 80;
    mgr.levelsLow[3] = 8;
    mgr.levelsHigh[3] = 255;
    Refresh();
    fakeoscura::ClearCalls();
    panel->OnApply();
    EXPECT_EQ(LastArgs("OscuraSetGammaEx"), QStringList{"80"});
    EXPECT_EQ(LastArgs("OscuraSetLevelsValues"), (QStringList{"8", "255"}));
    EXPECT_EQ(panel->LevelsSlider()->GetHigh(), 188) << "255 * 3 / 4 - 2 = 189, held at the slider's end";
    // The same loading formula as for the high end: 8 * 3 / 4 - 2 = 4.
    EXPECT_EQ(panel->LevelsSlider()->GetLow(), 4);
    EXPECT_EQ(panel->LevelsSlider()->GetMiddle(), 56);
}

TEST_F(ExposurePanelTest, LevelsRefreshMovesTheSliderOnlyWithAutoLevels)
{
    Refresh();
    // These are the levels the fake library reports from now on. Whether the panel takes them over
    // depends on the auto levels button.
    fakeoscura::SetLevels(20, 200);
    auto* autoLevels = panel->Button(CExposurePanel::IDC_AUTO_LEVELS);
    auto* low = qobject_cast<QLineEdit*>(panel->Control(CExposurePanel::IDC_LEVELS_LOW));
    auto* high = qobject_cast<QLineEdit*>(panel->Control(CExposurePanel::IDC_LEVELS_HIGH));

    // SendMessage returns only after the handler has run, so the results can be checked straight
    // away.
    SendMessage(panel->GetSafeHwnd(), WM_LEVELS_REFRESH, 0, 0);
    EXPECT_EQ(panel->LevelsSlider()->GetLow(), 0) << "manual levels stay";
    EXPECT_EQ(low->text(), QStringLiteral("0"));

    autoLevels->SetCheck(1);
    panel->OnAutoLevels();
    EXPECT_EQ(LastArgs("OscuraSetAutoLevelsState"), QStringList{"1"});
    SendMessage(panel->GetSafeHwnd(), WM_LEVELS_REFRESH, 0, 0);
    // Measured levels are scaled by 188 / 255 and cut: 20 gives 14.7 and so 14, 200 gives 147.4
    // and so 147. Loading from the camera uses 3 / 4 minus 2 instead, which would give 13 and 148,
    // so the two paths must not be mixed up.
    EXPECT_EQ(panel->LevelsSlider()->GetLow(), 14);
    EXPECT_EQ(panel->LevelsSlider()->GetHigh(), 147);
    EXPECT_EQ(low->text(), QStringLiteral("20"));
    EXPECT_EQ(high->text(), QStringLiteral("200"));
}

TEST_F(ExposurePanelTest, AreaMeasuresTheLevelsOfThePickedRegion)
{
    fakeoscura::MgrParameter().isSdkDevice = 1;
    Refresh();
    EXPECT_TRUE(panel->IsControlEnabled(CExposurePanel::IDC_AREA)) << "Area is for SDK cameras";
    RECT offered{};
    // The picker is supplied by the test, which answers at once with a region of 10 by 10 pixels,
    // two pixels in from the corner of the offered bounds. The return value decides whether the
    // selection is used.
    panel->SetAreaPicker([&](const RECT& bounds, RECT* selection) {
        offered = bounds;
        *selection = RECT{bounds.left + 2, bounds.top + 2, bounds.left + 12, bounds.top + 12};
        return IDOK;
    });
    fakeoscura::SetLevels(30, 220);
    panel->OnArea();
    EXPECT_EQ(fakeoscura::CountOf("OscuraCalcAreaLevels"), 1);
    EXPECT_EQ(qobject_cast<QLineEdit*>(panel->Control(CExposurePanel::IDC_LEVELS_HIGH))->text(), QStringLiteral("220"));
    // 220 * 188 / 255 = 162.2, cut to 162, the same scaling as for automatic levels.
    EXPECT_EQ(panel->LevelsSlider()->GetHigh(), 162);

    panel->SetAreaPicker([](const RECT&, RECT*) { return IDCANCEL; });
    fakeoscura::ClearCalls();
    panel->OnArea();
    EXPECT_EQ(fakeoscura::CountOf("OscuraCalcAreaLevels"), 0) << "a cancelled pick measures nothing";
    fakeoscura::MgrParameter().isSdkDevice = 0;
    // Setting the ranges up again is enough to update the Area button; no reload of values is
    // needed.
    panel->SetupExposureRange();
    EXPECT_FALSE(panel->IsControlEnabled(CExposurePanel::IDC_AREA));
}

TEST_F(ExposurePanelTest, LevelsThumbsStayInsideTheSliderUnderTheHistogramsColumns)
{
    Refresh();
    CTriThumbSlider* slider = panel->LevelsSlider();
    const QRect control = slider->geometry();
    const QRect histogram = panel->HistogramRect();
    ASSERT_FALSE(histogram.isEmpty());
    EXPECT_TRUE(panel->rect().contains(control)) << "the slider lies inside the panel";
    // The bar covers the histogram's columns inside its one-pixel frame.
    const QRect bar(slider->Bar()->mapTo(panel, QPoint(0, 0)), slider->Bar()->size());
    // The bar and the columns have to share their left and right edges, otherwise a thumb would
    // point at a different level than the column above it.
    EXPECT_EQ(bar.left(), histogram.left() + 1);
    EXPECT_EQ(bar.right(), histogram.right() - 1);
    // Levels typed and applied, the default 0..255 among them: every thumb lies
    // inside the control, where it can be seen and grabbed.
    auto* lowEdit = qobject_cast<QLineEdit*>(panel->Control(CExposurePanel::IDC_LEVELS_LOW));
    auto* highEdit = qobject_cast<QLineEdit*>(panel->Control(CExposurePanel::IDC_LEVELS_HIGH));
    // The close pairs are the hard ones: at 254..255 and 1..2 all three thumbs crowd together at
    // one end of the bar, where they could be pushed out of the control.
    const std::pair<int, int> levels[] = {{0, 255}, {0, 128}, {100, 200}, {254, 255}, {1, 2}};
    for (const auto& [low, high] : levels) {
        lowEdit->setText(QString::number(low));
        highEdit->setText(QString::number(high));
        panel->OnApply();
        for (QWidget* thumb : {slider->LowThumb(), slider->HighThumb(), slider->MiddleThumb()})
            EXPECT_TRUE(slider->rect().contains(thumb->geometry()))
                << low << ".." << high << ": thumb at " << thumb->x() << " in " << slider->width();
    }
    // At 255 the white point sits at the bar's right end, inside the control.
    auto& mgr = fakeoscura::MgrParameter();
    mgr.levelsLow[3] = 0;
    mgr.levelsHigh[3] = 255;
    // The earlier values were typed and applied. This one is loaded from the camera, a separate
    // path with its own formula, so it is checked on its own.
    Refresh();
    const QRect high = slider->HighThumb()->geometry();
    EXPECT_TRUE(slider->rect().contains(high)) << high.x() << " in " << slider->width();
    // The thumb's position is relative to the slider and the bar's is relative to the panel, so
    // the slider's left edge is subtracted. The two ones allow for the rounding of the centre and
    // for the edge pixel.
    EXPECT_GE(high.center().x() + 1, bar.right() - control.left() - 1) << "at the right end of the bar";
}

TEST_F(ExposurePanelTest, GreyCameraOffersGrayAlone)
{
    fakeoscura::Info().isColor = 0;
    Refresh();
    ASSERT_EQ(panel->ChannelCombo()->GetCount(), 1);
    EXPECT_EQ(panel->ChannelCombo()->itemText(0), QStringLiteral("Gray"));
    // Going back to a colour camera shows that the list is rebuilt and not added to: four entries,
    // not five.
    fakeoscura::Info().isColor = 1;
    Refresh();
    ASSERT_EQ(panel->ChannelCombo()->GetCount(), 4);
    EXPECT_EQ(panel->ChannelCombo()->itemText(3), QStringLiteral("R"));
}

TEST_F(ExposurePanelTest, StoppedOrAbsentCameraDisablesEverything)
{
    // Either condition alone must be enough, so one case has a camera that is stopped and the
    // other a running state with no camera.
    const std::pair<int, int> states[] = {{CAMERA_TYPE_DRIVER_1, RUN_STATE_STOPPED}, {CAMERA_TYPE_NONE, RUN_STATE_PLAYING}};
    for (const auto& [type, state] : states) {
        fakeoscura::MgrParameter().cameraType = type;
        fakeoscura::MgrParameter().runState = static_cast<std::uint8_t>(state);
        panel->SetupExposureRange();
        for (int id : {CExposurePanel::IDC_AUTO_EXPOSURE, CExposurePanel::IDC_EXPOSURE, CExposurePanel::IDC_GAIN,
                       CExposurePanel::IDC_DURATION, CExposurePanel::IDC_LEVELS, CExposurePanel::IDC_APPLY,
                       CExposurePanel::IDC_PIXEL_CLOCK, CExposurePanel::IDC_CHANNEL})
            EXPECT_FALSE(panel->IsControlEnabled(id)) << "control " << id;
        // With no usable camera the sliders fall back to fixed ranges instead of keeping those of
        // the last one.
        EXPECT_EQ(panel->Slider(CExposurePanel::IDC_EXPOSURE)->GetRangeMax(), 10000);
        EXPECT_EQ(panel->Slider(CExposurePanel::IDC_AE_TARGET)->GetRangeMax(), 1000);
    }
}

TEST_F(ExposurePanelTest, Sensilo_ShowsThePixelClockInsteadOfFrameSpeed)
{
    fakeoscura::MgrParameter().cameraType = CAMERA_TYPE_SENSILO;
    fakeoscura::Parameter().frameSpeed = 2;
    Refresh();
    // isHidden() reports whether the widget itself was hidden, so it also works here, where the
    // test never shows the panel; isVisible() would depend on the parents too.
    EXPECT_FALSE(panel->PixelClockCombo()->isHidden());
    EXPECT_TRUE(panel->Control(CExposurePanel::IDC_FRAME_NORMAL)->isHidden());
    EXPECT_EQ(fakeoscura::CountOf("OscuraRegisterpixclk"), 1);
    // Switching back on the same panel checks that both controls are set on each refresh, and that
    // the pixel clock does not remain for the next camera.
    fakeoscura::MgrParameter().cameraType = CAMERA_TYPE_DRIVER_1;
    Refresh();
    EXPECT_TRUE(panel->PixelClockCombo()->isHidden());
    EXPECT_FALSE(panel->Control(CExposurePanel::IDC_FRAME_NORMAL)->isHidden());
}

} // namespace
