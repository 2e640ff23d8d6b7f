// Settings forwarding: the plain setters and getters, resolution choice, and the
// steps the other setters share (read-backs, gain limits, device polling).
#include "CameraManager.h"
#include "SettingsForwarding.h"

#include <chrono>
#include <thread>

using settingsfwd::IsAnyOf;

// --- shared steps ---------------------------------------------------------------

void CCameraManager::ClampGains()
{
    // std::clamp is undefined when its low bound exceeds its high one, so the limits are put in
    // order first: with limits 200 and 50, a gain of 300 becomes 200.
    auto clampInto = [](std::int32_t& gain, int lo, int hi) { gain = std::clamp(gain, std::min(lo, hi), std::max(lo, hi)); };
    clampInto(m_state.params.gainRed, m_state.savedInfo.gainRedMin, m_state.savedInfo.gainRedMax);
    clampInto(m_state.params.gainGreen, m_state.savedInfo.gainGreenMin, m_state.savedInfo.gainGreenMax);
    clampInto(m_state.params.gainBlue, m_state.savedInfo.gainBlueMin, m_state.savedInfo.gainBlueMax);
}

// Refreshes the three mirrored forms of the exposure (microseconds, step index, sensor rows) from
// the device. The caller must have checked m_device. For 33500 us and a row time of 0.5 ms, the
// step lookup gets 33 ms and the row count is 66.
void CCameraManager::ReadBackDriverExposure()
{
    CCameraDevice& d = *m_device;
    float rowTime = 1.0f;
    d.GetRowTime(&rowTime);
    // Starting values stand in when a read writes nothing: 1 ms per row above, 1 us here.
    std::int64_t t = 1;
    d.GetExposureTime(&t);
    m_state.params.exposureTimeUs = std::max<std::int64_t>(t, 1);
    if (t == 0) // the device lost its exposure: give it the one kept
        d.SetExposureTime(m_state.params.exposureTimeUs);
    m_state.params.exposureValue = d.ExposureToIndex(settingsfwd::WholeMilliseconds(m_state.params.exposureTimeUs));
    m_state.params.exposureLines = settingsfwd::RowsFor(m_state.params.exposureTimeUs, rowTime);
}

void CCameraManager::ReadBackAnalogGain()
{
    CCameraDevice& d = *m_device;
    // Seeded with the mirrored gain, so a read that writes nothing leaves the mirror's value in
    // place. Index and value are then both derived from the same gain, which keeps the three
    // fields consistent.
    WORD gain = static_cast<WORD>(m_state.params.analogGain);
    d.GetAnalogGain(&gain);
    m_state.params.analogGain = gain;
    m_state.params.gainIndex = d.AnalogGainToIndex(gain);
    m_state.params.gainValue = d.AnalogGainToValue(gain);
}

// Reads mgr.resPreview, so callers must settle the preview index first. Both resolution setters
// call it after their lock rules and before they change the stream. Models outside the two lists
// are left alone.
void CCameraManager::FollowFrameSpeedRule()
{
    const int model = m_state.savedInfo.modelId;
    BYTE speed = m_state.params.frameSpeed;
    if (IsAnyOf(model, {CAMERA_MODEL_17, CAMERA_MODEL_24})) {
        m_device->GetFrameSpeed(&speed);
        if ((m_state.mgr.resPreview == 0 && speed == 0) || (m_state.mgr.resPreview != 0 && speed == 1))
            SetFrameSpeed(1);
    } else if (IsAnyOf(model, {CAMERA_MODEL_2, CAMERA_MODEL_3})) {
        m_device->GetFrameSpeed(&speed);
        if (m_state.mgr.resPreview == 0 && speed == 0)
            SetFrameSpeed(1);
    }
}

