// The still-capture state shared with the capture thread.
#include "StillCaptureState.h"

void CStillCaptureState::Begin()
{
    m_done.Reset();
    m_capturing = 1;
}

void CStillCaptureState::End()
{
    RequestStop();
    // Raised last, so a StopAndWait that returns true finds the flag already cleared.
    m_done.Set();
}

void CStillCaptureState::RequestStop()
{
    {
        // The flag is atomic, yet it is cleared under the lock: otherwise the clear and the notify
        // could fall between a waiter's check and its sleep, and the waiter would sleep out its
        // timeout.
        std::lock_guard<std::mutex> lock(m_wakeLock);
        m_capturing = 0;
    }
    m_wake.notify_all();
}

bool CStillCaptureState::WaitWhileRunning(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_wakeLock);
    m_wake.wait_for(lock, timeout, [this] { return m_capturing.load() == 0; });
    return m_capturing.load() != 0;
}

bool CStillCaptureState::StopAndWait(std::chrono::milliseconds timeout)
{
    RequestStop();
    return m_done.Wait(timeout);
}

void CStillCaptureState::ClearNames()
{
    std::lock_guard<std::mutex> lock(m_namesLock);
    m_names.clear();
}

void CStillCaptureState::AppendName(const QString& name)
{
    std::lock_guard<std::mutex> lock(m_namesLock);
    m_names.push_back(name);
}

bool CStillCaptureState::NameAt(int index, QString* out) const
{
    std::lock_guard<std::mutex> lock(m_namesLock);
    // With two names stored, index 2 gives false; a null out does too.
    if (!out || index < 0 || index >= static_cast<int>(m_names.size()))
        return false;
    *out = m_names[static_cast<std::size_t>(index)];
    return true;
}
