// Camera type 13 over the Belvix driver library (BelvixIICamera...).
#include "sdk/Belvix.h"

#include "DriverAdapter.h"

// Builds a colour adapter with 16-bit data, dead pixel, resolution and default parameters but no
// filter group, so the filter calls keep the base behaviour; its class declares the same set and
// must stay in step.
DRIVER_DEFINE_COMMON(CDriverCamera13, BelvixII, 13)
DRIVER_DEFINE_INIT_LIMITED(CDriverCamera13, BelvixII, 13)
DRIVER_DEFINE_DECODE_WIDE(CDriverCamera13, BelvixII)
DRIVER_DEFINE_CAPTURE(CDriverCamera13, BelvixII)
DRIVER_DEFINE_EXPOSURE_READ(CDriverCamera13, BelvixII)
DRIVER_DEFINE_FRAME_SPEED(CDriverCamera13, BelvixII)
DRIVER_DEFINE_COLOUR(CDriverCamera13, BelvixII, 13)
DRIVER_DEFINE_WIDE(CDriverCamera13, BelvixII)
DRIVER_DEFINE_DEAD_PIXEL(CDriverCamera13, BelvixII)
DRIVER_DEFINE_RESOLUTION(CDriverCamera13, BelvixII)
DRIVER_DEFINE_DEFAULTS(CDriverCamera13, 13)
