// The Fluorescence Mode panel over the scripted library: swatches, dye list and hue
// slider against the catalogue, temperature read-outs, the greyed chart and the
// order of the wizard's preparations.
#include "CameraControlPanel.h"
#include "FluoModePanel.h"
#include "FluoWizardDlg.h"
#include "PanelsFixture.h"

#include "app/CapturePageHost.h"
#include "app/LiveDrawSurface.h"
#include "app/ShellEngine.h"

#include "skin/SkinButton.h"
#include "skin/SkinComboBox.h"
#include "skin/SkinMessages.h"
#include "skin/SkinSlider.h"

#include "platform/WindowRegistry.h"

#include <QTest>

using namespace testsupport;
using F = CFluoModePanel;

namespace {

// Stands in for the exposure panel's role and writes the one call the wizard test looks for into a
// log it does not own. The pointer has no initial value, so a test must set it before the panel
// can reach EnableLongExposure.
struct RecordingExposure : IExposurePanelRole {
    void SetupExposureRange() override {}
    void LoadFromCamera() override {}
    void RefreshFromCamera() override {}
    void EnableLongExposure() override { log->push_back("EnableLongExposure"); }
    std::vector<std::string>* log;
};

// Writes into the same kind of borrowed log as the exposure recorder. Pointing both at one vector
// is what lets a test compare the order of calls across different objects.
struct RecordingPreview : FakeLivePreview {
    void FitToWindow() override { log->push_back("FitToWindow"); }
    void ApplyZoom() override { log->push_back("ApplyZoom"); }
    std::vector<std::string>* log;
};

class FluoModePanelTest : public PanelsTest {
protected:
    // The base set-up has to come first and the frame next, because the page and panel are looked
    // up through the frame. A failed ASSERT here is fatal, and GoogleTest then skips the test
    // body, so tests can use both pointers without checking them.
    void SetUp() override
    {
        PanelsTest::SetUp();
        MakeFrame();
        page = frame->CapturePageHost();
        ASSERT_NE(page, nullptr);
        panel = dynamic_cast<CFluoModePanel*>(page->Panels().fluoMode.window);
        ASSERT_NE(panel, nullptr);
        catalogue = ShellDyeCatalogue();
    }
    // CCD is the default sensor because model 5 with a CMOS sensor leaves the dye list and hue
    // slider disabled, as the case table in the enabling test shows.
    void Run(int model, int sensorKind = SENSOR_KIND_CCD) { RunCamera(page, model, sensorKind, CAMERA_TYPE_SENSILO); }
    // An unknown name marks the test as failed but still returns the first entry, so the caller
    // can run on. This needs a catalogue that is not empty. The reference points into the
    // fixture's own catalogue and stays valid as long as that is not changed.
    const DyeEntry& Dye(const QString& name) const
    {
        for (const DyeEntry& e : catalogue.entries)
            if (e.name == name) return e;
        ADD_FAILURE() << name.toStdString();
        return catalogue.entries.front();
    }
    int ListIndex(const QString& name) const { return panel->DyeList()->findText(name); }
    // The user picks a dye in the list.
    void PickDye(const QString& name)
    {
        // The selection is changed before the message goes out, so the panel's handler already
        // finds the new dye when it runs.
        panel->DyeList()->SetCurSel(ListIndex(name));
        SendMessage(panel->GetSafeHwnd(), WM_SKINCOMBO_SELCHANGE, IDC_DYE_LIST, 0);
    }
    void MoveHue(int position)
    {
        // The slider is moved first and the message then carries the same position, so the control
        // and the notification agree whichever one the handler reads.
        panel->Slider(IDC_DYE_HUE)->SetPos(position);
        SendMessage(panel->GetSafeHwnd(), WM_SKINSLIDER_MOVED, IDC_DYE_HUE, position);
    }
    static FluorescenceDyeSetting LastSent()
    {
        // With nothing sent yet this gives a default setting instead of reading the back of an
        // empty vector. A test that must tell "nothing sent" from "defaults sent" has to compare
        // the number of settings.
        const auto sent = fakeoscura::DyeSettings();
        return sent.empty() ? FluorescenceDyeSetting{} : sent.back();
    }

