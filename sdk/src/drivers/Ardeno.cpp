// The Ardeno driver library: every call goes to the shared driver core as camera type 11.
#include "sdk/Ardeno.h"

#include "DriverCore.h"

#define SDKDRV_DEFINE(P, Op, params, args) \
    int P##Camera##Op params { return sdksim::driver::Op(sdksim::driver::Call{11, #P "Camera" #Op} SDKDRV_ARGS args); }

SDKDRV_ARDENO_OPS(SDKDRV_DEFINE)
