// The soak run: the whole program on several simulated cameras, driven at random
// for a set time (LUMIQO_SOAK_SECONDS, default 60) the way a restless user and a
// loose cable would: play and stop, switch cameras and resolutions, pull a camera
// out and plug it back in, open pictures and change tabs. A watchdog thread fails
// the run when the GUI thread stalls for over 2 s. At the end no thread of ours is
// left, and the live heap is within a few MB of what it was after the first minute
// (both measured in the same quiet state). LeakSanitizer, when built in, checks the
// rest at exit. LUMIQO_SOAK_SEED repeats a run.
#include "CameraControlPanel.h"
#include "CameraDeviceListener.h"
#include "CaptionBar.h"
#include "MainFrame.h"
#include "ManageView.h"
#include "VantiroDoc.h"
#include "panels/PanelsInstall.h"
#include "tools/ToolsInstall.h"

#include "Oscura.h"
#include "sdk/SimControl.h"
#include "skin/SkinComboBox.h"
#include "skin/SkinCommon.h"
#include "skin/SkinMessages.h"
#include "testsupport/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QThreadPool>
#include <QTimer>
#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>

extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

using namespace testsupport;

namespace {

// The longest the GUI thread may go without handling events.
constexpr int kStallLimitMs = 2000;

int EnvInt(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok ? v : fallback;
}

std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Bytes the program holds on the heap (the sanitizer's count when it owns malloc).
std::int64_t LiveHeapBytes()
{
    if (__sanitizer_get_current_allocated_bytes) return std::int64_t(__sanitizer_get_current_allocated_bytes());
    malloc_trim(0);
    const struct mallinfo2 mi = mallinfo2();
    return std::int64_t(mi.uordblks + mi.hblkhd);
}

QStringList ThreadNames()
{
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& id : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(id) + QStringLiteral("/comm"));
        names << (comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : id);
    }
    return names;
}

// Threads the run may leave: all but Qt's D-Bus thread, which the first bus
// connection (the standby watcher's) starts for the rest of the process by design.
int OurThreadCount()
{
    return int(ThreadNames().size()) - int(ThreadNames().count(QStringLiteral("QDBusConnection")));
}

// Keeps the longest time the GUI thread's heartbeat went unanswered and what the
// soak was doing then; a stall of over a minute ends the process so a hang cannot
// outlive CI's patience.
class StallWatchdog {
public:
    StallWatchdog()
    {
        m_beatMs = NowMs();
        m_thread = std::thread([this] { Run(); });
    }
    ~StallWatchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    void Beat() { m_beatMs = NowMs(); }
    // What the GUI thread is doing, for the report (a string literal).
    void Doing(const char* what) { m_doing = what; }
    std::int64_t LongestStallMs() const { return m_longest; }
    const char* LongestStallDuring() const { return m_longestDuring; }

private:
    void Run()
    {
        std::unique_lock lock(m_mutex);
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_stop; })) {
            const std::int64_t stall = NowMs() - m_beatMs;
            if (stall > m_longest) {
                m_longest = stall;
                m_longestDuring = m_doing.load();
            }
            if (stall > 60000) {
                std::fprintf(stderr, "soak: the GUI thread has not answered for %lld ms\n", (long long)stall);
                std::abort();
            }
        }
    }

    std::atomic<std::int64_t> m_beatMs{0};
    std::atomic<std::int64_t> m_longest{0};
    std::atomic<const char*> m_doing{"start"};
    std::atomic<const char*> m_longestDuring{"none"}; // written by the watchdog thread only
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false; // m_mutex
    std::thread m_thread;
};

// USB events of the simulated bus, as the udev monitor would deliver them.
class SimulatedBus : public IUsbDeviceEventSource {
public:
    explicit SimulatedBus(std::function<void(const UsbDeviceEvent&)>* sink) : m_sink(sink) {}
    bool Start(std::function<void(const UsbDeviceEvent&)> sink) override
    {
        *m_sink = std::move(sink);
        return true;
    }
    void Stop() override { *m_sink = nullptr; }

private:
    std::function<void(const UsbDeviceEvent&)>* m_sink;
};

struct PluggedCamera {
    std::string entry; // LUMIQO_SIM_CAMERAS syntax, to plug it back
    std::string name;
    sdksim::DeviceInfo info;
};

class Soak {
    // A user does one thing per turn of the event loop: the compound set-ups below
    // let the loop run between their steps.
    static constexpr int kTurnMs = 20;

public:
    Soak(CMainFrame& frame, CVantiroDoc& doc, std::function<void(const UsbDeviceEvent&)>& bus, QStringList pictures,
         unsigned seed, StallWatchdog& watchdog)
        : m_frame(frame), m_doc(doc), m_bus(bus), m_pictures(std::move(pictures)), m_rng(seed), m_watchdog(watchdog)
    {
    }

