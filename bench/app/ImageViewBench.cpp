// The image view's paint path end to end and the idle cost of its re-render thread:
// a 2592 x 1944 picture in a 1280 x 960 view, repainted through the widget (paint
// event, the engine's DrawView, the backing store), next to a widget that only
// draws the same rectangle with a bare drawImage, at zoom 1 and zoom 16; then the
// processor time the view's idle worker takes.
//
//   ImageViewBench [repetitions] [idle seconds]
#include "BenchKit.h"
#include "BenchPicture.h"
#include "VantiroView.h"

#include "engine/ImageEngine.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using namespace benchkit;

// The reference: a widget that paints the visible rectangle with one drawImage.
class BareWidget : public QWidget {
public:
    BareWidget(const QImage& image, QPoint scroll) : m_image(image), m_scroll(scroll)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(QPoint(0, 0), m_image, QRect(m_scroll, size()));
    }

private:
    QImage m_image;
    QPoint m_scroll;
};

// Share of one core the process takes while the main thread sleeps.
double IdleCorePercent(double seconds)
{
    const double cpu0 = ProcessCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return 100.0 * (ProcessCpuSeconds() - cpu0) / wall;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const double idleSeconds = argc > 2 ? std::max(0.5, std::atof(argv[2])) : 3.0;

    QTemporaryDir dir;
    const LqImage picture(Picture());
    const QString path = SavePicture(dir.path(), picture);
    if (path.isEmpty()) return 1;
    CImageEngine* engine = CImageEngine::GetInstance();
    if (!engine->OpenImage(path, TRUE)) {
        std::fprintf(stderr, "cannot open the picture\n");
        return 1;
    }

    CVantiroView view(nullptr);
    // Both scroll bars show at these zooms: the drawing area is 1280 x 960.
    const int bar = view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
    view.resize(kViewW + bar, kViewH + bar);
    view.show();
    auto centre = [&view] {
        view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum() / 2);
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
    };
    engine->SetZoom(1.0f);
    view.UpdateScrollSizes();
    centre();
    QApplication::processEvents();
    if (view.viewport()->size() != QSize(kViewW, kViewH)) {
        std::fprintf(stderr, "view area %d x %d\n", view.viewport()->width(), view.viewport()->height());
        return 1;
    }
    const POINT scroll = view.GetViewScrollPosition();
    auto repaintView = [&view] { view.viewport()->repaint(); };
    const double zoom1 = Fastest(reps, repaintView);

    const QImage bgr = picture.AsQImage();
    BareWidget bare(bgr, QPoint(scroll.x, scroll.y));
    bare.resize(kViewW, kViewH);
    bare.show();
    QApplication::processEvents();
    const double bareWidget = Fastest(reps, [&bare] { bare.repaint(); });
    QImage target(kViewW, kViewH, QImage::Format_RGB32);
    const double bareImage = Fastest(reps, [&] {
        QPainter p(&target);
        p.drawImage(QPoint(0, 0), bgr, QRect(scroll.x, scroll.y, kViewW, kViewH));
    });
    bare.hide();

    engine->SetZoom(16.0f);
    view.UpdateScrollSizes();
    centre();
    QApplication::processEvents();
    const double zoom16 = Fastest(reps, repaintView);

    engine->SetZoom(1.0f);
    view.UpdateScrollSizes();
    engine->ShowRuler(TRUE);
    const double ruler = Fastest(reps, repaintView);
    engine->ShowRuler(FALSE);

    std::printf("Repaint of a %d x %d picture in a %d x %d view, through the widget (fastest of %d, ms)\n",
                kPictureW, kPictureH, kViewW, kViewH, reps);
    std::printf("  bare drawImage into an image             : %8.3f\n", bareImage);
    std::printf("  widget repaint with a bare drawImage     : %8.3f\n", bareWidget);
    std::printf("  image view repaint at zoom 1             : %8.3f  (%.2fx the bare widget, %.2fx the bare image)\n",
                zoom1, zoom1 / bareWidget, zoom1 / bareImage);
    std::printf("  image view repaint at zoom 16            : %8.3f  (%.2fx zoom 1)\n", zoom16, zoom16 / zoom1);
    std::printf("  image view repaint at zoom 1, cross ruler: %8.3f\n", ruler);

    // Idle: nothing requested, the worker asks its six questions every 10 ms.
    QApplication::processEvents();
    const long passes = view.Worker().Passes();
    const double withWorker = IdleCorePercent(idleSeconds);
    view.StopWorker();
    const double withoutWorker = IdleCorePercent(idleSeconds);
    // What a thread that only sleeps 10 ms at a time costs on this machine (the timer
    // wake-ups alone), for comparison.
    std::atomic<bool> sleeping{true};
    std::thread sleeper([&sleeping] {
        while (sleeping) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    const double withSleeper = IdleCorePercent(idleSeconds);
    sleeping = false;
    sleeper.join();
    std::printf("Idle re-render thread over %.1f s: process %.3f %% of a core with it, %.3f %% without "
                "(worker %.3f %%), %ld passes\n",
                idleSeconds, withWorker, withoutWorker, withWorker - withoutWorker, view.Worker().Passes() - passes);
    std::printf("  a bare thread sleeping 10 ms at a time: %.3f %%\n", withSleeper - withoutWorker);
    return 0;
}
