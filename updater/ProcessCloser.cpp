/*
 * Finds this user's processes that run a given executable and brings them to an end without
 * blocking. Start pins each process with a pidfd where possible, checks its identity and sends
 * SIGTERM; a timer then calls Poll, which drops those that have ended, sends SIGKILL after the
 * grace period and gives up after a second deadline. Without a pidfd the identity is compared
 * again before each signal, since a pid can pass to another process. The descriptors belong to
 * m_targets and are closed when a target ends, on Stop or on destruction.
 */
#include "updater/ProcessCloser.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int kPollIntervalMs = 50;

// The kernel appends " (deleted)" to this link once the file is removed, so processes must be
// looked up before the program is replaced.
QString ExecutableOf(pid_t pid)
{
    return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
}

// The real user id of a process, or -1.
qint64 RealUidOf(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (!line.startsWith("Uid:")) continue;
        // The line lists real, effective, saved and filesystem id; "Uid: 1000 0 0 0" gives 1000.
        const QList<QByteArray> fields = line.mid(4).simplified().split(' ');
        bool ok = false;
        const qint64 uid = fields.value(0).toLongLong(&ok);
        return ok ? uid : -1;
    }
    return -1;
}

bool Matches(pid_t pid, const QString& canonicalExe)
{
    // An unreadable status gives -1, which no user id equals in 64 bits, so such a process is left
    // alone.
    return RealUidOf(pid) == qint64(::getuid()) && ExecutableOf(pid) == canonicalExe;
}

int PidfdOpen(pid_t pid)
{
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

qint64 NowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

std::vector<pid_t> FindProcessesByExecutable(const QString& exePath)
{
    std::vector<pid_t> found;
    // The /proc link holds the resolved path, so links in exePath must be resolved before
    // comparing.
    const QString canonical = QFileInfo(exePath).canonicalFilePath();
    if (canonical.isEmpty()) return found;
    const pid_t self = ::getpid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool ok = false;
        const int pid = entry.toInt(&ok);
        // Folders such as "sys" are not numbers and are skipped, and so is this process itself.
        if (!ok || pid <= 0 || pid == self) continue;
        if (Matches(pid, canonical)) found.push_back(pid);
    }
    return found;
}

ProcessTerminator::ProcessTerminator(QObject* parent) : QObject(parent)
{
    m_timer.setInterval(kPollIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ProcessTerminator::Poll);
}

ProcessTerminator::~ProcessTerminator()
{
    CloseAll();
}

void ProcessTerminator::Start(const QString& exePath, const std::vector<pid_t>& pids, int graceMs, int killWaitMs)
{
    Stop();
    m_exePath = QFileInfo(exePath).canonicalFilePath();
    m_killed = false;
    // With graceMs 5000 and killWaitMs 3000, SIGKILL is due 5 s after the start and giving up 8 s
    // after it. An empty list still reports finished(true), on the first tick.
    m_killAtMs = NowMs() + graceMs;
    m_giveUpAtMs = m_killAtMs + killWaitMs;
    for (pid_t pid : pids) {
        Target t;
        t.pid = pid;
        // Opened before the check: from here on the descriptor stays with this one process even if
        // its pid is reused.
        t.pidfd = PidfdOpen(pid);
        // Checked again once the identity is pinned, so a reused pid is never signalled.
        if (!Matches(pid, m_exePath)) {
            if (t.pidfd >= 0) ::close(t.pidfd);
            continue;
        }
        m_targets.push_back(t);
        Signal(t, SIGTERM);
    }
    m_timer.start();
}

void ProcessTerminator::Stop()
{
    m_timer.stop();
    CloseAll();
}

void ProcessTerminator::CloseAll()
{
    for (Target& t : m_targets)
        if (t.pidfd >= 0) ::close(t.pidfd);
    m_targets.clear();
}

bool ProcessTerminator::IsAlive(const Target& t) const
{
    if (t.pidfd >= 0) {
        pollfd p{t.pidfd, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0) return false; // readable once the process has ended
        return true;
    }
    // Signal 0 only tests that the pid exists; the match rules out a different program that has
    // taken it over.
    return ::kill(t.pid, 0) == 0 && Matches(t.pid, m_exePath);
}

void ProcessTerminator::Signal(const Target& t, int sig) const
{
#ifdef SYS_pidfd_send_signal
    if (t.pidfd >= 0) {
        ::syscall(SYS_pidfd_send_signal, t.pidfd, sig, nullptr, 0);
        return;
    }
#endif
    if (Matches(t.pid, m_exePath)) ::kill(t.pid, sig);
}

void ProcessTerminator::Poll()
{
    std::vector<Target> alive;
    for (Target& t : m_targets) {
        if (IsAlive(t)) {
            alive.push_back(t);
        } else if (t.pidfd >= 0) {
            ::close(t.pidfd);
        }
    }
    m_targets = std::move(alive);
    if (m_targets.empty()) {
        // The timer stops before the signal, so IsRunning() is already false in the connected
        // slots.
        m_timer.stop();
        emit finished(true);
        return;
    }
    const qint64 now = NowMs();
    // m_killed lets SIGKILL go out once only. Giving up is the other branch, so the killed
    // processes get at least one more tick to disappear, even with a killWaitMs of 0.
    if (!m_killed && now >= m_killAtMs) {
        m_killed = true;
        for (const Target& t : m_targets) Signal(t, SIGKILL);
    } else if (m_killed && now >= m_giveUpAtMs) {
        Stop();
        emit finished(false);
    }
}
