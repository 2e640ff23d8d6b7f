// The measurement palette in the frame: the command each button sends and the tool
// it then shows, with and without a picture; Select, the switches and Clear all;
// enabling by measurement target and preview state; the reset on opening a picture
// and the calls the frame and the caption bar make.
#include "MeasureToolsFixture.h"

#include "MeasurePalette.h"

#include "skin/SkinButton.h"

namespace {

// Clicks the palette's buttons in a real frame and checks four things: the calls logged by the
// scripted measuring object, the calls made on a fake layer window, the document's view mode and
// which buttons show checked. Palette() makes the frame on first use, and measure is null until
// then, so tests fetch the palette before they touch the scripted object. The logs keep growing,
// so they are cleared just before the step under test.
struct ToolCase {
    int id;
    UINT command;
    UINT item;
};

// The buttons of which at most one is expected to show checked at a time. Delete and Select belong
// here although they draw nothing; the switches such as Lock and Ruler do not.
const ToolCase kToolCases[] = {
    {CMeasurePalette::IDC_LINE, MEASURE_CMD_LINE, MEASURE_ITEM_LINE},
    {CMeasurePalette::IDC_PARALLEL, MEASURE_CMD_PARALLEL, MEASURE_ITEM_PARALLEL},
    {CMeasurePalette::IDC_PERPENDICULAR, MEASURE_CMD_PERPENDICULAR, MEASURE_ITEM_PERPENDICULAR},
    {CMeasurePalette::IDC_POLYLINE, MEASURE_CMD_POLYLINE, MEASURE_ITEM_POLYLINE},
    {CMeasurePalette::IDC_RECTANGLE, MEASURE_CMD_RECTANGLE, MEASURE_ITEM_RECTANGLE},
    {CMeasurePalette::IDC_CIRCLE_2POINT, MEASURE_CMD_CIRCLE_2POINT, MEASURE_ITEM_CIRCLE_2POINT},
    {CMeasurePalette::IDC_CIRCLE_3POINT, MEASURE_CMD_CIRCLE_3POINT, MEASURE_ITEM_CIRCLE_3POINT},
    {CMeasurePalette::IDC_CIRCLE_DIAMETER, MEASURE_CMD_CIRCLE_DIAMETER, MEASURE_ITEM_CIRCLE_DIAMETER},
    {CMeasurePalette::IDC_CIRCLE_CONCENTRIC, MEASURE_CMD_CIRCLE_CONCENTRIC, MEASURE_ITEM_CIRCLE_CONCENTRIC},
    {CMeasurePalette::IDC_POLYGON, MEASURE_CMD_POLYGON, MEASURE_ITEM_POLYGON},
    {CMeasurePalette::IDC_ANGLE, MEASURE_CMD_ANGLE, MEASURE_ITEM_ANGLE},
    {CMeasurePalette::IDC_ARC, MEASURE_CMD_ARC, MEASURE_ITEM_ARC},
    {CMeasurePalette::IDC_COUNT, MEASURE_CMD_COUNT, MEASURE_ITEM_COUNT},
    {CMeasurePalette::IDC_ANNOTATE, MEASURE_CMD_ANNOTATE, MEASURE_ITEM_ANNOTATE},
    {CMeasurePalette::IDC_DELETE, MEASURE_CMD_DELETE, MEASURE_ITEM_DELETE},
    {CMeasurePalette::IDC_SELECT, MEASURE_CMD_SELECT, MEASURE_ITEM_SELECT},
};

// The array is sized by kButtonCount, so an id too many does not compile, while a missing one
// would be filled with 0. The order does not matter, as the loops look at each button by itself.
const int kAllButtons[CMeasurePalette::kButtonCount] = {
    1249, 1228, 1229, 1246, 1231, 1425, 1426, 1026, 1245, 1247, 1227, 1232, 1233,
    1234, 1235, 1236, 1237, 1238, 1453, 1239, 1243, 1240, 1241, 1244, 1242};

class MeasurePaletteTest : public MeasureToolsTest {
protected:
    // Makes the frame at the first call and returns the same palette afterwards. MakeFrame also
    // starts the scripted object afresh, so anything set on it must be set after this call.
    CMeasurePalette& Palette()
    {
        if (!frame) MakeFrame();
        auto* p = qobject_cast<CMeasurePalette*>(frame->MeasurePalette());
        // EXPECT, because a fatal assertion cannot leave a function that returns a reference.
        EXPECT_NE(p, nullptr);
        return *p;
    }
    // The palette shown, with a stand-in layer window role on the Image page.
    CMeasurePalette& ShownPalette()
    {
        CMeasurePalette& p = Palette();
        // Needs the frame, so it follows Palette(). From here on the palette's layer requests are
        // recorded in layers.calls.
        ImagePage()->Panels().layerWindow = &layers;
        p.show();
        testsupport::PumpEvents();
        return p;
    }
    void Click(int id)
    {
        CSkinButton* b = Palette().Button(id);
        // A failure here leaves only Click; the calling test carries on with its next line.
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The tool buttons that show checked.
    std::vector<int> CheckedTools()
    {
        // Returns every checked tool instead of the first one, so comparing with a one-element
        // list also proves that no other tool is checked.
        std::vector<int> out;
        for (const ToolCase& t : kToolCases)
            if (Palette().Button(t.id)->GetCheck()) out.push_back(t.id);
        return out;
    }
    // The Image page holds a pointer to this member. TearDown destroys the frame before the
    // fixture's members go, so the pointer does not outlive it.
    FakeLayerRole layers;
};

TEST_F(MeasurePaletteTest, CreatedHiddenInTheFrameWithLockChecked)
{
    CMeasurePalette& p = Palette();
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(frame->Links().measurePalette, &p);
    EXPECT_TRUE(p.isWindow()) << "a tool window of its own";
    EXPECT_EQ(p.Button(CMeasurePalette::IDC_LOCK)->GetCheck(), 1);
    for (int id : kAllButtons) {
        ASSERT_NE(p.Button(id), nullptr) << id;
        // Compares two truth values, so it fails both when Lock is off and when another button is
        // on.
        EXPECT_EQ(id == CMeasurePalette::IDC_LOCK, p.Button(id)->GetCheck() == 1) << id;
    }
    EXPECT_EQ(p.Button(CMeasurePalette::IDC_RULER)->toolTip(), QStringLiteral("Ruler"));
    EXPECT_EQ(p.Button(CMeasurePalette::IDC_POLYLINE)->toolTip(), QStringLiteral("Polyline"));

    // The caption bar's Measure toggle shows and hides it; the close box hides it.
    frame->CaptionBar()->OnMeasure();
    EXPECT_TRUE(p.isVisible());
    p.close();
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(frame->MeasurePalette(), &p) << "closing keeps it";
}

TEST_F(MeasurePaletteTest, EachToolSendsItsCommandAndShowsItsItem)
{
    ShownPalette();
    ASSERT_TRUE(OpenPicture());
    // Lets the scripted object take on the item that belongs to each command, so the palette finds
    // the clicked tool when it updates its buttons.
    measure->itemFollowsCommand = true;
    for (const ToolCase& t : kToolCases) {
        SCOPED_TRACE(t.id);
        // From the select tool, so every click checks its button.
        measure->item = MEASURE_ITEM_SELECT;
        // Panning first makes the later measure mode a result of the click. It also leaves Select
        // unchecked although it is the current item, so the Select case checks its button too.
        doc->m_nViewMode = VIEW_MODE_PAN;
        // The item and the view mode were written directly, behind the palette's back, so the
        // buttons must be brought in line before the click.
        Palette().SyncToolButtons();
        measure->log.clear();
        layers.calls.clear();
        Click(t.id);
        EXPECT_TRUE(measure->Logged(QStringLiteral("MenuItemEvent %1").arg(t.command)));
        EXPECT_EQ(ViewMode(), VIEW_MODE_MEASURE);
        EXPECT_EQ(CheckedTools(), std::vector<int>{t.id});
        // Delete and Select work on measurements that already exist, so neither asks for a layer
        // to draw on.
        const bool drawing = t.id != CMeasurePalette::IDC_DELETE && t.id != CMeasurePalette::IDC_SELECT;
        EXPECT_EQ(layers.calls, drawing ? QStringList{QStringLiteral("EnsureDrawingLayer")} : QStringList{});
    }
}

TEST_F(MeasurePaletteTest, WithoutAPictureToolsFallBackToSelectAndStillEnsureALayer)
{
    ShownPalette();
    for (const ToolCase& t : kToolCases) {
        // Select is what the others fall back to. After the first round it is already checked, and
        // a click would uncheck it and switch to panning.
        if (t.id == CMeasurePalette::IDC_SELECT) continue;
        SCOPED_TRACE(t.id);
        layers.calls.clear();
        measure->log.clear();
        Click(t.id);
        EXPECT_TRUE(measure->log.empty()) << "nothing reaches the library without a picture";
        EXPECT_EQ(ViewMode(), VIEW_MODE_MEASURE);
        EXPECT_EQ(CheckedTools(), std::vector<int>{CMeasurePalette::IDC_SELECT});
        // One request for each drawing tool even with no picture open, none for Delete.
        EXPECT_EQ(layers.calls.size(), t.id == CMeasurePalette::IDC_DELETE ? 0 : 1);
    }
}

TEST_F(MeasurePaletteTest, ACheckedToolClickedAgainFallsBackToSelect)
{
    ShownPalette();
    ASSERT_TRUE(OpenPicture());
    measure->itemFollowsCommand = true;
    Click(CMeasurePalette::IDC_LINE);
    ASSERT_EQ(CheckedTools(), std::vector<int>{CMeasurePalette::IDC_LINE});
    // Drops the command of the first click, so the absence of the line command below speaks for
    // the second click alone.
    measure->log.clear();
    Click(CMeasurePalette::IDC_LINE);
    EXPECT_TRUE(measure->Logged(QStringLiteral("MenuItemEvent %1").arg(MEASURE_CMD_SELECT)));
    EXPECT_FALSE(measure->Logged(QStringLiteral("MenuItemEvent %1").arg(MEASURE_CMD_LINE)));
    EXPECT_EQ(CheckedTools(), std::vector<int>{CMeasurePalette::IDC_SELECT});
}

// Select has no other tool to fall back to: its second click leaves measure mode. No command is
// sent, so the measuring object's current tool stays as it was.
TEST_F(MeasurePaletteTest, UncheckingSelectPansAndKeepsTheTool)
{
    ShownPalette();
    ASSERT_TRUE(OpenPicture());
    measure->itemFollowsCommand = true;
    Click(CMeasurePalette::IDC_SELECT);
    EXPECT_EQ(ViewMode(), VIEW_MODE_MEASURE);
    ASSERT_EQ(CheckedTools(), std::vector<int>{CMeasurePalette::IDC_SELECT});
    measure->log.clear();
    Click(CMeasurePalette::IDC_SELECT);
    EXPECT_EQ(ViewMode(), VIEW_MODE_PAN);
    EXPECT_TRUE(measure->log.empty());
    EXPECT_TRUE(CheckedTools().empty());
}

TEST_F(MeasurePaletteTest, SwitchesAndLibraryDialogsNeedAPictureButTheRulerDoesNot)
{
    ShownPalette();
    const int needPicture[] = {CMeasurePalette::IDC_LOCK, CMeasurePalette::IDC_SCALE_LINE,
                               CMeasurePalette::IDC_CALIBRATE, CMeasurePalette::IDC_CALIBRATE_TABLE,
                               CMeasurePalette::IDC_DECIMAL, CMeasurePalette::IDC_LIST};
    for (int id : needPicture) Click(id);
    EXPECT_TRUE(measure->log.empty());
    // The ruler belongs to the engine and not to the measuring object, so it is checked there. The
    // second click hides it again.
    Click(CMeasurePalette::IDC_RULER);
    EXPECT_TRUE(Eng().IsRulerVisible());
    Click(CMeasurePalette::IDC_RULER);
    EXPECT_FALSE(Eng().IsRulerVisible());

    // Opening a picture also resets the palette: Scale line starts off and Lock on, whatever the
    // clicks above did. That is why the first clicks below give 1 for Scale line and 0 for Lock.
    ASSERT_TRUE(OpenPicture());
    measure->log.clear();
    Click(CMeasurePalette::IDC_SCALE_LINE);
    Click(CMeasurePalette::IDC_LOCK); // Lock was checked: now off
    Click(CMeasurePalette::IDC_CALIBRATE);
    Click(CMeasurePalette::IDC_CALIBRATE_TABLE);
    Click(CMeasurePalette::IDC_DECIMAL);
    Click(CMeasurePalette::IDC_LIST);
    // Looks for each call by itself; the order of the calls is not checked.
    for (const char* call : {"ScaleLine 1", "SetKeepItem 0", "MenuItemEvent 0", "MenuItemEvent 1",
                             "MenuItemEvent 19", "MenuItemEvent 13"})
        EXPECT_TRUE(measure->Logged(QString::fromLatin1(call))) << call;
}

TEST_F(MeasurePaletteTest, ClearAllOnlyOnYes)
{
    ShownPalette();
    ASSERT_TRUE(OpenPicture());
    for (const int answer : {IDNO, IDCANCEL, IDYES}) {
        SCOPED_TRACE(answer);
        measure->log.clear();
        layers.calls.clear();
        // Emptied before the answer is queued, so that exactly one message box can be counted in
        // each round.
        ui->Clear();
        ui->QueueMessageBoxAnswer(answer);
        Click(CMeasurePalette::IDC_CLEAR_ALL);
        const auto boxes = ui->CallsOf(QStringLiteral("MessageBox"));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QStringLiteral("Are you sure to delete all measurements?"));
        EXPECT_EQ(boxes[0].caption, QStringLiteral("Attention"));
        EXPECT_EQ(boxes[0].type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) << "Enter keeps the measurements";
        const bool yes = answer == IDYES;
        EXPECT_EQ(measure->Logged(QStringLiteral("DeleteAllUnit")), yes);
        // The layer list is refreshed only after a real deletion; with No or Cancel neither the
        // measurements nor the list are touched.
        EXPECT_EQ(layers.calls, yes ? QStringList{QStringLiteral("RefreshLayerList")} : QStringList{});
    }
}

TEST_F(MeasurePaletteTest, ButtonsFollowTheTargetAndThePreview)
{
    struct Case {
        int target;
        int runState;
        bool enabled;
    };
    // With the view as target the preview makes no difference. With the live overlay the buttons
    // work only while the preview plays, so one of the four cases is disabled.
    const Case cases[] = {
        {MEASURE_TARGET_VIEW, RUN_STATE_STOPPED, true},
        {MEASURE_TARGET_VIEW, RUN_STATE_PLAYING, true},
        {MEASURE_TARGET_OVERLAY, RUN_STATE_STOPPED, false},
        {MEASURE_TARGET_OVERLAY, RUN_STATE_PLAYING, true},
    };
    CMeasurePalette& p = Palette();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target << " " << c.runState);
        measure->m_targetKind = c.target;
        fakeoscura::MgrParameter().runState = c.runState;
        // The target and the run state are set as plain fields, which notifies nobody, so the
        // update is asked for by hand.
        p.UpdateControlStates();
        for (int id : kAllButtons) EXPECT_EQ(p.Button(id)->isEnabled(), c.enabled) << id;
    }
}

