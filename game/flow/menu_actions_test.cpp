#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/flow/help_test_util.h"

namespace {

using namespace helptest;
using MenuActionsTest = kit::Test;

// What the menu leaves after one visit.
struct Visit {
  uint8_t quit = 0, new_game = 0, help = 0;
  uint8_t market_demo = 0, demo_new = 0, demo_stop = 0;
};

// A menu stand-in that leaves the flags of each visit in turn (after the last, none).
void menu_visits(std::vector<Visit> visits) {
  kit::stand_in(mmenu_init_start).answers([visits](const kit::Call& c) {
    // Call numbers start at 1: with two visits, calls 1 and 2 take entries 0 and 1, and call 3
    // gets a Visit of zeros, which asks for nothing and lets the menu code come to an end.
    const Visit v = size_t(c.number) <= visits.size() ? visits[size_t(c.number) - 1] : Visit{};
    // The zeros are written too, so a flag from an earlier visit or from the test's setup does not
    // survive into this one.
    mmenu_quit.set(v.quit);
    mmenu_new_game.set(v.new_game);
    mmenu_help.set(v.help);
    market_demo.set(v.market_demo);
    mkt_demo_new.set(v.demo_new);
    mkt_demo_stop_flag.set(v.demo_stop);
    return 0u;
  });
}

void stand_in_actions() {
  stand_in_help_ends();
  kit::stand_in_all({roll_credits_start, initial_item_quantity_start, initial_areas_start, set_life_hearts_start});
  // A test that reaches quit_game must use kit::run, which reports where the run ended.
  kit::stand_in(quit_game_start).args(1).never_returns();
  kit::stand_in(play_background_animation_start).args(1);
  kit::stand_in(play_animation_start).args(1);
  kit::stand_in(gc_show_start).args(1);
  kit::stand_in(wait_for_line_event_start).waits_for(line_event_flag);
  kit::stand_in(get_input_start);
  video_path.set(kit::kVideoPath);
}

// The names of the calls made, in order, leaving out the help's pointer and sound calls.
std::vector<std::string> actions() {
  std::vector<std::string> out;
  // Tests that care about the calls left out here count them or read their arguments directly.
  // sattenuation is a different entry from attenuation and stays in.
  for (const kit::Call& c : kit::calls())
    if (c.entry != wait_for_line_event_start && c.entry != get_input_start && c.entry != pt_set_position_start &&
        c.entry != attenuation_start && c.entry != abort_rtrs_start)
      out.push_back(c.name);
  return out;
}
using Names = std::vector<std::string>;

TEST_F(MenuActionsTest, EachVisitCarriesOutTheChoice) {
  struct Case {
    const char* name;
    std::vector<Visit> visits;
    // mmenu_request before the call: at 0 a plain visit gives the saved cursor its start place, at
    // 1 the cursor is left alone.
    uint32_t request_before;
    Names calls;
    std::function<void()> check;
  } cases[] = {
      {"the first visit of a game, no choice", {{}}, 0, {"mmenu_init", "gc_show"},
       [] {
         EXPECT_EQ(world_prev_cursor_x.get(), 128u);
         EXPECT_EQ(world_prev_cursor_y.get(), 60u);
         EXPECT_EQ(mmenu_request.get(), 1u);
         EXPECT_EQ(kit::calls_to(gc_show_start)[0].args[0], kit::kVideoPath);
       }},
      {"a later visit leaves the saved cursor", {{}}, 1, {"mmenu_init", "gc_show"},
       [] {
         EXPECT_EQ(world_prev_cursor_x.get(), 5u);
         EXPECT_EQ(world_prev_cursor_y.get(), 6u);
       }},
      {"a new game", {{.new_game = 1}}, 0,
       {"mmenu_init", "play_background_animation", "initial_item_quantity", "initial_areas", "set_life_hearts",
        "gc_show"},
       [] {
         EXPECT_EQ(kit::calls_to(play_background_animation_start)[0].args[0], 0u);
         EXPECT_EQ(selected_item.get(), 99u);
         EXPECT_EQ(open_doors_flag.get(), 0u);
         EXPECT_EQ(death_reprieve.get(), 0u);
         EXPECT_EQ(play_ended_flag.get(), 1u);
         EXPECT_EQ(mkt_demo_stop_flag.get(), 0u);
         EXPECT_EQ(mmenu_request.get(), 1u);
       }},
      {"the demo, touched during its sequence", {{.new_game = 1, .market_demo = 1, .demo_stop = 1}}, 0,
       {"mmenu_init", "play_background_animation", "sattenuation", "play_overworld_music"},
       [] {
         EXPECT_EQ(market_demo.get(), 0u);
         EXPECT_EQ(first_args(sattenuation_start), (std::vector<uint32_t>{127}));
         EXPECT_EQ(mmenu_request.get(), 0u) << "the demo leaves it";
         // The request is 0 as in the first case, yet the cursor keeps the 5 set by the loop
         // below: a demo broken off does not place it.
         EXPECT_EQ(world_prev_cursor_x.get(), 5u);
       }},
      {"the demo runs a nested visit, touched in it", {{.new_game = 1, .market_demo = 1}, {.market_demo = 1, .demo_stop = 1}}, 0,
       {"mmenu_init", "play_background_animation", "mmenu_init", "gc_show", "sattenuation", "play_overworld_music"},
       [] {
         EXPECT_EQ(market_demo.get(), 0u);
         EXPECT_EQ(mmenu_request.get(), 0u);
       }},
      {"the demo runs a nested visit to its end", {{.new_game = 1, .market_demo = 1}, {.market_demo = 1}}, 0,
       {"mmenu_init", "play_background_animation", "mmenu_init", "gc_show"}, [] {}},
      {"a demo flag left set repeats the pass", {{.demo_new = 1}, {}}, 1,
       {"mmenu_init", "gc_show", "mmenu_init", "gc_show"}, [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::reset();
    stand_in_actions();
    menu_visits(c.visits);
    mmenu_request.set(c.request_before);
    world_prev_cursor_x.set(5);
    world_prev_cursor_y.set(6);
    // Non-zero, because the new-game case expects 0 in this flag and the next, which would prove
    // nothing if they began at 0.
    open_doors_flag.set(1);
    death_reprieve.set(1);
    selected_item.set(4);
    mkt_demo_stop_flag.set(1);
    kit::call(do_mmenu_code_start);
    EXPECT_EQ(actions(), c.calls);
    c.check();
  }
}

TEST_F(MenuActionsTest, QuitPlaysTheCreditsAndEndsTheProgram) {
  stand_in_actions();
  menu_visits({{.quit = 1}});
  const kit::Outcome end = kit::run(do_mmenu_code_start);
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.ended_in, quit_game_start);
  EXPECT_EQ(end.end_args, (std::vector<uint32_t>{0}));
  EXPECT_EQ(actions(), (Names{"mmenu_init", "roll_credits", "quit_game"}));
}

// The player's items before the help.
void own_items(uint32_t rubies) {
  // Indexed by item number. The help's start changes items 0, 7, 8, 24 and 25, while the 7 of item
  // 22 is high enough to be kept. Item 21 is overwritten below.
  const uint32_t values[28] = {0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 1, 1, 0, 0};
  for (uint32_t n = 0; n < 28; ++n) item_quantities.at(n).set(values[n]);
  item_quantities.at(21).set(rubies);
  selected_item.set(0xFE);  // a negative byte, kept sign-extended
}

TEST_F(MenuActionsTest, TheHelpStartsWithItsEquipment) {
  // 50 is enough and is kept; 10 is raised to 38.
  for (uint32_t rubies : {50u, 10u}) {
    SCOPED_TRACE(rubies);
    kit::reset();
    stand_in_actions();
    // demo_new alone would bring a second pass, as the table above shows. Set together with help
    // it must end up cleared, with one mmenu_init in the list.
    menu_visits({{.help = 1, .demo_new = 1}});
    own_items(rubies);
    input_buttons.set(3);
    mmenu_request.set(1);
    kit::call(do_mmenu_code_start);

    EXPECT_EQ(help_active.get(), 1u);
    EXPECT_EQ(help_script.get(), help_input_stream.address());
    EXPECT_EQ(help_script.get(), cpu.a[5] - 14094);
    EXPECT_EQ(help_voice_list.get(), cpu.a[5] - 14126);
    EXPECT_EQ(help_voice_wait.get() | help_voice_hold.get(), 0u);
    EXPECT_EQ(item_quantities.at(21).get(), rubies == 50 ? 50u : 38u);
    EXPECT_EQ(item_quantities.at(0).get(), 1u);
    EXPECT_EQ(item_quantities.at(22).get(), 7u) << "above 3: kept";
    EXPECT_EQ(item_quantities.at(8).get(), 6u);
    EXPECT_EQ(item_quantities.at(7).get(), 3u);
    EXPECT_EQ(item_quantities.at(24).get() | item_quantities.at(25).get(), 0u);
    EXPECT_EQ(selected_item.get(), 99u);
    // The player's own values are saved as 16-bit words. The rubies at offset 6 are the count
    // before any raise to 38, and the selected item at 14 shows byte 0xFE widened to 0xFFFE.
    const uint32_t at = help_saved_items.address();
    EXPECT_EQ(read16(at + 6), rubies);
    EXPECT_EQ(read16(at + 10), 1u) << "item 7";
    EXPECT_EQ(read16(at + 12), 1u) << "item 24";
    EXPECT_EQ(read16(at + 14), 0xFFFEu);
    EXPECT_EQ(input_x.get(), 192u);
    EXPECT_EQ(input_y.get(), 120u);
    EXPECT_EQ(input_prev_x.get(), 192u);
    EXPECT_EQ(input_prev_y.get(), 120u);
    // The pointer is set in doubled coordinates: 192 and 120 become 384 and 240.
    EXPECT_EQ(kit::calls_to(pt_set_position_start)[0].args, (std::vector<uint32_t>{kit::kVideoPath, 384, 240}));
    EXPECT_EQ(kit::calls_to(play_animation_start)[0].args[0], 50u);
    // With no button pressed the call waits five times; the next test breaks off at the third.
    EXPECT_EQ(kit::call_count(wait_for_line_event_start), 5);
    EXPECT_EQ(mkt_demo_new.get(), 0u) << "and no second pass";
    EXPECT_EQ(input_buttons.get(), 0u);
    EXPECT_EQ(help_voice_due.get(), 1u);
    EXPECT_EQ(actions(), (Names{"mmenu_init", "set_life_hearts", "play_animation", "gc_show"}));
    EXPECT_EQ(help_ended.get(), 0u);
  }
}

TEST_F(MenuActionsTest, ASkippedHelpGivesTheItemsBackAndShowsTheMenuAgain) {
  struct Case {
    const char* name;
    uint32_t skipped;   // play_animation's answer
    int button_field;   // the get_input call that answers 1, 0 for none
    int fields;
  } cases[] = {
      {"the opening skipped", 1, 0, 0},
      {"a button in the third field", 0, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::reset();
    stand_in_actions();
    kit::stand_in(play_animation_start).args(1).returns(c.skipped);
    // Call numbers start at 1, so a button_field of 0 matches no call and get_input keeps
    // answering 0.
    kit::stand_in(get_input_start).answers([c](const kit::Call& call) { return call.number == c.button_field ? 1u : 0u; });
    menu_visits({{.help = 1}, {}});
    own_items(10);
    // Taken after own_items and before the call, so equality afterwards shows that the equipment
    // given by the help was taken back.
    const std::vector<uint32_t> before = kept_words();
    mmenu_request.set(1);
    kit::call(do_mmenu_code_start);
    EXPECT_EQ(kept_words(), before);
    EXPECT_EQ(help_active.get(), 0u);
    EXPECT_EQ(help_ended.get(), 1u);
    EXPECT_EQ(kit::call_count(wait_for_line_event_start), c.fields);
    EXPECT_EQ(actions(), (Names{"mmenu_init", "set_life_hearts", "play_animation", "sattenuation",
                                "play_overworld_music", "mmenu_init", "gc_show"}));
    EXPECT_EQ(input_buttons.get(), 2u);
  }
}

// The idle title menu starts the demo (its flags as the menu loop sets them), the player
// touches the controls in the demo's sequence; the menu that comes back starts a new game and
// is not opened again.
TEST_F(MenuActionsTest, ADemoBrokenOffBringsTheMenuBackOnce) {
  stand_in_actions();
  // menu_visits would write all six flags at each visit. Here the second visit must find the demo
  // flags as the code left them.
  kit::stand_in(mmenu_init_start).answers([](const kit::Call& c) {
    mmenu_new_game.set(c.number <= 2 ? 1 : 0);
    if (c.number == 1) {
      market_demo.set(1);
      mkt_demo_new.set(1);
      mkt_demo_stop_flag.set(0);
    }
    return 0u;
  });
  // The stop flag is set at both plays. It breaks off the demo, but in the second visit the new
  // game goes on to initial_item_quantity all the same.
  kit::stand_in(play_background_animation_start).args(1).answers([](const kit::Call&) {
    mkt_demo_stop_flag.set(1);  // skipped by a button
    return 0u;
  });
  kit::call(do_mmenu_code_start);
  // There is no third mmenu_init: the demo flag from the first visit brings the menu back once and
  // has to be 0 when the second pass ends.
  EXPECT_EQ(actions(), (Names{"mmenu_init", "play_background_animation", "sattenuation", "play_overworld_music",
                              "mmenu_init", "play_background_animation", "initial_item_quantity", "initial_areas",
                              "set_life_hearts", "gc_show"}));
  EXPECT_EQ(mkt_demo_new.get(), 0u);
  EXPECT_EQ(market_demo.get(), 0u);
  EXPECT_EQ(mmenu_request.get(), 1u);
}

TEST_F(MenuActionsTest, NestedVisitsReplayWithYields) {
  kit::replay([] {
    stand_in_actions();
    // The demo's visit starts the help, which is skipped; its visit repeats once.
    menu_visits({{.new_game = 1, .market_demo = 1}, {.help = 1}, {.demo_new = 1}, {}});
    kit::stand_in(play_animation_start).args(1).returns(1);
    kit::call(do_mmenu_code_start);
    // One call per list entry: the demo's visit, the nested one that picks the help, the menu
    // after the skipped help, whose demo_new asks for another pass, and the last, whose zeros end
    // it.
    EXPECT_EQ(kit::call_count(mmenu_init_start), 4);
  });
}

}  // namespace
