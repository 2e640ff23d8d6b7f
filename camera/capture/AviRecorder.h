// The AVI recorder: takes shown frames from the display thread and writes them into
// an AVI file on a writer thread of its own, so recording never slows the display.
//
// WriteFrame copies a frame into a free slot of a small pool and returns; a full
// pool drops the frame and counts it. The writer thread converts, encodes (every
// frame a key frame) and muxes, and splits uncompressed recordings into parts
// "<name>_<n>.avi" below 2 GiB each. A write error (disk full) ends the recording
// with what was written finalised and is reported through the fault handler. A stop
// request drains the pool, writes the index, closes the file and only then posts
// WM_CAPTURE_SAVED (0, CAPTURE_SAVED_RECORD_END) and signals the stop event; no step
// of it waits for the GUI thread.
#pragma once

#include "AviCodecTable.h"

#include "platform/ManualResetEvent.h"
#include "platform/WinCompat.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace oscura_avi {
class AviPartFile;
}

class CAviRecorder {
public:
    // Bytes an uncompressed part may reach.
    static constexpr std::int64_t kPartBudget = 2147483648LL;
    // Frame pool: at most this many frames, within this many bytes, at least two.
    static constexpr int kPoolFrames = 8;
    static constexpr std::int64_t kPoolBytes = 256LL * 1024 * 1024;

    CAviRecorder();
    ~CAviRecorder();
    CAviRecorder(const CAviRecorder&) = delete;
    CAviRecorder& operator=(const CAviRecorder&) = delete;

    // Frames per 1,000,000 s for the next Open. 1, or 0 for a rate that is not
    // positive (the rate stays).
    int SetRate(int rate);
    // Compressor for the next Open. A FOURCC without an encoder here records
    // uncompressed: *uncompressed (when given) becomes 1 for that, else 0. Result 1.
    int SetCodec(DWORD fourcc, int* uncompressed);

    // Finalises a recording still open, then creates `name` (an existing file is
    // replaced) for frames of width x height and starts the writer thread. 1, or 0
    // when the size is 0, the name is empty, or the file or encoder cannot be opened
    // (LastError tells why; no file is left).
    int Open(const QString& name, WORD width, WORD height);

    // Hands one frame to the writer: bottom-up rows of 3-byte BGR pixels, `stride`
    // bytes from one stored row to the next (0: width x 3). A region of a larger
    // frame is passed as its first stored row with the large frame's stride. 1 when
    // the frame was taken; 0 when nothing is open, the size differs from Open's
    // (counted as rejected) or the pool is full (counted as dropped). Never waits for
    // the writer.
    int WriteFrame(const void* pixels, int width, int height, int stride = 0);

    // Takes no more frames; the writer writes those it holds, finalises the file,
    // then posts WM_CAPTURE_SAVED (0, CAPTURE_SAVED_RECORD_END) to `notify` when
    // notify is set and notifyOnStop is 1, and signals the stop event. With no
    // recording running that happens at once. Result 1.
    int StopAsync(HWND notify, int notifyOnStop);

    // Stops without notice when still running, waits for the writer and frees the
    // pool; the file is finalised. Result 1 (0 when called on the writer thread,
    // i.e. from the fault handler, which must use StopAsync).
    int Close();

    // The stop event: set while no writer runs and once a stop has finished.
    bool WaitStopped(std::chrono::milliseconds timeout);
    bool IsOpen() const;

    // Called once on the writer thread when a write error ended the recording (the
    // file is already finalised) with the negative error code (AVERROR(ENOSPC),
    // AVERROR(EFBIG), ...). The recording takes no more frames; the handler is
    // expected to stop it (StopAsync) and tell the user.
    void SetFaultHandler(std::function<void(int error)> handler);

    // Bytes an uncompressed part may reach (tests make it small).
    void SetPartBudget(std::int64_t bytes);
    // Called on the writer thread before each frame it writes (tests hold the writer).
    void SetWriteHook(std::function<void()> hook);

    struct Statistics {
        std::int64_t written = 0;  // frames in the files, all parts
        std::int64_t dropped = 0;  // frames refused for a full pool or lost to a fault
        std::int64_t rejected = 0; // frames of another size
        int freeFrames = 0;        // slots ready for a frame now
        int poolFrames = 0;
        std::int64_t poolBytes = 0;
    };
    Statistics Stats() const;
    // The files of the recording: the first name, then each part.
    QStringList Files() const;
    // The error that ended the recording or made Open fail; 0 for none.
    int LastError() const;

private:
    struct FreeSlotMemory {
        void operator()(std::uint8_t* p) const;
    };
    struct Slot {
        std::unique_ptr<std::uint8_t[], FreeSlotMemory> pixels;
    };

    static std::uint8_t* AllocateSlot(std::int64_t bytes);
    void TouchSlots();
    void WriterLoop();
    void WriteSlot(const std::uint8_t* pixels);
    int NextPart();
    void Fault(int error);
    static void Notify(HWND notify, int notifyFlag);

    // Guards a frame hand-over against a stop request, and every member marked so.
    mutable std::mutex lock;
    std::condition_variable wake; // writer: a frame arrived or a stop was asked for
    bool isOpen = false;          // [lock] frames are taken
    int writing = 0;              // [lock] hand-overs copying into a slot right now
    bool stopRequested = false;   // [lock]
    bool writerActive = false;    // [lock] the writer has not yet finished its stop
    HWND stopNotifyWnd = nullptr; // [lock]
    int notifyOnStop = 1;         // [lock]
    ManualResetEvent stopEvent{true};

    // Owned by the controlling thread; Open hands copies to the writer.
    int rate = 10;
    DWORD codec = oscura_avi::FOURCC_DIB;
    std::int64_t partBudget = kPartBudget;

    // Set by Open before the writer starts, fixed until Close.
    QString aviName;
    WORD width = 0;
    WORD height = 0;
    const oscura_avi::AviCodec* codecEntry = nullptr;
    int recordRate = 10;
    std::int64_t framesPerPart = 0; // uncompressed recordings only
    std::vector<Slot> pool;
    std::int64_t slotBytes = 0;
    int poolFrames = 0; // [lock] pool.size() for Stats from any thread

    // Pool bookkeeping, [lock]: indexes into pool.
    std::vector<int> freeSlots;
    std::vector<int> readySlots; // ring of readyCount from readyHead
    int readyHead = 0;
    int readyCount = 0;

    // Writer thread only.
    std::unique_ptr<oscura_avi::AviPartFile> part;
    int partNumber = 0;
    bool faulted = false;
    std::atomic<int> frameIndex{0}; // next frame of the current part
    std::int64_t framesInEarlierParts = 0;

    std::thread writer;
    std::thread toucher; // first touch of the pool's slots, off the display thread
    std::atomic<bool> touchRun{false};
    std::function<void(int)> faultHandler; // [lock]
    std::function<void()> writeHook;       // [lock]
    QStringList files;                     // [lock]
    int lastError = 0;                     // [lock]
    std::atomic<std::int64_t> written{0};
    std::atomic<std::int64_t> dropped{0};
    std::atomic<std::int64_t> rejected{0};
};
