// Parameter records and loading/saving of parameter teams.
#include "CameraManager.h"
#include "OscuraStrings.h"
#include "SettingsForwarding.h"

using settingsfwd::IsAnyOf;

int CCameraManager::ParameterApply()
{
    if (!m_device)
        return OSCU_ERROR;
    m_device->SaveParameter(m_state.params.currentTeam);
    return m_device->SetParameter(&m_state.params);
}

int CCameraManager::ReadParameter(int slot)
{
    if (!m_device)
        return OSCU_ERROR;
    m_state.params.currentTeam = static_cast<std::uint8_t>(slot);
    m_device->ReadParameter(slot);
    ReadValue();
    m_state.params.currentTeam = static_cast<std::uint8_t>(slot);
    ParameterApply();
    return OSCU_OK;
}

int CCameraManager::ParameterReset()
{
    if (!m_device)
        return OSCU_ERROR;
    m_device->GetParameter(&m_state.params);
    return ReadParameter(m_state.params.currentTeam);
}

int CCameraManager::GetCurParameter(CameraParameter* out)
{
    if (!m_device) {
        // The caller still gets a record it can show: the library's defaults.
        if (out)
            *out = CameraParameter{};
        return OSCU_ERROR;
    }
    m_device->GetGain(&m_state.params.gainRed, &m_state.params.gainGreen, &m_state.params.gainBlue);
    if (out) {
        *out = m_state.params;
        // While auto exposure runs, the exposure in use is the device's, not the
        // last one set by hand (kept for when auto exposure is switched off).
        std::int64_t inUse = 0;
        if (m_state.params.aeState && m_device->GetExposureTime(&inUse) == 1 && inUse > 0)
            out->exposureTimeUs = inUse;
    }
    return OSCU_OK;
}

int CCameraManager::ReadParamterTeam(int index)
{
    if (!m_device)
        return OSCU_ERROR;
    if (!m_teams.Contains(index))
        return OSCU_BAD_INDEX;
    const std::size_t i = static_cast<std::size_t>(index);
    auto takeTeam = [&] {
        m_state.params.currentTeam = m_state.mgr.teamSlot[i];
        m_state.params.awbState = m_state.mgr.teamWbState[i];
        m_state.params.aeState = m_state.mgr.teamAeState[i];
    };
    takeTeam();
    m_device->ReadParameter(m_state.params.currentTeam);
    ReadValue();
    takeTeam(); // the read overwrote them
    if (m_state.mgr.sensorKind != SENSOR_KIND_HD)
        ParameterApply();
    m_device->SetAeState(m_state.params.aeState);
    if (m_state.savedInfo.modelId == CAMERA_MODEL_32) {
        if (m_state.params.awbState) {
            BYTE mode = 1;
            m_device->CalcWhiteBalance(&mode, nullptr);
        } else {
            SettleSleep(300);
            m_device->SetGain(m_state.params.gainRed, m_state.params.gainGreen, m_state.params.gainBlue);
        }
    }
    // Success is reported as success (the team index error code is kept for
    // indexes out of range).
    return OSCU_OK;
}

int CCameraManager::SaveParamterTeam(int index)
{
    if (!m_device)
        return OSCU_ERROR;
    if (!m_teams.Contains(index))
        return OSCU_BAD_INDEX;
    const std::size_t i = static_cast<std::size_t>(index);
    m_state.params.currentTeam = m_state.mgr.teamSlot[i];
    m_state.mgr.teamResPreview[i] = m_state.mgr.resPreview;
    m_state.mgr.teamResCapture[i] = m_state.mgr.resCapture;
    m_state.mgr.teamResLock[i] = m_state.mgr.resLock;
    m_state.mgr.teamWbState[i] = m_state.params.awbState;
    m_state.mgr.teamAeState[i] = static_cast<std::uint8_t>(m_state.params.aeState);
    m_device->SaveParameter(m_state.params.currentTeam);
    // The team list lives in the settings store: a team that could not be written
    // there is gone after a restart, so the caller must not report it saved.
    return SaveSettings();
}

