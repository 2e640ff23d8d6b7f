// A Pendric device bound to a simulated camera, with the SDK stand-in recording
// the calls it receives.
#pragma once

#include "../sensilo/DeviceTestSupport.h"
#include "PendricCamera.h"

#include "sdk/Pendric.h"
#include "sdk/SimControl.h"
#include "sdk/UsbIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

class PendricDeviceTest : public DeviceTestBase<CPendricCamera> {
protected:
    // Simulates `spec` and binds a device to its first camera with the given identity.
    void Bind(const std::string& spec, int model, int kind, int vendor, int product)
    {
        Simulate(spec);
        if (HasFatalFailure()) return;
        pendric::HdInitDevice("/tmp/");
        ASSERT_GT(pendric::HdDeviceCount(), 0);
        dev = pendric::HdDeviceName(0);
        camera = std::make_unique<CPendricCamera>();
        kindReturned = camera->OpenEntry(Entry(model, kind, vendor, product, dev.c_str()));
    }
    // The model 27 camera as the list classifies it.
    void BindModel27() { Bind("pendric:27", CAMERA_MODEL_27, SENSOR_KIND_HD, USB_VID_PENDRIC, USB_PID_MODEL_29); }
    void ExitSdk() override { pendric::HdExitDevice(); }
    // The manager's frame buffer size: three times the raw size.
    std::size_t Frame() const { return std::size_t(Buffer()) * 3; }
};
