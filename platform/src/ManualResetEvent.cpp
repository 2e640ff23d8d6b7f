/*
 * A flag that threads can wait on: after Set, waits succeed until Reset clears it.
 */
#include "platform/ManualResetEvent.h"

void ManualResetEvent::Set()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set = true;
    }
    m_cv.notify_all();
}

void ManualResetEvent::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set = false;
}

bool ManualResetEvent::IsSet() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_set;
}

bool ManualResetEvent::Wait(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Testing the flag ignores spurious wake-ups; the result is false on timeout.
    return m_cv.wait_for(lock, timeout, [this] { return m_set; });
}
