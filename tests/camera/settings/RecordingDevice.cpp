/*
 * Builds a real camera manager whose device factory hands out a recording device, so a test runs
 * the manager's own logic and reads back the device calls it made. The constructor opens the
 * camera through the Sensilo list or by type, then empties the log so that opening calls don't
 * show up in a test's expectations. ArmPipeline has to run before the two frame helpers, since it
 * opens the buffers and sizes the picture they touch.
 */
#include "RecordingDevice.h"

#include "../FakeDevice.h"

#include "sdk/UsbIds.h"

#include "sdk/SdkFrame.h"

#include <gtest/gtest.h>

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
        // The manager takes ownership; this raw copy is replaced whenever the factory runs again,
        // so it points at the device created last.
        device = dev.get();
        return dev;
    });
    mgr->SetUsbScan([] { return CAMERA_TYPE_NONE; });
    // Waits are recorded and return at once, which keeps the tests fast.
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
    CLivePipeline& live = mgr->Live();
    surface = std::make_unique<FakeSurface>(RECT{0, 0, surfaceWidth, surfaceWidth});
    ASSERT_EQ(live.Open(std::size_t(width) * height * 3 + 4096, width, height, surface->GetSafeHwnd()), OSCU_OK);
    // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes, and (15 + 3) & ~3
    // gives a stride of 16.
    device->picture.assign(std::size_t((width * 3 + 3) & ~3) * std::size_t(height), 0);
    if (mgr->State().mgr.isSdkDevice) {
        live.WithProcessingFrame(false, [width, height](BYTE* f) {
            SdkFrameHeader h;
            h.width = std::uint16_t(width);
            h.height = std::uint16_t(height);
            h.bitsPerSample = 8;
            h.samplesPerPixel = 3; // colour samples
            h.kind = SDK_FRAME_RAW_BAYER;
            h.headerLength = SDK_FRAME_HEADER_BYTES;
            sdkframe::WriteHeader(f, h);
            return OSCU_OK;
        });
    }
}

void SettingsRig::BlankProcessingFrame()
{
    mgr->Live().WithProcessingFrame(false, [](BYTE* f) {
        f[0] = 0;
        return OSCU_OK;
    });
}

BYTE* SettingsRig::DecodedPixel(int x, int y)
{
    const int width = mgr->Live().ImageWidth();
    const int height = mgr->Live().ImageHeight();
    const int stride = (width * 3 + 3) & ~3;
    // The bottom row is stored first: with a height of 4, y = 0 starts at 3 strides and y = 3 at
    // offset 0.
    return device->picture.data() + std::size_t(stride) * (height - 1 - y) + std::size_t(x) * 3;
}
