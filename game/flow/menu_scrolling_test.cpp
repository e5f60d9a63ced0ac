/*
 * Checks how a scroll position becomes a table of 240 display lines, how each new table reaches
 * the screen, and how the menu's rolls step through positions while they change sound, colour and
 * plane order. A test sets the module's variables, runs a routine through kit::call and reads what
 * the kit recorded. Expected tables come from mapping_of and are compared with mapping_written,
 * which turns display words back into buffer line numbers. Looped cases call kit::reset before
 * menu::setup, as their checks count the calls of one case alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/flow/menu_fixture.h"
#include "game/testkit/kit.h"

namespace {
using MenuScrollingTest = kit::Test;

// Display lines from..to show buffer lines first, first + 1, ...
struct Run {
  int from, to, first;
};
// The buffer line each display line shows (0 where no run says otherwise).
std::vector<int> mapping_of(std::initializer_list<Run> runs) {
  std::vector<int> out(240, 0);
  // Where runs overlap the later one wins. The ends must lie within 0 to 239, as the index is not
  // checked.
  for (const Run& r : runs)
    for (int c = r.from; c <= r.to; ++c) out[size_t(c)] = r.first + (c - r.from);
  return out;
}
// The buffer line each display line of a written block shows; -1 for a word that is no
// display address into plane_a_buffer0.
std::vector<int> mapping_written(const kit::DisplayBlock& b) {
  const uint32_t base = 0x40000000 | (plane_a_buffer0.get() & 0xFFFFFF);
  std::vector<int> out;
  for (uint32_t w : b.words) {
    const uint32_t d = w - base;
    out.push_back(d % 416 == 0 && d / 416 < 240 ? int(d / 416) : -1);
  }
  return out;
}
// Needs at least one recorded block, since back() on an empty container is undefined.
const kit::DisplayBlock& last_block() { return kit::display_calls().blocks.back(); }

std::vector<uint32_t> sound_levels() {
  std::vector<uint32_t> out;
  for (const auto& a : menu::args_of(sattenuation_start)) out.push_back(a[0]);
  return out;
}
}  // namespace

TEST_F(MenuScrollingTest, APositionMapsTheBandsOfThePanelOntoTheDisplayLines) {
  struct Case {
    int32_t position;
    std::vector<int> mapping;
  };
  const std::vector<int> whole = mapping_of({{13, 222, 13}});
  const Case cases[] = {
      {222, whole},
      {500, whole},
      {239, whole},
      {62, mapping_of({{13, 51, 13}, {52, 62, 212}})},
      {40, mapping_of({{13, 29, 13}, {30, 40, 212}})},
      {20, mapping_of({{0, 9, 19}, {10, 20, 212}})},
      {5, mapping_of({{0, 0, 28}, {1, 5, 218}})},
      {1, mapping_of({{0, 0, 28}, {1, 1, 222}})},
      {0, mapping_of({{0, 0, 28}})},
      {-1, mapping_of({})},
      {-300, mapping_of({})},
      {INT32_MIN, mapping_of({})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    kit::reset();
    menu::setup();
    // The longs just before the array must survive any position.
    const uint32_t before = line_starts_a.get() - 16;
    for (uint32_t i = 0; i < 16; i += 4) write32(before + i, 0xA5A5A5A5);
    // A negative position travels as its two's complement, -1 as 0xFFFFFFFF, so the routine has to
    // read it as signed: taken as unsigned it would look like a position past 222.
    kit::call(scroll_position_start, {uint32_t(c.position)});
    // Fatal on failure, because last_block() must have a block to return.
    ASSERT_EQ(kit::display_calls().blocks.size(), 1u);
    const kit::DisplayBlock& b = last_block();
    EXPECT_EQ(b.table, kit::kLctA1);
    EXPECT_EQ(b.first, 0);
    EXPECT_EQ(b.column, 0);
    EXPECT_EQ(b.rows, 240);
    EXPECT_EQ(b.columns, 1);
    EXPECT_EQ(mapping_written(b), c.mapping);
    for (uint32_t i = 0; i < 16; i += 4) EXPECT_EQ(read32(before + i), 0xA5A5A5A5u);
  }
}

TEST_F(MenuScrollingTest, EachStepWaitsThenWritesTheTableNotShownAndFlipsItIn) {
  menu::setup();
  // With selector 0 the first step must write table A1 and the second A0, and two flips bring the
  // selector back to 0.
  plane_a_selector.set(0);
  kit::call(scroll_position_start, {100});
  kit::call(scroll_position_start, {103});
  std::vector<std::string> order;
  for (const kit::Call& c : kit::calls()) order.push_back(c.name);
  // flip_A makes the same join again and toggles the selector.
  const std::vector<std::string> one = {"wait_for_line_event", "dc_write_lct_block", "dc_lct_to_lct", "flip_A",
                                        "dc_lct_to_lct"};
  std::vector<std::string> two = one;
  // Both calls run without a reset between them, so the log holds the five calls of a step twice
  // over.
  two.insert(two.end(), one.begin(), one.end());
  EXPECT_EQ(order, two);
  const auto& d = kit::display_calls();
  ASSERT_EQ(d.blocks.size(), 2u);
  EXPECT_EQ(d.blocks[0].table, kit::kLctA1);
  EXPECT_EQ(d.blocks[1].table, kit::kLctA0);
  ASSERT_EQ(d.joins.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(d.joins[i].lct, kit::kLctA4);
    EXPECT_EQ(d.joins[i].line, 2);
    // Two joins belong to each step, one made by the step and one by flip_A, so joins 0 and 1 aim
    // at A1 and joins 2 and 3 at A0.
    EXPECT_EQ(d.joins[i].target, i < 2 ? kit::kLctA1 : kit::kLctA0);
    EXPECT_EQ(d.joins[i].target_line, 0);
  }
  EXPECT_EQ(plane_a_selector.get(), 0u);
  for (const auto& a : menu::args_of(dc_write_lct_block_start)) {
    EXPECT_EQ(a[0], kit::kVideoPath);
    EXPECT_EQ(a[6], line_starts_a.get());
  }
}

TEST_F(MenuScrollingTest, TheRollsTakeOneLineEventPerStep) {
  struct Case {
    const char* name;
    uint32_t entry;
    uint32_t shown_before, full_before;
    int waits;
    uint32_t shown_after, full_after;
    std::vector<int> last;
  };
  const std::vector<int> whole = mapping_of({{13, 222, 13}});
  const std::vector<int> title = mapping_of({{13, 51, 13}, {52, 62, 212}});
  // The rolls move three lines a step. Going up they start at 239: 60 steps reach 239 - 3 * 59 =
  // 62, the title's table, while the full roll takes 80 steps down to 2 and one more at 0. Only
  // the roll to the title clears mmenu_full, and only the full roll-up clears mmenu_shown.
  const Case cases[] = {
      {"full roll-down", mmenu_scroll_down_start, 0, 0, 82, 1, 1, whole},
      {"full roll-up", mmenu_scroll_up_start, 1, 1, 81, 0, 1, mapping_of({{0, 0, 28}})},
      {"up to the title", mmenu_scroll_up_intermediate_start, 1, 1, 60, 1, 0, title},
      {"down from the title", mmenu_scroll_down_intermediate_start, 1, 0, 61, 1, 1, whole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::reset();
    menu::setup();
    mmenu_shown.set(c.shown_before);
    mmenu_full.set(c.full_before);
    kit::call(c.entry);
    EXPECT_EQ(kit::call_count(wait_for_line_event_start), c.waits);
    EXPECT_EQ(int(kit::display_calls().blocks.size()), c.waits);
    EXPECT_EQ(mmenu_shown.get(), c.shown_after);
    EXPECT_EQ(mmenu_full.get(), c.full_after);
    EXPECT_EQ(mapping_written(last_block()), c.last);
  }
}

TEST_F(MenuScrollingTest, TheRollToTheTitleMeasuresTheFontAtEveryStep) {
  menu::setup();
  mmenu_shown.set(1);
  mmenu_full.set(1);
  // After the 30th step (position 152) the title's position becomes 185.
  kit::at_call(wait_for_line_event_start, 30).set_memory(font_record.address(), 4, 150);
  kit::call(mmenu_scroll_up_intermediate_start);
  // Step 30 is at 239 - 3 * 29 = 152, already beyond 185, so the roll stops there. A title
  // position measured once at the start would let it run its usual 60 steps.
  EXPECT_EQ(kit::call_count(wait_for_line_event_start), 30);
}

TEST_F(MenuScrollingTest, TheRollDownBringsPlaneAForwardAndLowersTheSoundInAGame) {
  struct Case {
    const char* name;
    uint32_t request, help_dimmed;
    std::vector<uint32_t> levels;
  };
  std::vector<uint32_t> stepped;
  // Half the position, rounded down: 0, 1, 3, 4 and so on up to 118 at position 237. The closing
  // 127 is a separate call after these 80.
  for (uint32_t p = 0; p < 240; p += 3) stepped.push_back(p / 2);
  stepped.push_back(127);
  const Case cases[] = {
      {"in a game", 1, 0, stepped},
      {"in a game after the help", 1, 1, {127}},
      {"title menu", 0, 0, {}},
      {"title menu after the help", 0, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::reset();
    menu::setup();
    mmenu_request.set(c.request);
    help_sound_dimmed.set(c.help_dimmed);
    kit::call(mmenu_scroll_down_start);
    EXPECT_EQ(sound_levels(), c.levels);
    // The flag is used up by the opening. Left set, it would make the next in-game opening skip
    // the stepped levels, as the second case does.
    EXPECT_EQ(help_sound_dimmed.get(), 0u);
    // The first step shows none of the panel; plane A comes forward after it.
    ASSERT_GE(kit::calls().size(), 6u);
    EXPECT_EQ(kit::calls()[0].entry, wait_for_line_event_start);
    EXPECT_EQ(kit::calls()[5].entry, plane_A_over_B_start);  // after wait, write, join, flip_A and its join
    EXPECT_EQ(mapping_written(kit::display_calls().blocks[0]), mapping_of({{0, 0, 28}}));
    EXPECT_EQ(kit::call_count(plane_B_over_A_start), 0);
  }
}

TEST_F(MenuScrollingTest, TheClosingRollFadesByTheResultOfTheMenu) {
  struct Case {
    const char* name;
    uint32_t request, quit, help, new_game, level;
    std::vector<uint32_t> levels;
    bool icf;
  };
  auto levels = [](auto step, uint32_t last) {
    std::vector<uint32_t> out;
    // The position is signed so that the loop can end below zero: it runs 239, 236, ... 2, which
    // makes 80 levels before the last one.
    for (int32_t p = 239; p >= 0; p -= 3) out.push_back(step(uint32_t(p)));
    out.push_back(last);
    return out;
  };
  // Starting from 127 the fade covers only half the range, 136 to 254, and from 0 it runs 16 to
  // 253. Both then finish on 255.
  const auto out_from_127 = levels([](uint32_t p) { return 255 - p / 2; }, 255);
  const auto out_from_0 = levels([](uint32_t p) { return 255 - p; }, 255);
  const auto back_up = levels([](uint32_t p) { return p / 2; }, 0);
  // Hand-worked values pin the generated list: 255 - 239 / 2 = 136 and 255 - 2 / 2 = 254.
  ASSERT_EQ(out_from_127.front(), 136u);
  ASSERT_EQ(out_from_127[79], 254u);
  // Quit, help and new game fade out to 255, while a plain return to the game brings the level
  // back to 0. With no request and no result there are no steps, just the final 0. Colours fade
  // only on quit.
  const Case cases[] = {
      {"quit after an in-game opening", 1, 1, 0, 0, 127, out_from_127, true},
      {"quit from the title menu", 0, 1, 0, 0, 0, out_from_0, true},
      {"help from a game", 1, 0, 1, 0, 127, out_from_127, false},
      {"new game from the title menu", 0, 0, 0, 1, 0, out_from_0, false},
      {"back to the game", 1, 0, 0, 0, 127, back_up, false},
      {"title menu after a load", 0, 0, 0, 0, 0, {0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::reset();
    menu::setup();
    mmenu_shown.set(1);
    mmenu_full.set(1);
    mmenu_request.set(c.request);
    mmenu_quit.set(c.quit);
    mmenu_help.set(c.help);
    mmenu_new_game.set(c.new_game);
    attenuation_level.set(c.level);
    kit::call(mmenu_scroll_up_start);
    EXPECT_EQ(sound_levels(), c.levels);
    EXPECT_EQ(mmenu_shown.get(), 0u);
    const auto icf = menu::args_of(set_icf_start);
    if (!c.icf) {
      EXPECT_TRUE(icf.empty());
    } else {
      // Four calls for each of the 80 steps from 239 to 2; the extra step at position 0 makes
      // none. The size must hold before the loop indexes the list.
      ASSERT_EQ(icf.size(), 4u * 80);
      for (size_t i = 0; i < 80; ++i) {
        // The product comes before the division, or the integer quotient would be 0 for every step
        // after the first. Position 236 gives 14868 / 239 = 62, and position 2 gives 0.
        const uint32_t f = (239 - 3 * uint32_t(i)) * 63 / 239;
        EXPECT_EQ(icf[4 * i], (std::vector<uint32_t>{kit::kLctA0, 0, f}));
        EXPECT_EQ(icf[4 * i + 1], (std::vector<uint32_t>{kit::kLctA1, 0, f}));
        EXPECT_EQ(icf[4 * i + 2], (std::vector<uint32_t>{kit::kLctB0, 1, f}));
        EXPECT_EQ(icf[4 * i + 3], (std::vector<uint32_t>{kit::kLctB1, 1, f}));
      }
      EXPECT_EQ(icf.front()[2], 63u);
      EXPECT_EQ(icf.back()[2], 0u);
    }
    // Plane A comes forward first; plane B goes back in front after the last step, before
    // the final level.
    EXPECT_EQ(kit::calls().front().entry, plane_A_over_B_start);
    ASSERT_GE(kit::calls().size(), 2u);
    const auto& log = kit::calls();
    EXPECT_EQ(log[log.size() - 2].entry, plane_B_over_A_start);
    EXPECT_EQ(log.back().entry, sattenuation_start);
  }
}

TEST_F(MenuScrollingTest, RollsMatchWithYields) {
  kit::set_time_limit(kit::seconds(60));
  kit::replay([] {
    menu::setup();
    kit::stand_in(wait_for_line_event_start).waits_for(line_event_flag);
    kit::set_time_limit(kit::seconds(60));
    mmenu_request.set(1);
    // The order matters: each roll leaves mmenu_shown and mmenu_full as the next one expects them,
    // 1 and 1 after this one, 1 and 0 at the title, then 1 and 1 again.
    kit::call(mmenu_scroll_down_start);
    kit::call(mmenu_scroll_up_intermediate_start);
    kit::call(mmenu_scroll_down_intermediate_start);
    mmenu_quit.set(1);
    // 127 is the level an in-game opening ends on, so the closing roll takes the slower fade
    // together with the colour fade of a quit.
    attenuation_level.set(127);
    kit::call(mmenu_scroll_up_start);
  });
}
