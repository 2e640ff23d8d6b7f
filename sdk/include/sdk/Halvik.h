// The Halvik driver library (colour CMOS camera): its `HalvikCCamera...` calls.
#pragma once

#include "sdk/DriverCamera.h"

#define SDKDRV_HALVIK_OPS(X) \
    SDKDRV_COMMON_OPS(X, HalvikC) \
    SDKDRV_INIT_OPS(X, HalvikC) \
    SDKDRV_CAPTURE_OPS(X, HalvikC) \
    SDKDRV_COLOUR_OPS(X, HalvikC) \
    SDKDRV_FILTER_OPS(X, HalvikC)

SDKDRV_HALVIK_OPS(SDKDRV_DECLARE)
