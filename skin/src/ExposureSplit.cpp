/*
 * Splits a duration in microseconds into minutes and remainders: 61002003 gives 1 min, 1 s, 2 ms
 * and 3 us.
 */
#include "skin/ExposureSplit.h"

#include <limits>

void SplitExposureTime(std::uint32_t& minutes, std::uint32_t& seconds, std::uint32_t& milliseconds,
                       std::uint32_t& microseconds, std::uint64_t duration)
{
    // Only minutes can outgrow 32 bits, so they stop at the maximum instead of wrapping.
    const std::uint64_t m = duration / 60000000u;
    minutes = m > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                             : static_cast<std::uint32_t>(m);
    seconds = static_cast<std::uint32_t>((duration / 1000000u) % 60u);
    milliseconds = static_cast<std::uint32_t>((duration / 1000u) % 1000u);
    microseconds = static_cast<std::uint32_t>(duration % 1000u);
}
