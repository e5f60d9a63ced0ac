// The entry table, the main loop and calls into 68000 code by address.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "runtime/core/module_map.h"

// Every translated routine: entered at a 68000 address, returns the next address to run.
using HostFunction = uint32_t (*)(uint32_t entry);

constexpr size_t kEntrySlots = (kTranslatedEnd - kTranslatedStart) / 2 + 1;

struct EntryRecord {
  uint32_t address;
  HostFunction function;
};

struct SymbolRecord {
  uint32_t address;
  const char* name;
};

// One translated routine as registered beside its code.
struct RoutineInfo {
  const char* name;
  uint32_t start;
  uint32_t end;  // first address after the routine's span
  HostFunction function;
  std::vector<uint32_t> entries;  // the start first, then every other entry
};

// Collects a routine's entries at static initialisation (see REGISTER_ROUTINE).
struct RoutineRegistration {
  RoutineRegistration(const char* name, uint32_t start, uint32_t end, HostFunction function,
                      std::initializer_list<uint32_t> other_entries);
};
const std::vector<RoutineInfo>& routine_registry();

// The EntryRecord and SymbolRecord lists, collected from the registry.
const std::vector<EntryRecord>& entry_records();
const std::vector<SymbolRecord>& symbol_records();

extern HostFunction* entry_table;
void build_entry_table();
// Registers one more entry after the table is built (tests: stand-in routines).
void register_entry(uint32_t address, HostFunction function);
void unregister_entry(uint32_t address);

// Run-loop state (the run-ahead pass's stop flag is in runtime/core/runahead.h).
extern int loop_depth;
extern volatile int top_stop_flag;

void run_main_loop();
void run_loop(volatile int* stop_flag);
// One dispatch cycle of run_loop: dispatch the PC, store the result, then the event step
// and the host's after-step (its hotkeys and, for the outermost loop, its run-ahead pass).
void run_loop_cycle(volatile int* stop_flag);

// The lookup with stub following: the function for *address (updated to the resolved
// address), or null.
HostFunction resolve_entry(uint32_t& address);
uint32_t call_m68k(uint32_t target);

const char* symbol_for_address(uint32_t address);
const char* symbol_lookup(const SymbolRecord* list, size_t count, uint32_t address);

[[noreturn]] void report_a5_changed(uint32_t call_address);
[[noreturn]] void report_cpu_exception(int number, uint32_t address);
[[noreturn]] void report_bad_entry(uint32_t entry, uint32_t routine_start);
