// Parameter records, factory defaults and the list of named parameter teams.
#include "RecordingDevice.h"
#include "RegistryKey.h"

#include "platform/IniFile.h"
#include "platform/Settings.h"

#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Expected names can be recomputed from an index, so a check need not store them: Name(2) gives
// "Team 2".
QString Name(int i)
{
    return QStringLiteral("Team %1").arg(i);
}

// The helper returns void because ASSERT_EQ needs it. A failed add leaves only this helper, and
// the calling test runs on with a shorter list, so tests that depend on the count check teamCount
// themselves.
void AddTeams(CCameraManager& m, int count)
{
    // Numbering restarts at 0 on each call, so a second call adds names that are already in the
    // list. The manager takes such duplicates.
    for (int i = 0; i < count; ++i) {
        const QString name = Name(i);
        // The string dies at the end of this pass, so the manager must hold its own copy for the
        // later teamNames checks.
        ASSERT_EQ(m.AddParamterTeam(&name), OSCU_OK);
    }
}

// Reads the device slot of each listed team in list order. It stops at teamCount because entries
// beyond it hold no team, only filler such as slot 20.
std::vector<int> Slots(const CCameraManager& m)
{
    std::vector<int> taken;
    for (int i = 0; i < m.State().mgr.teamCount; ++i)
        taken.push_back(m.State().mgr.teamSlot[static_cast<std::size_t>(i)]);
    return taken;
}

