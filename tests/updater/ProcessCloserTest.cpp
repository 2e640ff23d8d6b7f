// Closing the running main program: matched by its real executable path, never by
// name; SIGTERM first, SIGKILL only after the grace period.
#include "testsupport/TestSupport.h"
#include "updater/ProcessCloser.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace {

// True once the process ignores SIGTERM (its trap is set), from /proc/<pid>/status.
bool IgnoresSigterm(qint64 pid)
{
    // Files under /proc report a size of 0, so the text is taken whole with readAll rather than by
    // size. A process that has already gone has no such file, and the answer is then false.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    // The SigIgn line holds a hexadecimal mask in which signal n is bit n - 1. SIGTERM is 15, so
    // bit 14 is tested: a mask of 0000000000004000 shifted right by 14 gives 1. The 7 skips the
    // label "SigIgn:" itself.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigIgn:")) return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

// A copy of a system program under the main program's name.
QString CopyAs(const QString& source, const QString& folder)
{
    // A real copy is needed, not a link: the kernel reports the resolved file as a process's
    // executable, and a link would lead back to the system program. QFile::copy does not
    // overwrite, so a second call with the same folder returns an empty path.
    const QString dir = testsupport::TempRoot() + u'/' + folder + u'/';
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("Lumiqo");
    if (!QFile::copy(source, path)) return {};
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

bool Contains(const std::vector<pid_t>& pids, qint64 pid)
{
    return std::find(pids.begin(), pids.end(), pid_t(pid)) != pids.end();
}

class RunningCopies : public ::testing::Test {
protected:
    void TearDown() override
    {
        // This also runs after a failed ASSERT, when a child may still be alive. kill() sends
        // SIGKILL, which ends the shell that ignores SIGTERM too, and the wait is bounded to 2 s
        // for each child.
        for (QProcess* p : {&target, &other}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(2000);
            }
        }
    }

    QProcess target;
    QProcess other;
};

TEST_F(RunningCopies, ClosesTheMatchingProgramAndLeavesASameNamedCopyElsewhere)
{
    const QString installed = CopyAs("/bin/sleep", "install");
    const QString elsewhere = CopyAs("/bin/sleep", "elsewhere");
    ASSERT_FALSE(installed.isEmpty());
    ASSERT_FALSE(elsewhere.isEmpty());
    target.start(installed, {"60"});
    other.start(elsewhere, {"60"});
    ASSERT_TRUE(target.waitForStarted());
    ASSERT_TRUE(other.waitForStarted());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !FindProcessesByExecutable(installed).empty(); }));

    const std::vector<pid_t> found = FindProcessesByExecutable(installed);
    // The size check excludes further matches, and the two checks below say which of the two
    // running copies was found.
    EXPECT_EQ(found.size(), 1u);
    EXPECT_TRUE(Contains(found, target.processId()));
    EXPECT_FALSE(Contains(found, other.processId()));
    // A link to the installed program names the same file.
    ASSERT_TRUE(QFile::link(installed, testsupport::TempRoot() + "/alias"));
    EXPECT_EQ(FindProcessesByExecutable(testsupport::TempRoot() + "/alias"), found);

    ProcessTerminator terminator;
    QSignalSpy finished(&terminator, &ProcessTerminator::finished);
    // The 5 s grace period is far longer than sleep needs to die from SIGTERM, so a SIGKILL in the
    // exit code below would mean that the order of signals is wrong.
    terminator.Start(installed, found, 5000);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return finished.count() == 1; }));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    // QProcess learns of its child's end through the event loop, separately from the finished
    // signal, so its state is waited for before the exit values are read. On Unix a child ended by
    // a signal gives CrashExit and the signal's number as exit code.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return target.state() == QProcess::NotRunning; }));
    EXPECT_EQ(target.exitStatus(), QProcess::CrashExit); // ended by a signal ...
    EXPECT_EQ(target.exitCode(), SIGTERM);               // ... the polite one
    EXPECT_EQ(other.state(), QProcess::Running);
}

TEST_F(RunningCopies, ProgramIgnoringSigtermIsKilledAfterTheGracePeriod)
{
    const QString installed = CopyAs("/bin/sh", "install");
    ASSERT_FALSE(installed.isEmpty());
    // A shell that ignores SIGTERM and waits on its input without a child process.
    target.start(installed, {"-c", "trap '' TERM; read line"});
    ASSERT_TRUE(target.waitForStarted());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !FindProcessesByExecutable(installed).empty(); }));
    // The shell sets its trap some time after it has started. A SIGTERM sent before that would end
    // it with exit code 15, and the SIGKILL path would go untested.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return IgnoresSigterm(target.processId()); }));

    ProcessTerminator terminator;
    QSignalSpy finished(&terminator, &ProcessTerminator::finished);
    terminator.Start(installed, FindProcessesByExecutable(installed), 300);
    // Half of the 300 ms grace period: SIGTERM has been sent by then, and the program must still
    // be alive.
    testsupport::PumpEvents(150);
    EXPECT_EQ(target.state(), QProcess::Running) << "SIGTERM is ignored, the grace period not yet over";
    ASSERT_TRUE(testsupport::WaitUntil([&] { return finished.count() == 1; }));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return target.state() == QProcess::NotRunning; }));
    EXPECT_EQ(target.exitCode(), SIGKILL);
}

TEST(ProcessFinder, NothingMatchesAMissingOrIdleProgram)
{
    EXPECT_TRUE(FindProcessesByExecutable(testsupport::TempRoot() + "/nothing/Lumiqo").empty());
    const QString idle = CopyAs("/bin/sleep", "idle");
    // The file exists but no process runs it, so a match here would mean that the search looks at
    // something other than running executables.
    EXPECT_TRUE(FindProcessesByExecutable(idle).empty());
    EXPECT_TRUE(FindProcessesByExecutable(QString()).empty());
}

} // namespace
