// The ElvaroII driver library (monochrome CCD camera): its `ElvaroIIBWCamera...` calls.
#pragma once

#include "sdk/DriverCamera.h"

#define SDKDRV_ELVAROII_OPS(X) \
    SDKDRV_COMMON_OPS(X, ElvaroIIBW) \
    SDKDRV_INIT_OPS(X, ElvaroIIBW) \
    SDKDRV_CAPTURE_PLAIN_OPS(X, ElvaroIIBW) \
    SDKDRV_WIDE_OPS(X, ElvaroIIBW) \
    SDKDRV_LONG_EXPOSURE_OPS(X, ElvaroIIBW)

SDKDRV_ELVAROII_OPS(SDKDRV_DECLARE)
