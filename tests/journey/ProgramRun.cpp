/*
 * Launches one child process with posix_spawn in an environment built for it, and follows it until
 * it is reaped. Start puts the process id in m_pid, and ExitStatus, Kill and Terminate work on
 * that id. Whichever of ExitStatus and Kill reaps the child stores the result in m_status and sets
 * m_pid back to -1, because the system may give a reaped id to another process, which must not be
 * signalled. The destructor goes through Kill, so the child does not outlive the object.
 */
#include "ProgramRun.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

// The variables the program's start depends on, set here and nowhere else.
bool Overridden(const std::string& entry)
{
    // The '=' belongs to each prefix, so only whole variable names match: "DISPLAY=" catches
    // "DISPLAY=:0" but not "DISPLAY_X=1".
    static const char* const kNames[] = {"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME=",
                                         "XDG_RUNTIME_DIR=", "XDG_CONFIG_DIRS=", "DISPLAY=", "WAYLAND_DISPLAY=",
                                         "QT_QPA_PLATFORM=", "QT_QPA_PLATFORMTHEME=", "GSETTINGS_BACKEND=", "LUMIQO_SIM_CAMERAS="};
    for (const char* name : kNames)
        if (entry.rfind(name, 0) == 0) return true;
    return false;
}

} // namespace

ProgramRun::ProgramRun(const QString& root) : m_root(root) {}

ProgramRun::~ProgramRun()
{
    Kill();
}

bool ProgramRun::Start(const QString& program, const QString& display, const QString& logFile,
                       const QStringList& arguments, const QString& platformTheme)
{
    for (const char* sub : {"home", "config", "data", "cache", "runtime", "start"}) QDir().mkpath(m_root + u'/' + QLatin1String(sub));
    // The XDG rules ask for a runtime folder that only its owner can enter (mode 0700).
    QFile::setPermissions(m_root + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    std::vector<std::string> env;
    // Inherited values are dropped before the new ones are added, since a name that occurs twice
    // would leave the choice to the reader. Names not set again below, such as WAYLAND_DISPLAY,
    // stay absent.
    for (char** e = environ; *e != nullptr; ++e)
        if (!Overridden(*e)) env.emplace_back(*e);
    const auto set = [&](const char* name, const QString& value) {
        env.push_back(std::string(name) + "=" + value.toStdString());
    };
    set("HOME", Home());
    set("XDG_CONFIG_HOME", m_root + QStringLiteral("/config"));
    set("XDG_DATA_HOME", m_root + QStringLiteral("/data"));
    set("XDG_CACHE_HOME", m_root + QStringLiteral("/cache"));
    set("XDG_RUNTIME_DIR", m_root + QStringLiteral("/runtime"));
    set("DISPLAY", display);
    set("QT_QPA_PLATFORM", QStringLiteral("xcb"));
    if (!platformTheme.isEmpty()) {
        set("QT_QPA_PLATFORMTHEME", platformTheme);
        // GTK's dialogs keep their settings in memory: no session bus here.
        set("GSETTINGS_BACKEND", QStringLiteral("memory"));
    }
    // Empty: the default simulated camera.
    set("LUMIQO_SIM_CAMERAS", QString());
    // These pointers refer to the strings inside env, so env must be complete by now: a later
    // push_back could move the strings.
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string path = program.toStdString();
    const std::string log = logFile.toStdString();
    const std::string start = StartFolder().toStdString();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child in this order. Standard error is a duplicate of standard
    // output, so both share one file position and do not overwrite each other. The log is opened
    // before the folder changes, so a relative log path still counts from the caller's folder.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The program is started from a folder of its own, as from a desktop's launcher.
    posix_spawn_file_actions_addchdir_np(&actions, start.c_str());
    std::vector<std::string> args{path};
    for (const QString& a : arguments) args.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The program is looked up after the folder change, so a relative path would count from the
    // start folder.
    const int rc = posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) m_pid = -1;
    return rc == 0;
}

std::optional<int> ProgramRun::ExitStatus()
{
    // A child can be reaped only once, so the first result is kept. The test of m_pid also keeps
    // -1 away from waitpid, where it would mean any child of the test.
    if (m_status || m_pid <= 0) return m_status;
    int status = 0;
    const pid_t r = waitpid(m_pid, &status, WNOHANG);
    if (r == m_pid) {
        // An exit with code 3 reads as 3, a death by SIGTERM (15) as 143.
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        m_pid = -1;
    }
    return m_status;
}

void ProgramRun::Kill()
{
    if (ExitStatus() || m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_status = 128 + SIGKILL;
    m_pid = -1;
}

void ProgramRun::Terminate()
{
    // Only sends the signal and does not wait; the end shows up in a later ExitStatus call.
    if (!ExitStatus() && m_pid > 0) kill(m_pid, SIGTERM);
}