    // Page and panel are borrowed from the frame and must not be deleted here; the catalogue is
    // the fixture's own copy.
    ICapturePageHost* page = nullptr;
    CFluoModePanel* panel = nullptr;
    DyeCatalogue catalogue;
};

TEST_F(FluoModePanelTest, ListHoldsTheCatalogueInKeyOrderAndTheHueItsNames)
{
    ASSERT_FALSE(catalogue.entries.empty());
    ASSERT_EQ(panel->DyeList()->GetCount(), static_cast<int>(catalogue.entries.size()));
    // The order matters as well as the content: the dyeNameIndex sent to the library is a position
    // in this list, so a differently sorted list would name another dye.
    for (int i = 0; i < panel->DyeList()->GetCount(); ++i)
        EXPECT_EQ(panel->DyeList()->itemText(i), catalogue.entries[i].name);
    // Slider positions are indexes into the names, so n names give positions 0 to n - 1.
    EXPECT_EQ(panel->Slider(IDC_DYE_HUE)->GetRangeMax(), static_cast<int>(catalogue.names.size()) - 1);
    const auto calls = fakeoscura::Calls();
    ASSERT_EQ(fakeoscura::CountOf("OscuraSetHWndReceive"), 1);
    EXPECT_EQ(calls[fakeoscura::IndexOf("OscuraSetHWndReceive")].args, QStringList{QStringLiteral("ptr")});
}

TEST_F(FluoModePanelTest, EachSwatchSelectsItsDyeAndSendsItsColour)
{
    Run(CAMERA_MODEL_5);
    struct Row {
        const char* dye;
        int hue;
        int red, green, blue; // -1: the catalogue's own colour
    };
    // Rows are matched to swatches by position: row i belongs to control IDC_DYE_SWATCH_FIRST + i.
    // A new swatch needs its row at the same place, and the table must hold at least
    // kDyeSwatchCount rows.
    const Row rows[] = {
        {"7-ADD(7-amino-actinomycin D)", 0, 255, 0, 0}, {"Fluoro-Jade", 81, -1, -1, -1},
        {"Calcofluor White", 111, -1, -1, -1},          {"POPO-3", 35, -1, -1, -1},
        {"Dibromobimane", 93, -1, -1, -1},              {"FuraZin-1 Em375", 133, 255, 0, 255},
        {"Brightfield", 40, -1, -1, -1},
    };
    for (int i = 0; i < kDyeSwatchCount; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.dye);
        const QString name = QString::fromLatin1(row.dye);
        const DyeEntry& dye = Dye(name);
        // The click goes to the panel itself, not to the swatch control, so the panel has to work
        // out which swatch was hit. geometry() is relative to the parent widget, which makes its
        // centre a valid point in the panel's coordinates.
        const QRect swatch = panel->GetDlgItem(IDC_DYE_SWATCH_FIRST + i)->geometry();
        QTest::mouseClick(panel, Qt::LeftButton, {}, swatch.center());

        const FluorescenceDyeSetting sent = LastSent();
        EXPECT_EQ(panel->DyeList()->currentText(), name);
        // The hue names the swatch's dye wherever the slider list holds it.
        const int hue = panel->Chooser().NameIndex(name) >= 0 ? panel->Chooser().NameIndex(name) : row.hue;
        EXPECT_EQ(panel->Slider(IDC_DYE_HUE)->GetPos(), hue);
        EXPECT_EQ(catalogue.names[hue], name);
        // Two different indexes travel in one setting: dyeColorIndex is the hue slider's position,
        // dyeNameIndex the row in the dye list. Mixing them up would select a wrong dye when the
        // setting is read back.
        EXPECT_EQ(sent.dyeColorIndex, hue);
        EXPECT_EQ(sent.dyeNameIndex, ListIndex(name));
        EXPECT_EQ(sent.dyeExWaveLen, dye.excitationNm);
        EXPECT_EQ(sent.dyeEmWaveLen, dye.emissionNm);
        // The red column alone decides for all three channels, so a row gives a full colour or
        // none. FuraZin-1 Em375 gives 255, 0, 255 and must read RGB(255,000,255), while
        // Fluoro-Jade has -1 and takes its catalogue entry's colour.
        const int red = row.red < 0 ? dye.red : row.red;
        const int green = row.red < 0 ? dye.green : row.green;
        const int blue = row.red < 0 ? dye.blue : row.blue;
        EXPECT_EQ(std::tuple(sent.dyeRChannel, sent.dyeGChannel, sent.dyeBChannel), std::tuple(red, green, blue));
        EXPECT_EQ(panel->ControlText(IDC_DYE_CURRENT_TEXT), QString::asprintf("RGB(%03d,%03d,%03d)", red, green, blue));
        EXPECT_EQ(panel->CurrentColor(), RGB(red, green, blue));
    }
    // The loop has already sent settings, so the stray click is judged by the count staying the
    // same, not by it being zero.
    const int before = static_cast<int>(fakeoscura::DyeSettings().size());
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(static_cast<int>(fakeoscura::DyeSettings().size()), before) << "a click beside the swatches";
}

