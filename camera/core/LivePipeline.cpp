// The live frame pipeline: stream set-up and teardown, the grab and display
// threads, frame rates, the focus value and the status messages.
#include "LivePipeline.h"

#include "platform/WindowInterfaces.h"
#include "platform/WindowRegistry.h"
#include "sdk/SdkFrame.h"

#include <QObject>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

namespace {

// Longest wait for a worker thread to notice its stop flag. Devices never block a
// call for more than about 200 ms, so this is only reached by a broken device.
constexpr std::chrono::milliseconds kThreadStopWait(3000);
// Back-off after a grab that delivered nothing, and after a failed read.
constexpr std::chrono::milliseconds kIdleBackOff(1);
constexpr std::chrono::milliseconds kErrorBackOff(20);
// Frame buffers larger than this are refused as out of memory.
constexpr std::size_t kMaxFrameBuffer = std::size_t(1) << 32;

int AcceptStatus(int) { return 1; }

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

CCameraManager::FrameBlock ZeroedBlock(std::size_t bytes)
{
    // calloc hands out fresh zero pages without touching them, so a buffer sized
    // for the largest resolution costs memory only where frames are written.
    return CCameraManager::FrameBlock(static_cast<BYTE*>(std::calloc(bytes, 1)));
}

} // namespace

void CCameraManager::FreeBlock::operator()(BYTE* p) const
{
    std::free(p);
}

std::shared_ptr<LivePipelineState> CCameraManager::MakeLivePipelineState()
{
    return std::make_shared<LivePipelineState>();
}

