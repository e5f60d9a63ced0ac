// Placeholders until the disc reader and the CD file manager land: no disc, no files.
#include "runtime/cdrtos/cdfm.h"
#include "runtime/cdrtos/disc.h"
#include "runtime/cdrtos/os_result.h"

const DiscFile* disc_lookup(const char*) { return nullptr; }
int disc_read_file(const DiscFile*, uint8_t**, uint32_t*) { return -1; }
int32_t cdfm_open(const char*, uint32_t) { return -1; }
void cdfm_close(int32_t) {}
int cdfm_read(int32_t, uint32_t, uint32_t, uint32_t*) { return E_EOF; }
void cdfm_seek(int32_t, uint32_t) {}
uint32_t cdfm_tell(int32_t) { return 0; }
uint32_t cdfm_file_size(int32_t) { return 0; }
