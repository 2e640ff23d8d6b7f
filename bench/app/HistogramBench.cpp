// Exposure panel benchmark: the running program previewing the default simulated
// camera at its largest resolution with the Exposure section unfolded, so the live
// histogram is on screen and repainted on every levels refresh.
//
// Figures: GUI thread CPU per painted frame and the GUI thread's longest stall while
// previewing with the histogram shown, and the time of one histogram paint (the
// panel's background under the area, the grey ground, the library's bars and frame):
// rendered alone into an image, and repainted on screen, where a repaint also
// flushes whatever else of the window is pending — now and then a live frame, which
// makes the on-screen maximum that frame's paint, not the histogram's.
#include "CameraControlPanel.h"
#include "CapturePage.h"
#include "ExposurePanel.h"
#include "LivePreviewWnd.h"
#include "MainFrame.h"
#include "ManageView.h"
#include "VantiroDoc.h"
#include "panels/PanelsInstall.h"

#include "Oscura.h"
#include "skin/CollapsiblePanelDlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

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

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InstallLumiqoPanels();
    CVantiroDoc doc;
    CMainFrame frame(&doc);
    doc.SetFrame(&frame);
    frame.resize(1600, 1000);
    frame.show();
    Pump(200);
    auto* main = dynamic_cast<CCameraControlPanel*>(frame.Links().mainControl);
    auto* page = qobject_cast<CCapturePage*>(frame.GetManageView()->CapturePage());
    CLivePreviewWnd* preview = frame.GetLivePreviewWnd();
    if (!main || !page || !preview) return 1;
    auto* exposure = dynamic_cast<CExposurePanel*>(page->Panels().exposure.window);
    if (!exposure) return 1;
    page->Section(ICapturePageHost::SECTION_EXPOSURE)->SetExpanded(TRUE);
    main->OnPlay();
    CLiveDrawSurface* surface = preview->DrawSurface();

    // Longest gap between ticks of a 1 ms timer.
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QElapsedTimer clock;
    qint64 last = -1, longest = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0) longest = std::max(longest, now - last);
        last = now;
    });
    Pump(1000);
    clock.start();
    tick.start();
    const long painted0 = surface->PaintedCount();
    const double gui0 = ThreadCpuSeconds();
    Pump(5000);
    const long painted = surface->PaintedCount() - painted0;
    const double guiMs = painted ? (ThreadCpuSeconds() - gui0) * 1000.0 / painted : 0.0;
    tick.stop();

    const QRect area = exposure->HistogramRect();
    QImage alone(area.size(), QImage::Format_RGB32);
    const auto timed = [](const std::function<void()>& paint) {
        paint(); // warm: the first paint builds caches
        std::vector<double> ms;
        for (int i = 0; i < 200; ++i) {
            QElapsedTimer t;
            t.start();
            paint();
            ms.push_back(t.nsecsElapsed() / 1e6);
        }
        std::sort(ms.begin(), ms.end());
        double sum = 0;
        for (double m : ms) sum += m;
        std::printf("mean %.3f ms  median %.3f ms  max %.3f ms (200 paints)\n", sum / ms.size(), ms[ms.size() / 2],
                    ms.back());
    };
    std::printf("Exposure section open, default simulated camera, %dx%d histogram area\n", area.width(), area.height());
    std::printf("  painted %ld frames in 5 s  GUI thread CPU %5.2f ms/frame  longest GUI stall %5.1f ms\n", painted,
                guiMs, std::max(0.0, longest / 1e6 - 1.0));
    std::printf("  histogram paint alone:      ");
    timed([&] { exposure->render(&alone, QPoint(), QRegion(area)); });
    std::printf("  histogram repaint on screen: ");
    timed([&] { exposure->repaint(area); });
    main->OnPlay();
    return 0;
}
