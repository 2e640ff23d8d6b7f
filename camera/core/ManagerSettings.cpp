// The manager's side of settings persistence (the settings store does the
// reading and writing), and the two moves of the kept parameters into the device
// and back.
#include "CameraManager.h"

#include <algorithm>
#include <cmath>

// --- settings persistence ----------------------------------------------------------

void CCameraManager::GetModelCode(QString& code) const
{
    code = CCameraSettingsStore::ModelCode(m_state);
}

void CCameraManager::ResolutionDefaults(int* preview, int* capture, int* lock) const
{
    CCameraSettingsStore::ResolutionDefaults(m_state, preview, capture, lock);
}

void CCameraManager::ClampResolutions(BYTE* preview, BYTE* capture, int lock) const
{
    // m_device.get() lends the device without giving up ownership, and is null when no device is
    // held.
    CCameraSettingsStore::ClampResolutions(m_state, m_device.get(), preview, capture, lock);
}

void CCameraManager::ReadManagerSettings()
{
    m_settings.ReadManagerSettings(m_state);
}

int CCameraManager::LoadCameraSettings()
{
    // Loading needs a device, because the store takes it by reference. Without one the kept record
    // stays as it was.
    if (!m_device)
        return OSCU_ERROR;
    m_settings.LoadCameraSettings(m_state, *m_device);
    return OSCU_OK;
}

int CCameraManager::SaveSettings()
{
    // The store is called even without a device and then gets a null pointer. The result is
    // OSCU_OK only when the write succeeded and a device is present.
    const bool written = m_settings.Save(m_state, m_device.get());
    return written && m_device ? OSCU_OK : OSCU_ERROR;
}

// ParameterInit asks this after LoadCameraSettings: on TRUE it starts from the kept defaults, on
// FALSE it mostly reads the device's own values back through ReadValue.
BOOL CCameraManager::CheckFirstUse()
{
    return m_settings.CheckFirstUse(m_state) ? TRUE : FALSE;
}

int CCameraManager::BackupParameter(const QString* folder)
{
    return m_settings.Backup(folder, m_state, m_device.get());
}

// Passes the store's result on unchanged. This method does not itself call ApplyParameters.
int CCameraManager::RecoverParameter(const QString* folder)
{
    return m_settings.Restore(folder, m_state, m_device.get());
}

// --- the kept parameters into the device and back -------------------------------------

int CCameraManager::ApplyParameters()
{
    // No step below has its result checked, so one refused setting does not stop the rest, and
    // OSCU_OK says only that a device was present.
    if (!m_device)
        return OSCU_ERROR;
    CCameraDevice& d = *m_device;
    // On a CCD sensor the kept exposure index decides and the time is derived from it: an index
    // that stands for 40 ms gives 40000 us. Widening to 64 bits before multiplying keeps long
    // exposures from overflowing. Other sensors keep their stored time.
    auto recomputeCcdExposure = [&] {
        if (m_state.mgr.sensorKind == SENSOR_KIND_CCD)
            m_state.params.exposureTimeUs = static_cast<std::int64_t>(d.IndexToExposure(m_state.params.exposureValue)) * 1000;
    };

    SetGamma(m_state.params.gamma);
    SetContrast(m_state.params.contrast);
    SetSaturation(m_state.params.saturation);
    d.SetBlackLevel(m_state.params.blackLevel);
    d.SetColorEnhancement(m_state.params.colorEnhancement);
    d.SetMonochrome(m_state.params.monochrome);
    d.SetFlatFieldingState(m_state.params.flatFieldState);
    d.SetMirror(0, m_state.params.mirrorHorizontal);
    d.SetMirror(1, m_state.params.mirrorVertical);
    d.SetGain(m_state.params.gainRed, m_state.params.gainGreen, m_state.params.gainBlue);
    recomputeCcdExposure();
    SetExposureTimeMS(m_state.params.exposureTimeUs, 1);
    // These cameras are sent a speed only when the kept one is 2 or more, and then it is 3. A kept
    // 0 or 1 sends nothing, so the device stays at the speed it has.
    if (m_state.mgr.cameraType == CAMERA_TYPE_DRIVER_13 || m_state.savedInfo.modelId == CAMERA_MODEL_9) {
        if (m_state.params.frameSpeed >= 2)
            d.SetFrameSpeed(3);
    } else {
        SetFrameSpeed(m_state.params.frameSpeed);
    }
    d.SetDataWide(m_state.params.dataWide);
    d.SetAeState(m_state.params.aeState);
    d.SetAeTarget(m_state.params.aeTarget);
    // Exposure goes out a second time, after frame speed, data width and the auto exposure
    // settings, so that the kept value is the last one handed over.
    recomputeCcdExposure();
    SetExposureTimeMS(m_state.params.exposureTimeUs, 1);
    SetAnalogGain(m_state.params.analogGain);

    // The device takes channel 3 as all channels at once.
    const int channel = std::clamp<int>(m_state.mgr.showChannel, 0, 3);
    // Only the channel now shown is sent. The kept levels of the other channels stay in the
    // record.
    d.SetAutoLevelsState(m_state.mgr.autoLevels[channel], channel);
    d.SetLevelsValues(m_state.mgr.levelsLow[channel], m_state.mgr.levelsHigh[channel], channel);
    d.SetGammaEx(m_state.mgr.gammaEx[channel], channel);
    HandDyeToDevice();
    // The team number is read from the device, not sent to it, so the kept number gives way to the
    // device's.
    d.GetCurrentParameterTeam(&m_state.params.currentTeam);
    d.SetFilter(m_state.params.filter);
    return OSCU_OK;
}

