// The interpreter over random code. A run may end in a fatal report (an unsupported opcode,
// a CPU exception, a jump into untranslated code), never in a host crash or a hang.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "runtime/cdrtos/syscall.h"
#include "runtime/core/cpu_state.h"
#include "runtime/core/entry_table.h"
#include "runtime/core/interp.h"
#include "runtime/core/memory.h"
#include "runtime/core/run_options.h"
#include "runtime/core/test_seams.h"
#include "runtime/core/time_base.h"

namespace {
constexpr uint32_t kCode = 0x10000;
constexpr uint32_t kIllegal = 0x4AFC;

// Every page the previous input wrote gets its ILLEGAL filling back, so that code running
// off its end stops at once.
void refill_dirty_pages() {
  for (size_t p = 0; p < kPageCount; ++p) {
    if (!mem_dirty[p]) continue;
    uint8_t* at = emu_memory + (p << kPageShift);
    for (size_t i = 0; i < (size_t(1) << kPageShift); i += 2) {
      at[i] = kIllegal >> 8;
      at[i + 1] = kIllegal & 0xFF;
    }
  }
  mem_clear_dirty();
}
// System calls answer at once: they are not what this target is after, and some of them (an
// exit, a fork, a sleep with nothing to wake it) would end or stall the fuzzing run.
uint32_t no_system_call(uint32_t, uint32_t pc) {
  cpu.c = 0;
  return pc;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    fuzz_catch_fatal_errors();
    memory_alloc();
    build_entry_table();
    trap0_handler = no_system_call;
    mem_mark_all_dirty();
    return true;
  }();
  (void)once;
  refill_dirty_pages();
  if (size > 0x8000) size = 0x8000;
  std::memcpy(emu_memory + kCode, data, size);
  mem_mark_dirty(kCode, size);
  cpu = CpuState{};
  cpu.a[7] = 0x80000;
  // Registers from the first bytes, so that addressing reaches interesting places.
  for (int i = 0; i < 16 && size >= size_t(4 * i + 4); ++i) {
    uint32_t v = uint32_t(data[4 * i]) << 24 | uint32_t(data[4 * i + 1]) << 16 | uint32_t(data[4 * i + 2]) << 8 | data[4 * i + 3];
    (i < 8 ? cpu.d[i] : cpu.a[i - 8]) = v;
  }
  run_options.interpreter_only = false;
  timebase = TimeBase{};
  // Driven step by step with a budget of its own: code that calls itself without end (a BSR
  // to itself never yields, as on the real machine) would otherwise run for ever.
  try {
    interp_pc = kCode;
    interp_leave = 0;
    for (int n = 0; n < 200000 && !interp_leave && !in_translated_range(interp_pc); ++n) {
      timebase.counter += 1;
      interp_branch = 0;
      interp_step();
    }
  } catch (const FuzzFatal&) {
  }
  return 0;
}
