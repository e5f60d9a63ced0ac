// The module directory and process creation from a module header.
#pragma once
#include <cstdint>

struct ModuleEntry {
  char name[32];  // at most 31 characters and a NUL
  uint32_t address;
  uint32_t size;
  uint32_t link_count;
};
constexpr int kModuleSlots = 16;
extern ModuleEntry module_table[kModuleSlots];
extern int32_t module_count;

// The first entry whose name equals name without regard to case, or null.
ModuleEntry* find_module(const char* name);
// A directory entry for the module file of that name, read from the disc when not loaded
// yet; null when it cannot be had.
ModuleEntry* load_module_file(const char* name);
// Sets up a process's memory and the whole CpuState from the module header; returns the
// address of the new data area.
uint32_t create_process(uint32_t module, int32_t pid, uint32_t parameters, uint32_t parameter_size,
                        uint32_t extra_memory, uint32_t paths);
