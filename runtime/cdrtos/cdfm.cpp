// Placeholder entry points until the file manager lands.
#include "runtime/cdrtos/cdfm.h"

#include "runtime/cdrtos/drivers.h"
#include "runtime/cdrtos/os_result.h"

int cdfm_getstat(int32_t, uint32_t) { return E_UnkSvc; }
int cdfm_setstat(int32_t, uint32_t) { return E_UnkSvc; }
void cdfm_init() {}
int32_t cdfm_open(const char*, uint32_t) { return -1; }
void cdfm_close(int32_t) {}
int cdfm_read(int32_t, uint32_t, uint32_t, uint32_t*) { return E_EOF; }
void cdfm_seek(int32_t, uint32_t) {}
uint32_t cdfm_tell(int32_t) { return 0; }
uint32_t cdfm_file_size(int32_t) { return 0; }
void play_next_sector() {}
