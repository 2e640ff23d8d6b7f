/*
 * Runs folder listing and thumbnail building off the GUI thread, each as a loop that sleeps on a
 * condition variable. A listing request goes through ListerLoop and ListPictureFolder into a
 * single result slot; thumbnail jobs go from the queues through PopJob and DecoderLoop into
 * m_results. Both loops end a round with Notify, which posts at most one event until EventHandled
 * clears the flag. Listing, jobs and results have a mutex each, and m_bRun tells all loops to end.
 */
#include "ThumbnailWorkers.h"

#include "PictureNames.h"
#include "ThumbnailArt.h"

#include "engine/FileTypes.h"
#include "platform/NativeNames.h"
#include "platform/ThreadName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whole seconds are scaled up and the rest added: 2 s and 5 ns give 2000000005, so two writes
// within the same second can still differ.
qint64 MtimeNs(const struct stat& st)
{
    return static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// Closes a directory stream on every way out.
struct DirCloser {
    DIR* dir;
    ~DirCloser()
    {
        if (dir) closedir(dir);
    }
};

} // namespace

bool StatPictureFile(const QString& path, qint64& size, qint64& mtimeNs)
{
    return StatRegularFile(path, &size, &mtimeNs);
}

// Returns true for a folder without pictures, and false when it cannot be opened or stop asks to
// end; in both false cases out is left empty, never half filled. stop is asked once per directory
// entry and may be empty.
bool ListPictureFolder(const QString& folder, std::vector<ListedFile>& out, const std::function<bool()>& stop)
{
    out.clear();
    if (folder.isEmpty()) return false;
    DirCloser d{opendir(NativeFileName(folder).constData())};
    if (!d.dir) return false;
    // The descriptor belongs to the stream and goes with its closedir, so it is not closed
    // separately.
    const int fd = dirfd(d.dir);
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    // The key is the path as QDir::cleanPath gives it (the list compares by it).
    QString cleanBase = QDir::cleanPath(base);
    // cleanPath drops a trailing slash except for the root, so "/" does not become "//". A folder
    // "/p/./a" gives the path "/p/./a/x.jpg" and the key "/p/a/x.jpg".
    if (!cleanBase.endsWith(QLatin1Char('/'))) cleanBase += QLatin1Char('/');
    struct NameAndFile {
        QString name;
        ListedFile file;
    };
    std::vector<NameAndFile> found;
    while (dirent* e = readdir(d.dir)) {
        if (stop && stop()) return false;
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        // Saves the fstatat for plain folders. File systems that report no type give DT_UNKNOWN,
        // which passes here and is settled by S_ISREG below.
        if (e->d_type == DT_DIR) continue;
        const QString name = FileNameFromNative(QByteArray(e->d_name));
        if (GetImageTypeFromFileName(name) == 0 || IsProgramWorkingFile(name)) continue;
        struct stat st;
        // Links are followed; folders and devices named like pictures are skipped.
        if (fstatat(fd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
        found.push_back({name, {base + name, cleanBase + name, name, static_cast<qint64>(st.st_size), MtimeNs(st)}});
    }
    std::sort(found.begin(), found.end(), [](const NameAndFile& a, const NameAndFile& b) {
        const int c = a.name.compare(b.name, Qt::CaseInsensitive);
        // Names that differ only in case fall back to the exact comparison, so "A.jpg" comes
        // before "a.jpg" whatever order readdir gave.
        return c != 0 ? c < 0 : a.name < b.name;
    });
    out.reserve(found.size());
    for (NameAndFile& f : found) out.push_back(std::move(f.file));
    return true;
}

// ---------------------------------------------------------------------------

QEvent::Type CThumbnailWorkers::EventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

int CThumbnailWorkers::DefaultDecoderCount()
{
    // One core stays with the user interface.
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may return 0 when the count is unknown; the lower bound still gives one
    // decoder. 4 cores give 3 decoders, 16 give 4.
    return std::clamp(cores - 1, 1, 4);
}

// The receiver is not owned and has to live until Stop has joined the threads, as they post events
// to it.
CThumbnailWorkers::CThumbnailWorkers(QObject* receiver, int decoders) : m_receiver(receiver)
{
    m_lister = std::thread([this] {
        SetThreadName("thumb-list");
        ListerLoop();
    });
    for (int i = 0; i < std::max(1, decoders); ++i) m_decoders.emplace_back([this] {
            SetThreadName("thumbnails");
            DecoderLoop();
        });
}

CThumbnailWorkers::~CThumbnailWorkers()
{
    Stop();
}

void CThumbnailWorkers::Stop()
{
    // Only the first call gets past this line, so the destructor may call Stop again after an
    // explicit one.
    if (!m_bRun.exchange(false)) return;
    {
        // m_bRun changes outside the mutex. Taking the lock before notifying keeps the wake-up
        // from falling between a waiter's check of m_bRun and its going to sleep, which would
        // leave join waiting forever.
        std::lock_guard<std::mutex> lock(m_listMutex);
        m_listCv.notify_all();
        m_listDoneCv.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(m_jobMutex);
        m_jobCv.notify_all();
    }
    if (m_lister.joinable()) m_lister.join();
    for (std::thread& t : m_decoders) {
        if (t.joinable()) t.join();
    }
    m_decoders.clear();
}

void CThumbnailWorkers::Notify()
{
    if (!m_bRun.load()) return;
    // While an event is under way, further results add none; whoever handles it finds them all
    // waiting.
    if (m_bEventPosted.exchange(true)) return;
    QCoreApplication::postEvent(m_receiver, new QEvent(EventType()));
}

void CThumbnailWorkers::EventHandled()
{
    // Cleared before the results are taken: one that arrives during the taking then posts a new
    // event instead of relying on the one already used up.
    m_bEventPosted.store(false);
}

// --- Listing ---------------------------------------------------------------

void CThumbnailWorkers::RequestListing(quint64 generation, const QString& folder)
{
    std::lock_guard<std::mutex> lock(m_listMutex);
    m_bListRequested = true;
    m_nListGeneration = generation;
    m_strListFolder = folder;
    m_bListReady = false; // an older listing is of no use any more
    m_listing = FolderListing();
    m_nWantedGeneration.store(generation);
    m_listCv.notify_all();
}

bool CThumbnailWorkers::WaitListing(quint64 generation, int ms, FolderListing& out)
{
    std::unique_lock<std::mutex> lock(m_listMutex);
    const bool ready = m_listDoneCv.wait_for(lock, std::chrono::milliseconds(ms), [&] {
        return !m_bRun.load() || (m_bListReady && m_listing.generation == generation);
    });
    // The wait also ends when the workers stop, so a true result does not yet mean that the
    // listing is there.
    if (!ready || !m_bListReady || m_listing.generation != generation) return false;
    out = std::move(m_listing);
    m_listing = FolderListing();
    m_bListReady = false;
    return true;
}

bool CThumbnailWorkers::TakeListing(FolderListing& out)
{
    std::lock_guard<std::mutex> lock(m_listMutex);
    if (!m_bListReady) return false;
    out = std::move(m_listing);
    m_listing = FolderListing();
    m_bListReady = false;
    return true;
}

void CThumbnailWorkers::ListerLoop()
{
    for (;;) {
        quint64 generation = 0;
        QString folder;
        {
            std::unique_lock<std::mutex> lock(m_listMutex);
            m_listCv.wait(lock, [&] { return !m_bRun.load() || (m_bListRequested && !m_bListPaused); });
            if (!m_bRun.load()) return;
            m_bListRequested = false;
            generation = m_nListGeneration;
            folder = m_strListFolder;
        }
        // Abandoned half-way when the program closes or a newer folder is asked for.
        std::vector<ListedFile> files;
        // The return value is not used: a folder that cannot be opened is delivered as an empty
        // listing. The relaxed reads only serve to give up early; whether the listing still counts
        // is decided below under the mutex.
        ListPictureFolder(folder, files, [&] {
            return !m_bRun.load(std::memory_order_relaxed) || m_nWantedGeneration.load(std::memory_order_relaxed) != generation;
        });
        {
            std::lock_guard<std::mutex> lock(m_listMutex);
            if (!m_bRun.load()) return;
            if (m_nListGeneration != generation) continue; // superseded meanwhile
            m_listing.generation = generation;
            m_listing.folder = folder;
            m_listing.files = std::move(files);
            m_bListReady = true;
            m_listDoneCv.notify_all();
        }
        Notify();
    }
}

// --- Thumbnails -------------------------------------------------------------

void CThumbnailWorkers::ClearJobs()
{
    std::lock_guard<std::mutex> lock(m_jobMutex);
    m_pending.clear();
    m_urgent.clear();
    m_visible.clear();
    m_order.clear();
}

void CThumbnailWorkers::AddJobs(std::vector<ThumbJob> jobs)
{
    if (jobs.empty()) return;
    std::lock_guard<std::mutex> lock(m_jobMutex);
    for (ThumbJob& job : jobs) {
        m_order.push_back(job.id);
        // m_pending decides what is still to do, and the queues only give the order. An id queued
        // twice before it starts is built once, with the path given last.
        m_pending[job.id] = std::move(job.path);
    }
    m_jobCv.notify_all();
}

void CThumbnailWorkers::AddUrgentJob(ThumbJob job)
{
    std::lock_guard<std::mutex> lock(m_jobMutex);
    m_urgent.push_back(job.id);
    m_pending[job.id] = std::move(job.path);
    m_jobCv.notify_one();
}

void CThumbnailWorkers::SetVisible(const std::vector<quint64>& ids)
{
    std::lock_guard<std::mutex> lock(m_jobMutex);
    m_visible.clear();
    for (quint64 id : ids) {
        // The ids also keep their place in m_order or m_urgent, so rows scrolled out of view lose
        // only their priority. No decoder is woken, as this adds no work.
        if (m_pending.count(id)) m_visible.push_back(id);
    }
}

int CThumbnailWorkers::PendingJobs() const
{
    std::lock_guard<std::mutex> lock(m_jobMutex);
    return static_cast<int>(m_pending.size());
}

void CThumbnailWorkers::SetListingPaused(bool paused)
{
    std::lock_guard<std::mutex> lock(m_listMutex);
    m_bListPaused = paused;
    m_listCv.notify_all();
}

void CThumbnailWorkers::SetPaused(bool paused)
{
    std::lock_guard<std::mutex> lock(m_jobMutex);
    m_bPaused = paused;
    m_jobCv.notify_all();
}

// Walks the queues as PopJob does but takes nothing out, so the two have to keep the same queue
// order. With urgent {9}, visible {3, 4} and order {1, 3, 4}, all pending, the result is 9, 3, 4,
// 1.
std::vector<quint64> CThumbnailWorkers::QueuedOrder(size_t max) const
{
    std::lock_guard<std::mutex> lock(m_jobMutex);
    std::vector<quint64> ids;
    std::unordered_map<quint64, bool> seen;
    for (const std::deque<quint64>* queue : {&m_urgent, &m_visible, &m_order}) {
        for (quint64 id : *queue) {
            if (ids.size() >= max) return ids;
            if (!m_pending.count(id) || seen.count(id)) continue;
            seen[id] = true;
            ids.push_back(id);
        }
    }
    return ids;
}

bool CThumbnailWorkers::PopJob(ThumbJob& job)
{
    for (std::deque<quint64>* queue : {&m_urgent, &m_visible, &m_order}) {
        while (!queue->empty()) {
            const quint64 id = queue->front();
            queue->pop_front();
            auto it = m_pending.find(id);
            if (it == m_pending.end()) continue; // started already, or cleared
            job.id = id;
            job.path = std::move(it->second);
            // Erasing the id makes its copies in the other queues stale; they are dropped when
            // they reach the front.
            m_pending.erase(it);
            return true;
        }
    }
    return false;
}

void CThumbnailWorkers::DecoderLoop()
{
    for (;;) {
        ThumbJob job;
        {
            std::unique_lock<std::mutex> lock(m_jobMutex);
            m_jobCv.wait(lock, [&] { return !m_bRun.load() || (!m_bPaused && !m_pending.empty()); });
            if (!m_bRun.load()) return;
            if (!PopJob(job)) continue;
        }
        ThumbResult result;
        result.id = job.id;
        // The stamp is read before the decode: a file changed meanwhile looks stale
        // next time and is built again.
        StatPictureFile(job.path, result.size, result.mtime);
        QImage picture;
        // Runs with no lock held, so the other decoders and the GUI thread can go on using the
        // queues during the slow part.
        MakeThumbnail(picture, kThumbWidth, kThumbHeight, job.path);
        result.picture = std::move(picture);
        ++m_nBuilt;
        if (!m_bRun.load()) return;
        {
            std::lock_guard<std::mutex> lock(m_resultMutex);
            m_results.push_back(std::move(result));
        }
        Notify();
    }
}

std::vector<ThumbResult> CThumbnailWorkers::TakeResults(size_t max)
{
    std::vector<ThumbResult> out;
    bool more = false;
    {
        std::lock_guard<std::mutex> lock(m_resultMutex);
        if (m_results.size() <= max) {
            out.swap(m_results);
        } else {
            out.assign(std::make_move_iterator(m_results.begin()), std::make_move_iterator(m_results.begin() + static_cast<std::ptrdiff_t>(max)));
            m_results.erase(m_results.begin(), m_results.begin() + static_cast<std::ptrdiff_t>(max));
            more = true;
        }
    }
    // The rest comes with a later event, so the GUI thread is not held up by one big batch: 10
    // results with max 4 come as 4, 4 and 2. This relies on EventHandled having run first,
    // otherwise Notify posts nothing.
    if (more) Notify();
    return out;
}
