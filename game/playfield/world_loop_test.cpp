// The world map's loop with the scripted pointer, straight and with yields: the buttons, the
// cursor's steps and the map's scroll, the choice, the pointer's re-centring and the help's
// voice-overs. move_map's stand-in paces the passes by the field clock, as the real one does.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "game/testkit/kit.h"

namespace {

using WorldLoopTest = kit::Test;

constexpr int32_t kNone = -1;
constexpr uint32_t kPlaceWord = 0xBEEF;  // hotspot 4's place: above 0x7FFF, to show the zero-extension

// The state after each pass, as move_map finds it.
struct Pass {
  int32_t cursor_x, cursor_y, scroll_x, scroll_y;
  bool operator==(const Pass&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Pass& p) {
  return os << "(" << p.cursor_x << "," << p.cursor_y << " scroll " << p.scroll_x << "," << p.scroll_y << ")";
}

struct Map {
  std::vector<Pass> passes;
  std::vector<int32_t> hotspot_at_check;  // current_hotspot as each hotspot test begins
  std::function<int32_t()> hotspot = [] { return kNone; };
};

// Stand-ins for everything scroll_world calls but the pointer; the hotspot under the cursor
// comes from map.hotspot.
void stand_in_map(Map& map, int32_t cursor_x, int32_t cursor_y, int32_t scroll_x, int32_t scroll_y) {
  world_prev_cursor_x.set(uint32_t(cursor_x));
  world_prev_cursor_y.set(uint32_t(cursor_y));
  world_scroll_x.set(uint32_t(scroll_x));
  world_scroll_y.set(uint32_t(scroll_y));
  world_hotspots.at(4).set(hotspot_record::place, kPlaceWord);
  kit::stand_in(move_map_start).waits_for(line_event_flag).answers([&map](const kit::Call&) {
    map.passes.push_back({int32_t(world_cursor_x.get()), int32_t(world_cursor_y.get()), int32_t(world_scroll_x.get()),
                          int32_t(world_scroll_y.get())});
    return 0u;
  });
  kit::stand_in(check_world_hotspots_start).answers([&map](const kit::Call&) {
    map.hotspot_at_check.push_back(current_hotspot.get());
    current_hotspot.set(uint32_t(map.hotspot()));
    return 0u;
  });
  kit::stand_in(play_overworld_music_start).answers([](const kit::Call&) {
    play_ended_flag.set(0);
    return 0u;
  });
  kit::stand_in_all({init_map_start, noshow_label_start, do_mmenu_code_start, read_bg_cycle_colors_start,
                     cycle_bg_colors_start, get_help_instruction_start});
  kit::stand_in(screen_dimmer_start).args(5);
  kit::stand_in(gc_set_position_start).args(3);
  kit::stand_in(gc_show_start).args(1);
  kit::stand_in(start_voice_over_start).args(1);
  kit::record_display_calls();
}

// The pointer moving dx device units per field from field `from` to field `to`, from x0.
void pointer_path(int64_t from, int64_t to, int32_t x0, int32_t dx, int32_t y0, int32_t dy, uint32_t buttons = 0) {
  for (int64_t f = from; f <= to; ++f)
    kit::pointer_script({{f, {x0 + dx * int32_t(f - from), y0 + dy * int32_t(f - from), buttons}}});
}
// A press of button 1 on hotspot 4 at field f ends the loop.
void choose_at(Map& map, int64_t f) {
  map.hotspot = [f] { return kit::fields() >= f - 1 ? 4 : kNone; };
  const kit::PointerState p = kit::pointer_now();
  kit::pointer_script({{f, {p.x, p.y, 1}}});
}

int32_t cursor_x_of(const Map& m, size_t pass) { return m.passes.at(pass).cursor_x; }

// The passes of a visit that starts at `start` with the pointer moving (dx, dy) device units
// per field for `fields` fields; the place is chosen four fields after that.
std::vector<Pass> walk(const Pass& start, int32_t dx, int32_t dy, int64_t fields) {
  Map map;
  stand_in_map(map, start.cursor_x, start.cursor_y, start.scroll_x, start.scroll_y);
  pointer_path(0, fields, 384, dx, 240, dy);
  choose_at(map, fields + 4);
  kit::call(scroll_world_start);
  return map.passes;
}

// ---- buttons ----------------------------------------------------------------------------------

TEST_F(WorldLoopTest, TheFirstButtonChoosesOnlyOnAHotspotAndBothButtonsDoNothing) {
  struct Case {
    const char* name;
    uint32_t early_buttons;  // pressed at fields 2-4
    bool hotspot_early;      // a hotspot under the cursor then
  } cases[] = {{"button 1 off a hotspot", 1, false}, {"buttons 3 on a hotspot", 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::replay([&c] {
      Map map;
      stand_in_map(map, 150, 100, 100, 100);
      kit::pointer_script({{0, {384, 240, 0}}, {2, {384, 240, c.early_buttons}}, {5, {384, 240, 0}}, {10, {384, 240, 1}}});
      const bool early = c.hotspot_early;
      map.hotspot = [early] { return (early && kit::fields() < 5) || kit::fields() >= 9 ? 4 : kNone; };
      EXPECT_EQ(kit::call(scroll_world_start), kPlaceWord);
      EXPECT_EQ(kit::fields(), 10) << "chosen at the later press, not the early one";
      EXPECT_EQ(kit::call_count(do_mmenu_code_start), 0);
      EXPECT_EQ(kit::call_count(init_map_start), 2) << "the set-up's and the choice's";
    });
  }
}

TEST_F(WorldLoopTest, TheSecondButtonRemovesTheLabelOpensTheMenuAndTestsTheHotspotsAfresh) {
  for (bool on_hotspot : {true, false}) {
    SCOPED_TRACE(on_hotspot);
    kit::replay([on_hotspot] {
      Map map;
      stand_in_map(map, 150, 100, 100, 100);
      kit::pointer_script({{0, {384, 240, 0}}, {3, {384, 240, 2}}, {4, {384, 240, 0}}, {8, {384, 240, 1}}});
      map.hotspot = [on_hotspot] { return on_hotspot || kit::fields() >= 7 ? 4 : kNone; };
      EXPECT_EQ(kit::call(scroll_world_start), kPlaceWord);
      ASSERT_EQ(kit::call_count(do_mmenu_code_start), 1);
      EXPECT_EQ(kit::call_count(noshow_label_start), on_hotspot ? 1 : 0);
      // The calls around the menu, in order: the label goes, the menu, the hotspot test at
      // once with no hotspot recorded.
      const std::vector<kit::Call>& log = kit::calls();
      size_t menu = 0;
      while (log[menu].entry != do_mmenu_code_start) ++menu;
      if (on_hotspot) {
        EXPECT_EQ(log[menu - 1].entry, noshow_label_start);
      }
      EXPECT_EQ(log[menu + 1].entry, check_world_hotspots_start);
      int checks_before = 0;
      for (size_t i = 0; i < menu; ++i) checks_before += log[i].entry == check_world_hotspots_start;
      EXPECT_EQ(map.hotspot_at_check.at(size_t(checks_before)), kNone);
    });
  }
}

// ---- the cursor and the map ---------------------------------------------------------------

TEST_F(WorldLoopTest, TheCursorSteps2PerFrameAndRunsOn5FramesAfterThePointerStops) {
  kit::replay([] {
    Map map;
    stand_in_map(map, 150, 100, 100, 100);
    pointer_path(0, 10, 384, 2, 240, 0);  // one unit per frame to the right, fields 1-10
    choose_at(map, 24);
    EXPECT_EQ(kit::call(scroll_world_start), kPlaceWord);
    ASSERT_GE(map.passes.size(), 20u);
    EXPECT_EQ(cursor_x_of(map, 0), 150) << "no motion yet on the first pass";
    for (size_t p = 1; p <= 10; ++p) EXPECT_EQ(cursor_x_of(map, p), 150 + 2 * int32_t(p)) << "pass " << p;
    for (size_t p = 11; p <= 15; ++p) EXPECT_EQ(cursor_x_of(map, p), 150 + 2 * int32_t(p)) << "run-on pass " << p;
    for (size_t p = 16; p < map.passes.size(); ++p) EXPECT_EQ(cursor_x_of(map, p), 180) << "pass " << p;
    EXPECT_EQ(map.passes.back().scroll_x, 100);
    EXPECT_EQ(map.passes.back().cursor_y, 100);
    EXPECT_EQ(world_step_x.get(), 0u);
  });
}

TEST_F(WorldLoopTest, TheCursorPushesTheMapToItsEdgeAndThenWalksOnToItsOwn) {
  struct Case {
    const char* name;
    int32_t cursor_x, cursor_y, scroll_x, scroll_y;  // at the start
    int32_t dx, dy;                                  // the pointer's motion per field, device units
    Pass second, third, last;                        // after passes 2, 3 and at the end
  } cases[] = {
      {"right", 256, 100, 318, 100, 2, 0, {256, 100, 320, 100}, {258, 100, 320, 100}, {354, 100, 320, 100}},
      {"left", 128, 100, 2, 100, -2, 0, {128, 100, 0, 100}, {126, 100, 0, 100}, {20, 100, 0, 100}},
      {"down", 150, 160, 100, 198, 0, 2, {150, 160, 100, 200}, {150, 162, 100, 200}, {150, 226, 100, 200}},
      {"up", 150, 80, 100, 1, 0, -2, {150, 80, 100, 0}, {150, 78, 100, 0}, {150, 20, 100, 0}},
      // Far from the edge the map scrolls by 2 with the cursor held at its line.
      {"push right", 256, 100, 100, 100, 2, 0, {256, 100, 102, 100}, {256, 100, 104, 100}, {256, 100, 226, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::replay([&c] {
      const std::vector<Pass> passes = walk({c.cursor_x, c.cursor_y, c.scroll_x, c.scroll_y}, c.dx, c.dy, 60);
      ASSERT_GE(passes.size(), 60u);
      EXPECT_EQ(passes[1], c.second);
      EXPECT_EQ(passes[2], c.third);
      EXPECT_EQ(passes.back(), c.last);
    });
  }
}

// A step bounds the cursor only on its own side: one that a hotspot left outside the cursor's
// range walks back in by the step instead of jumping to the bound.
TEST_F(WorldLoopTest, AStepBoundsTheCursorOnlyOnTheSideItGoes) {
  struct Case {
    const char* name;
    int32_t cursor_x, cursor_y, scroll_x, scroll_y;
    int32_t dx, dy;
    int32_t x, y;  // after the first step
  } cases[] = {
      {"x 10 right", 10, 100, 0, 0, 2, 0, 12, 100},
      {"x 360 left", 360, 100, 0, 0, -2, 0, 358, 100},
      {"x 100 right", 100, 100, 0, 0, 2, 0, 102, 100},
      {"x 100 left", 100, 100, 0, 0, -2, 0, 98, 100},
      {"x 21 left stops at 20", 21, 100, 0, 0, -2, 0, 20, 100},
      {"x 353 right stops at 354", 353, 100, 320, 0, 2, 0, 354, 100},
      {"y 10 down", 150, 10, 0, 0, 0, 2, 150, 12},
      {"y 230 up", 150, 230, 0, 0, 0, -2, 150, 228},
      {"y 100 down", 150, 100, 0, 0, 0, 2, 150, 102},
      {"y 100 up", 150, 100, 0, 0, 0, -2, 150, 98},
      {"y 21 up stops at 20", 150, 21, 0, 0, 0, -2, 150, 20},
      {"y 225 down stops at 226", 150, 225, 0, 200, 0, 2, 150, 226},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::reset();
    const Pass start{c.cursor_x, c.cursor_y, c.scroll_x, c.scroll_y};
    const std::vector<Pass> passes = walk(start, c.dx, c.dy, 4);
    ASSERT_GE(passes.size(), 2u);
    EXPECT_EQ(passes[0], start) << "no motion yet";
    EXPECT_EQ(passes[1], (Pass{c.x, c.y, c.scroll_x, c.scroll_y}));
  }
}

TEST_F(WorldLoopTest, AChoiceKeepsWhereTheCursorAndTheMapStood) {
  Map map;
  stand_in_map(map, 300, 200, 20, 30);
  pointer_path(0, 3, 384, 2, 240, -2);
  choose_at(map, 6);
  const uint32_t d0 = kit::call(scroll_world_start);
  EXPECT_EQ(d0, kPlaceWord) << "the place word, zero-extended";
  const Pass last = map.passes.back();
  EXPECT_EQ(world_prev_cursor_x.get(), uint32_t(last.cursor_x));
  EXPECT_EQ(world_prev_cursor_y.get(), uint32_t(last.cursor_y));
  EXPECT_EQ(world_prev_scroll_x.get(), uint32_t(last.scroll_x));
  EXPECT_EQ(world_prev_scroll_y.get(), uint32_t(last.scroll_y));
  EXPECT_NE(last.cursor_x, 300);
  EXPECT_EQ(current_hotspot.get(), 4) << "the label stays until main removes it";
  EXPECT_EQ(kit::call_count(noshow_label_start), 0);
}

TEST_F(WorldLoopTest, ThePointerIsReCentredOnAStillFirstPassAndLaterOnlyOutsideItsBox) {
  struct Case {
    const char* name;
    bool moves_on_first_pass;
    std::vector<int> recentred_passes;  // passes (from 1) whose end re-centres the pointer
  } cases[] = {{"still", false, {1, 6}}, {"moving at once", true, {6}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::replay([&c] {
      Map map;
      stand_in_map(map, 150, 100, 100, 100);
      kit::pointer_script({{0, {384, 240, 0}}, {5, {740, 240, 0}}, {6, {384, 240, 0}}});
      // The pointer moves between the set-up's re-centring and the first read.
      if (c.moves_on_first_pass) kit::at_call(pt_status_start, 1).pointer(390, 240);
      choose_at(map, 9);
      kit::call(scroll_world_start);
      // The set-up centres the pointer first; then the passes whose moves found it off.
      const std::vector<kit::Call> moves = kit::calls_to(pt_set_position_start);
      ASSERT_EQ(moves.size(), 1 + c.recentred_passes.size());
      for (const kit::Call& m : moves) EXPECT_EQ(m.args, (std::vector<uint32_t>{kit::kVideoPath, 384, 240}));
      const std::vector<kit::Call> reads = kit::calls_to(pt_status_start);
      for (size_t i = 0; i < c.recentred_passes.size(); ++i) {
        const int p = c.recentred_passes[i];
        EXPECT_GT(moves[i + 1].time, reads[size_t(p - 1)].time) << "pass " << p;
        if (size_t(p) < reads.size()) {
          EXPECT_LT(moves[i + 1].time, reads[size_t(p)].time) << "pass " << p;
        }
      }
    });
  }
}

TEST_F(WorldLoopTest, EachPassFeedsTheDimmerAndWritesTheCycledColoursToPlaneB) {
  Map map;
  stand_in_map(map, 150, 100, 100, 100);
  for (int g = 0; g < 6; ++g) {
    world_cycle_first.at(uint32_t(g)).set(uint32_t(g + 1));
    world_cycle_length.at(uint32_t(g)).set(uint32_t(10 + g));
    world_cycle_delay.at(uint32_t(g)).set(uint32_t(20 + g));
  }
  kit::pointer_script({{0, {384, 240, 0}}, {2, {390, 240, 0}}});
  choose_at(map, 4);
  kit::call(scroll_world_start);
  EXPECT_EQ(bg_cycling_on.get(), 1u);
  for (uint32_t g = 0; g < 6; ++g) {
    EXPECT_EQ(bg_cycle_start.at(g).get(), g + 1);
    EXPECT_EQ(bg_cycle_length.at(g).get(), 10 + g);
    EXPECT_EQ(bg_cycle_delay.at(g).get(), 20 + g);
    EXPECT_EQ(bg_cycle_counter.at(g).get(), 20 + g);
  }
  // Still, moved at field 2, still, then the press: activities 0, 0, 1, 0 and the choice's 1.
  const std::vector<kit::Call> dims = kit::calls_to(screen_dimmer_start);
  const uint32_t activity[] = {0, 0, 1, 0, 1};
  ASSERT_EQ(dims.size(), 5u);
  for (size_t i = 0; i < dims.size(); ++i)
    EXPECT_EQ(dims[i].args, (std::vector<uint32_t>{activity[i], 54000, 1, 1, 1})) << "pass " << i + 1;
  // One block per pass, after the cycling step: cycle_instructions into entries 126-141.
  const std::vector<kit::DisplayBlock>& blocks = kit::display_calls().blocks;
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(blocks[0].table, kit::kFctB);
  EXPECT_EQ(blocks[0].first, 126);
  EXPECT_EQ(blocks[0].rows, 16);
  EXPECT_EQ(kit::call_count(cycle_bg_colors_start), 4);
  EXPECT_EQ(kit::call_count(read_bg_cycle_colors_start), 1);
  const std::vector<kit::Call> cursor = kit::calls_to(gc_set_position_start);
  ASSERT_EQ(cursor.size(), 5u) << "the set-up's and one per pass";
  EXPECT_EQ(cursor[0].args, (std::vector<uint32_t>{kit::kVideoPath, 300, 200}));
  EXPECT_EQ(kit::call_count(gc_show_start), 1);
}

TEST_F(WorldLoopTest, EndedMusicStartsAgainOutsideTheHelp) {
  Map map;
  stand_in_map(map, 150, 100, 100, 100);
  kit::pointer_script({{0, {384, 240, 0}}});
  kit::at_time(kit::field_time(2) + 1000).set(play_ended_flag, 1);
  choose_at(map, 5);
  kit::call(scroll_world_start);
  EXPECT_EQ(kit::call_count(play_overworld_music_start), 1);
}

// ---- the help demonstration -----------------------------------------------------------------

TEST_F(WorldLoopTest, InTheHelpTheNextVoiceOverStartsOnlyWhenThePlayEndedAndOneIsDue) {
  kit::replay([] {
    Map map;
    stand_in_map(map, 150, 100, 100, 100);
    help_active.set(1);
    help_script.set(help_input_stream.address());
    kit::put_bytes(help_voice_numbers.address(), {11, 22, 33});
    help_voice_list.set(help_voice_numbers.address());
    // Pass p runs after field p - 1: ended only, due only, both, both again, neither.
    kit::at_time(kit::field_time(1) - 1000).set(play_ended_flag, 1);
    kit::at_time(kit::field_time(2) - 1000).set(play_ended_flag, 0).set(help_voice_due, 1);
    kit::at_time(kit::field_time(3) - 1000).set(play_ended_flag, 1);
    kit::at_time(kit::field_time(5) - 1000).set(play_ended_flag, 0).set(help_voice_due, 0);
    // The help's own input: it presses the first button at its seventh step.
    map.hotspot = [] { return 4; };
    kit::stand_in(get_help_instruction_start).answers([](const kit::Call& c) {
      input_buttons.set(c.number == 7 ? 1 : 0);
      return 0u;
    });
    EXPECT_EQ(kit::call(scroll_world_start), kPlaceWord);
    const std::vector<kit::Call> voices = kit::calls_to(start_voice_over_start);
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_EQ(voices[0].args[0], 11u);
    EXPECT_EQ(voices[1].args[0], 22u);
    EXPECT_EQ(help_voice_list.get(), help_voice_numbers.address() + 2);
    EXPECT_EQ(kit::call_count(get_help_instruction_start), 7);
    EXPECT_EQ(kit::call_count(pt_status_start), 0) << "the help moves the cursor, not the pointer";
    EXPECT_EQ(kit::call_count(play_overworld_music_start), 0);
  });
}

TEST_F(WorldLoopTest, AHelpBrokenOffShowsNoLabelAtTheStart) {
  for (bool stopped : {false, true}) {
    SCOPED_TRACE(stopped);
    kit::reset();
    Map map;
    stand_in_map(map, 150, 100, 100, 100);
    help_active.set(1);
    help_script.set(stopped ? help_stream_stop.address() : help_input_stream.address());
    map.hotspot = [] { return 4; };
    kit::stand_in(get_help_instruction_start).answers([](const kit::Call&) {
      input_buttons.set(1);
      return 0u;
    });
    EXPECT_EQ(kit::call(scroll_world_start), kPlaceWord);
    // Without the set-up's test no hotspot is known on the first pass: the choice waits
    // for the pass's own test.
    const kit::Call& first = kit::calls()[size_t(std::find_if(kit::calls().begin(), kit::calls().end(), [](const kit::Call& c) {
                                                   return c.entry == check_world_hotspots_start ||
                                                          c.entry == get_help_instruction_start;
                                                 }) - kit::calls().begin())];
    EXPECT_EQ(first.entry, stopped ? get_help_instruction_start : check_world_hotspots_start);
    EXPECT_EQ(kit::call_count(get_help_instruction_start), stopped ? 2 : 1);
  }
}

}  // namespace
