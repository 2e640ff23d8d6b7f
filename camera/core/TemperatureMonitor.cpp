// The temperature monitor: the thread loop and the history it keeps.
#include "TemperatureMonitor.h"

#include "CameraDevice.h"

#include "platform/ThreadName.h"
#include "platform/WindowRegistry.h"

#include <algorithm>
#include <chrono>
#include <system_error>

CTemperatureMonitor::CTemperatureMonitor()
{
    m_history.fill(kNoReading);
}

CTemperatureMonitor::~CTemperatureMonitor()
{
    Stop();
}

bool CTemperatureMonitor::Running() const
{
    return m_thread.joinable();
}

void CTemperatureMonitor::Start(CCameraDevice* device)
{
    if (m_thread.joinable() || !device)
        return;
    {
        std::lock_guard<std::mutex> lock(m_waitLock);
        // Raised before the thread exists: Run tests it first and would otherwise return at once.
        m_run = true;
    }
    try {
        m_thread = std::thread([this, device] {
            SetThreadName("temperature");
            Run(device);
        });
    } catch (const std::system_error&) {
        std::lock_guard<std::mutex> lock(m_waitLock);
        // No thread was made, so the state goes back to stopped. Start reports nothing; the caller
        // learns of it from Running.
        m_run = false;
    }
}

void CTemperatureMonitor::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_waitLock);
        m_run = false;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

std::array<int, CTemperatureMonitor::kHistoryLength> CTemperatureMonitor::History() const
{
    std::lock_guard<std::mutex> lock(m_historyLock);
    return m_history;
}

void CTemperatureMonitor::Record(float degrees)
{
    std::lock_guard<std::mutex> lock(m_historyLock);
    std::copy(m_history.begin() + 1, m_history.end(), m_history.begin());
    // Half degrees, cut toward zero: 21.7 is kept as 43, -5.3 as -10.
    m_history.back() = int(degrees * 2.0f);
}

void CTemperatureMonitor::Run(CCameraDevice* device)
{
    using Clock = std::chrono::steady_clock;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_waitLock);
            if (!m_run)
                return;
        }
        const Clock::time_point start = Clock::now();
        float t = 0.0f;
        // A failed read leaves the cooling, the history and the window alone, so the history
        // counts readings, not periods.
        if (device->GetTemperature(&t) == 1) {
            device->SetCooled(m_target < t ? 1 : 0);
            Record(t);
            // Loaded once, so the null test and the post use the same window even if SetReceiver
            // runs between them.
            if (HWND wnd = m_receiver.load())
                PostMessage(wnd, WM_CAMERA_TEMPERATURE, 0, 0);
        }
        // The rest of the period; a full period when the step overran it.
        const std::chrono::milliseconds period(std::max(1, m_periodMs.load()));
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        // With a period of 1740 ms, a step of 200 waits 1540 and a step of 2000 waits 1740.
        const auto wait = elapsed > period ? period : period - elapsed;
        std::unique_lock<std::mutex> lock(m_waitLock);
        // The predicate is tested before sleeping, so a Stop made during the device call ends the
        // wait at once.
        m_wake.wait_for(lock, wait, [this] { return !m_run; });
    }
}
