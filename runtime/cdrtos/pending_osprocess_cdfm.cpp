// Placeholders until the file manager's snapshot state lands: an empty block.
#include "runtime/cdrtos/cdfm.h"

size_t cdfm_state_size() { return 0; }
void cdfm_save_state(void*) {}
void cdfm_load_state(const void*) {}
