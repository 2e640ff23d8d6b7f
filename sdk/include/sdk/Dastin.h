// The Dastin driver library (colour CMOS camera): its `DastinCCamera...` calls.
#pragma once

#include "sdk/DriverCamera.h"

#define SDKDRV_DASTIN_OPS(X) \
    SDKDRV_COMMON_OPS(X, DastinC) \
    SDKDRV_INIT_OPS(X, DastinC) \
    SDKDRV_CAPTURE_OPS(X, DastinC) \
    SDKDRV_COLOUR_OPS(X, DastinC) \
    SDKDRV_FILTER_OPS(X, DastinC)

SDKDRV_DASTIN_OPS(SDKDRV_DECLARE)
