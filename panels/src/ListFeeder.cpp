/*
 * Moves saved paths from the producer to the GUI thread through two queues guarded by one mutex.
 * The worker shifts each path from the first queue to the second and posts a message that carries
 * only counters; the receiver fetches the path with TakeDelivered. Start joins any earlier worker
 * before it resets the flags.
 */
#include "ListFeeder.h"

#include "platform/ThreadName.h"
#include "platform/WindowRegistry.h"

CListFeeder::~CListFeeder()
{
    StopAndJoin();
}

void CListFeeder::Start(HWND target, int expected, int series)
{
    // The old worker drains its queue before it ends, but its delivered paths may still wait to be
    // taken, which is why each is stored with its series number.
    StopAndJoin();
    {
        std::lock_guard lock(m_csSavedPaths);
        m_bSeriesEnded = false;
        m_bAccepting = true;
        m_target = target;
    }
    m_nFeederExpected = expected;
    m_bFeederStop = 0;
    m_bFeederRunning = 1;
    m_thread = std::thread([this, target, series] {
        SetThreadName("list-feeder");
        ListFeederThread(target, series);
    });
}

void CListFeeder::QueueSavedPath(const QString& path)
{
    HWND late = nullptr;
    {
        std::lock_guard lock(m_csSavedPaths);
        if (m_bAccepting) {
            m_savedPaths.push_back(path);
        } else {
            // The feeder has just ended: the path is still listed, in order.
            m_delivered.emplace_back(kLateSeries, path);
            late = m_target;
        }
    }
    if (late) PostMessage(late, WM_FEED_PROGRESS, 0, MakeParam(kLateSeries, false));
    else m_cvSavedPaths.notify_one();
}

void CListFeeder::EndSeries()
{
    {
        std::lock_guard lock(m_csSavedPaths);
        m_bSeriesEnded = true;
    }
    m_cvSavedPaths.notify_one();
}

void CListFeeder::SetStop()
{
    {
        std::lock_guard lock(m_csSavedPaths);
        // Although atomic, the flag is set under the lock. Otherwise the worker could test it,
        // miss the notification and then sleep on.
        m_bFeederStop = 1;
    }
    m_cvSavedPaths.notify_one();
}

void CListFeeder::StopAndJoin()
{
    SetStop();
    if (m_thread.joinable()) m_thread.join();
}

bool CListFeeder::TakeDelivered(QString& path, int& series)
{
    std::lock_guard lock(m_csSavedPaths);
    if (m_delivered.empty()) return false;
    series = m_delivered.front().first;
    path = m_delivered.front().second;
    m_delivered.pop_front();
    return true;
}

void CListFeeder::ListFeederThread(HWND target, int series)
{
    const int expected = m_nFeederExpected.load();
    int processed = 0;
    std::unique_lock lock(m_csSavedPaths);
    while (processed != expected) {
        m_cvSavedPaths.wait(lock, [this] { return m_bFeederStop || m_bSeriesEnded || !m_savedPaths.empty(); });
        if (m_savedPaths.empty()) break; // stopped, or the capture ended short
        m_delivered.emplace_back(series, m_savedPaths.front());
        m_savedPaths.pop_front();
        ++processed;
        lock.unlock();
        PostMessage(target, WM_FEED_PROGRESS, WPARAM(processed), MakeParam(series, false));
        lock.lock();
    }
    // Nothing queued is left behind: a stop only ends the wait for more.
    const int listed = processed;
    while (!m_savedPaths.empty()) {
        m_delivered.emplace_back(series, m_savedPaths.front());
        m_savedPaths.pop_front();
        ++processed;
    }
    // Closed under the same lock as the last drain, so a path is either drained above or takes the
    // late route in QueueSavedPath.
    m_bAccepting = false;
    m_bFeederStop = 1;
    m_bFeederRunning = 0;
    lock.unlock();
    // With 3 expected and 5 queued, the loop reports 1 to 3, this one 4 and 5, and the end message
    // repeats 5.
    for (int p = listed + 1; p <= processed; ++p)
        PostMessage(target, WM_FEED_PROGRESS, WPARAM(p), MakeParam(series, false));
    PostMessage(target, WM_FEED_PROGRESS, WPARAM(processed), MakeParam(series, true));
}
