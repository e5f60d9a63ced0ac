// The CD file manager's interfaces to the rest of the runtime.
#pragma once
#include <cstddef>

// Its snapshot state (the open-file table and the play state) as one block of host memory:
// the size of the block, and copies of the live state out of and back into it.
size_t cdfm_state_size();
void cdfm_save_state(void* out);
void cdfm_load_state(const void* in);
