// The GorvanII driver library (monochrome CCD camera): its `GorvanIIBWCamera...` calls.
#pragma once

#include "sdk/DriverCamera.h"

#define SDKDRV_GORVANII_OPS(X) \
    SDKDRV_COMMON_OPS(X, GorvanIIBW) \
    SDKDRV_INIT_OPS(X, GorvanIIBW) \
    SDKDRV_CAPTURE_OPS(X, GorvanIIBW) \
    SDKDRV_WIDE_OPS(X, GorvanIIBW) \
    SDKDRV_LONG_EXPOSURE_OPS(X, GorvanIIBW)

SDKDRV_GORVANII_OPS(SDKDRV_DECLARE)
