// The HalvikG driver library (colour CMOS camera): its `HalvikGCCamera...` calls.
#pragma once

#include "sdk/DriverCamera.h"

#define SDKDRV_HALVIKG_OPS(X) \
    SDKDRV_COMMON_OPS(X, HalvikGC) \
    SDKDRV_INIT_OPS(X, HalvikGC) \
    SDKDRV_CAPTURE_OPS(X, HalvikGC) \
    SDKDRV_COLOUR_OPS(X, HalvikGC)

SDKDRV_HALVIKG_OPS(SDKDRV_DECLARE)
