// The test machine: a fresh emulated machine set up as the game's process finds it after its
// start-up, and calls into it that check what every routine must keep.
//
// kit::reset() starts from harness::reset and then sets up, in this order:
//   - a save folder and log of the machine's own (kit::log_text() reads the log): a new folder
//     under TempDir() at every reset, named after the test and unique to it, removed by finish;
//   - the OS tables, the CD file manager, the pointer (at rest in the centre, no button) and
//     the audio driver, as at start-up;
//   - the time base with its real periods (a field every 66,666 units, a sector every
//     53,333), the field clock on and the frame clock off;
//   - the game's log-once records forgotten (the skipped projectile images);
//   - the game's data area: A5 and expected_a5 at its middle, A7 at its top;
//   - process 1 current with the library's intercept in place: routine signal_trampoline,
//     data A5, and lib_signal_handler = signal_handler (0x101CDA). When no routine is
//     registered at 0x101CDA the kit stands in for it (see signals below); when one is, the
//     kit writes the handler's six-word switch table at 0x101D04;
//   - the standard layout of the display set-up (kit/layout.h);
//   - the canned image routines (kit/images.h);
//   - no stand-ins, an empty call log, no scripts, straight mode.
// Everything a test adds (stand-ins, scripts, the scripted disc) ends with the next reset.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/core/time_base.h"

namespace kit {

void reset();
// The end of a test: closes the paths and the log, removes the test's folder and puts the
// runtime's seams back. kit::Test calls it; a second reset calls it first.
void finish();

// A gtest fixture whose every test starts on a fresh kit machine.
class Test : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { finish(); }
};

// ---- running ----------------------------------------------------------------------------------

// Straight: the scheduler runs as in a real run, so a routine yields only when an event is
// due. Yields: every back-edge yields (in interpreted code too) and every stand-in yields
// once before it answers; with a period, back-edges yield once that many units have passed
// since the last yield. Either way the event step runs only once the next event's time has
// come, so both ways see every event and signal at the same instruction.
enum class Mode { straight, yields };
void set_mode(Mode mode, int64_t period = 0);
Mode mode();

constexpr int64_t seconds(int64_t s) { return s * kUnitsPerSecond; }
// A run that passes this much virtual time fails the test (default: 20 seconds). Virtual
// time, not a cycle count: long waits with yields still finish.
void set_time_limit(int64_t units);

// How a run ended.
struct Outcome {
  bool returned = false;    // the routine returned to the sentinel
  uint32_t d0 = 0;          // D0 as it returned
  bool ended = false;       // a never-returning stand-in ended the run
  uint32_t ended_in = 0;    // that stand-in's address
  std::vector<uint32_t> end_args;  // its stack arguments: the run's recorded outcome
};

// Enters `entry` as a call with the arguments pushed last first and a sentinel return address,
// runs the kit's dispatch loop until the routine returns there, removes the arguments and
// gives D0. It fails the test when D2-D7 or A2-A6 come back changed or A7 does not come back
// where it was (naming the register), when the time limit passes, when the run ends in a
// fatal error of the runtime (such as "call to unrecompiled code address"), or when it ends in
// a never-returning stand-in. The routines that change a register on purpose are let off for
// it, as kLicences in machine_harness.cpp lists them: the save-file library, the symbol
// packing, split_params, move_bytes and nvr_free_space for D2, the two list cores for the
// registers they hand back.
uint32_t call(uint32_t entry, std::initializer_list<uint32_t> args = {});
// The same, for a run that may end in a never-returning stand-in (quit_game, os9_exit).
Outcome run(uint32_t entry, std::initializer_list<uint32_t> args = {});

// The machine runs idle (a loop of the kit's own that yields like any loop) for `units`, or
// until `done` holds; events, signals and the handler run meanwhile. False when the time
// limit passed first.
void idle(int64_t units);
bool idle_until(const std::function<bool()>& done);

// Yields of the last run that resumed at `address` (a loop head or a stand-in's entry).
int yield_count(uint32_t address);

// ---- signals and clocks -----------------------------------------------------------------------

// Queues `code` for the game's process now, through the runtime's queue; it is delivered at the
// next event step, through signal_trampoline to the handler at lib_signal_handler.
void signal(uint32_t code);

// The field clock queues signal 500 once per field, as the armed display line signal does in a
// real run. On after reset.
void field_clock(bool on);
// The frame clock: a cyclic alarm that sends 505 every 16/256 s, for routines that wait on
// frame_flag without creating the alarm themselves. Off after reset.
void frame_clock(bool on);
// The virtual time of field tick n (n >= 1), and the fields ticked so far.
constexpr int64_t field_time(int64_t n) { return n * kFieldPeriod; }
int64_t fields();

// The test's log (the runtime's log lines since reset).
std::string log_text();

}  // namespace kit
