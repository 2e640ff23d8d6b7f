// The Belvix driver library: every call goes to the shared driver core as camera type 13.
#include "sdk/Belvix.h"

#include "DriverCore.h"

#define SDKDRV_DEFINE(P, Op, params, args) \
    int P##Camera##Op params { return sdksim::driver::Op(sdksim::driver::Call{13, #P "Camera" #Op} SDKDRV_ARGS args); }

SDKDRV_BELVIX_OPS(SDKDRV_DEFINE)
