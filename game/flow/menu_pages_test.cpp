/*
 * Drives the menu's routines one choice or one opening at a time and checks what they leave
 * behind: the page, the result flags, the calls made and the line events waited for. A test either
 * puts the menu on a page with menu::open_on and calls choose, or feeds a stick script to
 * mmenu_init_start and lets the whole opening run. The state lives in the program's own variables,
 * so order matters: a flag that a case needs is set after clear_results, which would zero it.
 * Line-event counts measure the rolls, as scroll_position waits for one event at each step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/flow/menu_fixture.h"
#include "game/testkit/kit.h"

namespace {
using MenuPagesTest = kit::Test;
using menu::Stick;

// The result flags and the page, as one comparable value.
struct Flags {
  // The order matters, because the expected values below are written as bare lists in it: {2, 1,
  // 1, 0, 0, 1, 1} is page 2, done, quit, save_and_quit and saved.
  uint32_t page, done, quit, help, new_game, save_and_quit, saved;
  bool operator==(const Flags&) const = default;
};
// Lets a failed EXPECT_EQ print the fields by name instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, const Flags& f) {
  return os << "page " << f.page << " done " << f.done << " quit " << f.quit << " help " << f.help << " new "
            << f.new_game << " save_and_quit " << f.save_and_quit << " saved " << f.saved;
}
Flags flags() {
  return {mmenu_page.get(), mmenu_done.get(), mmenu_quit.get(), mmenu_help.get(), mmenu_new_game.get(),
          mmenu_save_and_quit.get(), mmenu_saved.get()};
}
// Leaves mmenu_page alone, so it can follow menu::open_on without losing the page just opened.
void clear_results() {
  for (auto f : {mmenu_done, mmenu_quit, mmenu_help, mmenu_new_game, mmenu_save_and_quit, mmenu_saved}) f.set(0);
}
// For choices that return. A choice expected to end in a routine that never comes back goes
// through kit::run instead, whose Outcome tells where it ended.
void choose(uint32_t option) { kit::call(mmenu_choice_start, {option}); }

// The titles drawn on the title row (25), with their colours.
std::vector<std::pair<std::string, uint32_t>> titles_drawn() {
  std::vector<std::pair<std::string, uint32_t>> out;
  // Argument 1 of the draw call is the row, 2 the text's address and 4 the colour. Other rows are
  // skipped, so the list holds one entry for each title drawn, in drawing order.
  for (const auto& a : menu::args_of(color_font_draw_start))
    if (a[1] == 25) out.push_back({menu::text_at(a[2]), a[4]});
  return out;
}
}  // namespace

// One choice per case, from a fixed page and situation. Quitting from page 0 depends on three
// inputs: it leads to the offer to save (page 4) only in a game (request 1), with nothing saved in
// this opening and at least one usable slot; otherwise it leads to the plain quit page (5). The
// case {0, 0, 1} makes only the third slot usable, so a search that stopped early would fail it.
TEST_F(MenuPagesTest, EachOptionDoesWhatItsPageSays) {
  struct Case {
    const char* name;
    uint32_t page, option, request, saved;
    std::vector<uint32_t> usable;
    Flags after;
  };
  // page, done, quit, help, new game, save and quit, saved
  const Case cases[] = {
      {"new game on the title menu", 0, 0, 0, 0, {1, 1, 1}, {0, 1, 0, 0, 1, 0, 0}},
      {"back to the game", 0, 0, 1, 0, {1, 1, 1}, {0, 1, 0, 0, 0, 0, 0}},
      {"to the load page", 0, 1, 1, 0, {1, 1, 1}, {1, 0, 0, 0, 0, 0, 0}},
      {"to the save page", 0, 2, 1, 0, {1, 1, 1}, {2, 0, 0, 0, 0, 0, 0}},
      {"to the new-game page", 0, 3, 1, 0, {1, 1, 1}, {3, 0, 0, 0, 0, 0, 0}},
      {"quit after a save in this opening", 0, 4, 1, 1, {1, 1, 1}, {5, 0, 0, 0, 0, 0, 1}},
      {"quit on the title menu", 0, 4, 0, 0, {1, 1, 1}, {5, 0, 0, 0, 0, 0, 0}},
      {"quit in a game with a usable slot", 0, 4, 1, 0, {0, 0, 1}, {4, 0, 0, 0, 0, 0, 0}},
      {"quit in a game with none", 0, 4, 1, 0, {0, 0, 0}, {5, 0, 0, 0, 0, 0, 0}},
      {"help", 0, 5, 1, 0, {1, 1, 1}, {0, 1, 0, 1, 0, 0, 0}},
      {"main page, option -1", 0, 0xFFFFFFFF, 1, 0, {1, 1, 1}, {0, 0, 0, 0, 0, 0, 0}},
      {"main page, option 6", 0, 6, 1, 0, {1, 1, 1}, {0, 0, 0, 0, 0, 0, 0}},
      {"load page, option 4", 1, 4, 1, 0, {1, 1, 1}, {1, 0, 0, 0, 0, 0, 0}},
      {"load page, back", 1, 3, 1, 0, {1, 1, 1}, {0, 0, 0, 0, 0, 0, 0}},
      {"save page, option -1", 2, 0xFFFFFFFF, 1, 0, {1, 1, 1}, {2, 0, 0, 0, 0, 0, 0}},
      {"new-game page, yes", 3, 0, 1, 0, {1, 1, 1}, {3, 1, 0, 0, 1, 0, 0}},
      {"new-game page, back", 3, 1, 1, 0, {1, 1, 1}, {0, 0, 0, 0, 0, 0, 0}},
      {"new-game page, option 2", 3, 2, 1, 0, {1, 1, 1}, {3, 0, 0, 0, 0, 0, 0}},
      {"offer page, save first", 4, 0, 1, 0, {1, 1, 1}, {2, 0, 0, 0, 0, 1, 0}},
      {"offer page, quit", 4, 1, 1, 0, {1, 1, 1}, {4, 1, 1, 0, 0, 0, 0}},
      {"offer page, back", 4, 2, 1, 0, {1, 1, 1}, {0, 0, 0, 0, 0, 0, 0}},
      {"quit page, yes", 5, 0, 1, 0, {1, 1, 1}, {5, 1, 1, 0, 0, 0, 0}},
      {"quit page, back", 5, 1, 1, 0, {1, 1, 1}, {0, 0, 0, 0, 0, 0, 0}},
      {"warning page, quit", 6, 1, 1, 0, {1, 1, 1}, {6, 1, 1, 0, 0, 0, 0}},
      {"a page above 6", 7, 0, 1, 0, {1, 1, 1}, {7, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::reset();
    menu::setup();
    // Page 7 has no contents of its own to open, so the menu is opened on page 0 and the number is
    // then written straight into mmenu_page.
    menu::open_on(c.page == 7 ? 0 : c.page);
    mmenu_page.set(c.page);
    clear_results();
    mmenu_request.set(c.request);
    mmenu_saved.set(c.saved);
    for (uint32_t i = 0; i < 3; ++i) save_slot_usable.at(i).set(c.usable[i]);
    // An option outside the page's range must leave page, done and save_and_quit as they were. The
    // expected flags alone identify these cases: load page, option 4 expects page 1 and nothing
    // else.
    const bool ignored = c.after.page == c.page && c.after.done == 0 && c.after.save_and_quit == 0;
    choose(c.option);
    EXPECT_EQ(flags(), c.after);
    // No case here picks a save slot, so neither storage routine may run.
    EXPECT_EQ(kit::call_count(load_game_from_NVR_start) + kit::call_count(save_game_to_NVR_start), 0);
    // Unchanged flags would not reveal a needless redraw of the same page, so the call log must be
    // empty as well.
    if (ignored) {
      EXPECT_TRUE(kit::calls().empty());
    }
  }
}

// Replaces one entry of a jump table with an address that belongs to none of the menu's bodies and
// checks that control really goes there. The first case indexes its table by page (3), the other
// two by option (1 and 2).
TEST_F(MenuPagesTest, PageTableWordsThatNameNoBodyGoToTheDispatcher) {
  struct Case {
    uint32_t table, base, index, page, option;
  };
  for (const Case c : {Case{0x10772C, 0x10772A, 3, 3, 0}, Case{0x107982, 0x107980, 1, 5, 1},
                       Case{0x107754, 0x107752, 2, 0, 2}}) {
    SCOPED_TRACE(c.table);
    kit::reset();
    menu::setup();
    menu::open_on(c.page);
    // Entries are two bytes wide: index 3 of the table at 0x10772C lies at 0x107732. The base is
    // passed separately because it is not the table's own address but two bytes before it.
    kit::put_switch_table(c.table + 2 * c.index, c.base, {0x10C000});
    // The target must not return, so that the run ends there and ended_in can name it.
    kit::stand_in(0x10C000).never_returns();
    const kit::Outcome end = kit::run(mmenu_choice_start, {c.option});
    EXPECT_EQ(end.ended_in, 0x10C000u);
  }
}

// Follows save_and_quit over several choices. The offer page sets it, a successful save then turns
// into done and quit, and entering page 0 clears it, so a later save returns to page 0 instead of
// quitting.
TEST_F(MenuPagesTest, SavingFromTheOfferClosesWithQuitAndGoingBackForgetsIt) {
  menu::setup();
  menu::open_on(4);
  clear_results();
  choose(0);
  EXPECT_EQ(flags(), (Flags{2, 0, 0, 0, 0, 1, 0}));
  choose(1);
  EXPECT_EQ(flags(), (Flags{2, 1, 1, 0, 0, 1, 1}));
  // Slots are numbered from 1 while options count from 0, so option 1 saves to slot 2.
  EXPECT_EQ(menu::args_of(save_game_to_NVR_start), (std::vector<std::vector<uint32_t>>{{2}}));

  kit::reset();
  menu::setup();
  menu::open_on(4);
  clear_results();
  choose(0);
  choose(3);  // back from the save page: page 0 is entered
  EXPECT_EQ(flags(), (Flags{0, 0, 0, 0, 0, 0, 0}));
  choose(2);
  choose(0);  // a save now goes back to page 0
  EXPECT_EQ(flags(), (Flags{0, 0, 0, 0, 0, 0, 1}));
}

// Result 0 means saved; 99 and 0xFFFFFFFF both keep the menu on the save page. A failure leaves
// save_and_quit set, so a later successful save still quits.
TEST_F(MenuPagesTest, ASaveReportsItsResult) {
  struct Case {
    const char* name;
    uint32_t result, save_and_quit;
    Flags after;
  };
  const Case cases[] = {
      {"saved", 0, 0, {0, 0, 0, 0, 0, 0, 1}},
      {"saved, then quit", 0, 1, {2, 1, 1, 0, 0, 1, 1}},
      {"no room", 99, 0, {2, 0, 0, 0, 0, 0, 0}},
      {"no room while quitting", 99, 1, {2, 0, 0, 0, 0, 1, 0}},
      {"another error", 0xFFFFFFFF, 1, {2, 0, 0, 0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::reset();
    menu::setup();
    menu::open_on(2);
    clear_results();
    mmenu_save_and_quit.set(c.save_and_quit);
    kit::stand_in(save_game_to_NVR_start).returns(c.result);
    // Taken just before the choice, so that only the waits caused by the choice are compared.
    const size_t waits = size_t(kit::call_count(wait_for_line_event_start));
    choose(2);
    EXPECT_EQ(menu::args_of(save_game_to_NVR_start), (std::vector<std::vector<uint32_t>>{{3}}));
    EXPECT_EQ(flags(), c.after);
    if (c.result != 0) {
      // The save page is shown again: rolled up to the title and down around its redraw.
      EXPECT_EQ(size_t(kit::call_count(wait_for_line_event_start)) - waits, 121u);
      // Three slots and the way back.
      EXPECT_EQ(mmenu_option_count.get(), 4u);
    }
  }
}

// A successful load closes the menu, sets the life hearts and zeroes the lantern time. A failed
// one must touch neither, which the odd value 777 makes visible, and only shows the load page
// again.
TEST_F(MenuPagesTest, ALoadClosesTheMenuAndAFailedOneChangesNothing) {
  struct Case {
    const char* name;
    uint32_t result;
  };
  for (const Case c : {Case{"loaded", 0}, Case{"failed", 5}}) {
    SCOPED_TRACE(c.name);
    kit::reset();
    menu::setup();
    menu::open_on(1);
    clear_results();
    lantern_light_time.set(777);
    kit::stand_in(load_game_from_NVR_start).returns(c.result);
    choose(1);
    EXPECT_EQ(menu::args_of(load_game_from_NVR_start), (std::vector<std::vector<uint32_t>>{{2}}));
    if (c.result == 0) {
      EXPECT_EQ(flags(), (Flags{1, 1, 0, 0, 0, 0, 0}));
      EXPECT_EQ(kit::call_count(set_life_hearts_start), 1);
      EXPECT_EQ(lantern_light_time.get(), 0);
    } else {
      EXPECT_EQ(flags(), (Flags{1, 0, 0, 0, 0, 0, 0}));
      EXPECT_EQ(kit::call_count(set_life_hearts_start), 0);
      EXPECT_EQ(lantern_light_time.get(), 777);
      // The redraw's 60 line events up to the title and 61 back down.
      EXPECT_EQ(kit::call_count(wait_for_line_event_start), 121);
    }
  }
}

// With play_mode 3, leaving the menu goes straight into quit_game with argument 0. That call does
// not come back, so done, quit and saved are all still 0 when the run ends, even after choosing a
// slot.
TEST_F(MenuPagesTest, AfterADiscFailureEveryWayOutEndsTheProgram) {
  struct Case {
    const char* name;
    uint32_t page, option;
  };
  for (const Case c : {Case{"offer page, quit", 4, 1}, Case{"save page, back", 2, 3}, Case{"save page, a save", 2, 0}}) {
    SCOPED_TRACE(c.name);
    kit::reset();
    menu::setup();
    menu::open_on(c.page);
    clear_results();
    play_mode.set(3);
    const kit::Outcome end = kit::run(mmenu_choice_start, {c.option});
    EXPECT_TRUE(end.ended);
    EXPECT_EQ(end.ended_in, quit_game_start);
    EXPECT_EQ(end.end_args, std::vector<uint32_t>{0});
    EXPECT_EQ(flags(), (Flags{c.page, 0, 0, 0, 0, 0, 0}));
  }
}

// The counts follow from steps of 3 lines. From hidden: one call at 0, then 0 to 237 in 80 steps,
// then 239, which makes 82. From fully down to the title: 239, 236 and so on to 62, which makes 60
// and holds while the title's position is 60 to 62. From there down again: 60 steps and a last one
// at 239, which makes 61.
TEST_F(MenuPagesTest, APageChangeRollsUpToTheTitleRedrawsAndRollsDown) {
  struct Case {
    const char* name;
    uint32_t shown, full;
    int up, down;  // line events before and after the redraw
  };
  const Case cases[] = {
      {"not shown yet", 0, 0, 0, 82},
      {"fully down", 1, 1, 60, 61},
      {"rolled up to the title", 1, 0, 0, 61},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::reset();
    menu::setup();
    mmenu_shown.set(c.shown);
    mmenu_full.set(c.full);
    kit::call(new_mmenu_start, {3});
    // The first text drawn marks the redraw, and at_redraw keeps the number of line events before
    // it. It stays -1 if nothing is drawn, which no case accepts.
    int waits = 0, at_redraw = -1;
    for (const kit::Call& call : kit::calls()) {
      if (call.entry == wait_for_line_event_start) ++waits;
      if (call.entry == color_font_draw_start && at_redraw < 0) at_redraw = waits;
    }
    EXPECT_EQ(at_redraw, c.up);
    EXPECT_EQ(waits, c.up + c.down);
    EXPECT_EQ(mmenu_shown.get(), 1u);
    EXPECT_EQ(mmenu_full.get(), 1u);
    EXPECT_EQ(kit::calls().back().entry, debounce_stick_start);
  }
}

// The arguments 0x100 and 0x103 show that only the low byte selects the page: they give pages 0
// and 3.
TEST_F(MenuPagesTest, NewPageSetsItsCountFromTheModuleAndClearsTheResultsOnlyOnPageZero) {
  struct Case {
    uint32_t argument, page;
    bool cleared;
  };
  for (const Case c : {Case{0, 0, true}, Case{0x100, 0, true}, Case{5, 5, false}, Case{0x103, 3, false}}) {
    SCOPED_TRACE(c.argument);
    kit::reset();
    menu::setup();
    menu::open_on(2);
    // Page 3 normally has two options. Writing 1 shows that the count is read from the table at
    // the time of the call.
    mmenu_page_sizes.at(3).set(1);
    // Preset to 1 so that clearing is visible: page 0 drops any pending result, while other pages
    // must keep it, as the save page does with save_and_quit.
    for (auto f : {mmenu_quit, mmenu_help, mmenu_new_game, mmenu_save_and_quit}) f.set(1);
    mmenu_option.set(2);
    mmenu_highlighted.set(2);
    kit::call(new_mmenu_start, {c.argument});
    EXPECT_EQ(mmenu_page.get(), c.page);
    EXPECT_EQ(mmenu_option_count.get(), c.page == 3 ? 1u : c.page == 5 ? 2u : 6u);
    EXPECT_EQ(mmenu_option.get(), 0u);
    EXPECT_EQ(mmenu_highlighted.get(), 0u);
    for (auto f : {mmenu_quit, mmenu_help, mmenu_new_game, mmenu_save_and_quit}) EXPECT_EQ(f.get(), c.cleared ? 0u : 1u);
  }
}

// Option 5 of page 0 is the help, so the player returns to the entry just used. help_ended is
// consumed by that one page, and the next page starts on option 0 again.
TEST_F(MenuPagesTest, AfterTheHelpTheNextPageStartsOnItsOptionOnce) {
  menu::setup();
  menu::open_on(0);
  help_ended.set(1);
  kit::call(new_mmenu_start, {0});
  EXPECT_EQ(mmenu_option.get(), 5u);
  EXPECT_EQ(mmenu_highlighted.get(), 0u);
  EXPECT_EQ(help_ended.get(), 0u);
  kit::call(new_mmenu_start, {3});
  EXPECT_EQ(mmenu_option.get(), 0u);
}

// A full save space takes precedence over a disc failure: with both set, the warning page (6)
// opens, not the offer page (4).
TEST_F(MenuPagesTest, AnOpeningStartsOnThePageItsSituationAsks) {
  struct Case {
    const char* name;
    uint32_t space_full, play_mode;
    uint32_t page;
    std::string title;
    uint32_t colour;
  };
  const Case cases[] = {
      {"usual", 0, 0, 0, menu::kNormalTitle, 77},
      {"loading retried", 0, 2, 0, menu::kNormalTitle, 77},
      {"disc failure", 0, 3, 4, menu::kNormalTitle, 77},
      {"no room for a save", 1, 0, 6, menu::kWarningTitle, 78},
      {"no room and a disc failure", 1, 3, 6, menu::kWarningTitle, 78},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::reset();
    menu::setup();
    // Zeroed beforehand, so that the colours checked below can only come from the opening itself.
    for (auto f : {mmenu_title_colour, mmenu_page_title_colour, mmenu_option_colour, mmenu_highlight_colour,
                   mmenu_disabled_colour})
      f.set(0);
    font_record.at(0).set(font_record_fields::font_stride, 0);
    save_space_full.set(c.space_full);
    play_mode.set(c.play_mode);
    mmenu_saved.set(1);
    mmenu_idle_count.set(99);
    menu::stick_script({});  // the first pass closes it
    kit::call(mmenu_init_start);
    EXPECT_EQ(mmenu_page.get(), c.page);
    EXPECT_EQ(titles_drawn(), (std::vector<std::pair<std::string, uint32_t>>{{c.title, c.colour}}));
    EXPECT_EQ(font_record.at(0).get(font_record_fields::font_stride), 416u);
    EXPECT_EQ((std::vector<uint32_t>{mmenu_page_title_colour.get(), mmenu_option_colour.get(),
                                     mmenu_highlight_colour.get(), mmenu_disabled_colour.get()}),
              (std::vector<uint32_t>{78, 79, 82, 19}));
    EXPECT_EQ(mmenu_saved.get(), 0u);
    EXPECT_EQ(mmenu_idle_count.get(), 0u);  // in a game nothing counts it after the reset
    EXPECT_EQ(mmenu_shown.get(), 0u);
    // Drawn rolled up, the cursor off, rolled down, the buttons released, one pass, rolled away.
    std::vector<std::string> order;
    int waits = 0;
    // Tags each input or cursor call with the line events passed so far, which checks order and
    // timing together: 82 for the roll down, 83 after one pass, 164 after the 81 steps of the roll
    // away (239 to 2 in 80, then 0).
    for (const kit::Call& call : kit::calls()) {
      if (call.entry == wait_for_line_event_start) ++waits;
      if (call.entry == gc_hide_start || call.entry == debounce_trig_start || call.entry == check_stick_start ||
          call.entry == debounce_stick_start)
        order.push_back(call.name + "@" + std::to_string(waits));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"gc_hide@0", "debounce_stick@82", "debounce_trig@82",
                                               "check_stick@83", "debounce_stick@164"}));
    EXPECT_EQ(kit::calls_to(gc_hide_start)[0].args[0], kit::kVideoPath);
  }
}

// The same ending as above, but reached through the stick: play_mode 3 opens page 4, whose option
// 1 quits. The program ends inside the choice, so the opening never reaches its roll away.
TEST_F(MenuPagesTest, AfterADiscFailureTheMenuOffersToSaveAndQuitsWithoutClosing) {
  menu::setup();
  play_mode.set(3);
  clear_results();
  // Down to option 1 (the pace's reading follows), then button 1.
  menu::stick_script({{4, 0}, {0, 0}, {0, 1}}, false);
  const kit::Outcome end = kit::run(mmenu_init_start);
  EXPECT_EQ(end.ended_in, quit_game_start);
  EXPECT_EQ(end.end_args, std::vector<uint32_t>{0});
  EXPECT_EQ(mmenu_page.get(), 4u);
  EXPECT_EQ(mmenu_done.get(), 0u);
  EXPECT_EQ(mmenu_quit.get(), 0u);
}

// Option 0 of the warning page clears save_space_full, and the menu rolls away and comes down
// again as page 0 within the same call, with the title colour back from 78 to 77.
TEST_F(MenuPagesTest, TheWarningPageGoesOnToTheUsualMenu) {
  menu::setup();
  save_space_full.set(1);
  clear_results();
  // Option 0 of the warning page, then option 0 of page 0: back to the game.
  menu::stick_script({{0, 1}, {0, 1}}, false);
  kit::call(mmenu_init_start);
  EXPECT_EQ(titles_drawn(), (std::vector<std::pair<std::string, uint32_t>>{{menu::kWarningTitle, 78},
                                                                           {menu::kNormalTitle, 77}}));
  EXPECT_EQ(save_space_full.get(), 0u);
  EXPECT_EQ(mmenu_title_colour.get(), 77u);
  EXPECT_EQ(flags(), (Flags{0, 1, 0, 0, 0, 0, 0}));
  // Open 82, a pass, away 81, down again 82, a pass, away 81.
  EXPECT_EQ(kit::call_count(wait_for_line_event_start), 82 + 1 + 81 + 82 + 1 + 81);
  EXPECT_EQ(kit::call_count(randomize_start), 64);
}

// Runs the opening with waits that really suspend on line_event_flag, where the other tests let
// them pass at once.
TEST_F(MenuPagesTest, AnOpeningMatchesWithYields) {
  kit::replay([] {
    menu::setup();
    kit::stand_in(wait_for_line_event_start).waits_for(line_event_flag);
    kit::set_time_limit(kit::seconds(60));
    // On the title menu option 0 starts a new game, which is how the script's last press ends the
    // opening. In a game the same press would only go back to it.
    mmenu_request.set(0);
    // Down to option 1 and choose it (each step is followed by the pace's reading): the load
    // page; down three times to its back option and choose it; then a new game.
    menu::stick_script({{4, 0}, {0, 0}, {0, 1}, {4, 0}, {0, 0}, {4, 0}, {0, 0}, {4, 0}, {0, 0}, {0, 1}, {0, 1}},
                       false);
    kit::call(mmenu_init_start);
    EXPECT_EQ(mmenu_new_game.get(), 1u);
    EXPECT_EQ(mmenu_page.get(), 0u);
    // The script chooses option 3 of the load page, the way back, so no slot may be read.
    EXPECT_EQ(kit::call_count(load_game_from_NVR_start), 0);
  });
}
