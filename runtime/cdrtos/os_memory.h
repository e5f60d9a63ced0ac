// The OS's free-memory list over emulated memory.
#pragma once
#include <cstdint>

// Returns a zero-filled block of at least size bytes (rounded up to 16), or 0 when none is
// free; granted, when given, receives the rounded size.
uint32_t alloc_os_memory(uint32_t size, uint32_t* granted = nullptr);
// Gives a block back.
void free_os_memory(uint32_t address, uint32_t size);
