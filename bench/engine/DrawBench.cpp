// Repaint of the main view: a 2592 x 1944 picture in a 1280 x 960 view, next to a
// bare drawImage of the same rectangle, and at zoom 16 next to zoom 1.
//
//   EngineDrawBench [repetitions]
#include "BenchKit.h"
#include "BenchPicture.h"

#include "engine/ImageEngine.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace benchkit;

// Stands in for the scrolled widget with a fixed client rectangle. Centre sets total and scroll
// after a zoom change, and Repaint reads scroll for its painter offset, so the engine and the
// painter work from the same position.
class BenchView : public IScrollView {
public:
    RECT GetViewClientRect() const override { return RECT{0, 0, kViewW, kViewH}; }
    POINT GetViewScrollPosition() const override { return scroll; }
    SIZE GetViewTotalSize() const override { return total; }
    void SetViewScrollPosition(POINT pos) override { scroll = pos; }
    void SetPanCursor() override {}
    BOOL TrackCropRect(POINT, RECT&, int) override { return FALSE; }
    POINT scroll{};
    SIZE total{};
};

// Scrolls to the middle of the picture at the engine's zoom.
void Centre(CImageEngine& engine, BenchView& view)
{
    // The rectangle depends on the engine's zoom, so SetZoom has to come before this call.
    const RECT r = engine.CalcImageRect(view.GetViewClientRect());
    // Taking at least the view's size keeps the scroll position from going negative when the
    // picture is smaller than the view. For a 2592 x 1944 rectangle in the 1280 x 960 view, scroll
    // becomes (656, 492).
    view.total = SIZE{std::max<LONG>(r.right, kViewW), std::max<LONG>(r.bottom, kViewH)};
    view.scroll = POINT{(view.total.cx - kViewW) / 2, (view.total.cy - kViewH) / 2};
}

double Repaint(CImageEngine& engine, BenchView& view, QImage& target, int reps)
{
    // Each run makes and ends its own QPainter, as the bare draws in main do, so that cost is in
    // both figures and their ratio stays fair.
    return Fastest(reps, [&] {
        QPainter painter(&target);
        // Moves the origin so that the picture point at scroll lands on the target's top left
        // corner.
        painter.translate(-view.scroll.x, -view.scroll.y);
        engine.DrawView(&view, &painter);
    });
}

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform name when the application object is constructed, so this must come
    // first. A value already in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // atoi gives 0 for text that is no number, which the lower bound turns into one repetition.
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;

    QTemporaryDir dir;
    const LqImage picture(Picture());
    const QString path = SavePicture(dir.path(), picture);
    if (path.isEmpty()) return 1;
    CImageEngine* engine = CImageEngine::Create();
    if (!engine || !engine->OpenImage(path, TRUE)) {
        std::fprintf(stderr, "cannot open the picture\n");
        return 1;
    }

    // The widget backing store's format.
    QImage target(kViewW, kViewH, QImage::Format_RGB32);
    BenchView view;

    engine->SetZoom(1.0f);
    Centre(*engine, view);
    // Must follow Centre at zoom 1: the bare draws copy this rectangle unscaled, the part DrawView
    // is asked to show.
    const QRect source(view.scroll.x, view.scroll.y, kViewW, kViewH);
    const QImage bgr = picture.AsQImage();
    // Converted outside the timed run, so the second bare draw has the target's own format and
    // pays for no 24-bit to 32-bit conversion.
    const QImage rgb32 = bgr.convertToFormat(QImage::Format_RGB32);
    const double bare = Fastest(reps, [&] {
        QPainter painter(&target);
        painter.drawImage(QPoint(0, 0), bgr, source);
    });
    const double bare32 = Fastest(reps, [&] {
        QPainter painter(&target);
        painter.drawImage(QPoint(0, 0), rgb32, source);
    });
    const double zoom1 = Repaint(*engine, view, target, reps);

    engine->SetZoom(16.0f);
    Centre(*engine, view);
    const double zoom16 = Repaint(*engine, view, target, reps);

    engine->SetZoom(0.5f);
    Centre(*engine, view);
    const double zoomHalf = Repaint(*engine, view, target, reps);

    // Back to the zoom and position of the plain zoom 1 run, so the ruler and stamp figures can be
    // set against it.
    engine->SetZoom(1.0f);
    Centre(*engine, view);
    engine->ShowRuler(TRUE);
    const double ruler = Repaint(*engine, view, target, reps);
    // The ruler goes off before the stamps go on, so the last figure holds the stamps alone.
    engine->ShowRuler(FALSE);
    engine->SetStampDate(TRUE);
    engine->SetStampTime(TRUE);
    engine->SetStampText(QStringLiteral("Sample 12"));
    const double stamp = Repaint(*engine, view, target, reps);

    std::printf("Repaint of a %d x %d picture in a %d x %d view (fastest of %d, ms)\n", kPictureW, kPictureH, kViewW,
                kViewH, reps);
    std::printf("  bare drawImage of the rectangle (24-bit BGR): %8.3f\n", bare);
    std::printf("  bare drawImage of the rectangle (32-bit)    : %8.3f\n", bare32);
    std::printf("  DrawView at zoom 1                         : %8.3f  (%.2fx the bare 24-bit draw)\n", zoom1,
                zoom1 / bare);
    std::printf("  DrawView at zoom 16                        : %8.3f  (%.2fx zoom 1)\n", zoom16, zoom16 / zoom1);
    std::printf("  DrawView at zoom 0.5 (whole picture)       : %8.3f\n", zoomHalf);
    std::printf("  DrawView at zoom 1 with the cross ruler    : %8.3f\n", ruler);
    std::printf("  DrawView at zoom 1 with date, time, text   : %8.3f\n", stamp);
    CImageEngine::Destroy(engine);
    return 0;
}