// List position and device slot are separate numbers: deleting a team closes the gap in the list,
// while the teams behind it keep their slots.
TEST(ParameterTeams, AddTakesTheLowestFreeSlotAndTheCurrentState)
{
    SettingsRig rig;
    CCameraManager& m = rig.m();
    // A new team copies these current values, so they are set before AddTeams. Afterwards the
    // checks look for them in entry 2, the last one added.
    m.State().mgr.resPreview = 2;
    m.State().mgr.resCapture = 3;
    m.State().mgr.resLock = 0;
    m.State().params.awbState = 1;
    // The team keeps only the low byte of this value: 0x101 & 0xFF is 1, which the teamAeState
    // check below expects.
    m.State().params.aeState = 0x101;
    AddTeams(m, 3);
    EXPECT_EQ(m.State().mgr.teamCount, 3);
    EXPECT_EQ(Slots(m), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(m.State().mgr.teamNames[2], Name(2));
    EXPECT_EQ(m.State().mgr.teamResPreview[2], 2);
    EXPECT_EQ(m.State().mgr.teamResCapture[2], 3);
    EXPECT_EQ(m.State().mgr.teamResLock[2], 0);
    EXPECT_EQ(m.State().mgr.teamWbState[2], 1);
    EXPECT_EQ(m.State().mgr.teamAeState[2], 1); // low byte
    EXPECT_TRUE(rig.Take().isEmpty()) << "adding a team does not touch the camera";

    // Removing the middle team moves "Team 2" from entry 2 to entry 1 together with its slot 2, so
    // its stored parameters can still be found.
    ASSERT_EQ(m.DelParamterTeam(1), OSCU_OK);
    EXPECT_EQ(Slots(m), (std::vector<int>{0, 2}));
    EXPECT_EQ(m.State().mgr.teamNames[1], Name(2));
    const QString again = QStringLiteral("Again");
    // Slots 0 and 2 are taken, so the lowest free one is 1. The new team still goes to the end of
    // the list, which gives 0, 2, 1 rather than sorted slots.
    ASSERT_EQ(m.AddParamterTeam(&again), OSCU_OK);
    EXPECT_EQ(Slots(m), (std::vector<int>{0, 2, 1}));
}

TEST(ParameterTeams, DeletingTheLastTeamLeavesAFreeEntry)
{
    SettingsRig rig;
    CCameraManager& m = rig.m();
    AddTeams(m, 1);
    // Entry 20 lies past the 20 usable ones. A recognisable name there shows whether the deletion
    // reads from it or writes to it.
    m.State().mgr.teamNames[20] = QStringLiteral("Twenty");
    ASSERT_EQ(m.DelParamterTeam(0), OSCU_OK);
    EXPECT_EQ(m.State().mgr.teamCount, 0);
    // A free entry has fixed filler values: the name PARAM_NULL, slot 20, which is one past the
    // slots 0 to 19 of a full list, and the resolution lock on.
    EXPECT_EQ(m.State().mgr.teamNames[0], QStringLiteral("PARAM_NULL"));
    EXPECT_EQ(m.State().mgr.teamSlot[0], 20);
    EXPECT_EQ(m.State().mgr.teamResLock[0], 1);
    EXPECT_EQ(m.State().mgr.teamNames[20], QStringLiteral("Twenty")) << "entry 20 is left alone";
}

TEST(ParameterTeams, IndexesAndTheLimitAreChecked)
{
    SettingsRig rig;
    CCameraManager& m = rig.m();
    AddTeams(m, 2);
    const QString name = QStringLiteral("Renamed");
    // The calls are stored as lambdas and run only in the loop below, one after another on the
    // same manager. A refused call that still changed the list would therefore show up in the
    // checks after the loop.
    struct Row {
        const char* what;
        std::function<int()> call;
        int result;
    };
    // With two teams the valid indexes are 0 and 1, so -1 and 2 are the nearest bad values on
    // either side. The rename without a name uses valid index 0, which leaves the null pointer as
    // the sole reason for OSCU_ERROR.
    const Row rows[] = {
        {"delete -1", [&] { return m.DelParamterTeam(-1); }, OSCU_BAD_INDEX},
        {"delete past the list", [&] { return m.DelParamterTeam(2); }, OSCU_BAD_INDEX},
        {"rename past the list", [&] { return m.SetParamterTeamName(2, &name); }, OSCU_BAD_INDEX},
        {"rename -1", [&] { return m.SetParamterTeamName(-1, &name); }, OSCU_BAD_INDEX},
        {"rename without a name", [&] { return m.SetParamterTeamName(0, nullptr); }, OSCU_ERROR},
        {"add without a name", [&] { return m.AddParamterTeam(nullptr); }, OSCU_ERROR},
        {"read past the list", [&] { return m.ReadParamterTeam(2); }, OSCU_BAD_INDEX},
        {"save past the list", [&] { return m.SaveParamterTeam(2); }, OSCU_BAD_INDEX},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.call(), row.result) << row.what;
    EXPECT_EQ(m.State().mgr.teamCount, 2);
    EXPECT_EQ(m.State().mgr.teamNames[0], Name(0));
    // Entry 2 is the first free one, so its filler name proves that the refused rename at index 2
    // wrote nothing there.
    EXPECT_EQ(m.State().mgr.teamNames[2], QStringLiteral("PARAM_NULL"));

    ASSERT_EQ(m.SetParamterTeamName(1, &name), OSCU_OK);
    EXPECT_EQ(m.State().mgr.teamNames[1], name);

    // A full list refuses the next team instead of overwriting one.
    AddTeams(m, 18);
    // The 2 teams from the start and these 18 make 20. The assertion stops the test here if the
    // list is not full, since the refusal below would then mean nothing.
    ASSERT_EQ(m.State().mgr.teamCount, 20);
    const QString extra = QStringLiteral("Extra");
    EXPECT_EQ(m.AddParamterTeam(&extra), OSCU_ERROR);
    EXPECT_EQ(m.State().mgr.teamCount, 20);
    // The second AddTeams call filled entries 2 to 19 with Name(0) to Name(17), so the last entry
    // is "Team 17", not "Team 19".
    EXPECT_EQ(m.State().mgr.teamNames[19], Name(17));
    EXPECT_EQ(m.State().mgr.teamNames[20], QStringLiteral("PARAM_NULL"));
    EXPECT_EQ(m.State().mgr.teamSlot[20], 20);
}

TEST(ParameterTeams, CountReadFromSettingsIsClampedAndAFullListRefusesMore)
{
    {
        // This rig supplies the model code that is part of the settings key. The inner scope ends
        // it before the second rig is built, which then loads the stored count.
        SettingsRig first;
        QString code;
        first.m().GetModelCode(code);
        std::unique_ptr<QSettings> store = CreateSettings();
        store->setValue(regkey::CameraPrefix + code + QStringLiteral("/") + regkey::CntParam, 250);
        // Writes the count out now, so that it is in place when the next rig reads its settings.
        store->sync();
    }
    SettingsRig rig;
    // The stored 250 is cut to the limit of 20 while loading. The list then counts as full,
    // although this test added no team, and the next add is refused.
    EXPECT_EQ(rig.m().State().mgr.teamCount, 20);
    const QString name = QStringLiteral("One more");
    EXPECT_EQ(rig.m().AddParamterTeam(&name), OSCU_ERROR);
}

TEST(ParameterTeams, LoadAndSaveThroughTheDeviceSlot)
{
    SettingsRig rig;
    CCameraManager& m = rig.m();
    AddTeams(m, 2);
    // These values are put straight into the team entry so that loading it has a visible effect:
    // the first must arrive in params.awbState, the second in the closing SetAeState call.
    m.State().mgr.teamWbState[1] = 1;
    m.State().mgr.teamAeState[1] = 1;
    // Take hands over the recorded calls and empties the record, so what follows starts with the
    // load itself.
    rig.Take();
    EXPECT_EQ(m.ReadParamterTeam(1), OSCU_OK);
    const QStringList calls = rig.Take();
    // The device slot is read before the values are applied, and the exposure state is sent last.
    // Applying them also writes them back to slot 1.
    EXPECT_EQ(calls.first(), QStringLiteral("ReadParameter 1"));
    EXPECT_TRUE(calls.contains(QStringLiteral("SaveParameter 1"))) << "applied into the team's slot";
    EXPECT_EQ(calls.last(), QStringLiteral("SetAeState 1"));
    EXPECT_EQ(m.State().params.currentTeam, 1);
    EXPECT_EQ(m.State().params.awbState, 1);

    // Both values change after team 0 was created, so a preview entry of 2 in the team can come
    // only from the save below.
    m.State().mgr.resPreview = 2;
    m.State().params.aeState = 0;
    EXPECT_EQ(m.SaveParamterTeam(0), OSCU_OK);
    EXPECT_EQ(rig.Take(), QStringList{QStringLiteral("SaveParameter 0")});
    EXPECT_EQ(m.State().mgr.teamResPreview[0], 2);
    QString code;
    m.GetModelCode(code);
    std::unique_ptr<QSettings> store = CreateSettings();
    // The test never calls SaveSettings itself, so the team calls above must have written the
    // count and the names. The number in the Param key is the list index: Param1 holds the second
    // team.
    EXPECT_EQ(store->value(regkey::CameraPrefix + code + QStringLiteral("/") + regkey::CntParam).toInt(), 2);
    EXPECT_EQ(store->value(regkey::CameraPrefix + code + QStringLiteral("/Param1")).toString(), Name(1));
}

TEST(ParameterTeams, RecordsAndSlots)
{
    SettingsRig rig;
    CCameraManager& m = rig.m();
    rig.d().param.gamma = 77;
    CameraParameter out;
    EXPECT_EQ(m.GetLastParameter(&out), OSCU_OK);
    EXPECT_EQ(out.gamma, 77);

    // The device is told to answer 0. SaveParameter passes that answer on and still makes 5 the
    // current team.
    rig.d().results[QStringLiteral("SaveParameter")] = 0;
    EXPECT_EQ(m.SaveParameter(5), 0);
    EXPECT_EQ(m.State().params.currentTeam, 5);

    rig.d().team = 9;
    BYTE slot = 0;
    EXPECT_EQ(m.GetCurrentParameterTeam(&slot), OSCU_OK);
    EXPECT_EQ(slot, 9);
    // GetLastParameter leaves no entry in the record, so the list starts with the save.
    EXPECT_EQ(rig.Take(), (QStringList{QStringLiteral("SaveParameter 5"), QStringLiteral("GetCurrentParameterTeam")}));
}

TEST(ParameterTeams, FactoryDefaults)
{
    // Moves each checked value away from its default, so that a reset and an untouched value can
    // be told apart. The final Take drops calls recorded up to then.
    auto prepare = [](SettingsRig& rig) {
        CCameraManager& m = rig.m();
        m.State().mgr.showChannel = 1;
        m.State().mgr.levelsLow[1] = 30;
        m.State().mgr.gammaEx[2] = 60;
        m.State().mgr.dye.dyeNameIndex = 5;
        m.State().showCross = 1;
        m.State().crossColor = 77;
        m.State().params.gamma = 33;
        rig.Take();
    };
    {
        SCOPED_TRACE("mode 3: levels and dye reset, device defaults, nothing more");
        SettingsRig rig;
        prepare(rig);
        // Just the low byte selects the mode: 0x103 & 0xFF is 3, and the device is asked for
        // default set 3.
        EXPECT_EQ(rig.m().ParameterDefault(0x103), OSCU_OK);
        const QStringList calls = rig.Take();
        EXPECT_EQ(calls.first(), QStringLiteral("LoadDefaultParameter 3"));
        EXPECT_TRUE(calls.contains(QStringLiteral("SetGamma 100"))) << "defaults applied";
        EXPECT_TRUE(calls.contains(QStringLiteral("SetFluorescenceDye 78")));
        EXPECT_FALSE(calls.contains(QStringLiteral("CalcWhiteBalance frame")));
        const CCameraManager& m = rig.m();
        EXPECT_EQ(m.State().mgr.showChannel, 3);
        EXPECT_EQ(m.State().mgr.levelsLow[1], 0);
        EXPECT_EQ(m.State().mgr.gammaEx[2], 100);
        EXPECT_EQ(m.State().mgr.dye, FluorescenceDyeSetting{});
        EXPECT_EQ(m.State().showCross, 1) << "mode 3 stops before the cross-hair";
        // Exactly one pause of 300 is requested on this path; the rig records it in its sleeps
        // list.
        EXPECT_EQ(rig.sleeps, std::vector<int>{300});
    }
    {
        SCOPED_TRACE("mode 1 keeps levels and dye, balances and hides the cross-hair");
        SettingsRig rig;
        prepare(rig);
        // Mode 1 finishes with a white balance on a frame, so the pipeline is armed before the
        // call. Mode 3 above has no such step and needs none.
        rig.ArmPipeline(4, 4, 8);
        EXPECT_EQ(rig.m().ParameterDefault(1), OSCU_OK);
        const QStringList calls = rig.Take();
        EXPECT_EQ(calls.first(), QStringLiteral("LoadDefaultParameter 1"));
        // Compares the last three calls only: the balance, then the gains and the colour
        // temperature read back from the device.
        EXPECT_EQ(calls.mid(calls.size() - 3),
                  (QStringList{QStringLiteral("CalcWhiteBalance frame"), QStringLiteral("GetGain"),
                               QStringLiteral("GetColorTemperature")}));
        const CCameraManager& m = rig.m();
        EXPECT_EQ(m.State().mgr.levelsLow[1], 30);
        EXPECT_EQ(m.State().mgr.dye.dyeNameIndex, 5);
        EXPECT_EQ(m.State().showCross, 0);
        EXPECT_EQ(m.State().crossColor, 255u);
    }
    {
        SCOPED_TRACE("model 28: the camera balances twice");
        SettingsRig rig(CAMERA_MODEL_28, SENSOR_KIND_HD);
        prepare(rig);
        rig.d().gains[0] = 300;
        EXPECT_EQ(rig.m().ParameterDefault(2), OSCU_OK);
        const QStringList calls = rig.Take();
        // Here the balance is a device mode rather than a frame calculation, so no pipeline was
        // armed. It runs twice before the results are read back once.
        EXPECT_EQ(calls.mid(calls.size() - 4),
                  (QStringList{QStringLiteral("CalcWhiteBalance mode 1"), QStringLiteral("CalcWhiteBalance mode 1"),
                               QStringLiteral("GetGain"), QStringLiteral("GetColorTemperature")}));
        EXPECT_EQ(rig.m().State().params.gainRed, 238);
    }
}

} // namespace

