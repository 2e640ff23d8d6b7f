// The HalvikG driver library: every call goes to the shared driver core as camera type 20.
#include "sdk/HalvikG.h"

#include "DriverCore.h"

#define SDKDRV_DEFINE(P, Op, params, args) \
    int P##Camera##Op params { return sdksim::driver::Op(sdksim::driver::Call{20, #P "Camera" #Op} SDKDRV_ARGS args); }

SDKDRV_HALVIKG_OPS(SDKDRV_DEFINE)
