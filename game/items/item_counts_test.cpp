/*
 * Checks the item counts from a new game's start to spending one, and the icon tables built from
 * loaded graphics. Arrays are filled beforehand with recognisable values, so an entry left
 * unwritten or a store to the wrong place is noticed. The new-game scenario serves both a direct
 * test and the replay, which adds the icon loops.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/display/font_fixture.h"
#include "game/testkit/kit.h"

namespace {
using ItemCountsTest = kit::Test;

// Starting counts as the module's data holds them, one of them the largest a byte holds.
std::vector<uint8_t> starting_counts() {
  std::vector<uint8_t> out;
  // The counts differ from item to item, 1, 4, 7 and so on, so a copy that mixes up indexes fails.
  for (uint32_t n = 0; n < 28; ++n) out.push_back(uint8_t(3 * n + 1));
  out[21] = 255;
  return out;
}

void new_game_scenario() {
  kit::put_bytes(initial_quantities.address(), starting_counts());
  // Both bytes of the old word are non-zero: a copy that stored only the low byte would leave 0xBE
  // above the count.
  for (uint32_t n = 0; n < 28; ++n) item_quantities.at(n).set(0xBEEF);
  kit::put_bytes(experiences.address(), std::vector<uint8_t>(32, 0xFF));
  // The neighbours on both sides of both arrays.
  write16(item_quantities.address() - 2, 0x1234);
  // 28 counts of two bytes each end at byte 56, the first word the copy must leave alone.
  write16(item_quantities.address(56), 0x5678);
  write8(experiences.address() - 1, 0xA5);
  write8(experiences.address(32), 0x5A);
  kit::call(initial_item_quantity_start);
  for (uint32_t n = 0; n < 28; ++n) EXPECT_EQ(item_quantities.at(n).get(), starting_counts()[n]) << "item " << n;
  for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(experiences.at(i).get(), 0u) << "flag byte " << i;
  EXPECT_EQ(read16(item_quantities.address() - 2), 0x1234u);
  EXPECT_EQ(read16(item_quantities.address(56)), 0x5678u);
  EXPECT_EQ(read8(experiences.address() - 1), 0xA5u);
  EXPECT_EQ(read8(experiences.address(32)), 0x5Au);
}
}  // namespace

TEST_F(ItemCountsTest, ANewGameTakesTheStartingCountsAndClearsEveryFlag) {
  new_game_scenario();
  // Reads the cleared flags back through the game's own check, one by one, where the scenario
  // looked at the bytes.
  for (uint32_t flag = 0; flag < 256; ++flag) ASSERT_EQ(kit::call(check_experience_start, {flag}), 0u) << flag;
}

TEST_F(ItemCountsTest, UsingAnItemSpendsOneOfItsCount) {
  struct Case {
    const char* what;
    uint32_t arg, item, count, result, left;
  };
  // Spending the last one still returns 1, as the result tells whether there was one to spend. 300
  // needs the whole word: its low byte alone is 44.
  const Case cases[] = {
      {"none left", 7, 7, 0, 0, 0},
      {"the last one", 22, 22, 1, 1, 0},
      {"a count above a byte", 21, 21, 300, 1, 299},
      {"the low word of the argument", 0x00010007, 7, 5, 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every other item gets its own count, so a decrement of the wrong entry is caught.
    for (uint32_t n = 0; n < 28; ++n) item_quantities.at(n).set(100 + n);
    item_quantities.at(c.item).set(c.count);
    EXPECT_EQ(kit::call(use_item_start, {c.arg}), c.result);
    for (uint32_t n = 0; n < 28; ++n) EXPECT_EQ(item_quantities.at(n).get(), n == c.item ? c.left : 100 + n) << n;
  }
}

TEST_F(ItemCountsTest, MenuIconsPointIntoTheLoadedGraphics) {
  const uint32_t g = initial_data_area.get();
  // Offsets of the two icon blocks; the last of each is above 16 bits, so all of it counts.
  auto offset = [](uint32_t block, uint32_t i) { return 97 * i + 2 * block + (i == 23 ? 0x10000 : 0); };
  for (uint32_t i = 0; i < 24; ++i) {
    // The 24 long offsets start 12 bytes into a block and end at 12 + 96 = 108, where the data
    // they count from begins.
    write32(g + 12 + 4 * i, offset(0, i));
    write32(g + 8146 + 12 + 4 * i, offset(1, i));
  }
  // The font has to be in place before the call, since load_menu_icons hands this address to
  // load_font.
  font_fixture::put(g + 13006);
  kit::call(load_menu_icons_start, {g});
  EXPECT_EQ(icon_save_area.get(), g + 22162);
  for (uint32_t i = 0; i < 24; ++i) {
    EXPECT_EQ(item_icon_table.at(i).get(), g + 108 + offset(0, i)) << i;
    EXPECT_EQ(edge_tile_table.at(i).get(), g + 8146 + 108 + offset(1, i)) << i;
  }
  const Record font{font_record.address()};
  EXPECT_EQ(font.get(font_record_fields::font_height), 27u);
  EXPECT_EQ(font.get(font_record_fields::font_stride), 416u);
  EXPECT_EQ(font.get(font_record_fields::font_offsets), g + 13006);
  EXPECT_EQ(font.get(font_record_fields::font_widths), g + 13006 + 192);
  EXPECT_EQ(font.get(font_record_fields::font_glyphs), g + 13006 + 384);
  EXPECT_EQ(menu_icons_loaded.get(), 0u) << "left to its own writer";
}

TEST_F(ItemCountsTest, TheTableLoopsAgreeWithYields) {
  // Covers four loops with back edges: the counts, the flag bytes and the two icon tables.
  kit::replay([] {
    new_game_scenario();
    const uint32_t g = initial_data_area.get();
    for (uint32_t i = 0; i < 24; ++i) write32(g + 12 + 4 * i, 5 * i);
    kit::call(load_menu_icons_start, {g});
  });
}
