#include "host/savestate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "host/shell_port.h"
#include "host/wave_out.h"
#include "runtime/core/cpu_state.h"
#include "runtime/core/host_switches.h"
#include "runtime/core/memory.h"
#include "runtime/core/routine_harness.h"
#include "runtime/core/run_options.h"
#include "runtime/core/test_seams.h"
#include "runtime/core/time_base.h"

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
  // Eleven steps from slot 0 wrap once past slot 9: 11 % 10 = 1.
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
  // With every video allocation refused the capture returns null, and save_state_slot gives -1
  // before it frees the old snapshot. The real allocator goes back before the load, which takes a
  // snapshot of its own first.
  video_alloc = [](size_t) -> void* { return nullptr; };
  EXPECT_EQ(save_state_slot(2), -1);
  video_alloc = std::malloc;
  ASSERT_EQ(load_state_slot(2), 0);
  EXPECT_EQ(cpu.d[1], 2u);
}

int device_resets;
const WaveDevice counting_device = {
    [](int) { return true; }, [](int) { return true; }, [](int, const uint8_t*, int) {}, [] { ++device_resets; }};

// Sound queued before a load stops at once: through the shell's port, the restore resets the
// sound output.
TEST_F(SaveStates, LoadRestartsTheSoundOutput) {
  install_shell_port();
  run_options.headless = false;
  wave_use_device(&counting_device);
  wave_open(44100);
  run_options.headless = true;
  // Zeroed after the open, so that only resets made by the save and the load count.
  device_resets = 0;
  ASSERT_EQ(save_state_slot(0), 0);
  // Set after the save, so the zeros expected below can only come from the load.
  wave_output.current = 5;
  wave_output.fill = 100;
  ASSERT_EQ(load_state_slot(0), 0);
  EXPECT_EQ(device_resets, 1);
  EXPECT_EQ(wave_output.current, 0);
  EXPECT_EQ(wave_output.fill, 0);
  wave_use_device(nullptr);
  reset_host_port();
}

}  // namespace
