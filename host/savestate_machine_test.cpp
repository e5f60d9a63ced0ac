// Save states on the whole runtime: the busy-field-loop fixture module running as start-up
// runs it (both planes moving, two sound maps playing in turn, an NVRAM file it appends to),
// saved, changed and loaded through the hotkey actions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/display_settings.h"
#include "host/hotkeys.h"
#include "host/savestate.h"
#include "runtime/cdrtos/drivers.h"
#include "runtime/cdrtos/paths.h"
#include "runtime/core/cpu_state.h"
#include "runtime/core/host_switches.h"
#include "runtime/core/machine_harness.h"
#include "runtime/core/test_seams.h"
#include "runtime/media/audio_state.h"
#include "runtime/media/video_state.h"

namespace fs = std::filesystem;
using harness::first_difference;
using harness::machine_state;
using harness::MachineState;
using harness::run_fields;

namespace {

int video_call(uint32_t fn, uint32_t d3, uint32_t d4 = 0) {
  cpu.d[2] = fn;
  cpu.d[3] = d3;
  cpu.d[4] = d4;
  return ucm_setstat(0x56);
}

std::string hotkey(int32_t action) {
  queue_hotkey_action(action);
  testing::internal::CaptureStderr();
  run_hotkey_actions();
  testing::internal::GetCapturedStderr();
  return StatusText;
}

struct BusyMachine : testing::Test {
  fs::path saves;

  void SetUp() override {
    // A folder per test: CTest runs the tests side by side.
    saves = fs::path(VSK_BINARY_DIR) / "savestate-machine" /
            testing::UnitTest::GetInstance()->current_test_info()->name();
    clear_state_slots();
    clear_hotkey_queue();
    set_invincible(0);
    testing::internal::CaptureStderr();
    const bool booted = harness::boot_busy_machine(saves);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(booted);
  }
  void TearDown() override {
    clear_state_slots();
    clear_hotkey_queue();
    harness::shut_busy_machine();
  }
};

TEST_F(BusyMachine, SaveAndLoadWithNothingChangedGiveBackTheSameMachine) {
  ASSERT_TRUE(playing_voice.active);  // the state is a busy one
  ASSERT_NE(path_table[5].host_file, nullptr);
  const MachineState saved = machine_state();
  EXPECT_EQ(hotkey(kActionSaveSlot), "Snapshot 1 saved");
  EXPECT_EQ(first_difference(saved, machine_state()), "") << "saving changed the machine";
  EXPECT_EQ(hotkey(kActionLoadSlot), "Snapshot 1 restored");
  EXPECT_EQ(first_difference(saved, machine_state()), "");
  EXPECT_TRUE(state_slot_filled(0));

  // An empty slot changes nothing.
  hotkey(kActionNextSlot);
  EXPECT_EQ(hotkey(kActionLoadSlot), "Snapshot 2: no saved state");
  EXPECT_EQ(first_difference(saved, machine_state()), "");
}

// After a load the machine runs on exactly as it did after the save: the playing sound map
// resumes where it was, with the frames it had decoded.
TEST_F(BusyMachine, LoadedMachineRunsOnAsAfterTheSave) {
  ASSERT_EQ(save_state_slot(0), 0);
  const Voice voice = playing_voice;
  const int64_t rendered = audio_output.rendered;
  run_fields(6);
  const MachineState six_fields_on = machine_state();
  run_fields(30);  // long enough for both maps to end and be queued again
  EXPECT_NE(playing_voice.start, voice.start);
  ASSERT_EQ(load_state_slot(0), 0);
  EXPECT_EQ(playing_voice.id, voice.id);
  EXPECT_EQ(playing_voice.start, voice.start);
  EXPECT_EQ(playing_voice.frames, voice.frames);
  EXPECT_EQ(audio_output.rendered, rendered);
  run_fields(6);
  EXPECT_EQ(first_difference(six_fields_on, machine_state()), "");
}

TEST_F(BusyMachine, NvramWrittenAfterASaveIsKeptByTheLoad) {
  const fs::path nvr = saves / "nvr_busy";
  const std::string at_save = harness::file_bytes(nvr);
  ASSERT_EQ(save_state_slot(0), 0);
  run_fields(40);
  const std::string later = harness::file_bytes(nvr);
  ASSERT_GT(later.size(), at_save.size());
  ASSERT_EQ(load_state_slot(0), 0);
  EXPECT_EQ(harness::file_bytes(nvr), later);
  // The file is back at the saved position: running on writes the same records again.
  run_fields(40);
  EXPECT_EQ(harness::file_bytes(nvr), later);
}

TEST_F(BusyMachine, LoadFromBeforeATableWasCreatedFreesIt) {
  ASSERT_EQ(save_state_slot(0), 0);
  ASSERT_EQ(video_call(0, 1, 9), 0);  // a new field control table for plane B
  const int id = int(cpu.d[0]);
  ASSERT_NE(video.fct[id].instructions, nullptr);
  ASSERT_EQ(load_state_slot(0), 0);
  EXPECT_EQ(video.fct[id].in_use, 0);
  EXPECT_EQ(video.fct[id].instructions, nullptr);
}

// A load that fails part-way (here the video part cannot allocate a table it must bring back)
// puts the machine back as it was before the load.
constexpr size_t kDoomedBytes = 77 * sizeof(DisplayInstruction);
void* refuse_doomed(size_t bytes) { return bytes == kDoomedBytes ? nullptr : std::malloc(bytes); }

TEST_F(BusyMachine, FailedLoadLeavesTheMachineAsItWas) {
  ASSERT_EQ(video_call(0, 1, 77), 0);
  const uint32_t id = cpu.d[0];
  ASSERT_EQ(save_state_slot(0), 0);
  ASSERT_EQ(video_call(5, id), 0);  // deleted: a load must allocate it again
  run_fields(3);
  const MachineState live = machine_state();
  video_alloc = refuse_doomed;
  EXPECT_EQ(hotkey(kActionLoadSlot), "Snapshot 1: load failed");
  video_alloc = std::malloc;
  EXPECT_EQ(first_difference(live, machine_state()), "");
  EXPECT_TRUE(state_slot_filled(0));
  EXPECT_EQ(hotkey(kActionLoadSlot), "Snapshot 1 restored");
  EXPECT_NE(video.fct[id].instructions, nullptr);
}

}  // namespace
