// The Fennic driver library (colour CCD camera): its `FennicCamera...` calls.
#pragma once

#include "sdk/DriverCamera.h"

#define SDKDRV_FENNIC_OPS(X) \
    SDKDRV_COMMON_OPS(X, Fennic) \
    SDKDRV_INIT_PLAIN_OPS(X, Fennic) \
    SDKDRV_CAPTURE_OPS(X, Fennic) \
    SDKDRV_COLOUR_OPS(X, Fennic) \
    SDKDRV_WIDE_OPS(X, Fennic) \
    SDKDRV_FILTER_OPS(X, Fennic) \
    SDKDRV_RESOLUTION_OPS(X, Fennic) \
    SDKDRV_LONG_EXPOSURE_OPS(X, Fennic)

SDKDRV_FENNIC_OPS(SDKDRV_DECLARE)
