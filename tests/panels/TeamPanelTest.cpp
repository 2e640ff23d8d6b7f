// The Parameter panel over the scripted library: names, limits, refusals, the HD
// path and the selection by the camera's team slot.
#include "ParamTeamPanel.h"
#include "PanelsFixture.h"
#include "app/CapturePageHost.h"

#include "skin/SkinButton.h"
#include "skin/SkinComboBox.h"

#include <QDir>
#include <functional>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

using namespace testsupport;

namespace {

// Each case sets up the scripted teams with SetTeams, puts a name in the combo box with Type, runs
// one of the panel's commands and then checks the recorded library calls and the messages shown.
// The panel comes from a real frame, so the commands run through the same wiring as in the
// program.
class TeamPanelTest : public PanelsTest {
protected:
    void SetUp() override
    {
        PanelsTest::SetUp();
        PlayDriverCamera();
        // The library's team list follows the adds and deletes it accepted.
        fakeoscura::SetHook([](const std::string& name) {
            // A reference is needed: the hook changes the scripted state itself, and a copy would
            // leave the panel reading the old team list.
            auto& m = fakeoscura::MgrParameter();
            const auto calls = fakeoscura::Calls();
            // The hook knows the call's name but not the result the test has scripted for it, so a
            // refused add has to be announced through addAccepted as well.
            if (name == "OscuraAddParamterTeam" && addAccepted) {
                m.teamNames.push_back(pendingName);
                // Slots count from 1 while list indexes count from 0. With two teams the new one
                // is stored at index 2 with slot 3, so the count may only be raised after this
                // line.
                m.teamSlot.push_back(static_cast<std::uint8_t>(m.teamCount + 1));
                ++m.teamCount;
            }
            if (name == "OscuraDelParamterTeam") {
                // The delete is already the last recorded call when the hook runs, and its first
                // argument is the 0-based index. Names and slots are erased together, so that an
                // index means the same team in both lists.
                const int i = calls.back().args.value(0).toInt();
                m.teamNames.erase(m.teamNames.begin() + i);
                m.teamSlot.erase(m.teamSlot.begin() + i);
                --m.teamCount;
            }
        });
        MakeFrame();
        panel = dynamic_cast<CParamTeamPanel*>(frame->CapturePageHost()->Panels().paramTeam.window);
        ASSERT_NE(panel, nullptr);
        // Building the frame talks to the library too. Messages and calls are dropped here so that
        // the counts and indexes in a test cover its own commands only.
        testsupport::Ui().Clear();
        fakeoscura::ClearCalls();
    }
    void TearDown() override
    {
        // A static outlives the fixture object, so a test that refused adds would otherwise make
        // later tests refuse them too.
        addAccepted = true;
        ShellTest::TearDown();
    }
    // Replaces the scripted list: the team at index i gets slot i + 1, so {"Day", "Night"} takes
    // slots 1 and 2. The combo box is not touched; it follows when the panel next fills its list.
    static void SetTeams(const QStringList& names)
    {
        auto& m = fakeoscura::MgrParameter();
        m.teamNames.clear();
        m.teamSlot.clear();
        for (int i = 0; i < names.size(); ++i) {
            m.teamNames.push_back(names[i]);
            m.teamSlot.push_back(static_cast<std::uint8_t>(i + 1));
        }
        m.teamCount = static_cast<std::uint8_t>(names.size());
    }
    // The name goes to two places: the edit line, where the panel reads it, and pendingName, which
    // the hook appends when an add is accepted. Setting only the edit line would let the hook
    // store an older name.
    void Type(const QString& name)
    {
        pendingName = name;
        panel->NameCombo()->lineEdit()->setText(name);
    }
    static QString LastMessage()
    {
        const QStringList texts = testsupport::Ui().MessageTexts();
        // With no message shown this gives a null string, so a comparison fails cleanly where
        // last() on an empty list would not be allowed.
        return texts.isEmpty() ? QString() : texts.last();
    }

