// The thumbnail list's worker threads: one lists folders, a few build thumbnails.
// They hold no state of the list: the GUI thread hands them requests and takes their
// results back when a posted event tells it some are waiting. A newer listing
// request abandons an older one; clearing the jobs drops everything not yet started.
#pragma once

#include "app/PictureFolder.h"

#include <QEvent>
#include <QImage>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

class QObject;

struct FolderListing {
    quint64 generation = 0;
    QString folder;
    std::vector<ListedFile> files; // sorted by file name
};

struct ThumbJob {
    quint64 id = 0;
    QString path;
};

struct ThumbResult {
    quint64 id = 0;
    QImage picture; // null when the file gave no thumbnail
    qint64 size = -1;
    qint64 mtime = -1;
};

// Size and modification time of a file (following links); false when it is not a
// readable plain file.
bool StatPictureFile(const QString& path, qint64& size, qint64& mtimeNs);

class CThumbnailWorkers {
public:
    // receiver gets an event of EventType() whenever a listing or results wait.
    CThumbnailWorkers(QObject* receiver, int decoders);
    ~CThumbnailWorkers();
    CThumbnailWorkers(const CThumbnailWorkers&) = delete;
    CThumbnailWorkers& operator=(const CThumbnailWorkers&) = delete;

    static QEvent::Type EventType();
    // Threads a list uses to build thumbnails on this machine.
    static int DefaultDecoderCount();

    // Stops and joins every thread (idempotent); nothing is posted afterwards.
    void Stop();

    // --- Listing ------------------------------------------------------------------
    void RequestListing(quint64 generation, const QString& folder);
    // Waits up to ms for the listing of generation and takes it; false on timeout.
    bool WaitListing(quint64 generation, int ms, FolderListing& out);
    // Takes a finished listing (any generation); false when none waits.
    bool TakeListing(FolderListing& out);

    // --- Thumbnails ---------------------------------------------------------------
    void ClearJobs();
    void AddJobs(std::vector<ThumbJob> jobs);
    // Built before anything else (a picture just added).
    void AddUrgentJob(ThumbJob job);
    // These ids are built next, in this order (the rows on screen).
    void SetVisible(const std::vector<quint64>& ids);
    std::vector<ThumbResult> TakeResults(size_t max);
    // Called on the GUI thread when the posted event is handled, before taking.
    void EventHandled();

    int PendingJobs() const;
    // Paused decoders start no new job, a paused lister no new listing (tests look
    // at the queue meanwhile, or hold a listing back).
    void SetPaused(bool paused);
    void SetListingPaused(bool paused);
    // The ids of the jobs in the order they will be built, at most max of them.
    std::vector<quint64> QueuedOrder(size_t max) const;
    // Thumbnails built since the start (tests and the benchmark count them).
    int BuildCount() const { return m_nBuilt.load(); }

private:
    void ListerLoop();
    void DecoderLoop();
    bool PopJob(ThumbJob& job); // m_jobMutex held
    void Notify();

    QObject* m_receiver;
    std::atomic<bool> m_bRun{true};
    std::atomic<bool> m_bEventPosted{false};
    std::atomic<int> m_nBuilt{0};

    // Listing; guarded by m_listMutex.
    std::mutex m_listMutex;
    std::condition_variable m_listCv;     // a request arrived (lister waits)
    std::condition_variable m_listDoneCv; // a listing finished (GUI waits)
    bool m_bListRequested = false;
    quint64 m_nListGeneration = 0;
    QString m_strListFolder;
    bool m_bListReady = false;
    bool m_bListPaused = false;
    FolderListing m_listing;
    std::atomic<quint64> m_nWantedGeneration{0}; // the lister abandons older work

    // Jobs; guarded by m_jobMutex.
    mutable std::mutex m_jobMutex;
    std::condition_variable m_jobCv;
    std::unordered_map<quint64, QString> m_pending; // id -> path, not yet started
    std::deque<quint64> m_urgent;
    std::deque<quint64> m_visible;
    std::deque<quint64> m_order;
    bool m_bPaused = false;

    // Results; guarded by m_resultMutex.
    std::mutex m_resultMutex;
    std::vector<ThumbResult> m_results;

    std::thread m_lister;
    std::vector<std::thread> m_decoders;
};