    void Step()
    {
        std::uniform_int_distribution<int> pick(0, 99);
        const int roll = pick(m_rng);
        QElapsedTimer took;
        took.start();
        m_last = nullptr;
        Act(roll);
        if (m_last && took.elapsed() > m_slowestMs) {
            m_slowestMs = took.elapsed();
            m_slowest = m_last;
        }
        ++m_steps;
    }

    // The slowest single action, for the report.
    QString Slowest() const { return QStringLiteral("%1 ms (%2)").arg(m_slowestMs).arg(QLatin1String(m_slowest)); }

    void Act(int roll)
    {
        // What the watchdog reports: the action, then the events it left behind.
        struct Kind {
            int below;
            const char* doing;
            const char* after;
            void (Soak::*act)();
        };
        static const Kind kinds[] = {
            {30, "play or stop", "events after play or stop", &Soak::PlayOrStop},
            {45, "resolution", "events after resolution", &Soak::SwitchResolution},
            {58, "camera", "events after camera", &Soak::SwitchCamera},
            {70, "unplug", "events after unplug", &Soak::Unplug},
            {80, "replug", "events after replug", &Soak::Replug},
            {92, "open", "events after open", &Soak::OpenPicture},
            {100, "tab", "events after tab", &Soak::SwitchTab},
        };
        for (const Kind& k : kinds) {
            if (roll >= k.below) continue;
            m_watchdog.Doing(k.doing);
            (this->*k.act)();
            m_watchdog.Doing(k.after);
            return;
        }
    }

    // The quiet state both memory readings are taken in: every camera back, the
    // first one listed at the start chosen, played a moment at its first preview
    // resolution and stopped, the Capture tab, the smallest picture open.
    void Quiesce()
    {
        m_watchdog.Doing("quiet state");
        if (Playing()) Panel()->OnPlay();
        PumpEvents(kTurnMs);
        while (!m_unplugged.empty()) {
            Replug();
            PumpEvents(kTurnMs);
        }
        PumpEvents(200);
        CSkinComboBox* combo = m_frame.CaptionBar()->CameraCombo();
        if (combo->GetCount() > 0) {
            // Replugging reorders the list: the same camera by its name.
            SelectCamera(std::max(0, combo->findText(m_homeCamera)));
            PumpEvents(kTurnMs);
        }
        if (CCameraControlPanel* p = Panel(); p && p->PreviewCombo()->isEnabled() && p->PreviewCombo()->GetCount() > 0) {
            SelectPreview(p, 0);
            PumpEvents(kTurnMs);
            // The live windows keep drawing caches of the last picture played (a few
            // MB, by resolution and zoom): a moment of this one gives both readings
            // the same.
            p->OnPlay();
            PumpEvents(300);
            if (Playing()) p->OnPlay();
            PumpEvents(kTurnMs);
        }
        // Coming to the Capture tab opens the live measuring canvas: the picture after.
        m_frame.GetManageView()->SelectTab(0);
        PumpEvents(kTurnMs);
        m_doc.OnOpenDocument(m_pictures.last());
        PumpEvents(500);
        // What the simulated cameras keep rendered depends on the last resolutions
        // played (up to ~10 MB a specimen): not the program's memory.
        sdksim::DropRenderCaches();
    }

    // Every camera at every preview resolution playing for a moment, and every
    // picture opened once: the caches and buffers a long run will have grown.
    void Tour()
    {
        m_watchdog.Doing("tour");
        CSkinComboBox* cameras = m_frame.CaptionBar()->CameraCombo();
        m_homeCamera = cameras->itemText(0);
        for (int c = 0; c < cameras->GetCount(); ++c) {
            if (Playing()) {
                Panel()->OnPlay();
                PumpEvents(kTurnMs);
            }
            SelectCamera(c);
            PumpEvents(kTurnMs);
            CCameraControlPanel* p = Panel();
            if (!p) continue;
            for (int r = 0; r < p->PreviewCombo()->GetCount(); ++r) {
                SelectPreview(p, r);
                PumpEvents(kTurnMs);
                if (!Playing()) p->OnPlay();
                PumpEvents(300);
            }
        }
        for (const QString& picture : m_pictures) {
            m_doc.OnOpenDocument(picture);
            PumpEvents(kTurnMs);
        }
        Quiesce();
    }

