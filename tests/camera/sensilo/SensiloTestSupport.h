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

class SensiloDeviceTest : public DeviceTestBase<CSensiloCamera> {
protected:
    // Simulates `spec` and binds a device to its first camera with the given identity.
    void Bind(const std::string& spec, int model, int kind, int vendor, int product)
    {
        Simulate(spec);
        if (HasFatalFailure()) return;
        sensilo::InitDevice("/tmp/");
        dev = sensilo::DeviceName(0);
        camera = std::make_unique<CSensiloCamera>();
        camera->resumeSettleMs = 0;
        kindReturned = camera->OpenEntry(Entry(model, kind, vendor, product, dev.c_str()));
    }
    void ExitSdk() override { sensilo::ExitDevice(); }
    std::size_t Size(int times = 1) const { return std::size_t(Buffer()) * std::size_t(times); }
};
