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

class PendricDeviceTest : public ::testing::Test {
protected:
    // Simulates `spec` and binds a device to its first camera with the given identity.
    void Bind(const std::string& spec, int model, int kind, int vendor, int product)
    {
        sdksim::ResetAll();
        ASSERT_TRUE(sdksim::SetCameras(spec));
        sdksim::SetPacing(false);
        pendric::HdInitDevice("/tmp/");
        ASSERT_GT(pendric::HdDeviceCount(), 0);
        dev = pendric::HdDeviceName(0);
        camera = std::make_unique<CPendricCamera>();
        kindReturned = camera->OpenEntry(Entry(model, kind, vendor, product, dev.c_str()));
    }
    // The model 27 camera as the list classifies it.
    void BindModel27() { Bind("pendric:27", CAMERA_MODEL_27, SENSOR_KIND_HD, USB_VID_PENDRIC, USB_PID_MODEL_29); }
    // Opens the stream and prepares it as the manager does before a preview.
    void Start(int resolution = 0)
    {
        ASSERT_EQ(camera->Resume(resolution), 1);
        ASSERT_EQ(camera->Init(nullptr, resolution, nullptr, nullptr, 1), 1);
    }
    void TearDown() override
    {
        camera.reset();
        pendric::HdExitDevice();
        sdksim::ResetAll();
    }
    std::vector<std::string> Calls()
    {
        std::vector<std::string> log = sdksim::CallLog();
        sdksim::ClearCallLog();
        return log;
    }
    static bool Has(const std::vector<std::string>& log, const std::string& call)
    {
        return std::find(log.begin(), log.end(), call) != log.end();
    }
    // The next grab that delivers something.
    int GrabNext(std::vector<BYTE>& raw)
    {
        int r = GRAB_NONE;
        for (int i = 0; i < 50 && r == GRAB_NONE; ++i) r = camera->GrabFrame(raw.data());
        return r;
    }
    std::size_t Frame() const
    {
        int n = 0;
        camera->GetBufferSize(&n);
        return std::size_t(n) * 3;
    }

    std::string dev;
    std::unique_ptr<CPendricCamera> camera;
    BYTE kindReturned = 0;
};
