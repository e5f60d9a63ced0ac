// The emulated 16 MB memory: 24-bit addresses, big-endian values.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint32_t kAddressMask = 0xFFFFFF;
constexpr size_t kMemorySize = 0x1000000;        // what snapshots and dumps copy
constexpr size_t kMemoryBlockSize = 0x1000010;   // plus 16 spare bytes for accesses at the top

// Base of the block; null until start-up allocates it.
extern uint8_t* emu_memory;

// Pages written since the last mem_clear_dirty, so that a run-ahead snapshot copies only what
// changed. Every write into the block, by the accessors or the bulk helpers, marks its pages;
// code that writes through a raw pointer must call mem_mark_dirty itself.
constexpr uint32_t kPageShift = 12;
constexpr size_t kPageCount = kMemorySize >> kPageShift;
extern uint8_t mem_dirty[kPageCount + 1];  // one more for accesses reaching the spare bytes
inline void mem_mark_dirty(uint32_t address, size_t count) {
  if (count == 0) return;
  uint32_t first = (address & kAddressMask) >> kPageShift;
  uint64_t last = (uint64_t(address & kAddressMask) + count - 1) >> kPageShift;
  if (last >= kPageCount) {  // a bulk range that wraps to 0
    for (uint32_t p = first; p < kPageCount; ++p) mem_dirty[p] = 1;
    mem_mark_dirty(0, size_t(uint64_t(address & kAddressMask) + count - kMemorySize));
    return;
  }
  for (uint64_t p = first; p <= last; ++p) mem_dirty[p] = 1;
}
void mem_mark_all_dirty();
void mem_clear_dirty();

// Allocates (or re-zeroes) the zero-filled block. Returns false when the host has no memory.
bool memory_alloc();
void memory_free();

inline uint8_t* mem_ptr(uint32_t address) { return emu_memory + (address & kAddressMask); }

inline uint32_t read8(uint32_t address) { return emu_memory[address & kAddressMask]; }
inline uint32_t read16(uint32_t address) {
  const uint8_t* p = mem_ptr(address);
  return uint32_t(p[0]) << 8 | p[1];
}
inline uint32_t read32(uint32_t address) {
  const uint8_t* p = mem_ptr(address);
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
inline void write8(uint32_t address, uint32_t value) {
  const uint32_t m = address & kAddressMask;
  mem_dirty[m >> kPageShift] = 1;
  emu_memory[m] = uint8_t(value);
}
inline void write16(uint32_t address, uint32_t value) {
  const uint32_t m = address & kAddressMask;
  mem_dirty[m >> kPageShift] = 1;
  mem_dirty[(m + 1) >> kPageShift] = 1;
  uint8_t* p = emu_memory + m;
  p[0] = uint8_t(value >> 8); p[1] = uint8_t(value);
}
inline void write32(uint32_t address, uint32_t value) {
  const uint32_t m = address & kAddressMask;
  mem_dirty[m >> kPageShift] = 1;
  mem_dirty[(m + 3) >> kPageShift] = 1;
  uint8_t* p = emu_memory + m;
  p[0] = uint8_t(value >> 24); p[1] = uint8_t(value >> 16); p[2] = uint8_t(value >> 8); p[3] = uint8_t(value);
}

// Bulk copies between host buffers and emulated memory. A range that runs past the top of
// the 16 MB wraps to address 0, as byte-by-byte 68000 accesses would, so no copy ever
// leaves the block. Every host-side bulk transfer goes through these.
void mem_copy_in(uint32_t address, const void* src, size_t count);
void mem_copy_out(void* dst, uint32_t address, size_t count);
void mem_fill(uint32_t address, uint8_t value, size_t count);
// Copies inside emulated memory with memmove semantics over masked addresses.
void mem_move(uint32_t dst, uint32_t src, size_t count);
// True when [address, address + count) lies inside the 16 MB without wrapping.
inline bool mem_range_ok(uint32_t address, uint64_t count) {
  return (address & ~kAddressMask) == 0 && uint64_t(address) + count <= kMemorySize;
}