// The settings file's size cap is set from what the program writes: every camera
// group the library can write, each with its full list of 20 teams under names of 64
// characters (the team list shows 18 to 25) that take 3 bytes each in the file, and
// a capture folder of 1024 such characters. The program's other keys (window state,
// recent files) add a few kilobytes. The cap leaves that largest file room to
// spare four times over, and a file of megabytes is past it.
TEST(ParameterTeams, TheLargestSettingsFileTheLibraryWritesLeavesTheCapFourfoldRoom)
{
    SettingsRig rig;
    CCameraManager& m = rig.m();
    CameraMgrParameter& mgr = m.State().mgr;
    // A character from 0x800 to 0xFFFF, surrogates aside, takes 3 bytes in UTF-8, so the folder
    // alone comes to 3072 bytes plus the slash.
    mgr.capture.path = QString(1024, QChar(0x8DEF)) + u'/';
    // The driver types are saved with model 0, while the last type is saved once for each listed
    // model. That makes 12 plus 27 combinations.
    const struct {
        int type;
        std::vector<int> models;
    } cameras[] = {
        {CAMERA_TYPE_DRIVER_1, {0}}, {CAMERA_TYPE_DRIVER_2, {0}}, {CAMERA_TYPE_DRIVER_3, {0}}, {CAMERA_TYPE_DRIVER_5, {0}},
        {CAMERA_TYPE_DRIVER_7, {0}}, {CAMERA_TYPE_DRIVER_8, {0}}, {CAMERA_TYPE_DRIVER_9, {0}}, {CAMERA_TYPE_DRIVER_10, {0}},
        {CAMERA_TYPE_DRIVER_11, {0}}, {CAMERA_TYPE_DRIVER_12, {0}}, {CAMERA_TYPE_DRIVER_13, {0}},
        {CAMERA_TYPE_DRIVER_20, {0}},
        {CAMERA_TYPE_SENSILO, {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 21, 22, 23, 24, 25, 27, 28, 32, 33, 34,
                               99 /* an unknown model */}},
    };
    QSet<QString> groups;
    for (const auto& camera : cameras) {
        for (const int model : camera.models) {
            // Type and model are set directly in the state to choose the group that SaveSettings
            // writes. One rig can thus fill the file with the groups of many cameras.
            mgr.cameraType = camera.type;
            m.State().savedInfo.modelId = model;
            mgr.teamCount = PARAM_TEAM_MAX;
            // The characters run from 0x4E00 to 0x4E13, which all take 3 bytes. A name is 192
            // bytes, a list of 20 is 3840, and 39 lists come to 149760 bytes of names.
            for (int i = 0; i < PARAM_TEAM_MAX; ++i)
                mgr.teamNames[static_cast<std::size_t>(i)] = QString(64, QChar(0x4E00 + i));
            ASSERT_EQ(m.SaveSettings(), OSCU_OK);
        }
    }
    std::unique_ptr<QSettings> store = CreateSettings();
    store->beginGroup(QStringLiteral("Camera"));
    // Counting the groups shows that no two combinations shared one. Shared groups would make the
    // file smaller than the largest case and the size check too easy to pass.
    const int cameraGroups = static_cast<int>(store->childGroups().size());
    store->endGroup();
    EXPECT_EQ(cameraGroups, 39) << "12 driver types, 26 models and the unknown one";
    // QFileInfo reports 0 for a file that does not exist, which would satisfy the limit below; the
    // group count above guards against measuring an empty result.
    const qint64 largest = QFileInfo(SettingsFilePath()).size();
    EXPECT_LE(4 * largest, kMaxSettingsFileBytes) << largest << " bytes";
    // The upper bound is 2 << 20, or 2097152 bytes, and the cap must stay below it.
    EXPECT_LT(kMaxSettingsFileBytes, qint64(2) << 20);
}
