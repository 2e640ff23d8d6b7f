// The Corvel driver library (colour CMOS camera): its `CorvelIICamera...` calls.
#pragma once

#include "sdk/DriverCamera.h"

#define SDKDRV_CORVEL_OPS(X) \
    SDKDRV_COMMON_OPS(X, CorvelII) \
    SDKDRV_INIT_OPS(X, CorvelII) \
    SDKDRV_CAPTURE_OPS(X, CorvelII) \
    SDKDRV_COLOUR_OPS(X, CorvelII) \
    SDKDRV_FILTER_OPS(X, CorvelII) \
    SDKDRV_DEAD_PIXEL_OPS(X, CorvelII)

SDKDRV_CORVEL_OPS(SDKDRV_DECLARE)
