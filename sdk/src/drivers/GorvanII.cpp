// The GorvanII driver library: every call goes to the shared driver core as camera type 8.
#include "sdk/GorvanII.h"

#include "DriverCore.h"

#define SDKDRV_DEFINE(P, Op, params, args) \
    int P##Camera##Op params { return sdksim::driver::Op(sdksim::driver::Call{8, #P "Camera" #Op} SDKDRV_ARGS args); }

SDKDRV_GORVANII_OPS(SDKDRV_DEFINE)
