// Closing the running main program before its files are replaced. Processes are
// matched by their real executable path and our own user id, never by name alone,
// so a same-named program elsewhere or another user's copy is left alone.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <sys/types.h>
#include <vector>

// Processes of this user (other than ourselves) running the executable at exePath.
std::vector<pid_t> FindProcessesByExecutable(const QString& exePath);

// Asks the processes to end with SIGTERM, which the program treats as a normal close,
// and sends SIGKILL to those still running after the grace period. Never blocks:
// it polls on the event loop and reports through finished().
class ProcessTerminator : public QObject {
    Q_OBJECT
public:
    explicit ProcessTerminator(QObject* parent = nullptr);
    ~ProcessTerminator() override;

    void Start(const QString& exePath, const std::vector<pid_t>& pids, int graceMs, int killWaitMs = 3000);
    // Stops following the processes; no further signal is sent and finished() is not emitted.
    void Stop();
    bool IsRunning() const { return m_timer.isActive(); }

signals:
    void finished(bool allGone);

private:
    struct Target {
        pid_t pid = 0;
        int pidfd = -1; // pins the process's identity where the kernel offers it
    };

    void Poll();
    bool IsAlive(const Target& t) const;
    void Signal(const Target& t, int sig) const;
    void CloseAll();

    QString m_exePath;
    std::vector<Target> m_targets;
    QTimer m_timer;
    qint64 m_killAtMs = 0;
    qint64 m_giveUpAtMs = 0;
    bool m_killed = false;
};
