// Parameter records and loading/saving of parameter teams.
#include "CameraManager.h"

#include <chrono>
#include <thread>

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
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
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
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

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
