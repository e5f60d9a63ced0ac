/*
 * Runs the menu's loop and its two helpers, can_save_restore and wait_for_menu_option, against
 * scripted pointer readings, and checks the globals they leave and the calls they log. A test sets
 * up the fixture, opens a page, changes the globals its case needs, installs a script and then
 * calls the routine. The order matters, since setup and open_on overwrite those globals and setup
 * installs a script of its own. Tests with several cases reset the kit before each one, so that
 * call counts and script positions start afresh.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/flow/menu_fixture.h"
#include "game/testkit/kit.h"

namespace {
using MenuLoopTest = kit::Test;
using menu::Stick;

// The highlight drawn since `from`: (option, colour) of each font call of the loop.
std::vector<std::pair<uint32_t, uint32_t>> highlights(size_t from = 0) {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  // The second argument is 81 + 21 * option, so 102 means option 1; the fifth argument is the
  // colour.
  for (const auto& a : menu::args_of(color_font_draw_start, from)) out.push_back({(a[1] - 81) / 21, a[4]});
  return out;
}
}  // namespace

// The idle count is raised before it is compared and before the wait. Passes 1 to 1399 run in
// full, and the 1400th leaves at once, which gives 1399 waits and readings but a count of 1400.
TEST_F(MenuLoopTest, TheIdleTitleMenuStartsTheMarketDemoWithoutWaitingAgain) {
  menu::setup();
  menu::open_on(0);
  // setup leaves the menu in a game, where idle passes are not counted.
  mmenu_request.set(0);
  market_demo.set(0);
  mmenu_idle_count.set(0);
  // The script must not close the loop, so that the idle limit alone ends it.
  menu::stick_script({}, false);
  kit::call(mmenu_loop_start);
  EXPECT_EQ(kit::call_count(wait_for_line_event_start), 1399);
  EXPECT_EQ(kit::call_count(check_stick_start), 1399);
  // The dimmer is the last call of a full pass, so nothing was called in the pass that started the
  // demo.
  EXPECT_EQ(kit::calls().back().entry, screen_dimmer_start);
  EXPECT_EQ(mmenu_idle_count.get(), 1400u);
  EXPECT_EQ(mkt_demo_stop_flag.get(), 0u);
  EXPECT_EQ(market_demo.get(), 1u);
  EXPECT_EQ(mkt_demo_new.get(), 1u);
  EXPECT_EQ(mkt_demo_pos.get(), demo_input_stream.address());
  EXPECT_EQ(mmenu_new_game.get(), 1u);
  EXPECT_EQ(mmenu_done.get(), 1u);
  EXPECT_EQ(kit::call_count(debounce_trig_start), 0);
}

TEST_F(MenuLoopTest, NoIdlePassesAreCountedInAGameOrWhileTheDemoPlays) {
  struct Case {
    const char* name;
    uint32_t request, demo;
  };
  for (const Case c : {Case{"in a game", 1, 0}, Case{"demo playing", 0, 1}}) {
    SCOPED_TRACE(c.name);
    kit::reset();
    menu::setup();
    menu::open_on(0);
    mmenu_request.set(c.request);
    market_demo.set(c.demo);
    mmenu_idle_count.set(7);
    // 1500 readings without input and the closing one make 1501 passes, well beyond the 1400 that
    // would start the demo if they counted.
    menu::stick_script(std::vector<Stick>(1500));
    kit::call(mmenu_loop_start);
    EXPECT_EQ(kit::call_count(wait_for_line_event_start), 1501);
    EXPECT_EQ(mmenu_idle_count.get(), 7u);
    EXPECT_EQ(mmenu_new_game.get(), 0u);
    EXPECT_EQ(mkt_demo_new.get(), 0u);
  }
}

// The five arguments are the wake flag, the idle limit, 0 after a disc failure and otherwise 1, 1
// on the title menu and otherwise 0, and a constant 1. Bits other than the two buttons do not wake
// the dimmer: 0x8000 & 3 is 0, while 0x8003 & 3 is 3.
TEST_F(MenuLoopTest, TheDimmerHearsOfEveryInput) {
  struct Case {
    const char* name;
    uint32_t play_mode, request;
    Stick stick;
    std::vector<uint32_t> args;  // screen_dimmer's five
    uint32_t buttons_after;
  };
  const Case cases[] = {
      {"no input in a game", 0, 1, {0, 0}, {0, 54000, 1, 0, 1}, 0},
      {"no input on the title menu", 0, 0, {0, 0}, {0, 54000, 1, 1, 1}, 0},
      {"no input after a disc failure", 3, 1, {0, 0}, {0, 54000, 0, 0, 1}, 0},
      {"a movement without a step", 0, 1, {2, 0}, {1, 54000, 1, 0, 1}, 0},
      {"both buttons", 0, 1, {0, 3}, {1, 54000, 1, 0, 1}, 3},
      {"other bits only", 0, 1, {0, 0x8000}, {0, 54000, 1, 0, 1}, 0},
      {"both buttons among other bits", 0, 1, {0, 0x8003}, {1, 54000, 1, 0, 1}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::reset();
    menu::setup();
    menu::open_on(0);
    play_mode.set(c.play_mode);
    mmenu_request.set(c.request);
    menu::stick_script({c.stick});
    // The buttons long is captured at the moment of the call, because the next reading of the
    // script overwrites it with 0.
    kit::stand_in(screen_dimmer_start).copies([](const kit::Call&) {
      return std::vector<kit::Area>{{input_buttons.address(), 4}};
    });
    kit::call(mmenu_loop_start);
    const auto dimmer = kit::calls_to(screen_dimmer_start);
    ASSERT_FALSE(dimmer.empty());
    // The first call belongs to the scripted reading; the pass that closes the loop makes a second
    // one.
    EXPECT_EQ(dimmer[0].args, c.args);
    // Without a movement the buttons long is kept masked to the two buttons.
    EXPECT_EQ(dimmer[0].copies[0].longword(0), c.buttons_after);
    // Both buttons together give 3, which is neither 1 nor 2, so no case here chooses anything.
    EXPECT_EQ(kit::call_count(debounce_trig_start), 0);
  }
}

// The buttons are tested before the direction, so {4, 1} chooses option 0 and drops the movement.
// With {4, 3} the button test fails, the direction table is used and the selection goes from 0 to
// 1.
TEST_F(MenuLoopTest, OneButtonAloneChoosesAndEndsThePass) {
  struct Case {
    const char* name;
    Stick stick;
    bool chosen;
    uint32_t option;  // afterwards
  };
  const Case cases[] = {
      {"button 1", {0, 1}, true, 0},
      {"button 2", {0, 2}, true, 0},
      {"button 1 while moving down", {4, 1}, true, 0},
      {"both buttons: no choice, the step is taken", {4, 3}, false, 1},
      {"no button", {4, 0}, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::reset();
    menu::setup();
    menu::open_on(0);  // in a game: option 0 returns to the game
    menu::stick_script({c.stick});
    kit::call(mmenu_loop_start);
    EXPECT_EQ(kit::call_count(debounce_trig_start), c.chosen ? 1 : 0);
    EXPECT_EQ(mmenu_option.get(), c.option);
    EXPECT_EQ(mmenu_done.get(), 1u);  // by the choice, or by the script's end
    EXPECT_EQ(mmenu_new_game.get(), 0u);
    if (c.chosen) {
      // The choice comes after the button is released; nothing more happens in the pass.
      const auto& log = kit::calls();
      // Returning to the game only sets mmenu_done and calls none of the logged routines, so the
      // debounce stays last in the log.
      EXPECT_EQ(log.back().entry, debounce_trig_start);
      EXPECT_TRUE(highlights().empty());
    }
  }
}

// On the load and save pages the search and the loop's own step share the move. From option 0 with
// slot 2 empty, can_save_restore rejects option 1, finds 2 and sets the selection to 1; the loop
// then adds 1 and lands on 2. The main page ignores the slots. Codes are compared unsigned, so
// 0xFFFFFFFF is above 8 just as 9 is.
TEST_F(MenuLoopTest, StepsSkipTheSlotsThatCannotBeChosen) {
  struct Case {
    const char* name;
    uint32_t page;
    std::vector<uint32_t> empty, usable;
    uint32_t from, direction, to;
  };
  const Case cases[] = {
      {"load, down over slot 2", 1, {0, 1, 0, 0}, {1, 1, 1, 1}, 0, 4, 2},
      {"load, down over slots 2 and 3", 1, {0, 1, 1, 0}, {1, 1, 1, 1}, 0, 3, 3},
      {"load, up from option 0", 1, {0, 0, 0, 0}, {1, 1, 1, 1}, 0, 8, 0},
      {"load, up with every slot empty", 1, {1, 1, 1, 0}, {1, 1, 1, 1}, 3, 8, 3},
      {"load, up over slot 2", 1, {0, 1, 0, 0}, {1, 1, 1, 1}, 2, 1, 0},
      {"save, down over slot 2", 2, {0, 0, 0, 0}, {1, 0, 1, 1}, 0, 5, 2},
      {"save, up over slots 2 and 3", 2, {0, 0, 0, 0}, {1, 0, 0, 1}, 3, 7, 0},
      {"main page, down from the last option", 0, {1, 1, 1, 0}, {0, 0, 0, 1}, 5, 4, 5},
      {"main page, up", 0, {1, 1, 1, 0}, {0, 0, 0, 1}, 2, 8, 1},
      {"main page, right: no step", 0, {0, 0, 0, 0}, {1, 1, 1, 1}, 2, 2, 2},
      {"a code above 8", 0, {0, 0, 0, 0}, {1, 1, 1, 1}, 2, 9, 2},
      {"a negative code", 0, {0, 0, 0, 0}, {1, 1, 1, 1}, 2, 0xFFFFFFFF, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::reset();
    menu::setup();
    menu::open_on(c.page);
    mmenu_option.set(c.from);
    // The highlight must start on the same option, or the loop would redraw it even without a
    // step.
    mmenu_highlighted.set(c.from);
    for (uint32_t i = 0; i < 4; ++i) {
      save_slot_empty.at(i).set(c.empty[i]);
      save_slot_usable.at(i).set(c.usable[i]);
    }
    menu::stick_script({{c.direction, 0}});
    kit::call(mmenu_loop_start);
    EXPECT_EQ(mmenu_option.get(), c.to);
    EXPECT_EQ(mmenu_highlighted.get(), c.to);
    if (c.to != c.from) {
      // The new option highlighted first, then the old one normal, then the pace's 25 fields.
      EXPECT_EQ(highlights(), (std::vector<std::pair<uint32_t, uint32_t>>{{c.to, 82}, {c.from, 79}}));
      // The pace's own reading is the script's second call and closes the loop, so there is one
      // pass: its wait and the 25 of the pace.
      EXPECT_EQ(kit::call_count(wait_for_line_event_start), 1 + 25);
    } else {
      EXPECT_TRUE(highlights().empty());
      // Without a move there is no pace, so a second pass is needed to reach the end of the
      // script.
      EXPECT_EQ(kit::call_count(wait_for_line_event_start), 2);
    }
  }
}

// Page 4 has options 0 to 2. In mode 3 the second step takes the selection to 2, and the loop puts
// it back to 1 before comparing it with the highlight; they are equal, so nothing is drawn.
TEST_F(MenuLoopTest, AfterADiscFailurePageFourNeverHighlightsItsLastOption) {
  for (uint32_t mode : {3u, 0u}) {
    SCOPED_TRACE(mode);
    kit::reset();
    menu::setup();
    menu::open_on(4);
    play_mode.set(mode);
    // Down (the next reading is the pace's), down again, nothing.
    menu::stick_script({{4, 0}, {0, 0}, {4, 0}, {0, 0}, {0, 0}});
    kit::call(mmenu_loop_start);
    std::vector<std::pair<uint32_t, uint32_t>> expected = {{1, 82}, {0, 79}};
    // In mode 0 the second step stands and adds its own pair of font calls.
    if (mode != 3) expected.insert(expected.end(), {{2, 82}, {1, 79}});
    EXPECT_EQ(highlights(), expected);
    EXPECT_EQ(mmenu_option.get(), mode == 3 ? 1u : 2u);
  }
}

TEST_F(MenuLoopTest, TheMusicIsStartedAgainOnlyWhileNoDemoPlays) {
  struct Case {
    uint32_t ended, demo;
    int starts;
  };
  for (const Case c : {Case{1, 0, 3}, Case{0, 0, 0}, Case{1, 1, 0}}) {
    SCOPED_TRACE(c.ended * 10 + c.demo);
    kit::reset();
    menu::setup();
    menu::open_on(0);
    play_ended_flag.set(c.ended);
    market_demo.set(c.demo);
    menu::stick_script({{0, 0}, {0, 0}});
    kit::call(mmenu_loop_start);
    EXPECT_EQ(kit::call_count(play_overworld_music_start), c.starts);
    // Each start comes after the pass's wait and before its reading of the pointer.
    const auto& log = kit::calls();
    for (size_t i = 0; i < log.size(); ++i)
      if (log[i].entry == play_overworld_music_start) {
        // The neighbours in the log always exist here, because a pass waits before it starts the
        // music and reads the pointer after it.
        EXPECT_EQ(log[i - 1].entry, wait_for_line_event_start);
        EXPECT_EQ(log[i + 1].entry, check_stick_start);
      }
  }
}

TEST_F(MenuLoopTest, ThePlayerTakingTheControlsEndsTheDemo) {
  menu::setup();
  menu::open_on(0);
  mmenu_request.set(0);
  market_demo.set(1);
  mmenu_idle_count.set(33);
  kit::stand_in(check_stick_start).args(1).answers([](const kit::Call& c) {
    write32(c.args[0], 0);
    input_buttons.set(0);
    if (c.number == 1) mkt_demo_stop_flag.set(1);
    if (c.number == 3) mmenu_done.set(1);
    return 0u;
  });
  kit::call(mmenu_loop_start);
  EXPECT_EQ(market_demo.get(), 0u);
  EXPECT_EQ(mkt_demo_stop_flag.get(), 0u);
  // Reset by the interruption, then counted again on the title menu's next two passes.
  EXPECT_EQ(mmenu_idle_count.get(), 2u);
}

// Only the low byte of the step counts and it is sign-extended, so 0xFF and 0x1FF both mean -1.
// With slots 2 and 3 empty, a step of 1 from option 0 finds option 3 at distance 3 and moves the
// selection by 3 - 1 = 2, leaving the last step to the caller. A search that runs off either end
// answers 0 and moves nothing.
TEST_F(MenuLoopTest, CanSaveRestoreMovesTheSelectionToJustBeforeTheSlotItFinds) {
  struct Case {
    const char* name;
    uint32_t page;
    std::vector<uint32_t> empty, usable;
    uint32_t option, step, result, option_after;
  };
  const Case cases[] = {
      {"another page", 3, {1, 1, 1, 0}, {0, 0, 0, 1}, 1, 1, 1, 1},
      {"load, two empty slots ahead", 1, {0, 1, 1, 0}, {1, 1, 1, 1}, 0, 1, 1, 2},
      {"load, nothing above", 1, {1, 1, 1, 0}, {1, 1, 1, 1}, 3, 0xFF, 0, 3},
      {"save, the next one up usable", 2, {0, 0, 0, 0}, {0, 0, 1, 1}, 3, 0x1FF, 1, 3},
      {"load, past the last option", 1, {0, 0, 0, 0}, {1, 1, 1, 1}, 3, 1, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::reset();
    menu::setup();
    menu::open_on(c.page);
    mmenu_option.set(c.option);
    for (uint32_t i = 0; i < 4; ++i) {
      save_slot_empty.at(i).set(c.empty[i]);
      save_slot_usable.at(i).set(c.usable[i]);
    }
    EXPECT_EQ(kit::call(can_save_restore_start, {c.step}), c.result);
    EXPECT_EQ(mmenu_option.get(), c.option_after);
  }
}

TEST_F(MenuLoopTest, TheMenuOptionPaceIsTwentyFiveFieldsThenOneReading) {
  menu::setup();
  kit::call(wait_for_menu_option_start);
  const auto& log = kit::calls();
  // The size is asserted first because the checks below index the log.
  ASSERT_EQ(log.size(), 26u);
  for (size_t i = 0; i < 25; ++i) EXPECT_EQ(log[i].entry, wait_for_line_event_start);
  EXPECT_EQ(log[25].entry, check_stick_start);
  // The reading goes into the same record the loop uses, so it replaces the direction that caused
  // the move.
  EXPECT_EQ(log[25].args[0], stick_record.address());
}

TEST_F(MenuLoopTest, ADirectionTableWordThatNamesNoStepGoesToTheDispatcher) {
  menu::setup();
  menu::open_on(0);
  // Replaces just the word for direction 6. The new target lies 0x385C past the base, which fits
  // the signed word the loop adds.
  kit::put_switch_table(0x1087A6 + 2 * 6, 0x1087A4, {0x10C000});
  kit::stand_in(0x10C000).never_returns();
  menu::stick_script({{6, 0}});
  // The target never returns, so the test uses kit::run, whose outcome tells where the run ended.
  const kit::Outcome end = kit::run(mmenu_loop_start);
  EXPECT_TRUE(end.ended);
  EXPECT_EQ(end.ended_in, 0x10C000u);
}

TEST_F(MenuLoopTest, TheLoopMatchesWithYields) {
  kit::replay([] {
    menu::setup();
    kit::stand_in(wait_for_line_event_start).waits_for(line_event_flag);
    menu::open_on(1);
    save_slot_empty.at(1).set(1);
    mmenu_request.set(0);
    play_ended_flag.set(1);
    // Down over slot 2, the pace's reading, up over it again, the pace's reading, then
    // button 1: a load of slot 1.
    menu::stick_script({{4, 0}, {0, 0}, {8, 0}, {0, 0}, {0, 1}});
    kit::call(mmenu_loop_start);
    EXPECT_EQ(kit::call_count(load_game_from_NVR_start), 1);
  });
}
