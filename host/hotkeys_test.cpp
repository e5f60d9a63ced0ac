/*
 * Checks what queueing and running hotkey actions does: the full queue, status texts and log
 * lines, the slot cycle, and saving held back in a nested loop. The tests queue codes, perform
 * them with run_hotkey_actions and read the globals that change. Slots, queue, invincibility,
 * display settings and loop_depth outlive a test, so the fixture sets them before and after each
 * one.
 */
#include "host/hotkeys.h"

#include <gtest/gtest.h>

#include "host/display_settings.h"
#include "host/presentation.h"
#include "host/savestate.h"
#include "runtime/core/entry_table.h"
#include "runtime/core/host_switches.h"
#include "runtime/core/routine.h"
#include "runtime/core/routine_harness.h"
#include "runtime/core/run_options.h"
#include "runtime/core/runahead.h"

namespace {

struct Hotkeys : testing::Test {
  void SetUp() override {
    harness::reset();
    clear_state_slots();
    clear_hotkey_queue();
    set_invincible(0);
    reset_display_settings();
    // Depth 1 stands for the outermost main loop, where saving and loading are performed rather
    // than left waiting.
    loop_depth = 1;
  }
  void TearDown() override {
    clear_state_slots();
    clear_hotkey_queue();
    set_invincible(0);
    reset_display_settings();
    loop_depth = 0;
    run_options = RunOptions{};
  }
};

TEST_F(Hotkeys, QueueHoldsSixtyFourAndDropsTheRest) {
  // Index 64 is the 65th action: it finds the queue full and is dropped, so the count stays at 64.
  for (int i = 0; i < 65; ++i) queue_hotkey_action(i == 64 ? kActionRunAhead : kActionNextSlot);
  EXPECT_EQ(hotkey_queue.count, 64);
  testing::internal::CaptureStderr();
  queue_hotkey_action(kActionInvincible);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("hotkey queue full; dropping action 5"), std::string::npos);
  testing::internal::CaptureStderr();
  run_hotkey_actions();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(hotkey_queue.count, 0);
  // 64 slot steps from slot 0 land on slot 4; the dropped invincibility never happened.
  EXPECT_EQ(current_state_slot(), 4);
  EXPECT_EQ(get_invincible(), 0);
  // The ring wraps: it works on after the head went round.
  queue_hotkey_action(kActionInvincible);
  run_hotkey_actions();
  EXPECT_EQ(get_invincible(), 1);
  runahead_frame.shown_for = -1;
}

TEST_F(Hotkeys, ActionsAndTheirStatusTexts) {
  // The steps share state, so their order matters: loading comes first, while slot 0 is still
  // empty. The texts number slots from 1.
  struct Step {
    int32_t code;
    const char* status;
  } steps[] = {
      {kActionLoadSlot, "Snapshot 1: no saved state"},
      {kActionSaveSlot, "Snapshot 1 saved"},
      {kActionNextSlot, "Selected snapshot 2"},
      {kActionInvincible, "Invincibility ON"},
      {kActionRunAhead, "Run-ahead OFF"},
      {kActionRunAhead, "Run-ahead ON"},
      {99, "Run-ahead ON"},  // unknown codes are taken and ignored
  };
  // Starts switched on, so the first toggle reads OFF and the second ON.
  run_options.runahead = true;
  for (const Step& s : steps) {
    // Both values are planted again before each step, so that a reset by the action shows.
    frame_pacer.late_count = 1;
    runahead_frame.shown_for = 12345;
    queue_hotkey_action(s.code);
    testing::internal::CaptureStderr();
    run_hotkey_actions();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_STREQ(StatusText, s.status);
    // An action may have changed the machine: the last pass's picture no longer stands.
    EXPECT_EQ(runahead_frame.shown_for, s.code == 99 ? 12345 : -1);
    if (s.code == kActionRunAhead) {
      EXPECT_EQ(frame_pacer.late_count, 0);
    }
    if (s.code != 99) {
      EXPECT_EQ(log, std::string(s.status) + "\n");
    }
  }
  EXPECT_EQ(get_invincible(), 1);
}

TEST_F(Hotkeys, TenSlotStepsComeBackToTheFirst) {
  for (int i = 0; i < 10; ++i) {
    queue_hotkey_action(kActionNextSlot);
    testing::internal::CaptureStderr();
    run_hotkey_actions();
    testing::internal::GetCapturedStderr();
    // The slot wraps at 10 and is shown one higher: i = 8 gives 10, i = 9 gives 1.
    EXPECT_EQ(std::string(StatusText), "Selected snapshot " + std::to_string((i + 1) % 10 + 1));
  }
}

TEST_F(Hotkeys, SaveAndLoadWaitForTheOutermostLoop) {
  // A marker: 11 is in memory when the save runs, and the 22 written later must give way to it on
  // loading.
  write32(0x2000, 11);
  queue_hotkey_action(kActionInvincible);
  queue_hotkey_action(kActionSaveSlot);
  queue_hotkey_action(kActionNextSlot);
  loop_depth = 2;
  testing::internal::CaptureStderr();
  run_hotkey_actions();
  testing::internal::GetCapturedStderr();
  // What came before the save was done; the save and what follows it wait, in order.
  EXPECT_EQ(get_invincible(), 1);
  EXPECT_EQ(hotkey_queue.count, 2);
  EXPECT_EQ(current_state_slot(), 0);

  loop_depth = 1;
  testing::internal::CaptureStderr();
  run_hotkey_actions();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(hotkey_queue.count, 0);
  EXPECT_EQ(current_state_slot(), 1);
  // The save went into slot 0, before the slot step.
  write32(0x2000, 22);
  EXPECT_EQ(load_state_slot(0), 0);
  EXPECT_EQ(read32(0x2000), 11u);
}

}  // namespace
