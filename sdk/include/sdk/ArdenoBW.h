// The ArdenoBW driver library (monochrome CMOS camera): its `ArdenoBWCamera...` calls.
#pragma once

#include "sdk/DriverCamera.h"

#define SDKDRV_ARDENOBW_OPS(X) \
    SDKDRV_COMMON_OPS(X, ArdenoBW) \
    SDKDRV_INIT_OPS(X, ArdenoBW) \
    SDKDRV_CAPTURE_OPS(X, ArdenoBW) \
    SDKDRV_WIDE_OPS(X, ArdenoBW) \
    SDKDRV_DEAD_PIXEL_OPS(X, ArdenoBW) \
    SDKDRV_RESOLUTION_OPS(X, ArdenoBW) \
    SDKDRV_MAX_EXPOSURE_OPS(X, ArdenoBW)

SDKDRV_ARDENOBW_OPS(SDKDRV_DECLARE)
