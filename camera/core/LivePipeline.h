// The live pipeline: the grab and display threads, the five frame buffers and
// their locks, the drawing target and presenter, frame rates, the focus value,
// the still-capture handshake and the hand-off to a running recording. The camera
// manager owns one and decides when it opens, starts, stops and closes; the
// pipeline keeps its state to itself.
//
// Road of a frame: the grab thread fills the grab buffer and swaps it with the
// ready buffer under swapLock; the display thread swaps the ready buffer with the
// display buffer, decodes it into the decoded frame under decodeLock, then swaps
// the display buffer with the processing copy under processingLock. No raw frame
// is ever copied: the processing copy is the newest raw frame and may be used only
// while processingLock is held.
//
// Lock order: controlLock, then decodeLock, then rectLock or processingLock;
// swapLock is never held with another lock.
#pragma once

#include "DecodedFrame.h"
#include "FramePresenter.h"
#include "FrameRecorder.h"
#include "Oscura.h"

#include "platform/ManualResetEvent.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CCameraDevice;

class CLivePipeline {
public:
    // Frees a block from malloc/calloc, or unmaps one of `mapped` bytes.
    struct FreeBlock {
        FreeBlock() noexcept : mapped(0) {}
        explicit FreeBlock(std::size_t bytes) noexcept : mapped(bytes) {}
        void operator()(BYTE* p) const;
        std::size_t mapped;
    };
    // A zero-filled frame buffer.
    using FrameBlock = std::unique_ptr<BYTE[], FreeBlock>;
    // A zero-filled block of fresh pages: no time is spent zeroing, and memory is
    // taken only where frames are written. Null when there is no memory.
    static FrameBlock ZeroedBlock(std::size_t bytes);

    CLivePipeline();
    // Stops and joins the threads; the device they use must still exist.
    ~CLivePipeline();
    CLivePipeline(const CLivePipeline&) = delete;
    CLivePipeline& operator=(const CLivePipeline&) = delete;

    // --- control ----------------------------------------------------------------
    // Held by the owner around every sequence that opens, starts, stops or closes
    // the stream, so such sequences never interleave (recursive).
    std::unique_lock<std::recursive_mutex> Control();
    // The same without waiting (the capture thread must not wait on a caller that
    // holds the control lock while it waits for the capture to end).
    std::unique_lock<std::recursive_mutex> TryControl() { return std::unique_lock(m_controlLock, std::try_to_lock); }

    // Opens the stream: five buffers of `bytes` each (zero-filled), the frame size,
    // the preview window as drawing target and status receiver, region of interest
    // and recording off. OSCU_OK, or OSCU_NO_MEMORY with nothing allocated.
    int Open(std::size_t bytes, int width, int height, HWND preview);
    // Threads joined, buffers freed, drawing target and status receiver dropped.
    void Close();
    bool Initialised() const { return m_initialised.load() != 0; }

    // Starts the grab and display threads over `device`. sdkFrames: the device's
    // frames carry their own size, which the display thread takes per frame, and
    // the capture handshake runs. False when a thread could not start.
    bool StartThreads(CCameraDevice* device, bool sdkFrames);
    // Tells the threads to stop; false when they were not running.
    bool BeginStop();
    // Wakes the threads and waits for them to end (bounded); joins those that did.
    void FinishStop();
    // Joins threads that were told to stop.
    void JoinThreads();
    bool Running() const { return m_threadState.load() == RUN_STATE_PLAYING; }

    // The run state the main program sees: playing while the threads run and while
    // a still capture has them paused.
    std::uint8_t RunState() const { return m_runState.load(); }
    void SetRunState(std::uint8_t state) { m_runState = state; }

    // Threads stopped: grows the buffers to `bytes` when they are smaller and takes
    // the new frame size; the source rectangle becomes the whole frame unless a
    // region of interest still fits. False when the buffers could not grow.
    bool Resize(std::size_t bytes, int width, int height);

    // --- frame rates, focus, flags ------------------------------------------------
    // Counts one frame of the grab (0) or display (1) thread.
    void UpdateFrameRate(int display);
    float GrabFps() const { return m_grabFps.load(); }
    float DisplayFps() const { return m_displayFps.load(); }
    // The millisecond clock of the frame-rate counters (tests inject one); set only
    // while the threads are stopped.
    void SetTickSource(std::function<std::int64_t()> ticks);
    // Allocation of the frame buffers (tests inject failures); zero-filled blocks.
    void SetFrameAllocator(std::function<FrameBlock(std::size_t)> allocate);
    // Population variance of the luminance over region (picture rows, top first)
    // of a bottom-up 24-bit frame of frameHeight rows.
    static double CalcFocusValue(const BYTE* pixels, const RECT& region, int stride, int frameHeight);
    float LastFocusValue() const { return m_lastFocusValue.load(); }

