// The Dastin driver library: every call goes to the shared driver core as camera type 1.
#include "sdk/Dastin.h"

#include "DriverCore.h"

#define SDKDRV_DEFINE(P, Op, params, args) \
    int P##Camera##Op params { return sdksim::driver::Op(sdksim::driver::Call{1, #P "Camera" #Op} SDKDRV_ARGS args); }

SDKDRV_DASTIN_OPS(SDKDRV_DEFINE)
