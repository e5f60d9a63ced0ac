/*
 * Runs the subscreen's drawing routines with the drawing primitives replaced by recorders, then
 * compares what was drawn, and where, with lists worked out by hand. A test first calls arrange(),
 * which fills the icon tables and zeroes the quantities, then sets the items it needs, calls a
 * routine and reads the result through drawn(). Those lists are compared in call order, so a
 * change in the order of drawing fails a test even when the final picture would look the same.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/testkit/kit.h"

namespace {
using SubscreenDrawingTest = kit::Test;

uint32_t buffer() { return plane_a_memory.get() + 32; }
// Pictures told apart by their addresses (draw_icon_block is stood in).
uint32_t item_picture(uint32_t item) { return 0x00A10000 + 0x100 * item; }
// Kept in a range apart from item_picture's, so an address alone tells drawn() both the table and
// the index: 0x00ED0F00 is tile 15.
uint32_t tile_picture(uint32_t tile) { return 0x00ED0000 + 0x100 * tile; }

void put_quantity(uint32_t item, uint32_t n) { item_quantities.at(item).set(n); }

// The callees: pictures and texts recorded (the text as it stood at the call), the boxes
// recorded; the number text is the game's own.
void arrange() {
  for (uint32_t i = 0; i < 24; ++i) {
    item_icon_table.at(i).set(item_picture(i));
    edge_tile_table.at(i).set(tile_picture(i));
  }
  // Goes up to 27, past the 24 icons, because the swords (24, 25) and the shield (27) are looked
  // up by quantity but drawn from edge_tile_table.
  for (uint32_t i = 0; i < 28; ++i) put_quantity(i, 0);
  // Both words lead to 0x11A746, the case that draws a count. The routine adds the signed word to
  // 0x11A740, so without this table the jump for items 7 and 8 has no known target.
  kit::put_switch_table(0x11A742, 0x11A740, {0x11A746, 0x11A746});
  kit::put_switch_table(0x11A994, 0x11A992,
                        {0x11A9A4, 0x11A9B8, 0x11A9CC, 0x11A9E0, 0x11A9A4, 0x11A9B8, 0x11A9CC, 0x11A9E0});
  kit::put_switch_table(0x11AA12, 0x11AA10,
                        {0x11AA22, 0x11AA3A, 0x11AA52, 0x11AA6A, 0x11AA22, 0x11AA3A, 0x11AA52, 0x11AA6A});
  kit::stand_in(draw_icon_block_start).args(4);
  kit::stand_in(draw_outlined_box_start).args(7);
  kit::stand_in(clear_wide_buffer_start).args(1);
  kit::spy(my_sprintf_start).args(3);
  // The text lies in the calling routine's stack frame, which is released on return and reused by
  // later calls. Its three characters and terminator must therefore be copied during the call.
  kit::stand_in(font_draw_start).args(4).copies([](const kit::Call& c) {
    return std::vector<kit::Area>{{c.args[2], 4}};
  });
}

// One thing drawn: an item's or a tile's picture, or a text, at (x, y).
struct Drawn {
  std::string what;
  uint32_t x, y;
  bool operator==(const Drawn&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Drawn& d) { return os << d.what << " at (" << d.x << ", " << d.y << ")"; }
Drawn item(uint32_t i, uint32_t x, uint32_t y) { return {"item " + std::to_string(i), x, y}; }
Drawn tile(uint32_t t, uint32_t x, uint32_t y) { return {"tile " + std::to_string(t), x, y}; }
Drawn text(const std::string& t, uint32_t x, uint32_t y) { return {"\"" + t + "\"", x, y}; }

// Everything drawn into the buffer but the frame's tiles (0 to 13).
std::vector<Drawn> drawn() {
  std::vector<Drawn> out;
  for (const kit::Call& c : kit::calls()) {
    if (c.entry == draw_icon_block_start) {
      EXPECT_EQ(c.args[0], buffer());
      const uint32_t p = c.args[3];
      // A picture outside both ranges is dropped without a failure, which is how the frame's tiles
      // stay out of the result.
      if (p >= item_picture(0) && p < item_picture(24)) out.push_back(item((p - item_picture(0)) / 0x100, c.args[1], c.args[2]));
      if (p >= tile_picture(14) && p < tile_picture(24)) out.push_back(tile((p - tile_picture(0)) / 0x100, c.args[1], c.args[2]));
    }
    // The argument order differs from the icon call: x and y come first and the buffer last.
    if (c.entry == font_draw_start) {
      EXPECT_EQ(c.args[3], buffer());
      std::string t;
      for (uint32_t i = 0; i < 4 && c.copies[0].byte(i); ++i) t += char(c.copies[0].byte(i));
      out.push_back(text(t, c.args[0], c.args[1]));
    }
  }
  return out;
}
}  // namespace

TEST_F(SubscreenDrawingTest, TheOtherItemsHaveFixedPlaces) {
  struct Case {
    const char* what;
    std::vector<uint32_t> held;
    std::vector<Drawn> expect;
  };
  // The x is 182 plus the column times 299 / 6, rounded down after multiplying: 0, 49 and 99 give
  // 182, 231 and 281. A constant step of 49 would put the third column at 280.
  const Drawn places[6] = {item(14, 182, 172), item(15, 231, 172), item(16, 281, 172),
                           item(17, 182, 201), item(18, 231, 201), item(19, 281, 201)};
  const Case cases[] = {
      {"none", {}, {}},
      {"only 16", {16}, {places[2]}},
      {"only 17", {17}, {places[3]}},
      {"14 and 19", {14, 19}, {places[0], places[5]}},
      {"all six", {14, 15, 16, 17, 18, 19}, {places, places + 6}},
      {"13 and 20 are not among them", {13, 20}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    arrange();
    // 0x8000 has only the top bit set, so item 16 is missed if the held test becomes a signed
    // "greater than zero" instead of "not zero".
    for (uint32_t i : c.held) put_quantity(i, i == 16 ? 0x8000 : 1);
    kit::call(draw_other_items_start, {buffer()});
    EXPECT_EQ(drawn(), c.expect);
  }
}

TEST_F(SubscreenDrawingTest, ACountedRowDrawsItsPictureAndItsNumber) {
  arrange();
  // The picture number counts by its low word.
  kit::call(draw_an_item_start, {buffer(), 0x00030015, 3, 0});
  // Row 3 lies 3 * 23 = 69 down: the picture at 42 + 69 = 111, the text at 38 + 69 = 107. The
  // index 0x00030015 times 4, cut to 16 bits, is 0x54, the entry of item 21. A zero count is still
  // drawn, padded to three characters.
  EXPECT_EQ(drawn(), (std::vector<Drawn>{item(21, 182, 111), text("  0", 205, 107)}));
  const auto numbers = kit::calls_to(my_sprintf_start);
  ASSERT_EQ(numbers.size(), 1u);
  EXPECT_EQ(numbers[0].args[1], 3u);
  EXPECT_EQ(numbers[0].args[0], kit::calls_to(font_draw_start)[0].args[2]) << "the text buffer drawn is the one filled";
}

TEST_F(SubscreenDrawingTest, TheSwordAndTheShieldShowTheBestHeld) {
  struct Case {
    std::vector<uint32_t> held;
    uint32_t sword, shield;
  };
  // Item 24 wins over 25 when both are held, and the shield depends on item 27 alone. With nothing
  // held, the usual tiles 14 and 17 are still drawn.
  const Case cases[] = {
      {{}, 14, 17}, {{25}, 15, 17}, {{24}, 16, 17}, {{24, 25}, 16, 17}, {{27}, 14, 18}, {{24, 25, 27}, 16, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "items held: " << c.held.size());
    kit::reset();
    arrange();
    for (uint32_t i : c.held) put_quantity(i, 1);
    kit::call(draw_sword_start, {buffer()});
    kit::call(draw_shield_start, {buffer()});
    EXPECT_EQ(drawn(), (std::vector<Drawn>{tile(c.sword, 278, 97), tile(c.shield, 278, 126)}));
  }
}

TEST_F(SubscreenDrawingTest, TheFirstPictureDrawsTheListedToolsInTheirSlots) {
  struct Case {
    const char* what;
    std::vector<uint8_t> list;  // tool_list and the bytes after it
    int32_t count;
    std::vector<Drawn> tools;
  };
  // A slot's picture is at y 49 + 29 * row and its count 4 higher, so slot 2 gives 107 and 103.
  // Slot 5 starts the right column at x 101, y 49. The count is compared as signed, so -1 ends the
  // loop before the first slot. In the last case item 13 follows the tenth entry and is held, so a
  // loop that ran on would draw it at y 194 and fail.
  const Case cases[] = {
      {"an empty slot keeps the others in place",
       {7, 3, 8, 1},
       4,
       {item(7, 32, 49), text("  5", 59, 45), item(8, 32, 107), text(" 12", 59, 103), item(1, 32, 136)}},
      {"items 7 and 8 in the right column show no count",
       {0, 1, 2, 4, 5, 7, 8, 9, 10, 11},
       10,
       {item(0, 32, 49), item(1, 32, 78), item(2, 32, 107), item(4, 32, 136), item(5, 32, 165), item(7, 101, 49),
        item(8, 101, 78), item(9, 101, 107), item(10, 101, 136), item(11, 101, 165)}},
      {"no tools", {7, 8}, 0, {}},
      {"a negative count", {7, 8}, -1, {}},
      {"a count past the list's ten slots draws the ten",
       {0, 1, 2, 4, 5, 6, 9, 10, 11, 12, 13, 7},
       11,
       {item(0, 32, 49), item(1, 32, 78), item(2, 32, 107), item(4, 32, 136), item(5, 32, 165), item(6, 101, 49),
        item(9, 101, 78), item(10, 101, 107), item(11, 101, 136), item(12, 101, 165)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    arrange();
    for (uint32_t i = 0; i < 14; ++i) put_quantity(i, 1);
    // Must follow the loop above, which gives item 3 a quantity; zero makes its slot stay blank.
    put_quantity(3, 0);
    put_quantity(7, 5);
    put_quantity(8, 12);
    put_quantity(21, 123);
    put_quantity(22, 42);
    put_quantity(17, 2);
    put_quantity(25, 1);
    put_quantity(27, 1);
    // The hearts' number comes from life_hearts, not from item 20's quantity, which stays zero
    // here; the row is drawn regardless.
    life_hearts.set(5);
    for (size_t i = 0; i < c.list.size(); ++i) tool_list.at(uint32_t(i)).set(c.list[i]);
    tool_count.set(uint32_t(c.count));
    kit::call(draw_initial_subscreen_start, {buffer()});

    std::vector<Drawn> expect = c.tools;
    // Rubies come before hearts although their row is lower, matching the order of the calls.
    for (const Drawn& d : {item(21, 182, 111), text("123", 205, 107), item(20, 182, 88),
                           text("  5", 205, 84), item(22, 182, 134), text(" 42", 205, 130),
                           item(17, 182, 201), tile(15, 278, 97), tile(18, 278, 126)})
      expect.push_back(d);
    EXPECT_EQ(drawn(), expect);
    // Cleared first, then framed.
    ASSERT_FALSE(kit::calls().empty());
    EXPECT_EQ(kit::calls()[0].entry, clear_wide_buffer_start);
    EXPECT_EQ(kit::calls()[0].args[0], buffer());
    // The boxes come from draw_border, since none of the other routines called here draws one.
    EXPECT_EQ(kit::call_count(draw_outlined_box_start), 4);
  }
}

TEST_F(SubscreenDrawingTest, TheRowsTakeTheCountsAsUnsignedWordsAndTheHeartsWhole) {
  arrange();
  put_quantity(21, 0x8001);
  put_quantity(22, 0xFFFF);
  life_hearts.set(0x00010005);
  tool_count.set(0);
  kit::call(draw_initial_subscreen_start, {buffer()});
  std::vector<uint32_t> numbers;
  for (const kit::Call& c : kit::calls_to(my_sprintf_start)) numbers.push_back(c.args[2]);
  // Sign extension would turn 0x8001 into 0xFFFF8001, and reading the hearts as a word would lose
  // the upper half of 0x00010005. With no tools listed, these three rows are the only numbers
  // formatted.
  EXPECT_EQ(numbers, (std::vector<uint32_t>{0x8001, 0x00010005, 0xFFFF}));
}

TEST_F(SubscreenDrawingTest, ACountWordNamingNoCaseLeavesForTheAddressItNames) {
  arrange();
  put_quantity(7, 1);
  put_quantity(8, 1);
  // Only item 8's word, the second, is changed, so item 7 still takes the normal case.
  kit::put_switch_table(0x11A742, 0x11A740, {0x11A746, 0x11A7C4});
  kit::stand_in(0x11A7C4).never_returns();
  tool_list.at(0).set(7);
  tool_list.at(1).set(8);
  tool_count.set(2);
  const kit::Outcome end = kit::run(draw_initial_subscreen_start, {buffer()});
  EXPECT_TRUE(end.ended);
  EXPECT_EQ(end.ended_in, 0x11A7C4u);
  // Item 8's picture is present because it is drawn before the jump; its count and everything
  // after the loop are not.
  EXPECT_EQ(drawn(), (std::vector<Drawn>{item(7, 32, 49), text("  1", 59, 45), item(8, 32, 78)}));
}

TEST_F(SubscreenDrawingTest, TheSlotLoopMatchesWhenItYields) {
  kit::replay([] {
    arrange();
    for (uint32_t i = 0; i < 28; ++i) put_quantity(i, i % 3);
    // Slots 0 to 9 hold items 2 to 11. Items 3, 6 and 9 have quantity zero and are skipped, while
    // 7 and 8 land in the right column, where draw_item_quantity returns without drawing.
    for (uint32_t i = 0; i < 10; ++i) tool_list.at(i).set(i + 2);
    tool_count.set(10);
    kit::call(draw_initial_subscreen_start, {buffer()});
  });
}
