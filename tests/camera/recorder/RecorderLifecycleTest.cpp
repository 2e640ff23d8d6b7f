// The recorder's life: open failures, the hand-over pool (full pool, frames of
// another size, regions by stride), the stop path and its notice, closing without
// a stop request.
#include "AviReadBack.h"
#include "RecorderTestSupport.h"

#include "Oscura.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

using namespace recordertest;
using testsupport::MessageSpy;

// Holds the writer thread before its first frame until Release().
class WriterGate {
public:
    // The hook captures this gate, which tests declare after the recorder and which is therefore
    // destroyed first. The writer has to be released and stopped before the gate goes out of
    // scope.
    explicit WriterGate(CAviRecorder& recorder)
    {
        recorder.SetWriteHook([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_entered = true;
            m_changed.notify_all();
            // Waiting gives up the lock, so Release() can take it. m_released is never set back,
            // so later frames pass through without stopping.
            m_changed.wait(lock, [this] { return m_released; });
        });
    }
    // Returns true at once if the writer is already at the gate, and false after 10 seconds, so a
    // writer that never gets there fails the test instead of hanging it.
    bool WaitEntered()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_entered; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    // Guards both flags, which the writer thread and the test thread share.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_released = false;
};

TEST(AviRecorder, StopWithNothingRunningCompletesAtOnce)
{
    // notify is also the number of notices expected at the end of the loop body.
    for (int notify : {1, 0}) {
        MessageSpy spy;
        CAviRecorder recorder;
        EXPECT_EQ(recorder.StopAsync(spy.GetSafeHwnd(), notify), 1);
        // A wait of zero only asks for the state: with no recording there is nothing to wait for.
        EXPECT_TRUE(recorder.WaitStopped(std::chrono::milliseconds(0)));
        if (notify == 1) {
            ASSERT_TRUE(spy.WaitFor(WM_CAPTURE_SAVED));
            const auto saved = spy.MessagesOf(WM_CAPTURE_SAVED);
            EXPECT_EQ(saved.front().wParam, 0u);
            EXPECT_EQ(saved.front().lParam, CAPTURE_SAVED_RECORD_END);
            // The notice is posted, not sent, so it comes through the message queue and does not
            // run inside StopAsync.
            EXPECT_FALSE(saved.front().sent);
        }
        EXPECT_EQ(spy.Count(WM_CAPTURE_SAVED), notify);
        EXPECT_EQ(recorder.Close(), 1);
        const auto frame = MakeFrame(16, 8, 0);
        EXPECT_EQ(recorder.WriteFrame(frame.data(), 16, 8), 0);
    }
}

