// The module directory, module loading and process creation from a module header.
#pragma once
#include <cstddef>
#include <cstdint>

#include "runtime/core/module_map.h"

struct ModuleEntry {
  char name[32];  // at most 31 characters and a NUL
  uint32_t address;
  uint32_t size;
  uint32_t link_count;
};
constexpr int kModuleSlots = 16;
extern ModuleEntry module_table[kModuleSlots];
extern int32_t module_count;

// Program module header fields (offsets into the module in emulated memory).
constexpr uint32_t kModSync = 0x00;       // word 0x4AFC
constexpr uint32_t kModSize = 0x04;
constexpr uint32_t kModName = 0x0C;       // only the low 24 bits are used
constexpr uint32_t kModTypeLang = 0x12;
constexpr uint32_t kModAttrRev = 0x14;
constexpr uint32_t kModExec = 0x30;
constexpr uint32_t kModDataSize = 0x38;
constexpr uint32_t kModStackSize = 0x3C;
constexpr uint32_t kModInitData = 0x40;
constexpr uint32_t kModRelocation = 0x44;
constexpr uint32_t kModSyncCode = 0x4AFC;

// Empties the directory.
void clear_modules();
// The first entry whose name equals name without regard to case, or null.
ModuleEntry* find_module(const char* name);
// A directory entry for the module file of that name, read from the disc when not loaded
// yet (the link count grows when it was); null when it cannot be had, with a line that says
// why when the file is there. A damaged module (its header checked as the main module's is)
// sets `damaged` and is neither placed nor linked.
ModuleEntry* load_module_file(const char* name, bool* damaged = nullptr);
// The header check of a module in the directory that a call takes: true when sound, else a
// line that names it (as `name`) and says what is wrong. `runs`: it is to become a process,
// so its data and stack sizes are checked whatever its type.
bool module_sound(const ModuleEntry* e, const char* name, bool runs);
// Places a module file's bytes (read already) in emulated memory and registers every module
// it holds; the first entry registered, or null. Used by load_module_file.
ModuleEntry* place_module_file(const char* name, const uint8_t* bytes, uint32_t size);
// Copies a name out of emulated memory: at most capacity - 1 characters, ending at NUL, LF,
// CR or space, then a NUL; an empty string when capacity is below 2.
void read_name_string(uint32_t address, char* buffer, size_t capacity);
// Sets up a process's memory and the whole CpuState from the module header; returns the
// address of the new data area.
uint32_t create_process(uint32_t module, int32_t pid, uint32_t parameters, uint32_t parameter_size,
                        uint32_t extra_memory, uint32_t paths);
// Places the main program module at 0x100000 and makes it process 1 (start-up). A file too
// large for its place, or one whose header is damaged (sync word, size, execution offset,
// data and stack sizes), is a fatal report.
void load_main_module(const uint8_t* image, uint32_t size);
// Start-up's step for the main program module: finds it on the disc, reads it whole and
// hands it to load_main_module. One that is missing, cut by the image's end or too large for
// its place is a fatal report, before anything is read.
void load_main_module_from_disc();

// F$Link and F$Load, reached from the dispatcher.
uint32_t sys_f_link(uint32_t pc);
uint32_t sys_f_load(uint32_t pc);
