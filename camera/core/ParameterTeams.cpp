// Parameter records and loading/saving of parameter teams.
#include "CameraManager.h"
#include "OscuraStrings.h"
#include "SettingsForwarding.h"

using settingsfwd::IsAnyOf;

int CCameraManager::ParameterApply()
{
    if (!m_device)
        return OSCU_ERROR;
    m_device->SaveParameter(params.currentTeam);
    return m_device->SetParameter(&params);
}

int CCameraManager::ReadParameter(int slot)
{
    if (!m_device)
        return OSCU_ERROR;
    params.currentTeam = static_cast<std::uint8_t>(slot);
    m_device->ReadParameter(slot);
    ReadValue();
    params.currentTeam = static_cast<std::uint8_t>(slot);
    ParameterApply();
    return OSCU_OK;
}

int CCameraManager::ParameterReset()
{
    if (!m_device)
        return OSCU_ERROR;
    m_device->GetParameter(&params);
    return ReadParameter(params.currentTeam);
}

int CCameraManager::GetCurParameter(CameraParameter* out)
{
    if (!m_device)
        return OSCU_ERROR;
    m_device->GetGain(&params.gainRed, &params.gainGreen, &params.gainBlue);
    if (out)
        *out = params;
    return OSCU_OK;
}

int CCameraManager::ReadParamterTeam(int index)
{
    if (!m_device)
        return OSCU_ERROR;
    if (index < 0 || index >= mgr.teamCount || index >= PARAM_TEAM_ENTRIES)
        return OSCU_BAD_INDEX;
    const std::size_t i = static_cast<std::size_t>(index);
    auto takeTeam = [&] {
        params.currentTeam = mgr.teamSlot[i];
        params.awbState = mgr.teamWbState[i];
        params.aeState = mgr.teamAeState[i];
    };
    takeTeam();
    m_device->ReadParameter(params.currentTeam);
    ReadValue();
    takeTeam(); // the read overwrote them
    if (mgr.sensorKind != SENSOR_KIND_HD)
        ParameterApply();
    m_device->SetAeState(params.aeState);
    if (savedInfo.modelId == CAMERA_MODEL_32) {
        if (params.awbState) {
            BYTE mode = 1;
            m_device->CalcWhiteBalance(&mode, nullptr);
        } else {
            SettleSleep(300);
            m_device->SetGain(params.gainRed, params.gainGreen, params.gainBlue);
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
    if (index < 0 || index >= mgr.teamCount || index >= PARAM_TEAM_ENTRIES)
        return OSCU_BAD_INDEX;
    const std::size_t i = static_cast<std::size_t>(index);
    params.currentTeam = mgr.teamSlot[i];
    mgr.teamResPreview[i] = mgr.resPreview;
    mgr.teamResCapture[i] = mgr.resCapture;
    mgr.teamResLock[i] = mgr.resLock;
    mgr.teamWbState[i] = params.awbState;
    mgr.teamAeState[i] = static_cast<std::uint8_t>(params.aeState);
    m_device->SaveParameter(params.currentTeam);
    SaveSettings();
    return OSCU_OK;
}

int CCameraManager::ParameterInit()
{
    if (!m_device)
        return OSCU_ERROR;
    CCameraDevice& d = *m_device;
    d.GetParameter(&params);
    LoadCameraSettings();
    // The device starts with its own dye; give it the kept one, or the read-back
    // below would replace the stored setting with the device's default.
    d.SetFluorescenceDye(&mgr.dye);
    d.GetCurrentParameterTeam(&params.currentTeam);
    SettleSleep(100);

    const int model = savedInfo.modelId;
    if (CheckFirstUse()) {
        // A model met for the first time starts from the kept defaults.
        firstUseApplied = 1;
        if (model == CAMERA_MODEL_28 || model == CAMERA_MODEL_34)
            params.frameSpeed = 0;
        if (model == CAMERA_MODEL_33)
            d.SetResolution(mgr.resPreview + 3);
        else
            ApplyParameters();
        if (savedInfo.sensorKind == SENSOR_KIND_HD) {
            SetAeState(1);
            SetAWBState(1);
        }
    } else {
        ReadValue();
        if (model == CAMERA_MODEL_33)
            d.SetResolution(mgr.resPreview + 3);
        else if (model == CAMERA_MODEL_29)
            d.SetResolution(0);
    }
    if (model == CAMERA_MODEL_32)
        LevelsDefault();
    if (!firstUseApplied && !lastSessionLoaded) {
        // The camera comes back as it was at the last shutdown.
        lastSessionLoaded = 1;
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
    params.currentTeam = static_cast<std::uint8_t>(slot);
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
        mgr.dye = FluorescenceDyeSetting{};
    }
    d.LoadDefaultParameter(&params, m);
    ApplyParameters();
    SettleSleep(300);
    if (m == 3)
        return OSCU_OK;

    const int model = savedInfo.modelId;
    BYTE on = 1;
    if (IsAnyOf(model, {CAMERA_MODEL_28, CAMERA_MODEL_29, CAMERA_MODEL_34}) || mgr.cameraType == CAMERA_TYPE_SENSILO_B) {
        d.CalcWhiteBalance(&on, nullptr);
        d.CalcWhiteBalance(params.awbState ? nullptr : &on, nullptr);
        d.GetGain(&params.gainRed, &params.gainGreen, &params.gainBlue);
        ClampGains();
        d.GetColorTemperature(&params.colorTemperature);
    } else if (IsAnyOf(model, {CAMERA_MODEL_32, CAMERA_MODEL_33})) {
        d.CalcWhiteBalance(&on, nullptr);
        d.GetAWBState(&params.awbState);
    } else {
        SetAWBState(1);
    }
    showCross = 0;
    crossColor = 255;
    return OSCU_OK;
}

// --- the list of parameter teams (no device needed) ---------------------------

int CCameraManager::AddParamterTeam(const QString* name)
{
    if (!name)
        return OSCU_ERROR;
    // The list is full: refuse rather than overwrite the last entry.
    if (mgr.teamCount >= PARAM_TEAM_MAX)
        return OSCU_ERROR;
    const int c = mgr.teamCount;
    const std::size_t n = static_cast<std::size_t>(c);

    // The lowest device slot no listed team uses.
    std::uint8_t slot = PARAM_TEAM_MAX;
    for (int s = 0; s < PARAM_TEAM_MAX; ++s) {
        bool used = false;
        for (int i = 0; i < c && !used; ++i)
            used = mgr.teamSlot[static_cast<std::size_t>(i)] == s;
        if (!used) {
            slot = static_cast<std::uint8_t>(s);
            break;
        }
    }
    mgr.teamNames[n] = *name;
    mgr.teamResPreview[n] = mgr.resPreview;
    mgr.teamResCapture[n] = mgr.resCapture;
    mgr.teamResLock[n] = mgr.resLock;
    mgr.teamWbState[n] = params.awbState;
    mgr.teamAeState[n] = static_cast<std::uint8_t>(params.aeState & 0xFF);
    mgr.teamSlot[n] = slot;
    mgr.teamCount = static_cast<std::uint8_t>(c + 1);
    return OSCU_OK;
}

int CCameraManager::DelParamterTeam(int index)
{
    if (index < 0 || index >= mgr.teamCount)
        return OSCU_BAD_INDEX;
    const int oldCount = mgr.teamCount;
    auto moveDown = [index, oldCount](auto& v) {
        for (int i = index; i + 1 < oldCount; ++i)
            v[static_cast<std::size_t>(i)] = v[static_cast<std::size_t>(i) + 1];
    };
    moveDown(mgr.teamNames);
    moveDown(mgr.teamResPreview);
    moveDown(mgr.teamResCapture);
    moveDown(mgr.teamResLock);
    moveDown(mgr.teamSlot);
    moveDown(mgr.teamWbState);
    moveDown(mgr.teamAeState);
    mgr.teamCount = static_cast<std::uint8_t>(oldCount - 1);

    // Every entry behind the list is free again; entry 20 is left alone.
    const QString nullName = OscuraString(IDS_PARAM_NULL);
    for (int i = mgr.teamCount; i < PARAM_TEAM_MAX; ++i) {
        const std::size_t n = static_cast<std::size_t>(i);
        mgr.teamNames[n] = nullName;
        mgr.teamResPreview[n] = 0;
        mgr.teamResCapture[n] = 0;
        mgr.teamResLock[n] = 1;
        mgr.teamWbState[n] = 0;
        mgr.teamAeState[n] = 0;
        mgr.teamSlot[n] = PARAM_TEAM_MAX;
    }
    return OSCU_OK;
}

int CCameraManager::SetParamterTeamName(int index, const QString* name)
{
    if (index < 0 || index >= mgr.teamCount)
        return OSCU_BAD_INDEX;
    if (!name)
        return OSCU_ERROR;
    mgr.teamNames[static_cast<std::size_t>(index)] = *name;
    return OSCU_OK;
}
