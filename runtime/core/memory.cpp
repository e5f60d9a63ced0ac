/*
 * Holds the emulated memory block and its page marks, and moves bulk data between host buffers and
 * that block. The bulk writers mark the pages first, then for_each_piece masks the address and
 * cuts the range where it passes 16 MB. The block must have been allocated before a transfer with
 * a non-zero count, because none of these routines checks emu_memory.
 */
#include "runtime/core/memory.h"

#include <cstdlib>
#include <cstring>

#include "runtime/core/cpu_state.h"

CpuState cpu;
uint32_t expected_a5;
uint8_t* emu_memory;
uint8_t mem_dirty[kPageCount + 1];

void mem_mark_all_dirty() { std::memset(mem_dirty, 1, sizeof mem_dirty); }
void mem_clear_dirty() { std::memset(mem_dirty, 0, sizeof mem_dirty); }

bool memory_alloc() {
  // A repeated call clears the block in place, so pointers already taken into it stay valid.
  if (emu_memory) {
    std::memset(emu_memory, 0, kMemoryBlockSize);
    mem_mark_all_dirty();
    return true;
  }
  emu_memory = static_cast<uint8_t*>(std::calloc(kMemoryBlockSize, 1));
  mem_mark_all_dirty();
  return emu_memory != nullptr;
}

void memory_free() {
  std::free(emu_memory);
  emu_memory = nullptr;
}

// Splits a masked range at the 16 MB boundary and calls f(offset, host_index, length).
template <class F>
static void for_each_piece(uint32_t address, size_t count, F f) {
  size_t done = 0;
  uint32_t at = address & kAddressMask;
  while (done < count) {
    size_t room = kMemorySize - at;
    size_t n = count - done < room ? count - done : room;
    f(at, done, n);
    done += n;
    // After the first piece the range goes on at address 0: 5 bytes at 0xFFFFFE become pieces
    // (0xFFFFFE, 0, 2) and (0, 2, 3).
    at = 0;
  }
}

void mem_copy_in(uint32_t address, const void* src, size_t count) {
  const uint8_t* s = static_cast<const uint8_t*>(src);
  mem_mark_dirty(address, count);
  for_each_piece(address, count, [&](uint32_t at, size_t i, size_t n) { std::memcpy(emu_memory + at, s + i, n); });
}

void mem_copy_out(void* dst, uint32_t address, size_t count) {
  uint8_t* d = static_cast<uint8_t*>(dst);
  for_each_piece(address, count, [&](uint32_t at, size_t i, size_t n) { std::memcpy(d + i, emu_memory + at, n); });
}

void mem_fill(uint32_t address, uint8_t value, size_t count) {
  mem_mark_dirty(address, count);
  for_each_piece(address, count, [&](uint32_t at, size_t, size_t n) { std::memset(emu_memory + at, value, n); });
}

void mem_move(uint32_t dst, uint32_t src, size_t count) {
  dst &= kAddressMask;
  src &= kAddressMask;
  // The sums are 64-bit so that they cannot wrap where size_t has 32 bits.
  if (uint64_t(dst) + count <= kMemorySize && uint64_t(src) + count <= kMemorySize) {
    mem_mark_dirty(dst, count);
    std::memmove(emu_memory + dst, emu_memory + src, count);
    return;
  }
  // A wrapping range: go byte by byte in the direction that keeps overlaps correct.
  if (dst <= src) {
    for (size_t i = 0; i < count; ++i) write8(dst + uint32_t(i), read8(src + uint32_t(i)));
  } else {
    for (size_t i = count; i-- > 0;) write8(dst + uint32_t(i), read8(src + uint32_t(i)));
  }
}
