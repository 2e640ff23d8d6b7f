// Live pipeline benchmark: frames per second, CPU milliseconds per presented
// frame, allocations per frame and peak memory, with the whole process pinned to
// one core. Frames are made before timing starts:
//
//  pipeline  the library's own work only: a device that "receives" a frame without
//            copying it and hands back one pre-decoded picture, so the figures are
//            the hand-over between the threads, the crop/flip/scale into the
//            presented image and the presentation itself;
//  sensilo   the Sensilo device over the SDK stand-in fed with pre-rendered raw
//            frames (the SDK's decode included), at the simulation's resolutions.
//
// Each configuration runs in a child process so its peak memory is its own. The
// sensilo configurations also time the live decode alone on the benchmark's own
// thread (its CPU clock, so the running pipeline beside it does not count): one raw
// Bayer frame through the SDK decode, and through the decode and the presenter into
// the shown picture.
//
// An argument runs only the configurations whose label contains it, as in
// `LivePipelineBench "sensilo 2592x1944->1280x960"`.
#include "BenchKit.h"
#include "BenchSurface.h"
#include "CameraManager.h"
#include "FramePresenter.h"
#include "PreDecodedDevice.h"

#include "platform/WindowInterfaces.h"
#include "platform/WindowRegistry.h"
#include "sdk/SdkFrame.h"
#include "sdk/SimControl.h"
#include "SensiloCamera.h"