TEST(AviRecorder, OpenRefusesWhatCannotBeRecorded)
{
    // A folder with the very name of the recording: the path exists but cannot be opened as a
    // file.
    QDir().mkpath(PathIn(QStringLiteral("a-folder.avi")));
    struct Case {
        const char* what;
        QString name;
        WORD width;
        WORD height;
    };
    const Case cases[] = {
        {"empty name", QString(), 16, 8},
        {"no width", PathIn(QStringLiteral("w.avi")), 0, 8},
        {"no height", PathIn(QStringLiteral("h.avi")), 16, 0},
        {"missing folder", PathIn(QStringLiteral("missing/x.avi")), 16, 8},
        {"a folder", PathIn(QStringLiteral("a-folder.avi")), 16, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CAviRecorder recorder;
        EXPECT_EQ(recorder.Open(c.name, c.width, c.height), 0);
        // Arguments refused up front, such as a width of 0, must set a negative error just like a
        // failed open.
        EXPECT_LT(recorder.LastError(), 0);
        EXPECT_FALSE(recorder.IsOpen());
        // A refused open leaves no file behind. isFile() is also false for the folder case, and an
        // empty name gives no path to look at.
        if (!c.name.isEmpty()) {
            EXPECT_FALSE(QFileInfo(c.name).isFile());
        }
        const auto frame = MakeFrame(16, 8, 0);
        EXPECT_EQ(recorder.WriteFrame(frame.data(), 16, 8), 0);
        EXPECT_EQ(recorder.StopAsync(nullptr, 1), 1);
        EXPECT_TRUE(recorder.WaitStopped(std::chrono::milliseconds(0)));
    }
}

TEST(AviRecorder, StopDrainsThePoolAndNotifiesOnceTheFileIsComplete)
{
    MessageSpy spy;
    const QString path = PathIn(QStringLiteral("drain.avi"));
    {
        CAviRecorder recorder;
        WriterGate gate(recorder);
        ASSERT_EQ(recorder.Open(path, 16, 8), 1);
        EXPECT_EQ(Feed(recorder, 16, 8, 1), 1);
        ASSERT_TRUE(gate.WaitEntered());
        // Frame 0 is held at the gate. The last argument numbers these five pictures from 1, so
        // the file must hold levels 0 to 5 in order.
        EXPECT_EQ(Feed(recorder, 16, 8, 5, 1), 5);

        EXPECT_EQ(recorder.StopAsync(spy.GetSafeHwnd(), 1), 1);
        const auto late = MakeFrame(16, 8, 9);
        // Frames are refused from the moment of the stop request, even though six earlier ones are
        // still unwritten.
        EXPECT_EQ(recorder.WriteFrame(late.data(), 16, 8), 0);
        // With the writer held, the stop cannot complete, so neither the stopped state nor the
        // notice may show yet.
        EXPECT_FALSE(recorder.WaitStopped(std::chrono::milliseconds(0)));
        EXPECT_EQ(spy.Count(WM_CAPTURE_SAVED), 0);

        gate.Release();
        ASSERT_TRUE(spy.WaitFor(WM_CAPTURE_SAVED));
        EXPECT_EQ(spy.MessagesOf(WM_CAPTURE_SAVED).front().lParam, CAPTURE_SAVED_RECORD_END);
        EXPECT_TRUE(recorder.WaitStopped(std::chrono::seconds(5)));

        // Complete before the caller releases the recorder.
        const AviReadBack r = ReadAvi(path);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.headerFrames, 6);
        EXPECT_EQ(r.packets, 6);
        ASSERT_EQ(r.frames.size(), 6u);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(r.frames[i].pixelColor(0, 0).green(), Level(i)) << i;
        EXPECT_EQ(recorder.Close(), 1);
    }
    // Close and the destructor have run by now, and neither may add a second notice.
    EXPECT_EQ(spy.Count(WM_CAPTURE_SAVED), 1);
}

TEST(AviRecorder, FullPoolDropsTheFrameWithoutWaiting)
{
    const QString path = PathIn(QStringLiteral("full.avi"));
    CAviRecorder recorder;
    WriterGate gate(recorder);
    ASSERT_EQ(recorder.Open(path, 16, 8), 1);
    ASSERT_TRUE(WaitPoolReady(recorder));
    const int pool = recorder.Stats().poolFrames;
    EXPECT_EQ(pool, CAviRecorder::kPoolFrames);
    // This frame keeps its place in the pool while the writer holds it, which leaves room for pool
    // - 1 more.
    EXPECT_EQ(Feed(recorder, 16, 8, 1), 1);
    ASSERT_TRUE(gate.WaitEntered());
    // The writer holds frame 0; the rest of the pool fills, then frames are dropped.
    for (int i = 1; i < pool; ++i) {
        const auto frame = MakeFrame(16, 8, i);
        EXPECT_EQ(recorder.WriteFrame(frame.data(), 16, 8), 1) << i;
    }
    // The writer is stuck at the gate, so a WriteFrame that waited for room would never return
    // here; getting 0 back shows that it does not wait.
    for (int i = 0; i < 2; ++i) {
        const auto frame = MakeFrame(16, 8, 20);
        EXPECT_EQ(recorder.WriteFrame(frame.data(), 16, 8), 0);
    }
    EXPECT_EQ(recorder.Stats().dropped, 2);
    gate.Release();
    ASSERT_TRUE(StopAndWait(recorder));
    EXPECT_EQ(recorder.Stats().written, pool);
    recorder.Close();

    const AviReadBack r = ReadAvi(path);
    ASSERT_EQ(r.frames.size(), static_cast<std::size_t>(pool));
    for (int i = 0; i < pool; ++i) EXPECT_EQ(r.frames[i].pixelColor(0, 0).green(), Level(i)) << i;
}

