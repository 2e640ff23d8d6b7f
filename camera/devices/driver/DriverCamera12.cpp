// Camera type 12 over the ArdenoBW driver library (ArdenoBWCamera...).
#include "sdk/ArdenoBW.h"

#include "DriverAdapter.h"

DRIVER_DEFINE_COMMON(CDriverCamera12, ArdenoBW, 12)
DRIVER_DEFINE_INIT_LIMITED(CDriverCamera12, ArdenoBW, 12)
DRIVER_DEFINE_DECODE_WIDE(CDriverCamera12, ArdenoBW)
DRIVER_DEFINE_CAPTURE(CDriverCamera12, ArdenoBW)
DRIVER_DEFINE_EXPOSURE_READ(CDriverCamera12, ArdenoBW)
DRIVER_DEFINE_WIDE(CDriverCamera12, ArdenoBW)
DRIVER_DEFINE_DEAD_PIXEL(CDriverCamera12, ArdenoBW)
DRIVER_DEFINE_RESOLUTION(CDriverCamera12, ArdenoBW)
DRIVER_DEFINE_DEFAULTS(CDriverCamera12, 12)

// This driver's slowest speed is 0 where the library's is 1.
int CDriverCamera12::SetFrameSpeed(int speed) { return driveradapter::SetFrameSpeedFloor(&ArdenoBWCameraSetFrameSpeed, speed); }
int CDriverCamera12::GetFrameSpeed(BYTE* speed) { return driveradapter::GetFrameSpeedFloor(&ArdenoBWCameraGetFrameSpeed, speed); }
