// Camera type 20 over the HalvikG driver library (HalvikGCCamera...).
#include "sdk/HalvikG.h"

#include "DriverAdapter.h"

// Assembles the smallest colour adapter: colour is the one optional group its class declares, so
// filter, 16-bit, resolution and default-parameter calls stay with the base class.
DRIVER_DEFINE_COMMON(CDriverCamera20, HalvikGC, 20)
DRIVER_DEFINE_INIT(CDriverCamera20, HalvikGC)
DRIVER_DEFINE_DECODE(CDriverCamera20, HalvikGC)
DRIVER_DEFINE_CAPTURE(CDriverCamera20, HalvikGC)
DRIVER_DEFINE_EXPOSURE_READ(CDriverCamera20, HalvikGC)
DRIVER_DEFINE_FRAME_SPEED(CDriverCamera20, HalvikGC)
DRIVER_DEFINE_COLOUR(CDriverCamera20, HalvikGC, 20)
