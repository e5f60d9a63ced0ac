// The button waits with the scripted pointer, straight and with yields: a press swallowed,
// the buttons let go, the music kept going, and the sign's wait with the dimmer.
#include <gtest/gtest.h>

#include <memory>

#include "game/testkit/kit.h"

namespace {

using ButtonWaitTest = kit::Test;

// A button held from the start and let go at field 3, the pointer moved meanwhile.
void held_until_field_3(uint32_t buttons = 1) {
  // The position changes together with the release, so a reading taken before it (200, 100 once
  // halved) can be told from one taken after it (201, 102).
  kit::pointer_script({{0, {400, 200, buttons}}, {3, {402, 204, 0}}});
}

// One row per wait. The loop head is the address its back edge jumps to, under which the kit
// counts yields; get_input enters that loop only after a first read has found a button down.
struct Wait {
  const char* name;
  uint32_t entry;
  uint32_t loop_head;
  // debounce_trig needs 2 because it reads once more after its loop, this time straight into
  // input_x and input_y.
  int reads_when_free;  // pointer reads when no button is down
};
const Wait kWaits[] = {
    {"get_input", get_input_start, 0x10BCEA, 1},
    {"debounce_trig", debounce_trig_start, 0x10BD1C, 2},
    {"debounce_trig_music", debounce_trig_music_start, 0x10BD92, 1},
};

TEST_F(ButtonWaitTest, WithNoButtonDownEachWaitReturnsAtOnce) {
  for (const Wait& w : kWaits) {
    SCOPED_TRACE(w.name);
    kit::reset();
    kit::pointer_script({{0, {300, 100, 0}}});
    EXPECT_EQ(kit::call(w.entry), 0u);
    EXPECT_EQ(kit::fields(), 0);
    EXPECT_EQ(kit::call_count(pt_status_start), w.reads_when_free);
  }
}

TEST_F(ButtonWaitTest, AHeldButtonIsWaitedOutUntilItsRelease) {
  for (const Wait& w : kWaits)
    for (uint32_t button : {1u, 2u}) {
      SCOPED_TRACE(testing::Message() << w.name << ", button " << button << " held");
      kit::replay([&w, button] {
        held_until_field_3(button);
        // A marker value: the waits read the buttons into their own frame, so this global has to
        // come through unchanged.
        input_buttons.set(0x55);
        const uint32_t d0 = kit::call(w.entry);
        EXPECT_EQ(kit::fields(), 3);
        // Only get_input sets D0 as its result, 1 once a press has been waited out, so the other
        // two are not checked.
        if (w.entry == get_input_start) {
          EXPECT_EQ(d0, 1u);
        }
        EXPECT_EQ(input_buttons.get(), 0x55u) << "no wait writes the buttons' global";
      });
      // Straight, the polling loop yields at its back edge until the field tick comes.
      kit::reset();
      held_until_field_3(button);
      kit::call(w.entry);
      EXPECT_GT(kit::yield_count(w.loop_head), 0);
    }
}

TEST_F(ButtonWaitTest, DebounceTrigTakesThePositionAfterTheRelease) {
  held_until_field_3();
  // A stale previous position, which must be overwritten with the new one; otherwise the next
  // comparison would see a move of 201 - 7.
  input_prev_x.set(7);
  kit::call(debounce_trig_start);
  // The raw position at the release is 402, 204, and the routine halves both.
  EXPECT_EQ(input_x.get(), 201u);
  EXPECT_EQ(input_y.get(), 102u);
  EXPECT_EQ(input_prev_x.get(), 201u);
  EXPECT_EQ(input_prev_y.get(), 102u);
  EXPECT_EQ(kit::call_count(pt_set_position_start), 0);
}

TEST_F(ButtonWaitTest, DebounceTrigMusicRestartsEndedMusicOnlyOutsideTheHelp) {
  // With the music already ended, the first pass restarts it and the end at field 2 brings a
  // second restart before the release at field 3. With it still playing only the end at field 2
  // counts, and during the help neither does.
  struct Case {
    uint32_t help;
    uint32_t ended;
    int restarts;
  } cases[] = {{0, 1, 2}, {1, 1, 0}, {0, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "help " << c.help << " ended " << c.ended);
    kit::replay([&c] {
      held_until_field_3();
      help_active.set(c.help);
      play_ended_flag.set(c.ended);
      // The music's play ends again at field 2; a restart starts it anew.
      kit::at_time(kit::field_time(2)).set(play_ended_flag, 1);
      // Clearing the flag matters: left at 1, it would make the loop call restart_music again on
      // each pass while the button is held.
      kit::stand_in(restart_music_start).answers([](const kit::Call&) {
        play_ended_flag.set(0);
        return 0u;
      });
      kit::call(debounce_trig_music_start);
      EXPECT_EQ(kit::call_count(restart_music_start), c.help ? 0 : c.restarts);
    });
  }
}

// ---- wait_for_button_press_music -----------------------------------------------------------

TEST_F(ButtonWaitTest, DuringTheHelpTheSignWaitsAtMost200FieldsAndAPressBreaksOffTheHelp) {
  for (uint32_t pressed : {0u, 1u}) {
    SCOPED_TRACE(pressed);
    kit::replay([pressed] {
      help_active.set(1);
      // An offset into the stream, so that a script pointer left alone differs from both the start
      // of the stream and the stop stream.
      help_script.set(help_input_stream.address() + 40);
      // delayed_wait(n): n fields, or 1 at once for a press.
      auto until = std::make_shared<int64_t>(0);
      // The second lambda sets the deadline and the first tests it; the shared pointer lets both
      // work on one value even when they are copied. A press ends the wait without regard to the
      // deadline.
      kit::stand_in(delayed_wait_start)
          .args(1)
          .waits_until([until, pressed] { return pressed || kit::fields() >= *until; },
                       [until] { *until = kit::fields() + 200; })
          .returns(pressed);
      kit::call(wait_for_button_press_music_start);
      ASSERT_EQ(kit::call_count(delayed_wait_start), 1);
      EXPECT_EQ(kit::calls_to(delayed_wait_start)[0].args[0], 200u);
      EXPECT_LE(kit::fields(), 200);
      EXPECT_EQ(kit::call_count(pt_status_start), 0) << "the help does not read the pointer here";
      EXPECT_EQ(help_script.get(), pressed ? help_stream_stop.address() : help_input_stream.address() + 40);
      EXPECT_EQ(help_ended.get(), pressed);
      EXPECT_EQ(playfield_stop_flag.get(), pressed);
    });
  }
}

TEST_F(ButtonWaitTest, TheSignWaitFeedsTheDimmerOncePerFieldAndEndsAfterAPressAndRelease) {
  for (uint32_t dark : {0u, 1u}) {
    SCOPED_TRACE(dark);
    kit::replay([dark] {
      // dark_room selects the dimmer's third argument, 2 when set and 1 when clear; the other
      // arguments do not depend on it.
      dark_room.set(dark);
      kit::stand_in(wait_for_line_event_start).waits_for(line_event_flag);
      kit::stand_in(screen_dimmer_start).args(5);
      kit::stand_in(restart_music_start).answers([](const kit::Call&) {
        play_ended_flag.set(0);
        return 0u;
      });
      // Still, moved at field 3, still, pressed at field 6, let go at field 8.
      kit::pointer_script({{0, {400, 200, 0}}, {3, {404, 200, 0}}, {6, {404, 200, 2}}, {8, {404, 200, 0}}});
      kit::at_time(kit::field_time(4) + 1000).set(play_ended_flag, 1);
      kit::call(wait_for_button_press_music_start);
      EXPECT_EQ(kit::fields(), 8);
      const std::vector<kit::Call> dims = kit::calls_to(screen_dimmer_start);
      ASSERT_EQ(dims.size(), 6u);
      // The third pass sees x go from 400 to 404. The reference position then follows the pointer,
      // so the next two passes count as still, and the sixth is active through the button alone.
      // After that the wait for the release at field 8 calls no dimmer, which is why there are six
      // entries for eight fields.
      const uint32_t activity[] = {0, 0, 1, 0, 0, 1};
      for (size_t i = 0; i < dims.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dims[i].args, (std::vector<uint32_t>{activity[i], 54000, dark ? 2u : 1u, 1, 0}));
      }
      EXPECT_EQ(kit::call_count(restart_music_start), 1) << "the music ended once, at field 4";
      // The flag rises shortly after field 4, when the fourth dimmer call has been made, and the
      // loop looks at the flag only after feeding the dimmer.
      EXPECT_EQ(kit::calls_to(restart_music_start)[0].time > dims[3].time, true);
    });
  }
}

}  // namespace
