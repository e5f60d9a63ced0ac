/*
 * Runs the overworld help one pass at a time and checks the pointer, buttons, voice flags and
 * script position each pass leaves, then the ends of the help and of the market demo, and the wait
 * that a button cuts short. help_running lays out a script and the starting state; a test adjusts
 * single variables after it and calls the routine. Passes within one test build on each other, so
 * their order counts, while looped cases start again from kit::reset.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/flow/help_test_util.h"

namespace {

using namespace helptest;
using OverworldHelpTest = kit::Test;

constexpr uint32_t kMinus1 = 0xFFFFFFFFu;

// The help running on the map, its script given, the start phase behind it.
void help_running(const std::vector<uint8_t>& script) {
  step_table();
  stand_in_help_ends();
  // Without a set answer this reports no button, so passes go on through the script. A test that
  // wants a button sets its own answer after help_running.
  kit::stand_in(get_input_start);
  kit::put_bytes(help_input_stream.address(), script);
  // A script pointer equal to the stream's address selects the start phase, so the pointer starts
  // one byte on. The leading 0xEE in the scripts is therefore never read as a step.
  help_script.set(help_input_stream.address() + 1);
  help_active.set(1);
  input_x.set(50);
  input_y.set(60);
}

struct Pointer {
  int32_t x, y;
  uint32_t buttons;
  bool operator==(const Pointer&) const = default;
};
// Lets a failed EXPECT_EQ print the pointer in readable form; gtest finds it because it sits in
// the same namespace as Pointer.
std::ostream& operator<<(std::ostream& os, const Pointer& p) {
  return os << "(" << p.x << ", " << p.y << ") buttons " << p.buttons;
}
Pointer pointer() { return {int32_t(input_x.get()), int32_t(input_y.get()), input_buttons.get()}; }

TEST_F(OverworldHelpTest, TheScriptMovesThePointerOnePassAtATime) {
  // A byte below 0x80 is a count followed by a direction byte. 0x83 less 128 is 3, above the last
  // command 2, so it takes a pass and does nothing. Count 0 still makes its first step, and 0x60
  // >> 5 gives buttons 3.
  help_running({0xEE, 3, 0x01, 0x83, 0x00, 0x60, 0xFF});
  const struct {
    const char* what;
    Pointer after;
  } passes[] = {
      {"move 3 / 0x01, first pass: bit 0 moves y", {50, 61, 0}},
      {"second pass: bit 0 moves x", {51, 61, 0}},
      {"third pass", {52, 61, 0}},
      {"0x83 is consumed with no effect", {52, 61, 0}},
      {"move 0 / 0x60: one pass, both buttons", {52, 61, 3}},
  };
  for (const auto& p : passes) {
    SCOPED_TRACE(p.what);
    kit::call(get_help_instruction_start);
    EXPECT_EQ(pointer(), p.after);
  }
  EXPECT_EQ(kit::call_count(attenuation_start), 0);
  // The end byte: the help ends without the player's hand.
  kit::call(get_help_instruction_start);
  // All seven bytes have been read, the end byte included.
  EXPECT_EQ(help_script.get(), help_input_stream.address() + 7);
  EXPECT_EQ(help_active.get(), 0u);
  // Stays 0 at the script's own end; only a button press sets it.
  EXPECT_EQ(help_ended.get(), 0u);
  EXPECT_EQ(first_args(attenuation_start), (std::vector<uint32_t>{255}));
  EXPECT_EQ(kit::call_count(play_overworld_music_start), 1);
  EXPECT_EQ(help_step_byte.get() | ov_help_repeat_count.get(), 0u);
}

TEST_F(OverworldHelpTest, DirectionBits) {
  struct Case {
    uint8_t count, direction;
    Pointer first, second;  // after the first pass and the second
  } cases[] = {
      {2, 0x08, {50, 59, 0}, {50, 58, 0}},  // up
      {2, 0x04, {50, 61, 0}, {50, 62, 0}},  // down
      {2, 0x0C, {50, 59, 0}, {50, 58, 0}},  // up wins
      {2, 0x03, {49, 60, 0}, {48, 60, 0}},  // left wins over right
      {2, 0x25, {50, 62, 1}, {51, 63, 1}},  // down, right; button 1
  };
  // The second pass repeats the stored direction byte, where bit 0 moves x. For 0x25 the first
  // pass adds 1 to y twice, for bit 2 and bit 0, giving 62; the second adds 1 to each axis, giving
  // (51, 63). With 0x03 bit 1 wins before bit 0 is looked at, so both passes agree.
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.direction));
    kit::reset();
    help_running({0xEE, c.count, c.direction, 0xFF});
    kit::call(get_help_instruction_start);
    EXPECT_EQ(pointer(), c.first);
    kit::call(get_help_instruction_start);
    EXPECT_EQ(pointer(), c.second);
  }
}

TEST_F(OverworldHelpTest, TheStartPhaseBringsThePointerToTheMapPosition) {
  help_running({0xEE, 0xFF});
  help_script.set(help_input_stream.address());
  // Leftover values from a move, so that the check at the end shows the arrival clearing them.
  help_step_byte.set(7);
  ov_help_repeat_count.set(4);
  world_scroll_x.set(20);
  world_scroll_y.set(10);
  world_step_x.set(5);
  world_step_y.set(5);
  const struct {
    int32_t cursor_x, cursor_y;  // the map position is these + the scroll
    Pointer after;
    uint32_t step_x, step_y;
    bool passed_over;
  } passes[] = {
      {70, 75, {51, 59, 0}, 5, 5, false},
      {83, 70, {50, 59, 0}, 5, 0, false},
      {80, 72, {50, 58, 0}, 0, 5, false},
      {80, 70, {50, 58, 0}, 0, 0, true},
  };
  // The target is map position (100, 80). Cursor (70, 75) plus scroll (20, 10) is (90, 85), so x
  // goes up and y down by one. An axis already on target leaves the pointer alone and zeroes its
  // step instead, and the script moves on only when both match.
  for (const auto& p : passes) {
    SCOPED_TRACE(p.cursor_x);
    world_cursor_x.set(uint32_t(p.cursor_x));
    world_cursor_y.set(uint32_t(p.cursor_y));
    // Set again before each pass, because a zero is what shows that an axis has arrived.
    world_step_x.set(5);
    world_step_y.set(5);
    kit::call(get_help_instruction_start);
    EXPECT_EQ(pointer(), p.after);
    EXPECT_EQ(world_step_x.get(), p.step_x);
    EXPECT_EQ(world_step_y.get(), p.step_y);
    EXPECT_EQ(help_script.get(), help_input_stream.address() + (p.passed_over ? 1 : 0));
  }
  EXPECT_EQ(help_step_byte.get() | ov_help_repeat_count.get(), 0u);
}

TEST_F(OverworldHelpTest, TheStartPhaseDelayReplaysWithYields) {
  kit::replay([] {
    help_running({0xEE, 0xFF});
    help_script.set(help_input_stream.address());
    // With no scroll the cursor is already on the target, so a single pass runs the 1000-turn
    // delay loop and then steps over the first byte.
    world_cursor_x.set(100);
    world_cursor_y.set(80);
    kit::call(get_help_instruction_start);
    EXPECT_EQ(help_script.get(), help_input_stream.address() + 1);
  });
}

TEST_F(OverworldHelpTest, VoiceOverSteps) {
  struct Case {
    const char* name;
    uint8_t byte;
    uint32_t ended_flag;
    uint32_t due, wait, hold;
    std::vector<uint32_t> attenuation;
  } cases[] = {
      {"next, no play running", 0x80, 1, 1, 0, 0, {0}},
      {"next, a play running", 0x80, 0, 0, 1, 0, {}},
      {"last, no play running", 0x81, 1, 0, 0, 1, {0}},
      {"last, a play running", 0x81, 0, 0, 1, 1, {}},
      {"resume", 0x82, 0, 1, 0, 0, {}},
  };
  // The low bits pick the command: 0x80 is next, 0x81 last, 0x82 resume. A play still running
  // (ended flag 0) sets the wait flag and leaves the attenuation alone. The last voice-over sets
  // hold and never makes another due.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::reset();
    help_running({0xEE, c.byte, 0xFF});
    play_ended_flag.set(c.ended_flag);
    // Preset only for resume, which has to clear it; the other commands start from 0 so that a set
    // flag stands out.
    help_voice_hold.set(c.byte == 0x82 ? 1 : 0);
    help_voice_due.set(1);  // every pass past the wait clears it first
    input_buttons.set(3);
    kit::call(get_help_instruction_start);
    EXPECT_EQ(help_voice_due.get(), c.due);
    EXPECT_EQ(help_voice_wait.get(), c.wait);
    EXPECT_EQ(help_voice_hold.get(), c.hold);
    EXPECT_EQ(first_args(attenuation_start), c.attenuation);
    // Only the next voice-over step releases the buttons.
    EXPECT_EQ(input_buttons.get(), c.byte == 0x80 ? 0u : 3u);
    EXPECT_EQ(help_script.get(), help_input_stream.address() + 2);
  }

  // The steps come from the table in the module's code: one that sends 0x80 to "resume".
  kit::reset();
  help_running({0xEE, 0x80, 0xFF});
  // Entries are in command order, so 0x80, index 0, now jumps to the resume code and clears the
  // hold.
  kit::put_switch_table(0x113966, 0x113964, {0x1139C0, 0x11399E, 0x11396C});
  help_voice_hold.set(1);
  kit::call(get_help_instruction_start);
  EXPECT_EQ(help_voice_hold.get(), 0u);
  EXPECT_EQ(help_voice_due.get(), 1u);
}

TEST_F(OverworldHelpTest, TheVoiceWaitHoldsTheScript) {
  help_running({0xEE, 1, 0x01, 0xFF});
  help_voice_wait.set(1);
  kit::call(get_help_instruction_start);
  EXPECT_EQ(pointer(), (Pointer{50, 60, 0})) << "waiting: nothing read";
  EXPECT_EQ(help_voice_wait.get(), 1u);
  // The play has ended, so this pass clears the wait and makes the next voice-over due, but still
  // returns before the script is read.
  play_ended_flag.set(1);
  kit::call(get_help_instruction_start);
  EXPECT_EQ(help_voice_wait.get(), 0u);
  EXPECT_EQ(help_voice_due.get(), 1u);
  EXPECT_EQ(first_args(attenuation_start), (std::vector<uint32_t>{0}));
  EXPECT_EQ(pointer(), (Pointer{50, 60, 0})) << "the pass ends with the wait";
  // With the last voice-over held, none is due after it.
  help_voice_wait.set(1);
  help_voice_hold.set(1);
  help_voice_due.set(0);
  kit::call(get_help_instruction_start);
  EXPECT_EQ(help_voice_due.get(), 0u);
  // The wait is over, so the script is read at last: count 1 with direction 0x01, whose first step
  // moves y to 61.
  kit::call(get_help_instruction_start);
  EXPECT_EQ(pointer(), (Pointer{50, 61, 0}));
}

TEST_F(OverworldHelpTest, AButtonEndsTheHelpAtAnyPass) {
  for (uint32_t request : {0u, 1u}) {
    SCOPED_TRACE(request);
    kit::reset();
    help_running({0xEE, 5, 0x01, 0xFF});
    kit::stand_in(get_input_start).returns(1);
    mmenu_request.set(request);
    // The button comes in the middle of a move, so the remaining count and direction byte must be
    // cleared too.
    ov_help_repeat_count.set(3);
    help_step_byte.set(0x01);
    video_path.set(kit::kVideoPath);
    const uint32_t at = help_saved_items.address();
    // Eight words, 40 at offset 0 up to 54 at offset 14, all different so that a swapped item
    // would show.
    for (uint32_t i = 0; i < 16; i += 2) write16(at + i, 40 + i);
    market_demo.set(1);
    kit::call(get_help_instruction_start);
    EXPECT_EQ(help_ended.get(), 1u);
    EXPECT_EQ(help_active.get() | market_demo.get(), 0u);
    EXPECT_EQ(pointer(), (Pointer{192, 120, 2}));
    EXPECT_EQ(input_prev_x.get(), 192u);
    EXPECT_EQ(input_prev_y.get(), 120u);
    // The device gets twice the pointer units: 192 * 2 = 384 and 120 * 2 = 240.
    EXPECT_EQ(kit::calls_to(pt_set_position_start)[0].args, (std::vector<uint32_t>{kit::kVideoPath, 384, 240}));
    EXPECT_EQ(first_args(attenuation_start), (std::vector<uint32_t>{255}));
    EXPECT_EQ(kit::call_count(abort_rtrs_start), 1);
    EXPECT_EQ(first_args(sattenuation_start), (std::vector<uint32_t>{request ? 127u : 0u}));
    EXPECT_EQ(kit::call_count(play_overworld_music_start), 1);
    EXPECT_EQ(help_sound_dimmed.get(), 1u);
    EXPECT_EQ(help_step_byte.get() | ov_help_repeat_count.get(), 0u);
    // 52 stands before 50 because item 24 is restored from offset 12 and item 7 from offset 10.
    EXPECT_EQ(kept_words(), (std::vector<uint32_t>{40, 42, 44, 46, 48, 52, 50, 54}))
        << "items 0, 22, 8, 21, 25, 24, 7 and the selected item";
    EXPECT_EQ(help_script.get(), help_input_stream.address() + 1) << "nothing read";
  }
}

TEST_F(OverworldHelpTest, TheMarketDemoEnds) {
  stand_in_help_ends();
  market_demo.set(1);
  kit::call(set_mkt_demo_off_start);
  EXPECT_EQ(market_demo.get(), 0u);
  // Always 127 here, while the end of the help picks 127 or 0 by mmenu_request.
  EXPECT_EQ(first_args(sattenuation_start), (std::vector<uint32_t>{127}));
  EXPECT_EQ(kit::call_count(play_overworld_music_start), 1);
}

TEST_F(OverworldHelpTest, DelayedWaitEndsAtAButton) {
  struct Case {
    uint32_t n;
    int button_at;  // the get_input call that answers 1, 0 for none
    uint32_t result;
    int fields;
  } cases[] = {{5, 0, 0, 5}, {5, 3, 1, 3}, {5, 1, 1, 1}, {0, 0, 0, 0}, {uint32_t(-3), 0, 0, 0}};
  // The field is waited before the input is read, so a button at the first call still costs one
  // field. The count is compared as signed, which makes -3 end at once like 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(int32_t(c.n));
    kit::reset();
    kit::stand_in(wait_for_line_event_start).waits_for(line_event_flag);
    kit::stand_in(get_input_start).answers([c](const kit::Call& call) { return call.number == c.button_at ? 1u : 0u; });
    EXPECT_EQ(kit::call(delayed_wait_start, {c.n}), c.result);
    EXPECT_EQ(kit::call_count(wait_for_line_event_start), c.fields);
    EXPECT_EQ(kit::call_count(get_input_start), c.fields);
  }
  kit::replay([] {
    kit::stand_in(wait_for_line_event_start).waits_for(line_event_flag);
    kit::stand_in(get_input_start);
    EXPECT_EQ(kit::call(delayed_wait_start, {4}), 0u);
    // No button comes, so the four waits take exactly one field each.
    EXPECT_EQ(kit::fields(), 4);
  });
}

}  // namespace