// An installed m_settleSleep replaces the real sleep, so waits made through here can be redirected
// in one place.
void CCameraManager::SettleSleep(int milliseconds)
{
    if (m_settleSleep)
        m_settleSleep(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Polls until the device is no longer busy and returns whether it succeeded. A timeout also gives
// false, so the caller cannot tell it from a reported failure. With a limit of 300 the pauses add
// up to about 3 seconds.
bool CCameraManager::PollDevice(const std::function<int(int*, int*)>& poll)
{
    // A device that never reports done must not hang the caller's thread.
    for (int i = 0; i < m_devicePollLimit; ++i) {
        // Reset for each round, so a poll that writes neither flag counts as finished without
        // success.
        int busy = 0, succeeded = 0;
        poll(&busy, &succeeded);
        if (!busy)
            return succeeded != 0;
        SettleSleep(10);
    }
    return false;
}

// --- live pipeline access ------------------------------------------------------

int CCameraManager::WithProcessingFrame(const std::function<int(BYTE*)>& fn)
{
    return m_live.WithProcessingFrame(m_state.mgr.isSdkDevice != 0, fn);
}

// --- plain setters and getters ------------------------------------------------

int CCameraManager::SetColorEnhancement(int on)
{
    if (!m_device)
        return OSCU_ERROR;
    // The mirror is written before the device is asked and is not rolled back, so it holds the
    // requested value even if the device returns an error. Most setters below follow this order;
    // SetFilter does not.
    m_state.params.colorEnhancement = on;
    return m_device->SetColorEnhancement(on);
}

int CCameraManager::SetMirror(int axis, int on)
{
    if (!m_device)
        return OSCU_ERROR;
    // An axis other than 0 or 1 changes no mirrored field but is still passed on, leaving the
    // device to answer for it.
    if (axis == 0)
        m_state.params.mirrorHorizontal = on;
    else if (axis == 1)
        m_state.params.mirrorVertical = on;
    return m_device->SetMirror(axis, on);
}

int CCameraManager::SetMonochrome(int on)
{
    if (!m_device)
        return OSCU_ERROR;
    m_state.params.monochrome = on;
    return m_device->SetMonochrome(on);
}

int CCameraManager::SetBlackLevel(int level)
{
    if (!m_device)
        return OSCU_ERROR;
    m_state.params.blackLevel = level;
    return m_device->SetBlackLevel(level);
}

int CCameraManager::SetLightFrequency(int frequency)
{
    if (!m_device)
        return OSCU_ERROR;
    m_state.params.lightFrequency = frequency;
    return m_device->SetLightFrequency(frequency);
}

int CCameraManager::SetB2RGBMode(int mode)
{
    if (!m_device)
        return OSCU_ERROR;
    // The mirrored field is one byte wide, so only the low eight bits are kept there.
    m_state.params.b2rgbMode = static_cast<std::uint8_t>(mode & 0xFF);
    return m_device->SetB2RGBMode(mode);
}

int CCameraManager::SetShiftOperator(int shift)
{
    if (!m_device)
        return OSCU_ERROR;
    m_state.params.shiftOperator = shift;
    return m_device->SetShiftOperator(shift);
}

int CCameraManager::GetShiftOperator(int* out)
{
    if (!m_device || !out)
        return OSCU_ERROR;
    m_device->GetShiftOperator(out);
    // Copying the value back keeps the mirror in step with what the caller was just told. The
    // denoise, sharpness and color temperature getters do the same.
    m_state.params.shiftOperator = *out;
    return OSCU_OK;
}

int CCameraManager::SetDenoise(int level)
{
    if (!m_device)
        return OSCU_ERROR;
    m_state.params.denoise = level;
    return m_device->SetDenoise(level);
}

int CCameraManager::GetDenoise(int* out)
{
    if (!m_device || !out)
        return OSCU_ERROR;
    m_device->GetDenoise(out);
    m_state.params.denoise = *out;
    return OSCU_OK;
}

int CCameraManager::SetSharpness(int level)
{
    if (!m_device)
        return OSCU_ERROR;
    m_state.params.sharpness = level;
    return m_device->SetSharpness(level);
}

int CCameraManager::GetSharpness(int* out)
{
    if (!m_device || !out)
        return OSCU_ERROR;
    m_device->GetSharpness(out);
    m_state.params.sharpness = *out;
    return OSCU_OK;
}

int CCameraManager::SetColorTemperature(int temperature)
{
    if (!m_device)
        return OSCU_ERROR;
    m_state.params.colorTemperature = temperature;
    m_device->SetColorTemperature(temperature);
    // The gains are read back after the temperature is set, so the mirror follows whatever the
    // device made of them. The clamp that follows corrects only the mirrored gains; nothing is
    // sent to the device again.
    m_device->GetGain(&m_state.params.gainRed, &m_state.params.gainGreen, &m_state.params.gainBlue);
    ClampGains();
    return OSCU_OK;
}

int CCameraManager::GetColorTemperature(int* out)
{
    if (!m_device || !out)
        return OSCU_ERROR;
    m_device->GetColorTemperature(out);
    m_state.params.colorTemperature = *out;
    return OSCU_OK;
}

int CCameraManager::SetFilter(int filter)
{
    if (!m_device)
        return OSCU_ERROR;
    // The mirror changes only when the device accepts the filter, so after a refusal it still
    // names the previous one. The caller gets OSCU_OK in both cases.
    if (m_device->SetFilter(filter) == OSCU_OK)
        m_state.params.filter = filter;
    return OSCU_OK;
}

int CCameraManager::SetFlatFieldingState(int on)
{
    if (!m_device)
        return OSCU_ERROR;
    m_state.params.flatFieldState = on;
    return m_device->SetFlatFieldingState(on);
}

int CCameraManager::SetCorrectionDeadState(int on)
{
    if (!m_device)
        return OSCU_ERROR;
    m_state.params.correctionDeadState = on;
    // Set for switching off as well as on: it records that the correction state was touched, not
    // its current value.
    m_state.savedInfo.correctionDeadUsed = 1;
    return m_device->SetCorrectionDeadState(on);
}

int CCameraManager::CorrectionDead()
{
    if (!m_device)
        return OSCU_ERROR;
    // A failed run returns before the state is switched on, so the mirror and the used flag stay
    // as they were.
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
    m_state.mgr.longExposure = on;
    // The range is asked for with the same flag, so the exposure limits in savedInfo match the
    // mode just stored.
    m_device->GetExposureRange(&m_state.savedInfo, on);
    return OSCU_OK;
}

// --- resolution -----------------------------------------------------------------

int CCameraManager::SetResLockState(int on)
{
    if (!m_device)
        return OSCU_ERROR;
    // Without a resolution lock the request is ignored and still returns OSCU_OK. Switching the
    // lock on pulls the capture index to the preview index; switching it off leaves both where
    // they are.
    if (m_state.savedInfo.hasResolutionLock) {
        m_state.mgr.resLock = on;
        if (on)
            m_state.mgr.resCapture = m_state.mgr.resPreview;
    }
    return OSCU_OK;
}

// Stores the preview index, lets the lock adjust the preview or capture index, then applies the
// frame speed rule and changes the stream. The order matters because the later steps read the
// index the lock rules may have rewritten.
int CCameraManager::SetResPreview(int index)
{
    if (!m_device)
        return OSCU_ERROR;
    const int model = m_state.savedInfo.modelId;
    m_state.mgr.resPreview = static_cast<std::uint8_t>(index & 0xFF);
    if (m_state.mgr.resLock) {
        if (m_state.mgr.sensorKind == SENSOR_KIND_HD) {
            // The extra entry is the last in the list: with 4 entries it is index 3. A capture
            // index resting there is kept, since copying the preview index would lose that choice.
            const bool captureOnExtra =
                m_state.savedInfo.hasExtraResolution && m_state.mgr.resCapture == m_state.savedInfo.resolutionEntryCount - 1;
            if (IsAnyOf(model, {CAMERA_MODEL_28, CAMERA_MODEL_33, CAMERA_MODEL_34}))
                m_state.mgr.resPreview = 0; // their only preview entry
            else if (model == CAMERA_MODEL_29)
                m_state.mgr.resCapture = 1;
            else if (!captureOnExtra)
                m_state.mgr.resCapture = m_state.mgr.resPreview;
        } else {
            // Other sensor kinds have no exceptions here, so capture simply follows preview.
            m_state.mgr.resCapture = m_state.mgr.resPreview;
        }
    }
    // Tested after the lock rules, because they may have reset resPreview.
    if (m_state.mgr.cameraType == CAMERA_TYPE_DRIVER_9 && m_state.mgr.resPreview == 1)
        m_state.mgr.longExposure = 0;
    FollowFrameSpeedRule();
    // Model 33 previews from device resolution 3, so its preview index 0 is sent as 3. Other
    // models send the index unchanged.
    const int resolution = m_state.mgr.resPreview + (model == CAMERA_MODEL_33 ? 3 : 0);
    ChangeStreamResolution([this, resolution] { return m_device->SetResolution(resolution); });
    return OSCU_OK;
}

// The counterpart of SetResPreview: with the lock on, the capture index leads and the preview
// follows where a matching entry exists.
int CCameraManager::SetResCapture(int index)
{
    if (!m_device)
        return OSCU_ERROR;
    const int model = m_state.savedInfo.modelId;
    m_state.mgr.resCapture = static_cast<std::uint8_t>(index & 0xFF);
    // Without the lock the preview is independent, so the running stream is not touched.
    if (!m_state.mgr.resLock)
        return OSCU_OK;
    if (IsAnyOf(model, {CAMERA_MODEL_28, CAMERA_MODEL_33, CAMERA_MODEL_34}) ||
        (model == CAMERA_MODEL_32 && m_state.mgr.resCapture == 2)) {
        // The preview keeps its own resolution: these capture entries have no
        // preview twin (models 28, 33 and 34 preview at one resolution only, and
        // model 32's third entry is a resize).
    } else if (model == CAMERA_MODEL_29) {
        // Model 29 has its capture index pinned to 1 while locked, whatever was asked for, and its
        // preview stays put.
        m_state.mgr.resCapture = 1;
    } else if (m_state.savedInfo.hasExtraResolution && m_state.mgr.resCapture == m_state.savedInfo.resolutionEntryCount - 1) {
        // The extra capture entry has no preview twin.
        if (m_state.mgr.sensorKind != SENSOR_KIND_HD)
            m_state.mgr.resPreview = 0;
    } else {
        m_state.mgr.resPreview = m_state.mgr.resCapture;
    }
    if (m_state.mgr.cameraType == CAMERA_TYPE_DRIVER_9 && m_state.mgr.resPreview == 1)
        m_state.mgr.longExposure = 0;
    FollowFrameSpeedRule();
    // The branches above leave the preview index of these four models unchanged, so their stream
    // is not switched. The index is copied into the lambda when it is built, so later changes to
    // the state cannot alter the request.
    if (!IsAnyOf(model, {CAMERA_MODEL_28, CAMERA_MODEL_29, CAMERA_MODEL_33, CAMERA_MODEL_34}))
        ChangeStreamResolution([this, resolution = m_state.mgr.resPreview] { return m_device->SetResolution(resolution); });
    return OSCU_OK;
}
