// Shared by the device tests of each camera family: a combo box window the device
// fills through its handle, a camera list entry, and the fixture over the SDK
// stand-in's simulation.
#pragma once

#include "../TestCombo.h"
#include "CameraDevice.h"

#include "sdk/SimControl.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline CameraListEntry Entry(int model, int kind, int vendor, int product, const char* name)
{
    CameraListEntry e;
    e.modelId = model;
    e.sensorKind = std::uint8_t(kind);
    e.vendorId = vendor;
    e.productId = product;
    e.sdkDeviceName = QString::fromUtf8(name);
    e.displayName = QStringLiteral("Camera #1");
    return e;
}

// A device of one family on the simulated cameras; the family's fixture opens and
// closes its SDK.
template <class Device> class DeviceTestBase : public ::testing::Test {
protected:
    // Starts the simulation of `spec` afresh.
    void Simulate(const std::string& spec)
    {
        sdksim::ResetAll();
        ASSERT_TRUE(sdksim::SetCameras(spec));
        sdksim::SetPacing(false);
    }
    virtual void ExitSdk() = 0;
    // Opens the stream and prepares it as the manager does before a preview.
    void Start(int resolution = 0)
    {
        ASSERT_EQ(camera->Resume(resolution), 1);
        ASSERT_EQ(camera->Init(nullptr, resolution, nullptr, nullptr, 1), 1);
    }
    void TearDown() override
    {
        camera.reset();
        ExitSdk();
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
    // The next grab that delivers something (the simulation renders its specimen
    // in the background after a resolution change).
    int GrabNext(std::vector<BYTE>& raw)
    {
        int r = GRAB_NONE;
        testsupport::WaitUntil([&] { return (r = camera->GrabFrame(raw.data())) != GRAB_NONE; });
        return r;
    }
    // The device's raw frame size in bytes.
    int Buffer() const
    {
        int n = 0;
        camera->GetBufferSize(&n);
        return n;
    }

    std::string dev;
    std::unique_ptr<Device> camera;
    DecodedFrame view; // what the last Decode described
    BYTE kindReturned = 0;
};
