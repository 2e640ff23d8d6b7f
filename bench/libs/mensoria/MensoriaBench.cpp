// Drawing 1,000 labelled lines with the measurement library against a bare QPainter
// loop drawing the same lines and labels, and a hit test over 1,000 items.
//
//   QT_QPA_PLATFORM=offscreen MensoriaBench [repetitions]
#include "BenchKit.h"

#include "mensoria/VexoMeasure.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Enters 1,000 random lines into a CVexoMeasure through simulated mouse events, keeps the same
// lines with ready-made labels in a list, and times drawing both onto one image. Hit tests and
// select clicks on the filled library follow. The cost of filling the canvas is timed alone and
// taken off both sides before ratios are printed. The order matters: lines are entered in line
// mode, and the switch to select mode comes before any timing.
constexpr int kItems = 1000;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

using benchkit::Fastest;

struct Line {
    QPointF a, b;
    QString label;
};

std::vector<Line> Lines()
{
    // The fixed seed gives the same lines in each run, so timings can be compared.
    QRandomGenerator random(20);
    std::vector<Line> lines;
    for (int i = 0; i < kItems; ++i) {
        const QPointF a(random.bounded(40, kWidth - 140), random.bounded(40, kHeight - 40));
        // Upper bounds are exclusive, so x ends at 1779 + 119 = 1898 and y stays within 10 to
        // 1068. Every line lies on the canvas, and none comes near the miss point at (5, 5).
        const QPointF b = a + QPointF(random.bounded(10, 120), random.bounded(-30, 30));
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        lines.push_back({a, b, QString::number(length, 'f', 2) + QStringLiteral(" px")});
    }
    return lines;
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before the application object exists, since Qt picks its platform plugin while
    // constructing it.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const std::vector<Line> lines = Lines();

    CVexoMeasure measure(nullptr);
    measure.MenuItemEvent(MEASURE_CMD_LINE);
    for (const Line& l : lines) {
        const POINT a{static_cast<LONG>(l.a.x()), static_cast<LONG>(l.a.y())};
        const POINT b{static_cast<LONG>(l.b.x()), static_cast<LONG>(l.b.y())};
        // Press, drag and release make one line, with the ends cut to whole pixels as a mouse
        // would give them.
        measure.OnLButtonDown(a);
        measure.OnMouseMove(b);
        measure.OnLButtonUp(b);
    }
    // Without leaving line mode, the clicks timed at the end would go to the drawing tool.
    measure.MenuItemEvent(MEASURE_CMD_SELECT);
    std::printf("items: %zu lines\n", measure.GetMeasureRows().size());

    QImage canvas(kWidth, kHeight, QImage::Format_RGB32);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);

    // The painter is destroyed inside the lambda, so finishing the painting is part of the
    // measured time.
    auto library = [&] {
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        measure.DrawAllUnit(&painter, POINT{0, 0}, 1.0f);
    };
    auto bare = [&] {
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        // Width 0 is Qt's cosmetic pen, one pixel wide at any scale.
        painter.setPen(QPen(QColor(255, 0, 0), 0));
        painter.setFont(font);
        for (const Line& l : lines) {
            painter.drawLine(l.a, l.b);
            painter.drawText((l.a + l.b) / 2 + QPointF(4, -4), l.label);
        }
    };
    auto fillOnly = [&] {
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
    };

    bare(); // the font is loaded once per process; not the library's cost
    // The first drawing after a load formats every label.
    const QString layerFile = QDir::tempPath() + QStringLiteral("/MensoriaBench-layers.txt");
    measure.SaveLayersAndMsrs(layerFile);
    double first = 1e300;
    for (int i = 0; i < reps; ++i) {
        // The load stays outside the timed call, and each round times a single drawing, since a
        // second one would find its labels already formatted.
        measure.LoadLayersAndMsrs(layerFile);
        first = std::min(first, Fastest(1, library));
    }
    QFile::remove(layerFile);
    const double base = Fastest(reps, fillOnly);
    const double lib = Fastest(reps, library);
    const double ref = Fastest(reps, bare);
    measure.SetScale(1.0f);
    const double view = Fastest(reps, [&] {
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        measure.DrawAllUnit(&painter, POINT{0, 0});
    });
    std::printf("canvas fill alone                  %8.3f ms\n", base);
    // With 1 ms for the fill, 5 ms for the bare loop and 7 ms for the library, the ratio is (7 -
    // 1) / (5 - 1) = 1.5.
    std::printf("DrawAllUnit, first drawing          %8.3f ms  (%.2fx bare; every label formatted)\n", first,
                (first - base) / (ref - base));
    std::printf("DrawAllUnit, explicit scale 1       %8.3f ms  (%.2fx bare)\n", lib, (lib - base) / (ref - base));
    std::printf("DrawAllUnit, view scale             %8.3f ms  (%.2fx bare)\n", view, (view - base) / (ref - base));
    std::printf("bare QPainter: line + drawText      %8.3f ms\n", ref);

    // Hit tests: a point that hits nothing (every item is tried) and a point on the
    // first line drawn (found last, the list is searched from the top).
    const POINT miss{5, 5};
    const POINT hitLast{static_cast<LONG>((lines[0].a.x() + lines[0].b.x()) / 2),
                        static_cast<LONG>((lines[0].a.y() + lines[0].b.y()) / 2)};
    constexpr int kProbes = 1000;
    // Writing each result to a volatile keeps the compiler from dropping calls whose result is
    // otherwise unused.
    volatile int sink = 0;
    // One hit test is too short to time well, so each timed run makes 1,000 and the division gives
    // the time of one.
    const double missMs = Fastest(reps, [&] {
        for (int i = 0; i < kProbes; ++i) sink = sink + measure.HitTest(miss);
    }) / kProbes;
    const double hitMs = Fastest(reps, [&] {
        for (int i = 0; i < kProbes; ++i) sink = sink + measure.HitTest(hitLast);
    }) / kProbes;
    const double clickMs = Fastest(reps, [&] {
        for (int i = 0; i < kProbes; ++i) {
            measure.OnLButtonDown(miss);
            measure.OnLButtonUp(miss);
        }
    }) / kProbes;
    std::printf("hit test over %d items, miss         %8.4f ms\n", kItems, missMs);
    std::printf("hit test over %d items, deepest hit  %8.4f ms\n", kItems, hitMs);
    std::printf("select click (hit test + state)        %8.4f ms\n", clickMs);
    return 0;
}
