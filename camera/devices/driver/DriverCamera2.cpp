// Camera type 2 over the Halvik driver library (HalvikCCamera...).
#include "sdk/Halvik.h"

#include "DriverAdapter.h"

// Assembles the same macro groups as camera type 1, common, colour and filter, with the HalvikC
// prefix selecting the library functions that the operations are bound to.
DRIVER_DEFINE_COMMON(CDriverCamera2, HalvikC, 2)
DRIVER_DEFINE_INIT(CDriverCamera2, HalvikC)
DRIVER_DEFINE_DECODE(CDriverCamera2, HalvikC)
DRIVER_DEFINE_CAPTURE(CDriverCamera2, HalvikC)
DRIVER_DEFINE_EXPOSURE_READ(CDriverCamera2, HalvikC)
DRIVER_DEFINE_FRAME_SPEED(CDriverCamera2, HalvikC)
DRIVER_DEFINE_COLOUR(CDriverCamera2, HalvikC, 2)
DRIVER_DEFINE_FILTER(CDriverCamera2, HalvikC)
