// The Corvel driver library: every call goes to the shared driver core as camera type 5.
#include "sdk/Corvel.h"

#include "DriverCore.h"

#define SDKDRV_DEFINE(P, Op, params, args) \
    int P##Camera##Op params { return sdksim::driver::Op(sdksim::driver::Call{5, #P "Camera" #Op} SDKDRV_ARGS args); }

SDKDRV_CORVEL_OPS(SDKDRV_DEFINE)
