// Placeholder until the OS memory list lands: hands out blocks upward from the start of
// system memory and never takes them back.
#include "runtime/cdrtos/os_memory.h"
#include "runtime/core/memory.h"

namespace {
uint32_t next_free = 0x140000;
}

uint32_t alloc_os_memory(uint32_t size, uint32_t* granted) {
  uint64_t rounded = (uint64_t(size) + 15) & ~uint64_t(15);
  if (rounded == 0) rounded = 16;
  if (next_free + rounded > 0xF00000) return 0;
  uint32_t block = next_free;
  next_free += uint32_t(rounded);
  mem_fill(block, 0, size_t(rounded));
  if (granted) *granted = uint32_t(rounded);
  return block;
}

void free_os_memory(uint32_t, uint32_t) {}