#include <QCoreApplication>
#include <QObject>

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// --- allocation counting ------------------------------------------------------
#if !defined(__SANITIZE_ADDRESS__)
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
} // namespace
extern "C" void* malloc(std::size_t n)
{
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
extern "C" void* calloc(std::size_t n, std::size_t size)
{
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, std::size_t n)
{
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
#define BENCH_COUNTS_ALLOCATIONS 1
#endif

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

class PacedSensilo : public CSensiloCamera {
public:
    explicit PacedSensilo(double fps) : m_pacer(fps) { resumeSettleMs = 0; }
    int GrabFrame(BYTE* buffer) override
    {
        m_pacer.Wait();
        return CSensiloCamera::GrabFrame(buffer);
    }

private:
    Pacer m_pacer;
};

struct Config {
    const char* mode;
    int width;
    int height;
    int sensiloModel; // for the sensilo mode
    bool fullSize;    // present at frame size, else into a 1280 x 960 preview
};

int RunConfig(const Config& c, double offeredFps)
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof(one), &one);

    int argc = 1;
    char name[] = "LivePipelineBench";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    const bool sdkSim = std::strcmp(c.mode, "sensilo") == 0;
    CCameraManager::Lists lists;
    lists.sensilo = std::make_unique<CSensiloCameraList>();
    lists.pendric = std::make_unique<CPendricCameraList>();
    lists.third = std::make_unique<CSensiloCameraList2>();
    CCameraManager::DeviceFactory factory = [&](int) -> std::unique_ptr<CCameraDevice> {
        if (sdkSim)
            return std::make_unique<PacedSensilo>(offeredFps);
        return std::make_unique<PreDecodedDevice>(c.width, c.height, offeredFps);
    };
    if (sdkSim) {
        sdksim::SetCameras("sensilo:" + std::to_string(c.sensiloModel));
        sdksim::SetPacing(false);
    } else {
        sdksim::SetCameras("sensilo:5");
    }
    CCameraManager m(std::move(lists), factory);
    m.SetUsbScan([] { return CAMERA_TYPE_NONE; });
    m.ReflashCamera();
    if (!m.Device()) {
        std::printf("%-9s %5dx%-5d  no camera\n", c.mode, c.width, c.height);
        return 1;
    }
    std::vector<std::uint8_t> sample; // a raw frame for the decode alone
    if (sdkSim) {
        const std::string dev = sdksim::Devices(sdksim::Family::Sensilo).at(0).name;
        sdksim::RenderRawFrame(dev, sample);
        std::vector<std::vector<std::uint8_t>> frames(2);
        for (auto& f : frames)
            if (!sdksim::RenderRawFrame(dev, f)) {
                std::printf("%-9s %5dx%-5d  no frame\n", c.mode, c.width, c.height);
                return 1;
            }
        sdksim::FeedFrames(dev, std::move(frames));
    }
    const int showW = c.fullSize ? c.width : 1280, showH = c.fullSize ? c.height : 960;
    BenchSurface surface(showW, showH);
    if (m.Init(0, surface.GetSafeHwnd(), surface.GetSafeHwnd(), 1) != OSCU_OK) {
        std::printf("%-9s %5dx%-5d  init failed\n", c.mode, c.width, c.height);
        return 1;
    }
    auto pump = [&](std::chrono::milliseconds d) {
        const auto end = Clock::now() + d;
        while (Clock::now() < end) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    pump(std::chrono::milliseconds(700)); // warm-up: images, tables, caches

    const int imagesBefore = m.Live().PresentedImageAllocations();
    const long framesBefore = surface.presented;
    const double cpuBefore = CpuSeconds();
    const auto t0 = Clock::now();
#ifdef BENCH_COUNTS_ALLOCATIONS
    g_allocations = 0;
    g_counting = true;
#endif
    pump(std::chrono::milliseconds(2500));
#ifdef BENCH_COUNTS_ALLOCATIONS
    g_counting = false;
    const double allocs = double(g_allocations.load());
#else
    const double allocs = -1;
#endif
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    const double cpu = CpuSeconds() - cpuBefore;
    const long frames = surface.presented - framesBefore;
    const int imagesAfter = m.Live().PresentedImageAllocations();

    // The decode alone, min and median of 20 runs, CPU ms of this thread.
    std::vector<double> decodeMs, shownMs;
    if (sdkSim && !sample.empty() && offeredFps < 100) {
        int bytes = 0;
        m.Device()->GetBufferSize(&bytes);
        std::vector<BYTE> decoded(std::size_t(bytes) * 3);
        CFramePresenter presenter;
        const RECT whole{0, 0, c.width, c.height};
        for (int i = 0; i < 20; ++i) {
            DecodedFrame out;
            const double d0 = benchkit::ThreadCpuSeconds();
            const int ok = m.Device()->Decode(sample.data(), decoded.data(), 0, 0, 1, out);
            const double d1 = benchkit::ThreadCpuSeconds();
            if (!ok || !presenter.Convert(out, whole, showW, showH)) break;
            const double d2 = benchkit::ThreadCpuSeconds();
            decodeMs.push_back((d1 - d0) * 1e3);
            shownMs.push_back((d2 - d0) * 1e3);
        }
    }
    m.UnInit();
    m.MgrUninitialize();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double fps = frames / seconds;
    const double cpuMs = frames ? cpu * 1000.0 / frames : 0.0;
    std::printf("%-9s %5dx%-5d -> %4dx%-4d  offered %4.0f  presented %6.1f fps  CPU %6.2f ms/frame"
                "  (one core: ~%5.0f fps)  allocations/frame %5.2f  new images %d  peak RSS %6.1f MiB\n",
                c.mode, c.width, c.height, showW, showH, offeredFps, fps, cpuMs, cpuMs > 0 ? 1000.0 / cpuMs : 0.0,
                frames ? allocs / double(frames) : 0.0, imagesAfter - imagesBefore, usage.ru_maxrss / 1024.0);
    if (!decodeMs.empty())
        std::printf("  decode alone %5dx%-5d: SDK decode %5.2f ms (median %5.2f); decode + presenter -> %dx%d"
                    " %5.2f ms (median %5.2f)\n",
                    c.width, c.height, *std::min_element(decodeMs.begin(), decodeMs.end()),
                    benchkit::Median(decodeMs), showW, showH, *std::min_element(shownMs.begin(), shownMs.end()),
                    benchkit::Median(shownMs));
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const char* only = argc > 1 ? argv[1] : nullptr;
    const Config configs[] = {
        {"pipeline", 1280, 1024, 0, true},
        {"pipeline", 2592, 1944, 0, true},
        {"pipeline", 5472, 3648, 0, true},
        {"pipeline", 2592, 1944, 0, false},
        {"pipeline", 5472, 3648, 0, false},
        {"sensilo", 1280, 1024, 1, true},
        {"sensilo", 2592, 1944, 5, true},
        {"sensilo", 2592, 1944, 5, false},
    };
    std::printf("Live pipeline, whole process pinned to one core; presented = frames handed to the surface.\n"
                "Allocations/frame exclude status messages (the surface has no parent window to post to).\n");
    std::fflush(stdout);
    for (const Config& c : configs) {
        const std::string label = std::string(c.mode) + " " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                                  "->" + (c.fullSize ? std::to_string(c.width) + "x" + std::to_string(c.height)
                                                     : std::string("1280x960"));
        if (only && label.find(only) == std::string::npos)
            continue;
        for (double offered : {60.0, 240.0}) {
            const pid_t child = fork();
            if (child == 0)
                _exit(RunConfig(c, offered));
            int status = 0;
            waitpid(child, &status, 0);
        }
    }
    std::printf("5472x3648 has no simulated Sensilo model: only the pipeline mode runs at that size.\n");
    return 0;
}
