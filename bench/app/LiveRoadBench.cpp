// Live road benchmark: the default simulated camera at its largest resolution,
// previewed (1) by the library alone into a bare drawing surface that only counts
// the frames handed to it, and (2) by the running program: the frame with its
// Capture page, Main Control panel and live preview, started with Play. Both
// present into the same destination size (the program's fitted surface).
//
// Figures: frames presented to the surface per second, frames painted per second
// (program), the grab rate the library reports in its status messages (what the
// program passes on as its frame-rate read-out), and the GUI thread's longest
// stall while previewing (largest gap between ticks of a 1 ms timer, less 1 ms).
// Each run is a child process. Paced: the simulation's real frame timing; unpaced:
// a frame is ready at every grab.
#include "BenchSurface.h"
#include "LiveBenchProgram.h"

#include "Oscura.h"
#include "platform/WindowInterfaces.h"
#include "platform/WindowRegistry.h"

#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace benchkit;
using Clock = std::chrono::steady_clock;
constexpr int kWarmUpMs = 1000;
constexpr int kMeasureMs = 5000;

std::atomic<long> g_statusRate{0};
std::atomic<long> g_statusCount{0};

void WatchStatus()
{
    AddMessageObserver([](HWND, UINT message, WPARAM, LPARAM lParam, bool) {
        if (message == WM_CAMERA_STATUS) {
            g_statusRate = long(lParam);
            ++g_statusCount;
        }
    });
}

struct Result {
    double guiCpuMsPerFrame = 0;
    double processCpuMsPerFrame = 0;
    double presentedFps = 0;
    double paintedFps = 0;
    double reportedFps = 0;
    double stallMs = 0;
    int imageW = 0, imageH = 0, showW = 0, showH = 0;
};

int RunLibrary(bool paced, int showW, int showH, int out)
{
    BenchApp app("LiveRoadBench", paced);
    WatchStatus();
    OscuReflashCamera();
    BenchSurface surface(showW, showH);
    if (OscuraInit(0, surface.GetSafeHwnd(), surface.GetSafeHwnd(), 1) != OSCU_OK) return 1;
    // The camera's stored settings, as Play applies them: the same frames as the program's.
    OscuraParameterInit();
    Result r;
    OscuraGetImageSize(&r.imageW, &r.imageH);
    r.showW = showW;
    r.showH = showH;
    StallProbe probe;
    probe.Start();
    PumpFor(kWarmUpMs);
    const long before = surface.presented;
    probe.Start();
    const double cpu0 = ProcessCpuSeconds();
    const auto t0 = Clock::now();
    PumpFor(kMeasureMs);
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    const long presented = surface.presented - before;
    r.presentedFps = presented / s;
    r.processCpuMsPerFrame = presented ? (ProcessCpuSeconds() - cpu0) * 1000.0 / presented : 0.0;
    r.stallMs = probe.LongestStallMs();
    r.reportedFps = g_statusRate / 1000.0;
    OscuraUnInit();
    OscuraMgrUninitialize();
    return SendResult(out, r);
}

int RunProgram(bool paced, int out)
{
    BenchApp app("LiveRoadBench", paced);
    WatchStatus();
    ShownFrame frame;
    CCameraControlPanel* panel = frame.panel;
    CLivePreviewWnd* preview = frame.preview;
    if (!panel || !preview) return 1;
    StallProbe probe;
    probe.Start();
    panel->OnPlay();
    Result r;
    OscuraGetImageSize(&r.imageW, &r.imageH);
    CLiveDrawSurface* surface = preview->DrawSurface();
    r.showW = surface->width();
    r.showH = surface->height();
    PumpFor(kWarmUpMs);
    const long presentedBefore = surface->PresentedCount();
    const long paintedBefore = surface->PaintedCount();
    probe.Start();
    const double gui0 = ThreadCpuSeconds(), cpu0 = ProcessCpuSeconds();
    const auto t0 = Clock::now();
    PumpFor(kMeasureMs);
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    const long painted = surface->PaintedCount() - paintedBefore;
    r.guiCpuMsPerFrame = painted ? (ThreadCpuSeconds() - gui0) * 1000.0 / painted : 0.0;
    r.processCpuMsPerFrame = painted ? (ProcessCpuSeconds() - cpu0) * 1000.0 / painted : 0.0;
    r.presentedFps = (surface->PresentedCount() - presentedBefore) / s;
    r.paintedFps = (surface->PaintedCount() - paintedBefore) / s;
    r.stallMs = probe.LongestStallMs();
    r.reportedFps = g_statusRate / 1000.0;
    panel->OnPlay();
    frame.Close();
    return SendResult(out, r);
}

} // namespace

int main()
{
    // Settings and data of its own; the default simulated camera.
    QTemporaryDir home;
    UseOwnSettings(home.path());

    std::printf("Live road: default simulated camera, largest resolution; %d s measured after %d s warm-up.\n",
                kMeasureMs / 1000, kWarmUpMs / 1000);
    std::fflush(stdout);
    // Unpaced runs depend on how busy the machine's cores are: three alternating
    // pairs, and the median of their ratios.
    for (bool paced : {true, false}) {
        std::vector<double> ratios;
        const int pairs = paced ? 1 : 3;
        for (int i = 0; i < pairs; ++i) {
            Result program, library;
            if (!RunChild([paced](int out) { return RunProgram(paced, out); }, program)) {
                std::printf("%s: the program run failed\n", paced ? "paced" : "unpaced");
                continue;
            }
            if (!RunChild([&](int out) { return RunLibrary(paced, program.showW, program.showH, out); }, library)) {
                std::printf("%s: the library run failed\n", paced ? "paced" : "unpaced");
                continue;
            }
            std::printf("%-8s %dx%d -> %dx%d\n", paced ? "paced" : "unpaced", program.imageW, program.imageH,
                        program.showW, program.showH);
            std::printf("  library alone : presented %6.1f fps  process CPU %5.2f ms/frame\n", library.presentedFps,
                        library.processCpuMsPerFrame);
            std::printf("  program       : presented %6.1f fps  painted %6.1f fps  frame rate shown %6.1f fps  "
                        "process CPU %5.2f ms/frame  GUI thread CPU %5.2f ms/frame  longest GUI stall %5.1f ms\n",
                        program.presentedFps, program.paintedFps, program.reportedFps, program.processCpuMsPerFrame,
                        program.guiCpuMsPerFrame, program.stallMs);
            const double ratio = library.presentedFps > 0 ? 100.0 * program.paintedFps / library.presentedFps : 0.0;
            std::printf("  painted by the program / presented by the library alone: %5.1f %%\n", ratio);
            std::fflush(stdout);
            ratios.push_back(ratio);
        }
        if (ratios.size() > 1) std::printf("%s median: %5.1f %%\n", paced ? "paced" : "unpaced", Median(ratios));
    }
    return 0;
}
