/*
 * Runs one thread that polls the engine, renders, posts a message and sleeps until it is answered
 * or stopped. Stop and AcknowledgeDone change their flags under the mutex that the loop holds when
 * it tests them, then notify the condition variable both waits share.
 */
#include "AdjustWorker.h"

#include "app/ShellMessages.h"

#include "engine/ImageEngine.h"

#include "platform/ThreadName.h"
#include "platform/WindowRegistry.h"

#include <chrono>

CAdjustWorker::CAdjustWorker(CImageEngine* engine) : m_engine(engine) {}

CAdjustWorker::~CAdjustWorker()
{
    Stop();
}

bool CAdjustWorker::NeedsRender(const CImageEngine& engine)
{
    return engine.IsSaturationChanged() || engine.IsBrightnessChanged() || engine.IsContrastChanged() ||
           engine.IsGammaChanged() || engine.IsLevelsChanged() || engine.IsSharpnessChanged();
}

void CAdjustWorker::Start(HWND target)
{
    // A joined thread is no longer joinable, so Start works again after Stop; a call before that
    // changes nothing, not even the target.
    if (m_thread.joinable() || !m_engine) return;
    m_target = target;
    m_run = true;
    m_thread = std::thread([this] {
        SetThreadName("adjust");
        Run();
    });
}

void CAdjustWorker::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_run = false;
    }
    m_cv.notify_all();
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

void CAdjustWorker::AcknowledgeDone()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_awaitingAck = false;
    }
    m_cv.notify_all();
}

void CAdjustWorker::Run()
{
    using std::chrono::milliseconds;
    while (m_run) {
        if (NeedsRender(*m_engine)) {
            ++m_started;
            m_engine->ApplyAdjustments();
            ++m_passes;
            std::unique_lock<std::mutex> lock(m_mutex);
            // Set before the message goes out and with the lock held: an immediate answer blocks
            // in AcknowledgeDone until the wait releases the mutex, so this store cannot overwrite
            // it.
            m_awaitingAck = true;
            // The view answers on the GUI thread, which may itself be waiting in Stop:
            // the wait ends with the run flag, never only with the answer.
            if (!PostMessage(m_target, WM_ADJUST_DONE, 0, 0)) m_awaitingAck = false;
            while (m_run && m_awaitingAck) m_cv.wait_for(lock, milliseconds(kAckSliceMs));
            continue;
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait_for(lock, milliseconds(kIdleMs), [this] { return !m_run.load(); });
    }
}