TEST_F(FluoModePanelTest, ListChoiceMovesTheHueToItsNameOrItsEmission)
{
    Run(CAMERA_MODEL_5);
    // Starting from 12 makes the later 70 a real move of the slider and not a position it already
    // had.
    MoveHue(12);
    PickDye(QStringLiteral("Acridine Orange DNA"));
    EXPECT_EQ(panel->Slider(IDC_DYE_HUE)->GetPos(), 70);
    EXPECT_EQ(LastSent().dyeEmWaveLen, 526);
    EXPECT_EQ(LastSent().dyeNameIndex, ListIndex(QStringLiteral("Acridine Orange DNA")));

    // A dye with no slider name of its emission: the hue stays, the dye is applied.
    PickDye(QStringLiteral("AMCA-X"));
    EXPECT_EQ(panel->Slider(IDC_DYE_HUE)->GetPos(), 70);
    EXPECT_EQ(LastSent().dyeEmWaveLen, 442);
    // The setting pairs the new dye's emission of 442 with the old hue position of 70, because the
    // slider did not move.
    EXPECT_EQ(LastSent().dyeColorIndex, 70);

    // A slider name moves the hue to its own index.
    PickDye(QStringLiteral("Brightfield"));
    EXPECT_EQ(panel->Slider(IDC_DYE_HUE)->GetPos(), panel->Chooser().NameIndex(QStringLiteral("Brightfield")));
    // NameIndex can be negative for a name the slider lacks, so this makes sure the comparison
    // above was made with a real position.
    EXPECT_GE(panel->Slider(IDC_DYE_HUE)->GetPos(), 0);
}

TEST_F(FluoModePanelTest, HueOntoTheSelectedDyeSendsNothing)
{
    Run(CAMERA_MODEL_5);
    MoveHue(81);
    EXPECT_EQ(panel->DyeList()->currentText(), catalogue.names[81]);
    const auto sent = fakeoscura::DyeSettings().size();
    // The first move has to send something, otherwise the unchanged count after the second move
    // would prove nothing.
    ASSERT_GT(sent, 0u);
    EXPECT_EQ(LastSent().dyeColorIndex, 81);
    MoveHue(81);
    EXPECT_EQ(fakeoscura::DyeSettings().size(), sent);
}

