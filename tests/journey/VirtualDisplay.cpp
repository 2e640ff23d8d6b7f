/*
 * Runs Xvfb as a child process and keeps one client connection to it. Start forks, the child
 * becomes Xvfb, and the parent waits on a pipe for the display number, then connects and checks
 * for XTEST. Name is meaningful only once that number has been read. When the server fails to
 * report or to accept the connection, Start cleans up through Stop, which handles a half-started
 * state.
 */
#include "VirtualDisplay.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kStartTimeoutMs = 20000;

// Reads the display number Xvfb writes once it accepts connections; -1 when it
// ended or said nothing in time.
int ReadDisplayNumber(int fd)
{
    std::string text;
    // One deadline for the whole wait, so partial reads and interruptions do not extend it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    // The number may arrive in pieces and is complete only at the newline: "1" followed by "2\n"
    // is display 12.
    while (text.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return -1;
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return -1;
        char buffer[32];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // Zero means end of file: Xvfb ended without a number, which is noticed at once rather
        // than at the deadline.
        if (n <= 0) return -1;
        text.append(buffer, static_cast<size_t>(n));
    }
    try {
        return std::stoi(text);
    } catch (...) {
        return -1;
    }
}

} // namespace

VirtualDisplay::~VirtualDisplay()
{
    Stop();
}

bool VirtualDisplay::Start(QSize size, QString* why)
{
    int fds[2];
    if (pipe(fds) != 0) {
        *why = QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    // A pipe made this way stays open across exec, so the descriptor keeps its number in Xvfb.
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(size.width()) + "x" + std::to_string(size.height()) + "x24";
    m_pid = fork();
    if (m_pid == 0) {
        close(fds[0]);
        // The server's chatter stays out of the test's output.
        if (FILE* null = freopen("/dev/null", "w", stderr)) (void)null;
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "+extension", "XTEST", static_cast<char*>(nullptr));
        // Reached only when exec failed. _exit skips the exit handlers and buffered output that
        // the child copied from the test.
        _exit(127);
    }
    // With the parent's write end still open, the read would never see end of file if Xvfb died.
    close(fds[1]);
    if (m_pid < 0) {
        close(fds[0]);
        *why = QStringLiteral("fork: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    m_number = ReadDisplayNumber(fds[0]);
    close(fds[0]);
    if (m_number < 0) {
        *why = QStringLiteral("Xvfb did not start (is the xvfb package installed?)");
        Stop();
        return false;
    }
    m_display = XOpenDisplay(Name().toLocal8Bit().constData());
    int event = 0, error = 0, major = 0, minor = 0;
    if (m_display == nullptr || !XTestQueryExtension(m_display, &event, &error, &major, &minor)) {
        *why = QStringLiteral("cannot connect to Xvfb on %1 with the XTEST extension").arg(Name());
        Stop();
        return false;
    }
    m_size = size;
    return true;
}

void VirtualDisplay::Stop()
{
    // The connection closes before the server goes, because Xlib ends the whole process when it
    // finds its server lost. Both parts are reset afterwards, so a second call, such as the
    // destructor's, does nothing.
    if (m_display != nullptr) {
        XCloseDisplay(m_display);
        m_display = nullptr;
    }
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }
}
