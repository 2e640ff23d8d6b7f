// Exposure, gain, frame speed and data width. Exposure times are microseconds in
// the mirror and at every device; a driver's row time is in milliseconds, and its
// step table and row count work on whole milliseconds.
#include "CameraManager.h"
#include "SettingsForwarding.h"

using settingsfwd::IsAnyOf;
using settingsfwd::RowsFor;
using settingsfwd::WholeMilliseconds;

int CCameraManager::SetAeState(int on)
{
    if (!m_device)
        return OSCU_ERROR;
    CCameraDevice& d = *m_device;
    m_state.params.aeState = on;
    d.SetAeState(on);
    if (!on) {
        // Auto exposure leaves the exposure and gain where it put them.
        if (m_state.mgr.isSdkDevice) {
            std::int64_t t = 1;
            d.GetExposureTime(&t);
            m_state.params.exposureTimeUs = std::max<std::int64_t>(t, 1);
            m_state.params.exposureValue = d.ExposureToIndex(WholeMilliseconds(m_state.params.exposureTimeUs));
        } else {
            ReadBackDriverExposure();
        }
        ReadBackAnalogGain();
    }
    const int model = m_state.savedInfo.modelId;
    if (m_state.mgr.sensorKind == SENSOR_KIND_HD && !IsAnyOf(model, {CAMERA_MODEL_28, CAMERA_MODEL_29, CAMERA_MODEL_32}))
        SetAutoLevelsState(on); // auto levels follow auto exposure
    return OSCU_OK;
}

int CCameraManager::SetAeTarget(int target)
{
    if (!m_device)
        return OSCU_ERROR;
    // One value for mirror and device: the target limited to the camera's range.
    m_state.params.aeTarget = std::clamp(target, std::min(m_state.savedInfo.aeTargetMin, m_state.savedInfo.aeTargetMax),
                                 std::max(m_state.savedInfo.aeTargetMin, m_state.savedInfo.aeTargetMax));
    return m_device->SetAeTarget(m_state.params.aeTarget);
}

int CCameraManager::SetAnalogGain(int gain)
{
    if (!m_device)
        return OSCU_ERROR;
    m_state.params.analogGain = gain & 0xFFFF;
    m_state.params.gainIndex = m_device->AnalogGainToIndex(m_state.params.analogGain);
    m_state.params.gainValue = m_device->AnalogGainToValue(m_state.params.analogGain);
    return m_device->SetAnalogGain(gain);
}

int CCameraManager::SetISO(int gainIndex)
{
    if (!m_device)
        return OSCU_ERROR;
    m_state.params.gainIndex = gainIndex;
    m_state.params.analogGain = m_device->IndexToAnalogGain(gainIndex);
    m_state.params.gainValue = m_device->AnalogGainToValue(m_state.params.analogGain);
    m_device->SetAnalogGain(m_state.params.analogGain & 0xFFFF);
    return OSCU_OK;
}

int CCameraManager::SetGainValue(int value)
{
    if (!m_device)
        return OSCU_ERROR;
    m_state.params.gainValue = value;
    m_state.params.analogGain = m_device->ValueToAnalogGain(value);
    m_state.params.gainIndex = m_device->AnalogGainToIndex(m_state.params.analogGain);
    return m_device->SetAnalogGain(m_state.params.analogGain & 0xFFFF);
}

int CCameraManager::SetExposureTimeMS(std::int64_t microseconds, int apply)
{
    if (!m_device || m_state.params.aeState || (m_state.gainTransferActive || m_transferActive))
        return OSCU_ERROR;
    CCameraDevice& d = *m_device;
    if (microseconds != m_state.params.exposureTimeUs)
        m_state.mgr.exposurePending = 1;
    // A zero or negative time is kept, and sent, as the shortest one.
    const std::int64_t t = std::max<std::int64_t>(microseconds, 1);
    int result = OSCU_OK;
    if (m_state.mgr.isSdkDevice) {
        m_state.params.exposureTimeUs = t;
        m_state.params.exposureValue = d.ExposureToIndex(WholeMilliseconds(t));
        if (!apply)
            return OSCU_OK; // stored only; still pending
        result = d.SetExposureTime(t);
    } else {
        float rowTime = 1.0f;
        d.GetRowTime(&rowTime);
        m_state.params.exposureTimeUs = t;
        m_state.params.exposureValue = d.ExposureToIndex(WholeMilliseconds(t));
        m_state.params.exposureLines = RowsFor(t, rowTime);
        if (!apply)
            return OSCU_OK;
        result = d.SetExposureTime(t);
        m_live.ClearFrameSeen();
        if (m_state.mgr.longExposure) // the running long exposure restarts with the new time
            ResumeLiveThreads(PauseLiveThreads());
    }
    m_state.mgr.exposurePending = 0;
    return result;
}

int CCameraManager::SetExposureLineTime(int lines)
{
    if (!m_device || m_state.params.aeState || (m_state.gainTransferActive || m_transferActive))
        return OSCU_ERROR;
    if (m_state.mgr.isSdkDevice)
        return OSCU_OK;
    if (lines < 1)
        return OSCU_ERROR;
    CCameraDevice& d = *m_device;
    float rowTime = 1.0f;
    d.GetRowTime(&rowTime);
    // Rows times the row time (milliseconds) is the exposure in milliseconds.
    const double ms = static_cast<double>(lines) * settingsfwd::UsableRowTime(rowTime);
    m_state.params.exposureLines = lines;
    m_state.params.exposureTimeUs = std::max<std::int64_t>(static_cast<std::int64_t>(ms * 1000.0), 1);
    m_state.params.exposureValue = d.ExposureToIndex(WholeMilliseconds(m_state.params.exposureTimeUs));
    int result = d.SetExposureLines(lines);
    if (m_state.mgr.longExposure)
        result = d.RestartLongExposure(0);
    return result;
}