int CCameraManager::ParameterInit()
{
    if (!m_device)
        return OSCU_ERROR;
    CCameraDevice& d = *m_device;
    d.GetParameter(&m_state.params);
    LoadCameraSettings();
    // The device starts with its own dye; give it the kept one, or the read-back
    // below would replace the stored setting with the device's default.
    HandDyeToDevice();
    d.GetCurrentParameterTeam(&m_state.params.currentTeam);
    SettleSleep(100);

    const int model = m_state.savedInfo.modelId;
    if (CheckFirstUse()) {
        // A model met for the first time starts from the kept defaults.
        m_state.firstUseApplied = 1;
        if (model == CAMERA_MODEL_28 || model == CAMERA_MODEL_34)
            m_state.params.frameSpeed = 0;
        // The channel gains start as the model's own (those black balance
        // restores), not as the neutral 64 of a record no profile seeded: every
        // camera of a model starts with the colours of the model.
        if (m_state.savedInfo.sensorKind != SENSOR_KIND_HD) {
            m_state.params.gainRed = m_state.params.defaultGainRed;
            m_state.params.gainGreen = m_state.params.defaultGainGreen;
            m_state.params.gainBlue = m_state.params.defaultGainBlue;
        }
        if (model == CAMERA_MODEL_33)
            d.SetResolution(m_state.mgr.resPreview + 3);
        else
            ApplyParameters();
        if (m_state.savedInfo.sensorKind == SENSOR_KIND_HD) {
            SetAeState(1);
            SetAWBState(1);
        }
    } else {
        ReadValue();
        if (model == CAMERA_MODEL_33)
            d.SetResolution(m_state.mgr.resPreview + 3);
        else if (model == CAMERA_MODEL_29)
            d.SetResolution(0);
    }
    if (model == CAMERA_MODEL_32)
        LevelsDefault();
    if (!m_state.firstUseApplied && !m_state.lastSessionLoaded) {
        // The camera comes back as it was at the last shutdown.
        m_state.lastSessionLoaded = 1;
        ReadParameter(21);
    }
    return OSCU_OK;
}

int CCameraManager::GetLastParameter(CameraParameter* out)
{
    if (!m_device || !out)
        return OSCU_ERROR;
    return m_device->GetParameter(out);
}

int CCameraManager::SaveParameter(int slot)
{
    if (!m_device)
        return OSCU_ERROR;
    m_state.params.currentTeam = static_cast<std::uint8_t>(slot);
    return m_device->SaveParameter(slot);
}

int CCameraManager::GetCurrentParameterTeam(BYTE* out)
{
    if (!m_device || !out)
        return OSCU_ERROR;
    return m_device->GetCurrentParameterTeam(out);
}

int CCameraManager::ParameterDefault(int mode)
{
    if (!m_device)
        return OSCU_ERROR;
    CCameraDevice& d = *m_device;
    const BYTE m = static_cast<BYTE>(mode & 0xFF);
    if (m == 0 || m == 3) {
        ResetLevelsMirror();
        m_state.mgr.dye = FluorescenceDyeSetting{};
    }
    d.LoadDefaultParameter(&m_state.params, m);
    ApplyParameters();
    SettleSleep(300);
    if (m == 3)
        return OSCU_OK;

    const int model = m_state.savedInfo.modelId;
    BYTE on = 1;
    if (IsAnyOf(model, {CAMERA_MODEL_28, CAMERA_MODEL_29, CAMERA_MODEL_34}) || m_state.mgr.cameraType == CAMERA_TYPE_SENSILO_B) {
        d.CalcWhiteBalance(&on, nullptr);
        d.CalcWhiteBalance(m_state.params.awbState ? nullptr : &on, nullptr);
        d.GetGain(&m_state.params.gainRed, &m_state.params.gainGreen, &m_state.params.gainBlue);
        ClampGains();
        d.GetColorTemperature(&m_state.params.colorTemperature);
    } else if (IsAnyOf(model, {CAMERA_MODEL_32, CAMERA_MODEL_33})) {
        d.CalcWhiteBalance(&on, nullptr);
        d.GetAWBState(&m_state.params.awbState);
    } else {
        SetAWBState(1);
    }
    m_state.showCross = 0;
    m_state.crossColor = 255;
    return OSCU_OK;
}

// --- the list of parameter teams (no device needed) ---------------------------

int CCameraManager::AddParamterTeam(const QString* name)
{
    if (!name)
        return OSCU_ERROR;
    return m_teams.Add(*name);
}

int CCameraManager::DelParamterTeam(int index)
{
    return m_teams.Remove(index);
}

int CCameraManager::SetParamterTeamName(int index, const QString* name)
{
    if (!name)
        return m_teams.Contains(index) ? OSCU_ERROR : OSCU_BAD_INDEX;
    return m_teams.Rename(index, *name);
}
