// The program under test as the user starts it: its own process on a given X
// display, with a fresh home (HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, ... in a
// temporary folder) and a start folder outside it. Its output goes to a log file.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <sys/types.h>

class ProgramRun {
public:
    // root: an empty folder that receives home/, config/, data/, runtime/, cache/
    // and start/ (the working folder).
    explicit ProgramRun(const QString& root);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // arguments: the command line after the program's name (a picture to open);
    // platformTheme: the desktop's Qt platform theme ("gtk3" as GNOME sets it), none
    // when empty.
    bool Start(const QString& program, const QString& display, const QString& logFile,
               const QStringList& arguments = {}, const QString& platformTheme = {});
    // The exit status once the process ended (nullopt while it runs); a signal
    // death reads as 128 + signal number.
    std::optional<int> ExitStatus();
    bool IsRunning() { return !ExitStatus().has_value(); }
    // Kills the process if it still runs (the test's own clean-up).
    void Kill();
    // Asks the process to end (SIGTERM), as the updater and the session do.
    void Terminate();

    QString Home() const { return m_root + QStringLiteral("/home"); }
    QString Pictures() const { return Home() + QStringLiteral("/Pictures"); }
    QString StartFolder() const { return m_root + QStringLiteral("/start"); }

private:
    QString m_root;
    pid_t m_pid = -1;
    std::optional<int> m_status;
};
