// The recorder's pool, writer thread, parts and stop path. The display thread only
// ever copies a frame into a free slot under a short lock; everything slow happens
// on the writer thread.
#include "AviRecorder.h"

#include "AviPartFile.h"
#include "Oscura.h"

#include "platform/ThreadName.h"
#include "platform/WindowRegistry.h"

extern "C" {
#include <libavutil/error.h>
}

#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace {

// "<name without .avi>_<n>.avi"
QString PartName(const QString& first, int number)
{
    QString stem = first;
    // The suffix check ignores case, so "clip.AVI" with number 2 becomes "clip_2.avi"; a name
    // without the suffix keeps its whole text as the stem.
    if (stem.endsWith(QLatin1String(".avi"), Qt::CaseInsensitive)) stem.chop(4);
    return QStringLiteral("%1_%2.avi").arg(stem).arg(number);
}

// Part numbers tried before the recording gives up finding a free name.
constexpr int kMaxPartNumber = 100000;
constexpr std::size_t kHugePage = 2 * 1024 * 1024;

} // namespace

CAviRecorder::CAviRecorder() = default;

CAviRecorder::~CAviRecorder()
{
    Close();
}

int CAviRecorder::SetRate(int newRate)
{
    if (newRate <= 0) return 0;
    rate = newRate;
    return 1;
}

int CAviRecorder::SetCodec(DWORD fourcc, int* uncompressed)
{
    // Stores the FOURCC of the entry the request resolved to, not the requested one.
    codec = oscura_avi::ResolveAviCodec(fourcc, uncompressed).fourcc;
    return 1;
}

int CAviRecorder::Open(const QString& name, WORD newWidth, WORD newHeight)
{
    // Joins the threads of an earlier recording first; the members set below without the lock rely
    // on no thread using them.
    Close();
    frameIndex = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        lastError = 0;
        files.clear();
    }
    if (newWidth == 0 || newHeight == 0 || name.isEmpty()) {
        std::lock_guard<std::mutex> guard(lock);
        lastError = AVERROR(EINVAL);
        return 0;
    }

    const oscura_avi::AviCodec& entry = oscura_avi::ResolveAviCodec(codec);
    auto first = std::make_unique<oscura_avi::AviPartFile>();
    const int opened = first->Open(name, entry, newWidth, newHeight, rate, false);
    if (opened < 0) {
        std::lock_guard<std::mutex> guard(lock);
        lastError = opened;
        return 0;
    }

    const std::int64_t frameBytes = static_cast<std::int64_t>(newWidth) * newHeight * 3;
    // A 1920 x 1080 frame takes 6,220,800 bytes, so 43 would fit and the cap makes it 8. At 8000 x
    // 6000 only one fits, and the minimum of 2 wins over the byte limit.
    const int count = static_cast<int>(std::clamp<std::int64_t>(kPoolBytes / frameBytes, 2, kPoolFrames));
    try {
        pool.clear();
        pool.resize(count);
        for (Slot& slot : pool) {
            slot.pixels.reset(AllocateSlot(frameBytes));
            if (!slot.pixels) throw std::bad_alloc();
        }
        // A slot's first touch costs page faults, which must not land on the display
        // thread: the first slot is touched here, the others by a helper thread that
        // hands each over when it is ready.
        std::memset(pool[0].pixels.get(), 0, static_cast<std::size_t>(frameBytes));
        freeSlots.clear();
        // Room for every index up front: the later push_back calls under the lock never have to
        // allocate.
        freeSlots.reserve(count);
        freeSlots.push_back(0);
        readySlots.assign(count, -1);
    } catch (const std::bad_alloc&) {
        pool.clear();
        // Finishing may be what gives the file its name, so the remove has to come after it.
        first->Finish();
        QFile::remove(name);
        std::lock_guard<std::mutex> guard(lock);
        lastError = AVERROR(ENOMEM);
        return 0;
    }

    aviName = name;
    width = newWidth;
    height = newHeight;
    codecEntry = &entry;
    // Later parts are opened with this copy, so a SetRate during the recording cannot change their
    // rate.
    recordRate = rate;
    // 0 turns splitting off in WriteSlot.
    framesPerPart = entry.uncompressed ? oscura_avi::FramesPerPart(partBudget, newWidth, newHeight) : 0;
    readyHead = readyCount = 0;
    part = std::move(first);
    partNumber = 0;
    faulted = false;
    framesInEarlierParts = 0;
    written = 0;
    dropped = 0;
    rejected = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        files.append(name);
        poolFrames = count;
        slotBytes = frameBytes;
        isOpen = true;
        writing = 0;
        stopRequested = false;
        // Set before the thread exists, so a StopAsync arriving right away leaves the notice to
        // the writer instead of reporting the stop at once.
        writerActive = true;
        stopNotifyWnd = nullptr;
    }
    // Must precede the start of the writer: a later reset could wipe out the signal of a writer
    // that has already stopped.
    stopEvent.Reset();
    touchRun = true;
    toucher = std::thread([this] {
        SetThreadName("record-touch");
        TouchSlots();
    });
    writer = std::thread([this] {
        SetThreadName("record");
        WriterLoop();
    });
    return 1;
}

