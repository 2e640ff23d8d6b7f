#include "ExposureScale.h"

#include "skin/ExposureSplit.h"

#include <algorithm>
#include <climits>
#include <cmath>

double ExposureStepMs(bool sdkCamera, float exposureUnit)
{
    if (!sdkCamera) return 1.0;
    const double unit = exposureUnit;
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
    if (!sdkCamera) return static_cast<int>(std::min<std::int64_t>(sliderMax, microseconds / 1000));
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
    if (mgr.isSdkDevice) {
        range.sliderMax = SdkExposureSliderMax(info.exposureTimeMax, info.exposureUnit);
        range.limitUs = std::max<std::int64_t>(info.exposureTimeMax, 1);
    } else {
        range.sliderMax = std::max(info.maxExposure, 1);
        range.limitUs = static_cast<std::int64_t>(range.sliderMax) * 1000;
    }
    return range;
}
