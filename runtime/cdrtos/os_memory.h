// The free list of system memory and the memory calls.
#pragma once
#include <cstdint>

// One free block; the list is ordered by start address, starts and sizes multiples of 16.
struct FreeBlock {
  uint32_t start;
  uint32_t size;
  FreeBlock* next;
};
extern FreeBlock* free_list_head;

// System memory handed out to the game, to new processes and to the audio driver.
constexpr uint32_t kArenaStart = 0x140000;
constexpr uint32_t kArenaSize = 0xDC0000;  // up to 0xF00000
constexpr uint32_t kDefaultRequest = 0x40000;  // asked for by a size of -1

// Replaces the list by the one arena block.
void init_free_list();
// First fit in address order; the block is zeroed. 0 when none is big enough; granted (when
// given) receives the size rounded up to 16 (a request of 0 is granted 16).
uint32_t alloc_os_memory(uint32_t size, uint32_t* granted = nullptr);
// Gives a block back and merges neighbours. An address or a rounded size of 0 does nothing.
void free_os_memory(uint32_t address, uint32_t size);

// An independent copy of the list, or null when host memory runs out (a partial copy is freed).
FreeBlock* clone_free_list(const FreeBlock* head);
// Releases the host nodes of a list.
void release_free_list(FreeBlock* head);

// F$SRqMem, F$SRqCMem and F$SRtMem, reached from the dispatcher.
uint32_t sys_f_srqmem(uint32_t pc);
uint32_t sys_f_srqcmem(uint32_t pc);
uint32_t sys_f_srtmem(uint32_t pc);
