// The Istran driver library: every call goes to the shared driver core as camera type 3.
#include "sdk/Istran.h"

#include "DriverCore.h"

#define SDKDRV_DEFINE(P, Op, params, args) \
    int P##Camera##Op params { return sdksim::driver::Op(sdksim::driver::Call{3, #P "Camera" #Op} SDKDRV_ARGS args); }

SDKDRV_ISTRAN_OPS(SDKDRV_DEFINE)
