// A manager over the simulated cameras (sdk/SimControl) whose Sensilo devices start
// at once (no settle after a resume), for the live tests that run the real decoder.
#pragma once

#include "CameraManager.h"
#include "SensiloCamera.h"

#include <memory>

// Device is CSensiloCamera or a test's subclass of it; made, when given, points
// at the device the manager opened last.
template <class Device = CSensiloCamera>
std::unique_ptr<CCameraManager> SimSensiloManager(Device** made = nullptr)
{
    CCameraManager::Lists lists;
    lists.sensilo = std::make_unique<CSensiloCameraList>();
    lists.pendric = std::make_unique<CPendricCameraList>();
    lists.third = std::make_unique<CSensiloCameraList2>();
    auto m = std::make_unique<CCameraManager>(std::move(lists), [made](int) {
        auto camera = std::make_unique<Device>();
        camera->resumeSettleMs = 0;
        if (made) *made = camera.get();
        return camera;
    });
    m->SetUsbScan([] { return CAMERA_TYPE_NONE; });
    return m;
}
