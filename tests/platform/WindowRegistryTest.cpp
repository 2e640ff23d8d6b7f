/*
 * Checks that window handles carry messages, interface lookups and timers to live objects, and
 * that nothing reaches an object whose handle is gone. Small receivers record what arrives, and
 * the tests compare those records after running the event loop. A post is queued, and a send from
 * the GUI thread runs the handler at once, while a send from a worker returns 0 and its message
 * arrives later. Handles are copied before a window is destroyed, so that the stale value can
 * still be tried.
 */
#include "platform/WindowInterfaces.h"
#include "platform/WindowRegistry.h"
#include "platform/WinTimer.h"
#include "testsupport/TestSupport.h"

#include <QObject>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace {

constexpr UINT WM_TEST = WM_USER + 7;

// The reply is wParam + 1, so a handled message with wParam 3 answers 4 and can be told from the 0
// of a send that ran no handler.
class RecordingWindow : public QObject, public MessageReceiver {
public:
    // QObject is listed first among the bases, so it is already constructed when MessageReceiver
    // is handed this.
    RecordingWindow() : MessageReceiver(this) {}
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        received.push_back({message, wParam, lParam});
        return static_cast<LRESULT>(wParam + 1);
    }
    struct Msg {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    // No lock guards this list: the tests read it on the GUI thread, and handlers must run there
    // too, even for messages from workers.
    std::vector<Msg> received;
};

TEST(WindowRegistry, PostsFromEightThreadsAllArriveInPerThreadOrder)
{
    RecordingWindow window;
    const HWND h = window.GetSafeHwnd();
    constexpr int kThreads = 8;
    constexpr int kPerThread = 2000;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([h, t, &failures] {
            for (int i = 0; i < kPerThread; ++i)
                if (!PostMessage(h, WM_TEST, static_cast<WPARAM>(t), i)) ++failures;
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return window.received.size() == kThreads * kPerThread; }));
    // Starting at -1 makes 0 the first value accepted from each thread. After 0, a 2 fails because
    // 0 + 1 is 1, so a lost, repeated or swapped message shows up.
    std::vector<LPARAM> last(kThreads, -1);
    for (const auto& m : window.received) {
        ASSERT_EQ(m.message, WM_TEST);
        ASSERT_LT(m.wParam, static_cast<WPARAM>(kThreads));
        EXPECT_EQ(m.lParam, last[m.wParam] + 1) << "messages of one thread arrive in order";
        last[m.wParam] = m.lParam;
    }
}

TEST(WindowRegistry, MessagesToADestroyedWindowAreDropped)
{
    auto window = std::make_unique<RecordingWindow>();
    const HWND h = window->GetSafeHwnd();
    ASSERT_TRUE(IsWindow(h));
    // Pending when the window goes, and posted after it went.
    EXPECT_TRUE(PostMessage(h, WM_TEST, 1, 0));
    window.reset();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(PostMessage(h, WM_TEST, 2, 0));
    EXPECT_EQ(SendMessage(h, WM_TEST, 3, 0), 0);
    // Runs the loop with message 1 still queued for the deleted window; delivering it would call
    // into freed memory.
    testsupport::PumpEvents(20);

    // A handle destroyed early while its object lives on drops queued messages too.
    RecordingWindow survivor;
    const HWND s = survivor.GetSafeHwnd();
    PostMessage(s, WM_TEST, 4, 0);
    // The object outlives its handle here, so its empty record can prove the drop, which the
    // deleted window above could not.
    survivor.DestroyWindowHandle();
    testsupport::PumpEvents(20);
    EXPECT_TRUE(survivor.received.empty());
    EXPECT_FALSE(PostMessage(nullptr, WM_TEST, 0, 0));
}

