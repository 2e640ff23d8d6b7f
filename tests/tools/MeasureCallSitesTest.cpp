// Where the shell and the Main Control panel call the measurement palette and the
// layer window: opening a picture, the working tab, the comparison layout, the
// preview's start and stop, the live region of interest, a preview resolution change
// and a camera's removal. Stand-ins record each call into the fake engine's log, so
// the order against the engine's own measurement calls shows.
#include "CameraControlPanel.h"
#include "ImagePage.h"
#include "ManageView.h"
#include "ShellFixture.h"
#include "panels/PanelsInstall.h"

#include <QDir>

namespace {

// Two logging roles take the place of the real palette and layer window and write into
// engine->calls, the same list the engine logs to, so one list holds the order of both. SetUp
// registers a creation hook that plugs them into the shell, and only then makes the frame. A test
// triggers a shell or panel action and reads the list through MeasureCalls, which keeps the
// engine's measurement calls, or StandIns, which drops them. The list only grows, so a test with
// several steps empties it before the steps it wants to judge alone.
struct LoggingPalette : IMeasurePaletteRole {
    explicit LoggingPalette(QStringList& l) : log(l) {}
    void UpdateControlStates() override { log << QStringLiteral("palette UpdateControlStates"); }
    void SyncToolButtons() override { log << QStringLiteral("palette SyncToolButtons"); }
    void DisableTools() override { log << QStringLiteral("palette DisableTools"); }
    void ResetMeasureState() override { log << QStringLiteral("palette ResetMeasureState"); }
    QStringList& log;
};

// UpdateControlStates leaves no entry here, unlike the palette's, so the expected lists below can
// mention only the layer window's rebuilds.
struct LoggingLayers : ILayerManagerRole {
    explicit LoggingLayers(QStringList& l) : log(l) {}
    void UpdateControlStates() override {}
    void RefreshLayerList() override { log << QStringLiteral("layers RefreshLayerList"); }
    QStringList& log;
};

class MeasureCallSitesTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ClearShellCreationHooks();
        InstallLumiqoPanels();
        palette = std::make_unique<LoggingPalette>(engine->calls);
        layers = std::make_unique<LoggingLayers>(engine->calls);
        // The hook has to be in place before MakeFrame, as it runs while the frame is created. It
        // reads the two pointers at that moment, through this, so both objects must exist by then.
        AddShellCreationHook([this](IShellFrame& f) {
            f.Links().measurePalette = palette.get();
            f.ImagePageHost()->AttachLayerWindow(new QWidget, layers.get());
        });
        engine->dataFolder = testsupport::TempRoot() + QStringLiteral("/data/");
        QDir().mkpath(engine->dataFolder);
        auto& mgr = fakeoscura::MgrParameter();
        // The camera type and the SDK flag are set before the frame exists, so whatever its
        // creation reads is already in place.
        mgr.cameraType = CAMERA_TYPE_SENSILO;
        mgr.isSdkDevice = 1;
        MakeFrame();
        panel = dynamic_cast<CCameraControlPanel*>(frame->Links().mainControl);
        // The cast gives null when the main control is another kind of panel; the fatal check then
        // keeps the test body from running with a null panel.
        ASSERT_NE(panel, nullptr);
        // Calls logged while the frame was built are dropped, so a test starts from an empty log.
        engine->calls.clear();
    }
    static void SetPlaying(bool on)
    {
        // This changes only the state the fake reports. The panel gets no event, so a test must
        // still call the panel's handler itself.
        fakeoscura::MgrParameter().runState = on ? RUN_STATE_PLAYING : RUN_STATE_STOPPED;
    }
    // The calls of the stand-ins and the engine's measurement calls, in order.
    QStringList MeasureCalls() const
    {
        QStringList out;
        // The match on "Measure" is case-sensitive and finds SetMeasureTarget,
        // InvalidateMeasureTarget and ClearMeasurements alike. An engine call without that word is
        // left out, however close it stands.
        for (const QString& c : engine->calls)
            if (c.startsWith(QStringLiteral("palette")) || c.startsWith(QStringLiteral("layers")) ||
                c.contains(QStringLiteral("Measure")))
                out << c;
        return out;
    }
    QStringList StandIns() const
    {
        QStringList out;
        for (const QString& c : engine->calls)
            if (c.startsWith(QStringLiteral("palette")) || c.startsWith(QStringLiteral("layers"))) out << c;
        return out;
    }

    std::unique_ptr<LoggingPalette> palette;
    std::unique_ptr<LoggingLayers> layers;
    CCameraControlPanel* panel = nullptr;
};

TEST_F(MeasureCallSitesTest, OpeningAPictureResetsThePaletteAndRebuildsTheLayers)
{
    ASSERT_TRUE(doc->OnOpenDocument(testsupport::TempRoot() + QStringLiteral("/a.png")));
    EXPECT_EQ(StandIns(), (QStringList{QStringLiteral("palette ResetMeasureState"), QStringLiteral("layers RefreshLayerList")}));
}

