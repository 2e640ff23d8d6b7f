// The live pipeline's stream, buffers and worker threads: open and close, thread
// start and stop, the grab and display loops, frame rates, the focus value and
// the status notices.
#include "LivePipeline.h"

#include "CameraDevice.h"

#include "platform/ThreadName.h"
#include "platform/WindowInterfaces.h"
#include "platform/WindowRegistry.h"
#include "sdk/SdkFrame.h"

#include <QObject>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <system_error>

#include <sys/mman.h>

namespace {

// Longest wait for a worker thread to notice its stop flag. Devices never block a
// call for more than about 200 ms, so this is only reached by a broken device.
constexpr std::chrono::milliseconds kThreadStopWait(3000);
// Back-off after a grab that delivered nothing, and after a failed read.
constexpr std::chrono::milliseconds kIdleBackOff(1);
constexpr std::chrono::milliseconds kErrorBackOff(20);
// Frame buffers larger than this are refused as out of memory.
constexpr std::size_t kMaxFrameBuffer = std::size_t(1) << 32;
// The decode result of a frame that went through the device but is not shown.
constexpr int kDecodedNotShown = 5;

// The nearest registered ancestor of a window: the receiver of its status messages.
HWND ParentWindowOf(HWND child)
{
    MessageReceiver* receiver = FindWindowReceiver(child);
    if (!receiver || !receiver->WindowObject())
        return nullptr;
    for (QObject* p = receiver->WindowObject()->parent(); p; p = p->parent())
        if (auto* r = dynamic_cast<MessageReceiver*>(p))
            if (r->GetSafeHwnd())
                return r->GetSafeHwnd();
    return nullptr;
}

} // namespace

// Frame buffers are tens of MB. calloc zeroes them page by page once glibc serves
// blocks of that size from its heap (it does after the first one is freed), which
// stalled a resolution change for seconds; fresh anonymous pages are zero already.
// Under AddressSanitizer its allocator maps blocks this large itself and keeps
// the overflow checks, so it gets them.
CLivePipeline::FrameBlock CLivePipeline::ZeroedBlock(std::size_t bytes)
{
#if defined(__SANITIZE_ADDRESS__)
    return FrameBlock(static_cast<BYTE*>(std::calloc(bytes, 1)));
#else
    if (bytes == 0)
        return FrameBlock();
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return FrameBlock();
    return FrameBlock(static_cast<BYTE*>(p), FreeBlock{bytes});
#endif
}

void CLivePipeline::FreeBlock::operator()(BYTE* p) const
{
    if (mapped)
        munmap(p, mapped);
    else
        std::free(p);
}

CLivePipeline::CLivePipeline() = default;

CLivePipeline::~CLivePipeline()
{
    auto control = Control();
    if (BeginStop())
        FinishStop();
    JoinThreads();
    JoinReleaser();
}

std::unique_lock<std::recursive_mutex> CLivePipeline::Control()
{
    return std::unique_lock<std::recursive_mutex>(m_controlLock);
}

