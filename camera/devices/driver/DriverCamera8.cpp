// Camera type 8 over the GorvanII driver library (GorvanIIBWCamera...).
#include "sdk/GorvanII.h"

#include "DriverAdapter.h"

// Builds an adapter with the same declared operations as camera type 7, 16-bit data, long exposure
// and defaults without colour, but takes the ordinary capture macro where that one uses the plain
// variant.
DRIVER_DEFINE_COMMON(CDriverCamera8, GorvanIIBW, 8)
DRIVER_DEFINE_INIT(CDriverCamera8, GorvanIIBW)
DRIVER_DEFINE_DECODE_WIDE(CDriverCamera8, GorvanIIBW)
DRIVER_DEFINE_CAPTURE(CDriverCamera8, GorvanIIBW)
DRIVER_DEFINE_EXPOSURE_READ(CDriverCamera8, GorvanIIBW)
DRIVER_DEFINE_FRAME_SPEED(CDriverCamera8, GorvanIIBW)
DRIVER_DEFINE_WIDE(CDriverCamera8, GorvanIIBW)
DRIVER_DEFINE_LONG_EXPOSURE(CDriverCamera8, GorvanIIBW)
DRIVER_DEFINE_DEFAULTS(CDriverCamera8, 8)
