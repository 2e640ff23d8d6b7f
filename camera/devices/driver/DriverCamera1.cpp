// Camera type 1 over the Dastin driver library (DastinCCamera...).
#include "sdk/Dastin.h"

#include "DriverAdapter.h"

// Puts the adapter together from shared macro groups: the common operations plus colour and
// filter, matching the set its class declares, so both lists must change together.
DRIVER_DEFINE_COMMON(CDriverCamera1, DastinC, 1)
DRIVER_DEFINE_INIT(CDriverCamera1, DastinC)
DRIVER_DEFINE_DECODE(CDriverCamera1, DastinC)
DRIVER_DEFINE_CAPTURE(CDriverCamera1, DastinC)
DRIVER_DEFINE_EXPOSURE_READ(CDriverCamera1, DastinC)
DRIVER_DEFINE_FRAME_SPEED(CDriverCamera1, DastinC)
DRIVER_DEFINE_COLOUR(CDriverCamera1, DastinC, 1)
DRIVER_DEFINE_FILTER(CDriverCamera1, DastinC)
