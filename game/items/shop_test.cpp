/*
 * Tests of buying in the shop, of raising a quantity up to a maximum, and of filling the tool
 * slots when a place is entered. A test sets the quantities, the permanent tool table or
 * place_number, runs the routine through kit::call and reads the slots and quantities back. All of
 * that is global state, so a test that runs several cases calls kit::reset and sets it up again
 * for the next one.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/items/items_test_util.h"
#include "game/items/tool_slots_test_util.h"
#include "game/testkit/kit.h"

namespace {
using ShopTest = kit::Test;
using tools_test::put;
using tools_test::slot;

constexpr uint32_t kRubies = 21;
uint32_t count(uint32_t item) { return item_quantities.at(item).get(); }

// The slot fields the tests compare. The coordinates are signed because a tool can lie at a
// negative place, such as y -2 of entry 4.
struct Placed {
  uint32_t id, kind;
  int32_t x, y;
  uint32_t timer;
};
Placed placed(uint32_t n) {
  const Record s = slot(n);
  return {s.get(tool_slot::id), s.get(tool_slot::kind), s.get(tool_slot::x), s.get(tool_slot::y),
          s.get(tool_slot::timer)};
}
void expect_placed(uint32_t n, const Placed& want) {
  SCOPED_TRACE("slot " + std::to_string(n));
  const Placed got = placed(n);
  EXPECT_EQ(got.id, want.id);
  EXPECT_EQ(got.kind, want.kind);
  EXPECT_EQ(got.x, want.x);
  EXPECT_EQ(got.y, want.y);
  EXPECT_EQ(got.timer, want.timer);
}

// A purchase adds 3 and stops at the maximum: 4 + 3 gives 7, but 97 + 3 gives 99. The result is 2
// when bought, 3 when the count equals the maximum and 4 when the rubies fall short. The
// placeholder lies where the shop's goods stand: the one for bombs at (22, 41), like tool 106.
TEST_F(ShopTest, BuyingPaysAddsCapsAndPutsThePlaceholder) {
  struct Case {
    const char* what;
    uint32_t item, price, max;
    uint16_t count, rubies;
    uint32_t result;
    uint16_t count_after, rubies_after;
    bool placeholder;
    Placed fake;
  };
  const Case cases[] = {
      {"bombs up to the cap", 7, 20, 99, 97, 20, 2, 99, 0, true, {125, 25, 22, 41, 16}},
      {"one ruby short", 7, 20, 99, 97, 19, 4, 97, 19, false, {}},
      {"at the cap: refused before the rubies", 7, 20, 99, 99, 0, 3, 99, 0, false, {}},
      {"above the cap: bought down to it", 7, 20, 99, 100, 25, 2, 99, 5, true, {125, 25, 22, 41, 16}},
      {"ropes", 8, 10, 99, 4, 300, 2, 7, 290, true, {126, 26, 57, 14, 16}},
      {"oil", 22, 5, 99, 0, 5, 2, 3, 0, true, {127, 27, 42, 14, 16}},
      {"another item: no placeholder", 5, 7, 99, 10, 9, 2, 13, 2, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    tools_test::free_all();
    item_quantities.at(c.item).set(c.count);
    item_quantities.at(kRubies).set(c.rubies);
    // Copied after the set-up, so that a purchase without a placeholder can be shown to leave the
    // slots byte for byte as they were.
    const std::vector<uint8_t> before = tools_test::table_bytes();
    EXPECT_EQ(kit::call(buy_item_start, {c.item, c.price, c.max}), c.result);
    EXPECT_EQ(count(c.item), c.count_after);
    EXPECT_EQ(count(kRubies), c.rubies_after);
    if (c.placeholder) {
      expect_placed(0, c.fake);
      EXPECT_EQ(slot(1).get(tool_slot::id), 255u);
    } else {
      EXPECT_EQ(tools_test::table_bytes(), before);
    }
  }
}

// The sum is cut to the maximum: 995 + 10 gives 999, while 989 + 10 reaches it exactly. A count
// already above it comes down, from 1000 to 999.
TEST_F(ShopTest, MoreItemsAddsUpToTheMaximum) {
  struct Case {
    uint32_t item, amount, max;
    uint16_t count, after;
  };
  const Case cases[] = {
      {21, 10, 999, 995, 999}, {21, 10, 999, 989, 999}, {21, 10, 999, 999, 999},
      {21, 10, 999, 980, 990}, {22, 1, 99, 5, 6},       {21, 5, 999, 1000, 999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " + " + std::to_string(c.amount));
    kit::reset();
    item_quantities.at(c.item).set(c.count);
    item_quantities.at(0).set(77);
    kit::call(more_items_start, {c.item, c.amount, c.max});
    EXPECT_EQ(count(c.item), c.after);
    EXPECT_EQ(count(0), 77u);
  }
}

// The permanent tools of places 18 and 3, entries of other places between them.
void put_perm_tool(uint32_t n, uint32_t place, uint32_t kind, int16_t x, int16_t y) {
  const Record e = perm_tool_table.at(n);
  e.set(perm_tool_entry::kind, kind);
  e.set(perm_tool_entry::place, place);
  e.set(perm_tool_entry::x, uint16_t(x));
  e.set(perm_tool_entry::y, uint16_t(y));
}
// The first loop gives the 55 entries places 40 to 94, and the later calls overwrite some of them,
// so they must follow it. Place 18 ends up with entries 4, 10 and 30, and place 3 with 31 to 54.
void scatter_perm_tools() {
  for (uint32_t n = 0; n < 55; ++n) put_perm_tool(n, 40 + n, 1, 0, 0);
  put_perm_tool(4, 18, 3, 10, -2);
  put_perm_tool(10, 18, 5, 11, 12);  // the hero has it
  put_perm_tool(30, 18, 0, -4, 60);
  for (uint32_t n = 31; n < 55; ++n) put_perm_tool(n, 3, 2, int16_t(n), 1);  // 24 of place 3
}
// Stale slots with junk everywhere but the spare byte.
void stale_slots() {
  for (uint32_t n = 0; n < 20; ++n)
    put(n, {.x = 1, .y = 2, .kind = 3, .id = 4, .timer = 5, .shown = 1, .shown_before = 1, .erase_state = 1,
            .screen_x = 6, .screen_y = 7, .old_screen_x = 8, .old_screen_y = 9});
}
void stand_in_have_tool(std::set<uint32_t> held) {
  kit::stand_in(check_if_have_tool_start).args(1).answers([held](const kit::Call& c) {
    return held.count(c.args[0]) ? 1u : 0u;
  });
}

// The goods take slots 0 to 2, and the entries of place 18 that the hero lacks follow in table
// order. Entry 10 is held, so entry 30 moves up into slot 4.
TEST_F(ShopTest, EnteringTheShopStocksTheGoodsFirst) {
  scatter_perm_tools();
  stale_slots();
  stand_in_have_tool({10});
  place_number.set(18);
  kit::call(create_playfield_tools_start, {18});
  expect_placed(0, {106, 6, 22, 41, 0});
  expect_placed(1, {108, 8, 57, 14, 0});
  expect_placed(2, {107, 7, 42, 14, 0});
  expect_placed(3, {4, 3, 10, -2, 0});
  expect_placed(4, {30, 0, -4, 60, 0});
  EXPECT_EQ(items_test::first_args(check_if_have_tool_start), (std::vector<uint32_t>{4, 10, 30}));
  for (uint32_t n = 0; n < 20; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(tools_test::spare(n), tools_test::kSpare);
    const Record s = slot(n);
    EXPECT_EQ(s.get(tool_slot::shown) | s.get(tool_slot::shown_before) | s.get(tool_slot::erase_state), 0u);
    if (n < 5) continue;
    EXPECT_EQ(s.get(tool_slot::id), 255u);
    EXPECT_EQ(s.get(tool_slot::x) | s.get(tool_slot::y) | s.get(tool_slot::screen_x) |
                  s.get(tool_slot::screen_y) | s.get(tool_slot::old_screen_x) |
                  s.get(tool_slot::old_screen_y) | s.get(tool_slot::kind) | s.get(tool_slot::timer),
              0u);
  }
}

// With 33 held, 23 entries compete for 20 slots, and 52 to 54 are left out. place_number is 3, so
// no goods go in ahead of them.
TEST_F(ShopTest, APlaceWithMoreToolsThanSlotsKeepsTheLowestEntries) {
  scatter_perm_tools();
  stale_slots();
  stand_in_have_tool({33});
  place_number.set(3);
  kit::call(create_playfield_tools_start, {3});
  // Entries 31-54 lie in place 3; 33 is held, so 31, 32 and 34-51 fill the 20 slots.
  std::vector<uint32_t> ids;
  for (uint32_t n = 0; n < 20; ++n) ids.push_back(slot(n).get(tool_slot::id));
  std::vector<uint32_t> want = {31, 32};
  for (uint32_t n = 34; n <= 51; ++n) want.push_back(n);
  EXPECT_EQ(ids, want);
  expect_placed(0, {31, 2, 31, 1, 0});
  // The slots are full after entry 51, yet 52, 53 and 54 are still asked about.
  EXPECT_EQ(kit::call_count(check_if_have_tool_start), 24) << "every entry of the place is asked";
}

// Giving the global and the argument different places shows which one decides what. 0x103 has the
// low byte 3, so a comparison of low bytes alone would pick up the 24 entries of place 3.
TEST_F(ShopTest, TheShopTestReadsTheGlobalAndTheEntriesTheArgument) {
  scatter_perm_tools();
  stand_in_have_tool({});
  place_number.set(18);
  kit::call(create_playfield_tools_start, {0x103});  // no place byte is 0x103
  expect_placed(0, {106, 6, 22, 41, 0});
  EXPECT_EQ(slot(3).get(tool_slot::id), 255u);
  EXPECT_EQ(kit::call_count(check_if_have_tool_start), 0);
  kit::reset();
  scatter_perm_tools();
  stand_in_have_tool({});
  place_number.set(3);
  kit::call(create_playfield_tools_start, {18});
  expect_placed(0, {4, 3, 10, -2, 0});
  EXPECT_EQ(slot(1).get(tool_slot::id), 10u);
  EXPECT_EQ(slot(2).get(tool_slot::id), 30u);
  EXPECT_EQ(slot(3).get(tool_slot::id), 255u);
}

TEST_F(ShopTest, TheShopRunsTheSameWithYields) {
  kit::replay([] {
    scatter_perm_tools();
    stale_slots();
    stand_in_have_tool({10, 40});
    place_number.set(18);
    kit::call(create_playfield_tools_start, {18});
    // Of place 3's 24 entries only 40 is held, so the other 23 fill all 20 slots and the purchases
    // below meet a full table.
    kit::call(create_playfield_tools_start, {3});
    item_quantities.at(kRubies).set(50);
    kit::call(buy_item_start, {7, 20, 99});
    kit::call(buy_item_start, {22, 5, 99});
    kit::call(more_items_start, {21, 10, 999});
  });
}

}  // namespace
