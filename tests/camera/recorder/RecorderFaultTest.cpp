// A write error (here the file-size limit standing in for a full disk) ends the
// recording by itself: the frames written stay a complete, playable file, the
// error reaches the fault handler, and the stop it asks for posts the end notice.
#include "AviReadBack.h"
#include "RecorderTestSupport.h"

#include "Oscura.h"
#include "testsupport/FileSizeLimit.h"

extern "C" {
#include <libavutil/error.h>
}

#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace recordertest;
using testsupport::FileSizeLimit;
using testsupport::MessageSpy;

TEST(AviRecorderFaults, FileSizeLimitEndsTheRecordingWithAFinishedFile)
{
    constexpr int kW = 64;
    constexpr int kH = 48;
    const rlim_t limit = 64 * 1024 + 4 * kW * kH * 3 + 4000;
    for (const std::uint32_t fourcc : {oscura_avi::FOURCC_DIB, MakeFourcc('H', 'F', 'Y', 'U')}) {
        SCOPED_TRACE(oscura_avi::FourccText(fourcc).toStdString());
        const QString path = PathIn(QStringLiteral("full-%1.avi").arg(oscura_avi::FourccText(fourcc).trimmed()));
        MessageSpy spy;
        CAviRecorder recorder;
        std::atomic<int> faults{0};
        std::atomic<int> error{0};
        std::thread::id faultThread;
        recorder.SetFaultHandler([&](int e) {
            faultThread = std::this_thread::get_id();
            error = e;
            ++faults;
            // What the manager does: stop with the end notice, from this thread.
            recorder.StopAsync(spy.GetSafeHwnd(), 1);
        });
        recorder.SetCodec(fourcc, nullptr);
        recorder.SetRate(25000000);
        int taken = 0;
        {
            FileSizeLimit full(limit);
            ASSERT_EQ(recorder.Open(path, kW, kH), 1);
            taken = Feed(recorder, kW, kH, 2000);
            ASSERT_TRUE(recorder.WaitStopped(std::chrono::seconds(20)));
        }
        EXPECT_LT(taken, 2000);
        EXPECT_EQ(faults.load(), 1);
        EXPECT_NE(faultThread, std::this_thread::get_id());
        EXPECT_EQ(error.load(), AVERROR(EFBIG));
        EXPECT_EQ(recorder.LastError(), AVERROR(EFBIG));
        EXPECT_FALSE(recorder.IsOpen());
        ASSERT_TRUE(spy.WaitFor(WM_CAPTURE_SAVED));
        EXPECT_EQ(spy.MessagesOf(WM_CAPTURE_SAVED).front().lParam, CAPTURE_SAVED_RECORD_END);
        const std::int64_t written = recorder.Stats().written;
        EXPECT_EQ(recorder.Close(), 1);

        EXPECT_LE(QFileInfo(path).size(), static_cast<qint64>(limit));
        const AviReadBack r = ReadAvi(path);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_GE(r.packets, 1);
        EXPECT_EQ(r.packets, written);
        EXPECT_EQ(r.headerFrames, r.packets);
        EXPECT_EQ(static_cast<std::int64_t>(r.frames.size()), r.packets);
        for (std::size_t i = 0; i < r.frames.size(); ++i)
            EXPECT_EQ(r.frames[i].pixelColor(0, 0).green(), Level(static_cast<int>(i))) << i;
    }
}

} // namespace
