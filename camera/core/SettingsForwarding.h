// Small helpers shared by the settings setters of the camera manager.
#pragma once

#include "Oscura.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

namespace settingsfwd {

inline bool IsAnyOf(int value, std::initializer_list<int> set)
{
    return std::find(set.begin(), set.end(), value) != set.end();
}

// A row time the device reported, or 1 ms when it reported none usable (a zero or
// broken row time must not make a row count divide by zero).
inline float UsableRowTime(float milliseconds)
{
    return (milliseconds > 0.0f && std::isfinite(milliseconds)) ? milliseconds : 1.0f;
}

// Whole milliseconds of an exposure in microseconds, as the step tables take them.
inline unsigned int WholeMilliseconds(std::int64_t microseconds)
{
    const std::int64_t ms = microseconds / 1000;
    return static_cast<unsigned int>(std::clamp<std::int64_t>(ms, 0, std::numeric_limits<unsigned int>::max()));
}

// Sensor rows covering an exposure: whole milliseconds of it over the row time
// (milliseconds), as the driver cameras count rows.
inline int RowsFor(std::int64_t microseconds, float rowTimeMs)
{
    const double rows = std::ceil(static_cast<double>(WholeMilliseconds(microseconds)) / UsableRowTime(rowTimeMs));
    return static_cast<int>(std::min<double>(rows, std::numeric_limits<int>::max()));
}

} // namespace settingsfwd