TEST_F(FluoModePanelTest, RefreshReplacesAPresetColourWithTheCatalogueColour)
{
    Run(CAMERA_MODEL_5);
    // Offset 5 is the sixth swatch, FuraZin-1 Em375, whose preset 255, 0, 255 replaces the
    // catalogue colour. The blue value of 255 confirms that the preset was sent before the reload
    // is tried.
    QTest::mouseClick(panel, Qt::LeftButton, {}, panel->GetDlgItem(IDC_DYE_SWATCH_FIRST + 5)->geometry().center());
    ASSERT_EQ(LastSent().dyeBChannel, 255);
    fakeoscura::MgrParameter().dye = LastSent(); // the library keeps what it was sent
    panel->LoadFromCamera();
    const DyeEntry& dye = Dye(QStringLiteral("FuraZin-1 Em375"));
    EXPECT_EQ(std::tuple(LastSent().dyeRChannel, LastSent().dyeGChannel, LastSent().dyeBChannel),
              std::tuple(dye.red, dye.green, dye.blue));
}

TEST_F(FluoModePanelTest, DyeIndexOutsideTheListSelectsNothingAndSendsNothing)
{
    auto& dye = fakeoscura::MgrParameter().dye;
    // The index must lie beyond any row of the list. The three channels get different values so
    // that swapped channels would show in the text.
    dye.dyeNameIndex = 100000;
    dye.dyeRChannel = 12;
    dye.dyeGChannel = 34;
    dye.dyeBChannel = 56;
    fakeoscura::ClearCalls();
    panel->LoadFromCamera();
    EXPECT_EQ(panel->DyeList()->GetCurSel(), -1);
    EXPECT_EQ(fakeoscura::CountOf("OscuraSetFluorescenceDye"), 0);
    // The colour text comes from the stored channels even though no dye is selected: 12, 34 and 56
    // are padded to three digits each.
    EXPECT_EQ(panel->ControlText(IDC_DYE_CURRENT_TEXT), QStringLiteral("RGB(012,034,056)"));
}

TEST_F(FluoModePanelTest, ApplyBlackLevelAndCoolingReachTheLibrary)
{
    Run(CAMERA_MODEL_5);
    QTest::mouseClick(panel->GetDlgItem(F::IDC_APPLY), Qt::LeftButton, {},
                      panel->GetDlgItem(F::IDC_APPLY)->rect().center());
    EXPECT_EQ(LastSent().applyDye, 1);

    // The capabilities are set before UpdateControlStates so that the panel takes them up before
    // its sliders are used. The lower cooling limit of -40 leaves room for the -25 set below.
    fakeoscura::Info().hasBlackLevel = 1;
    fakeoscura::Info().hasCooling = 1;
    fakeoscura::Info().coolingMin = -40;
    panel->UpdateControlStates();
    panel->Slider(F::IDC_BLACK_LEVEL)->SetPos(17);
    SendMessage(panel->GetSafeHwnd(), WM_SKINSLIDER_MOVED, F::IDC_BLACK_LEVEL, 17);
    panel->Slider(F::IDC_COOLING)->SetPos(-25);
    SendMessage(panel->GetSafeHwnd(), WM_SKINSLIDER_MOVED, F::IDC_COOLING, -25);
    const auto calls = fakeoscura::Calls();
    EXPECT_EQ(calls[fakeoscura::IndexOf("OscuraSetBlackLevel")].args, QStringList{QStringLiteral("17")});
    EXPECT_EQ(calls[fakeoscura::IndexOf("OscuraSetTemperature")].args, QStringList{QStringLiteral("-25")});
    EXPECT_EQ(panel->ControlText(F::IDC_BLACK_LEVEL_VALUE), QStringLiteral("17"));
    EXPECT_EQ(panel->ControlText(F::IDC_COOLING_VALUE), QStringLiteral("-25 \u2103"));
}