    // A frame arrived since the last exposure change.
    bool FrameSeen() const { return m_frameSeen.load() != 0; }
    void ClearFrameSeen() { m_frameSeen = 0; }
    // Frames the still capture grabs itself re-arm no trigger notice.
    void DisarmTrigger() { m_triggerArmed = 0; }

    // --- still-capture handshake ----------------------------------------------------
    // The capture waits until the display thread has passed a frame through the
    // device's decode; after a resolution switch, until a frame arrives whose
    // resolution differs from previewResolution.
    void ArmCaptureHandshake(bool resolutionSwitched, int previewResolution);
    bool CapturePending() const { return m_capturePending.load() != 0; }

    // --- recording hand-off -----------------------------------------------------------
    // Attaches the recorder fed with every decoded frame and raises the recording
    // flag; detaching waits for a feed in progress to end.
    void StartFeeding(IFrameRecorder* recorder);
    void StopFeeding();
    bool Recording() const { return m_recording.load() != 0; }

    // --- windows ------------------------------------------------------------------------
    // The preview window; its nearest registered ancestor receives the status notices.
    void SetPreviewWindow(HWND preview);
    HWND PreviewWindow() const { return m_previewWnd.load(); }
    // The window that receives the fluorescence guide's step notices.
    void SetGuideWindow(HWND wnd) { m_guideWnd = wnd; }
    HWND GuideWindow() const { return m_guideWnd.load(); }

    // --- frames for processing ---------------------------------------------------------
    // Runs fn on the newest raw frame under processingLock; OSCU_ERROR without one
    // (and, sdkFrames, before the first frame carrying the SDK header arrived).
    int WithProcessingFrame(bool sdkFrames, const std::function<int(BYTE* frame)>& fn);
    // Decodes the newest raw frame again for display into the decoded frame and
    // hands the result to fn, under decodeLock and processingLock. OSCU_ERROR when
    // there is no frame or the decode failed or does not fit the buffers.
    int RedecodeProcessingFrame(CCameraDevice& device, const std::function<void(const DecodedFrame&)>& fn);
    // Runs fn on the newest shown frame with the shown region and the region
    // buffer, under decodeLock (the still capture crops from it); OSCU_ERROR
    // before the first shown frame.
    int WithShownFrame(const std::function<int(const LiveFrame& frame)>& fn);

    // --- display targets (DisplayTargets.cpp) -----------------------------------------
    void SetShowRect(const RECT& rect);
    RECT SourceRect() const;
    void SetDrawDC(HDC dc);
    HDC DrawDC() const;
    // Presents the newest decoded frame again; OSCU_OK also when there is none yet.
    int Redraw();
    // Sets the region of interest from a rectangle dragged over the preview window
    // (screen coordinates).
    int CropImage(const RECT* screenRect);
    int RestoreImage();
    // True while a region of interest is set; *region gets it.
    bool RegionOfInterest(RECT* region) const;
    // Maps a rectangle in the preview window's client coordinates onto the frame:
    // normalised, clamped to the frame; false when empty or the window has no width.
    bool MapPreviewArea(const RECT* clientRect, RECT* area) const;
    int ImageWidth() const { return m_imageWidth.load(); }
    int ImageHeight() const { return m_imageHeight.load(); }

    // --- observation (tests and benchmark) -----------------------------------------------
    bool HasBuffers() const;
    std::size_t BufferSize() const;
    std::size_t RegionBufferSize() const;
    int BufferAllocations() const { return m_bufferAllocations; }
    int PresentedImageAllocations() const;

private:
    bool Allocate(std::size_t bytes);
    void FreeBuffers();
    // Frees blocks on a thread of their own: unmapping the touched pages of some
    // 150 MB of frame buffers keeps the kernel busy for tens of milliseconds (a
    // sanitizer's free far longer), which the caller, the GUI thread, need not wait
    // for. One release runs at a time.
    void ReleaseLater(std::vector<FrameBlock> blocks);
    void JoinReleaser();
    std::int64_t Now() const;
    void PostStatus(WPARAM code) const;
    void GrabLoop(CCameraDevice* device);
    void DisplayLoop(CCameraDevice* device, bool sdkFrames);
    // Checks a decoded frame against the buffer it lies in (caller holds decodeLock).
    bool FitsDecodedBuffer(const DecodedFrame& frame) const;
    // The rectangles and drawing target as they stand, for one frame.
    void Target(RECT* source, RECT* show, HDC* dc) const;
    // Converts the shown part of a frame and hands it to the surface behind dc
    // (caller holds decodeLock).
    void Present(const DecodedFrame& frame, const RECT& source, const RECT& show, HDC dc);
    // Hands a decoded frame to the attached recorder (caller holds decodeLock).
    void Feed(const DecodedFrame& frame, const RECT& source);