std::int64_t CLivePipeline::Now() const
{
    if (m_ticks)
        return m_ticks();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void CLivePipeline::SetTickSource(std::function<std::int64_t()> ticks)
{
    auto control = Control();
    m_ticks = std::move(ticks);
}

void CLivePipeline::SetFrameAllocator(std::function<FrameBlock(std::size_t)> allocate)
{
    auto control = Control();
    m_allocate = std::move(allocate);
}

// --- buffers -------------------------------------------------------------------

bool CLivePipeline::Allocate(std::size_t bytes)
{
    if (bytes == 0 || bytes > kMaxFrameBuffer)
        return false;
    FrameBlock blocks[5];
    for (auto& b : blocks) {
        b = m_allocate ? m_allocate(bytes) : ZeroedBlock(bytes);
        if (!b)
            return false; // the blocks made so far go with the array
    }
    // The new blocks take their places; the old ones, now in the array, go.
    std::swap(m_grabBuffer, blocks[0]);
    std::swap(m_displayBuffer, blocks[2]);
    {
        std::lock_guard<std::mutex> lock(m_swapLock);
        std::swap(m_readyBuffer, blocks[1]);
        m_newFrame = false;
    }
    {
        std::lock_guard<std::mutex> decode(m_decodeLock);
        std::lock_guard<std::mutex> processing(m_processingLock);
        std::swap(m_decodedFrame, blocks[3]);
        m_lastFrameValid = false;
        std::swap(m_processingCopy, blocks[4]);
        m_bufferSize = bytes;
        ++m_bufferAllocations;
    }
    ReleaseLater(std::vector<FrameBlock>(std::make_move_iterator(std::begin(blocks)),
                                         std::make_move_iterator(std::end(blocks))));
    return true;
}

void CLivePipeline::FreeBuffers()
{
    std::vector<FrameBlock> old;
    old.push_back(std::move(m_grabBuffer));
    old.push_back(std::move(m_displayBuffer));
    {
        std::lock_guard<std::mutex> lock(m_swapLock);
        old.push_back(std::move(m_readyBuffer));
        m_newFrame = false;
    }
    {
        std::lock_guard<std::mutex> decode(m_decodeLock);
        old.push_back(std::move(m_decodedFrame));
        m_lastFrameValid = false;
        old.push_back(std::move(m_roiBuffer));
        m_roiBufferSize = 0;
        std::lock_guard<std::mutex> processing(m_processingLock);
        old.push_back(std::move(m_processingCopy));
        m_bufferSize = 0;
    }
    ReleaseLater(std::move(old));
}

void CLivePipeline::ReleaseLater(std::vector<FrameBlock> blocks)
{
    // A first allocation replaces nothing: no thread, and no wait for the last release.
    blocks.erase(std::remove(blocks.begin(), blocks.end(), nullptr), blocks.end());
    if (blocks.empty())
        return;
    JoinReleaser();
    m_releaser = std::thread([blocks = std::move(blocks)]() mutable {
        SetThreadName("live-release");
        blocks.clear();
    });
}

void CLivePipeline::JoinReleaser()
{
    if (m_releaser.joinable())
        m_releaser.join();
}

bool CLivePipeline::HasBuffers() const
{
    std::lock_guard<std::mutex> decode(m_decodeLock);
    return m_decodedFrame != nullptr;
}

std::size_t CLivePipeline::BufferSize() const
{
    std::lock_guard<std::mutex> decode(m_decodeLock);
    return m_bufferSize;
}

std::size_t CLivePipeline::RegionBufferSize() const
{
    std::lock_guard<std::mutex> decode(m_decodeLock);
    return m_roiBufferSize;
}

int CLivePipeline::PresentedImageAllocations() const
{
    std::lock_guard<std::mutex> decode(m_decodeLock);
    return m_presenter.Allocations();
}

// --- stream ----------------------------------------------------------------------

int CLivePipeline::Open(std::size_t bytes, int width, int height, HWND preview)
{
    auto control = Control();
    if (!Allocate(bytes))
        return OSCU_NO_MEMORY;
    m_imageWidth = width;
    m_imageHeight = height;
    SetPreviewWindow(preview);
    RECT client{0, 0, width, height};
    VisitWindowAs<IDrawSurface>(preview, [&client](IDrawSurface& surface) { client = surface.surfaceClientRect(); });
    {
        std::lock_guard<std::mutex> rects(m_rectLock);
        m_drawDC = HdcFromHwnd(preview);
        m_showRect = client;
        m_sourceRect = RECT{0, 0, width, height};
    }
    StopFeeding();
    m_roiActive = 0;
    m_initialised = 1;
    return OSCU_OK;
}

void CLivePipeline::Close()
{
    auto control = Control();
    m_initialised = 0;
    JoinThreads();
    FreeBuffers();
    {
        std::lock_guard<std::mutex> rects(m_rectLock);
        m_drawDC = nullptr;
    }
    m_statusWnd = nullptr;
}

bool CLivePipeline::Resize(std::size_t bytes, int width, int height)
{
    auto control = Control();
    if (bytes > BufferSize() && !Allocate(bytes))
        return false;
    m_imageWidth = width;
    m_imageHeight = height;
    std::lock_guard<std::mutex> decode(m_decodeLock);
    std::lock_guard<std::mutex> rects(m_rectLock);
    const RECT& roi = m_sourceRect;
    if (!m_roiActive || roi.right > width || roi.bottom > height) {
        m_roiActive = 0;
        m_sourceRect = RECT{0, 0, width, height};
    }
    return true;
}

void CLivePipeline::SetPreviewWindow(HWND preview)
{
    m_previewWnd = preview;
    m_statusWnd = ParentWindowOf(preview);
}

// --- thread start and stop ---------------------------------------------------------

void CLivePipeline::JoinThreads()
{
    auto control = Control();
    if (m_grabThread.joinable())
        m_grabThread.join();
    if (m_displayThread.joinable())
        m_displayThread.join();
}

bool CLivePipeline::StartThreads(CCameraDevice* device, bool sdkFrames)
{
    auto control = Control();
    if (Running())
        return true;
    if (!device)
        return false;
    JoinThreads();
    m_grabDone.Reset();
    m_displayDone.Reset();
    m_grabFrameCount = m_displayFrameCount = 0;
    m_grabRateTick = m_displayRateTick = Now();
    m_threadState = RUN_STATE_PLAYING;
    try {
        m_grabThread = std::thread([this, device] {
            SetThreadName("grab");
            GrabLoop(device);
        });
        m_displayThread = std::thread([this, device, sdkFrames] {
            SetThreadName("display");
            DisplayLoop(device, sdkFrames);
        });
    } catch (const std::system_error&) {
        m_threadState = RUN_STATE_STOPPED;
        m_frameReady.notify_all();
        JoinThreads();
        m_grabDone.Set();
        m_displayDone.Set();
        return false;
    }
    return true;
}

bool CLivePipeline::BeginStop()
{
    auto control = Control();
    if (!Running())
        return false;
    m_threadState = RUN_STATE_STOPPED;
    return true;
}

void CLivePipeline::FinishStop()
{
    auto control = Control();
    {
        // A display thread between its check and its wait sees the stop after this.
        std::lock_guard<std::mutex> lock(m_swapLock);
    }
    m_frameReady.notify_all();
    const bool grabEnded = m_grabDone.Wait(kThreadStopWait);
    const bool displayEnded = m_displayDone.Wait(kThreadStopWait);
    // Threads that missed the wait are joined before anything they use goes.
    if (grabEnded && m_grabThread.joinable())
        m_grabThread.join();
    if (displayEnded && m_displayThread.joinable())
        m_displayThread.join();
}

// --- frame rates and focus -----------------------------------------------------------

void CLivePipeline::UpdateFrameRate(int display)
{
    std::uint32_t& count = display ? m_displayFrameCount : m_grabFrameCount;
    std::int64_t& start = display ? m_displayRateTick : m_grabRateTick;
    ++count;
    const std::int64_t now = Now();
    const std::int64_t elapsed = now - start;
    if (elapsed > 1000) {
        const float rate = float(count) * 1000.0f / float(elapsed);
        (display ? m_displayFps : m_grabFps) = rate;
        start = now;
        count = 0;
    }
}

double CLivePipeline::CalcFocusValue(const BYTE* pixels, const RECT& region, int stride, int frameHeight)
{
    const int width = region.right - region.left;
    const int height = region.bottom - region.top;
    if (!pixels || width <= 0 || height <= 0 || region.top < 0 || region.bottom > frameHeight)
        return 0.0;
    const double n = double(width) * double(height);
    auto rowOf = [&](int y) {
        // Picture row y of a bottom-up frame.
        return pixels + std::size_t(frameHeight - 1 - y) * std::size_t(stride) + std::size_t(region.left) * 3;
    };
    auto luminance = [](const BYTE* p) { return 0.30f * p[0] + 0.59f * p[1] + 0.11f * p[2]; };
    double sum = 0.0;
    for (int y = region.top; y < region.bottom; ++y) {
        const BYTE* p = rowOf(y);
        for (int x = 0; x < width; ++x, p += 3)
            sum += luminance(p);
    }
    const double mean = sum / n;
    double variance = 0.0;
    for (int y = region.top; y < region.bottom; ++y) {
        const BYTE* p = rowOf(y);
        for (int x = 0; x < width; ++x, p += 3) {
            const double d = double(luminance(p)) - mean;
            variance += d * d;
        }
    }
    return variance / n;
}

// --- capture handshake, recording, processing frames ---------------------------------

void CLivePipeline::ArmCaptureHandshake(bool resolutionSwitched, int previewResolution)
{
    m_resolutionSwitched = resolutionSwitched ? 1 : 0;
    m_previewResolution = previewResolution;
    m_capturePending = 1;
}

void CLivePipeline::StartFeeding(IFrameRecorder* recorder)
{
    std::lock_guard<std::mutex> decode(m_decodeLock);
    m_recorder = recorder;
    m_recording = recorder ? 1 : 0;
}

void CLivePipeline::StopFeeding()
{
    StartFeeding(nullptr);
}

void CLivePipeline::Feed(const DecodedFrame& frame, const RECT& source)
{
    if (!m_recorder)
        return;
    m_recorder->OnLiveFrame(LiveFrame{frame, source, m_roiBuffer.get(), m_roiBufferSize});
}

int CLivePipeline::WithProcessingFrame(bool sdkFrames, const std::function<int(BYTE*)>& fn)
{
    if (!Initialised())
        return OSCU_ERROR;
    std::lock_guard<std::mutex> lock(m_processingLock);
    BYTE* frame = m_processingCopy.get();
    if (!frame || m_bufferSize < static_cast<std::size_t>(SDK_FRAME_HEADER_BYTES))
        return OSCU_ERROR;
    // An SDK camera's frame starts with its header; before the first frame the
    // copy is still blank and there is nothing to measure.
    if (sdkFrames && !sdkframe::HasMagic(frame))
        return OSCU_ERROR;
    return fn(frame);
}

int CLivePipeline::RedecodeProcessingFrame(CCameraDevice& device, const std::function<void(const DecodedFrame&)>& fn)
{
    if (!Initialised())
        return OSCU_ERROR;
    std::lock_guard<std::mutex> decode(m_decodeLock);
    std::lock_guard<std::mutex> processing(m_processingLock);
    // The decode writes at least a 24-bit picture of the frame size.
    const int width = m_imageWidth, height = m_imageHeight;
    if (!m_processingCopy || !m_decodedFrame || width <= 0 || height <= 0 ||
        std::size_t(DibStride(width)) * std::size_t(height) > m_bufferSize)
        return OSCU_ERROR;
    DecodedFrame view;
    if (device.Decode(m_processingCopy.get(), m_decodedFrame.get(), width, height, 1, view) < 1 ||
        !view.Is24Bit() || !FitsDecodedBuffer(view))
        return OSCU_ERROR;
    fn(view);
    return OSCU_OK;
}

int CLivePipeline::WithShownFrame(const std::function<int(const LiveFrame&)>& fn)
{
    std::lock_guard<std::mutex> decode(m_decodeLock);
    if (!m_lastFrameValid)
        return OSCU_ERROR;
    return fn(LiveFrame{m_lastFrame, SourceRect(), m_roiBuffer.get(), m_roiBufferSize});
}

bool CLivePipeline::FitsDecodedBuffer(const DecodedFrame& frame) const
{
    const std::size_t end = frame.EndFrom(m_decodedFrame.get());
    return end > 0 && end <= m_bufferSize;
}

void CLivePipeline::PostStatus(WPARAM code) const
{
    if (HWND wnd = m_statusWnd.load())
        PostMessage(wnd, WM_CAMERA_STATUS, code, LPARAM(m_grabFps.load() * 1000.0f));
}

// --- the worker threads ----------------------------------------------------------------

void CLivePipeline::GrabLoop(CCameraDevice* device)
{
    // One error notice per run of failed reads.
    bool errorReported = false;
    while (m_threadState != RUN_STATE_STOPPED) {
        if (m_threadState != RUN_STATE_PLAYING) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        const int result = device->GrabFrame(m_grabBuffer.get());
        switch (result) {
        case GRAB_FRAME:
        case GRAB_FRAME_OTHER:
        case GRAB_FRAME_FLAGGED:
            m_frameSeen = 1;
            errorReported = false;
            UpdateFrameRate(0);
            {
                std::lock_guard<std::mutex> lock(m_swapLock);
                std::swap(m_grabBuffer, m_readyBuffer);
                m_newFrame = true;
            }
            m_frameReady.notify_one();
            if (result != GRAB_FRAME_FLAGGED)
                m_triggerArmed = 1;
            else if (m_triggerArmed.exchange(0))
                PostStatus(CAMERA_STATUS_TRIGGER);
            break;
        case GRAB_GUIDE_STEP:
        case GRAB_GUIDE_CORRECTED:
            if (m_previewWnd.load())
                PostStatus(CAMERA_STATUS_FRAME);
            if (HWND guide = m_guideWnd.load())
                PostMessage(guide, WM_CAMERA_STATUS, CAMERA_STATUS_CAPTURE_FRAME, 0);
            break;
        case GRAB_READ_ERROR:
            if (!errorReported) {
                PostStatus(CAMERA_STATUS_ERROR);
                errorReported = true;
            }
            std::this_thread::sleep_for(kErrorBackOff);
            break;
        default:
            // Nothing came: a device that does not block must not spin a core.
            std::this_thread::sleep_for(kIdleBackOff);
            break;
        }
    }
    m_grabDone.Set();
}

void CLivePipeline::DisplayLoop(CCameraDevice* device, bool sdkFrames)
{
    bool pendingSeen = false;
    while (m_threadState != RUN_STATE_STOPPED) {
        {
            std::unique_lock<std::mutex> lock(m_swapLock);
            m_frameReady.wait_for(lock, std::chrono::milliseconds(10),
                                  [&] { return m_newFrame || m_threadState == RUN_STATE_STOPPED; });
            if (m_threadState != RUN_STATE_PLAYING || !m_newFrame)
                continue;
            std::swap(m_readyBuffer, m_displayBuffer);
            m_newFrame = false;
        }

        bool roi = false;
        {
            std::lock_guard<std::mutex> decode(m_decodeLock);
            if (m_capturePending)
                pendingSeen = true;
            DecodedFrame view;
            const int result = device->Decode(m_displayBuffer.get(), m_decodedFrame.get(), m_imageWidth,
                                              m_imageHeight, 1, view);
            if (result < 1)
                continue;
            if (result == kDecodedNotShown) {
                // Decoded but not shown: the pixels of the last shown frame still stand.
                if (!m_lastFrameValid)
                    continue;
                view = m_lastFrame;
            } else if (!view.Is24Bit() || !FitsDecodedBuffer(view)) {
                continue; // a frame that cannot be drawn or does not fit the buffers is dropped
            }
            if (sdkFrames && result != kDecodedNotShown) {
                m_imageWidth = view.width;
                m_imageHeight = view.height;
                if (!m_roiActive) {
                    std::lock_guard<std::mutex> rects(m_rectLock);
                    m_sourceRect = RECT{0, 0, view.width, view.height};
                }
                // The still capture waits for a frame through the decode; after a
                // resolution switch, for one taken at another resolution.
                if (m_resolutionSwitched) {
                    if (view.resolutionIndex != m_previewResolution)
                        m_capturePending = 0;
                } else if (pendingSeen) {
                    pendingSeen = false;
                    m_capturePending = 0;
                }
            }
            {
                // The raw frame becomes the processing copy by exchange, not by copy.
                std::lock_guard<std::mutex> processing(m_processingLock);
                std::swap(m_displayBuffer, m_processingCopy);
            }
            RECT source, show;
            HDC dc;
            Target(&source, &show, &dc);
            roi = m_roiActive != 0;
            if (roi) {
                m_focusBusy = 1;
                RECT region = source;
                region.left = std::clamp(region.left, 0, view.width);
                region.right = std::clamp(region.right, region.left, view.width);
                region.top = std::clamp(region.top, 0, view.height);
                region.bottom = std::clamp(region.bottom, region.top, view.height);
                m_lastFocusValue = float(CalcFocusValue(view.pixels, region, view.stride, view.height));
                m_focusBusy = 0;
            }
            if (result != kDecodedNotShown) {
                m_lastFrame = view;
                m_lastFrameValid = true;
                Present(view, source, show, dc);
            }
            Feed(view, source);
        }

        UpdateFrameRate(1);
        if (HWND status = m_statusWnd.load()) {
            PostMessage(status, WM_CAMERA_STATUS, CAMERA_STATUS_FRAME, LPARAM(m_grabFps.load() * 1000.0f));
            if (roi)
                PostMessage(status, WM_CAMERA_FOCUS_VALUE, WPARAM(std::max(0.0f, m_lastFocusValue.load())), 0);
        }
    }
    m_displayDone.Set();
}
