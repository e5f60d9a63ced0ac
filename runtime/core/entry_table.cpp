/*
 * Maps 68000 addresses to host functions and drives execution through that map. Registrations fill
 * one registry, from which the entry and symbol lists are each collected once and the entry table
 * is built. The run loop and calls by address resolve their target through the table, following
 * jump stubs, and hand addresses outside the translated range to the interpreter. The table has to
 * be built before anything is resolved.
 */
#include "runtime/core/entry_table.h"

#include <algorithm>
#include <cstdlib>

#include "runtime/core/cpu_state.h"
#include "runtime/core/host_port.h"
#include "runtime/core/interp.h"
#include "runtime/core/log.h"
#include "runtime/core/memory.h"
#include "runtime/core/run_options.h"
#include "runtime/core/time_base.h"

HostFunction* entry_table;
int loop_depth;
volatile int top_stop_flag;

namespace {
// A function-local static is constructed on first use, so registrations in other source files work
// whatever order static initialisation takes.
std::vector<RoutineInfo>& registry() {
  static std::vector<RoutineInfo> list;
  return list;
}
}  // namespace

RoutineRegistration::RoutineRegistration(const char* name, uint32_t start, uint32_t end, HostFunction function,
                                         std::initializer_list<uint32_t> other_entries) {
  RoutineInfo info{name, start, end, function, {start}};
  info.entries.insert(info.entries.end(), other_entries.begin(), other_entries.end());
  registry().push_back(std::move(info));
}

const std::vector<RoutineInfo>& routine_registry() { return registry(); }

// The list is collected at the first call and then kept, so a routine registered later does not
// appear in it.
const std::vector<EntryRecord>& entry_records() {
  static std::vector<EntryRecord> records = [] {
    std::vector<EntryRecord> r;
    for (const RoutineInfo& info : registry())
      for (uint32_t e : info.entries) r.push_back({e, info.function});
    return r;
  }();
  return records;
}

const std::vector<SymbolRecord>& symbol_records() {
  static std::vector<SymbolRecord> records = [] {
    std::vector<SymbolRecord> r;
    for (const RoutineInfo& info : registry())
      if (info.start >= kSymbolFirst && info.start <= kSymbolLast) r.push_back({info.start, info.name});
    std::stable_sort(r.begin(), r.end(), [](const SymbolRecord& a, const SymbolRecord& b) { return a.address < b.address; });
    return r;
  }();
  return records;
}

void build_entry_table() {
  if (!entry_table) {
    entry_table = static_cast<HostFunction*>(std::calloc(kEntrySlots, sizeof(HostFunction)));
    if (!entry_table) fatal_error("could not allocate the entry table");
  }
  // A rebuild starts from a cleared table, so entries added by register_entry are dropped. There
  // is one slot per even address: kTranslatedStart + 6 is slot 3. When two records share an
  // address, the later one wins.
  std::fill(entry_table, entry_table + kEntrySlots, nullptr);
  for (const EntryRecord& r : entry_records()) entry_table[(r.address - kTranslatedStart) / 2] = r.function;
}

void register_entry(uint32_t address, HostFunction function) {
  if (!entry_table) build_entry_table();
  entry_table[(address - kTranslatedStart) / 2] = function;
}

void unregister_entry(uint32_t address) {
  if (entry_table) entry_table[(address - kTranslatedStart) / 2] = nullptr;
}

namespace {
// Follows up to four absolute-jump stubs from a. Returns the function of the address it ends
// at, with a updated to where resolution stopped; *empty_slot tells an empty table slot
// (a keeps its last value) from a non-stub word.
HostFunction resolve(uint32_t& a, bool* empty_slot) {
  *empty_slot = false;
  uint32_t at = a;
  for (int hops = 0;;) {
    if (in_translated_range(at) && !(at & 1)) {
      HostFunction f = entry_table[(at - kTranslatedStart) / 2];
      if (f) {
        a = at;
        return f;
      }
      *empty_slot = true;
      return nullptr;
    }
    if (read16(at) != 0x4EF9) {
      a = at;
      return nullptr;
    }
    // The target is the 32-bit value after the opcode word. Each hop costs one time unit, the same
    // as an interpreted instruction.
    at = read32(at + 2);
    timebase.counter += 1;
    if (++hops == 4) {
      // A fourth stub's target is not looked up: it is treated as untranslated.
      a = at;
      return nullptr;
    }
  }
}
}  // namespace

HostFunction resolve_entry(uint32_t& address) {
  bool empty;
  return resolve(address, &empty);
}

void run_loop_cycle(volatile int* stop_flag) {
  uint32_t pc = cpu.pc;
  uint32_t next;
  if (run_options.interpreter_only) {
    next = interp_run(pc);
  } else {
    uint32_t a = pc;
    bool empty;
    HostFunction f = resolve(a, &empty);
    if (f) {
      next = f(a);
    } else {
      // After an empty slot the run restarts from pc. If pc was a stub outside the range, the
      // interpreter performs the jump and stops at its translated target, which the next cycle
      // then reports.
      uint32_t x = empty ? pc : a;
      if (in_translated_range(x)) fatal_error("jump to unrecompiled code address %06x", x);
      next = interp_run(x);
    }
  }
  cpu.pc = next;
  if (timebase.event_flag) {
    // Clearing the flag before the event step lets one raised during that step survive to the next
    // cycle.
    timebase.event_flag = 0;
    on_deadline();
    host_port.after_event_step(loop_depth == 1 && !*stop_flag);
  }
}

void run_loop(volatile int* stop_flag) {
  ++loop_depth;
  while (!*stop_flag) run_loop_cycle(stop_flag);
  --loop_depth;
}

void run_main_loop() { run_loop(&top_stop_flag); }

uint32_t call_m68k(uint32_t target) {
  if (run_options.interpreter_only) return interp_run(target);
  uint32_t a = target;
  HostFunction f = resolve_entry(a);
  // This is a single dispatch that returns the next address to run; the caller has to compare it
  // with its return address, as interp_call does.
  if (f) return f(a);
  if (in_translated_range(a)) fatal_error("call to unrecompiled code address %06x", a);
  return interp_run(a);
}

const char* symbol_lookup(const SymbolRecord* list, size_t count, uint32_t address) {
  const char* name = "?";
  uint32_t best = 0;
  bool found = false;
  for (size_t i = 0; i < count; ++i) {
    // The list may be in any order. With symbols at 0x100 and 0x200, address 0x1FE gives the first
    // name and 0x250 the second; below 0x100 the result stays "?".
    if (list[i].address <= address && (!found || list[i].address >= best)) {
      best = list[i].address;
      name = list[i].name;
      found = true;
    }
  }
  return name;
}

const char* symbol_for_address(uint32_t address) {
  const std::vector<SymbolRecord>& s = symbol_records();
  return symbol_lookup(s.data(), s.size(), address);
}

void report_a5_changed(uint32_t call_address) {
  fatal_error("A5 changed (%08x, expected %08x) at %06x", cpu.a[5], expected_a5, call_address);
}

void report_cpu_exception(int number, uint32_t address) {
  fatal_error("CPU exception %d at %06x (%s)", number, address, symbol_for_address(address));
}

void report_bad_entry(uint32_t entry, uint32_t routine_start) {
  fatal_error("bad entry %06x into function %06x (%s)", entry, routine_start, symbol_for_address(routine_start));
}
