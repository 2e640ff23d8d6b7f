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
#include "CameraControlPanel.h"
#include "LiveOverlayWnd.h"
#include "LivePreviewWnd.h"
#include "MainFrame.h"
#include "VantiroDoc.h"
#include "panels/PanelsInstall.h"

#include "engine/ImageEngine.h"

#include "Oscura.h"
#include "sdk/SimControl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWarmUpMs = 1000;
constexpr int kMeasureMs = 5000;
constexpr int kRebuilds = 50;
constexpr int kPairs = 3;

class StallProbe {
public:
    StallProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (m_last >= 0) m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void Start()
    {
        m_clock.start();
        m_last = -1;
        m_longest = 0;
        m_timer.start();
    }
    double LongestStallMs() const { return std::max(0.0, m_longest / 1e6 - 1.0); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = -1;
    qint64 m_longest = 0;
};

void Pump(int ms)
{
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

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

int g_argc = 1;
char g_name[] = "LiveOverlayBench";
char* g_argv[] = {g_name, nullptr};

int RunProgram(bool paced, bool ruler, int out)
{
    QApplication app(g_argc, g_argv);
    sdksim::SetPacing(paced);
    InstallLumiqoPanels();
    CVantiroDoc doc;
    CMainFrame frame(&doc);
    doc.SetFrame(&frame);
    frame.resize(1600, 1000);
    frame.show();
    Pump(200);
    auto* panel = dynamic_cast<CCameraControlPanel*>(frame.Links().mainControl);
    CLivePreviewWnd* preview = frame.GetLivePreviewWnd();
    CLiveOverlayWnd* overlay = frame.GetLiveOverlayWnd();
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
    Pump(kWarmUpMs);
    const long presentedBefore = surface->PresentedCount();
    const long paintedBefore = surface->PaintedCount();
    const long rebuildsBefore = overlay->RebuildCount();
    const double overlayPaint0 = overlay->PaintMilliseconds();
    probe.Start();
    const double gui0 = ThreadCpuSeconds();
    const auto t0 = Clock::now();
    Pump(kMeasureMs);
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
    frame.close();
    return write(out, &r, sizeof r) == ssize_t(sizeof r) ? 0 : 1;
}

bool RunChild(const std::function<int(int)>& body, Result& r)
{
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
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("LUMIQO_SIM_CAMERAS", "");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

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
        std::sort(ratios.begin(), ratios.end());
        std::sort(cpu.begin(), cpu.end());
        std::printf("%s median: painted with the ruler / without %5.1f %%, GUI CPU per frame %+5.2f ms\n",
                    paced ? "paced" : "unpaced", ratios[ratios.size() / 2], cpu[cpu.size() / 2]);
    }
    return 0;
}