    int Steps() const { return m_steps; }
    int Count(const char* what) const { return m_counts.count(what) ? m_counts.at(what) : 0; }

private:
    CCameraControlPanel* Panel() const { return dynamic_cast<CCameraControlPanel*>(m_frame.Links().mainControl); }
    static bool Playing()
    {
        CameraMgrParameter mgr;
        OscuraGetMgrParameter(&mgr);
        return mgr.runState == RUN_STATE_PLAYING;
    }
    // A choice in the caption bar's camera list or the Main Control panel's preview
    // list, told to its window as the list itself would.
    void SelectCamera(int index)
    {
        m_frame.CaptionBar()->CameraCombo()->SetCurSel(index);
        SendMessage(m_frame.CaptionBar()->GetSafeHwnd(), WM_SKINCOMBO_SELCHANGE, CCaptionBar::IDC_CAMERA_COMBO, 0);
    }
    static void SelectPreview(CCameraControlPanel* p, int index)
    {
        p->PreviewCombo()->SetCurSel(index);
        SendMessage(p->GetSafeHwnd(), WM_SKINCOMBO_SELCHANGE, static_cast<WPARAM>(GetDlgCtrlID(p->PreviewCombo())), 0);
    }
    void Note(const char* what)
    {
        ++m_counts[what];
        m_last = what;
    }

    void PlayOrStop()
    {
        if (CCameraControlPanel* p = Panel()) {
            const bool stopping = Playing();
            p->OnPlay();
            Note(stopping ? "stop" : "play");
        }
    }

    void SwitchResolution()
    {
        CCameraControlPanel* p = Panel();
        if (!p || !p->PreviewCombo()->isEnabled() || p->PreviewCombo()->GetCount() <= 0) return;
        std::uniform_int_distribution<int> pick(0, p->PreviewCombo()->GetCount() - 1);
        SelectPreview(p, pick(m_rng));
        Note("resolution");
    }

    void SwitchCamera()
    {
        CSkinComboBox* combo = m_frame.CaptionBar()->CameraCombo();
        if (!combo->isEnabled() || combo->GetCount() <= 0) return;
        std::uniform_int_distribution<int> pick(0, combo->GetCount() - 1);
        SelectCamera(pick(m_rng));
        Note("camera");
    }

    void Unplug()
    {
        std::vector<PluggedCamera> present;
        for (auto family : {sdksim::Family::Sensilo, sdksim::Family::Pendric}) {
            for (const sdksim::DeviceInfo& d : sdksim::Devices(family)) {
                const std::string kind = family == sdksim::Family::Sensilo ? "sensilo:" : "pendric:";
                present.push_back({kind + std::to_string(d.modelId), d.name, d});
            }
        }
        if (present.size() <= 1) return; // keep one camera on the bus
        std::uniform_int_distribution<std::size_t> pick(0, present.size() - 1);
        const PluggedCamera cam = present[pick(m_rng)];
        if (!sdksim::Unplug(cam.name)) return;
        Tell(QStringLiteral("remove"), cam.info, cam.name);
        m_unplugged.push_back(cam);
        Note("unplug");
    }

    void Replug()
    {
        if (m_unplugged.empty()) return;
        PluggedCamera cam = m_unplugged.front();
        m_unplugged.erase(m_unplugged.begin());
        const std::string name = sdksim::Plug(cam.entry);
        if (name.empty()) return;
        Tell(QStringLiteral("add"), cam.info, name);
        Note("replug");
    }

    void Tell(const QString& action, const sdksim::DeviceInfo& d, const std::string& name)
    {
        if (!m_bus) return;
        UsbDeviceEvent e;
        e.action = action;
        e.devType = QStringLiteral("usb_device");
        e.product = QStringLiteral("%1/%2/100").arg(d.vendorId, 0, 16).arg(d.productId, 0, 16);
        e.sysPath = QStringLiteral("/sys/devices/soak/") + QString::fromStdString(name);
        m_bus(e);
    }

    void OpenPicture()
    {
        std::uniform_int_distribution<int> pick(0, int(m_pictures.size()) - 1);
        m_doc.OnOpenDocument(m_pictures[pick(m_rng)]);
        Note("open");
    }

    void SwitchTab()
    {
        std::uniform_int_distribution<int> pick(0, 2);
        m_frame.GetManageView()->SelectTab(pick(m_rng));
        Note("tab");
    }

    CMainFrame& m_frame;
    CVantiroDoc& m_doc;
    std::function<void(const UsbDeviceEvent&)>& m_bus;
    QStringList m_pictures;
    std::mt19937 m_rng;
    StallWatchdog& m_watchdog;
    std::vector<PluggedCamera> m_unplugged;
    QString m_homeCamera; // the camera of the quiet state
    std::map<std::string, int> m_counts;
    int m_steps = 0;
    qint64 m_slowestMs = 0;
    const char* m_slowest = "none";
    const char* m_last = nullptr;
};

