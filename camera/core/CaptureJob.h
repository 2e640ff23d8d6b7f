// What one still capture works from: the caller's capture record as it was when
// the capture was asked for, and the facts of the open camera the snapshots
// need. The capture thread reads only this copy, never the manager's record.
#pragma once

#include "Oscura.h"

#include <QString>
#include <cstdint>

// File times come from the kernel's coarse clock, a tick behind the wall clock: a
// picture written right after its request may carry a slightly earlier time.
constexpr int kFileClockSlackMs = 50;

struct CaptureJob {
    CaptureConfig cfg;
    QString firstName; // picture 0
    bool sdk = false;
    int cameraType = CAMERA_TYPE_NONE;
    int sensorKind = SENSOR_KIND_NONE;
    int modelId = 0;
    int resPreview = 0;
    int resCapture = 0;
    bool dataWide = false;
    bool dyeApplied = false;
    bool isColor = true;
    int doubleResIndex = -1; // the synthetic double resolution, -1 without one
    std::int64_t exposureUs = 1;
};
