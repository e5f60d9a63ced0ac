// Run-ahead on the whole runtime: the busy-field-loop fixture module running as start-up
// runs it, with and without passes.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>

#include "runtime/cdrtos/drivers.h"
#include "runtime/core/cpu_state.h"
#include "runtime/core/host_port.h"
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

// A window's view of the run, as the host shell gives it: every live field's picture is
// made unless the last pass has shown it, and the window keeps the last picture shown.
struct Window {
  static inline void (*count)(const uint32_t*, int, int);
  static inline std::vector<uint32_t> on_show;
  static inline std::vector<uint64_t> after_field;  // a hash of the picture on show
  static inline int made;                            // live fields that made their picture
  static bool wanted() { return !runahead_showed_coming_field(); }
  static void present(const uint32_t* pixels, int width, int height) {
    if (pixels) on_show.assign(pixels, pixels + size_t(width) * size_t(height));
    if (!runahead_frame.presenting) {
      uint64_t h = 1469598103934665603ull;
      for (uint32_t p : on_show) h = (h ^ p) * 1099511628211ull;
      after_field.push_back(h);
      made += pixels != nullptr;
    }
    count(pixels, width, height);
  }
};

// With run-ahead a window shows after each field the picture it shows without. This disc's
// program sleeps before every field's end, so each field's picture is its pass's, run as the
// program began to sleep; no event step runs a pass of its own. Run-ahead switched off for a
// few fields in between (as F6 does) leaves those fields to make their own pictures, and
// switched on again the passes go on from the next sleep.
TEST_F(RunAheadMachine, AWindowShowsEveryFieldsPicture) {
  Window::count = host_port.present_frame;
  host_port.present_frame = Window::present;
  host_port.picture_wanted = Window::wanted;
  auto run = [](bool runahead) {
    Window::on_show.assign(size_t(768) * 240, 0);
    Window::after_field.clear();
    Window::made = 0;
    runahead_frame.shown_for = -1;  // an earlier test's last pass
    run_options.runahead = runahead;
    harness::run_fields(40);
    run_options.runahead = false;
    harness::run_fields(5);
    run_options.runahead = runahead;
    harness::run_fields(45);
    run_options.runahead = false;
    return Window::after_field;
  };
  Snapshot* start = take_snapshot();
  ASSERT_NE(start, nullptr);
  const std::vector<uint64_t> without = run(false);
  EXPECT_EQ(Window::made, 90);
  ASSERT_EQ(restore_snapshot(start), 0);
  free_snapshot(start);
  const uint64_t passes = runahead_pass_count;
  const std::vector<uint64_t> with = run(true);
  EXPECT_EQ(runahead_pass_count - passes, 85u);  // one per field, none while switched off
  EXPECT_EQ(Window::made, 5);                    // the fields switched off
  ASSERT_EQ(with.size(), without.size());
  for (size_t i = 0; i < with.size(); ++i) EXPECT_EQ(with[i], without[i]) << "after field " << i;
  EXPECT_GT(std::set<uint64_t>(without.begin(), without.end()).size(), 40u);  // the picture moves
}

}  // namespace
