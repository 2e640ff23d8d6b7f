#include "RecordingDevice.h"

#include "../FakeDevice.h"

#include "sdk/UsbIds.h"

#include <cstdlib>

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

void SettingsRig::ArmPipeline(int width, int height, int surfaceWidth)
{
    CCameraManager& m = *mgr;
    const std::size_t bytes = std::size_t(width) * height * 3 + 4096;
    auto block = [bytes] { return CCameraManager::FrameBlock(static_cast<BYTE*>(std::calloc(bytes, 1))); };
    m.bufferSize = bytes;
    m.processingCopy = block();
    m.decodedFrame = block();
    m.imageWidth = width;
    m.imageHeight = height;
    if (m.mgr.isSdkDevice) {
        BYTE* f = m.processingCopy.get();
        f[0] = 'S';
        f[1] = 'L';
        f[2] = 'F';
        f[3] = '1';
        f[9] = 3; // colour samples
    }
    surface = std::make_unique<FakeSurface>(RECT{0, 0, surfaceWidth, surfaceWidth});
    m.previewWnd = surface->GetSafeHwnd();
    m.initialised = 1;
}

BYTE* SettingsRig::DecodedPixel(int x, int y)
{
    const int width = mgr->imageWidth;
    const int height = mgr->imageHeight;
    const int stride = (width * 3 + 3) & ~3;
    return mgr->decodedFrame.get() + std::size_t(stride) * (height - 1 - y) + std::size_t(x) * 3;
}