int CCameraManager::SetExposureValue(int index)
{
    // Refused exactly when the exposure setter refuses, before anything changes.
    if (!m_device || m_state.params.aeState || (m_state.gainTransferActive || m_transferActive))
        return OSCU_ERROR;
    m_state.params.exposureValue = index;
    m_state.params.exposureTimeUs = static_cast<std::int64_t>(m_device->IndexToExposure(index)) * 1000;
    return SetExposureTimeMS(m_state.params.exposureTimeUs, 1);
}

int CCameraManager::ValueToTime(int* out, int index)
{
    if (!m_device || !out)
        return OSCU_ERROR;
    *out = 1;
    if (m_state.mgr.sensorKind == SENSOR_KIND_CCD ||
        IsAnyOf(m_state.savedInfo.modelId, {CAMERA_MODEL_11, CAMERA_MODEL_12, CAMERA_MODEL_13}))
        *out = static_cast<int>(m_device->IndexToExposure(index));
    return OSCU_OK;
}

int CCameraManager::TimeToValue(int* out, int milliseconds)
{
    if (!m_device || !out)
        return OSCU_ERROR;
    *out = 1;
    if (m_state.mgr.sensorKind == SENSOR_KIND_CCD ||
        IsAnyOf(m_state.savedInfo.modelId, {CAMERA_MODEL_11, CAMERA_MODEL_12, CAMERA_MODEL_13}))
        *out = m_device->ExposureToIndex(static_cast<unsigned int>(std::max(milliseconds, 0)));
    return OSCU_OK;
}

int CCameraManager::ReStartLongExpTime()
{
    if (!m_device)
        return OSCU_ERROR;
    if (m_state.mgr.isSdkDevice) {
        m_live.ClearFrameSeen();
        if (!m_state.mgr.longExposure)
            return OSCU_OK;
        SettleSleep(100);
        return m_device->RestartLongExposure(0);
    }
    // A CCD camera's threads must not wait on the exposure being restarted.
    const bool ran = m_state.mgr.sensorKind == SENSOR_KIND_CCD && PauseLiveThreads();
    const int result = m_device->RestartLongExposure(0);
    ResumeLiveThreads(ran);
    return result;
}

int CCameraManager::SetFrameSpeed(int speed)
{
    if (!m_device)
        return OSCU_ERROR;
    if (speed < 0)
        return OSCU_ERROR;
    CCameraDevice& d = *m_device;
    const int model = m_state.savedInfo.modelId;
    if (m_state.mgr.isSdkDevice) {
        if (IsAnyOf(model, {CAMERA_MODEL_2, CAMERA_MODEL_3, CAMERA_MODEL_5}) && speed == 0 && m_state.mgr.resPreview == 0)
            return OSCU_ERROR;
        const std::uint8_t running = m_state.params.frameSpeed;
        m_state.params.frameSpeed = static_cast<std::uint8_t>(speed & 0xFF);
        // A speed the camera refuses (16-bit data asks for the third on a camera of
        // two) leaves it at the one it runs at, which is the one shown. The HD
        // models 28 and 34 keep their own speed setting, as the settings refresh does.
        if (d.SetFrameSpeed(speed) != 1 && !IsAnyOf(model, {CAMERA_MODEL_28, CAMERA_MODEL_34}))
            m_state.params.frameSpeed = running;
        if (m_state.params.dataWide && speed < 2) {
            m_state.params.dataWide = 0;
            d.SetDataWide(0);
        }
        d.GetExposureRange(&m_state.savedInfo, m_state.mgr.longExposure);
        std::int64_t t = 1;
        d.GetExposureTime(&t);
        m_state.params.exposureTimeUs = std::max<std::int64_t>(t, 1);
        m_state.params.exposureValue = d.ExposureToIndex(WholeMilliseconds(m_state.params.exposureTimeUs));
        return OSCU_OK;
    }
    int sent = speed;
    if (speed >= 2) {
        if (m_state.mgr.cameraType == CAMERA_TYPE_DRIVER_13)
            sent = 3;
        else if (model == CAMERA_MODEL_8)
            sent = 5;
    }
    if (m_state.params.dataWide && speed < 2) {
        m_state.params.dataWide = 0;
        d.SetDataWide(0);
    }
    m_state.params.frameSpeed = static_cast<std::uint8_t>(std::min(speed, 2));
    d.SetFrameSpeed(sent);
    ReadBackDriverExposure();
    return OSCU_OK;
}

int CCameraManager::SetDataWide(int wide)
{
    if (!m_device)
        return OSCU_ERROR;
    if (wide && m_state.params.frameSpeed < 2) {
        // Sixteen-bit data needs the slower frame speed (recorded by SetFrameSpeed,
        // or the one the camera keeps when it has no slower one).
        SetFrameSpeed(m_state.mgr.cameraType == CAMERA_TYPE_DRIVER_13 ? 3 : 2);
        SettleSleep(600);
    }
    m_state.params.dataWide = wide;
    return m_device->SetDataWide(wide);
}
