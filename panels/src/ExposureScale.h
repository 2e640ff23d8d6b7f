// How the exposure sliders of the Main Control and Exposure panels map onto a
// camera's exposure time, and the longest time their read-out and entry offer: one
// rule for both panels, taken from the camera's own limits.
#pragma once

#include "Oscura.h"

#include <QString>
#include <cstdint>

// Milliseconds per slider position. SDK cameras count in their exposure step
// (exposureUnit); a camera that reports no usable step (0, as the Pendric SDK does)
// and the driver cameras count whole milliseconds.
double ExposureStepMs(bool sdkCamera, float exposureUnit);
// Microseconds of a slider position.
std::int64_t SliderToMicroseconds(int position, bool sdkCamera, float exposureUnit);
// Slider position of an exposure time, at most sliderMax.
int MicrosecondsToSlider(std::int64_t microseconds, bool sdkCamera, float exposureUnit, int sliderMax);
// Upper end of the exposure slider of an SDK camera (at least 1).
int SdkExposureSliderMax(std::int64_t exposureTimeMax, float exposureUnit);
// "mm:ss:mmm.t": minutes, seconds, milliseconds and tenths of a millisecond.
QString FormatExposureTime(std::uint64_t microseconds);

// The exposure range of a camera outside long-exposure mode, and the scale of its
// slider: linear in the camera's step, or, for a driver camera whose range is too
// long for a linear slider to reach short times, spread evenly over the decades
// from 1 ms to the limit in whole milliseconds.
struct ExposureRange {
    int sliderMax = 1;          // the slider runs from 1 to this
    std::int64_t limitUs = 1;   // the longest time shown or taken, in microseconds
    bool logarithmic = false;
    bool sdkCamera = false;
    float exposureUnit = 0;

    // Microseconds of a slider position.
    std::int64_t ToMicroseconds(int position) const;
    // Slider position of an exposure time, at most sliderMax.
    int ToPosition(std::int64_t microseconds) const;
};
// Driver cameras whose limit exceeds this many milliseconds get the logarithmic
// scale (a linear one would step by a fifth of a second or more per pixel).
constexpr int kLogExposureAboveMs = 10000;
// Positions of the logarithmic scale.
constexpr int kLogExposurePositions = 1000;
// SDK cameras: exposureTimeMax in exposure steps. Driver cameras: their exposure
// limit (maxExposure), which the driver libraries give in milliseconds, in whole
// milliseconds; the row time does not scale it (it is a fraction of a millisecond,
// so scaling by it left a slider of one position).
ExposureRange ExposureRangeOf(const CameraMgrParameter& mgr, const CameraInfo& info);
