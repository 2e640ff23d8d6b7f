// The re-render thread alone, over an engine of its own and a window that records
// what it is told: one pass per answer from the view, the last request applied, and
// a stop that never waits for a view that does not answer.
#include "ImageViewFixture.h"

#include "AdjustWorker.h"

#include "app/ShellMessages.h"

#include <chrono>
#include <future>

namespace imageviewtest {
namespace {

// The engine comes from CImageEngine::Create, so the unique_ptr has to give it back through
// Destroy instead of delete.
struct EngineDeleter {
    void operator()(CImageEngine* e) const { CImageEngine::Destroy(e); }
};

class AdjustWorkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine.reset(CImageEngine::Create());
        ASSERT_TRUE(engine->OpenImage(WritePicture(), FALSE));
    }
    static QString WritePicture()
    {
        const QString path = testsupport::TempRoot() + QStringLiteral("/worker.png");
        QImage image(64, 48, QImage::Format_RGB888);
        image.fill(QColor(90, 90, 90));
        // EXPECT and not ASSERT: a fatal assertion needs a function returning void, and this one
        // returns the path.
        EXPECT_TRUE(image.save(path));
        return path;
    }
    std::unique_ptr<CImageEngine, EngineDeleter> engine;
    testsupport::MessageSpy view;
};

TEST_F(AdjustWorkerTest, OnePassUntilTheViewAnswersThenTheLastRequest)
{
    // The worker gets a bare pointer to the fixture's engine. As a local it is destroyed before
    // the fixture's members, so the engine outlives it.
    CAdjustWorker worker(engine.get());
    worker.Start(view.GetSafeHwnd());
    EXPECT_TRUE(worker.IsRunning());
    engine->SetBrightness(10);
    ASSERT_TRUE(view.WaitFor(WM_ADJUST_DONE));
    EXPECT_EQ(engine->Adjustments().appliedBrightness.load(), 10);

    // Further requests wait for the view's answer.
    engine->SetGamma(150);
    engine->SetBrightness(20);
    // Four idle periods give the worker ample time to start a pass it should hold back;
    // PassesStarted would then already read 2, even if that pass had not finished.
    testsupport::PumpEvents(4 * CAdjustWorker::kIdleMs);
    EXPECT_EQ(worker.PassesStarted(), 1);
    EXPECT_EQ(view.Count(WM_ADJUST_DONE), 1);

    worker.AcknowledgeDone();
    // The spy was not cleared, so the wait is for two messages in total. Gamma 150 and brightness
    // 20 are both applied by this one pass.
    ASSERT_TRUE(view.WaitFor(WM_ADJUST_DONE, 2));
    EXPECT_EQ(engine->Adjustments().appliedBrightness.load(), 20);
    EXPECT_EQ(engine->Adjustments().appliedGamma.load(), 150);
    EXPECT_FALSE(CAdjustWorker::NeedsRender(*engine));
    const testsupport::RecordedMessage last = view.MessagesOf(WM_ADJUST_DONE).back();
    EXPECT_EQ(last.wParam, 0u);
    EXPECT_EQ(last.lParam, 0);
    // This answer matters for the check below: with it outstanding, the worker would stay quiet
    // anyway and the idle wait would prove nothing.
    worker.AcknowledgeDone();

    // Nothing requested: no pass.
    testsupport::PumpEvents(4 * CAdjustWorker::kIdleMs);
    EXPECT_EQ(worker.Passes(), 2);
}

TEST_F(AdjustWorkerTest, EachKindOfRequestIsNoticed)
{
    const std::function<void(CImageEngine&)> requests[] = {
        [](CImageEngine& e) { e.SetSaturation(30); }, [](CImageEngine& e) { e.SetBrightness(-30); },
        [](CImageEngine& e) { e.SetContrast(25); },   [](CImageEngine& e) { e.SetGamma(80); },
        [](CImageEngine& e) { e.SetLevels(10, 200); }, [](CImageEngine& e) { e.SetSharpness(12); },
    };
    for (const auto& request : requests) {
        // Back to a rendered, neutral state before each request; otherwise the previous request
        // could keep NeedsRender true and hide one that goes unnoticed.
        engine->ResetAdjustments();
        engine->ApplyAdjustments();
        ASSERT_FALSE(CAdjustWorker::NeedsRender(*engine));
        request(*engine);
        EXPECT_TRUE(CAdjustWorker::NeedsRender(*engine));
    }
}

TEST_F(AdjustWorkerTest, StopEndsWhileTheViewHasNotAnswered)
{
    auto worker = std::make_unique<CAdjustWorker>(engine.get());
    worker->Start(view.GetSafeHwnd());
    engine->SetContrast(40);
    ASSERT_TRUE(view.WaitFor(WM_ADJUST_DONE));
    // The view never answers (its thread is the one stopping the worker).
    auto stopped = std::async(std::launch::async, [&worker] { worker->Stop(); });
    // Stop runs on another thread so that a hang shows up as a failed wait after ten seconds.
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_FALSE(worker->IsRunning());
    worker->Stop(); // again: nothing
    worker.reset();
}

TEST_F(AdjustWorkerTest, AViewThatIsGoneIsNotWaitedFor)
{
    CAdjustWorker worker(engine.get());
    HWND gone = nullptr;
    {
        testsupport::MessageSpy shortLived;
        // The handle is kept while its window is destroyed at the end of the block, so the worker
        // posts to a window that no longer exists.
        gone = shortLived.GetSafeHwnd();
    }
    worker.Start(gone);
    engine->SetBrightness(5);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return worker.Passes() == 1; }));
    // Sent after the first pass has been counted, since two requests made together could be served
    // by a single pass. No AcknowledgeDone is called in between.
    engine->SetBrightness(6);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return worker.Passes() == 2; })) << "no answer is awaited";
    worker.Stop();
}

} // namespace
} // namespace imageviewtest
