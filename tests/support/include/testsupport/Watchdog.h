// Ends the test program with a report when a step that must finish hangs: a GUI
// thread stuck in a wait cannot report by itself, and a deadlock would otherwise
// only show as the test run's time-out.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

class Watchdog {
public:
    explicit Watchdog(std::string what, std::chrono::seconds ceiling = std::chrono::seconds(20))
        : m_thread([this, what = std::move(what), ceiling] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_cv.wait_for(lock, ceiling, [this] { return m_done; })) {
                  std::fprintf(stderr, "hung: %s did not finish within %lld s\n", what.c_str(),
                               static_cast<long long>(ceiling.count()));
                  std::fflush(stderr);
                  std::_Exit(3);
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false; // guarded by m_mutex
    std::thread m_thread;
};

} // namespace testsupport
