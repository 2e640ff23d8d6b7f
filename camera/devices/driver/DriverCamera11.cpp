// Camera type 11 over the Ardeno driver library (ArdenoIICamera...).
#include "sdk/Ardeno.h"

#include "DriverAdapter.h"

// Builds the adapter with the widest set of groups, adding colour, 16-bit data, filter, dead
// pixel, resolution and defaults to the common operations; the type number passed to four of the
// macros must be 11 in each.
DRIVER_DEFINE_COMMON(CDriverCamera11, ArdenoII, 11)
DRIVER_DEFINE_INIT_LIMITED(CDriverCamera11, ArdenoII, 11)
DRIVER_DEFINE_DECODE_WIDE(CDriverCamera11, ArdenoII)
DRIVER_DEFINE_CAPTURE(CDriverCamera11, ArdenoII)
DRIVER_DEFINE_EXPOSURE_READ(CDriverCamera11, ArdenoII)
DRIVER_DEFINE_FRAME_SPEED(CDriverCamera11, ArdenoII)
DRIVER_DEFINE_COLOUR(CDriverCamera11, ArdenoII, 11)
DRIVER_DEFINE_WIDE(CDriverCamera11, ArdenoII)
DRIVER_DEFINE_FILTER(CDriverCamera11, ArdenoII)
DRIVER_DEFINE_DEAD_PIXEL(CDriverCamera11, ArdenoII)
DRIVER_DEFINE_RESOLUTION(CDriverCamera11, ArdenoII)
DRIVER_DEFINE_DEFAULTS(CDriverCamera11, 11)
