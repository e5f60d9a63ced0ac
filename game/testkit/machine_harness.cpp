// The kit's machine: reset and finish, its own dispatch loop in both modes, calls with the
// register check and the time limit, and idling.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "game/combat/projectiles.h"
#include "game/globals.h"
#include "game/testkit/kit_state.h"
#include "runtime/cdrtos/cdfm.h"
#include "runtime/cdrtos/os_memory.h"
#include "runtime/cdrtos/paths.h"
#include "runtime/cdrtos/process.h"
#include "runtime/cdrtos/syscall.h"
#include "runtime/core/cpu_state.h"
#include "runtime/core/interp.h"
#include "runtime/core/log.h"
#include "runtime/core/memory.h"
#include "runtime/core/routine.h"
#include "runtime/core/routine_harness.h"
#include "runtime/core/run_options.h"
#include "runtime/core/test_scratch.h"
#include "runtime/core/test_seams.h"
#include "runtime/media/audio.h"
#include "runtime/media/pointer.h"
#include "runtime/media/video_state.h"

namespace kit {
namespace detail {

State& state() {
  static State s;
  return s;
}

namespace {

constexpr uint32_t kDataAreaSize = 0x20000;  // A5 at +0x8000, the stack at the top
constexpr uint32_t kDataPointerOffset = 0x8000;

// Routines that change, on purpose, a register a callee otherwise keeps: the save-file library
// and the symbol packing leave D2 changed, the register-argument routines hand results back in
// D2 and in the address registers they walk.
struct RegisterLicence {
  uint32_t entry;
  uint16_t may_change;  // bit 0 = D0 .. bit 15 = A7
};
constexpr uint16_t kD2 = 1u << 2;
constexpr RegisterLicence kLicences[] = {
    {0x10467C, kD2}, {0x1046A6, kD2}, {0x1046D2, kD2}, {0x10473E, kD2}, {0x1047A4, kD2},
    {0x1048AC, kD2}, {0x104904, kD2}, {0x104936, kD2}, {0x104A9A, kD2}, {0x104B16, kD2},
    {0x104B3E, kD2}, {0x104B80, kD2}, {0x104BD0, kD2},                  // nv_*
    {0x104C66, kD2}, {0x104DC6, kD2},                                   // pack/unpack_symbols
    {0x11F4B4, kD2},                                                    // split_params
    {0x11F120, kD2}, {0x11F148, kD2}, {0x11F192, kD2},                  // move_bytes
    {0x100684, kD2},                                                    // nvr_free_space
    {0x1000B0, kD2 | 1u << 6 | 1u << 7 | 1u << 11 | 1u << 12},          // list_insert_sorted_core
    {0x1000E2, kD2 | 1u << 7 | 1u << 10},                               // list_pop_head_core
};
uint16_t licence(uint32_t entry) {
  for (const RegisterLicence& l : kLicences)
    if (l.entry == entry) return l.may_change;
  return 0;
}

void throw_fatal() { throw FatalStop{}; }

// TRAP #0 during a kit run: in a run with yields the call sees the deadline a straight run
// would have (F$Alarm and SM_Out lower it, F$Sleep moves time to it), which is kept again
// afterwards.
uint32_t kit_trap(uint32_t code, uint32_t pc) {
  State& s = state();
  // A child process's calls, on F$Wait's nested loop, see the deadline that loop keeps: the
  // child runs as it would straight, and its F$Sleep must not move time to a deadline kept
  // from before the wait.
  if (!s.running || s.mode != Mode::yields || loop_depth > 1) return os9_syscall(code, pc);
  timebase.deadline = s.straight_deadline;
  const uint32_t next = os9_syscall(code, pc);
  s.straight_deadline = timebase.deadline;
  force_deadline();
  return next;
}

std::string fatal_message() {
  std::ifstream in(state().log_path);
  std::string line, last = "(no message)";
  while (std::getline(in, line))
    if (line.rfind("FATAL: ", 0) == 0) last = line.substr(7);
  return last;
}

// The idle loop: polls its condition at a back-edge of its own.
std::function<bool()> idle_done;
uint32_t idle_routine(uint32_t entry) {
  for (;;) {
    COUNT(2);
    if (idle_done()) return pop_long();
    if (deadline_reached()) {
      timebase.event_flag = 1;
      return entry;
    }
  }
}

uint32_t past_sentinel(uint32_t) { fatal_error("kit: the run went on past its return address"); }

// One dispatch cycle without the event step: the PC's native function, or the interpreter
// outside the translated range.
void dispatch() {
  const uint32_t pc = cpu.pc;
  uint32_t next;
  if (run_options.interpreter_only) {
    next = interp_run(pc);
  } else {
    uint32_t a = pc;
    if (HostFunction f = resolve_entry(a)) {
      next = f(a);
    } else {
      if (in_translated_range(a)) fatal_error("jump to unrecompiled code address %06x", a);
      next = interp_run(a);
    }
  }
  cpu.pc = next;
}

// The event step where a straight run has it.
void event_step() {
  State& s = state();
  if (s.mode == Mode::straight) {
    on_deadline();
    return;
  }
  s.last_yield = timebase.counter;
  if (timebase.counter < s.straight_deadline) return;
  timebase.deadline = s.straight_deadline;
  on_deadline();
  s.straight_deadline = timebase.deadline;
}

enum class Stop { returned, ended, time_limit, stalled, fatal };

struct RunGuard {
  RunGuard() {
    State& s = state();
    s.running = true;
    s.ended = false;
    s.outcome = Outcome{};
    s.yields.clear();
    s.straight_deadline = timebase.deadline;
    s.last_yield = timebase.counter;
    ++loop_depth;
  }
  ~RunGuard() {
    State& s = state();
    if (s.mode == Mode::yields) timebase.deadline = s.straight_deadline;
    s.running = false;
    --loop_depth;
  }
};

// Runs from the current PC until it is `until`, the run ends in a stand-in, the time limit
// passes or the runtime reports a fatal error.
Stop run_loop(uint32_t until, std::string* why) {
  State& s = state();
  RunGuard guard;
  const int64_t limit = timebase.counter + s.time_limit;
  int64_t seen = timebase.counter;
  uint64_t still = 0;
  try {
    while (cpu.pc != until) {
      if (timebase.counter > limit) {
        char text[160];
        std::snprintf(text, sizeof text, "the run passed its time limit of %lld units at pc %06x",
                      static_cast<long long>(s.time_limit), cpu.pc);
        *why = text;
        return Stop::time_limit;
      }
      if (s.mode == Mode::yields) force_deadline();
      dispatch();
      if (s.ended) return Stop::ended;
      if (timebase.event_flag) {
        timebase.event_flag = 0;
        ++s.yields[cpu.pc];
        event_step();
      }
      // A loop that yields without counting would never reach the limit.
      if (timebase.counter != seen) {
        seen = timebase.counter;
        still = 0;
      } else if (++still > 10000000) {
        char text[120];
        std::snprintf(text, sizeof text, "the run makes no progress in virtual time at pc %06x", cpu.pc);
        *why = text;
        return Stop::stalled;
      }
    }
  } catch (const FatalStop&) {
    *why = "the run ended in a fatal error: " + fatal_message();
    return Stop::fatal;
  }
  return Stop::returned;
}

const char* kRegisterNames[16] = {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7",
                                  "A0", "A1", "A2", "A3", "A4", "A5", "A6", "A7"};

Outcome run_call(uint32_t entry, std::initializer_list<uint32_t> args, bool may_end) {
  State& s = state();
  const uint32_t sp = cpu.a[7];
  for (auto it = args.end(); it != args.begin();) push_long(*--it);
  push_long(kReturnSentinel);
  const CpuState before = cpu;
  cpu.pc = entry;
  std::string why;
  const Stop stop = run_loop(kReturnSentinel, &why);
  Outcome out;
  const std::string who = routine_name(entry);
  if (stop == Stop::ended) {
    out = s.outcome;
    if (!may_end)
      ADD_FAILURE() << "the call of " << who << " ended in the never-returning stand-in "
                    << routine_name(out.ended_in);
    cpu.a[7] = sp;
    return out;
  }
  if (stop != Stop::returned) {
    ADD_FAILURE() << "call of " << who << ": " << why;
    cpu.a[7] = sp;
    return out;
  }
  out.returned = true;
  out.d0 = cpu.d[0];
  const uint16_t free = licence(entry);
  for (int i = 2; i < 15; ++i) {
    if (i == 8 || i == 9 || (free & (1u << i))) continue;
    const uint32_t was = i < 8 ? before.d[i] : before.a[i - 8], now = i < 8 ? cpu.d[i] : cpu.a[i - 8];
    if (now != was)
      ADD_FAILURE() << kRegisterNames[i] << " changed across the call of " << who << ": " << std::hex << was
                    << " -> " << now;
  }
  if (cpu.a[7] != before.a[7] + 4)
    ADD_FAILURE() << "A7 came back off by " << int32_t(cpu.a[7] - (before.a[7] + 4)) << " from the call of " << who;
  cpu.a[7] = sp;
  return out;
}

}  // namespace

void force_deadline() {
  State& s = state();
  const int64_t t = s.period > 0 ? s.last_yield + s.period : timebase.counter;
  timebase.deadline = t < s.straight_deadline ? t : s.straight_deadline;
}

void lower_event_deadline(int64_t t) {
  State& s = state();
  if (s.running && s.mode == Mode::yields) {
    if (t < s.straight_deadline) s.straight_deadline = t;
  } else {
    lower_deadline(t);
  }
}

}  // namespace detail

using namespace detail;

void finish() {
  State& s = state();
  init_paths();
  log_close();
  clear_disc();
  clear_events();
  s.stand_ins.clear();
  s.pending.clear();
  s.spied.clear();
  s.log.clear();
  s.display = DisplayCalls{};
  reset_test_seams();
  fatal_exit_hook = nullptr;
  run_options.save_folder = ".";
  if (!s.folder.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(s.folder, ec);
    s.folder.clear();
  }
}

void reset() {
  State& s = state();
  finish();
  harness::reset();

  // A folder of this machine's own, named after the test: two runs of one test with the same
  // TEST_TMPDIR (two ctest runs on one build tree, or a program run by hand with the tree's)
  // never share their NVRAM files.
  s.folder = make_test_folder("kit");
  run_options.save_folder = s.folder.string();
  s.log_path = (s.folder / "log.txt").string();
  log_open(s.log_path);
  LogLevel = 1;
  fatal_exit_hook = throw_fatal;
  trap0_handler = kit_trap;

  os_init();
  cdfm_init();
  reset_video_tables();
  // The pointer at rest in the centre, nothing held over from an earlier test's run.
  reset_pointer();
  ::pointer_input = ::PointerInput{};
  audio_init();
  timer_init();
  // The game's own log-once records, so that no test depends on the ones before it.
  projectiles::forget_skipped_images();

  s.mode = Mode::straight;
  s.period = 0;
  s.time_limit = seconds(20);
  s.running = false;
  s.ended = false;
  s.yields.clear();

  s.data_area = alloc_os_memory(kDataAreaSize);
  cpu.a[5] = s.data_area + kDataPointerOffset;
  cpu.a[7] = s.data_area + kDataAreaSize;
  expected_a5 = cpu.a[5];

  register_entry(kIdleRoutine, idle_routine);
  register_entry(kReturnSentinel, past_sentinel);
  install_clocks();
  install_event_source();
  install_stand_in_entries();
  install_signal_handler();
  apply_standard_layout();
  place_canned_images();
}

void set_mode(Mode m, int64_t period) {
  state().mode = m;
  state().period = period;
}
Mode mode() { return state().mode; }
void set_time_limit(int64_t units) { state().time_limit = units; }

uint32_t call(uint32_t entry, std::initializer_list<uint32_t> args) { return run_call(entry, args, false).d0; }
Outcome run(uint32_t entry, std::initializer_list<uint32_t> args) { return run_call(entry, args, true); }

bool idle_until(const std::function<bool()>& done) {
  idle_done = done;
  const Outcome out = run_call(kIdleRoutine, {}, false);
  idle_done = nullptr;
  return out.returned;
}

void idle(int64_t units) {
  const int64_t until = timebase.counter + units;
  idle_until([until] { return timebase.counter >= until; });
}

int yield_count(uint32_t address) {
  auto it = state().yields.find(address);
  return it == state().yields.end() ? 0 : it->second;
}

std::string log_text() {
  std::ifstream in(state().log_path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace kit
