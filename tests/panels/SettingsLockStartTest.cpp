// Lumiqo's start and exit over the real camera library with the default simulated
// camera, whatever lies in the place of the settings lock: the window comes, the
// program closes, the settings of the session reach the settings file, and a lock
// that cannot be removed is named to the user once. A start that waits for the lock
// never ends, so each run is watched and reported instead of hanging the suite.
// One start per process (see the test list): the library keeps its camera state.
#include "MainFrame.h"
#include "VantiroApp.h"

#include "app/ShellFrame.h"
#include "panels/PanelsInstall.h"
#include "tools/ToolsInstall.h"

#include "Oscura.h"
#include "platform/Settings.h"
#include "sdk/SimControl.h"
#include "testsupport/TestSupport.h"
#include "testsupport/Watchdog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSettings>
#include <gtest/gtest.h>


namespace {


struct LockCase {
    const char* name;
    enum Kind { Folder, FolderWithFiles, LiveHere, OtherComputer } kind;
    bool cleared;
};

void PrintTo(const LockCase& c, std::ostream* out)
{
    *out << c.name;
}

class SettingsLockStart : public ::testing::TestWithParam<LockCase> {};

TEST_P(SettingsLockStart, TheStartAndTheExitTakeBoundedTimeAndALockThatStaysIsNamedOnce)
{
    const LockCase& c = GetParam();
    ::setenv("LUMIQO_SIM_CAMERAS", "", 1);
    sdksim::ResetAll();
    const QString path = SettingsFilePath();
    const QString lockPath = path + QStringLiteral(".lock");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    // A live process of this computer that holds the lock and never lets go: this one.
    QLockFile held(lockPath);
    switch (c.kind) {
    case LockCase::Folder: ASSERT_TRUE(QDir().mkpath(lockPath)); break;
    case LockCase::FolderWithFiles:
        ASSERT_TRUE(QDir().mkpath(lockPath + QStringLiteral("/notes")));
        ASSERT_TRUE(QFile(lockPath + QStringLiteral("/notes/a.txt")).open(QIODevice::WriteOnly));
        break;
    case LockCase::LiveHere: ASSERT_TRUE(held.tryLock()); break;
    case LockCase::OtherComputer: {
        QFile lock(lockPath);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write("4242\nLumiqo\nlab-pc-7\n");
        break;
    }
    }

    ClearShellCreationHooks();
    InstallLumiqoPanels();
    InstallLumiqoTools();
    testsupport::Ui().Clear();
    {
        testsupport::Watchdog watch(std::string("the start and the exit with ") + c.name + " as the settings lock", std::chrono::minutes(2));
        CVantiroApp app;
        ASSERT_TRUE(app.InitInstance({}));
        testsupport::PumpEvents(50);
        CMainFrame* frame = app.GetMainWnd();
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->isVisible());
        frame->close();
        app.ExitInstance();
        testsupport::PumpEvents(20);
    }
    ClearShellCreationHooks();
    ::unsetenv("LUMIQO_SIM_CAMERAS");
    const bool stays = QFileInfo::exists(lockPath);
    if (held.isLocked()) held.unlock();

    const QStringList told = testsupport::Ui().MessageTexts().filter(QStringLiteral(".lock"));
    EXPECT_EQ(told.size(), c.cleared ? 0 : 1) << testsupport::Ui().MessageTexts().join(u'|').toStdString();
    if (!told.isEmpty()) {
        EXPECT_TRUE(told[0].contains(lockPath)) << told[0].toStdString();
    }
    EXPECT_EQ(stays, !c.cleared);
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    // What the session wrote is in the file itself: the camera's first-use mark and
    // the capture folder the first run chose.
    QSettings written(path, QSettings::IniFormat);
    EXPECT_EQ(written.value(QStringLiteral("Camera/MOD05/IsFirstUse")).toInt(), 1) << written.allKeys().join(u',').toStdString();
    EXPECT_EQ(written.value(QStringLiteral("ParamMgr/Path")).toString(), testsupport::HomeFolder() + QStringLiteral("/Pictures/"));
}

INSTANTIATE_TEST_SUITE_P(Locks, SettingsLockStart,
                         ::testing::Values(LockCase{"an empty folder", LockCase::Folder, false},
                                           LockCase{"a folder with files", LockCase::FolderWithFiles, false},
                                           LockCase{"a live lock of this computer", LockCase::LiveHere, false},
                                           LockCase{"another computer's lock", LockCase::OtherComputer, true}),
                         [](const auto& info) {
                             QString n = QString::fromLatin1(info.param.name);
                             for (QChar& ch : n)
                                 if (!ch.isLetterOrNumber()) ch = u'_';
                             return n.toStdString();
                         });

} // namespace
