// The series feeder of the File Save panel: a worker that waits for the paths the
// Capture page queues while a continuous series runs and hands them, one by one and
// in saved order, to the panel's window on the GUI thread (the thumbnail list is
// only ever touched there). It ends after the expected number of paths, when the
// capture is reported over (the queue is drained first), or on its stop flag.
#pragma once

#include "platform/WinCompat.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// Posted to the panel once per handed-over path (wParam = paths handed over so far
// in the series) and once when the feeder ends (lParam bit 0 set, wParam the same
// count). lParam >> 1 is the series number the message belongs to.
constexpr UINT WM_FEED_PROGRESS = WM_USER + 549; // 0x625

class CListFeeder {
public:
    CListFeeder() = default;
    ~CListFeeder();
    CListFeeder(const CListFeeder&) = delete;
    CListFeeder& operator=(const CListFeeder&) = delete;

    // GUI thread: ends and joins a previous feeder, then starts one for `expected`
    // paths of series `series`, reporting to `target`.
    void Start(HWND target, int expected, int series);
    // Producer (the Capture page): appends under the lock and wakes the feeder.
    void QueueSavedPath(const QString& path);
    // The capture is over: the feeder lists what is queued and ends.
    void EndSeries();
    // Ends the feeder after the paths already queued (it waits for no more).
    void SetStop();
    void StopAndJoin();
    bool IsRunning() const { return m_bFeederRunning.load() != 0; }
    int Expected() const { return m_nFeederExpected.load(); }

    // GUI thread: the oldest handed-over path and its series; false when none.
    bool TakeDelivered(QString& path, int& series);

    // lParam of a path that reached the feeder after it ended: listed, counted nowhere.
    static constexpr int kLateSeries = -1;
    static LPARAM MakeParam(int series, bool end) { return (LPARAM(series) << 1) | (end ? 1 : 0); }
    static int SeriesOf(LPARAM lParam) { return int(lParam >> 1); }
    static bool IsEnd(LPARAM lParam) { return (lParam & 1) != 0; }

private:
    void ListFeederThread(HWND target, int series);

    std::mutex m_csSavedPaths;
    std::condition_variable m_cvSavedPaths;
    std::deque<QString> m_savedPaths;                   // guarded by m_csSavedPaths
    std::deque<std::pair<int, QString>> m_delivered;    // guarded by m_csSavedPaths
    bool m_bSeriesEnded = false;                        // guarded by m_csSavedPaths
    bool m_bAccepting = false;                          // guarded by m_csSavedPaths
    HWND m_target = nullptr;                            // guarded by m_csSavedPaths
    std::atomic<int> m_bFeederRunning{0};
    std::atomic<int> m_bFeederStop{1};
    std::atomic<int> m_nFeederExpected{0};
    std::thread m_thread; // started and joined on the GUI thread only
};
