// Placeholder entry points until this driver lands.
#include "runtime/cdrtos/drivers.h"
#include "runtime/cdrtos/os_result.h"

int cdfm_getstat(uint32_t) { return E_UnkSvc; }
int cdfm_setstat(uint32_t) { return E_UnkSvc; }