TEST_F(FluoModePanelTest, TemperatureIsTruncatedTowardsZero)
{
    // Cutting off the fraction gives -9, where rounding or flooring -9.7 would give -10. The
    // positive case further down, 21.9 to 21, rules out rounding there too.
    EXPECT_EQ(FormatDegrees(-9.7), QStringLiteral("-9 \u2103"));
    EXPECT_EQ(FormatDegrees(0.0), QStringLiteral("0 \u2103"));
    fakeoscura::SetTemperature(-9.7f);
    // The message carries no value, so the handler has to ask the library for the temperature.
    // RefreshTemperature is checked below as the second way to the same read-out.
    SendMessage(panel->GetSafeHwnd(), WM_CAMERA_TEMPERATURE, 0, 0);
    EXPECT_EQ(panel->ControlText(F::IDC_TEMPERATURE_VALUE), QStringLiteral("-9 \u2103"));
    fakeoscura::SetTemperature(21.9f);
    panel->RefreshTemperature();
    EXPECT_EQ(panel->ControlText(F::IDC_TEMPERATURE_VALUE), QStringLiteral("21 \u2103"));
}

TEST_F(FluoModePanelTest, ChartIsGreyedWithoutCooling)
{
    const QRect chart = panel->ChartRect();
    // The strip starts one pixel inside the chart and is three wide, enough to catch the frame's
    // left line without the chart's content further right.
    const QRect edge(chart.left() + 1, chart.top() + 1, 3, chart.height() - 2); // the frame's left side
    fakeoscura::Info().hasCooling = 0;
    EXPECT_GT(CountPixelsNear(Grab(panel), QColor(191, 191, 191), 2, edge), 10);
    // The flag changes without a call to UpdateControlStates, so the painting itself has to follow
    // the current capability.
    fakeoscura::Info().hasCooling = 1;
    EXPECT_EQ(CountPixelsNear(Grab(panel), QColor(191, 191, 191), 2, edge), 0);
}

