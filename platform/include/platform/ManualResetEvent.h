#pragma once

#include "platform/PlatformExport.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

// A manual-reset event: stays signalled until Reset.
class LUMIQO_PLATFORM_EXPORT ManualResetEvent {
public:
    explicit ManualResetEvent(bool initiallySet = false) : m_set(initiallySet) {}

    void Set();
    void Reset();
    bool IsSet() const;
    // True when signalled within the timeout.
    bool Wait(std::chrono::milliseconds timeout);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_set;
};