// Works in two short locked steps with the copy between them: the first claims a slot, the second
// queues it for WriterLoop.
int CAviRecorder::WriteFrame(const void* pixels, int frameWidth, int frameHeight, int stride)
{
    if (pixels == nullptr) return 0;
    const int rowBytes = frameWidth * 3;
    if (stride == 0) stride = rowBytes;
    int slot = -1;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!isOpen) return 0;
        // A stride shorter than a row, negative ones included, counts as rejected too: 640 pixels
        // need at least 1920 bytes.
        if (frameWidth != width || frameHeight != height || stride < rowBytes) {
            ++rejected;
            return 0;
        }
        if (freeSlots.empty()) {
            ++dropped;
            return 0;
        }
        slot = freeSlots.back();
        freeSlots.pop_back();
        // Keeps the writer from ending on a stop request while this copy is under way.
        ++writing;
    }

    // The slot is ours alone until it is queued; copy without the lock.
    std::uint8_t* out = pool[slot].pixels.get();
    const auto* in = static_cast<const std::uint8_t*>(pixels);
    if (stride == rowBytes) {
        std::memcpy(out, in, static_cast<std::size_t>(rowBytes) * frameHeight);
    } else {
        // The slot is always stored without gaps. For a 640-pixel region of a 1920-pixel frame,
        // row 2 is read at byte 11520 and stored at byte 3840.
        for (int y = 0; y < frameHeight; ++y)
            std::memcpy(out + static_cast<std::ptrdiff_t>(y) * rowBytes, in + static_cast<std::ptrdiff_t>(y) * stride,
                        rowBytes);
    }

    {
        std::lock_guard<std::mutex> guard(lock);
        // Appends at the tail of the ring: with 8 slots, head 6 and 3 queued, the index goes to (6
        // + 3) % 8 = 1. The ring cannot overflow, since it has one place per slot and a slot is
        // queued once at most.
        readySlots[(readyHead + readyCount) % static_cast<int>(readySlots.size())] = slot;
        ++readyCount;
        // Belongs under the same lock as the queueing. Were it lowered earlier, a stopping writer
        // could see no copy and no queued frame, and end without this one.
        --writing;
    }
    wake.notify_one();
    return 1;
}

int CAviRecorder::StopAsync(HWND notify, int notifyFlag)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        isOpen = false;
        // The writer clears this flag under the same lock in which it picks up the window, so a
        // stop is reported either by the writer or below, not by both. A second call while the
        // writer is still active replaces the window and flag of the first.
        if (writerActive) {
            // The writer posts once it has finished the file.
            stopNotifyWnd = notify;
            notifyOnStop = notifyFlag;
            stopRequested = true;
            wake.notify_one();
            return 1;
        }
    }
    Notify(notify, notifyFlag);
    stopEvent.Set();
    return 1;
}

int CAviRecorder::Close()
{
    // A thread cannot join itself.
    if (writer.joinable() && writer.get_id() == std::this_thread::get_id()) return 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        isOpen = false;
        stopRequested = true;
    }
    wake.notify_one();
    touchRun = false;
    if (toucher.joinable()) toucher.join();
    // Returns only after the writer has written the queued frames and finished the file; the part
    // and the pool may be freed only then.
    if (writer.joinable()) writer.join();
    part.reset();
    pool.clear();
    {
        std::lock_guard<std::mutex> guard(lock);
        freeSlots.clear();
        readySlots.clear();
        readyHead = readyCount = 0;
    }
    frameIndex = 0;
    return 1;
}

bool CAviRecorder::WaitStopped(std::chrono::milliseconds timeout)
{
    return stopEvent.Wait(timeout);
}

bool CAviRecorder::IsOpen() const
{
    std::lock_guard<std::mutex> guard(lock);
    return isOpen;
}

void CAviRecorder::SetFaultHandler(std::function<void(int)> handler)
{
    std::lock_guard<std::mutex> guard(lock);
    faultHandler = std::move(handler);
}

void CAviRecorder::SetPartBudget(std::int64_t bytes)
{
    partBudget = bytes > 0 ? bytes : kPartBudget;
}

void CAviRecorder::SetWriteHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> guard(lock);
    writeHook = std::move(hook);
}

CAviRecorder::Statistics CAviRecorder::Stats() const
{
    Statistics s;
    // The counters are read one by one outside the lock, so while recording they need not match
    // each other or the slot numbers exactly.
    s.written = written;
    s.dropped = dropped;
    s.rejected = rejected;
    std::lock_guard<std::mutex> guard(lock);
    s.freeFrames = static_cast<int>(freeSlots.size());
    s.poolFrames = poolFrames;
    s.poolBytes = poolFrames * slotBytes;
    return s;
}

QStringList CAviRecorder::Files() const
{
    std::lock_guard<std::mutex> guard(lock);
    return files;
}