    // Serialises open, start, stop and close.
    std::recursive_mutex m_controlLock;
    std::thread m_grabThread;    // controlLock
    std::thread m_displayThread; // controlLock
    std::thread m_releaser;      // controlLock: frees released frame buffers
    ManualResetEvent m_grabDone{true};    // set by the grab thread when it ends
    ManualResetEvent m_displayDone{true}; // set by the display thread when it ends
    std::atomic<std::uint8_t> m_threadState{RUN_STATE_STOPPED}; // atomic: written under controlLock, polled by both threads
    std::atomic<std::uint8_t> m_runState{RUN_STATE_STOPPED};    // atomic: written under controlLock
    std::atomic<int> m_initialised{0};                          // atomic: written under controlLock
    std::function<FrameBlock(std::size_t)> m_allocate;          // controlLock
    int m_bufferAllocations = 0;                                // controlLock

    // Buffers. The grab buffer belongs to the grab thread and the display buffer to
    // the display thread while they run, and to the controlling thread while they
    // are stopped; each changes hands only by the swaps named above.
    FrameBlock m_grabBuffer;
    FrameBlock m_displayBuffer;
    mutable std::mutex m_swapLock;
    std::condition_variable m_frameReady; // with swapLock: a frame was swapped in, or stop
    FrameBlock m_readyBuffer;             // swapLock
    bool m_newFrame = false;              // swapLock
    mutable std::mutex m_decodeLock;
    FrameBlock m_decodedFrame;    // decodeLock
    DecodedFrame m_lastFrame;     // decodeLock: the newest shown frame, for redrawing
    bool m_lastFrameValid = false; // decodeLock
    CFramePresenter m_presenter;  // decodeLock
    IFrameRecorder* m_recorder = nullptr; // decodeLock
    FrameBlock m_roiBuffer;           // decodeLock (written also under rectLock)
    std::size_t m_roiBufferSize = 0;  // decodeLock
    mutable std::mutex m_processingLock;
    FrameBlock m_processingCopy; // processingLock
    // Bytes of each buffer: written under decodeLock and processingLock with the
    // threads stopped, read under either.
    std::size_t m_bufferSize = 0;

    // Drawing target and rectangles: written on the caller's thread, read by the
    // display thread once per frame.
    mutable std::mutex m_rectLock;
    RECT m_showRect{};   // rectLock
    RECT m_sourceRect{}; // rectLock
    HDC m_drawDC = nullptr; // rectLock
    std::atomic<int> m_roiActive{0}; // atomic: a region of interest is set
    std::atomic<int> m_imageWidth{0};  // atomic: the controlling thread, and the display thread for SDK frames
    std::atomic<int> m_imageHeight{0}; // atomic: as imageWidth

    std::atomic<HWND> m_previewWnd{nullptr}; // atomic
    std::atomic<HWND> m_statusWnd{nullptr};  // atomic: the preview's parent, receiver of the status notices
    std::atomic<HWND> m_guideWnd{nullptr};   // atomic

    // Frame-rate windows: each counter belongs to its thread while it runs and to
    // the controlling thread while it is stopped.
    std::uint32_t m_grabFrameCount = 0;
    std::uint32_t m_displayFrameCount = 0;
    std::int64_t m_grabRateTick = 0;
    std::int64_t m_displayRateTick = 0;
    std::function<std::int64_t()> m_ticks; // set with the threads stopped
    std::atomic<float> m_grabFps{1.0f};    // atomic
    std::atomic<float> m_displayFps{1.0f}; // atomic

    std::atomic<int> m_focusBusy{0};            // atomic: the display thread measures the focus
    std::atomic<float> m_lastFocusValue{0.0f};  // atomic
    std::atomic<int> m_triggerArmed{0};         // atomic: the next flagged frame is reported
    std::atomic<int> m_frameSeen{0};            // atomic: set by the grab thread, cleared by setters
    std::atomic<int> m_capturePending{0};       // atomic: set by the capture, cleared by the display thread
    std::atomic<int> m_resolutionSwitched{0};   // atomic: set with capturePending
    std::atomic<int> m_previewResolution{0};    // atomic: set with capturePending
    std::atomic<int> m_recording{0};            // atomic: a recorder is attached (changed under decodeLock)
};

// Bytes of one row of a 24-bit device-independent bitmap (rows padded to 4 bytes).
inline int DibStride(int width) { return (width * 3 + 3) & ~3; }
