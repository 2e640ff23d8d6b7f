// Still capture benchmark on the simulated Sensilo camera (real frame pacing):
// a timed series through the SDK capture thread, measuring
//  - the capture thread's CPU time while it waits out each interval (it should
//    sleep, not poll) and while it takes a picture;
//  - how late each picture starts against its due time (first start + i x interval).
// Picture starts and thread CPU are read on the capture thread itself through the
// capture's clock (asked once per picture for its time-stamped name) and its
// pacing hook (after each picture's notices).
#include "BenchSurface.h"
#include "CameraManager.h"

#include "sdk/SimControl.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

struct Sample {
    Clock::time_point at;
    double cpuMs;
};

struct Probe {
    std::mutex mu;
    std::thread::id caller = std::this_thread::get_id();
    std::vector<Sample> starts; // picture starts, capture thread only
    std::vector<Sample> paced;  // pacing calls, capture thread only
};

struct Result {
    bool ok = false;
    double intervalCpuMax = 0, pictureCpuMax = 0, lateMax = 0, lateMean = 0;
    int pictures = 0;
};

Result RunSeries(CCameraManager& m, const QString& folder, int count, int spaceMs)
{
    Probe probe;
    m.SetCaptureClock([&probe] {
        if (std::this_thread::get_id() != probe.caller) {
            std::lock_guard<std::mutex> lock(probe.mu);
            probe.starts.push_back({Clock::now(), ThreadCpuMs()});
        }
        return QDateTime::currentDateTime();
    });
    m.SetCapturePacing([&probe](int ms) {
        {
            std::lock_guard<std::mutex> lock(probe.mu);
            probe.paced.push_back({Clock::now(), ThreadCpuMs()});
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    });
    CaptureConfig c;
    c.path = folder;
    c.fileName = QStringLiteral("B");
    c.captureType = CAPTURE_FILE_BMP;
    c.count = std::uint32_t(count);
    c.isLapse = 1;
    c.isTimeStamp = 1;
    c.space = std::uint32_t(spaceMs);
    Result r;
    if (m.Capture(&c) != OSCU_OK)
        return r;
    while (m.StillCapture().Running()) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    QString n;
    while (m.StillCapture().NameAt(r.pictures, &n))
        ++r.pictures;
    std::lock_guard<std::mutex> lock(probe.mu);
    if (int(probe.starts.size()) != count || r.pictures != count)
        return r;
    // Each picture but the last has two pacing calls (saved, progress) after it.
    for (int i = 0; i < count; ++i) {
        const Sample& s = probe.starts[i];
        const Sample* firstPace = nullptr;
        const Sample* lastPace = nullptr;
        for (const Sample& p : probe.paced)
            if (p.at > s.at && (i + 1 == count || p.at < probe.starts[i + 1].at)) {
                if (!firstPace)
                    firstPace = &p;
                lastPace = &p;
            }
        if (firstPace)
            r.pictureCpuMax = std::max(r.pictureCpuMax, firstPace->cpuMs - s.cpuMs);
        if (i + 1 < count && lastPace)
            r.intervalCpuMax = std::max(r.intervalCpuMax, probe.starts[i + 1].cpuMs - lastPace->cpuMs);
        const double late =
            std::chrono::duration<double, std::milli>(s.at - (probe.starts[0].at + std::chrono::milliseconds(i * spaceMs)))
                .count();
        r.lateMax = std::max(r.lateMax, late);
        r.lateMean += late / count;
    }
    r.ok = true;
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    sdksim::SetCameras("sensilo:5");
    sdksim::SetPacing(true);
    CCameraManager m;
    m.SetUsbScan([] { return CAMERA_TYPE_NONE; });
    m.ReflashCamera();
    BenchSurface surface(1280, 960);
    if (!m.Device() || m.Init(0, surface.GetSafeHwnd(), surface.GetSafeHwnd(), 1) != OSCU_OK) {
        std::printf("no camera\n");
        return 1;
    }
    QTemporaryDir dir;
    struct Run { int count, spaceMs; };
    const Run runs[] = {{2, 10000}, {6, 2000}};
    int status = 0;
    std::printf("series          pictures  interval CPU max  picture CPU max  start late mean/max\n");
    for (const Run& run : runs) {
        const Result r = RunSeries(m, dir.path(), run.count, run.spaceMs);
        if (!r.ok) {
            std::printf("%d x %5d ms    failed (%d pictures)\n", run.count, run.spaceMs, r.pictures);
            status = 1;
            continue;
        }
        std::printf("%d x %5d ms    %8d  %13.2f ms  %12.1f ms  %8.1f / %.1f ms\n", run.count, run.spaceMs, r.pictures,
                    r.intervalCpuMax, r.pictureCpuMax, r.lateMean, r.lateMax);
    }
    std::printf("targets: interval CPU < 20 ms, start late < 50 ms\n");
    m.UnInit();
    m.MgrUninitialize();
    return status;
}
