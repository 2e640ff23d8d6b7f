// The Belvix driver library (colour CMOS camera with a header before its raw pixels): its `BelvixIICamera...` calls.
#pragma once

#include "sdk/DriverCamera.h"

#define SDKDRV_BELVIX_OPS(X) \
    SDKDRV_COMMON_OPS(X, BelvixII) \
    SDKDRV_INIT_OPS(X, BelvixII) \
    SDKDRV_CAPTURE_OPS(X, BelvixII) \
    SDKDRV_COLOUR_OPS(X, BelvixII) \
    SDKDRV_WIDE_OPS(X, BelvixII) \
    SDKDRV_DEAD_PIXEL_OPS(X, BelvixII) \
    SDKDRV_RESOLUTION_OPS(X, BelvixII) \
    SDKDRV_MAX_EXPOSURE_OPS(X, BelvixII)

SDKDRV_BELVIX_OPS(SDKDRV_DECLARE)
