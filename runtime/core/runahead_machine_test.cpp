// Run-ahead on the whole runtime: the busy-field-loop fixture module running as start-up
// runs it, with and without passes.
#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/cdrtos/drivers.h"
#include "runtime/core/cpu_state.h"
#include "runtime/core/machine_harness.h"
#include "runtime/core/machine_snapshot.h"
#include "runtime/core/run_options.h"
#include "runtime/core/runahead.h"

namespace {

namespace fs = std::filesystem;

int video_call(uint32_t fn, uint32_t d3, uint32_t d4 = 0) {
  cpu.d[2] = fn;
  cpu.d[3] = d3;
  cpu.d[4] = d4;
  return ucm_setstat(0x56);
}

struct RunAheadMachine : testing::Test {
  void SetUp() override {
    const fs::path saves = fs::path(VSK_BINARY_DIR) / "runahead-machine" /
                           testing::UnitTest::GetInstance()->current_test_info()->name();
    testing::internal::CaptureStderr();
    const bool booted = harness::boot_busy_machine(saves);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(booted);
  }
  void TearDown() override {
    free_snapshot_spares();
    harness::shut_busy_machine();
  }
};

// Run-ahead passes leave no trace in the machine: the same fields run with and without them
// end in the same state, also while tables come and go between the passes (the next pass's
// capture then cannot reuse all of the last pass's buffers).
TEST_F(RunAheadMachine, PassesLeaveTheMachineAsARunWithoutThem) {
  auto run = [] {
    harness::run_fields(8);
    ASSERT_EQ(video_call(0, 1, 9), 0);
    const uint32_t id = cpu.d[0];
    harness::run_fields(4);
    ASSERT_EQ(video_call(5, id), 0);
    ASSERT_EQ(video_call(0, 1, 12), 0);
    harness::run_fields(4);
  };
  Snapshot* start = take_snapshot();
  ASSERT_NE(start, nullptr);
  run();
  const harness::MachineState without = harness::machine_state();
  ASSERT_EQ(restore_snapshot(start), 0);
  free_snapshot(start);
  run_options.runahead = true;
  const uint64_t passes = runahead_pass_count;
  run();
  run_options.runahead = false;
  EXPECT_GT(runahead_pass_count - passes, 8u);
  EXPECT_EQ(harness::first_difference(without, harness::machine_state()), "");
}

}  // namespace
