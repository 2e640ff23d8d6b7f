// Settings backup and restore: our own export of the settings store with the data
// files and a manifest, restored synchronously with only the program's keys.
#include "RecordingDevice.h"
#include "RegistryKey.h"

#include "platform/Paths.h"
#include "platform/Settings.h"
#include "testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

// Runs CCameraManager's BackupParameter and RecoverParameter against real files in a temporary
// folder. The small helpers write and read files, list a folder and look up single keys in the
// settings store. A backup folder holds a settings export, a manifest that identifies the backup
// and names its files, and copies of data files. Some tests let the manager write that folder,
// change the state and restore it; others write the folder by hand to see what a restore takes
// over and what it refuses. Results are read from the manager's state, the store and the data
// folder.
void WriteFile(const QString& path, const QByteArray& content)
{
    // The parent folder has to exist before the file can be opened, as for PicRecord/a.ini.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed ASSERT returns from this helper only; the calling test is marked as failed but runs
    // on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Returns the text <missing> for a file that cannot be opened, so that an absent file differs from
// an empty one in a comparison.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The path ends in a slash because callers append file names directly. Calling it again with the
// same name gives the same folder.
QString BackupFolder(const char* name = "backup")
{
    const QString folder = testsupport::TempRoot() + QStringLiteral("/") + QLatin1String(name) + QStringLiteral("/");
    QDir().mkpath(folder);
    return folder;
}

// Plain and hidden files sorted by name, so the result can be compared with a fixed list.
// Subfolders are not listed.
QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Opens a store of its own and syncs it, so the answer comes from the saved settings and not from
// the manager's memory. An absent key gives an invalid QVariant.
QVariant StoredValue(const QString& key)
{
    std::unique_ptr<QSettings> store = CreateSettings();
    store->sync();
    return store->value(key);
}

TEST(SettingsBackup, RoundTripRestoresSettingsAndDataFilesAtOnce)
{
    SettingsRig rig;
    CCameraManager& m = rig.m();
    const QString data = GetDataFolder();
    WriteFile(data + QStringLiteral("ruler.ini"), "kept ruler");
    WriteFile(data + QStringLiteral("notes.txt"), "notes");
    WriteFile(data + QStringLiteral("photo.jpg"), "picture");
    // Needs a file system that tells upper from lower case; otherwise this write would land in
    // photo.jpg.
    WriteFile(data + QStringLiteral("photo.JPG"), "upper-case picture");
    WriteFile(data + QStringLiteral("PicRecord/a.ini"), "record");

    // Set in memory only, with no SaveSettings before the backup, so the export has to take the
    // current state.
    m.State().mgr.capture.count = 7;
    m.State().mgr.capture.fileName = QStringLiteral("Specimen");
    const QString alpha = QStringLiteral("Alpha");
    ASSERT_EQ(m.AddParamterTeam(&alpha), OSCU_OK);
    m.State().mgr.dye.dyeNameIndex = 9;

    const QString folder = BackupFolder();
    ASSERT_EQ(m.BackupParameter(&folder), OSCU_OK);
    // The lower-case photo.jpg and the file in the PicRecord subfolder are not part of a backup,
    // while photo.JPG is.
    EXPECT_EQ(FilesIn(folder), (QStringList{QStringLiteral("Lumiqo.backup"), QStringLiteral("Lumiqo.settings"),
                                            QStringLiteral("notes.txt"), QStringLiteral("photo.JPG"),
                                            QStringLiteral("ruler.ini")}));

    // Everything changes after the backup.
    m.State().mgr.capture.count = 3;
    m.State().mgr.capture.fileName = QStringLiteral("Other");
    ASSERT_EQ(m.DelParamterTeam(0), OSCU_OK);
    m.State().mgr.dye.dyeNameIndex = 1;
    // Writes the changed values to the store as well, so the old ones can only come back from the
    // backup folder.
    m.SaveSettings();
    WriteFile(data + QStringLiteral("ruler.ini"), "changed ruler");
    QFile::remove(data + QStringLiteral("notes.txt"));

    // The state is compared straight after this call, with no reload in between.
    ASSERT_EQ(m.RecoverParameter(&folder), OSCU_OK);
    EXPECT_EQ(m.State().mgr.capture.count, 7u);
    EXPECT_EQ(m.State().mgr.capture.fileName, QStringLiteral("Specimen"));
    EXPECT_EQ(m.State().mgr.teamCount, 1);
    EXPECT_EQ(m.State().mgr.teamNames[0], alpha);
    EXPECT_EQ(m.State().mgr.dye.dyeNameIndex, 9);
    EXPECT_EQ(ReadFile(data + QStringLiteral("ruler.ini")), QByteArray("kept ruler"));
    EXPECT_EQ(ReadFile(data + QStringLiteral("notes.txt")), QByteArray("notes"));
}

// The export mixes keys the program knows with unknown ones and malformed values. The restore
// succeeds as a whole and drops the unwanted entries one by one.
TEST(SettingsBackup, CraftedBackupBringsOnlyTheProgramsWellFormedKeys)
{
    SettingsRig rig;
    CCameraManager& m = rig.m();
    m.SaveSettings();
    const QString folder = BackupFolder("crafted");
    {
        QSettings exported(folder + QStringLiteral("Lumiqo.settings"), QSettings::IniFormat);
        exported.setValue(QStringLiteral("ParamMgr/Space"), 1234);
        // Not a number, so the count stays at 1.
        exported.setValue(QStringLiteral("ParamMgr/Count"), QStringLiteral("lots"));
        exported.setValue(QStringLiteral("ParamMgr/Bogus"), 5);
        exported.setValue(QStringLiteral("Camera/MOD16/Hack"), 1);
        exported.setValue(QStringLiteral("Camera/Nowhere/ResLock"), 1);
        exported.setValue(QStringLiteral("Camera/MOD16/Param3"), QStringLiteral("Kept team"));
        // Param3 above is a valid team slot and Param21 is not, although both have the same form.
        // The recent files behave alike: File1 is taken and File9 is not.
        exported.setValue(QStringLiteral("Camera/MOD16/Param21"), QStringLiteral("No such team"));
        exported.setValue(QStringLiteral("Evil"), 1);
        exported.setValue(QStringLiteral("Other/Key"), QStringLiteral("x"));
        exported.setValue(QStringLiteral("Recent File List/File1"), QStringLiteral("/pictures/a.tif"));
        exported.setValue(QStringLiteral("Recent File List/File9"), QStringLiteral("/pictures/b.tif"));
        exported.sync();
    }
    WriteFile(folder + QStringLiteral("ok.txt"), "fine");
    // Lies in the parent of the backup folder, so ../outside.txt names a file that exists. If it
    // is not copied, the name was refused and not merely missing.
    WriteFile(testsupport::TempRoot() + QStringLiteral("/outside.txt"), "outside");
    {
        QSettings manifest(folder + QStringLiteral("Lumiqo.backup"), QSettings::IniFormat);
        manifest.setValue(QStringLiteral("Backup/Format"), QStringLiteral("Lumiqo settings backup"));
        manifest.setValue(QStringLiteral("Backup/Version"), 1);
        manifest.setValue(QStringLiteral("Backup/Settings"), QStringLiteral("Lumiqo.settings"));
        manifest.beginWriteArray(QStringLiteral("Files"));
        // One plain name, one that leaves the folder, and the settings export itself, which must
        // not be copied as a data file.
        const QStringList names{QStringLiteral("ok.txt"), QStringLiteral("../outside.txt"),
                                QStringLiteral("Lumiqo.settings")};
        for (int i = 0; i < names.size(); ++i) {
            manifest.setArrayIndex(i);
            manifest.setValue(QStringLiteral("Name"), names[i]);
        }
        manifest.endArray();
        manifest.sync();
    }

    ASSERT_EQ(m.RecoverParameter(&folder), OSCU_OK);
    EXPECT_EQ(m.State().mgr.capture.space, 1234u) << "in force at once";
    EXPECT_EQ(m.State().mgr.capture.count, 1u) << "a malformed number is not taken";
    EXPECT_EQ(m.State().mgr.teamNames[3], QStringLiteral("Kept team"));
    const QStringList ignored{QStringLiteral("ParamMgr/Bogus"),         QStringLiteral("Camera/MOD16/Hack"),
                              QStringLiteral("Camera/Nowhere/ResLock"), QStringLiteral("Camera/MOD16/Param21"),
                              QStringLiteral("Evil"),                   QStringLiteral("Other/Key"),
                              QStringLiteral("Recent File List/File9")};
    for (const QString& key : ignored)
        EXPECT_FALSE(StoredValue(key).isValid()) << key.toStdString();
    EXPECT_EQ(StoredValue(QStringLiteral("Recent File List/File1")).toString(), QStringLiteral("/pictures/a.tif"));

    const QString data = GetDataFolder();
    EXPECT_EQ(ReadFile(data + QStringLiteral("ok.txt")), QByteArray("fine"));
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("Lumiqo.settings")));
    // The place the file would have reached if its relative name had been joined to the data
    // folder.
    EXPECT_FALSE(QFileInfo::exists(QDir(data).filePath(QStringLiteral("../outside.txt"))));
}