    CParamTeamPanel* panel = nullptr;
    // These two are static because the hook's lambda captures nothing and can reach only static
    // members.
    static inline bool addAccepted = true;
    static inline QString pendingName;
};

TEST_F(TeamPanelTest, EmptyNameIsRefusedByEveryCommand)
{
    SetTeams({"A"});
    CParamTeamPanel* team = panel;
    const std::function<void()> commands[] = {[team] { team->OnSave(); }, [team] { team->OnLoad(); },
                                              [team] { team->OnDelete(); }};
    for (const auto& command : commands) {
        // Cleared in each round, so the comparison with a one-entry list proves that every command
        // shows the message exactly once.
        testsupport::Ui().Clear();
        Type(QString());
        command();
        EXPECT_EQ(testsupport::Ui().MessageTexts(), QStringList{"Group name cannot null!"});
    }
    for (const char* call : {"OscuraAddParamterTeam", "OscuraSaveParamterTeam", "OscuraReadParamterTeam",
                             "OscuraDelParamterTeam"})
        EXPECT_EQ(fakeoscura::CountOf(call), 0) << call;
}

TEST_F(TeamPanelTest, SavingUnderAnExistingNameOverwritesThatTeam)
{
    SetTeams({"Day", "Night"});
    Type("Night");
    panel->OnSave();
    EXPECT_EQ(fakeoscura::CountOf("OscuraAddParamterTeam"), 0);
    // "Night" is at index 1, and the index, not slot 2, is what goes to the library. The name,
    // save and read calls must all carry the same index, or another team would be changed.
    EXPECT_EQ(fakeoscura::Calls()[fakeoscura::IndexOf("OscuraSetParamterTeamName")].args.value(0), "1");
    EXPECT_EQ(fakeoscura::Calls()[fakeoscura::IndexOf("OscuraSaveParamterTeam")].args, QStringList{"1"});
    EXPECT_EQ(fakeoscura::Calls()[fakeoscura::IndexOf("OscuraReadParamterTeam")].args, QStringList{"1"});
    // The capture configuration has to be sent after the parameters are applied.
    EXPECT_GT(fakeoscura::IndexOf("OscuraSetCameraCaptureConfig"), fakeoscura::IndexOf("OscuraParameterApply"));
    EXPECT_EQ(LastMessage(), QStringLiteral("Save parameter successed!"));

    // Names differ by case: "night" is a new team.
    Type("night");
    panel->OnSave();
    // The calls were not cleared in between, so this total covers both saves: none for "Night" and
    // one for "night".
    EXPECT_EQ(fakeoscura::CountOf("OscuraAddParamterTeam"), 1);
    EXPECT_EQ(fakeoscura::MgrParameter().teamCount, 3);
    EXPECT_EQ(panel->NameCombo()->GetCount(), 3);
}

TEST_F(TeamPanelTest, NewTeamsStopAtTheLimitOfTheCameraType)
{
    // The list starts one short of the limit. For the driver camera T0 to T2 are there, "last"
    // becomes the fourth team, and the next new name is refused.
    const struct {
        int type, limit;
    } cases[] = {{CAMERA_TYPE_DRIVER_1, 4}, {CAMERA_TYPE_SENSILO, 20}};
    for (const auto& c : cases) {
        // The panel was built before this change, so the limit has to be taken from the camera
        // type at the time of saving.
        fakeoscura::MgrParameter().cameraType = c.type;
        QStringList names;
        for (int i = 0; i < c.limit - 1; ++i) names << QStringLiteral("T%1").arg(i);
        SetTeams(names);
        testsupport::Ui().Clear();
        Type("last");
        panel->OnSave();
        EXPECT_EQ(fakeoscura::MgrParameter().teamCount, c.limit) << "the last one fits";
        EXPECT_EQ(LastMessage(), QStringLiteral("Save parameter successed!"));
        fakeoscura::ClearCalls();
        Type("one too many");
        panel->OnSave();
        EXPECT_EQ(LastMessage(), QStringLiteral("Group full, cannot add!")) << "type " << c.type;
        EXPECT_EQ(fakeoscura::CountOf("OscuraAddParamterTeam"), 0);
        EXPECT_EQ(fakeoscura::CountOf("OscuraSaveParamterTeam"), 0);
    }
}

TEST_F(TeamPanelTest, RefusedAddOrSaveNeverReportsSuccess)
{
    SetTeams({"A", "B"});
    addAccepted = false;
    // The refusal takes both switches: this result is what the panel sees, while addAccepted keeps
    // the hook from growing the list anyway.
    fakeoscura::SetResult("OscuraAddParamterTeam", OSCU_ERROR);
    Type("C");
    panel->OnSave();
    EXPECT_EQ(testsupport::Ui().MessageTexts(), QStringList{"Group full, cannot add!"});
    // After a refused add the count is still 2, so a save to the last team would hit index 1,
    // which is B.
    EXPECT_EQ(fakeoscura::CountOf("OscuraSaveParamterTeam"), 0) << "team B is not overwritten";

    testsupport::Ui().Clear();
    fakeoscura::SetResult("OscuraSaveParamterTeam", OSCU_ERROR);
    // B exists, so no add is tried although its error result still stands; the failure message can
    // come only from the save.
    Type("B");
    panel->OnSave();
    EXPECT_EQ(testsupport::Ui().MessageTexts(), QStringList{"Save parameter failed!"});
}

TEST_F(TeamPanelTest, HdCamerasStoreWithoutApplyingOrReading)
{
    fakeoscura::MgrParameter().sensorKind = SENSOR_KIND_HD;
    SetTeams({"A"});
    Type("A");
    panel->OnSave();
    // The team is still stored once; what falls away for this sensor kind is applying, reading
    // back and sending the capture configuration.
    EXPECT_EQ(fakeoscura::CountOf("OscuraSaveParamterTeam"), 1);
    for (const char* call : {"OscuraParameterApply", "OscuraReadParamterTeam", "OscuraSetCameraCaptureConfig"})
        EXPECT_EQ(fakeoscura::CountOf(call), 0) << call;
}

TEST_F(TeamPanelTest, ListSelectsTheTeamOfTheCamerasSlotAndLoadAndDeleteTakeExactNames)
{
    SetTeams({"Day", "Night", "Dusk"});
    // currentTeam holds a slot, not an index: slot 2 belongs to "Night" at index 1. Slot 9 further
    // down matches none of the slots 1 to 3.
    fakeoscura::Parameter().currentTeam = 2;
    panel->FillTeamList();
    EXPECT_EQ(panel->NameCombo()->GetCurSel(), 1);
    EXPECT_EQ(panel->NameCombo()->lineEdit()->text(), QStringLiteral("Night"));
    fakeoscura::Parameter().currentTeam = 9;
    panel->FillTeamList();
    EXPECT_EQ(panel->NameCombo()->GetCurSel(), -1) << "no team of that slot: no selection";

    Type("dusk");
    panel->OnLoad();
    EXPECT_EQ(LastMessage(), QStringLiteral("Group not exists, cannot load!"));
    Type("Dusk");
    panel->OnLoad();
    // This is the first read recorded, so it also shows that the refused "dusk" did not read a
    // team.
    EXPECT_EQ(fakeoscura::Calls()[fakeoscura::IndexOf("OscuraReadParamterTeam")].args, QStringList{"2"});

    Type("DAY");
    panel->OnDelete();
    EXPECT_EQ(LastMessage(), QStringLiteral("Group not exists, cannot delete!"));
    Type("Day");
    panel->OnDelete();
    EXPECT_EQ(fakeoscura::Calls()[fakeoscura::IndexOf("OscuraDelParamterTeam")].args, QStringList{"0"});
    // The hook removed the team from the scripted list, and the combo box drops from 3 to 2 only
    // because the panel fills its list again after a delete.
    EXPECT_EQ(panel->NameCombo()->GetCount(), 2);
}

TEST_F(TeamPanelTest, ControlsNeedALivePreviewButBackupNever)
{
    fakeoscura::MgrParameter().runState = RUN_STATE_STOPPED;
    // Changing the scripted run state tells the panel nothing, so the update has to be called by
    // hand after each change.
    panel->UpdateControlStates();
    for (int id : {CParamTeamPanel::IDC_SAVE, CParamTeamPanel::IDC_LOAD, CParamTeamPanel::IDC_DELETE})
        EXPECT_FALSE(panel->Button(id)->isEnabled()) << id;
    EXPECT_TRUE(panel->Button(CParamTeamPanel::IDC_BACKUP)->isEnabled());
    EXPECT_TRUE(panel->Button(CParamTeamPanel::IDC_RECOVER)->isEnabled());
    EXPECT_FALSE(panel->NameCombo()->isEnabled());
    fakeoscura::MgrParameter().runState = RUN_STATE_PLAYING;
    panel->UpdateControlStates();
    EXPECT_TRUE(panel->Button(CParamTeamPanel::IDC_LOAD)->isEnabled());
    EXPECT_TRUE(panel->NameCombo()->isEnabled());
}

TEST(BackupFolder, MadeOnlyInsideAnExistingDesktop)
{
    const QString root = TempRoot() + QStringLiteral("/bf");
    QDir().mkpath(root + QStringLiteral("/home/Desktop"));
    // The arguments are the desktop folder, the home folder and the name of the folder to make.
    // The result ends in a slash whichever folder is offered.
    EXPECT_EQ(BackupStartFolder(root + "/home/Desktop", root + "/home", "Lumiqo"), root + "/home/Desktop/Lumiqo/");
    EXPECT_TRUE(QFileInfo(root + "/home/Desktop/Lumiqo").isDir());
    // No desktop folder: nothing is made, the home folder is offered.
    EXPECT_EQ(BackupStartFolder(root + "/home/Bureau", root + "/home", "Lumiqo"), root + "/home/");
    EXPECT_FALSE(QFileInfo::exists(root + "/home/Bureau"));
    // A file of that name stays a file.
    QDir().mkpath(root + "/d2");
    QFile f(root + "/d2/Lumiqo");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The name is taken by a plain file, so no folder can be made there and the home folder is
    // offered instead.
    EXPECT_EQ(BackupStartFolder(root + "/d2", root + "/home", "Lumiqo"), root + "/home/");
    EXPECT_TRUE(QFileInfo(root + "/d2/Lumiqo").isFile());
}

} // namespace
