// Sensor models of the simulation: geometry, sensor kind, colour, cooling and the
// SDK ranges each camera model reports.
#pragma once

#include "sdk/SimControl.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sdksim {

enum class SensorKind { Cmos = 1, Ccd = 2, Hd = 3 };

struct SimResolution {
    int width = 0;
    int height = 0;
    int bin = 1;            // binning factor (each side)
    int cropX = 0;          // offset of the window on the full sensor, full-sensor pixels
    int cropY = 0;
    const char* name = "";  // name the SDK lists; empty: "<w>*<h>"
};

struct SimModel {
    Family family = Family::Sensilo;
    int modelId = 0;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    SensorKind kind = SensorKind::Cmos;
    bool colour = true;
    bool cooled = false;
    int fullWidth = 0;       // full sensor
    int fullHeight = 0;
    std::vector<SimResolution> resolutions;
    std::vector<int> pixelClocksMpx;       // pixel rates of the pixel-clock entries
    float exposureMinMs = 0.1f;
    float exposureMaxMs = 2000.f;
    float exposureOffsetMs = 0.f;          // reported as the third output of GetExposureRange
    float exposureUnitMs = 1.f;            // real milliseconds per SDK exposure unit
    int analogGainMin = 1;
    int analogGainMax = 100;
    int aeTargetMax = 255;                 // HD sensors take targets 0..15 only
    int channelGainMax = 255;
    int channelGainUnity = 64;
    int factoryGain[3] = {64, 64, 64};     // power-on channel gains (b, g, r) that render white neutral
    float responseRed = 1.f;               // sensor response relative to green
    float responseBlue = 1.f;
};

// Model of a Sensilo (family Sensilo), Pendric or USB driver camera by its model
// id (camera type for USB); null when unknown.
const SimModel* FindModel(Family family, int modelId);
// Model for raw USB ids: the model whose ids match, else a generic colour CMOS
// camera carrying these ids.
SimModel ModelForIds(Family family, std::uint16_t vendorId, std::uint16_t productId);
// The camera present when nothing is configured.
const SimModel& DefaultModel();

} // namespace sdksim