TEST_F(FluoModePanelTest, EnablingFollowsTheCameraAndTheWizardNeedsLiveVideo)
{
    struct Case {
        const char* name;
        int cameraType, runState, sensorKind, model;
        bool dye, wizard, blackBalance;
    };
    // Read as rules, the table says that the dye controls need running video and either a CCD
    // sensor or model 30, the wizard needs a running CCD camera, and black balance just needs a
    // camera, even a stopped one. Model 30 on CMOS therefore gets the dyes but not the wizard.
    const Case cases[] = {
        {"none", CAMERA_TYPE_NONE, RUN_STATE_STOPPED, SENSOR_KIND_NONE, CAMERA_MODEL_NONE, false, false, false},
        {"ccd stopped", CAMERA_TYPE_SENSILO, RUN_STATE_STOPPED, SENSOR_KIND_CCD, CAMERA_MODEL_25, false, false, true},
        {"ccd running", CAMERA_TYPE_SENSILO, RUN_STATE_PLAYING, SENSOR_KIND_CCD, CAMERA_MODEL_25, true, true, true},
        {"cmos model 30", CAMERA_TYPE_SENSILO, RUN_STATE_PLAYING, SENSOR_KIND_CMOS, CAMERA_MODEL_30, true, false, true},
        {"cmos", CAMERA_TYPE_SENSILO, RUN_STATE_PLAYING, SENSOR_KIND_CMOS, CAMERA_MODEL_5, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& mgr = fakeoscura::MgrParameter();
        mgr.cameraType = c.cameraType;
        mgr.isSdkDevice = 1;
        mgr.runState = static_cast<std::uint8_t>(c.runState);
        mgr.sensorKind = c.sensorKind;
        fakeoscura::Info().modelId = c.model;
        panel->UpdateControlStates();
        EXPECT_EQ(panel->GetDlgItem(IDC_DYE_LIST)->isEnabled(), c.dye);
        EXPECT_EQ(panel->Slider(IDC_DYE_HUE)->IsSliderEnabled(), c.dye);
        EXPECT_EQ(panel->GetDlgItem(F::IDC_FLUO_WIZARD)->isEnabled(), c.wizard);
        EXPECT_EQ(panel->GetDlgItem(F::IDC_BLACK_BALANCE)->isEnabled(), c.blackBalance);
        // The swatches stay enabled in every case, also with no camera, unlike the dye list and
        // the slider.
        EXPECT_TRUE(panel->GetDlgItem(IDC_DYE_SWATCH_FIRST)->isEnabled());
    }
}

TEST_F(FluoModePanelTest, WizardRunsAfterItsPreparationsAndTheLiveWindowIsFittedAfter)
{
    std::vector<std::string> log;
    RecordingExposure exposure;
    exposure.log = &log;
    QWidget exposureWindow;
    page->Panels().exposure = {&exposureWindow, nullptr, &exposure};
    RecordingPreview preview;
    preview.log = &log;
    frame->Links().livePreview = &preview;
    auto* main = dynamic_cast<CCameraControlPanel*>(page->Panels().mainControl.window);
    ASSERT_NE(main, nullptr);
    // The runner takes the place of the modal dialog, so the test does not block. It runs at the
    // moment the dialog would open, which lets it check that the resolution was already changed by
    // then.
    panel->SetWizardRunner([&] {
        log.push_back("wizard");
        EXPECT_GE(fakeoscura::IndexOf("OscuraSetResPreview"), 0) << "model 25 runs on the next-to-last resolution";
        return int(QDialog::Accepted); // Finish
    });

    Run(CAMERA_MODEL_25);
    // With three entries the next-to-last is 3 - 2 = index 1, 1280 x 960. Selecting index 0 first
    // means the panel has to make a real change.
    for (const char* r : {"640 x 480", "1280 x 960", "2592 x 1944"}) main->PreviewCombo()->AddString(QString::fromLatin1(r));
    main->PreviewCombo()->SetCurSel(0);
    // Starting the camera may already have reached the recorders, so the log is emptied to hold
    // just what OnFluoWizard causes.
    log.clear();
    panel->OnFluoWizard();
    EXPECT_EQ(log, (std::vector<std::string>{"EnableLongExposure", "wizard", "FitToWindow", "ApplyZoom"}));
    EXPECT_EQ(fakeoscura::Calls()[fakeoscura::IndexOf("OscuraSetResPreview")].args, QStringList{QStringLiteral("1")});

    // Other models keep their resolution.
    main->PreviewCombo()->SetCurSel(0);
    fakeoscura::Info().modelId = CAMERA_MODEL_5;
    fakeoscura::ClearCalls();
    panel->SetWizardRunner([] { return int(QDialog::Accepted); });
    panel->OnFluoWizard();
    EXPECT_EQ(fakeoscura::CountOf("OscuraSetResPreview"), 0);
    // The recorders and the exposure window are locals, while the frame belongs to the fixture and
    // outlives the test body. Leaving these links in place would give the frame dangling pointers
    // during tear-down.
    page->Panels().exposure = {};
    frame->Links().livePreview = nullptr;
}

} // namespace

