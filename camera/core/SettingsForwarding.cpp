// Settings forwarding: the plain setters and getters, resolution choice, and the
// steps the other setters share (read-backs, gain limits, device polling).
#include "CameraManager.h"
#include "SettingsForwarding.h"

#include "platform/WindowInterfaces.h"
#include "platform/WindowRegistry.h"
#include "sdk/SdkFrame.h"

#include <chrono>
#include <cmath>
#include <thread>

using settingsfwd::IsAnyOf;

// --- shared steps ---------------------------------------------------------------

void CCameraManager::ClampGains()
{
    auto clampInto = [](std::int32_t& gain, int lo, int hi) { gain = std::clamp(gain, std::min(lo, hi), std::max(lo, hi)); };
    clampInto(params.gainRed, savedInfo.gainRedMin, savedInfo.gainRedMax);
    clampInto(params.gainGreen, savedInfo.gainGreenMin, savedInfo.gainGreenMax);
    clampInto(params.gainBlue, savedInfo.gainBlueMin, savedInfo.gainBlueMax);
}

void CCameraManager::ReadBackDriverExposure()
{
    CCameraDevice& d = *m_device;
    float rowTime = 1.0f;
    d.GetRowTime(&rowTime);
    std::int64_t t = 1;
    d.GetExposureTime(&t);
    params.exposureTimeUs = std::max<std::int64_t>(t, 1);
    if (t == 0) // the device lost its exposure: give it the one kept
        d.SetExposureTime(params.exposureTimeUs / 1000);
    params.exposureValue = d.ExposureToIndex(settingsfwd::WholeMilliseconds(params.exposureTimeUs));
    params.exposureLines = settingsfwd::RowsFor(params.exposureTimeUs, rowTime);
}

void CCameraManager::ReadBackAnalogGain()
{
    CCameraDevice& d = *m_device;
    WORD gain = static_cast<WORD>(params.analogGain);
    d.GetAnalogGain(&gain);
    params.analogGain = gain;
    params.gainIndex = d.AnalogGainToIndex(gain);
    params.gainValue = d.AnalogGainToValue(gain);
}

void CCameraManager::FollowFrameSpeedRule()
{
    const int model = savedInfo.modelId;
    BYTE speed = params.frameSpeed;
    if (IsAnyOf(model, {CAMERA_MODEL_17, CAMERA_MODEL_24})) {
        m_device->GetFrameSpeed(&speed);
        if ((mgr.resPreview == 0 && speed == 0) || (mgr.resPreview != 0 && speed == 1))
            SetFrameSpeed(1);
    } else if (IsAnyOf(model, {CAMERA_MODEL_2, CAMERA_MODEL_3})) {
        m_device->GetFrameSpeed(&speed);
        if (mgr.resPreview == 0 && speed == 0)
            SetFrameSpeed(1);
    }
}

