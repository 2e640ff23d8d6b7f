// Thumbnail strip benchmark: a folder of 5,000 JPEGs of 2592 x 1944 (16 generated
// pictures, each hard-linked many times, in a temporary folder) loaded into the
// thumbnail list shown on the offscreen platform.
//
// Figures: time until every item is listed; until the first row on screen is built
// and painted; until every thumbnail is built, against a bare loop on the same
// number of threads (reduced JPEG decode + nearest resize, and full decode); the
// GUI thread's longest stall during the fill (largest gap between ticks of a 1 ms
// timer, less 1 ms, and the longest stretch of GUI work in CPU time); memory of the pictures and of the process, and what an empty
// folder gives back; GUI time of AddFile with 5,000 items; thumbnails built by an
// unchanged rescan.
#include "BenchKit.h"
#include "ThumbnailArt.h"
#include "ThumbnailListCtrl.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kFiles = 5000;
constexpr int kDistinct = 16;
constexpr int kWidth = 2592;
constexpr int kHeight = 1944;

// CPU time of the calling thread, milliseconds.
double ThreadCpuMs()
{
    return benchkit::ThreadCpuSeconds() * 1e3;
}

double ResidentMb()
{
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    if (fields.size() < 2) return 0;
    return fields[1].toDouble() * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

double PictureMb(const CThumbnailListCtrl& list)
{
    qint64 bytes = 0;
    for (int i = 0; i < list.GetCount(); ++i) bytes += list.GetPictureAt(i).sizeInBytes();
    return static_cast<double>(bytes) / 1e6;
}

// A picture with detail everywhere (a JPEG of flat colour would decode unrealistically fast).
void MakeSources(const QString& folder)
{
    for (int n = 0; n < kDistinct; ++n) {
        cv::Mat image(kHeight, kWidth, CV_8UC3);
        cv::randu(image, cv::Scalar::all(0), cv::Scalar::all(255));
        cv::GaussianBlur(image, image, cv::Size(0, 0), 3.0);
        cv::circle(image, cv::Point(kWidth / 2, kHeight / 2), 300 + 40 * n, cv::Scalar(40 * (n % 6), 200, 90), 25);
        const QString path = folder + QStringLiteral("src%1.jpg").arg(n);
        cv::imwrite(QFile::encodeName(path).toStdString(), image, {cv::IMWRITE_JPEG_QUALITY, 90});
    }
}

bool MakeFolder(const QString& sources, const QString& folder)
{
    for (int i = 0; i < kFiles; ++i) {
        const QByteArray from = QFile::encodeName(sources + QStringLiteral("src%1.jpg").arg(i % kDistinct));
        const QByteArray to = QFile::encodeName(folder + QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QChar('0')));
        if (::link(from.constData(), to.constData()) != 0) return false;
    }
    return true;
}

// Every file decoded and resized on `threads` threads, as a bare loop: reduced by
// the factor the list takes for these pictures, or decoded in full.
double BareLoopMs(const QString& folder, int threads, bool reduced)
{
    const RECT fit = GetFitRect(kWidth, kHeight, kThumbWidth, kThumbHeight);
    const int factor = JpegReductionFor(kWidth, kHeight, fit.right - fit.left, fit.bottom - fit.top);
    const int reducedFlag = factor == 8   ? cv::IMREAD_REDUCED_COLOR_8
                            : factor == 4 ? cv::IMREAD_REDUCED_COLOR_4
                            : factor == 2 ? cv::IMREAD_REDUCED_COLOR_2
                                          : cv::IMREAD_COLOR;
    std::vector<std::string> paths;
    for (int i = 0; i < kFiles; ++i)
        paths.push_back(QFile::encodeName(folder + QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QChar('0'))).toStdString());
    std::atomic<int> next{0};
    QElapsedTimer clock;
    clock.start();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            for (int i = next++; i < kFiles; i = next++) {
                const int flags = (reduced ? reducedFlag : cv::IMREAD_COLOR) | cv::IMREAD_IGNORE_ORIENTATION;
                const cv::Mat m = cv::imread(paths[static_cast<size_t>(i)], flags);
                cv::Mat small;
                if (!m.empty())
                    cv::resize(m, small, cv::Size(fit.right - fit.left, fit.bottom - fit.top), 0, 0, cv::INTER_NEAREST);
            }
        });
    }
    for (std::thread& t : pool) t.join();
    return clock.nsecsElapsed() / 1e6;
}