TEST_F(MeasurePaletteTest, ResetPutsTheStartStateBackWhateverTheTool)
{
    ShownPalette();
    ASSERT_TRUE(OpenPicture());
    measure->itemFollowsCommand = true;
    // Four clicks move the tool, the scale line, the lock and the ruler away from their start
    // values, so the reset has something to undo in each.
    Click(CMeasurePalette::IDC_ANGLE);
    Click(CMeasurePalette::IDC_SCALE_LINE);
    Click(CMeasurePalette::IDC_LOCK);
    Click(CMeasurePalette::IDC_RULER);
    measure->log.clear();
    Palette().ResetMeasureState();
    // Comparing the whole log fixes the order as well and shows that no tool command is sent.
    EXPECT_EQ(measure->log, (std::vector<QString>{QStringLiteral("DeleteAllUnit"), QStringLiteral("ClearAllCompteurs"),
                                                  QStringLiteral("ScaleLine 0"), QStringLiteral("SetKeepItem 1")}));
    EXPECT_FALSE(Eng().IsRulerVisible());
    for (int id : kAllButtons)
        EXPECT_EQ(Palette().Button(id)->GetCheck(), id == CMeasurePalette::IDC_LOCK ? 1 : 0) << id;
    EXPECT_EQ(measure->item, MEASURE_ITEM_ANGLE) << "the library's tool is not touched";
}

