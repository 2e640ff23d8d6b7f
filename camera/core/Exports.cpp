// The exported functions: each fetches the manager and forwards its arguments to
// one manager operation, returning its result unchanged. The list, with every
// name, operation and signature, is OscuraExports.def.
#include "CameraManager.h"
#include "Oscura.h"

extern "C" {

#define OSCURA_EXPORT(name, method, params, args) \
    OSCURA_API int name params { return GetCameraManager()->method args; }
#include "OscuraExports.def"
#undef OSCURA_EXPORT

} // extern "C"
