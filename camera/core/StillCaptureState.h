// What the still capture shares between the caller's thread and its capture
// thread: the capturing flag a running series polls, the event that says no
// capture runs, and the names the last capture wrote (read back by the main
// program one by one).
#pragma once

#include "platform/ManualResetEvent.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

class CStillCaptureState {
public:
    // A capture starts (caller's thread, before its thread runs): flag up, end event down.
    void Begin();
    // The capture thread ends: flag down, end event up.
    void End();
    // Asks a running capture to stop at its next step.
    void RequestStop();
    bool Running() const { return m_capturing.load() != 0; }
    // Asks a running capture to stop and waits for its end; false on timeout.
    bool StopAndWait(std::chrono::milliseconds timeout);
    // Waits up to `timeout` or until the capture is asked to stop; true when it still runs.
    bool WaitWhileRunning(std::chrono::milliseconds timeout);

    void ClearNames();
    void AppendName(const QString& name);
    // Copies name `index` to *out; false (and *out unchanged) when out of range.
    bool NameAt(int index, QString* out) const;

private:
    std::atomic<int> m_capturing{0}; // atomic: set by the caller, cleared by either side, polled by the capture thread
    ManualResetEvent m_done{true};   // set while no capture thread runs
    std::mutex m_wakeLock;
    std::condition_variable m_wake; // with wakeLock: the capturing flag was cleared
    mutable std::mutex m_namesLock;
    std::vector<QString> m_names; // namesLock
};
