#include "RecordingDevice.h"

#include "../FakeDevice.h"

#include "sdk/UsbIds.h"

SettingsRig::SettingsRig(int model, int kind, int cameraType)
{
    CCameraManager::Lists lists;
    std::vector<FakeSdk::Dev> one{{QStringLiteral("SL0016.1"), USB_VID_FIRST, USB_PID_MODEL_16}};
    lists.sensilo = std::make_unique<CSensiloCameraList>(
        std::make_unique<FakeSdk>(cameraType == CAMERA_TYPE_SENSILO ? one : std::vector<FakeSdk::Dev>{}));
    lists.pendric = std::make_unique<CPendricCameraList>(std::make_unique<FakeSdk>());
    lists.third = std::make_unique<CSensiloCameraList2>();
    mgr = std::make_unique<CCameraManager>(std::move(lists), [this, model, kind](int) {
        auto dev = std::make_unique<RecordingDevice>(model, kind, &log);
        device = dev.get();
        return dev;
    });
    mgr->SetUsbScan([] { return CAMERA_TYPE_NONE; });
    mgr->SetSettleSleep([this](int ms) { sleeps.push_back(ms); });
    if (cameraType == CAMERA_TYPE_SENSILO)
        mgr->ReflashCamera();
    else if (cameraType != CAMERA_TYPE_NONE)
        mgr->SetCamera(cameraType);
    log.clear();
}

SettingsRig::~SettingsRig() = default;

QStringList SettingsRig::Take()
{
    QStringList out = log;
    log.clear();
    return out;
}