namespace {

// The wizard's hold on the library's drawing target, over the scripted library.
class FluoWizardDrawingTest : public FluoModePanelTest {};

TEST_F(FluoWizardDrawingTest, DrawingTargetIsTakenAndGivenBackOnEveryClose)
{
    const HDC preview = reinterpret_cast<HDC>(std::uintptr_t{0x1234});
    const RECT previewRect{0, 0, 640, 480};
    for (const bool finish : {true, false}) {
        SCOPED_TRACE(finish ? "Finish" : "Escape");
        // The target and rectangle stand for the live preview's own. They are set before the
        // wizard exists, so that it has something to remember and give back, and the calls are
        // cleared so that the counts below belong to this round.
        fakeoscura::SetDrawDc(preview);
        fakeoscura::SetShowRect(previewRect);
        fakeoscura::ClearCalls();
        auto wizard = std::make_unique<CFluoWizardDlg>(frame.get(), page);
        wizard->show();
        const HWND video = LiveDrawSurfaceHwnd(wizard->VideoArea());
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(fakeoscura::DrawDc(), HdcFromHwnd(video));
        const RECT shown = fakeoscura::ShowRect();
        EXPECT_EQ(std::tuple(shown.left, shown.top, shown.right, shown.bottom),
                  std::tuple(0, 0, wizard->VideoArea()->width(), wizard->VideoArea()->height()));
        if (finish) wizard->OnFinish();
        else QTest::keyClick(wizard.get(), Qt::Key_Escape);
        EXPECT_EQ(fakeoscura::DrawDc(), preview);
        EXPECT_EQ(fakeoscura::ShowRect().right, 640);
        // Every way of closing ends a speed-up a guide step started.
        ASSERT_EQ(fakeoscura::CountOf("OscuraFluoSpeedupRes"), 1);
        EXPECT_EQ(fakeoscura::Calls()[fakeoscura::IndexOf("OscuraFluoSpeedupRes")].args, QStringList{QStringLiteral("1")});
        // The target is changed after the wizard has closed but before it is destroyed. If the
        // destructor gave the target back a second time, the old preview handle would reappear
        // here instead of null.
        fakeoscura::SetDrawDc(nullptr);
        wizard.reset();
        EXPECT_EQ(fakeoscura::DrawDc(), nullptr) << "given back once";
    }
}

TEST_F(FluoWizardDrawingTest, RefusedGuideStepLetsTheUserStartAgain)
{
    fakeoscura::Info().modelId = CAMERA_MODEL_5;
    CFluoWizardDlg wizard(frame.get(), page);
    EXPECT_FALSE(wizard.Button(CFluoWizardDlg::IDC_SPEED_UP)->isEnabled());
    // The scripted error stays in force until the result is set again, so the guide step below is
    // refused. A refused step must leave Imaging enabled, or the user could not retry.
    fakeoscura::SetResult("OscuraFluorescenceGuide", OSCU_ERROR);
    fakeoscura::ClearCalls();
    wizard.OnImaging();
    EXPECT_EQ(fakeoscura::CountOf("OscuraFluoSpeedupRes"), 1) << "the check stays on for other models";
    EXPECT_TRUE(wizard.Button(CFluoWizardDlg::IDC_IMAGING)->isEnabled());

    // Accepted, and reported: Optimize becomes available; its end switches it off again.
    fakeoscura::SetResult("OscuraFluorescenceGuide", OSCU_OK);
    wizard.OnImaging();
    EXPECT_FALSE(wizard.Button(CFluoWizardDlg::IDC_IMAGING)->isEnabled());
    // An exposure of 250000 is shown as 0.25S, a division by one million, and a raw gain of 0 is
    // shown as 6.000dB, not as zero.
    fakeoscura::Parameter().exposureTime = 250000;
    fakeoscura::Parameter().analogGain = 0;
    SendMessage(wizard.GetSafeHwnd(), WM_CAMERA_STATUS, 0, 0);
    EXPECT_EQ(wizard.InfoText(), QStringLiteral("\r\n\r\nFluorescence Wizard\r\nExposure:0.25S\r\nGain:6.000dB"));
    EXPECT_TRUE(wizard.Button(CFluoWizardDlg::IDC_OPTIMIZE)->isEnabled());
    wizard.OnOptimize();
    // The same status message ends both steps, and its effect depends on the step under way: after
    // Imaging it enables Optimize, after Optimize it returns the wizard to Imaging.
    SendMessage(wizard.GetSafeHwnd(), WM_CAMERA_STATUS, 0, 0);
    EXPECT_TRUE(wizard.Button(CFluoWizardDlg::IDC_IMAGING)->isEnabled());
    EXPECT_FALSE(wizard.Button(CFluoWizardDlg::IDC_OPTIMIZE)->isEnabled());
}

} // namespace