TEST(AviRecorder, FramesOfAnotherSizeAreNeverWrittenAndRegionsComeByStride)
{
    const QString path = PathIn(QStringLiteral("sizes.avi"));
    CAviRecorder recorder;
    ASSERT_EQ(recorder.Open(path, 16, 8), 1);
    ASSERT_TRUE(WaitPoolReady(recorder));
    EXPECT_EQ(Feed(recorder, 16, 8, 2), 2);
    // Each size differs from 16 x 8 in one dimension only, so width and height must both be
    // compared; a larger frame is not cropped to fit.
    for (const QSize& other : {QSize(32, 8), QSize(16, 9), QSize(8, 8)}) {
        const auto frame = MakeFrame(other.width(), other.height(), 7);
        EXPECT_EQ(recorder.WriteFrame(frame.data(), other.width(), other.height()), 0);
    }
    // A 16 x 8 region at (5, 3) of a 40 x 20 frame: its first stored row is stored
    // row 20 - 3 - 8 of the large frame.
    std::vector<std::uint8_t> big(static_cast<std::size_t>(40) * 20 * 3);
    // Each byte holds its own offset modulo 256, so a wrong start or stride shows up as wrong
    // colours.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            for (int k = 0; k < 3; ++k)
                big[(static_cast<std::size_t>(y) * 40 + x) * 3 + k] = static_cast<std::uint8_t>((y * 40 + x) * 3 + k);
    // Stored row 9, column 5, is byte (9 * 40 + 5) * 3 = 1095. Rows are bottom-up, so this is the
    // region's lowest picture row.
    const std::uint8_t* region = big.data() + (static_cast<std::size_t>(20 - 3 - 8) * 40 + 5) * 3;
    ASSERT_TRUE(WaitPoolReady(recorder));
    EXPECT_EQ(recorder.WriteFrame(region, 16, 8, 40 * 3), 1);
    EXPECT_EQ(recorder.WriteFrame(region, 16, 8, 10), 0); // stride shorter than a row
    ASSERT_TRUE(StopAndWait(recorder));
    // Three wrong sizes and one stride of 10 bytes, where a row needs 16 * 3 = 48. These count as
    // rejected, not as dropped.
    EXPECT_EQ(recorder.Stats().rejected, 4);
    recorder.Close();

    const AviReadBack r = ReadAvi(path);
    ASSERT_EQ(r.packets, 3);
    ASSERT_EQ(r.frames.size(), 3u);
    const QImage& cut = r.frames[2];
    for (const QPoint& p : {QPoint(0, 0), QPoint(15, 0), QPoint(0, 7), QPoint(15, 7), QPoint(6, 4)}) {
        // Picture row p.y of the region is picture row 3 + p.y of the large frame.
        const int y = 20 - 1 - (3 + p.y());
        const int x = 5 + p.x();
        const auto at = [&](int k) { return static_cast<int>(big[(static_cast<std::size_t>(y) * 40 + x) * 3 + k]); };
        // Stored bytes are blue, green, red, hence the reversed order. For p = (0, 7), y is 9 and
        // x is 5: bytes 1095 to 1097 hold 71, 72 and 73, so the expected colour is QColor(73, 72,
        // 71).
        EXPECT_EQ(cut.pixelColor(p), QColor(at(2), at(1), at(0))) << p.x() << "," << p.y();
    }
}

TEST(AviRecorder, CloseAndDestructionFinaliseWithoutNotice)
{
    MessageSpy spy;
    const QString closed = PathIn(QStringLiteral("closed.avi"));
    const QString destroyed = PathIn(QStringLiteral("destroyed.avi"));
    {
        CAviRecorder recorder;
        ASSERT_EQ(recorder.Open(closed, 16, 8), 1);
        EXPECT_EQ(Feed(recorder, 16, 8, 3), 3);
        // Close without a stop request still has to write the frames handed over and finish the
        // file.
        EXPECT_EQ(recorder.Close(), 1);
        EXPECT_TRUE(recorder.WaitStopped(std::chrono::milliseconds(0)));
        // The same recorder records again.
        ASSERT_EQ(recorder.Open(destroyed, 16, 8), 1);
        // No Close follows: the destructor at the end of this block has to write these four frames
        // and complete the header.
        EXPECT_EQ(Feed(recorder, 16, 8, 4), 4);
    }
    EXPECT_EQ(ReadAvi(closed).headerFrames, 3);
    EXPECT_EQ(ReadAvi(closed).packets, 3);
    EXPECT_EQ(ReadAvi(destroyed).headerFrames, 4);
    EXPECT_EQ(ReadAvi(destroyed).packets, 4);
    // Gives any posted notice the chance to arrive before the count is taken.
    testsupport::PumpEvents();
    EXPECT_EQ(spy.Count(WM_CAPTURE_SAVED), 0);
}

} // namespace
