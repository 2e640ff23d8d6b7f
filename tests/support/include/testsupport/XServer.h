// The real Lumiqo on an X server of its own: an Xvfb on a display nobody uses, and
// the program started there with the default simulated camera. Both are stopped
// when the object goes (the program first), so a failing test leaves nothing behind.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class XServer {
public:
    enum class Start { Up, NotInstalled, NoFreeDisplay, CannotStart, NeverCameUp };

    // Display numbers are tried from firstDisplay on; tests that may run side by
    // side start from different numbers.
    explicit XServer(int firstDisplay);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Starts Xvfb and waits until its socket is there.
    Start StartServer();
    QString Display() const { return m_display; }
    // The environment of a client on this server (xcb, no Wayland, default camera).
    QProcessEnvironment Environment() const;

    // Starts the program with Environment(), from an empty working folder, its output
    // forwarded; says whether it started.
    bool StartProgram(const QString& program);
    QProcess& Program() { return m_program; }

private:
    int m_first;
    QString m_display;
    QProcess m_server;
    QProcess m_program;
    QTemporaryDir m_startedFrom;
};

// Ends a process: terminate, then kill if it lingers.
void Stop(QProcess& p);

} // namespace testsupport
