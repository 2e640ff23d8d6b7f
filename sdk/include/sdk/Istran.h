// The Istran driver library (colour CMOS camera with a header before its raw pixels): its `IstranCCamera...` calls.
#pragma once

#include "sdk/DriverCamera.h"

#define SDKDRV_ISTRAN_OPS(X) \
    SDKDRV_COMMON_OPS(X, IstranC) \
    SDKDRV_INIT_OPS(X, IstranC) \
    SDKDRV_CAPTURE_OPS(X, IstranC) \
    SDKDRV_COLOUR_OPS(X, IstranC) \
    SDKDRV_FILTER_OPS(X, IstranC)

SDKDRV_ISTRAN_OPS(SDKDRV_DECLARE)
