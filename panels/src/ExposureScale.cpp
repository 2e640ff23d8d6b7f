/*
 * Maps exposure slider positions to microseconds and back. ExposureRangeOf reads the camera's
 * limits once and fixes the scale; ToMicroseconds and ToPosition then follow it, so a position
 * only has meaning together with the range it came from. Linear scales go through the free
 * functions, while the logarithmic one is worked out in the range's own methods.
 */
#include "ExposureScale.h"

#include "skin/ExposureSplit.h"

#include <algorithm>
#include <climits>
#include <cmath>

double ExposureStepMs(bool sdkCamera, float exposureUnit)
{
    if (!sdkCamera) return 1.0;
    const double unit = exposureUnit;
    // A zero, negative, infinite or NaN step becomes 1 ms, so callers can divide by the result.
    return std::isfinite(unit) && unit > 0.0 ? unit : 1.0;
}

std::int64_t SliderToMicroseconds(int position, bool sdkCamera, float exposureUnit)
{
    if (!sdkCamera) return static_cast<std::int64_t>(position) * 1000;
    // Single precision as the camera counts its steps, truncated.
    const float stepMs = static_cast<float>(ExposureStepMs(true, exposureUnit));
    return static_cast<std::int64_t>(static_cast<float>(position) * stepMs * 1000.0f);
}

int MicrosecondsToSlider(std::int64_t microseconds, bool sdkCamera, float exposureUnit, int sliderMax)
{
    // Whole milliseconds are cut, so 1999 us gives position 1.
    if (!sdkCamera) return static_cast<int>(std::min<std::int64_t>(sliderMax, microseconds / 1000));
    // Adding 0.5 makes the later cast round to the nearest step: with a 0.5 ms step, 1300 us gives
    // 2.6 + 0.5 = 3.1, position 3. The clamp precedes the cast because an out-of-range double has
    // no defined int value.
    const double position = static_cast<double>(microseconds) / (ExposureStepMs(true, exposureUnit) * 1000.0) + 0.5;
    return static_cast<int>(std::clamp(position, double(INT_MIN), double(sliderMax)));
}

int SdkExposureSliderMax(std::int64_t exposureTimeMax, float exposureUnit)
{
    const double steps = static_cast<double>(exposureTimeMax) / (ExposureStepMs(true, exposureUnit) * 1000.0) + 0.5;
    return static_cast<int>(std::clamp(steps, 1.0, double(INT_MAX)));
}

QString FormatExposureTime(std::uint64_t microseconds)
{
    std::uint32_t minutes = 0, seconds = 0, milliseconds = 0, micro = 0;
    SplitExposureTime(minutes, seconds, milliseconds, micro, microseconds);
    // The last field is tenths of a millisecond: truncated, so 950..999 us read 9.
    return QString::asprintf("%02u:%02u:%03u.%u", minutes, seconds, milliseconds, micro / 100);
}

ExposureRange ExposureRangeOf(const CameraMgrParameter& mgr, const CameraInfo& info)
{
    ExposureRange range;
    range.sdkCamera = mgr.isSdkDevice != 0;
    range.exposureUnit = info.exposureUnit;
    if (mgr.isSdkDevice) {
        range.sliderMax = SdkExposureSliderMax(info.exposureTimeMax, info.exposureUnit);
        range.limitUs = std::max<std::int64_t>(info.exposureTimeMax, 1);
    } else {
        const int limitMs = std::max(info.maxExposure, 1);
        range.limitUs = static_cast<std::int64_t>(limitMs) * 1000;
        range.logarithmic = limitMs > kLogExposureAboveMs;
        range.sliderMax = range.logarithmic ? kLogExposurePositions : limitMs;
    }
    return range;
}

std::int64_t ExposureRange::ToMicroseconds(int position) const
{
    if (!logarithmic) return SliderToMicroseconds(position, sdkCamera, exposureUnit);
    const double limitMs = static_cast<double>(limitUs) / 1000.0;
    const double along = std::clamp(static_cast<double>(position - 1) / (sliderMax - 1), 0.0, 1.0);
    // With a limit of 1000000 ms, position 334 lies 333/999 along, a third of the logarithm, which
    // gives 100 ms.
    const double ms = std::exp(std::log(limitMs) * along);
    return std::clamp<std::int64_t>(std::llround(ms), 1, limitUs / 1000) * 1000;
}

int ExposureRange::ToPosition(std::int64_t microseconds) const
{
    if (!logarithmic) return MicrosecondsToSlider(microseconds, sdkCamera, exposureUnit, sliderMax);
    // Times under 1 ms count as 1 ms, which keeps the logarithm from going negative and lands on
    // position 1.
    const double ms = std::max(1.0, static_cast<double>(microseconds) / 1000.0);
    const double along = std::log(ms) / std::log(static_cast<double>(limitUs) / 1000.0);
    return std::clamp(1 + static_cast<int>(std::lround(along * (sliderMax - 1))), 1, sliderMax);
}