int CCameraManager::ReadValue()
{
    // The reverse of ApplyParameters: device values replace the kept ones, including the automatic
    // states and the team number. Callers that need their own values afterwards must put them
    // back, as ReadParameter and ReadParamterTeam do.
    if (!m_device)
        return OSCU_ERROR;
    CCameraDevice& d = *m_device;
    const bool hd = m_state.mgr.sensorKind == SENSOR_KIND_HD;
    const int model = m_state.savedInfo.modelId;

    d.GetAeState(&m_state.params.aeState);
    if (hd && model != 28 && model != 32 && model != 33 && model != 34)
        SetAutoLevelsState(m_state.params.aeState);

    // Locals passed to the getters start from the kept value, so a getter that writes nothing
    // leaves the setting unchanged.
    BYTE target = static_cast<BYTE>(m_state.params.aeTarget);
    d.GetAeTarget(&target);
    // std::clamp requires the low bound not to exceed the high one, so the two limits are ordered
    // first. Limits stored as 200 and 40 still give 40 to 200, and a target of 250 becomes 200.
    m_state.params.aeTarget = std::clamp<int>(target, std::min(m_state.savedInfo.aeTargetMin, m_state.savedInfo.aeTargetMax),
                                      std::max(m_state.savedInfo.aeTargetMin, m_state.savedInfo.aeTargetMax));

    float rowTime = 1.0f;
    d.GetRowTime(&rowTime);
    // A device that reports no row time must not make the line count divide by 0.
    if (!(rowTime > 0.0f) || !std::isfinite(rowTime))
        rowTime = 1.0f;
    std::int64_t exposure = m_state.params.exposureTimeUs;
    d.GetExposureTime(&exposure);
    m_state.params.exposureTimeUs = exposure;
    // Whole milliseconds, fraction dropped: 33500 us gives 33, and with a row time of 2 ms the
    // line count below is 16.5 rounded up to 17.
    const std::int64_t ms = exposure / 1000;
    // Clamping before the cast keeps a negative time from wrapping into a huge unsigned one.
    m_state.params.exposureValue = d.ExposureToIndex(static_cast<unsigned int>(std::clamp<std::int64_t>(ms, 0, UINT32_MAX)));
    // Whole rows covering the exposure (row time in milliseconds).
    m_state.params.exposureLines = static_cast<int>(std::ceil(static_cast<double>(ms) / rowTime));

    WORD gain = static_cast<WORD>(m_state.params.analogGain);
    d.GetAnalogGain(&gain);
    m_state.params.analogGain = gain;
    // Index and display value both come from the gain just read, so the three fields agree.
    m_state.params.gainIndex = d.AnalogGainToIndex(gain);
    m_state.params.gainValue = d.AnalogGainToValue(gain);

    BYTE gamma = static_cast<BYTE>(m_state.params.gamma), contrast = static_cast<BYTE>(m_state.params.contrast),
         saturation = static_cast<BYTE>(m_state.params.saturation);
    d.GetGamma(&gamma);
    d.GetContrast(&contrast);
    d.GetSaturation(&saturation);
    m_state.params.gamma = gamma;
    m_state.params.contrast = contrast;
    m_state.params.saturation = saturation;
    // HD sensors show the raw number; the others have it converted by the device class.
    m_state.params.gammaValue = hd ? gamma : d.GammaToValue(gamma);
    m_state.params.contrastValue = hd ? contrast : d.ContrastToValue(contrast, m_state.mgr.isSdkDevice);
    m_state.params.saturationValue = hd ? saturation : d.SaturationToValue(saturation, m_state.mgr.isSdkDevice);

    d.GetBlackLevel(&m_state.params.blackLevel);
    d.GetColorEnhancement(&m_state.params.colorEnhancement);
    d.GetMonochrome(&m_state.params.monochrome);
    d.GetFlatFieldingState(&m_state.params.flatFieldState);
    m_state.savedInfo.flatFieldReady = d.info.flatFieldReady;
    d.GetMirror(0, &m_state.params.mirrorHorizontal);
    d.GetMirror(1, &m_state.params.mirrorVertical);
    d.GetGain(&m_state.params.gainRed, &m_state.params.gainGreen, &m_state.params.gainBlue);

    BYTE speed = m_state.params.frameSpeed;
    // Devices outside the SDK have their speed capped at 2, so a reported 3 is kept as 2. That
    // matches ApplyParameters, which sends 3 for a kept 2 on some cameras. SDK models 28 and 34
    // are not asked and keep the stored speed.
    if (!m_state.mgr.isSdkDevice) {
        d.GetFrameSpeed(&speed);
        m_state.params.frameSpeed = std::min<BYTE>(speed, 2);
    } else if (model != 28 && model != 34) {
        d.GetFrameSpeed(&speed);
        m_state.params.frameSpeed = speed;
    }
    d.GetExposureRange(&m_state.savedInfo, m_state.mgr.longExposure);
    d.GetDataWide(&m_state.params.dataWide);
    int frequency = m_state.params.lightFrequency;
    d.GetLightFrequency(&frequency);
    // Only the low byte is kept: 0x102 becomes 2.
    m_state.params.lightFrequency = frequency & 0xFF;
    int rawMode = m_state.params.b2rgbMode;
    d.GetB2RGBMode(&rawMode);
    m_state.params.b2rgbMode = static_cast<std::uint8_t>(rawMode);

    const int channel = std::clamp<int>(m_state.mgr.showChannel, 0, 3);
    // As in ApplyParameters, only the shown channel is refreshed, with the index held to 0 to 3.
    d.GetAutoLevelsState(&m_state.mgr.autoLevels[channel], channel);
    d.GetLevelsValues(&m_state.mgr.levelsLow[channel], &m_state.mgr.levelsHigh[channel], channel);
    d.GetGammaEx(&m_state.mgr.gammaEx[channel], channel);
    d.GetFluorescenceDye(&m_state.mgr.dye);
    d.GetCurrentParameterTeam(&m_state.params.currentTeam);
    d.GetFilter(&m_state.params.filter);
    d.GetDenoise(&m_state.params.denoise);
    d.GetSharpness(&m_state.params.sharpness);

    if (model == 28 || model == 29 || model == 32 || model == 33 || model == 34) {
        // The choice rests on the kept white balance state; the device's own state replaces it
        // only after the call.
        if (m_state.params.awbState) {
            BYTE on = 1;
            d.CalcWhiteBalance(&on, nullptr);
        } else {
            d.CalcWhiteBalance(nullptr, nullptr);
        }
        d.GetAWBState(&m_state.params.awbState);
        // Gains are read again because the white balance call may have changed those read earlier.
        d.GetGain(&m_state.params.gainRed, &m_state.params.gainGreen, &m_state.params.gainBlue);
        // The upper limit is raised to the lower one if it is smaller, so the clamp bounds stay
        // valid: limits 64 and 0 turn a gain of 100 into 64.
        m_state.params.gainRed = std::clamp(m_state.params.gainRed, m_state.savedInfo.gainRedMin, std::max(m_state.savedInfo.gainRedMin, m_state.savedInfo.gainRedMax));
        m_state.params.gainGreen =
            std::clamp(m_state.params.gainGreen, m_state.savedInfo.gainGreenMin, std::max(m_state.savedInfo.gainGreenMin, m_state.savedInfo.gainGreenMax));
        m_state.params.gainBlue =
            std::clamp(m_state.params.gainBlue, m_state.savedInfo.gainBlueMin, std::max(m_state.savedInfo.gainBlueMin, m_state.savedInfo.gainBlueMax));
    }
    return OSCU_OK;
}
