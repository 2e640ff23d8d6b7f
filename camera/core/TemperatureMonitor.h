// The temperature thread of the cooled camera models: every period it reads the
// sensor temperature, switches the cooling against the target, keeps the history
// the chart shows and tells the receiver window to repaint.
#pragma once

#include "Oscura.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class CCameraDevice;

class CTemperatureMonitor {
public:
    // Entries of the history: half degrees, oldest first.
    static constexpr int kHistoryLength = 172;
    // The entry of a moment without a reading.
    static constexpr int kNoReading = -300;

    CTemperatureMonitor();
    // Stops the thread; the device it reads must still exist.
    ~CTemperatureMonitor();
    CTemperatureMonitor(const CTemperatureMonitor&) = delete;
    CTemperatureMonitor& operator=(const CTemperatureMonitor&) = delete;

    // Starts the thread over `device` unless it runs.
    void Start(CCameraDevice* device);
    // Stops the thread and joins it (the wait is interruptible and a device call is short).
    void Stop();
    bool Running() const;

    // Cooling target in whole degrees, -30..30.
    void SetTarget(int degrees) { m_target = degrees; }
    int Target() const { return m_target.load(); }
    // The window told after each reading (WM_CAMERA_TEMPERATURE); null for none.
    void SetReceiver(HWND wnd) { m_receiver = wnd; }
    // Period of the thread (tests shorten it).
    void SetPeriod(int milliseconds) { m_periodMs = milliseconds; }

    std::array<int, kHistoryLength> History() const;
    // Appends a reading to the history, dropping the oldest.
    void Record(float degrees);

private:
    void Run(CCameraDevice* device);

    std::thread m_thread; // the controlling (caller's) thread only
    std::atomic<int> m_target{-30};     // atomic
    std::atomic<HWND> m_receiver{nullptr}; // atomic
    std::atomic<int> m_periodMs{1740};  // atomic
    mutable std::mutex m_historyLock;
    std::array<int, kHistoryLength> m_history; // historyLock
    std::mutex m_waitLock;
    std::condition_variable m_wake;     // with waitLock: stop
    bool m_run = false;                 // waitLock
};
