/*
 * Runs call_subscreen on scripted stick reads and checks what is drawn, when, and which item ends
 * up selected; find_next_item is also called by itself. The nth check_stick call delivers the nth
 * script entry, and a press after the last one ends the run. Tests set the held items and the
 * selection, build the world around the script, run, and then work from the recorded calls, out of
 * which the highlights and their times are derived.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/testkit/kit.h"

namespace {
using SubscreenTest = kit::Test;

constexpr uint32_t kNone = 99;
constexpr int64_t kFrame = kUnitsPerSecond / 16;

// The moves' code addresses, and the stick codes this test's table gives them.
constexpr uint32_t kUpMove = 0x119DEE, kDownMove = 0x119E30, kLeftMove = 0x119E66, kRightMove = 0x119E8E,
                   kNoMove = 0x119EB0;
// Each code is the position of its move in the table below, counted from 0.
constexpr uint32_t kUp = 8, kDown = 4, kLeft = 6, kRight = 2;
void put_direction_table() {
  // The table holds distances from the base. Code 8 reads the word at 0x119DDC + 16 = 0x119DEC; it
  // holds 0x14, and 0x119DDA + 0x14 is kUpMove.
  kit::put_switch_table(0x119DDC, 0x119DDA,
                        {kNoMove, kNoMove, kRightMove, kNoMove, kDownMove, kNoMove, kLeftMove, kNoMove, kUpMove});
}

uint32_t subscreen() { return plane_a_buffer1.get(); }
uint32_t playfield() { return plane_a_buffer0.get(); }

void hold(std::initializer_list<uint32_t> items) {
  // A quantity of 1 gets an item listed. Quantities are indexed by item number, so the order of
  // the arguments does not decide the order of the list.
  for (uint32_t n : items) item_quantities.at(n).set(1);
}

// What check_stick reads in one call: the direction code, the button long, and what else
// happens by then.
struct Stick {
  uint32_t direction = 0;
  uint32_t buttons = 0;
  // Zero leaves the flag alone, so a script can raise the stop but not clear it.
  uint32_t stop = 0;   // playfield_stop_flag
  bool ended = false;  // a play has ended meanwhile
};
// Past the script's end, a press of button 1.
void script_stick(std::vector<Stick> script) {
  // Shared ownership keeps the script alive for the answering function after this one has
  // returned.
  auto steps = std::make_shared<std::vector<Stick>>(std::move(script));
  kit::stand_in(check_stick_start).args(1).answers([steps](const kit::Call& c) {
    const size_t n = size_t(c.number) - 1;
    // Call numbers start at 1. The press past the end lets the loop finish, so a script of two
    // idle reads closes on the third.
    const Stick s = n < steps->size() ? (*steps)[n] : Stick{0, 1};
    write32(c.args[0], s.direction);
    input_buttons.set(s.buttons);
    if (s.stop) playfield_stop_flag.set(s.stop);
    if (s.ended) play_ended_flag.set(1);
    return 0u;
  });
}

// The subscreen's world: the frame clock, the stand-ins, the highlight's tables, and the
// stick as the script gives it.
void subscreen_world(std::vector<Stick> script) {
  // call_subscreen polls frame_flag without limit, so with no clock to set it the first wait would
  // not end.
  kit::frame_clock(true);
  put_direction_table();
  kit::stand_in(draw_initial_subscreen_start).args(1);
  kit::stand_in_all({scroll_on_subscreen_start, scroll_off_subscreen_start}, 2);
  kit::stand_in_all({debounce_trig_music_start, debounce_stick_start, reinit_lct_A_start});
  kit::stand_in(wait_for_line_event_start).waits_for(line_event_flag);
  // Clearing the flag makes one ended play count once; left set, it would restart the music on the
  // next pass as well. The voice-over below does the same.
  kit::stand_in(restart_music_start).answers([](const kit::Call&) {
    play_ended_flag.set(0);
    return 0u;
  });
  kit::stand_in(start_voice_over_start).args(1).answers([](const kit::Call&) {
    play_ended_flag.set(0);
    return 0u;
  });
  kit::stand_in(screen_dimmer_start).args(5);
  kit::stand_in(draw_outlined_box_start).args(7);
  kit::stand_in_all({draw_icon_block_start, font_draw_start, font_erase_start}, 4);
  kit::stand_in(draw_line_start).args(5);
  Record{font_record.address()}.set(font_record_fields::font_height, 27);
  icon_save_area.set(plane_b_buffer.get());
  kit::put_string(plane_b_buffer2.get(), "name");
  for (uint32_t item = 0; item < 14; ++item) {
    const Record name{item_name_table.address() + 8 * item};
    name.set(item_name_entry::first_line, plane_b_buffer2.get());
    // Points at the end of "name", so the second line is empty and drawing a name takes one font
    // call.
    name.set(item_name_entry::second_line, plane_b_buffer2.get() + 4);
  }
  script_stick(std::move(script));
}

// The direction can start as junk because the loop tests it only after check_stick has written it.
void run_subscreen() { kit::call(call_subscreen_start, {subscreen(), playfield(), 0xD1D1D1D1}); }

// The slot of a highlight, from its box.
uint32_t slot_of(const kit::Call& box) { return (box.args[1] == 29 ? 0 : 5) + (box.args[2] - 46) / 29; }

// Each highlight drawn: its slot, the check_stick calls before it and its time.
struct Highlight {
  uint32_t slot;
  int stick_calls;
  int64_t time;
};
// Walks the calls in the order they were made. The opening highlight has 0 reads before it; for a
// later one, a count of n means the nth read caused the move, and stick_times()[n - 1] is when.
std::vector<Highlight> highlights() {
  std::vector<Highlight> out;
  int sticks = 0;
  for (const kit::Call& c : kit::calls()) {
    if (c.entry == check_stick_start) ++sticks;
    if (c.entry == draw_outlined_box_start) out.push_back({slot_of(c), sticks, c.time});
  }
  return out;
}
std::vector<int64_t> stick_times() {
  std::vector<int64_t> out;
  for (const kit::Call& c : kit::calls_to(check_stick_start)) out.push_back(c.time);
  return out;
}
}  // namespace

TEST_F(SubscreenTest, OpensWithTheListAndTheSelectionHighlightedAndClosesOnAPress) {
  hold({8, 7});
  selected_item.set(7);
  stick_record.at(0).set(stick_record_fields::direction, 0x1234);
  subscreen_world({{0, 0}, {0, 1}});
  std::vector<uint32_t> drawn_list;
  // Replaces the plain answer from subscreen_world, so it has to come after that call. Copying the
  // list at the moment of drawing shows that it was filled before.
  kit::stand_in(draw_initial_subscreen_start).args(1).answers([&drawn_list](const kit::Call&) {
    for (uint32_t i = 0; i < 10; ++i) drawn_list.push_back(tool_list.at(i).get());
    return 0u;
  });
  // Arguments are pushed last to first, so the direction long lies 4 below the present stack
  // pointer, and check_stick must be handed this address.
  const uint32_t third_slot = cpu.a[7] - 4;  // the first long pushed
  run_subscreen();
  std::vector<std::string> names;
  for (const kit::Call& c : kit::calls()) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{"draw_initial_subscreen", "draw_outlined_box", "draw_icon_block",
                                             "draw_icon_block", "font_draw", "scroll_on_subscreen",
                                             "debounce_trig_music", "debounce_stick", "check_stick", "screen_dimmer",
                                             "check_stick", "screen_dimmer", "scroll_off_subscreen", "reinit_lct_A"}));
  EXPECT_EQ(drawn_list, (std::vector<uint32_t>{8, 7, 99, 99, 99, 99, 99, 99, 99, 99}));
  EXPECT_EQ(slot_of(kit::calls_to(draw_outlined_box_start)[0]), 1u) << "the selected 7 is entry 1";
  EXPECT_EQ(kit::calls_to(draw_initial_subscreen_start)[0].args, (std::vector<uint32_t>{subscreen()}));
  for (uint32_t scroll : {scroll_on_subscreen_start, scroll_off_subscreen_start})
    EXPECT_EQ(kit::calls_to(scroll)[0].args, (std::vector<uint32_t>{subscreen(), playfield()}));
  for (const kit::Call& c : kit::calls_to(check_stick_start)) EXPECT_EQ(c.args[0], third_slot);
  EXPECT_EQ(selected_item.get(), 7u);
  EXPECT_EQ(stick_record.at(0).get(stick_record_fields::direction), 0x1234) << "the stick record is the caller's";
}

TEST_F(SubscreenTest, APressOrThePlayfieldStopClosesWithTheHighlightedEntrySelected) {
  struct Case {
    const char* what;
    std::vector<Stick> script;
    int sticks;         // check_stick calls until the close
    uint32_t selected;  // list 8, 7, 13
  };
  // In the negative case a moving stick skips the button mask, and the loop closes only on a value
  // above zero. So 0x80000002 does not close and the highlight moves to 7; the second read
  // releases the stick and the third presses.
  const Case cases[] = {
      {"button 1", {{0, 0}, {0, 1}}, 2, 8},
      {"button 2 while the stick moves: no move", {{kDown, 2}}, 1, 8},
      {"a negative button long while the stick moves", {{kDown, 0x80000002}, {0, 0}}, 3, 7},
      {"other button bits masked away", {{0, 0x104}, {0, 0}, {0, 2}}, 3, 8},
      {"the playfield stop", {{0, 0}, {0, 0, 1}}, 2, 8},
      {"a stop value other than 1", {{0, 0, 2}, {0, 0}, {kDown, 1}}, 3, 8},
      {"after moves down and down", {{kDown, 0}, {0, 0}, {kDown, 0}, {0, 0}}, 5, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    hold({8, 7, 13});
    selected_item.set(kNone);  // get_first_item makes the first entry the selection
    subscreen_world(c.script);
    run_subscreen();
    EXPECT_EQ(kit::call_count(check_stick_start), c.sticks);
    EXPECT_EQ(selected_item.get(), c.selected);
    EXPECT_EQ(kit::call_count(scroll_off_subscreen_start), 1);
    EXPECT_EQ(kit::call_count(reinit_lct_A_start), 1);
  }
}

TEST_F(SubscreenTest, WithAnEmptyListTheStickChangesNothing) {
  selected_item.set(kNone);
  subscreen_world({{kRight, 0}, {kDown, 0}, {0, 0}, {kUp, 0}, {kLeft, 0}});
  run_subscreen();
  // Five script reads and the closing press. From index 99 find_next_item answers 99 at once, so a
  // push is no move and starts no hold wait.
  EXPECT_EQ(kit::call_count(check_stick_start), 6);
  EXPECT_EQ(kit::call_count(draw_outlined_box_start), 0);
  EXPECT_EQ(kit::call_count(wait_for_line_event_start), 0);
  EXPECT_EQ(kit::call_count(font_erase_start), 0);
  EXPECT_EQ(selected_item.get(), kNone);
}

TEST_F(SubscreenTest, ASelectionMadeWhileNothingIsHighlightedIsKept) {
  // Nothing is listed, so nothing is highlighted; something else selects item 4 meanwhile.
  selected_item.set(kNone);
  subscreen_world({{}, {}});
  kit::at_call(check_stick_start, 2).set(selected_item, 4);
  // If index 99 were used to read the list at the close, this 0x42 would replace the 4.
  write8(tool_list.address(99), 0x42);  // what lies 99 bytes on
  run_subscreen();
  EXPECT_EQ(selected_item.get(), 4u);
}

TEST_F(SubscreenTest, AMoveTakesOffTheOldHighlightAfterALineEvent) {
  hold({8, 7, 13, 2, 6, 3});  // slots 0-5
  selected_item.set(8);
  // Right from slot 0 is slot 5. The second read already carries the press, but it falls in the
  // hold wait, which looks only at the direction; the third read closes.
  subscreen_world({{kRight, 0}});
  run_subscreen();
  // draw_line is left out to keep the positions fixed: five drawing calls, the scroll, two
  // debounces, the first read and the dimmer put the move at index 10.
  std::vector<std::string> names;
  for (const kit::Call& c : kit::calls())
    if (c.entry != draw_line_start) names.push_back(c.name);
  // After the first check_stick and the dimmer: the line event, the old name and selected icon
  // erased, the new box, icons and name.
  const std::vector<std::string> move(names.begin() + 10, names.begin() + 16);
  EXPECT_EQ(move, (std::vector<std::string>{"wait_for_line_event", "font_erase", "draw_outlined_box",
                                            "draw_icon_block", "draw_icon_block", "font_draw"}));
  EXPECT_EQ(kit::call_count(draw_line_start), 24) << "the selected icon's box cleared";
  const std::vector<Highlight> h = highlights();
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[1].slot, 5u);
  EXPECT_EQ(selected_item.get(), 3u);
}

TEST_F(SubscreenTest, AHeldStickMovesAgainNineFramesLaterAndARepushOnTheNextFrame) {
  struct Case {
    const char* what;
    std::vector<Stick> script;
    std::vector<uint32_t> slots;   // the highlights, the opening one first
    std::vector<int> stick_calls;  // check_stick calls before each
    std::vector<int64_t> frames;   // frames from the first move to each move
  };
  // Read 1 is idle, reads 2 to 10 hold down. Read 2 moves and one frame passes; then the count
  // runs from 1 to 8 with reads 3 to 9 between, one per frame. Read 10, back in the main loop,
  // moves again 9 frames after the first move.
  std::vector<Stick> held(10, Stick{kDown, 0});
  held[0] = {};
  held.push_back({});
  // A release still costs the frame after the move: pushed at frame 0, seen released at frame 2,
  // pushed again at frame 3.
  const Case cases[] = {
      {"held", held, {0, 1, 2}, {0, 2, 10}, {0, 9}},
      {"released and pushed again", {{}, {kDown, 0}, {0, 0}, {kDown, 0}, {}}, {0, 1, 2}, {0, 2, 4}, {0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    kit::set_mode(kit::Mode::yields);
    hold({8, 7, 13, 2, 6, 3});
    selected_item.set(8);
    subscreen_world(c.script);
    run_subscreen();
    const std::vector<Highlight> h = highlights();
    const std::vector<int64_t> sticks = stick_times();
    ASSERT_EQ(h.size(), c.slots.size());
    for (size_t k = 0; k < h.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(h[k].slot, c.slots[k]);
      EXPECT_EQ(h[k].stick_calls, c.stick_calls[k]);
      // The opening highlight comes before any read, so the lookups below would have nothing to
      // index.
      if (k == 0) continue;
      // In the frame of the check_stick that saw the push.
      const int64_t seen = sticks[size_t(h[k].stick_calls) - 1];
      EXPECT_LT(h[k].time - seen, kFrame);
      // The read before it came one frame earlier.
      const int64_t before = sticks[size_t(h[k].stick_calls) - 2];
      EXPECT_NEAR(double(seen - before) / double(kFrame), 1.0, 0.5);
      const int64_t first = sticks[size_t(h[1].stick_calls) - 1];
      EXPECT_NEAR(double(seen - first) / double(kFrame), double(c.frames[k - 1]), 0.5);
    }
  }
}

TEST_F(SubscreenTest, TheHoldAgreesWithYields) {
  kit::replay([] {
    hold({8, 7, 13, 2, 6, 3});
    selected_item.set(8);
    // Moves down at the second read and, held, at the tenth; let go, and down again.
    std::vector<Stick> script(13, Stick{kDown, 0});
    script[0] = {};
    // Read 12 releases, so read 13 moves at once from slot 2 to slot 3, which holds item 2.
    script[11] = {};
    subscreen_world(script);
    run_subscreen();
    EXPECT_EQ(selected_item.get(), 2u);
  });
}

TEST_F(SubscreenTest, EndedPlaysRestartTheMusicOrPlayTheHelpsNextVoiceOver) {
  struct Case {
    const char* what;
    uint32_t help, voice_due;
    std::vector<uint32_t> voices;
    int restarts;
  };
  // The flag is set before the start and again at read 2, after that pass has tested it, so passes
  // 1 and 3 each see an ended play.
  const Case cases[] = {
      {"no help", 0, 1, {}, 2},
      {"the help with its voice-overs", 1, 1, {17, 23}, 0},
      {"the help without them", 1, 0, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    help_active.set(c.help);
    help_voice_due.set(c.voice_due);
    play_ended_flag.set(1);
    const uint32_t list = plane_b_buffer3.get();
    kit::put_bytes(list, {17, 23, 40});
    help_voice_list.set(list);
    // The play ends again once the second stick read is taken.
    subscreen_world({{}, {0, 0, 0, true}, {}});
    run_subscreen();
    std::vector<uint32_t> voices;
    for (const kit::Call& v : kit::calls_to(start_voice_over_start)) voices.push_back(v.args[0]);
    EXPECT_EQ(voices, c.voices);
    // The pointer moves one byte per voice-over: after 17 and 23 it rests on the 40.
    EXPECT_EQ(help_voice_list.get(), list + uint32_t(c.voices.size()));
    EXPECT_EQ(kit::call_count(restart_music_start), c.restarts);
  }
}

TEST_F(SubscreenTest, TheDimmerSeesTheStickOrTheMaskedButtons) {
  for (uint32_t dark : {0u, 1u}) {
    SCOPED_TRACE(dark);
    kit::reset();
    dark_room.set(dark);
    // Slot 5 stays empty, so the push right is no move. A real move would enter the hold wait,
    // whose reads make no dimmer call, and the four reads would not match four calls.
    hold({8, 7});
    selected_item.set(8);
    // A move to an empty slot; the still stick's buttons masked to bits 0 and 1, the moving
    // stick's left as they are.
    subscreen_world({{kRight, 0x80000004}, {0, 0x104}, {0, 0}, {0, 0x106}});
    std::vector<uint32_t> buttons;
    // Sampled inside the dimmer call because the next read overwrites the buttons.
    kit::stand_in(screen_dimmer_start).args(5).answers([&buttons](const kit::Call&) {
      buttons.push_back(input_buttons.get());
      return 0u;
    });
    run_subscreen();
    const std::vector<kit::Call> dims = kit::calls_to(screen_dimmer_start);
    ASSERT_EQ(dims.size(), 4u);
    const uint32_t activity[] = {1, 0, 0, 1};
    for (size_t i = 0; i < dims.size(); ++i)
      EXPECT_EQ(dims[i].args, (std::vector<uint32_t>{activity[i], 13500, dark ? 2u : 1u, 0, 0})) << i;
    EXPECT_EQ(buttons, (std::vector<uint32_t>{0x80000004, 0, 0, 2}));
    EXPECT_EQ(kit::call_count(draw_outlined_box_start), 1);
  }
}

// ---- find_next_item --------------------------------------------------------------------------

TEST_F(SubscreenTest, FindNextItemMovesWithinTheGridAndAnswers99ForNoMove) {
  struct Case {
    const char* what;
    uint32_t items;  // listed from entry 0
    uint32_t code, current, answer;
  };
  // Standing still has two answers: a column's end or a code above 8 gives back the current index,
  // while an empty slot, no column on that side or a table entry without a move gives 99.
  // call_subscreen treats both as no move. Down from 5 reaches slot 6, past the six listed
  // entries, hence 99.
  const Case cases[] = {
      {"right from 0", 6, kRight, 0, 5},       {"right to an empty slot", 6, kRight, 3, kNone},
      {"down from 3", 6, kDown, 3, 4},         {"down at the column's end", 6, kDown, 4, 4},
      {"up at the column's top", 6, kUp, 5, 5}, {"left from 5", 6, kLeft, 5, 0},
      {"up from 2", 6, kUp, 2, 1},             {"up from 0", 6, kUp, 0, 0},
      {"left in the left column", 6, kLeft, 2, kNone}, {"down to an empty slot", 6, kDown, 5, kNone},
      {"right in the right column", 10, kRight, 7, kNone}, {"down from 9", 10, kDown, 9, 9},
      {"up from 9", 10, kUp, 9, 8},            {"left from 9", 10, kLeft, 9, 4},
      {"no direction", 6, 0, 2, kNone},        {"code 9", 6, 9, 3, 3},
      {"code 255", 6, 0xFF, 3, 3},             {"the code's low byte", 6, 0x1200 + kRight, 0, 5},
      {"the index's low byte", 6, kDown, 0x301, 2}, {"nothing highlighted", 6, kDown, kNone, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    put_direction_table();
    for (uint32_t i = 0; i < 10; ++i) tool_list.at(i).set(i < c.items ? 20 + i : kNone);
    EXPECT_EQ(kit::call(find_next_item_start, {c.code, c.current}) & 0xFF, c.answer);
  }
}

TEST_F(SubscreenTest, FindNextItemTakesItsMovesFromTheModulesTable) {
  for (uint32_t i = 0; i < 10; ++i) tool_list.at(i).set(i < 6 ? 20 + i : kNone);
  // Code 3 now moves up and code 4 moves right.
  kit::put_switch_table(0x119DDC, 0x119DDA,
                        {kNoMove, kNoMove, kNoMove, kUpMove, kRightMove, kNoMove, kNoMove, kNoMove, kNoMove});
  // Code 3 takes slot 2 up to 1, code 4 takes slot 0 right to 5, and code 2, formerly right,
  // answers 99: the routine itself ties no code to a move.
  EXPECT_EQ(kit::call(find_next_item_start, {3, 2}), 1u);
  EXPECT_EQ(kit::call(find_next_item_start, {4, 0}), 5u);
  EXPECT_EQ(kit::call(find_next_item_start, {2, 0}), kNone);
  // A word naming none of the moves goes on at the address it makes.
  kit::put_switch_table(0x119DDC, 0x119DDA, {kNoMove, 0x119ED2});
  // This address is none of the five the routine compares with, so control leaves through the
  // computed jump and does not come back; hence kit::run and its outcome instead of an answer from
  // kit::call.
  kit::stand_in(0x119ED2).never_returns();
  const kit::Outcome end = kit::run(find_next_item_start, {1, 0});
  EXPECT_TRUE(end.ended);
  EXPECT_EQ(end.ended_in, 0x119ED2u);
}
