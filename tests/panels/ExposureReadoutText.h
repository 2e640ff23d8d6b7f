// The Main Control panel's exposure read-out of a time, worked out by the tests from
// the read-out's rule (minutes, seconds, milliseconds and the tenths of a
// millisecond left over, dropped rather than rounded), for times only the running
// camera decides.
#pragma once

#include <QString>

#include <cstdint>

inline QString ExposureReadoutText(std::int64_t us)
{
    return QString::asprintf("%02d:%02d:%03d.%d", int(us / 60000000), int(us / 1000000 % 60), int(us / 1000 % 1000),
                             int(us % 1000 / 100));
}
