// Fields whose picture nobody wants, on the whole runtime: the busy-field-loop fixture module
// (both planes moving, two sound maps playing in turn) run with its pictures skipped and then
// shown ends in the machine a run that showed every field ends in, a state saved while they
// were skipped included.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "runtime/core/host_port.h"
#include "runtime/core/machine_harness.h"
#include "runtime/core/machine_snapshot.h"
#include "runtime/media/video_state.h"

namespace {

namespace fs = std::filesystem;

bool wanted;

struct PictureSkip : testing::Test {
  Snapshot* start = nullptr;
  void SetUp() override {
    const fs::path saves = fs::path(VSK_BINARY_DIR) / "picture-skip" /
                           testing::UnitTest::GetInstance()->current_test_info()->name();
    testing::internal::CaptureStderr();
    const bool booted = harness::boot_busy_machine(saves);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(booted);
    host_port.picture_wanted = [] { return wanted; };
    start = take_snapshot();
    ASSERT_NE(start, nullptr);
  }
  void TearDown() override {
    free_snapshot(start);
    free_snapshot_spares();
    harness::shut_busy_machine();
  }
  // Fields with the picture wanted or not; the log lines they write.
  static std::string run(int fields, bool want) {
    wanted = want;
    testing::internal::CaptureStderr();
    harness::run_fields(fields);
    return testing::internal::GetCapturedStderr();
  }
};

TEST_F(PictureSkip, SkippedFieldsThenAShownOneEndAsEveryFieldShown) {
  std::string shown_log = run(300, true);
  const uint32_t shown_a = video.plane[0].address, shown_b = video.plane[1].address;
  shown_log += run(1, true);
  const harness::MachineState shown = harness::machine_state();

  ASSERT_EQ(restore_snapshot(start), 0);
  std::string skipped_log = run(300, false);
  // The planes' addresses moved on as decoding moves them, line by line.
  EXPECT_EQ(video.plane[0].address, shown_a);
  EXPECT_EQ(video.plane[1].address, shown_b);
  skipped_log += run(1, true);
  // The frame, the line buffers, the sound and everything else.
  EXPECT_EQ(harness::first_difference(shown, harness::machine_state()), "");
  EXPECT_EQ(skipped_log, shown_log);

  // A state saved among skipped fields and loaded again goes on to the same fields.
  ASSERT_EQ(restore_snapshot(start), 0);
  run(150, false);
  Snapshot* saved = take_snapshot();
  ASSERT_NE(saved, nullptr);
  run(40, false);
  ASSERT_EQ(restore_snapshot(saved), 0);
  free_snapshot(saved);
  run(150, true);
  run(1, true);
  EXPECT_EQ(harness::first_difference(shown, harness::machine_state()), "");
}

}  // namespace
