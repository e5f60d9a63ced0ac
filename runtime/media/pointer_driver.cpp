// Placeholder entry points until this driver lands.
#include "runtime/cdrtos/drivers.h"
#include "runtime/cdrtos/os_result.h"

int ptr_getstat(uint32_t) { return E_UnkSvc; }
int ptr_setstat(uint32_t) { return E_UnkSvc; }
