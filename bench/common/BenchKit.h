// What the benchmarks measure with, written once: the fastest of repeated runs, CPU
// clocks, the median, the GUI thread's longest stall, pumping the event loop for a
// while, and a run in a child process that hands back a plain result struct.
#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <thread>
#include <type_traits>
#include <vector>

namespace benchkit {

// The fastest of `reps` runs of fn, milliseconds.
inline double Fastest(int reps, const std::function<void()>& fn)
{
    double best = 1e300;
    for (int i = 0; i < reps; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        fn();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

// CPU seconds of a clock: CLOCK_THREAD_CPUTIME_ID (the calling thread) or
// CLOCK_PROCESS_CPUTIME_ID (the whole process).
inline double CpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}
inline double ThreadCpuSeconds() { return CpuSeconds(CLOCK_THREAD_CPUTIME_ID); }
inline double ProcessCpuSeconds() { return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }

// The median (the upper one of an even count); 0 for none.
inline double Median(std::vector<double> values)
{
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs the event loop for `ms` milliseconds, sleeping a little between turns.
inline void PumpFor(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// Longest gap between ticks of a 1 ms timer on the GUI thread (wall time, so it
// includes time the thread waited for a core on a busy machine). With bursts, also
// the longest stretch the GUI thread worked between two waits for events (its own
// CPU time: what the program's code holds the window up by, whatever the load).
class StallProbe {
public:
    explicit StallProbe(bool bursts = false)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (m_last >= 0) m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        if (!bursts) return;
        QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
        QObject::connect(d, &QAbstractEventDispatcher::awake, &m_timer, [this] {
            if (m_timer.isActive()) m_burstStart = ThreadCpuMs();
        });
        QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, &m_timer, [this] {
            if (m_timer.isActive() && m_burstStart >= 0)
                m_longestBurst = std::max(m_longestBurst, ThreadCpuMs() - m_burstStart);
            m_burstStart = -1;
        });
    }
    void Start()
    {
        m_clock.start();
        m_last = -1;
        m_longest = 0;
        m_longestBurst = 0;
        m_burstStart = ThreadCpuMs();
        m_timer.start();
    }
    void Stop() { m_timer.stop(); }
    double LongestStallMs() const { return std::max(0.0, double(m_longest) / 1e6 - 1.0); }
    double LongestBurstCpuMs() const { return m_longestBurst; }

private:
    static double ThreadCpuMs() { return ThreadCpuSeconds() * 1e3; }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = -1;
    qint64 m_longest = 0;
    double m_burstStart = -1;
    double m_longestBurst = 0;
};

// Runs body in a child process (a program of its own per run: no state carried over
// between runs); body writes a Result to the descriptor it is given and returns the
// child's exit code. True when the child exited with 0 and delivered the result.
template <class Result>
bool RunChild(const std::function<int(int)>& body, Result& r)
{
    static_assert(std::is_trivially_copyable_v<Result>, "the result crosses a pipe as bytes");
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        _exit(body(fds[1]));
    }
    close(fds[1]);
    const bool ok = read(fds[0], &r, sizeof r) == ssize_t(sizeof r);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The child's half: writes the result; the exit code for RunChild.
template <class Result>
int SendResult(int out, const Result& r)
{
    return write(out, &r, sizeof r) == ssize_t(sizeof r) ? 0 : 1;
}

} // namespace benchkit