QStringList WritePictures()
{
    QStringList paths;
    const QString folder = HomeFolder() + QStringLiteral("/Pictures/soak");
    QDir().mkpath(folder);
    const struct {
        const char* name;
        int w, h;
    } kinds[] = {{"a.png", 640, 480}, {"b.jpg", 1600, 1200}, {"d.tif", 800, 600}, {"c.bmp", 320, 240}};
    for (const auto& k : kinds) {
        QImage image(k.w, k.h, QImage::Format_RGB888);
        for (int y = 0; y < k.h; ++y)
            for (int x = 0; x < k.w; ++x) image.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));
        const QString path = folder + u'/' + QLatin1String(k.name);
        if (image.save(path)) paths << path;
    }
    return paths;
}

TEST(SoakRun, TheProgramSurvivesARestlessUserAndALooseCable)
{
    const int seconds = std::max(10, EnvInt("LUMIQO_SOAK_SECONDS", 60));
    const unsigned seed = unsigned(EnvInt("LUMIQO_SOAK_SEED", int(std::random_device{}() & 0x7fffffff)));
    std::printf("soak: %d s, seed %u\n", seconds, seed);

    ASSERT_TRUE(sdksim::SetCameras("sensilo:5,sensilo:25,pendric:27"));
    OscuReflashCamera();
    PumpEvents(50);
    const int threadsBefore = OurThreadCount();
    const QStringList pictures = WritePictures();
    ASSERT_EQ(pictures.size(), 4);

    std::int64_t heapAfterFirstMinute = -1;
    std::int64_t heapAtEnd = -1;
    std::int64_t longestStall = 0;
    const char* stallDuring = "none";
    int steps = 0;
    {
        ClearShellCreationHooks();
        InstallLumiqoPanels();
        InstallLumiqoTools();
        CVantiroDoc doc;
        auto frame = std::make_unique<CMainFrame>(&doc);
        doc.SetFrame(frame.get());
        std::function<void(const UsbDeviceEvent&)> bus;
        frame->SetDeviceListener(std::make_unique<CCameraDeviceListener>(
            [&bus] { return std::make_unique<SimulatedBus>(&bus); }));
        frame->resize(1280, 860);
        frame->show();
        frame->RecalcFrameLayout();
        PumpEvents(50);

        StallWatchdog watchdog;
        QTimer heartbeat;
        QObject::connect(&heartbeat, &QTimer::timeout, [&] { watchdog.Beat(); });
        heartbeat.start(50);

        Soak soak(*frame, doc, bus, pictures, seed, watchdog);
        soak.Tour();
        const int baselineAtMs = std::min(60, seconds / 3) * 1000;
        QElapsedTimer clock;
        clock.start();
        std::uniform_int_distribution<int> pause(20, 400);
        std::mt19937 pauses(seed ^ 0x5eed);
        while (clock.elapsed() < seconds * 1000LL) {
            soak.Step();
            PumpEvents(pause(pauses));
            if (heapAfterFirstMinute < 0 && clock.elapsed() >= baselineAtMs) {
                soak.Quiesce();
                heapAfterFirstMinute = LiveHeapBytes();
            }
        }
        soak.Quiesce();
        heapAtEnd = LiveHeapBytes();
        steps = soak.Steps();
        std::printf("soak: slowest action %s\n", qPrintable(soak.Slowest()));
        longestStall = watchdog.LongestStallMs();
        stallDuring = watchdog.LongestStallDuring();
        std::printf("soak: %d steps (play %d, stop %d, resolution %d, camera %d, unplug %d, replug %d, open %d, tab %d)\n",
                    steps, soak.Count("play"), soak.Count("stop"), soak.Count("resolution"), soak.Count("camera"),
                    soak.Count("unplug"), soak.Count("replug"), soak.Count("open"), soak.Count("tab"));
        heartbeat.stop();
        frame->close();
        frame.reset();
        ClearShellCreationHooks();
    }
    OscuraMgrUninitialize();
    QThreadPool::globalInstance()->waitForDone(5000);
    PumpEvents(100);

    std::printf("soak: longest GUI stall %lld ms (%s); live heap after the first minute %.1f MB, at the end %.1f MB\n",
                (long long)longestStall, stallDuring, heapAfterFirstMinute / 1048576.0, heapAtEnd / 1048576.0);
    EXPECT_GT(steps, seconds) << "the driver kept acting";
    EXPECT_LT(longestStall, kStallLimitMs) << "the GUI thread stalled";
    EXPECT_TRUE(WaitUntil([&] { return OurThreadCount() <= threadsBefore; }, 5000))
        << "threads left: " << ThreadNames().join(QStringLiteral(", ")).toStdString();
    EXPECT_LT(heapAtEnd - heapAfterFirstMinute, 8LL << 20) << "the live heap grew during the run";
    sdksim::ResetAll();
}

} // namespace
