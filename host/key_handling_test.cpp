/*
 * Feeds key messages to handle_key_down and handle_key_up and checks what comes of them: queued
 * actions, display settings, pointer buttons and the quit request. KeyState carries over from call
 * to call, so whether a press counts as new depends on the keys still held. The fixture resets
 * that shared state and points the save folder at a temporary one, since F9 and F10 write the
 * settings.
 */
#include "host/key_handling.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "host/build_identity.h"
#include "host/display_settings.h"
#include "host/host_input.h"
#include "host/hotkeys.h"
#include "runtime/core/run_options.h"

namespace fs = std::filesystem;

namespace {

struct Keys : testing::Test {
  fs::path dir;
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folder.
    dir = fs::temp_directory_path() / ("vsk_keys_" + std::to_string(getpid()));
    fs::create_directories(dir);
    run_options = RunOptions{};
    run_options.save_folder = dir.string();
    build_identity = &kHdBuild;
    reset_display_settings();
    reset_host_input();
    clear_hotkey_queue();
    quit_request = 0;
  }
  void TearDown() override {
    fs::remove_all(dir);
    run_options = RunOptions{};
    build_identity = &kHdBuild;
    reset_display_settings();
    reset_host_input();
    clear_hotkey_queue();
    quit_request = 0;
  }
};

TEST_F(Keys, ActionKeysActOncePerPress) {
  for (int i = 0; i < 5; ++i) handle_key_down(kKeyF5, false);  // held: auto-repeats
  handle_key_up(kKeyF5);
  handle_key_down(kKeyF5, false);
  // F5 is still down from the line above, so this round queues only F2, F3, F4 and F6: 2, 3, 4, 6
  // after the two 5s.
  for (int k = kKeyF2; k <= kKeyF6; ++k) handle_key_down(k, false);
  ASSERT_EQ(hotkey_queue.count, 6);
  const int32_t want[] = {5, 5, 2, 3, 4, 6};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(hotkey_queue.ring[i], want[i]) << i;
}

TEST_F(Keys, DisplayKeysActOnEveryRepeatAndAreSaved) {
  for (const BuildIdentity* b : {&kHdBuild, &kStandardBuild}) {
    build_identity = b;
    reset_display_settings();
    const int32_t start = display_settings.filter;
    handle_key_down(kKeyF10, false);
    EXPECT_EQ(display_settings.filter, (start + 1) % b->filter_count);
    // Starts at 1 because one press is already made: with four filters, three more close the
    // round.
    for (int i = 1; i < b->filter_count; ++i) handle_key_down(kKeyF10, false);
    EXPECT_EQ(display_settings.filter, start);  // a full round
    release_all_keys();
  }
  for (int i = 0; i < 5; ++i) handle_key_down(kKeyF9, false);
  EXPECT_EQ(display_settings.aspect_mode, 1);
  EXPECT_TRUE(fs::exists(dir / "settings.ini"));
  EXPECT_EQ(hotkey_queue.count, 0);
}

TEST_F(Keys, AltReturnIsNoPointerButton) {
  handle_key_down(kKeyAlt, true);
  // The handler clears Return's KeyState after toggling fullscreen, so the pointer reading finds
  // no button held.
  handle_key_down(kKeyReturn, true);
  PointerInput p{};
  keyboard_to_pointer(p);
  EXPECT_EQ(p.button1, 0);
  EXPECT_EQ(p.button2, 0);
  // Return alone presses both.
  handle_key_up(kKeyAlt);
  handle_key_down(kKeyReturn, false);
  keyboard_to_pointer(p);
  EXPECT_EQ(p.button1, 1);
  EXPECT_EQ(p.button2, 1);
  // Losing the focus releases everything.
  handle_key_down(kKeyRight, false);
  release_all_keys();
  keyboard_to_pointer(p);
  EXPECT_EQ(p.dx, 0);
  EXPECT_EQ(p.button1, 0);
}

TEST_F(Keys, EscapeRequestsQuit) {
  handle_key_down(kKeyEscape, false);
  EXPECT_EQ(quit_request, 1);
  // poll_input ends the process, so it runs in a death test's child.
  EXPECT_EXIT(poll_input(), testing::ExitedWithCode(0), "quit requested");
}

}  // namespace
