// The Ardeno driver library (colour CMOS camera): its `ArdenoIICamera...` calls.
#pragma once

#include "sdk/DriverCamera.h"

#define SDKDRV_ARDENO_OPS(X) \
    SDKDRV_COMMON_OPS(X, ArdenoII) \
    SDKDRV_INIT_OPS(X, ArdenoII) \
    SDKDRV_CAPTURE_OPS(X, ArdenoII) \
    SDKDRV_COLOUR_OPS(X, ArdenoII) \
    SDKDRV_WIDE_OPS(X, ArdenoII) \
    SDKDRV_FILTER_OPS(X, ArdenoII) \
    SDKDRV_DEAD_PIXEL_OPS(X, ArdenoII) \
    SDKDRV_RESOLUTION_OPS(X, ArdenoII) \
    SDKDRV_MAX_EXPOSURE_OPS(X, ArdenoII)

SDKDRV_ARDENO_OPS(SDKDRV_DECLARE)
