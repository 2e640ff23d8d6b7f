// The ElvaroII driver library: every call goes to the shared driver core as camera type 7.
#include "sdk/ElvaroII.h"

#include "DriverCore.h"

#define SDKDRV_DEFINE(P, Op, params, args) \
    int P##Camera##Op params { return sdksim::driver::Op(sdksim::driver::Call{7, #P "Camera" #Op} SDKDRV_ARGS args); }

SDKDRV_ELVAROII_OPS(SDKDRV_DEFINE)
