// The Halvik driver library: every call goes to the shared driver core as camera type 2.
#include "sdk/Halvik.h"

#include "DriverCore.h"

#define SDKDRV_DEFINE(P, Op, params, args) \
    int P##Camera##Op params { return sdksim::driver::Op(sdksim::driver::Call{2, #P "Camera" #Op} SDKDRV_ARGS args); }

SDKDRV_HALVIK_OPS(SDKDRV_DEFINE)