TEST(SettingsBackup, ForeignOrBrokenFoldersAreRefusedUntouched)
{
    SettingsRig rig;
    CCameraManager& m = rig.m();
    const QString data = GetDataFolder();

    const QString regFolder = BackupFolder("regfile");
    // This folder has an export and a data file but no manifest, which alone must be enough to
    // refuse it.
    WriteFile(regFolder + QStringLiteral("Lumiqo.reg"), "Windows Registry Editor Version 5.00\r\n");
    WriteFile(regFolder + QStringLiteral("Lumiqo.settings"), "[ParamMgr]\nCount=9\n");
    WriteFile(regFolder + QStringLiteral("ruler.ini"), "foreign");

    const QString wrongFormat = BackupFolder("wrongformat");
    WriteFile(wrongFormat + QStringLiteral("Lumiqo.settings"), "[ParamMgr]\nCount=9\n");
    WriteFile(wrongFormat + QStringLiteral("Lumiqo.backup"), "[Backup]\nFormat=Something else\nVersion=1\n");

    const QString noExport = BackupFolder("noexport");
    WriteFile(noExport + QStringLiteral("Lumiqo.backup"),
              "[Backup]\nFormat=Lumiqo settings backup\nVersion=1\nSettings=Lumiqo.settings\n");

    // Serialised Qt values: Qt trusts the sizes they carry while it reads the file.
    const QString serialised = BackupFolder("serialised");
    WriteFile(serialised + QStringLiteral("Lumiqo.backup"),
              "[Backup]\nFormat=Lumiqo settings backup\nVersion=1\nSettings=Lumiqo.settings\n");
    // The doubled backslashes put the escapes into the file as text, to be decoded by whoever
    // reads it.
    WriteFile(serialised + QStringLiteral("Lumiqo.settings"),
              "[ParamMgr]\nCount=9\nPicture=\"@Variant(\\0\\0\\0\\x45\\xff\\xff\\xff\\xf0)\"\n");

    for (const QString& folder : {regFolder, wrongFormat, noExport, serialised}) {
        EXPECT_EQ(m.RecoverParameter(&folder), OSCU_ERROR) << folder.toStdString();
        // The exports in these folders carry Count=9, so a 9 here would show that a refused folder
        // was read into the state.
        EXPECT_EQ(m.State().mgr.capture.count, 1u);
        EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("ruler.ini")));
    }
    // An absent key converts to 0, so this holds whether the key is missing or has another value.
    EXPECT_FALSE(StoredValue(QStringLiteral("ParamMgr/Count")).toInt() == 9);
    // A null string behind a valid pointer, as opposed to the null pointer below.
    const QString none;
    EXPECT_EQ(m.RecoverParameter(&none), OSCU_ERROR);
    EXPECT_EQ(m.RecoverParameter(nullptr), OSCU_ERROR);
    EXPECT_EQ(m.BackupParameter(nullptr), OSCU_ERROR);
}

