// The Fennic driver library: every call goes to the shared driver core as camera type 9.
#include "sdk/Fennic.h"

#include "DriverCore.h"

#define SDKDRV_DEFINE(P, Op, params, args) \
    int P##Camera##Op params { return sdksim::driver::Op(sdksim::driver::Call{9, #P "Camera" #Op} SDKDRV_ARGS args); }

SDKDRV_FENNIC_OPS(SDKDRV_DEFINE)
