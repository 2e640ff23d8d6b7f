// A Sensilo device bound to a simulated camera, with the SDK stand-in recording
// the calls it receives.
#pragma once

#include "DeviceTestSupport.h"
#include "SensiloCamera.h"

#include "sdk/Sensilo.h"
#include "sdk/SimControl.h"
#include "sdk/UsbIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

class SensiloDeviceTest : public ::testing::Test {
protected:
    // Simulates `spec` and binds a device to its first camera with the given identity.
    void Bind(const std::string& spec, int model, int kind, int vendor, int product)
    {
        sdksim::ResetAll();
        ASSERT_TRUE(sdksim::SetCameras(spec));
        sdksim::SetPacing(false);
        sensilo::InitDevice("/tmp/");
        dev = sensilo::DeviceName(0);
        camera = std::make_unique<CSensiloCamera>();
        camera->resumeSettleMs = 0;
        kindReturned = camera->OpenEntry(Entry(model, kind, vendor, product, dev.c_str()));
    }
    // Opens the stream and prepares it as the manager does before a preview.
    void Start(int resolution = 0)
    {
        ASSERT_EQ(camera->Resume(resolution), 1);
        ASSERT_EQ(camera->Init(nullptr, resolution, nullptr, nullptr, 1), 1);
    }
    void TearDown() override
    {
        camera.reset();
        sensilo::ExitDevice();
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
        for (int i = 0; i < 50 && r == GRAB_NONE; ++i) r = camera->GrabFrame(raw.data());
        return r;
    }
    std::size_t Size(int times = 1) const { return std::size_t(Buffer()) * std::size_t(times); }
    int Buffer() const
    {
        int n = 0;
        camera->GetBufferSize(&n);
        return n;
    }

    std::string dev;
    std::unique_ptr<CSensiloCamera> camera;
    BYTE kindReturned = 0;
};
