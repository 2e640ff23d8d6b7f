// An Xvfb and the real program on it, for the tests that need a real X server.
#include "testsupport/XServer.h"

#include "testsupport/TestSupport.h"

#include <QFile>
#include <QStandardPaths>

namespace testsupport {

namespace {

QString Socket(int n)
{
    return QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
}

// Tries first up to 399 and returns -1 if none is free. Either a lock file or a socket marks a
// number as taken, so a leftover of one alone is enough to skip it.
int FreeDisplay(int first)
{
    for (int n = first; n < 400; ++n) {
        if (!QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) && !QFile::exists(Socket(n)))
            return n;
    }
    return -1;
}

} // namespace

// Asks politely first, then kills; the caller can be blocked for up to 5 + 3 seconds. A process
// that is not running is left alone.
void Stop(QProcess& p)
{
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(3000);
    }
}

XServer::XServer(int firstDisplay) : m_first(firstDisplay) {}

XServer::~XServer()
{
    // The program goes first, so it can exit normally while its display still exists.
    Stop(m_program);
    Stop(m_server);
}

XServer::Start XServer::StartServer()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) return Start::NotInstalled;
    const int n = FreeDisplay(m_first);
    if (n < 0) return Start::NoFreeDisplay;
    m_display = QStringLiteral(":%1").arg(n);
    m_server.start(xvfb, {m_display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1366x768x24"),
                          QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!m_server.waitForStarted(kProgramWaitMs)) return Start::CannotStart;
    // A started process is not yet a listening server; the socket's appearance shows that clients
    // can connect.
    if (!WaitUntil([&] { return QFile::exists(Socket(n)); })) return Start::NeverCameUp;
    return Start::Up;
}

// Call after StartServer, which sets m_display. The rest is copied from the current environment,
// including the per-test folders set in OnTestStart, while QT_QPA_PLATFORM replaces this process's
// offscreen setting.
QProcessEnvironment XServer::Environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("LUMIQO_SIM_CAMERAS"), QString());
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

bool XServer::StartProgram(const QString& program)
{
    m_program.setProcessEnvironment(Environment());
    m_program.setWorkingDirectory(m_startedFrom.path());
    m_program.setProcessChannelMode(QProcess::ForwardedChannels);
    m_program.start(program, {});
    // True means only that the process was launched, not that its window is up.
    return m_program.waitForStarted(kProgramWaitMs);
}

} // namespace testsupport
