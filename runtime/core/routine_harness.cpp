/*
 * Runs translated routines through the runtime's own dispatch cycle on one shared global machine.
 * A test resets first, then places its data and makes calls. Registers and memory carry over
 * between calls until the next reset.
 */
#include "runtime/core/routine_harness.h"

#include <cstring>

#include "runtime/core/cpu_state.h"
#include "runtime/core/entry_table.h"
#include "runtime/core/host_port.h"
#include "runtime/core/log.h"
#include "runtime/core/memory.h"
#include "runtime/core/run_options.h"
#include "runtime/core/runahead.h"
#include "runtime/core/time_base.h"

namespace harness {

void reset() {
  memory_alloc();
  cpu = CpuState{};
  timebase = TimeBase{};
  timebase.deadline = kNoTime;
  std::memset(alarm_table, 0, sizeof alarm_table);
  reset_scheduler_hooks();
  set_runahead_pass(0);
  reset_host_port();
  log_held = 0;
  run_options.runahead = false;
  run_options.interpreter_only = false;
  run_options.headless = true;
  loop_depth = 0;
  top_stop_flag = 0;
  runahead_stop_flag = 0;
  runahead_machine_changed();  // nothing on show from an earlier run
  expected_a5 = 0;
  build_entry_table();
  cpu.a[7] = kStackTop;
}

bool run_until(uint32_t until, uint64_t max_cycles) {
  // Stays zero: the PC or the cycle limit ends the loop instead.
  static volatile int never = 0;
  ++loop_depth;
  uint64_t n = 0;
  while (cpu.pc != until && n++ < max_cycles) run_loop_cycle(&never);
  --loop_depth;
  return cpu.pc == until;
}

uint32_t call(uint32_t entry, std::initializer_list<uint32_t> args, uint64_t max_cycles) {
  // With two arguments A7 drops 12 bytes: sentinel at 0(A7), first argument at 4(A7), where
  // entry_arg reads it.
  for (auto it = args.end(); it != args.begin();) {
    --it;
    cpu.a[7] -= 4;
    write32(cpu.a[7], *it);
  }
  cpu.a[7] -= 4;
  write32(cpu.a[7], kSentinel);
  cpu.pc = entry;
  bool done = run_until(kSentinel, max_cycles);
  if (!done) return 0xDEADDEAD;
  // RTS has already popped the sentinel, so two arguments leave 8 bytes.
  cpu.a[7] += 4 * uint32_t(args.size());
  return cpu.d[0];
}

void put_string(uint32_t address, const char* text) { mem_copy_in(address, text, std::strlen(text) + 1); }

}  // namespace harness
