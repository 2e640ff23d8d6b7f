// The ArdenoBW driver library: every call goes to the shared driver core as camera type 12.
#include "sdk/ArdenoBW.h"

#include "DriverCore.h"

#define SDKDRV_DEFINE(P, Op, params, args) \
    int P##Camera##Op params { return sdksim::driver::Op(sdksim::driver::Call{12, #P "Camera" #Op} SDKDRV_ARGS args); }

SDKDRV_ARDENOBW_OPS(SDKDRV_DEFINE)