// Opening a picture, the comparison layout and the tab switch reach the palette.
TEST_F(MeasurePaletteTest, TheShellCallsThePalette)
{
    ShownPalette();
    ASSERT_TRUE(OpenPicture());
    measure->itemFollowsCommand = true;
    Click(CMeasurePalette::IDC_RECTANGLE);
    // Unlocked on purpose: Lock showing checked after the second picture then proves that the
    // reset ran.
    Click(CMeasurePalette::IDC_LOCK);
    ASSERT_EQ(CheckedTools(), std::vector<int>{CMeasurePalette::IDC_RECTANGLE});
    layers.calls.clear();
    ASSERT_TRUE(OpenPicture(QStringLiteral("second.png")));
    EXPECT_TRUE(CheckedTools().empty());
    EXPECT_EQ(Palette().Button(CMeasurePalette::IDC_LOCK)->GetCheck(), 1);
    EXPECT_TRUE(layers.calls.contains(QStringLiteral("RefreshLayerList")));

    frame->SetComparisonMode(TRUE);
    // Comparison takes the view away as a target, so the tool is off although a picture is open;
    // leaving comparison brings it back.
    EXPECT_FALSE(Palette().Button(CMeasurePalette::IDC_LINE)->isEnabled());
    frame->SetComparisonMode(FALSE);
    EXPECT_TRUE(Palette().Button(CMeasurePalette::IDC_LINE)->isEnabled()) << "the view is the target";

    // The Capture tab binds measuring to the live overlay: off while the preview stops.
    frame->GetManageView()->SelectTab(TAB_IMAGE);
    EXPECT_TRUE(Palette().Button(CMeasurePalette::IDC_LINE)->isEnabled());
    // No preview was started in this test, so binding to the overlay must disable the tool, as in
    // the third case of ButtonsFollowTheTargetAndThePreview.
    frame->GetManageView()->SelectTab(TAB_CAPTURE);
    EXPECT_FALSE(Palette().Button(CMeasurePalette::IDC_LINE)->isEnabled());
    // (Back on the view the engine binds to the view it made its object for, which
    // is the first test's frame in this process: that way is not checked here.)
}

} // namespace