TEST(WindowRegistry, SendIsSynchronousOnTheGuiThreadAndPostsFromWorkers)
{
    RecordingWindow window;
    EXPECT_EQ(SendMessage(window.GetSafeHwnd(), WM_TEST, 41, 0), 42);
    ASSERT_EQ(window.received.size(), 1u);

    // The handle is fetched in the capture, on the GUI thread, so the worker uses just its copy. A
    // handler run directly would have answered 8, not 0.
    std::thread worker([h = window.GetSafeHwnd()] { EXPECT_EQ(SendMessage(h, WM_TEST, 7, 0), 0); });
    worker.join();
    EXPECT_EQ(window.received.size(), 1u) << "a worker's send never runs the handler on its own thread";
    ASSERT_TRUE(testsupport::WaitUntil([&] { return window.received.size() == 2; }));
    EXPECT_EQ(window.received[1].wParam, 7u);
}

class Surface : public QObject, public MessageReceiver, public IDrawSurface {
public:
    Surface() : MessageReceiver(this) {}
    // The handle goes while the image and the drawing interface still exist. The lookup test has
    // already destroyed it by then, so a second call must do no harm.
    ~Surface() override { DestroyWindowHandle(); }
    void present(const QImage& frame) override { last = frame; }
    RECT surfaceClientRect() const override { return RECT{0, 0, 320, 240}; }
    QImage last;
};

TEST(WindowRegistry, InterfacesAreFoundThroughTheHandleOnly)
{
    Surface surface;
    RecordingWindow plain;
    QImage frame(4, 4, QImage::Format_RGB32);
    frame.fill(Qt::red);
    EXPECT_TRUE(VisitWindowAs<IDrawSurface>(surface.GetSafeHwnd(), [&](IDrawSurface& s) { s.present(frame); }));
    EXPECT_EQ(surface.last.pixel(0, 0), frame.pixel(0, 0));
    EXPECT_FALSE(VisitWindowAs<IDrawSurface>(plain.GetSafeHwnd(), [](IDrawSurface&) {}));
    EXPECT_EQ(FindWindowAs<IComboTarget>(surface.GetSafeHwnd()), nullptr);
    const HWND stale = surface.GetSafeHwnd();
    surface.DestroyWindowHandle();
    EXPECT_FALSE(VisitWindowAs<IDrawSurface>(stale, [](IDrawSurface&) {}));
}

TEST(MessageSpyHarness, RecordsPostedAndSentMessagesOfAWatchedHandle)
{
    RecordingWindow window;
    testsupport::MessageSpy spy(window.GetSafeHwnd());
    PostMessage(window.GetSafeHwnd(), WM_TEST, 1, 2);
    SendMessage(window.GetSafeHwnd(), WM_TEST + 1, 3, 4);
    // No events have been run since the post, so the spy must note a message when it is posted,
    // not when it is delivered.
    ASSERT_EQ(spy.Messages().size(), 2u);
    EXPECT_FALSE(spy.Messages()[0].sent);
    EXPECT_TRUE(spy.Messages()[1].sent);

    testsupport::MessageSpy own;
    std::thread([h = own.GetSafeHwnd()] { PostMessage(h, WM_TEST, 9, 9); }).join();
    EXPECT_TRUE(own.WaitFor(WM_TEST));
}

class TimerWindow : public QObject, public TimerHost {
public:
    TimerWindow() : TimerHost(this) {}
    void OnTimer(UINT_PTR id) override { ticks.push_back(id); }
    std::vector<UINT_PTR> ticks;
};

TEST(WinTimer, SetRestartsKillStopsAndTicksCarryTheirId)
{
    TimerWindow w;
    EXPECT_EQ(w.SetTimer(3, 10), 3u);
    EXPECT_EQ(w.TimerInterval(3), 10);
    w.SetTimer(3, 20); // same id: restarted with the new period, not a second timer
    EXPECT_EQ(w.TimerInterval(3), 20);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return w.ticks.size() >= 2; }));
    for (UINT_PTR id : w.ticks) EXPECT_EQ(id, 3u);
    EXPECT_TRUE(w.KillTimer(3));
    EXPECT_FALSE(w.KillTimer(3));
    EXPECT_FALSE(w.KillTimer(99));
    // Counted after the kill. The 60 ms that follow span three periods of 20 ms, enough for a
    // timer still running to add a tick.
    const size_t n = w.ticks.size();
    testsupport::PumpEvents(60);
    EXPECT_EQ(w.ticks.size(), n);
    EXPECT_FALSE(w.IsTimerActive(3));
}

} // namespace
