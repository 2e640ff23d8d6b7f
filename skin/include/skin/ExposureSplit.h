// A microsecond duration split into the parts the exposure read-outs and the
// microsecond duration entry show. Free so the toolkit and the camera control
// panels share it.
#pragma once

#include <cstdint>

// minutes = duration / 60000000, seconds = (duration / 1000000) mod 60,
// milliseconds = (duration / 1000) mod 1000, microseconds = duration mod 1000.
// The duration is 64-bit (long exposures pass 2^32 us); minutes saturate at 2^32-1.
void SplitExposureTime(std::uint32_t& minutes, std::uint32_t& seconds, std::uint32_t& milliseconds,
                       std::uint32_t& microseconds, std::uint64_t duration);
