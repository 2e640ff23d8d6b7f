// What tells the eleven driver-camera adapters apart besides the library they call:
// display name, capability values, step tables, resolution names, black-balance
// preset, exposure cap and model defaults, one row per camera type.
#pragma once

#include "CameraDevice.h"

#include <cstdint>
#include <vector>

namespace driveradapter {

struct DriverProfile {
    int type = 0;
    UINT nameId = 0;             // display name in the library's string table
    bool colour = true;
    bool wide = false;           // 16-bit data and black level
    bool longExposure = false;
    bool fluorescence = false;
    bool fixedResolution = false; // no resolution lock, no reserved feature 1
    int analogGainMin = 1, analogGainMax = 100;
    int gainIndexMax = 3;
    int exposureValueMax = 0;    // 0: the base range stays
    int exposureLimit = 0;       // 0: the base limit stays
    int gainValueMin = 0, gainValueMax = 0;   // 0: the base range stays
    int analogGain = 0;          // CameraParameter start values; 0 / -1: base
    int colorEnhancement = -1;
    int profileMode = -1;
    std::vector<std::int32_t> gainSteps;
    std::vector<std::int32_t> exposureSteps;
    int abb[3] = {0, 0, 0};      // red, green, blue of black balance; 0: none
    int exposureCap = 0;         // cap of the driver's maximum exposure; 0: not read
    std::vector<const char*> previewNames;
    std::vector<const char*> captureNames;
    bool ownDefaults = false;    // LoadDefaultParameter of its own
};

// The row of a driver camera type; null for any other type.
const DriverProfile* FindProfile(int type);

// Constructor steps 2 to 4: name, model id, capabilities, step tables.
void ApplyProfile(CCameraDevice& device, const DriverProfile& profile);

// The resolution names into a combo box, the first selected; returns 1.
int RegisterResolutionNames(IComboTarget* combo, const DriverProfile& profile, int forPreview);

// Model defaults of types 7, 8, 11, 12 and 13 (mode 1 exposure, 2 colour, else both).
int LoadDriverDefaults(CameraParameter* p, BYTE mode, const DriverProfile& profile);

} // namespace driveradapter