TEST(SettingsBackup, BackupIntoTheDataFolderItselfIsRefused)
{
    SettingsRig rig;
    const QString data = GetDataFolder();
    WriteFile(data + QStringLiteral("ruler.ini"), "ruler");
    EXPECT_EQ(rig.m().BackupParameter(&data), OSCU_ERROR);
    EXPECT_EQ(ReadFile(data + QStringLiteral("ruler.ini")), QByteArray("ruler"));
    // The refused backup leaves no manifest or export behind.
    EXPECT_EQ(FilesIn(data), QStringList{QStringLiteral("ruler.ini")});
}

TEST(SettingsBackup, ANewBackupReplacesAnOlderOneInTheSameFolder)
{
    SettingsRig rig;
    CCameraManager& m = rig.m();
    const QString folder = BackupFolder();
    m.State().mgr.capture.count = 4;
    ASSERT_EQ(m.BackupParameter(&folder), OSCU_OK);
    m.State().mgr.capture.count = 5;
    ASSERT_EQ(m.BackupParameter(&folder), OSCU_OK);
    m.State().mgr.capture.count = 6;
    ASSERT_EQ(m.RecoverParameter(&folder), OSCU_OK);
    // Three values tell the outcomes apart: 4 would mean the older export survived, 6 that the
    // restore changed nothing.
    EXPECT_EQ(m.State().mgr.capture.count, 5u);
}

TEST(SettingsBackup, RestoreWithoutCameraStillRestoresTheManagerSettings)
{
    const QString folder = BackupFolder();
    {
        // The block ends this rig before the next one is created; only the backup folder passes
        // from one to the other.
        SettingsRig source;
        source.m().State().mgr.capture.interval = 4321;
        ASSERT_EQ(source.m().BackupParameter(&folder), OSCU_OK);
    }
    SettingsRig rig(CAMERA_MODEL_16, SENSOR_KIND_CMOS, CAMERA_TYPE_NONE);
    // Differs from the 4321 in the backup, so the comparison below cannot pass unless the restore
    // took effect.
    rig.m().State().mgr.capture.interval = 10;
    ASSERT_EQ(rig.m().RecoverParameter(&folder), OSCU_OK);
    EXPECT_EQ(rig.m().State().mgr.capture.interval, 4321);
}

} // namespace
