// Camera type 9 over the Fennic driver library (FennicCamera...).
#include "sdk/Fennic.h"

#include "DriverAdapter.h"

// Combines colour with 16-bit data, filter, resolution and long exposure; it takes the plain init
// variant and has no defaults group, so LoadDefaultParameter keeps the base behaviour even though
// the other 16-bit adapters override it.
DRIVER_DEFINE_COMMON(CDriverCamera9, Fennic, 9)
DRIVER_DEFINE_INIT_PLAIN(CDriverCamera9, Fennic)
DRIVER_DEFINE_DECODE_WIDE(CDriverCamera9, Fennic)
DRIVER_DEFINE_CAPTURE(CDriverCamera9, Fennic)
DRIVER_DEFINE_EXPOSURE_READ(CDriverCamera9, Fennic)
DRIVER_DEFINE_FRAME_SPEED(CDriverCamera9, Fennic)
DRIVER_DEFINE_COLOUR(CDriverCamera9, Fennic, 9)
DRIVER_DEFINE_WIDE(CDriverCamera9, Fennic)
DRIVER_DEFINE_FILTER(CDriverCamera9, Fennic)
DRIVER_DEFINE_RESOLUTION(CDriverCamera9, Fennic)
DRIVER_DEFINE_LONG_EXPOSURE(CDriverCamera9, Fennic)