TEST_F(MeasureCallSitesTest, TheWorkingTabBindsAndSyncsThePalette)
{
    frame->GetManageView()->SelectTab(TAB_IMAGE);
    // Only the first five calls are fixed; mid lets further ones follow without failing the test.
    EXPECT_EQ(MeasureCalls().mid(0, 5),
              (QStringList{QStringLiteral("SetMeasureTarget 1"), QStringLiteral("palette UpdateControlStates"),
                           QStringLiteral("palette SyncToolButtons"), QStringLiteral("ClearMeasurements"),
                           QStringLiteral("layers RefreshLayerList")}));
    engine->calls.clear();
    frame->GetManageView()->SelectTab(TAB_CAPTURE);
    // ClearMeasurements comes twice: first while target 1 is still bound, then again after target
    // 0 is bound and the palette is synced. Swapping the first clear with SetMeasureTarget 0 would
    // fail here.
    EXPECT_EQ(MeasureCalls().mid(0, 7),
              (QStringList{QStringLiteral("ClearMeasurements"), QStringLiteral("SetMeasureTarget 0"),
                           QStringLiteral("InvalidateMeasureTarget"), QStringLiteral("palette UpdateControlStates"),
                           QStringLiteral("palette SyncToolButtons"), QStringLiteral("ClearMeasurements"),
                           QStringLiteral("layers RefreshLayerList")}));
}

TEST_F(MeasureCallSitesTest, ComparisonDisablesTheToolsAndItsEndReenablesThem)
{
    frame->SetComparisonMode(TRUE);
    EXPECT_EQ(MeasureCalls(), (QStringList{QStringLiteral("ClearMeasurements"), QStringLiteral("layers RefreshLayerList"),
                                           QStringLiteral("palette DisableTools")}));
    engine->calls.clear();
    frame->SetComparisonMode(FALSE);
    // StandIns is used here, so engine calls made on leaving the comparison do not matter, but a
    // second palette call or a layer rebuild would fail.
    EXPECT_EQ(StandIns(), QStringList{QStringLiteral("palette UpdateControlStates")});
}

TEST_F(MeasureCallSitesTest, TheMainControlPanelsEvents)
{
    SetPlaying(false);
    panel->OnPlay();
    // Only the last call counts here: the palette must be updated after everything else the start
    // does to it or to the layer window.
    EXPECT_TRUE(StandIns().endsWith(QStringLiteral("palette UpdateControlStates")));
    SetPlaying(true);

    // The region of interest set and restored.
    engine->calls.clear();
    // The picker answers for the user with an area 100 wide and 80 high at the top left corner of
    // the bounds; bounds starting at (10, 20) would give (10, 20, 110, 100).
    panel->SetAreaPicker([](const RECT& bounds, RECT* out) {
        *out = RECT{bounds.left, bounds.top, bounds.left + 100, bounds.top + 80};
        return IDOK;
    });
    panel->CropFromToolBar();
    ASSERT_TRUE(panel->IsCropped());
    EXPECT_EQ(MeasureCalls(), (QStringList{QStringLiteral("ClearMeasurements"), QStringLiteral("layers RefreshLayerList"),
                                           QStringLiteral("palette DisableTools"),
                                           QStringLiteral("palette ResetMeasureState")}));
    engine->calls.clear();
    panel->RestoreFromToolBar();
    EXPECT_EQ(StandIns(), (QStringList{QStringLiteral("palette ResetMeasureState"),
                                        QStringLiteral("palette UpdateControlStates")}));

    // A preview resolution change clears the measurements and rebuilds the layer list.
    engine->calls.clear();
    panel->OnComboSelChange(CCameraControlPanel::IDC_PREVIEW_RES);
    const QStringList calls = MeasureCalls();
    // With no clear in the log, lastIndexOf gives -1 and the lookup below would read entry 0, so
    // the check in between must be fatal. value() gives an empty string past the end, so a clear
    // that comes last fails the comparison without an invalid access.
    const int clear = calls.lastIndexOf(QStringLiteral("ClearMeasurements"));
    ASSERT_GE(clear, 0);
    EXPECT_EQ(calls.value(clear + 1), QStringLiteral("layers RefreshLayerList"));

    // The camera's removal.
    engine->calls.clear();
    SetPlaying(false);
    panel->OnCameraRemoved(1);
    // The update may come anywhere among the calls, as the removal does not fix its place.
    EXPECT_TRUE(StandIns().contains(QStringLiteral("palette UpdateControlStates")));

    // The stop.
    SetPlaying(true);
    panel->OnPlay();
    // Only the second press is judged: the log of the first is dropped and the fake is set back to
    // playing before the button is used again.
    engine->calls.clear();
    SetPlaying(true);
    panel->OnPlay();
    EXPECT_TRUE(StandIns().endsWith(QStringLiteral("palette UpdateControlStates")));
}

} // namespace
