// Camera type 3 over the Istran driver library (IstranCCamera...).
#include "sdk/Istran.h"

#include "DriverAdapter.h"

DRIVER_DEFINE_COMMON(CDriverCamera3, IstranC, 3)
DRIVER_DEFINE_INIT(CDriverCamera3, IstranC)
DRIVER_DEFINE_DECODE(CDriverCamera3, IstranC)
DRIVER_DEFINE_CAPTURE(CDriverCamera3, IstranC)
DRIVER_DEFINE_EXPOSURE_READ(CDriverCamera3, IstranC)
DRIVER_DEFINE_COLOUR(CDriverCamera3, IstranC, 3)
DRIVER_DEFINE_FILTER(CDriverCamera3, IstranC)

// This driver counts speeds from 0 where the library counts from 1.
int CDriverCamera3::SetFrameSpeed(int speed) { return driveradapter::SetFrameSpeedShifted(&IstranCCameraSetFrameSpeed, speed); }

int CDriverCamera3::GetFrameSpeed(BYTE* speed)
{
    return driveradapter::GetFrameSpeedShifted(&IstranCCameraGetFrameSpeed, &IstranCCameraSetFrameSpeed, speed);
}