// Runs the event loop until pred holds, sleeping between events as the program's
// loop does (a polling loop would take a core from the workers).
template <class Pred>
bool Pump(Pred pred, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.start(2);
    while (!pred()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

struct FillFigures {
    double listedMs = 0;
    double firstRowMs = 0;
    double allMs = 0;
    double stallMs = 0;
    double burstCpuMs = 0;
    double guiCpuMs = 0;
    int built = 0;
};

// The folder loaded from nothing into the list, timed.
FillFigures Fill(CThumbnailListCtrl& list, const QString& folder, const QString& empty)
{
    list.SetFolder(empty, TRUE);
    Pump([&] { return !list.IsListingPending(); }, 60000);
    Pump([] { return false; }, 100);

    FillFigures f;
    const int builtBefore = list.BuildCount();
    // The GUI thread's longest stall and its longest stretch of work.
    benchkit::StallProbe stall(true);
    stall.Start();
    const double cpu0 = ThreadCpuMs();
    QElapsedTimer clock;
    clock.start();
    list.SetFolder(folder, TRUE);
    Pump([&] { return !list.IsListingPending(); }, 60000);
    f.listedMs = clock.nsecsElapsed() / 1e6;

    // First row: every item of the top row on screen built, then painted.
    const int columns = std::max(1, list.viewport()->width() / CThumbnailListCtrl::kColumnWidth);
    Pump([&] {
        for (int i = 0; i < std::min(columns, list.GetCount()); ++i)
            if (!list.IsPictureBuilt(i)) return false;
        return true;
    }, 60000);
    list.viewport()->repaint();
    f.firstRowMs = clock.nsecsElapsed() / 1e6;

    Pump([&] { return list.PendingThumbnails() == 0; }, 600000);
    f.allMs = clock.nsecsElapsed() / 1e6;
    f.guiCpuMs = ThreadCpuMs() - cpu0;
    stall.Stop();
    f.stallMs = stall.LongestStallMs();
    f.burstCpuMs = stall.LongestBurstCpuMs();
    f.built = list.BuildCount() - builtBefore;
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = std::max(1, qEnvironmentVariableIntValue("THUMBBENCH_ROUNDS") > 0
                                       ? qEnvironmentVariableIntValue("THUMBBENCH_ROUNDS")
                                       : 2);

    QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/lumiqo-thumbbench-XXXXXX"));
    if (!temp.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString sources = temp.path() + QStringLiteral("/sources/");
    const QString folder = temp.path() + QStringLiteral("/pictures/");
    const QString empty = temp.path() + QStringLiteral("/empty/");
    QDir().mkpath(sources);
    QDir().mkpath(folder);
    QDir().mkpath(empty);
    std::printf("Generating %d JPEGs of %d x %d (%d distinct, hard-linked)...\n", kFiles, kWidth, kHeight, kDistinct);
    MakeSources(sources);
    if (!MakeFolder(sources, folder)) {
        std::fprintf(stderr, "cannot link the files\n");
        return 1;
    }
    const int threads = CThumbnailWorkers::DefaultDecoderCount();
    // Warm the file cache and the codec once, so every run reads from memory.
    BareLoopMs(folder, threads, true);

    const double rssBefore = ResidentMb();
    CThumbnailListCtrl list(nullptr, threads);
    list.resize(1200, 136);
    list.show();
    Pump([] { return false; }, 50);

    // Fills and bare loops take turns; the best of each is kept (the machine is shared).
    FillFigures best;
    double bareReduced = 0;
    for (int r = 0; r < rounds; ++r) {
        const FillFigures f = Fill(list, folder, empty);
        const double bare = BareLoopMs(folder, threads, true);
        std::printf("  round %d: list %.0f ms, bare %.0f ms, listed %.1f ms, first row %.1f ms, stall %.1f ms "
                    "(longest GUI work %.1f ms CPU)\n",
                    r + 1, f.allMs, bare, f.listedMs, f.firstRowMs, f.stallMs, f.burstCpuMs);
        if (r == 0 || f.allMs < best.allMs) {
            best.allMs = f.allMs;
            best.guiCpuMs = f.guiCpuMs;
            best.built = f.built;
        }
        best.listedMs = r == 0 ? f.listedMs : std::min(best.listedMs, f.listedMs);
        best.firstRowMs = r == 0 ? f.firstRowMs : std::min(best.firstRowMs, f.firstRowMs);
        best.stallMs = r == 0 ? f.stallMs : std::min(best.stallMs, f.stallMs);
        best.burstCpuMs = r == 0 ? f.burstCpuMs : std::min(best.burstCpuMs, f.burstCpuMs);
        bareReduced = r == 0 ? bare : std::min(bareReduced, bare);
    }
    const int listed = list.GetCount();
    const double pictures = PictureMb(list);
    const double rssFull = ResidentMb();

    // AddFile with 5,000 items: GUI time of the call (new paths, each to the front).
    double addMax = 0;
    double addSum = 0;
    double addCpu = 0;
    constexpr int kAdds = 20;
    for (int i = 0; i < kAdds; ++i) {
        const QString path = folder + QStringLiteral("added_%1.jpg").arg(i);
        QFile::link(sources + QStringLiteral("src0.jpg"), path); // a symbolic link is enough here
        QElapsedTimer t;
        const double cpu0 = ThreadCpuMs();
        t.start();
        list.AddFile(path, TRUE);
        const double ms = t.nsecsElapsed() / 1e6;
        addCpu += ThreadCpuMs() - cpu0;
        addMax = std::max(addMax, ms);
        addSum += ms;
        Pump([] { return false; }, 5);
    }
    Pump([&] { return list.PendingThumbnails() == 0; }, 60000);
    for (int i = 0; i < kAdds; ++i) QFile::remove(folder + QStringLiteral("added_%1.jpg").arg(i));

    // An unchanged rescan.
    const int before = list.BuildCount();
    QElapsedTimer clock;
    clock.start();
    list.SetFolder(folder, TRUE);
    Pump([&] { return !list.IsListingPending(); }, 60000);
    const double rescanMs = clock.nsecsElapsed() / 1e6;
    Pump([&] { return list.PendingThumbnails() == 0; }, 60000);
    Pump([] { return false; }, 200);
    const int rescanBuilt = list.BuildCount() - before;

    // An empty folder gives the pictures back.
    list.SetFolder(empty, TRUE);
    Pump([&] { return !list.IsListingPending(); }, 60000);
    Pump([] { return false; }, 50);
    const double rssEmpty = ResidentMb();

    list.StopWorkers();
    const double bareFull = BareLoopMs(folder, threads, false);

    const double budgetMb = 1.15 * kFiles * 24000 / 1e6;
    std::printf("\nThumbnail list, %d files, %d decoder threads, best of %d rounds\n", listed, threads, rounds);
    std::printf("  all items listed                %8.1f ms   (target <= 100 ms)\n", best.listedMs);
    std::printf("  first row built and painted     %8.1f ms   (target <= 500 ms)\n", best.firstRowMs);
    std::printf("  all thumbnails built            %8.1f ms   (%d built; GUI thread CPU %.0f ms)\n", best.allMs,
                best.built, best.guiCpuMs);
    std::printf("  bare loop, reduced decode       %8.1f ms   -> list / bare = %.2f (target <= 1.25)\n", bareReduced,
                best.allMs / bareReduced);
    std::printf("  bare loop, full decode          %8.1f ms   -> full / reduced = %.1f x\n", bareFull,
                bareFull / bareReduced);
    std::printf("  longest GUI stall during fill   %8.1f ms   (target <= 50 ms; longest GUI work %.1f ms CPU)\n",
                best.stallMs, best.burstCpuMs);
    std::printf("  thumbnail pictures              %8.1f MB   (budget %.1f MB)\n", pictures, budgetMb);
    std::printf("  process growth, full folder     %8.1f MB\n", rssFull - rssBefore);
    std::printf("  process growth, empty folder    %8.1f MB   (given back %.1f MB)\n", rssEmpty - rssBefore,
                rssFull - rssEmpty);
    std::printf("  AddFile GUI time                %8.3f ms mean, %.3f ms max, %.3f ms CPU mean (target <= 5 ms)\n",
                addSum / kAdds, addMax, addCpu / kAdds);
    std::printf("  unchanged rescan                %8.1f ms, %d thumbnails built (target 0)\n", rescanMs, rescanBuilt);
    return 0;
}
