// Camera type 7 over the ElvaroII driver library (ElvaroIIBWCamera...).
#include "sdk/ElvaroII.h"

#include "DriverAdapter.h"

// Builds an adapter without the colour group, so gain, saturation and white balance calls keep the
// base behaviour; it takes the wide decode and the plain capture variant, and adds long exposure
// restart and defaults.
DRIVER_DEFINE_COMMON(CDriverCamera7, ElvaroIIBW, 7)
DRIVER_DEFINE_INIT(CDriverCamera7, ElvaroIIBW)
DRIVER_DEFINE_DECODE_WIDE(CDriverCamera7, ElvaroIIBW)
DRIVER_DEFINE_CAPTURE_PLAIN(CDriverCamera7, ElvaroIIBW)
DRIVER_DEFINE_EXPOSURE_READ(CDriverCamera7, ElvaroIIBW)
DRIVER_DEFINE_FRAME_SPEED(CDriverCamera7, ElvaroIIBW)
DRIVER_DEFINE_WIDE(CDriverCamera7, ElvaroIIBW)
DRIVER_DEFINE_LONG_EXPOSURE(CDriverCamera7, ElvaroIIBW)
DRIVER_DEFINE_DEFAULTS(CDriverCamera7, 7)
