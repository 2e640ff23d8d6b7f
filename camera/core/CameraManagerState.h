// The camera manager's own record, kept and changed on the caller's (GUI) thread
// only: what OscuraGetMgrParameter copies out, the mirror of the device
// parameters, the camera information taken at open and the overlay settings. The
// worker threads never read it. Two fields of `mgr` are owned elsewhere and filled
// in when the record is copied out: `runState` (the live pipeline) and
// `capturing` (the still-capture state).
#pragma once

#include "Oscura.h"

#include <cstdint>

struct CameraManagerState {
    CameraMgrParameter mgr;
    // The manager's mirror of the device parameters (the kept parameters).
    CameraParameter params;
    // Camera information taken when the camera was opened or initialised.
    CameraInfo savedInfo;
    int showCross = 0;
    COLORREF crossColor = 255;
    // The first-use defaults ran, and device team 21 was loaded, since start-up.
    int firstUseApplied = 0;
    int lastSessionLoaded = 0;
    // Gain-to-exposure transfer applied (exposure changes are refused meanwhile).
    int gainTransferActive = 0;
    // Fluorescence speed-up: in effect, and the resolution it replaced.
    int speedUpActive = 0;
    std::uint8_t speedUpResolution = 0;
};