int CAviRecorder::LastError() const
{
    std::lock_guard<std::mutex> guard(lock);
    return lastError;
}

void CAviRecorder::FreeSlotMemory::operator()(std::uint8_t* p) const
{
    std::free(p);
}

std::uint8_t* CAviRecorder::AllocateSlot(std::int64_t bytes)
{
    // Huge pages where the system offers them: far fewer faults on the first touch.
    const std::size_t size = (static_cast<std::size_t>(bytes) + kHugePage - 1) / kHugePage * kHugePage;
    void* memory = std::aligned_alloc(kHugePage, size);
    // Only a hint; when it is refused the slot works with ordinary pages, so the result is not
    // checked.
    if (memory != nullptr) madvise(memory, size, MADV_HUGEPAGE);
    return static_cast<std::uint8_t*>(memory);
}

void CAviRecorder::TouchSlots()
{
    // Slot 0 was touched by Open. The others join the free list one at a time, so the pool starts
    // with one usable slot and grows; clearing touchRun ends the loop after the current slot.
    for (std::size_t i = 1; i < pool.size() && touchRun; ++i) {
        std::memset(pool[i].pixels.get(), 0, static_cast<std::size_t>(slotBytes));
        std::lock_guard<std::mutex> guard(lock);
        freeSlots.push_back(static_cast<int>(i));
    }
}

void CAviRecorder::WriterLoop()
{
    for (;;) {
        int slot = -1;
        std::function<void()> hook;
        {
            std::unique_lock<std::mutex> guard(lock);
            // Queued frames count as work even after a stop request, so they are written before
            // the loop ends.
            const auto work = [this] { return readyCount > 0 || (stopRequested && writing == 0); };
            wake.wait(guard, work);
            if (readyCount == 0) break;
            slot = readySlots[readyHead];
            readyHead = (readyHead + 1) % static_cast<int>(readySlots.size());
            --readyCount;
            // Copied so that it runs without the lock and may block without holding up WriteFrame.
            hook = writeHook;
        }
        if (hook) hook();
        // After a fault the loop keeps running until a stop is asked for, emptying the queue and
        // handing the slots back.
        if (faulted)
            ++dropped;
        else
            WriteSlot(pool[slot].pixels.get());
        std::lock_guard<std::mutex> guard(lock);
        freeSlots.push_back(slot);
    }

    if (!faulted && part) {
        const int finished = part->Finish();
        written = framesInEarlierParts + part->Frames();
        // An error this late is only kept for LastError; the fault handler is not called for it.
        if (finished < 0) {
            std::lock_guard<std::mutex> guard(lock);
            lastError = finished;
        }
    }

    HWND notify = nullptr;
    int notifyFlag = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        notify = stopNotifyWnd;
        notifyFlag = notifyOnStop;
        writerActive = false;
    }
    Notify(notify, notifyFlag);
    stopEvent.Set();
}

void CAviRecorder::WriteSlot(const std::uint8_t* pixels)
{
    // Checked before the write, so a new part is made only when there is a frame for it: with a
    // limit of 100, the 101st frame opens it.
    if (framesPerPart > 0 && part->Frames() >= framesPerPart) {
        const int next = NextPart();
        if (next < 0) return Fault(next);
    }
    const int result = part->Write(pixels);
    written = framesInEarlierParts + part->Frames();
    if (result < 0) return Fault(result);
    ++frameIndex;
}

int CAviRecorder::NextPart()
{
    const int finished = part->Finish();
    // Added up before the loop below opens the next file with the same object.
    framesInEarlierParts += part->Frames();
    written = framesInEarlierParts;
    if (finished < 0) return finished;
    // A part never replaces a file: taken numbers are skipped.
    for (int number = partNumber + 1; number <= kMaxPartNumber; ++number) {
        const QString name = PartName(aviName, number);
        const int opened = part->Open(name, *codecEntry, width, height, recordRate, true);
        // If "clip_1.avi" is already there, the recording goes on in "clip_2.avi".
        if (opened == AVERROR(EEXIST)) continue;
        if (opened < 0) return opened;
        partNumber = number;
        frameIndex = 0;
        std::lock_guard<std::mutex> guard(lock);
        files.append(name);
        return 0;
    }
    return AVERROR(EEXIST);
}

void CAviRecorder::Fault(int error)
{
    // What was written stays a complete file.
    if (part->IsOpen()) {
        // The result is ignored: the error that caused the fault is the one to report.
        part->Finish();
        written = framesInEarlierParts + part->Frames();
    }
    faulted = true;
    std::function<void(int)> handler;
    {
        std::lock_guard<std::mutex> guard(lock);
        isOpen = false;
        lastError = error;
        handler = faultHandler;
    }
    // Called without the lock, because the StopAsync expected from the handler takes it.
    if (handler) handler(error);
}

void CAviRecorder::Notify(HWND notify, int notifyFlag)
{
    if (notify != nullptr && notifyFlag == 1) PostMessage(notify, WM_CAPTURE_SAVED, 0, CAPTURE_SAVED_RECORD_END);
}
