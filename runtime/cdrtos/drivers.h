// Driver entry points that the path layer routes I$GetStt and I$SetStt to. Each takes the
// 16-bit status code, reads and writes any further registers itself and returns 0 for
// success or an OS-9 error number.
#pragma once
#include <cstdint>

// CD file manager, for disc-file paths: `slot` is the path's open-file handle.
int cdfm_getstat(int32_t slot, uint32_t code);
int cdfm_setstat(int32_t slot, uint32_t code);
int ucm_getstat(uint32_t code);    // video driver
int ucm_setstat(uint32_t code);
int ptr_getstat(uint32_t code);    // pointer driver
int ptr_setstat(uint32_t code);
int audio_getstat(uint32_t code);  // audio driver
int audio_setstat(uint32_t code);
