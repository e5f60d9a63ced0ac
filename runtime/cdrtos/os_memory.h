// The free list of system memory.
#pragma once
#include <cstdint>

// One free block; the list is ordered by start address, starts and sizes multiples of 16.
struct FreeBlock {
  uint32_t start;
  uint32_t size;
  FreeBlock* next;
};
extern FreeBlock* free_list_head;

// An independent copy of the list, or null when host memory runs out (a partial copy is freed).
FreeBlock* clone_free_list(const FreeBlock* head);
// Releases the host nodes of a list.
void release_free_list(FreeBlock* head);

// Returns a zero-filled block of at least size bytes (rounded up to 16), or 0 when none is
// free; granted, when given, receives the rounded size.
uint32_t alloc_os_memory(uint32_t size, uint32_t* granted = nullptr);
// Gives a block back.
void free_os_memory(uint32_t address, uint32_t size);
