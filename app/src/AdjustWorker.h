// The image view's re-render thread. The adjustment panels only store requested
// values in the image engine; this worker notices a request that differs from what
// was applied, re-renders the picture off the user-interface thread and tells the
// view, then waits until the view has handled that news before it looks again, so a
// slider dragged fast renders at most once per repaint and the last request always
// ends up applied.
#pragma once

#include "platform/WinCompat.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class CImageEngine;

class CAdjustWorker {
public:
    // Idle poll period and the slice in which a wait for the view rechecks the run flag.
    static constexpr int kIdleMs = 10;
    static constexpr int kAckSliceMs = 50;

    explicit CAdjustWorker(CImageEngine* engine);
    ~CAdjustWorker();
    CAdjustWorker(const CAdjustWorker&) = delete;
    CAdjustWorker& operator=(const CAdjustWorker&) = delete;

    // Starts the thread (once); after each pass it posts WM_ADJUST_DONE to target.
    void Start(HWND target);
    // Clears the run flag and joins. Ends within one render pass even while the view
    // does not answer (the view's thread may be the one waiting here). Idempotent.
    void Stop();
    bool IsRunning() const { return m_run.load(); }
    // The view has handled WM_ADJUST_DONE: the next pass may start. GUI thread.
    void AcknowledgeDone();
    // Render passes begun and finished so far (tests, benchmark).
    long PassesStarted() const { return m_started.load(); }
    long Passes() const { return m_passes.load(); }

    // Whether any requested value differs from the applied one, asked in the fixed
    // order saturation, brightness, contrast, gamma, levels, sharpness (the first
    // true answer ends the questions).
    static bool NeedsRender(const CImageEngine& engine);

private:
    void Run();

    CImageEngine* m_engine;
    HWND m_target = nullptr; // set before the thread starts, then read-only
    std::thread m_thread;
    std::atomic<bool> m_run{false};
    std::atomic<long> m_started{0};
    std::atomic<long> m_passes{0};

    std::mutex m_mutex;            // guards m_awaitingAck; the condition's lock
    std::condition_variable m_cv;  // acknowledgement or stop
    bool m_awaitingAck = false;    // guarded by m_mutex
};
