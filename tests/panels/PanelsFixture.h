// The shell's fixture with the camera panels installed, over the scripted library,
// and the cameras the panels' tests run them with.
#pragma once

#include "ShellFixture.h"
#include "panels/PanelsInstall.h"

#include "app/CapturePageHost.h"

class PanelsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ClearShellCreationHooks();
        InstallLumiqoPanels();
    }
    // A playing driver camera of type 1 with a CMOS sensor: a kind the simulated
    // cameras do not offer.
    static void PlayDriverCamera()
    {
        auto& mgr = fakeoscura::MgrParameter();
        mgr.cameraType = CAMERA_TYPE_DRIVER_1;
        mgr.sensorKind = SENSOR_KIND_CMOS;
        mgr.runState = RUN_STATE_PLAYING;
    }
    // A running SDK camera of a model; the page refreshes every panel, and the
    // library's call log starts afresh.
    static void RunCamera(ICapturePageHost* page, int model, int sensorKind, int cameraType)
    {
        auto& mgr = fakeoscura::MgrParameter();
        mgr.cameraType = cameraType;
        mgr.isSdkDevice = 1;
        mgr.sensorKind = sensorKind;
        mgr.runState = RUN_STATE_PLAYING;
        fakeoscura::Info().modelId = model;
        page->RefreshAllPanels();
        fakeoscura::ClearCalls();
    }
};
