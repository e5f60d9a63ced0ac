/*
 * Checks how held item counts become the ten-entry tool list and which entry ends up selected. The
 * table-driven test sets counts and a selection, calls the refill, then compares the list, its
 * count, the returned index and the new selection. The later tests call the adding and highlight
 * routines directly to pin argument widths and the limit of ten. State lives in the shared game
 * globals, so counts are set up before the routine under test runs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/testkit/kit.h"

namespace {
using ToolListTest = kit::Test;

constexpr uint32_t kNone = 99;

std::vector<uint32_t> list() {
  std::vector<uint32_t> out;
  for (uint32_t i = 0; i < 10; ++i) out.push_back(tool_list.at(i).get());
  return out;
}
// The expected list: the given entries, then 99s.
std::vector<uint32_t> listing(std::vector<uint32_t> entries) {
  entries.resize(10, kNone);
  return entries;
}
void hold(std::initializer_list<uint32_t> items) {
  // Clears all 28 counts first, so that exactly the given items are held when a test calls this
  // again.
  for (uint32_t n = 0; n < 28; ++n) item_quantities.at(n).set(0);
  for (uint32_t n : items) item_quantities.at(n).set(n == 7 ? 300 : 1);  // a count above a byte
}
}  // namespace

TEST_F(ToolListTest, TheListFollowsTheHeldItemsAndTheSelectionFollowsTheList) {
  struct Case {
    const char* what;
    std::initializer_list<uint32_t> held;
    uint32_t selected;
    std::vector<uint32_t> entries;
    uint32_t index;     // get_first_item's answer
    uint32_t selected_after;
  };
  // With 10, 3 and 8 held and nothing selected, the list is 8, 3, 10: its order does not depend on
  // the order in held. The selection then becomes the first entry, 8, at index 0.
  const Case cases[] = {
      {"nothing held", {}, kNone, {}, kNone, kNone},
      {"nothing held, a selection without a count", {}, 4, {}, kNone, kNone},
      {"three items in table order", {10, 3, 8}, kNone, {8, 3, 10}, 0, 8},
      {"every candidate order", {12, 10, 9, 5, 4, 3, 6, 0, 13, 7}, 4, {7, 13, 0, 6, 3, 4, 5, 9, 10, 12}, 5, 4},
      {"the best lamp shown, the selected lamp follows", {1, 2}, 1, {2}, 0, 2},
      {"the middle lamp shown", {0, 1, 6}, 0, {1, 6}, 0, 1},
      {"no lamp held, a lamp selected", {6, 9}, 2, {6, 9}, 0, 6},
      {"the full canteen shown", {11, 12}, 12, {11}, 0, 11},
      {"the empty canteen alone", {12}, 11, {12}, 0, 12},
      {"a selection used up", {7, 9}, 5, {7, 9}, 0, 7},
      {"a selection found further on", {8, 7, 13, 6}, 6, {8, 7, 13, 6}, 3, 6},
      // Eleven candidates: the canteen has no room and its selection moves to the first entry.
      {"all eleven held", {8, 7, 13, 2, 6, 3, 4, 5, 9, 10, 11}, 11, {8, 7, 13, 2, 6, 3, 4, 5, 9, 10}, 0, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    hold(c.held);
    selected_item.set(c.selected);
    // These marker bytes sit where an eleventh entry would land, so a write past the list shows up
    // in the last check.
    kit::put_bytes(item_name_table.address(), {0xA1, 0xA2, 0xA3, 0xA4});
    // A stale count: the refill has to start again from zero, or it would not match the number of
    // entries.
    tool_count.set(0x55);
    EXPECT_EQ(kit::call(get_first_item_start, {1}), c.index);
    EXPECT_EQ(list(), listing(c.entries));
    EXPECT_EQ(tool_count.get(), int32_t(c.entries.size()));
    EXPECT_EQ(selected_item.get(), c.selected_after);
    EXPECT_EQ(read32(item_name_table.address()), 0xA1A2A3A4u) << "the name table after the list";
  }
}

TEST_F(ToolListTest, OnlyARefillRebuildsTheList) {
  // A stale list: item 8 came later, item 5 is still shown.
  hold({5, 8});
  tool_list.at(0).set(5);
  for (uint32_t i = 1; i < 10; ++i) tool_list.at(i).set(kNone);
  tool_count.set(1);
  selected_item.set(5);
  EXPECT_EQ(kit::call(get_first_item_start, {0}), 0u);
  EXPECT_EQ(list(), listing({5}));
  // 0x100 has a zero low byte, so a test of that byte alone would skip the refill.
  EXPECT_EQ(kit::call(get_first_item_start, {0x100}), 1u) << "any non-zero long refills";
  EXPECT_EQ(list(), listing({8, 5}));
  EXPECT_EQ(tool_count.get(), 2);
}

TEST_F(ToolListTest, ItemNumbersAreTheArgumentsLowByteSigned) {
  hold({7});
  tool_count.set(0);
  kit::call(add_to_tool_list_start, {0xABCD0007});
  // Byte 0xFF is item -1: the word before item 0's count.
  write16(item_quantities.address() - 2, 1);
  kit::call(add_to_tool_list_start, {0xFF});
  // The low byte of 0x100 is 0, and hold left item 0 without a count, so the list stays at two
  // entries.
  kit::call(add_to_tool_list_start, {0x100});  // item 0, not held
  EXPECT_EQ(tool_count.get(), 2);
  EXPECT_EQ(tool_list.at(0).get(), 7u);
  EXPECT_EQ(tool_list.at(1).get(), 0xFFu);
  // The lamp and canteen checks store the argument's low byte.
  selected_item.set(1);
  kit::call(check_lamp_highlight_start, {0x302});
  EXPECT_EQ(selected_item.get(), 2u);
  kit::call(check_canteen_highlight_start, {0x30C});
  EXPECT_EQ(selected_item.get(), 2u) << "not a canteen";
  selected_item.set(11);
  kit::call(check_canteen_highlight_start, {0x30C});
  EXPECT_EQ(selected_item.get(), 12u);
  kit::call(check_lamp_highlight_start, {0});
  EXPECT_EQ(selected_item.get(), 12u) << "not a lamp";
}

TEST_F(ToolListTest, AFullListTakesNoMore) {
  hold({3});
  for (uint32_t i = 0; i < 10; ++i) tool_list.at(i).set(20 + i);
  tool_count.set(10);
  kit::put_bytes(item_name_table.address(), {0xA1});
  // Item 3 is held, so only the count of ten keeps it out.
  kit::call(add_to_tool_list_start, {3});
  EXPECT_EQ(tool_count.get(), 10);
  EXPECT_EQ(read8(item_name_table.address()), 0xA1u);
}
