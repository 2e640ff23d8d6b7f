// Series feeder benchmark: the File Save panel's feeder in the running frame, fed
// 200 saved paths at 100 per second from the GUI thread (as the Capture page
// queues them). Figures: time from a path being queued to the thumbnail list's
// AddFile on the GUI thread (median, worst), whether every AddFile ran on the GUI
// thread in order, and the CPU the process spends in a second with the feeder
// waiting on an empty queue. The list is the frame's real one (camera-sized JPEGs).
#include "CaptureSavePanel.h"
#include "CapturePage.h"
#include "MainFrame.h"
#include "ManageView.h"
#include "VantiroDoc.h"
#include "panels/PanelsInstall.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kPaths = 200;
constexpr int kPeriodMs = 10;

// Passes every call on to the frame's list, timing AddFile.
struct TimedList : IThumbnailListRole {
    explicit TimedList(IThumbnailListRole* real, QElapsedTimer& clock) : inner(real), clock(clock) {}
    void AddFile(const QString& path, BOOL refresh) override
    {
        added.push_back({path, clock.nsecsElapsed()});
        onGui = onGui && QThread::currentThread() == QCoreApplication::instance()->thread();
        inner->AddFile(path, refresh);
    }
    BOOL RemoveFile(const QString& p, BOOL d) override { return inner->RemoveFile(p, d); }
    BOOL RenameFile(const QString& a, const QString& b) override { return inner->RenameFile(a, b); }
    void GetFileList(QStringList& out) const override { inner->GetFileList(out); }
    QString GetPathAt(int i) const override { return inner->GetPathAt(i); }
    int GetCount() const override { return inner->GetCount(); }
    void GetFolder(QString& out) const override { inner->GetFolder(out); }
    void SetPageStart(int first) override { inner->SetPageStart(first); }
    void Refresh() override { inner->Refresh(); }
    void ShowProgressBar(BOOL show) override { inner->ShowProgressBar(show); }
    void SetFolder(const QString& f, BOOL force) override { inner->SetFolder(f, force); }

    IThumbnailListRole* inner;
    QElapsedTimer& clock;
    std::vector<std::pair<QString, qint64>> added;
    bool onGui = true;
};

double ProcessCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/lumiqo-feederbench-XXXXXX"));
    if (!temp.isValid()) return 1;
    qputenv("XDG_CONFIG_HOME", (temp.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (temp.path() + QStringLiteral("/data")).toUtf8());
    QApplication app(argc, argv);

    const QString folder = temp.path() + QStringLiteral("/series/");
    QDir().mkpath(folder);
    QImage picture(1280, 960, QImage::Format_RGB888);
    picture.fill(QColor(90, 120, 60));
    QStringList paths;
    for (int i = 0; i < kPaths; ++i) {
        paths << folder + QStringLiteral("shot-%1.jpg").arg(i);
        picture.save(paths.back(), "JPG");
    }

    InstallLumiqoPanels();
    CVantiroDoc doc;
    CMainFrame frame(&doc);
    doc.SetFrame(&frame);
    frame.resize(1280, 860);
    frame.show();
    frame.RecalcFrameLayout();
    auto* page = qobject_cast<CCapturePage*>(frame.GetManageView()->CapturePage());
    auto* panel = page ? dynamic_cast<CCaptureSavePanel*>(page->Panels().fileSave.window) : nullptr;
    if (!panel || !frame.Links().thumbnailList) {
        std::fprintf(stderr, "no File Save panel\n");
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    TimedList list(frame.Links().thumbnailList, clock);
    frame.Links().thumbnailList = &list;

    // Idle: one second without a feeder, then one with the feeder waiting on an
    // empty queue; the difference is the waiting feeder's.
    const auto secondOfCpu = [] {
        QCoreApplication::processEvents();
        const double start = ProcessCpuMs();
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        return ProcessCpuMs() - start;
    };
    const double baseCpu = secondOfCpu();
    panel->StartSeriesFeeder(kPaths);
    const double idleCpu = secondOfCpu();
    frame.Links().thumbnailList->SetFolder(folder, TRUE);

    std::vector<qint64> queued;
    int next = 0;
    QTimer feed;
    feed.setTimerType(Qt::PreciseTimer);
    QObject::connect(&feed, &QTimer::timeout, [&] {
        if (next >= kPaths) return feed.stop();
        queued.push_back(clock.nsecsElapsed());
        panel->QueueSavedPath(paths[next++]);
    });
    feed.start(kPeriodMs);
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if ((list.added.size() >= size_t(kPaths) && !panel->IsFeederRunning()) || clock.elapsed() > 60000) loop.quit();
    });
    check.start(20);
    loop.exec();
    panel->StopFeeder();

    bool inOrder = list.added.size() == size_t(kPaths);
    std::vector<double> latencies;
    for (size_t i = 0; i < list.added.size() && i < queued.size(); ++i) {
        inOrder = inOrder && list.added[i].first == paths[int(i)];
        latencies.push_back((list.added[i].second - queued[i]) / 1e6);
    }
    if (latencies.empty()) {
        std::fprintf(stderr, "nothing was listed\n");
        return 1;
    }
    std::vector<double> sorted = latencies;
    std::sort(sorted.begin(), sorted.end());
    std::printf("Series feeder: %d paths queued every %d ms on the GUI thread\n", kPaths, kPeriodMs);
    std::printf("  listed %zu, in order: %s, AddFile on the GUI thread: %s\n", list.added.size(),
                inOrder ? "yes" : "NO", list.onGui ? "yes" : "NO");
    std::printf("  queued -> AddFile: median %.2f ms, 95th %.2f ms, worst %.2f ms\n", sorted[sorted.size() / 2],
                sorted[sorted.size() * 95 / 100], sorted.back());
    std::printf("  process CPU over 1 s: %.1f ms without a feeder, %.1f ms with the feeder waiting on an empty queue\n",
                baseCpu, idleCpu);
    frame.Links().thumbnailList = list.inner;
    return 0;
}
