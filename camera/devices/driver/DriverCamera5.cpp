// Camera type 5 over the Corvel driver library (CorvelIICamera...).
#include "sdk/Corvel.h"

#include "DriverAdapter.h"

DRIVER_DEFINE_COMMON(CDriverCamera5, CorvelII, 5)
DRIVER_DEFINE_INIT(CDriverCamera5, CorvelII)
DRIVER_DEFINE_DECODE(CDriverCamera5, CorvelII)
DRIVER_DEFINE_CAPTURE(CDriverCamera5, CorvelII)
DRIVER_DEFINE_FRAME_SPEED(CDriverCamera5, CorvelII)
DRIVER_DEFINE_COLOUR(CDriverCamera5, CorvelII, 5)
DRIVER_DEFINE_FILTER(CDriverCamera5, CorvelII)
DRIVER_DEFINE_DEAD_PIXEL(CDriverCamera5, CorvelII)

// This driver may report 0 while it settles a new exposure: read until it has one.
int CDriverCamera5::GetExposureTime(std::int64_t* us)
{
    return driveradapter::ReadExposureUntilSet(&CorvelIICameraGetExposureTime, us);
}
