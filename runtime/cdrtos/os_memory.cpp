/*
 * Keeps the free ranges of emulated memory in a linked list whose nodes live in host memory, so
 * the bookkeeping takes none of the game's bytes. The three calls at the end take size and address
 * from cpu registers and hand them to alloc_os_memory and free_os_memory. Until init_free_list has
 * run the list is empty and a request fails.
 */
#include "runtime/cdrtos/os_memory.h"

#include <cstdlib>

#include "runtime/cdrtos/os_result.h"
#include "runtime/core/log.h"
#include "runtime/core/memory.h"

FreeBlock* free_list_head;

namespace {
// 64-bit so that sizes near 4 GB do not wrap to small ones.
uint64_t round16(uint64_t n) { return (n + 15) & ~uint64_t(15); }

FreeBlock* new_block(uint32_t start, uint32_t size, FreeBlock* next) {
  FreeBlock* b = static_cast<FreeBlock*>(std::malloc(sizeof(FreeBlock)));
  if (!b) fatal_error("out of host memory for the free list");
  *b = {start, size, next};
  return b;
}
}  // namespace

void init_free_list() {
  release_free_list(free_list_head);
  free_list_head = new_block(kArenaStart, kArenaSize, nullptr);
}

uint32_t alloc_os_memory(uint32_t size, uint32_t* granted) {
  uint64_t want = round16(size);
  // With a size of 0 the first block would match without shrinking, and the next request would get
  // the same address.
  if (want == 0) want = 16;
  // link is the pointer that leads to the block, so unlinking the head needs no case of its own.
  for (FreeBlock** link = &free_list_head; *link; link = &(*link)->next) {
    FreeBlock* b = *link;
    if (b->size < want) continue;
    uint32_t start = b->start;
    // Taken from the front: 1 byte from the whole arena returns 0x140000 and leaves 0xDBFFF0 bytes
    // at 0x140010.
    b->start += uint32_t(want);
    b->size -= uint32_t(want);
    if (b->size == 0) {
      *link = b->next;
      std::free(b);
    }
    mem_fill(start, 0, size_t(want));
    if (granted) *granted = uint32_t(want);
    return start;
  }
  return 0;
}

void free_os_memory(uint32_t address, uint32_t size) {
  uint64_t rounded = round16(size);
  // A size that rounds past 4 GB cannot be a block that was handed out.
  if (address == 0 || rounded == 0 || rounded > 0xFFFFFFF0u) return;
  // Inserting by address keeps the order that the merge below needs, as it compares adjacent nodes
  // only.
  FreeBlock** link = &free_list_head;
  while (*link && (*link)->start < address) link = &(*link)->next;
  *link = new_block(address, uint32_t(rounded), *link);
  for (FreeBlock* b = free_list_head; b && b->next;) {
    if (uint64_t(b->start) + b->size == b->next->start) {
      FreeBlock* gone = b->next;
      // b stays where it is after a merge, so a block that closes a gap joins both sides in one
      // pass.
      b->size += gone->size;
      b->next = gone->next;
      std::free(gone);
    } else {
      b = b->next;
    }
  }
}

FreeBlock* clone_free_list(const FreeBlock* head) {
  FreeBlock* first = nullptr;
  FreeBlock** tail = &first;
  for (; head; head = head->next) {
    FreeBlock* n = static_cast<FreeBlock*>(std::malloc(sizeof(FreeBlock)));
    if (!n) {
      // Each copied node ends in null until the next is linked, so the partial list can be
      // released.
      release_free_list(first);
      return nullptr;
    }
    *n = {head->start, head->size, nullptr};
    *tail = n;
    tail = &n->next;
  }
  return first;
}

void release_free_list(FreeBlock* head) {
  while (head) {
    FreeBlock* next = head->next;
    std::free(head);
    head = next;
  }
}

namespace {
uint32_t request_memory(uint32_t pc, bool colour) {
  uint32_t size = cpu.d[0] == 0xFFFFFFFFu ? kDefaultRequest : cpu.d[0];
  uint32_t granted = 0;
  uint32_t block = alloc_os_memory(size, &granted);
  if (LogLevel >= 2) {
    if (colour)
      log_line(2, "F$SRqCMem %x type %x -> %06x", size, cpu.d[1], block);
    else
      log_line(2, "F$SRqMem %x -> %06x", size, block);
  }
  if (!block) {
    os_fail(E_NoRAM);
    return pc;
  }
  cpu.d[0] = granted;
  cpu.a[2] = block;
  os_ok();
  return pc;
}
}  // namespace

uint32_t sys_f_srqmem(uint32_t pc) { return request_memory(pc, false); }
uint32_t sys_f_srqcmem(uint32_t pc) { return request_memory(pc, true); }

uint32_t sys_f_srtmem(uint32_t pc) {
  // The size is rounded again, so 17 and the granted 32 release the same block; the -1 of a
  // default request would release nothing.
  free_os_memory(cpu.a[2], cpu.d[0]);
  os_ok();
  return pc;
}
