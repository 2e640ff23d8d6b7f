// The whole program previewing the default simulated camera: starts the real Lumiqo
// (offscreen unless a display is set, settings of its own), lets the preview settle,
// then reads every thread's CPU time from /proc over 20 s and the resident memory.
// Threads are shown by name (grab, display, record, ...), so the figure says where
// the time goes. The simulated sensor's own share (rendering the raw frames, done on
// the grab thread) is measured apart in this process at the default camera's size
// and given as a share of one core at the shown rate; it is part of the total.
// Targets: at most 50 % of one core in total, at most 160 MB resident.
// Measured on Xvfb, 30 s after the start (`xvfb-run -a ProgramCpuBench 2 24`): 170 MB
// resident while OpenCV's picture codecs (and GDAL, GDCM, poppler... with them) were
// loaded at the start, 142 MB with them opened at the first picture (libs/cvcodecs).
//
//   ProgramCpuBench [runs (3)] [seconds (20)] [path of Lumiqo]
#include "BenchKit.h"

#include "sdk/SimControl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

struct ThreadTimes {
    std::string name;
    double cpuSeconds = 0;
};

// CPU seconds (user + system) of every thread of pid, by thread id.
std::map<int, ThreadTimes> ReadThreads(pid_t pid)
{
    std::map<int, ThreadTimes> threads;
    const double tick = double(sysconf(_SC_CLK_TCK));
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(tid + "/stat"));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        // pid (comm) state ... : the name may hold spaces, the fields follow the last ')'.
        const int open = line.indexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < open) continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() < 13) continue;
        ThreadTimes t;
        t.name = line.mid(open + 1, close - open - 1).toStdString();
        t.cpuSeconds = (fields[11].toDouble() + fields[12].toDouble()) / tick; // utime, stime
        threads[tid.toInt()] = t;
    }
    return threads;
}

// A field of /proc/pid/status in MB (VmRSS, VmHWM).
double StatusMb(pid_t pid, const char* field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(int(std::strlen(field)) + 1).trimmed().split(' ')[0].toDouble() / 1024.0;
    return 0;
}

struct RunResult {
    double totalPercent = 0;
    double rssMb = 0;
    double peakMb = 0;
    bool previewing = false;
};

RunResult RunProgram(const QString& program, int seconds)
{
    RunResult r;
    QTemporaryDir home;
    const pid_t child = fork();
    if (child == 0) {
        setenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit().constData(), 1);
        setenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit().constData(), 1);
        setenv("HOME", home.path().toLocal8Bit().constData(), 1);
        setenv("LUMIQO_SIM_CAMERAS", "", 1);
        if (!getenv("DISPLAY") && !getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        const QByteArray path = QFile::encodeName(program);
        execl(path.constData(), path.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::seconds(6)); // start-up and the first frames
    const auto before = ReadThreads(child);
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const auto after = ReadThreads(child);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.rssMb = StatusMb(child, "VmRSS:");
    r.peakMb = StatusMb(child, "VmHWM:");
    kill(child, SIGTERM);
    int status = 0;
    for (int i = 0; i < 50 && waitpid(child, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }

    // Per thread name: the CPU share of one core over the window, and how many threads.
    std::map<std::string, std::pair<double, int>> byName;
    for (const auto& [tid, t] : after) {
        const auto was = before.find(tid);
        const double used = t.cpuSeconds - (was != before.end() ? was->second.cpuSeconds : 0.0);
        auto& entry = byName[t.name + (tid == child ? " (GUI)" : "")];
        entry.first += used / wall * 100.0;
        ++entry.second;
        r.totalPercent += used / wall * 100.0;
        if (t.name == "grab") r.previewing = r.previewing || used > 0;
    }
    std::vector<std::pair<std::string, std::pair<double, int>>> rows(byName.begin(), byName.end());
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second.first > b.second.first; });
    std::printf("  %-22s %8s %8s\n", "thread", "% core", "threads");
    for (const auto& [name, v] : rows)
        if (v.first >= 0.05) std::printf("  %-22s %8.1f %8d\n", name.c_str(), v.first, v.second);
    std::printf("  total %.1f %% of one core over %.0f s, %zu threads, resident %.0f MB (peak %.0f MB)%s\n",
                r.totalPercent, wall, after.size(), r.rssMb, r.peakMb, r.previewing ? "" : "  NO LIVE PREVIEW SEEN");
    std::fflush(stdout);
    return r;
}

// CPU milliseconds of one raw frame of the default camera, rendered by the simulation
// in this process (min of 10).
double SensorMsPerFrame()
{
    sdksim::SetCameras("");
    const auto devices = sdksim::Devices(sdksim::Family::Sensilo);
    if (devices.empty()) return -1;
    std::vector<std::uint8_t> raw;
    double best = 1e300;
    for (int i = 0; i < 10; ++i) {
        const double c0 = benchkit::ThreadCpuSeconds();
        if (!sdksim::RenderRawFrame(devices.front().name, raw)) return -1;
        best = std::min(best, (benchkit::ThreadCpuSeconds() - c0) * 1e3);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    const QString program = argc > 3 ? QString::fromLocal8Bit(argv[3])
                                     : QCoreApplication::applicationDirPath() + "/../bin/Lumiqo";
    if (!QFileInfo(program).isExecutable()) {
        std::printf("no program at %s\n", qPrintable(program));
        return 1;
    }
    std::vector<double> totals, resident;
    for (int i = 0; i < runs; ++i) {
        std::printf("run %d: Lumiqo previewing the default camera for %d s\n", i + 1, seconds);
        const RunResult r = RunProgram(program, seconds);
        totals.push_back(r.totalPercent);
        resident.push_back(r.rssMb);
    }
    const double sensorMs = SensorMsPerFrame();
    std::printf("\nwhole program: CPU min %.1f %% / median %.1f %% of one core (target <= 50 %%), "
                "resident min %.0f MB / median %.0f MB (target <= 160 MB)\n",
                *std::min_element(totals.begin(), totals.end()), benchkit::Median(totals),
                *std::min_element(resident.begin(), resident.end()), benchkit::Median(resident));
    std::printf("simulated sensor alone: %.2f ms per raw frame, %.1f %% of one core at 30 fps (part of the grab "
                "thread's figure)\n",
                sensorMs, sensorMs * 30.0 / 10.0);
    return 0;
}