void CCameraManager::SettleSleep(int milliseconds)
{
    if (m_settleSleep)
        m_settleSleep(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool CCameraManager::PollDevice(const std::function<int(int*, int*)>& poll)
{
    // A device that never reports done must not hang the caller's thread.
    for (int i = 0; i < devicePollLimit; ++i) {
        int busy = 0, succeeded = 0;
        poll(&busy, &succeeded);
        if (!busy)
            return succeeded != 0;
        SettleSleep(10);
    }
    return false;
}

// --- live pipeline access ------------------------------------------------------

bool CCameraManager::PipelineReady() const
{
    return initialised != 0;
}

int CCameraManager::WithProcessingFrame(const std::function<int(BYTE*)>& fn)
{
    if (!PipelineReady())
        return OSCU_ERROR;
    std::lock_guard<std::mutex> lock(processingLock);
    BYTE* frame = processingCopy.get();
    if (!frame || bufferSize < static_cast<std::size_t>(SDK_FRAME_HEADER_BYTES))
        return OSCU_ERROR;
    // An SDK camera's frame starts with its header; before the first frame the
    // copy is still blank and there is nothing to measure.
    if (mgr.isSdkDevice && sdkframe::rd32(frame) != SdkFrameHeader::kMagic)
        return OSCU_ERROR;
    return fn(frame);
}

bool CCameraManager::MapPreviewArea(const RECT* clientRect, RECT* area) const
{
    if (!clientRect || !area)
        return false;
    const int width = imageWidth;
    const int height = imageHeight;
    if (width <= 0 || height <= 0)
        return false;
    RECT window{};
    if (!VisitWindowAs<IDrawSurface>(previewWnd.load(),
                                     [&window](IDrawSurface& surface) { window = surface.surfaceClientRect(); }))
        return false;
    const long long windowWidth = static_cast<long long>(window.right) - window.left;
    if (windowWidth <= 0)
        return false;
    // One factor for both directions: the preview keeps the frame's proportions.
    const double f = static_cast<double>(width) / static_cast<double>(windowWidth);
    auto map = [f](long long edge, int limit) {
        const double v = std::trunc((static_cast<double>(edge) + 1.0) * f);
        return static_cast<LONG>(std::clamp(v, 0.0, static_cast<double>(limit)));
    };
    const RECT r{map(std::min(clientRect->left, clientRect->right), width),
                 map(std::min(clientRect->top, clientRect->bottom), height),
                 map(std::max(clientRect->left, clientRect->right), width),
                 map(std::max(clientRect->top, clientRect->bottom), height)};
    if (r.right <= r.left || r.bottom <= r.top)
        return false;
    *area = r;
    return true;
}

bool CCameraManager::PauseLiveThreads()
{
    if (!PipelineReady() || threadState != RUN_STATE_PLAYING)
        return false;
    StopThreads(0);
    return true;
}

void CCameraManager::ResumeLiveThreads(bool ran)
{
    if (ran)
        StartThreads();
}

void CCameraManager::ClearFrameSeen()
{
    frameSeen = 0;
}

void CCameraManager::SetGuideWindow(HWND wnd)
{
    guideWnd = wnd;
}

// --- plain setters and getters ------------------------------------------------

int CCameraManager::SetColorEnhancement(int on)
{
    if (!m_device)
        return OSCU_ERROR;
    params.colorEnhancement = on;
    return m_device->SetColorEnhancement(on);
}

int CCameraManager::SetMirror(int axis, int on)
{
    if (!m_device)
        return OSCU_ERROR;
    if (axis == 0)
        params.mirrorHorizontal = on;
    else if (axis == 1)
        params.mirrorVertical = on;
    return m_device->SetMirror(axis, on);
}

int CCameraManager::SetMonochrome(int on)
{
    if (!m_device)
        return OSCU_ERROR;
    params.monochrome = on;
    return m_device->SetMonochrome(on);
}

int CCameraManager::SetBlackLevel(int level)
{
    if (!m_device)
        return OSCU_ERROR;
    params.blackLevel = level;
    return m_device->SetBlackLevel(level);
}

int CCameraManager::SetLightFrequency(int frequency)
{
    if (!m_device)
        return OSCU_ERROR;
    params.lightFrequency = frequency;
    return m_device->SetLightFrequency(frequency);
}

int CCameraManager::SetB2RGBMode(int mode)
{
    if (!m_device)
        return OSCU_ERROR;
    params.b2rgbMode = static_cast<std::uint8_t>(mode & 0xFF);
    return m_device->SetB2RGBMode(mode);
}

int CCameraManager::SetShiftOperator(int shift)
{
    if (!m_device)
        return OSCU_ERROR;
    params.shiftOperator = shift;
    return m_device->SetShiftOperator(shift);
}

int CCameraManager::GetShiftOperator(int* out)
{
    if (!m_device || !out)
        return OSCU_ERROR;
    m_device->GetShiftOperator(out);
    params.shiftOperator = *out;
    return OSCU_OK;
}

int CCameraManager::SetDenoise(int level)
{
    if (!m_device)
        return OSCU_ERROR;
    params.denoise = level;
    return m_device->SetDenoise(level);
}

int CCameraManager::GetDenoise(int* out)
{
    if (!m_device || !out)
        return OSCU_ERROR;
    m_device->GetDenoise(out);
    params.denoise = *out;
    return OSCU_OK;
}

int CCameraManager::SetSharpness(int level)
{
    if (!m_device)
        return OSCU_ERROR;
    params.sharpness = level;
    return m_device->SetSharpness(level);
}

int CCameraManager::GetSharpness(int* out)
{
    if (!m_device || !out)
        return OSCU_ERROR;
    m_device->GetSharpness(out);
    params.sharpness = *out;
    return OSCU_OK;
}

int CCameraManager::SetColorTemperature(int temperature)
{
    if (!m_device)
        return OSCU_ERROR;
    params.colorTemperature = temperature;
    m_device->SetColorTemperature(temperature);
    m_device->GetGain(&params.gainRed, &params.gainGreen, &params.gainBlue);
    ClampGains();
    return OSCU_OK;
}

int CCameraManager::GetColorTemperature(int* out)
{
    if (!m_device || !out)
        return OSCU_ERROR;
    m_device->GetColorTemperature(out);
    params.colorTemperature = *out;
    return OSCU_OK;
}

int CCameraManager::SetFilter(int filter)
{
    if (!m_device)
        return OSCU_ERROR;
    if (m_device->SetFilter(filter) == OSCU_OK)
        params.filter = filter;
    return OSCU_OK;
}

int CCameraManager::SetFlatFieldingState(int on)
{
    if (!m_device)
        return OSCU_ERROR;
    params.flatFieldState = on;
    return m_device->SetFlatFieldingState(on);
}

int CCameraManager::SetCorrectionDeadState(int on)
{
    if (!m_device)
        return OSCU_ERROR;
    params.correctionDeadState = on;
    savedInfo.correctionDeadUsed = 1;
    return m_device->SetCorrectionDeadState(on);
}

int CCameraManager::CorrectionDead()
{
    if (!m_device)
        return OSCU_ERROR;
    if (m_device->CorrectionDead() != OSCU_OK)
        return 0;
    // The correction is switched on: the mirror says so too.
    SetCorrectionDeadState(1);
    return OSCU_OK;
}

int CCameraManager::GetRowTime(float* out)
{
    if (!m_device || !out)
        return OSCU_ERROR;
    return m_device->GetRowTime(out);
}

int CCameraManager::RegisterPixelClock(HWND comboBox)
{
    if (!m_device)
        return OSCU_ERROR;
    return m_device->RegisterPixelClock(comboBox);
}

int CCameraManager::RegisterResolution(HWND comboBox, int forPreview)
{
    if (!m_device)
        return OSCU_ERROR;
    return m_device->RegisterResolution(comboBox, forPreview);
}

int CCameraManager::SetLongExposureState(int on)
{
    if (!m_device)
        return OSCU_ERROR;
    mgr.longExposure = on;
    m_device->GetExposureRange(&savedInfo, on);
    return OSCU_OK;
}

// --- resolution -----------------------------------------------------------------

int CCameraManager::SetResLockState(int on)
{
    if (!m_device)
        return OSCU_ERROR;
    if (savedInfo.hasResolutionLock) {
        mgr.resLock = on;
        if (on)
            mgr.resCapture = mgr.resPreview;
    }
    return OSCU_OK;
}

int CCameraManager::SetResPreview(int index)
{
    if (!m_device)
        return OSCU_ERROR;
    const int model = savedInfo.modelId;
    mgr.resPreview = static_cast<std::uint8_t>(index & 0xFF);
    if (mgr.resLock) {
        if (mgr.sensorKind == SENSOR_KIND_HD) {
            const bool captureOnExtra =
                savedInfo.hasExtraResolution && mgr.resCapture == savedInfo.resolutionEntryCount - 1;
            if (IsAnyOf(model, {CAMERA_MODEL_28, CAMERA_MODEL_34}))
                mgr.resPreview = 0;
            else if (model == CAMERA_MODEL_29)
                mgr.resCapture = 1;
            else if (!captureOnExtra)
                mgr.resCapture = mgr.resPreview;
        } else {
            mgr.resCapture = mgr.resPreview;
        }
    }
    if (mgr.cameraType == CAMERA_TYPE_DRIVER_9 && mgr.resPreview == 1)
        mgr.longExposure = 0;
    FollowFrameSpeedRule();
    const int resolution = mgr.resPreview + (model == CAMERA_MODEL_33 ? 3 : 0);
    ChangeStreamResolution([this, resolution] { return m_device->SetResolution(resolution); });
    return OSCU_OK;
}

int CCameraManager::SetResCapture(int index)
{
    if (!m_device)
        return OSCU_ERROR;
    const int model = savedInfo.modelId;
    mgr.resCapture = static_cast<std::uint8_t>(index & 0xFF);
    if (!mgr.resLock)
        return OSCU_OK;
    if (IsAnyOf(model, {CAMERA_MODEL_28, CAMERA_MODEL_34})) {
        // the preview keeps its own resolution
    } else if (model == CAMERA_MODEL_29) {
        mgr.resCapture = 1;
    } else if (savedInfo.hasExtraResolution && mgr.resCapture == savedInfo.resolutionEntryCount - 1) {
        // The extra capture entry has no preview twin.
        if (mgr.sensorKind != SENSOR_KIND_HD)
            mgr.resPreview = 0;
    } else {
        mgr.resPreview = mgr.resCapture;
    }
    if (mgr.cameraType == CAMERA_TYPE_DRIVER_9 && mgr.resPreview == 1)
        mgr.longExposure = 0;
    FollowFrameSpeedRule();
    if (!IsAnyOf(model, {CAMERA_MODEL_28, CAMERA_MODEL_29, CAMERA_MODEL_33, CAMERA_MODEL_34}))
        ChangeStreamResolution([this, resolution = mgr.resPreview] { return m_device->SetResolution(resolution); });
    return OSCU_OK;
}