std::int64_t LivePipelineState::Now() const
{
    if (ticks)
        return ticks();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void CCameraManager::SetTickSource(std::function<std::int64_t()> ticks)
{
    m_live->ticks = std::move(ticks);
}

void CCameraManager::SetFrameAllocator(std::function<FrameBlock(std::size_t)> allocate)
{
    m_live->allocate = std::move(allocate);
}

// --- helpers with access to the manager ------------------------------------

namespace {

// Bytes of each frame buffer for the open device, 0 when it cannot be sized.
std::size_t FrameBufferBytes(int cameraType, bool sdkDevice, const CameraInfo& info, CCameraDevice& device,
                             int width, int height)
{
    if (sdkDevice) {
        // A decoded SDK frame (header, pixels up to 16-bit colour, histograms)
        // needs up to three times the SDK's raw buffer; every model gets that room.
        int raw = 0;
        device.GetBufferSize(&raw);
        return raw > 0 ? std::size_t(raw) * 3 : 0;
    }
    switch (cameraType) {
    case CAMERA_TYPE_DRIVER_7:
    case CAMERA_TYPE_DRIVER_8:
        return 8355840;
    case CAMERA_TYPE_DRIVER_9:
        return 30246720;
    case CAMERA_TYPE_DRIVER_11:
        return 31887360;
    case CAMERA_TYPE_DRIVER_12:
        return 7987200;
    case CAMERA_TYPE_DRIVER_13:
        return 75497472;
    default:
        break;
    }
    if (width <= 0 || height <= 0)
        return 0;
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    return pixels * (info.hasDataWide16 ? 6 : 3) + 512;
}

} // namespace

bool LivePipelineOps::Allocate(CCameraManager& m, std::size_t bytes)
{
    if (bytes == 0 || bytes > kMaxFrameBuffer)
        return false;
    auto& alloc = m.m_live->allocate;
    CCameraManager::FrameBlock blocks[5];
    for (auto& b : blocks) {
        b = alloc ? alloc(bytes) : ZeroedBlock(bytes);
        if (!b)
            return false; // the blocks made so far go with the array
    }
    m.grabBuffer = std::move(blocks[0]);
    m.readyBuffer = std::move(blocks[1]);
    m.displayBuffer = std::move(blocks[2]);
    {
        std::lock_guard<std::mutex> lock(m.decodeLock);
        m.decodedFrame = std::move(blocks[3]);
        m.m_live->lastFrameValid = false;
    }
    {
        std::lock_guard<std::mutex> lock(m.processingLock);
        m.processingCopy = std::move(blocks[4]);
    }
    m.bufferSize = bytes;
    ++m.m_live->bufferAllocations;
    return true;
}

void LivePipelineOps::FreeBuffers(CCameraManager& m)
{
    m.grabBuffer.reset();
    m.readyBuffer.reset();
    m.displayBuffer.reset();
    {
        std::lock_guard<std::mutex> lock(m.decodeLock);
        m.decodedFrame.reset();
        m.m_live->lastFrameValid = false;
        std::lock_guard<std::mutex> rects(m.m_live->rectLock);
        m.roiBuffer.reset();
        m.roiBufferSize = 0;
    }
    {
        std::lock_guard<std::mutex> lock(m.processingLock);
        m.processingCopy.reset();
    }
    m.bufferSize = 0;
    m.newFrame = 0;
}

// Joins worker threads that were told to stop (they end within a device call).
void LivePipelineOps::JoinLiveThreads(LivePipelineState& s)
{
    if (s.grabThread.joinable())
        s.grabThread.join();
    if (s.displayThread.joinable())
        s.displayThread.join();
}

// Threads stopped and joined, buffers freed, the device's stream closed.
int LivePipelineOps::TearDown(CCameraManager& m)
{
    JoinLiveThreads(*m.m_live);
    FreeBuffers(m);
    {
        std::lock_guard<std::mutex> rects(m.m_live->rectLock);
        m.m_live->drawDC = nullptr;
    }
    m.m_live->statusWnd = nullptr;
    return m.m_device ? m.m_device->UnInit() : OSCU_OK;
}

// A still capture must be over before the stream goes.
bool LivePipelineOps::WaitForCapture(CCameraManager& m, std::chrono::milliseconds timeout)
{
    m.mgr.capturing = 0;
    return m.m_live->captureDoneEvent.Wait(timeout);
}

void LivePipelineOps::PostStatus(CCameraManager& m, WPARAM code)
{
    if (HWND wnd = m.m_live->statusWnd.load())
        PostMessage(wnd, WM_CAMERA_STATUS, code, LPARAM(m.grabFps.load() * 1000.0f));
}

// --- OscuraInit / OscuraUnInit ----------------------------------------------

int CCameraManager::Init(int resolutionIndex, HWND preview, HWND displayWnd, int mode)
{
    LivePipelineState& s = *m_live;
    std::lock_guard<std::recursive_mutex> control(s.controlLock);
    if (!m_device)
        return OSCU_ERROR;
    if (m_device->Init(&AcceptStatus, resolutionIndex, displayWnd, displayWnd, mode) != 1)
        return OSCU_ERROR;
    m_device->GetParameterInfo(&savedInfo);
    if (!savedInfo.hasFluorescence)
        mgr.capture.fluorescenceType = FLUO_CAPTURE_NONE;
    previewWnd = preview;
    s.statusWnd = ParentWindowOf(preview);

    // Initialised already: the buffers and threads stay as they are; threads that
    // were stopped in between start again.
    if (initialised) {
        if (threadState == RUN_STATE_STOPPED)
            StartThreads();
        return OSCU_OK;
    }
    if (threadState != RUN_STATE_STOPPED)
        return OSCU_OK;

    int width = 0, height = 0;
    m_device->GetImageSize(&width, &height);
    imageWidth = width;
    imageHeight = height;
    const std::size_t bytes =
        FrameBufferBytes(mgr.cameraType, mgr.isSdkDevice != 0, savedInfo, *m_device, width, height);
    newFrame = 0;
    if (!LivePipelineOps::Allocate(*this, bytes))
        return OSCU_NO_MEMORY;

    RECT client{0, 0, width, height};
    VisitWindowAs<IDrawSurface>(preview, [&client](IDrawSurface& surface) { client = surface.surfaceClientRect(); });
    {
        std::lock_guard<std::mutex> rects(s.rectLock);
        s.drawDC = HdcFromHwnd(preview);
        s.showRect = client;
        s.sourceRect = RECT{0, 0, width, height};
    }
    recording = 0;
    roiActive = 0;
    initialised = 1;
    StartThreads();
    return OSCU_OK;
}

int CCameraManager::UnInit()
{
    LivePipelineState& s = *m_live;
    std::lock_guard<std::recursive_mutex> control(s.controlLock);
    if (!m_device)
        return OSCU_ERROR;
    if (!initialised)
        return OSCU_OK;
    // A still capture that does not end in time makes the caller try again.
    if (!LivePipelineOps::WaitForCapture(*this, std::chrono::milliseconds(2000)))
        return OSCU_BUSY;
    initialised = 0;
    TransformGainExposure(0);
    if (threadState == RUN_STATE_PLAYING)
        StopThreads(0);
    threadState = RUN_STATE_STOPPED;
    mgr.runState = RUN_STATE_STOPPED;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return LivePipelineOps::TearDown(*this);
}

// Camera change and shutdown: threads stopped, stream torn down; `initialised`
// was cleared by the caller.
void CCameraManager::StopStream()
{
    LivePipelineState& s = *m_live;
    std::lock_guard<std::recursive_mutex> control(s.controlLock);
    // A still capture uses the buffers and the device: it ends first.
    while (!LivePipelineOps::WaitForCapture(*this, std::chrono::milliseconds(1000))) {
    }
    if (threadState == RUN_STATE_PLAYING)
        StopThreads(0);
    threadState = RUN_STATE_STOPPED;
    mgr.runState = RUN_STATE_STOPPED;
    LivePipelineOps::TearDown(*this);
}

// --- thread start and stop ---------------------------------------------------

int CCameraManager::StartThreads()
{
    LivePipelineState& s = *m_live;
    std::lock_guard<std::recursive_mutex> control(s.controlLock);
    if (!initialised || !m_device)
        return OSCU_ERROR;
    if (threadState == RUN_STATE_PLAYING)
        return OSCU_OK;
    LivePipelineOps::JoinLiveThreads(s);

    s.grabDoneEvent.Reset();
    s.displayDoneEvent.Reset();
    s.grabFrameCount = s.displayFrameCount = 0;
    s.grabRateTick = s.displayRateTick = s.Now();
    threadState = RUN_STATE_PLAYING;
    mgr.runState = RUN_STATE_PLAYING;
    if (!savedInfo.isColor) {
        mgr.showChannel = SHOW_CHANNEL_ALL;
        m_device->SetShowChannel(SHOW_CHANNEL_ALL);
    }
    CCameraDevice* device = m_device.get();
    try {
        s.grabThread = std::thread([this, device] { LivePipelineOps::GrabLoop(*this, device); });
        s.displayThread = std::thread([this, device] { LivePipelineOps::DisplayLoop(*this, device); });
    } catch (const std::system_error&) {
        threadState = RUN_STATE_STOPPED;
        mgr.runState = RUN_STATE_STOPPED;
        s.frameReady.notify_all();
        LivePipelineOps::JoinLiveThreads(s);
        s.grabDoneEvent.Set();
        s.displayDoneEvent.Set();
        return OSCU_ERROR;
    }
    return OSCU_OK;
}

int CCameraManager::StopThreads(int pause)
{
    LivePipelineState& s = *m_live;
    std::lock_guard<std::recursive_mutex> control(s.controlLock);
    if (threadState == RUN_STATE_STOPPED)
        return OSCU_OK;
    threadState = RUN_STATE_STOPPED;
    mgr.runState = pause == 1 ? RUN_STATE_PLAYING : RUN_STATE_STOPPED;

    // A CCD camera in a long exposure (or still waiting for its first frame) is
    // kicked so that the pending grab returns.
    CCameraDevice* device = m_device.get();
    const bool ccd = device && mgr.sensorKind == SENSOR_KIND_CCD;
    const bool longExposure = params.exposureTimeUs > 3000000;
    bool kicked = false;
    if (ccd && (longExposure || !frameSeen)) {
        if (!mgr.isSdkDevice)
            device->SetExposureTime(1);
        device->RestartLongExposure(0);
        kicked = true;
    }

    {
        std::lock_guard<std::mutex> lock(swapLock);
    }
    s.frameReady.notify_all();
    const bool grabEnded = s.grabDoneEvent.Wait(kThreadStopWait);
    const bool displayEnded = s.displayDoneEvent.Wait(kThreadStopWait);
    // Threads that missed the wait are joined before anything they use goes.
    if (grabEnded && s.grabThread.joinable())
        s.grabThread.join();
    if (displayEnded && s.displayThread.joinable())
        s.displayThread.join();

    if (ccd && !mgr.isSdkDevice && (longExposure || kicked)) {
        device->SetExposureTime(params.exposureTimeUs / 1000);
        frameSeen = 0;
    }
    mgr.exposurePending = 0;
    SaveSettings();
    return OSCU_OK;
}

int CCameraManager::ChangeStreamResolution(const std::function<int()>& apply)
{
    LivePipelineState& s = *m_live;
    std::lock_guard<std::recursive_mutex> control(s.controlLock);
    const bool wasRunning = threadState == RUN_STATE_PLAYING;
    const std::uint8_t runState = mgr.runState;
    if (wasRunning)
        StopThreads(1);
    LivePipelineOps::JoinLiveThreads(s);
    const int result = apply ? apply() : OSCU_OK;
    if (initialised && m_device) {
        int width = 0, height = 0;
        m_device->GetImageSize(&width, &height);
        const std::size_t bytes =
            FrameBufferBytes(mgr.cameraType, mgr.isSdkDevice != 0, savedInfo, *m_device, width, height);
        if (bytes > bufferSize && !LivePipelineOps::Allocate(*this, bytes)) {
            // Frames of the new size would not fit: the pipeline stays stopped.
            mgr.runState = RUN_STATE_STOPPED;
            return OSCU_NO_MEMORY;
        }
        imageWidth = width;
        imageHeight = height;
        std::lock_guard<std::mutex> decode(decodeLock);
        std::lock_guard<std::mutex> rects(s.rectLock);
        const RECT& roi = s.sourceRect;
        if (!roiActive || roi.right > width || roi.bottom > height) {
            roiActive = 0;
            s.sourceRect = RECT{0, 0, width, height};
        }
    }
    if (wasRunning) {
        StartThreads();
        mgr.runState = runState;
    }
    return result;
}

// --- frame rates and focus -------------------------------------------------

void CCameraManager::UpdateFrameRate(int display)
{
    LivePipelineState& s = *m_live;
    std::uint32_t& count = display ? s.displayFrameCount : s.grabFrameCount;
    std::int64_t& start = display ? s.displayRateTick : s.grabRateTick;
    ++count;
    const std::int64_t now = s.Now();
    const std::int64_t elapsed = now - start;
    if (elapsed > 1000) {
        const float rate = float(count) * 1000.0f / float(elapsed);
        (display ? displayFps : grabFps) = rate;
        start = now;
        count = 0;
    }
}

double CCameraManager::CalcFocusValue(const BYTE* pixels, const RECT& region, int stride, int frameHeight)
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

// --- the worker threads ----------------------------------------------------

void LivePipelineOps::GrabLoop(CCameraManager& m, CCameraDevice* device)
{
    LivePipelineState& s = *m.m_live;
    // One error notice per run of failed reads.
    bool errorReported = false;
    while (m.threadState != RUN_STATE_STOPPED) {
        if (m.threadState != RUN_STATE_PLAYING) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        const int result = device->GrabFrame(m.grabBuffer.get());
        switch (result) {
        case GRAB_FRAME:
        case GRAB_FRAME_OTHER:
        case GRAB_FRAME_FLAGGED:
            m.frameSeen = 1;
            errorReported = false;
            m.UpdateFrameRate(0);
            {
                std::lock_guard<std::mutex> lock(m.swapLock);
                std::swap(m.grabBuffer, m.readyBuffer);
                m.newFrame = 1;
            }
            s.frameReady.notify_one();
            if (result != GRAB_FRAME_FLAGGED)
                m.triggerArmed = 1;
            else if (m.triggerArmed.exchange(0))
                PostStatus(m, CAMERA_STATUS_TRIGGER);
            break;
        case GRAB_GUIDE_STEP:
        case GRAB_GUIDE_CORRECTED:
            if (m.previewWnd.load())
                PostStatus(m, CAMERA_STATUS_FRAME);
            if (HWND guide = m.guideWnd.load())
                PostMessage(guide, WM_CAMERA_STATUS, CAMERA_STATUS_CAPTURE_FRAME, 0);
            break;
        case GRAB_READ_ERROR:
            if (!errorReported) {
                PostStatus(m, CAMERA_STATUS_ERROR);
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
    s.grabDoneEvent.Set();
}

// Pixel geometry of the frame just decoded; false when it cannot be read safely.
bool LivePipelineOps::ReadFrameGeometry(CCameraManager& m, int decodeResult, DecodedFrameView& view)
{
    LivePipelineState& s = *m.m_live;
    const BYTE* frame = m.decodedFrame.get();
    if (!m.mgr.isSdkDevice) {
        view = DecodedFrameView{frame, m.imageWidth, m.imageHeight, DibStride(m.imageWidth)};
    } else if (decodeResult == 5) {
        // Decoded but not shown: the pixels of the last shown frame still stand.
        if (!s.lastFrameValid)
            return false;
        view = s.lastFrame;
        return true;
    } else {
        const int width = sdkframe::rd16(frame + 4);
        const int height = sdkframe::rd16(frame + 6);
        const int offset = sdkframe::rd16(frame + 12);
        const int rowLength = sdkframe::rd16(frame + 14);
        view = DecodedFrameView{frame + offset, width, height, std::max(rowLength, width * 3)};
    }
    if (view.width <= 0 || view.height <= 0)
        return false;
    const std::size_t start = std::size_t(view.pixels - frame);
    const std::size_t need = start + std::size_t(view.stride) * std::size_t(view.height - 1) + std::size_t(view.width) * 3;
    return need <= m.bufferSize;
}

void LivePipelineOps::DisplayLoop(CCameraManager& m, CCameraDevice* device)
{
    LivePipelineState& s = *m.m_live;
    bool pendingSeen = false;
    while (m.threadState != RUN_STATE_STOPPED) {
        {
            std::unique_lock<std::mutex> lock(m.swapLock);
            s.frameReady.wait_for(lock, std::chrono::milliseconds(10),
                                  [&] { return m.newFrame != 0 || m.threadState == RUN_STATE_STOPPED; });
            if (m.threadState != RUN_STATE_PLAYING || !m.newFrame)
                continue;
            std::swap(m.readyBuffer, m.displayBuffer);
            m.newFrame = 0;
        }

        bool roi = false;
        {
            std::lock_guard<std::mutex> decode(m.decodeLock);
            if (m.capturePending)
                pendingSeen = true;
            const int result = device->Decode(m.displayBuffer.get(), m.decodedFrame.get(), m.imageWidth,
                                              m.imageHeight, 1);
            if (result < 1)
                continue;
            DecodedFrameView view;
            if (!ReadFrameGeometry(m, result, view))
                continue; // a frame that does not fit the buffers is dropped
            if (m.mgr.isSdkDevice && result != 5) {
                m.imageWidth = view.width;
                m.imageHeight = view.height;
                if (!m.roiActive) {
                    std::lock_guard<std::mutex> rects(s.rectLock);
                    s.sourceRect = RECT{0, 0, view.width, view.height};
                }
                const int resolution = m.decodedFrame[11];
                if (m.resolutionSwitched) {
                    if (resolution != m.mgr.resPreview)
                        m.capturePending = 0;
                } else if (pendingSeen) {
                    pendingSeen = false;
                    m.capturePending = 0;
                }
            }
            {
                // The raw frame becomes the processing copy by exchange, not by copy.
                std::lock_guard<std::mutex> processing(m.processingLock);
                std::swap(m.displayBuffer, m.processingCopy);
            }
            RECT source, show;
            HDC dc;
            s.Target(&source, &show, &dc);
            roi = m.roiActive != 0;
            if (roi) {
                m.focusBusy = 1;
                RECT region = source;
                region.left = std::clamp(region.left, 0, view.width);
                region.right = std::clamp(region.right, region.left, view.width);
                region.top = std::clamp(region.top, 0, view.height);
                region.bottom = std::clamp(region.bottom, region.top, view.height);
                m.lastFocusValue =
                    float(CCameraManager::CalcFocusValue(view.pixels, region, view.stride, view.height));
                m.focusBusy = 0;
            }
            if (result != 5) {
                s.lastFrame = view;
                s.lastFrameValid = true;
                Present(m, view, source, show, dc);
            }
        }

        m.UpdateFrameRate(1);
        if (HWND status = s.statusWnd.load()) {
            PostMessage(status, WM_CAMERA_STATUS, CAMERA_STATUS_FRAME, LPARAM(m.grabFps.load() * 1000.0f));
            if (roi)
                PostMessage(status, WM_CAMERA_FOCUS_VALUE, WPARAM(std::max(0.0f, m.lastFocusValue.load())), 0);
        }
    }
    s.displayDoneEvent.Set();
}
