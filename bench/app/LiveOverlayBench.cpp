// Live overlay benchmark: the running program previewing the default simulated
// camera at its largest resolution, (1) with the overlay empty and (2) with the
// cross ruler shown on it. The overlay is drawn into its cache only when what it
// shows changes, so video frames painted under it must cost next to nothing.
//
// Figures per run: frames presented and painted per second, the GUI thread's CPU per
// painted frame, its longest stall (largest gap between ticks of a 1 ms timer, less
// 1 ms) and the overlay's cache rebuilds during the run; then, with the ruler shown,
// the time of one cache rebuild (engine drawing, drawn cells, input mask) and of the
// drawn cells alone. Each run is a child process; paced: the simulation's real frame
// timing, unpaced: a frame is ready at every grab.
#include "LiveBenchProgram.h"

#include "engine/ImageEngine.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace benchkit;
using Clock = std::chrono::steady_clock;
constexpr int kWarmUpMs = 1000;
constexpr int kMeasureMs = 5000;
constexpr int kRebuilds = 50;
constexpr int kPairs = 3;

struct Result {
    double presentedFps = 0;
    double paintedFps = 0;
    double guiCpuMsPerFrame = 0;
    double stallMs = 0;
    long rebuilds = 0;
    double overlayPaintMsPerFrame = 0; // the overlay's own paint time per video frame painted
    double rebuildMs = 0; // one cache rebuild with the mask
    double cellsMs = 0;   // the drawn cells alone
    int drawnPixels = 0;  // area of the drawn cells
    int drawnRects = 0;
    int overlayW = 0, overlayH = 0;
};

int RunProgram(bool paced, bool ruler, int out)
{
    BenchApp app("LiveOverlayBench", paced);
    ShownFrame frame;
    CCameraControlPanel* panel = frame.panel;
    CLivePreviewWnd* preview = frame.preview;
    CLiveOverlayWnd* overlay = frame.overlay;
    if (!panel || !preview || !overlay) return 1;
    StallProbe probe;
    probe.Start();
    panel->OnPlay();
    CImageEngine::GetInstance()->ShowRuler(ruler ? TRUE : FALSE);
    overlay->Invalidate();
    Result r;
    r.overlayW = overlay->width();
    r.overlayH = overlay->height();
    CLiveDrawSurface* surface = preview->DrawSurface();
    PumpFor(kWarmUpMs);
    const long presentedBefore = surface->PresentedCount();
    const long paintedBefore = surface->PaintedCount();
    const long rebuildsBefore = overlay->RebuildCount();
    const double overlayPaint0 = overlay->PaintMilliseconds();
    probe.Start();
    const double gui0 = ThreadCpuSeconds();
    const auto t0 = Clock::now();
    PumpFor(kMeasureMs);
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    const long painted = surface->PaintedCount() - paintedBefore;
    r.guiCpuMsPerFrame = painted ? (ThreadCpuSeconds() - gui0) * 1000.0 / painted : 0.0;
    r.presentedFps = (surface->PresentedCount() - presentedBefore) / s;
    r.paintedFps = painted / s;
    r.stallMs = probe.LongestStallMs();
    r.rebuilds = overlay->RebuildCount() - rebuildsBefore;
    r.overlayPaintMsPerFrame = painted ? (overlay->PaintMilliseconds() - overlayPaint0) / painted : 0.0;

    // What one change of the overlay costs.
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kRebuilds; ++i) {
        overlay->Invalidate();
        overlay->RebuildCache();
    }
    r.rebuildMs = timer.nsecsElapsed() / 1e6 / kRebuilds;
    timer.restart();
    QRegion cells;
    for (int i = 0; i < kRebuilds; ++i) cells = DrawnRegion(overlay->Cache(), CLiveOverlayWnd::kMaskCell);
    r.cellsMs = timer.nsecsElapsed() / 1e6 / kRebuilds;
    for (const QRect& c : cells) r.drawnPixels += c.width() * c.height();
    r.drawnRects = cells.rectCount();

    panel->OnPlay();
    frame.Close();
    return SendResult(out, r);
}

void Print(const char* name, const Result& r)
{
    std::printf("  %-13s: presented %6.1f fps  painted %6.1f fps  GUI thread CPU %5.2f ms/frame  longest GUI stall "
                "%5.1f ms  overlay rebuilds %ld  overlay paint %5.3f ms/frame\n",
                name, r.presentedFps, r.paintedFps, r.guiCpuMsPerFrame, r.stallMs, r.rebuilds, r.overlayPaintMsPerFrame);
}

} // namespace

int main()
{
    QTemporaryDir home;
    UseOwnSettings(home.path());

    std::printf("Live overlay: default simulated camera, largest resolution; %d s measured after %d s warm-up.\n",
                kMeasureMs / 1000, kWarmUpMs / 1000);
    std::fflush(stdout);
    // The machine's other work moves single runs: three alternating pairs each, and
    // the medians of the ratio and of the CPU difference.
    for (bool paced : {true, false}) {
        std::vector<double> ratios, cpu;
        for (int pair = 0; pair < kPairs; ++pair) {
            Result plain, ruler;
            if (!RunChild([paced](int out) { return RunProgram(paced, false, out); }, plain) ||
                !RunChild([paced](int out) { return RunProgram(paced, true, out); }, ruler)) {
                std::printf("%s: a run failed\n", paced ? "paced" : "unpaced");
                continue;
            }
            std::printf("%s (overlay %dx%d)\n", paced ? "paced" : "unpaced", plain.overlayW, plain.overlayH);
            Print("overlay empty", plain);
            Print("ruler shown", ruler);
            const double ratio = plain.paintedFps > 0 ? 100.0 * ruler.paintedFps / plain.paintedFps : 0.0;
            std::printf("  painted with the ruler / without: %5.1f %%   GUI CPU per frame %+5.2f ms\n", ratio,
                        ruler.guiCpuMsPerFrame - plain.guiCpuMsPerFrame);
            std::printf("  one overlay rebuild (ruler: %d pixels in %d rectangles of cells): %6.2f ms, of it the "
                        "drawn cells %6.2f ms\n",
                        ruler.drawnPixels, ruler.drawnRects, ruler.rebuildMs, ruler.cellsMs);
            std::fflush(stdout);
            ratios.push_back(ratio);
            cpu.push_back(ruler.guiCpuMsPerFrame - plain.guiCpuMsPerFrame);
        }
        if (ratios.empty()) continue;
        std::printf("%s median: painted with the ruler / without %5.1f %%, GUI CPU per frame %+5.2f ms\n",
                    paced ? "paced" : "unpaced", Median(ratios), Median(cpu));
    }
    return 0;
}
