// Internal state of the live pipeline: the worker threads and their events, the
// drawing target, the images handed to the drawing surface and the temperature
// thread. Only the pipeline's own sources include this header.
#pragma once

#include "CameraManager.h"

#include "platform/ManualResetEvent.h"

#include <QImage>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

// Where the pixels of a decoded frame lie: rows stored bottom-up, 3 bytes a pixel.
struct DecodedFrameView {
    const BYTE* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// Turns the shown part of a decoded frame into the image presented to a surface:
// crop to the source rectangle, turn the bottom-up rows the right way up, scale
// to the destination size (nearest sample, as the old stretch drawing did). The
// tables are rebuilt only when the geometry changes, and the images are reused as
// soon as the surface has let go of them, so the steady state allocates nothing.
class CFramePresenter {
public:
    // Writes the picture into a free image and returns it (null when the source or
    // destination is empty).
    const QImage* Convert(const DecodedFrameView& frame, const RECT& source, int destWidth, int destHeight);
    // Number of images allocated so far (benchmark and tests).
    int allocations = 0;

private:
    QImage* FreeImage(int width, int height);
    void BuildTables(const RECT& source, int frameHeight, int stride, int destWidth, int destHeight);

    std::array<QImage, 3> m_images;
    std::vector<std::uint32_t> m_columnOffsets;
    std::vector<std::uint32_t> m_rowOffsets;
    RECT m_tableSource{};
    int m_tableFrameHeight = -1;
    int m_tableStride = -1;
    int m_tableDestWidth = -1;
    int m_tableDestHeight = -1;
};

struct LivePipelineState {
    explicit LivePipelineState() = default;

    // Start and stop of the live threads, Init, UnInit and teardown are serialised.
    std::recursive_mutex controlLock;
    std::thread grabThread;
    std::thread displayThread;
    ManualResetEvent grabDoneEvent{true};
    ManualResetEvent displayDoneEvent{true};
    // Wakes the display thread when the grab thread has swapped a frame in.
    std::condition_variable frameReady;

    // Drawing target and rectangles: written on the caller's thread, read by the
    // display thread once per frame. sourceRect also changes under decodeLock.
    std::mutex rectLock;
    RECT showRect{};
    RECT sourceRect{};
    HDC drawDC = nullptr;
    // The parent of the preview window: receiver of the status messages.
    std::atomic<HWND> statusWnd{nullptr};

    // The newest decoded frame (under decodeLock), for redrawing it.
    DecodedFrameView lastFrame;
    bool lastFrameValid = false;
    CFramePresenter presenter;

    // Frame-rate windows; each counter belongs to one thread.
    std::uint32_t grabFrameCount = 0;
    std::uint32_t displayFrameCount = 0;
    std::int64_t grabRateTick = 0;
    std::int64_t displayRateTick = 0;
    std::function<std::int64_t()> ticks;
    std::function<CCameraManager::FrameBlock(std::size_t)> allocate;
    // Number of frame-buffer sets allocated (a second Init must not add one).
    int bufferAllocations = 0;

    // Still capture (the capture thread sets it when it ends).
    ManualResetEvent captureDoneEvent{true};

    // Temperature thread.
    std::thread temperatureThread;
    std::mutex temperatureWaitLock;
    std::condition_variable temperatureWake;
    std::atomic<bool> temperatureRun{false};

    std::int64_t Now() const;
    // The rectangles and drawing target as they stand, for one frame.
    void Target(RECT* source, RECT* show, HDC* dc)
    {
        std::lock_guard<std::mutex> lock(rectLock);
        *source = sourceRect;
        *show = showRect;
        *dc = drawDC;
    }
};

// The pipeline's steps that reach the manager's private state.
struct LivePipelineOps {
    // Allocates the five frame buffers of `bytes` each; all or nothing.
    static bool Allocate(CCameraManager& m, std::size_t bytes);
    static void FreeBuffers(CCameraManager& m);
    // Joins worker threads that were told to stop (they end within a device call).
    static void JoinLiveThreads(LivePipelineState& s);
    // Threads joined, buffers freed, the device's stream closed; the device's result.
    static int TearDown(CCameraManager& m);
    // Ends a running still capture; false when it did not end within the timeout.
    static bool WaitForCapture(CCameraManager& m, std::chrono::milliseconds timeout);
    static void PostStatus(CCameraManager& m, WPARAM code);
    static void GrabLoop(CCameraManager& m, CCameraDevice* device);
    static void DisplayLoop(CCameraManager& m, CCameraDevice* device);
    static bool ReadFrameGeometry(CCameraManager& m, int decodeResult, DecodedFrameView& view);
    // Converts the shown part of a frame and hands it to the surface behind dc
    // (caller holds decodeLock).
    static void Present(CCameraManager& m, const DecodedFrameView& frame, const RECT& source, const RECT& show,
                        HDC dc);
    static LivePipelineState& State(CCameraManager& m) { return *m.m_live; }
    static CCameraDevice* Device(CCameraManager& m) { return m.m_device.get(); }
};

// Bytes of one row of a 24-bit device-independent bitmap (rows padded to 4 bytes).
inline int DibStride(int width) { return (width * 3 + 3) & ~3; }
