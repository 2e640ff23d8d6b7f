// The manager's control of the live pipeline and the temperature thread: stream
// open and teardown (OscuraInit, OscuraUnInit, camera change), thread start and
// stop with the long-exposure kick of CCD cameras, resolution changes, and the
// display-target exports.
#include "CameraManager.h"

#include "platform/WindowRegistry.h"
#include "sdk/UsbIds.h"

#include <thread>

namespace {

int AcceptStatus(int) { return 1; }

// Exposures above this keep a CCD camera's pending grab from returning in time.
constexpr std::int64_t kLongExposureUs = 3000000;
// The exposure a CCD driver camera is kicked with so that its pending grab returns.
constexpr std::int64_t kKickExposureUs = 1000;

bool IsCooledModel(int productId)
{
    return productId == USB_PID_MODEL_17 || productId == USB_PID_MODEL_24 || productId == USB_PID_MODEL_25;
}

} // namespace

std::size_t CCameraManager::FrameBufferBytes(int width, int height) const
{
    if (m_state.mgr.isSdkDevice) {
        // A decoded SDK frame (header, pixels up to 16-bit colour, histograms)
        // needs up to three times the SDK's raw buffer; every model gets that room.
        int raw = 0;
        m_device->GetBufferSize(&raw);
        return raw > 0 ? std::size_t(raw) * 3 : 0;
    }
    switch (m_state.mgr.cameraType) {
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
    return pixels * (m_state.savedInfo.hasDataWide16 ? 6 : 3) + 512;
}

// --- OscuraInit / OscuraUnInit ----------------------------------------------

int CCameraManager::Init(int resolutionIndex, HWND preview, HWND displayWnd, int mode)
{
    auto control = m_live.Control();
    if (!m_device)
        return OSCU_ERROR;
    if (m_device->Init(&AcceptStatus, resolutionIndex, displayWnd, displayWnd, mode) != 1)
        return OSCU_ERROR;
    m_device->GetParameterInfo(&m_state.savedInfo);
    if (!m_state.savedInfo.hasFluorescence)
        m_state.mgr.capture.fluorescenceType = FLUO_CAPTURE_NONE;
    m_live.SetPreviewWindow(preview);

    // Initialised already: the buffers and threads stay as they are; threads that
    // were stopped in between start again.
    if (m_live.Initialised()) {
        if (!m_live.Running())
            StartThreads();
        return OSCU_OK;
    }
    if (m_live.Running())
        return OSCU_OK;

    int width = 0, height = 0;
    m_device->GetImageSize(&width, &height);
    const int opened = m_live.Open(FrameBufferBytes(width, height), width, height, preview);
    if (opened != OSCU_OK)
        return opened;
    StartThreads();
    return OSCU_OK;
}

int CCameraManager::UnInit()
{
    {
        auto control = m_live.Control();
        if (!m_device)
            return OSCU_ERROR;
        if (!m_live.Initialised())
            return OSCU_OK;
        // A recording ends without notice and its file is finished first.
        FinishRecording();
    }
    // A still capture that does not end in time makes the caller try again. A
    // single picture is finished through the Stop and may need the stream's control
    // for that: the wait holds none.
    if (!m_capture.StopAndWait(std::chrono::milliseconds(2000)))
        return OSCU_BUSY;
    auto control = m_live.Control();
    JoinCaptureThread();
    EndGainTransfer();
    if (m_live.Running())
        StopThreads(0);
    else
        SaveSettings(); // a capture stopped mid-picture left the threads paused; the settings are kept all the same
    m_live.SetRunState(RUN_STATE_STOPPED);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    m_live.Close();
    return m_device->UnInit();
}

void CCameraManager::StopStream()
{
    // A recording ends without notice with its file finished; a still capture uses
    // the buffers and the device: both end first. A single picture is finished
    // through the Stop (a driver camera's switched resolution included) and may need
    // the stream's control for that: the wait holds none.
    {
        auto control = m_live.Control();
        FinishRecording();
    }
    while (!m_capture.StopAndWait(std::chrono::milliseconds(1000))) {
    }
    auto control = m_live.Control();
    JoinCaptureThread();
    // The camera's settings were written before it is closed; writing them again
    // here would file them under the camera chosen next.
    if (m_live.Running())
        HaltThreads(0);
    m_live.SetRunState(RUN_STATE_STOPPED);
    m_live.Close();
    if (m_device)
        m_device->UnInit();
}

// --- thread start and stop ---------------------------------------------------

int CCameraManager::StartThreads()
{
    auto control = m_live.Control();
    if (!m_live.Initialised() || !m_device)
        return OSCU_ERROR;
    if (m_live.Running())
        return OSCU_OK;
    m_live.SetRunState(RUN_STATE_PLAYING);
    if (!m_state.savedInfo.isColor) {
        m_state.mgr.showChannel = SHOW_CHANNEL_ALL;
        m_device->SetShowChannel(SHOW_CHANNEL_ALL);
    }
    if (!m_live.StartThreads(m_device.get(), m_state.mgr.isSdkDevice != 0)) {
        m_live.SetRunState(RUN_STATE_STOPPED);
        return OSCU_ERROR;
    }
    return OSCU_OK;
}

int CCameraManager::StopThreads(int pause)
{
    if (HaltThreads(pause))
        SaveSettings();
    return OSCU_OK;
}

bool CCameraManager::HaltThreads(int pause)
{
    auto control = m_live.Control();
    if (!m_live.BeginStop())
        return false;
    m_live.SetRunState(pause == 1 ? RUN_STATE_PLAYING : RUN_STATE_STOPPED);

    // A CCD camera in a long exposure (or still waiting for its first frame) is
    // kicked so that the pending grab returns.
    CCameraDevice* device = m_device.get();
    const bool ccd = device && m_state.mgr.sensorKind == SENSOR_KIND_CCD;
    const bool driver = !m_state.mgr.isSdkDevice;
    const bool longExposure = m_state.params.exposureTimeUs > kLongExposureUs;
    bool kicked = false;
    if (ccd && (longExposure || !m_live.FrameSeen())) {
        if (driver)
            device->SetExposureTime(kKickExposureUs);
        device->RestartLongExposure(0);
        kicked = true;
    }
    m_live.FinishStop();

    if (ccd && driver && (longExposure || kicked)) {
        device->SetExposureTime(m_state.params.exposureTimeUs);
        m_live.ClearFrameSeen();
    }
    m_state.mgr.exposurePending = 0;
    return true;
}

int CCameraManager::ChangeStreamResolution(const std::function<int()>& apply)
{
    auto control = m_live.Control();
    const bool wasRunning = m_live.Running();
    const std::uint8_t runState = m_live.RunState();
    if (wasRunning)
        StopThreads(1);
    m_live.JoinThreads();
    const int result = apply ? apply() : OSCU_OK;
    if (m_live.Initialised() && m_device) {
        int width = 0, height = 0;
        m_device->GetImageSize(&width, &height);
        if (!m_live.Resize(FrameBufferBytes(width, height), width, height)) {
            // Frames of the new size would not fit: the pipeline stays stopped.
            m_live.SetRunState(RUN_STATE_STOPPED);
            return OSCU_NO_MEMORY;
        }
    }
    if (wasRunning) {
        StartThreads();
        m_live.SetRunState(runState);
    }
    return result;
}

bool CCameraManager::PauseLiveThreads()
{
    if (!PipelineReady() || !m_live.Running())
        return false;
    StopThreads(0);
    return true;
}

void CCameraManager::ResumeLiveThreads(bool ran)
{
    if (ran)
        StartThreads();
}

// --- display targets ----------------------------------------------------------

int CCameraManager::SetShowRect(const RECT* rect)
{
    if (!rect)
        return OSCU_ERROR;
    m_live.SetShowRect(*rect);
    return OSCU_OK;
}

int CCameraManager::GetShowRect(RECT* out)
{
    if (!out)
        return OSCU_ERROR;
    *out = m_live.SourceRect();
    return OSCU_OK;
}

int CCameraManager::SetDrawHWnd(HWND wnd)
{
    auto control = m_live.Control();
    // No frame may be half drawn into the old surface: threads stop around it.
    StopThreads(0);
    m_live.SetDrawDC(HdcFromHwnd(wnd));
    StartThreads();
    return OSCU_OK;
}

int CCameraManager::SetDrawHDC(HDC dc)
{
    m_live.SetDrawDC(dc);
    return OSCU_OK;
}

int CCameraManager::GetDrawHDC(HDC* out)
{
    if (!out)
        return OSCU_ERROR;
    *out = m_live.DrawDC();
    return OSCU_OK;
}

int CCameraManager::DrawImage()
{
    if (!m_device || m_live.RunState() != RUN_STATE_PLAYING)
        return OSCU_ERROR;
    return m_live.Redraw();
}

int CCameraManager::CropImage(const RECT* screenRect)
{
    return m_live.CropImage(screenRect);
}

int CCameraManager::RestoreImage()
{
    return m_live.RestoreImage();
}

int CCameraManager::GetImageSize(int* width, int* height)
{
    if (!m_device || !width || !height)
        return OSCU_ERROR;
    RECT region{};
    if (m_live.RegionOfInterest(&region)) {
        *width = region.right - region.left;
        *height = region.bottom - region.top;
        return OSCU_OK;
    }
    return m_device->GetImageSize(width, height);
}

// --- temperature ------------------------------------------------------------------

void CCameraManager::StartTemperatureThread()
{
    if (!m_device || !IsCooledModel(m_state.savedInfo.productId))
        return;
    m_temperature.Start(m_device.get());
}

void CCameraManager::StopTemperatureThread()
{
    m_temperature.Stop();
}

int CCameraManager::GetCurTemperature(float* out)
{
    if (!m_device || !out)
        return OSCU_ERROR;
    m_device->GetTemperature(out);
    return OSCU_OK;
}
