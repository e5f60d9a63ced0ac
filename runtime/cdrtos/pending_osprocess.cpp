// Placeholders until the module directory, the free list and the path table land.
#include <cstdlib>

#include "runtime/cdrtos/modules.h"
#include "runtime/cdrtos/os_memory.h"
#include "runtime/cdrtos/paths.h"
#include "runtime/core/log.h"

// Module and path tables stay empty here: both module lookups return null, and create_process ends
// in fatal_error. The free-list copy and release are complete.
ModuleEntry module_table[kModuleSlots];
int32_t module_count;
ModuleEntry* find_module(const char*) { return nullptr; }
ModuleEntry* load_module_file(const char*) { return nullptr; }
uint32_t create_process(uint32_t module, int32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
  fatal_error("create_process is not built yet (module %06x)", module);
}

FreeBlock* free_list_head;
FreeBlock* clone_free_list(const FreeBlock* head) {
  FreeBlock* first = nullptr;
  // Points at the link to fill next, so the copy keeps the order and the first block needs no
  // special case.
  FreeBlock** tail = &first;
  for (; head; head = head->next) {
    FreeBlock* n = static_cast<FreeBlock*>(std::malloc(sizeof(FreeBlock)));
    // Null is also the result for an empty list.
    if (!n) {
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

PathEntry path_table[kPathSlots];
