#include "host/savestate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/runahead.h"
#include "host/wave_out.h"
#include "runtime/cdrtos/process.h"
#include "runtime/cdrtos/syscall.h"
#include "runtime/core/routine.h"
#include "runtime/core/routine_harness.h"
#include "runtime/core/run_options.h"
#include "runtime/media/video_state.h"

namespace {

struct SaveStates : testing::Test {
  void SetUp() override {
    harness::reset();
    clear_state_slots();
    set_invincible(0);
  }
  void TearDown() override { clear_state_slots(); }
};

TEST_F(SaveStates, SaveThenLoadGivesBackTheSavedState) {
  cpu.d[3] = 0x1234;
  write32(0x4000, 0xCAFEF00D);
  timebase.counter = 777;
  set_invincible(1);
  ASSERT_EQ(save_state_slot(0), 0);

  cpu.d[3] = 0;
  write32(0x4000, 0);
  timebase.counter = 999;
  set_invincible(0);
  ASSERT_EQ(load_state_slot(0), 0);
  EXPECT_EQ(cpu.d[3], 0x1234u);
  EXPECT_EQ(read32(0x4000), 0xCAFEF00Du);
  EXPECT_EQ(timebase.counter, 777);
  EXPECT_EQ(get_invincible(), 1);
  // The slot keeps its snapshot: it loads again.
  write32(0x4000, 1);
  ASSERT_EQ(load_state_slot(0), 0);
  EXPECT_EQ(read32(0x4000), 0xCAFEF00Du);
}

TEST_F(SaveStates, SlotNumbersAndEmptySlots) {
  cpu.d[0] = 5;
  EXPECT_EQ(load_state_slot(3), -1);
  EXPECT_EQ(cpu.d[0], 5u);
  EXPECT_EQ(save_state_slot(-1), -1);
  EXPECT_EQ(save_state_slot(10), -1);
  EXPECT_EQ(load_state_slot(10), -1);
  EXPECT_EQ(current_state_slot(), 0);
  for (int i = 0; i < 11; ++i) next_state_slot();
  EXPECT_EQ(current_state_slot(), 1);
}

TEST_F(SaveStates, SavingTwiceKeepsTheNewer) {
  cpu.d[1] = 1;
  ASSERT_EQ(save_state_slot(2), 0);
  cpu.d[1] = 2;
  ASSERT_EQ(save_state_slot(2), 0);
  cpu.d[1] = 3;
  ASSERT_EQ(load_state_slot(2), 0);
  EXPECT_EQ(cpu.d[1], 2u);
  // A save that cannot capture leaves the slot's snapshot in place.
  cpu.d[1] = 4;
  video_alloc = [](size_t) -> void* { return nullptr; };
  EXPECT_EQ(save_state_slot(2), -1);
  video_alloc = std::malloc;
  ASSERT_EQ(load_state_slot(2), 0);
  EXPECT_EQ(cpu.d[1], 2u);
}

// ---- run-ahead --------------------------------------------------------------------------

uint32_t frame_pixels[768 * 240];

// A field tick double: draws the counter into the frame, and inside a pass keeps the frame
// and ends the pass as the real field tick does.
void test_field_tick() {
  frame_pixels[0] = uint32_t(timebase.counter);
  if (in_runahead_pass()) {
    capture_runahead_frame(frame_pixels, 768, 240);
    runahead_stop_flag = 1;
  }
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

TEST_F(SaveStates, RunAheadPassLeavesTheStateAsItWasAndKeepsTheNextField) {
  timer_init();
  scheduler_hooks.field_tick = test_field_tick;
  run_options.runahead = true;
  cpu.pc = test_spin_start;
  // Run until the first event step (the first sector at 53,333).
  ++loop_depth;
  static volatile int never = 0;
  while (timebase.counter < 53333) run_loop_cycle(&never);
  --loop_depth;
  // That event step ran a pass: the live state is back at the sector, and the pass's frame
  // is the field at 66,666.
  EXPECT_EQ(timebase.counter, 53333);
  EXPECT_EQ(read32(0x5000), 53333u);
  EXPECT_EQ(in_runahead_pass(), 0);
  EXPECT_EQ(runahead_frame.captured, 1);
  EXPECT_EQ(runahead_frame.pixels[0], 66666u);
  EXPECT_EQ(runahead_stop_flag, 0);  // a sleep after the pass must not take it for a pass end
  run_options.runahead = false;
}

}  // namespace

namespace {

TEST_F(SaveStates, RunAheadSnapshotRestoresEveryWrittenByte) {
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
  ASSERT_EQ(save_state_slot(0), 0);
  write32(0x9000, 5);
  ASSERT_EQ(load_state_slot(0), 0);
  write32(0xA000, 6);
  std::vector<uint8_t> now(emu_memory, emu_memory + kMemorySize);
  Snapshot* s = take_runahead_snapshot();
  write32(0xA000, 7);
  write32(0x9000, 8);
  ASSERT_EQ(restore_snapshot(s), 0);
  free_snapshot(s);
  EXPECT_EQ(0, memcmp(now.data(), emu_memory, kMemorySize));
}

}  // namespace

namespace {

// A sleep without a time limit inside a run-ahead pass comes back once the pass has its frame.
TEST_F(SaveStates, SleepInsideAPassReturnsWithThePassFrame) {
  process_init();
  timer_init();
  scheduler_hooks.field_tick = test_field_tick;
  set_runahead_pass(1);
  runahead_stop_flag = 0;
  cpu.d[0] = 0;  // sleep until a signal, and none will come
  EXPECT_EQ(os9_syscall(0x0A, 0x3000), 0x3000u);
  EXPECT_EQ(runahead_stop_flag, 1);
  EXPECT_EQ(runahead_frame.captured, 1);
  set_runahead_pass(0);
}

}  // namespace

namespace {

int outer_batches;  // sector and field events seen outside passes
void count_sector() {
  if (!in_runahead_pass()) ++outer_batches;
}
void count_field() {
  if (!in_runahead_pass()) ++outer_batches;
  test_field_tick();
}

// Runs the spinning routine at the given loop depth until the counter reaches `until`.
void spin_until(int64_t until, int depth) {
  static volatile int never = 0;
  loop_depth += depth;
  while (timebase.counter < until) run_loop_cycle(&never);
  loop_depth -= depth;
}

TEST_F(SaveStates, OnePassPerOutermostEventBatchAndNoneDeeper) {
  timer_init();
  scheduler_hooks.play_next_sector = count_sector;
  scheduler_hooks.field_tick = count_field;
  run_options.runahead = true;
  cpu.pc = test_spin_start;
  // No sector and field fall on the same unit here: each event is a batch. Up to field 15:
  outer_batches = 0;
  const uint64_t passes = runahead_pass_count;
  spin_until(15 * 66666, 1);
  EXPECT_EQ(outer_batches, 18 + 15);
  EXPECT_EQ(runahead_pass_count - passes, uint64_t(outer_batches));
  // A nested loop (a child process inside F$Wait) handles its events without passes.
  outer_batches = 0;
  spin_until(30 * 66666, 2);
  EXPECT_EQ(outer_batches, 19 + 15);
  EXPECT_EQ(runahead_pass_count - passes, 33u);
  run_options.runahead = false;
}

void* no_memory(size_t) { return nullptr; }

TEST_F(SaveStates, FailedCaptureSwitchesRunAheadOff) {
  timer_init();
  scheduler_hooks.field_tick = test_field_tick;
  run_options.runahead = true;
  cpu.pc = test_spin_start;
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

namespace {

int device_resets;
const WaveDevice counting_device = {
    [](int) { return true; }, [](int) { return true; }, [](int, const uint8_t*, int) {}, [] { ++device_resets; }};

// Sound queued before a load stops at once; the restore after a pass leaves the output alone.
TEST_F(SaveStates, LoadRestartsTheSoundOutputAndAPassRestoreDoesNot) {
  run_options.headless = false;
  wave_use_device(&counting_device);
  wave_open(44100);
  run_options.headless = true;
  device_resets = 0;
  ASSERT_EQ(save_state_slot(0), 0);
  wave_output.current = 5;
  wave_output.fill = 100;
  ASSERT_EQ(load_state_slot(0), 0);
  EXPECT_EQ(device_resets, 1);
  EXPECT_EQ(wave_output.current, 0);
  EXPECT_EQ(wave_output.fill, 0);

  wave_output.current = 3;
  Snapshot* s = take_runahead_snapshot();
  ASSERT_NE(s, nullptr);
  set_runahead_pass(1);
  EXPECT_EQ(restore_snapshot(s), 0);
  set_runahead_pass(0);
  free_snapshot(s);
  EXPECT_EQ(device_resets, 1);
  EXPECT_EQ(wave_output.current, 3);
  wave_use_device(nullptr);
}

}  // namespace
