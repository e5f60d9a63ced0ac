// Whole-machine snapshots and the run-ahead pass on a bare runtime: a spinning routine, a
// field tick stand-in and a recording host port.
#include "runtime/core/machine_snapshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/cdrtos/process.h"
#include "runtime/cdrtos/syscall.h"
#include "runtime/core/host_port.h"
#include "runtime/core/host_switches.h"
#include "runtime/core/routine.h"
#include "runtime/core/routine_harness.h"
#include "runtime/core/run_options.h"
#include "runtime/core/runahead.h"
#include "runtime/core/test_seams.h"

namespace {

// What the host port saw.
struct PortLog {
  int polls, presents, submits, resets, steps;
  int32_t block;  // the host's snapshot block: one number
};
PortLog seen;

HostPort recording_port() {
  HostPort p = silent_host_port();
  p.poll_input = [] { ++seen.polls; };
  p.present_frame = [](const uint32_t*, int, int) { ++seen.presents; };
  p.sound_submit = [](const int16_t*, int) { ++seen.submits; };
  p.sound_reset = [] { ++seen.resets; };
  // As the host shell does: a pass after each event step of the outermost loop.
  p.after_event_step = [](bool outermost) {
    ++seen.steps;
    if (outermost) run_ahead_pass();
  };
  p.snapshot_block_size = [] { return sizeof seen.block; };
  p.save_snapshot_block = [](void* out) { std::memcpy(out, &seen.block, sizeof seen.block); };
  p.load_snapshot_block = [](const void* in) { std::memcpy(&seen.block, in, sizeof seen.block); };
  return p;
}

uint32_t frame_pixels[768 * 240];

// A field tick stand-in: draws the counter into the frame, asks for input and hands the frame
// and a field's sound to the host port, as the real field tick and audio output do.
void test_field_tick() {
  host_port.poll_input();
  frame_pixels[0] = uint32_t(timebase.counter);
  host_port.present_frame(frame_pixels, 768, 240);
  const int16_t sound[2] = {1, 2};
  host_port.sound_submit(sound, 1);
}

DECLARE_ROUTINE(test_spin, 0xF0700);
ROUTINE(test_spin, 0xF0700, 0xF0704) {
  BEGIN(test_spin)
  LABEL(0xF0702)
    COUNT(1);
    cpu.d[0] += 1;
    write32(0x5000, cpu.d[0]);
    BACK_EDGE(0xF0702);
  END
}
REGISTER_ROUTINE(test_spin, 0xF0702);

// Runs the spinning routine at the given loop depth until the counter reaches `until`.
void spin_until(int64_t until, int depth) {
  static volatile int never = 0;
  loop_depth += depth;
  while (timebase.counter < until) run_loop_cycle(&never);
  loop_depth -= depth;
}

struct MachineSnapshot : testing::Test {
  void SetUp() override {
    harness::reset();
    set_invincible(0);
    seen = PortLog{};
    host_port = recording_port();
    timer_init();
    scheduler_hooks.field_tick = test_field_tick;
    cpu.pc = test_spin_start;
  }
  void TearDown() override {
    set_runahead_pass(0);
    free_snapshot_spares();
    reset_host_port();
    reset_test_seams();
    run_options.runahead = false;
  }
};

TEST_F(MachineSnapshot, RestoreGivesBackTheMachineAndTheHostBlock) {
  cpu.d[3] = 0x1234;
  write32(0x4000, 0xCAFEF00D);
  timebase.counter = 777;
  set_invincible(1);
  seen.block = 41;
  Snapshot* s = take_snapshot();
  ASSERT_NE(s, nullptr);

  cpu.d[3] = 0;
  write32(0x4000, 0);
  timebase.counter = 999;
  set_invincible(0);
  seen.block = 0;
  ASSERT_EQ(restore_snapshot(s), 0);
  EXPECT_EQ(cpu.d[3], 0x1234u);
  EXPECT_EQ(read32(0x4000), 0xCAFEF00Du);
  EXPECT_EQ(timebase.counter, 777);
  EXPECT_EQ(get_invincible(), 1);
  EXPECT_EQ(seen.block, 41);
  EXPECT_EQ(seen.resets, 1);  // sound queued before the restore stops at once
  // The snapshot is not used up: it restores again.
  write32(0x4000, 1);
  ASSERT_EQ(restore_snapshot(s), 0);
  EXPECT_EQ(read32(0x4000), 0xCAFEF00Du);
  free_snapshot(s);
  free_snapshot(nullptr);
  EXPECT_EQ(restore_snapshot(nullptr), -1);
}

TEST_F(MachineSnapshot, RunAheadSnapshotRestoresEveryWrittenByte) {
  for (uint32_t a = 0; a < 0x20000; a += 4) write32(a, a * 2654435761u);
  std::vector<uint8_t> before(emu_memory, emu_memory + kMemorySize);
  // Twice: the second pass starts from a shadow that is already in sync.
  for (int round = 0; round < 2; ++round) {
    Snapshot* s = take_runahead_snapshot();
    ASSERT_NE(s, nullptr);
    write8(0x0FFF, 1);
    write16(0x1FFF, 0xFFFF);        // across a page edge
    write32(0x2FFE, 0xFFFFFFFF);    // across a page edge
    write32(0xFFFFFE, 0x12345678);  // into the spare bytes
    const uint8_t junk[10] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    mem_copy_in(0xFFFFFB, junk, 10);  // wraps to 0
    mem_fill(0x50000, 7, 0x3000);
    mem_move(0x70000, 0x50000, 0x2000);
    ASSERT_EQ(restore_snapshot(s), 0);
    free_snapshot(s);
    EXPECT_EQ(0, memcmp(before.data(), emu_memory, kMemorySize)) << "round " << round;
  }
  // A full restore in between leaves the shadow behind; the next pass must still be exact.
  Snapshot* full = take_snapshot();
  write32(0x9000, 5);
  ASSERT_EQ(restore_snapshot(full), 0);
  free_snapshot(full);
  write32(0xA000, 6);
  std::vector<uint8_t> now(emu_memory, emu_memory + kMemorySize);
  Snapshot* s = take_runahead_snapshot();
  write32(0xA000, 7);
  write32(0x9000, 8);
  ASSERT_EQ(restore_snapshot(s), 0);
  free_snapshot(s);
  EXPECT_EQ(0, memcmp(now.data(), emu_memory, kMemorySize));
}

// A pass runs under its own port: no input, no sound, no after-steps, the frame kept instead
// of presented, and the restore leaves the sound output alone. Afterwards the host's port is
// back and the kept frame is the next field's.
TEST_F(MachineSnapshot, PassLeavesTheStateAsItWasAndKeepsTheNextField) {
  run_options.runahead = true;
  run_options.headless = false;  // the kept frame is shown
  seen.block = 5;
  spin_until(53333, 1);  // to the first event step (the first sector at 53,333)
  EXPECT_EQ(timebase.counter, 53333);
  EXPECT_EQ(read32(0x5000), 53333u);
  EXPECT_EQ(in_runahead_pass(), 0);
  EXPECT_EQ(runahead_frame.captured, 1);
  EXPECT_EQ(runahead_frame.pixels[0], 66666u);
  EXPECT_EQ(runahead_stop_flag, 0);  // a sleep after the pass must not take it for a pass end
  EXPECT_EQ(seen.polls, 0);
  EXPECT_EQ(seen.submits, 0);
  EXPECT_EQ(seen.resets, 0);
  EXPECT_EQ(seen.steps, 1);     // the live step only
  EXPECT_EQ(seen.presents, 1);  // the kept frame, through the host's own present
  EXPECT_EQ(seen.block, 5);
  // The live field then reaches the host as usual.
  spin_until(66667, 1);
  EXPECT_EQ(seen.polls, 1);
  EXPECT_EQ(seen.submits, 1);
}

// A sleep inside a pass ends the pass at its frame, timed or not: what the program does after
// the sleep lies past that field. Outside a pass the same timed sleep returns when it is over.
TEST_F(MachineSnapshot, SleepInsideAPassEndsThePassAtItsFrame) {
  process_init();
  for (uint32_t ticks : {0u, 1000u}) {
    SCOPED_TRACE(ticks);
    timer_init();
    timebase.counter = 0;
    set_runahead_pass(1);
    runahead_stop_flag = 0;
    cpu.d[0] = ticks;
    const uint32_t next = os9_syscall(0x0A, 0x3000);
    const int32_t stopped = runahead_stop_flag, captured = runahead_frame.captured;
    set_runahead_pass(0);
    runahead_stop_flag = 0;
    EXPECT_EQ(next, kPassEndPc);
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(captured, 1);
    EXPECT_EQ(timebase.counter, kFieldPeriod);
  }
  timer_init();
  timebase.counter = 0;
  cpu.d[0] = 10;  // 10 ticks: 400,000 units, six fields
  EXPECT_EQ(os9_syscall(0x0A, 0x3000), 0x3000u);
  EXPECT_GE(timebase.counter, 400000);
  EXPECT_EQ(seen.presents, 6);
}

// The top-level process beginning to sleep runs the pass from there: the pass sleeps, and
// woken before the field's end it runs the program on to it. Once the process has slept
// before two fields' ends in a row, the next field's event steps leave its pass to a sleep;
// when none comes, that field makes its own picture and the next one's steps pass again.
// Here each field's end signals the process, whose intercept routine is the spin.
TEST_F(MachineSnapshot, APassFromASleepAndTheStepsThatWaitForIt) {
  host_port.before_sleep = run_ahead_pass_in_sleep;
  process_init();
  process_table[0].intercept_routine = test_spin_start;
  scheduler_hooks.field_tick = [] {
    test_field_tick();
    queue_signal(1, 0x40);
  };
  run_options.runahead = true;
  run_options.headless = false;
  const uint64_t passes = runahead_pass_count;
  auto sleep = [](uint32_t ticks, uint32_t wake_at) {
    cpu.d[0] = ticks;
    ++loop_depth;
    const uint32_t next = os9_syscall(0x0A, wake_at);
    --loop_depth;
    return next;
  };
  // Untimed: the pass sleeps to the field's end, as the live sleep then does.
  EXPECT_EQ(sleep(0, 0x3000), test_spin_start);
  EXPECT_EQ(timebase.counter, 66666);
  EXPECT_EQ(runahead_pass_count - passes, 1u);
  EXPECT_EQ(runahead_frame.pixels[0], 66666u);
  EXPECT_EQ(seen.presents, 2);  // the kept frame, then the live field's
  EXPECT_EQ(seen.polls, 1);     // the live field's only
  // One tick: the pass wakes with sector 2 (106,666) and spins on to the field's end; the
  // live sleep wakes there too, with the spin's memory as it was.
  write32(0x5000, 7);
  EXPECT_EQ(sleep(1, test_spin_start), test_spin_start);
  EXPECT_EQ(timebase.counter, 106666);
  EXPECT_EQ(read32(0x5000), 7u);
  EXPECT_EQ(runahead_pass_count - passes, 2u);
  EXPECT_EQ(runahead_frame.pixels[0], 133332u);
  // Slept before the ends at 66,666 and 133,332: the batches of that field's end and of
  // sector 3 (159,999) run no pass. No sleep comes, so the field at 199,998 makes its own
  // picture, and the batch after it passes again.
  cpu.pc = test_spin_start;
  spin_until(159999, 1);
  EXPECT_EQ(runahead_pass_count - passes, 2u);
  const int presents = seen.presents;
  spin_until(199998, 1);
  EXPECT_EQ(seen.presents, presents + 2);  // the field's own picture, then the pass's
  EXPECT_EQ(runahead_pass_count - passes, 3u);
  EXPECT_EQ(runahead_frame.pixels[0], 266664u);
}

int outer_batches;  // sector and field events seen outside passes
void count_sector() {
  if (!in_runahead_pass()) ++outer_batches;
}
void count_field() {
  if (!in_runahead_pass()) ++outer_batches;
  test_field_tick();
}

// A pass runs at the first outermost event batch before each field; the field's later batches
// find its picture on show (the machine has only gone on along the path the pass ran), unless
// something from outside has changed the machine since.
TEST_F(MachineSnapshot, OnePassPerFieldAtItsFirstOutermostBatchAndNoneDeeper) {
  scheduler_hooks.play_next_sector = count_sector;
  scheduler_hooks.field_tick = count_field;
  run_options.runahead = true;
  // No sector and field fall on the same unit here: each event is a batch. Up to field 15,
  // whose batch runs the pass for field 16:
  outer_batches = 0;
  const uint64_t passes = runahead_pass_count;
  spin_until(15 * 66666, 1);
  EXPECT_EQ(outer_batches, 18 + 15);
  EXPECT_EQ(runahead_pass_count - passes, 16u);
  // A nested loop (a child process inside F$Wait) handles its events without passes.
  outer_batches = 0;
  spin_until(30 * 66666, 2);
  EXPECT_EQ(outer_batches, 19 + 15);
  EXPECT_EQ(runahead_pass_count - passes, 16u);
  // Sector 38 runs the pass for field 31, field 31's batch the one for field 32; sector 39,
  // before field 32, runs none, unless the machine was changed from outside.
  spin_until(31 * 66666, 1);
  EXPECT_EQ(runahead_pass_count - passes, 18u);
  spin_until(39 * 53333, 1);
  EXPECT_EQ(runahead_pass_count - passes, 18u);
  spin_until(32 * 66666, 1);
  EXPECT_EQ(runahead_pass_count - passes, 19u);
  runahead_machine_changed();
  spin_until(40 * 53333, 1);  // sector 40, before field 33
  EXPECT_EQ(runahead_pass_count - passes, 20u);
}

void* no_memory(size_t) { return nullptr; }

TEST_F(MachineSnapshot, FailedCaptureSwitchesRunAheadOff) {
  run_options.runahead = true;
  const uint64_t passes = runahead_pass_count;
  video_alloc = no_memory;  // the video part cannot be captured
  testing::internal::CaptureStderr();
  spin_until(60000, 1);  // the first sector's batch
  std::string log = testing::internal::GetCapturedStderr();
  video_alloc = std::malloc;
  EXPECT_FALSE(run_options.runahead);
  EXPECT_EQ(runahead_pass_count, passes);
  EXPECT_NE(log.find("run-ahead disabled: could not allocate a runtime snapshot"), std::string::npos) << log;
  // It stays off: the next batches run no pass.
  spin_until(200000, 1);
  EXPECT_EQ(runahead_pass_count, passes);
}

}  // namespace
