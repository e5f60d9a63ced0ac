/*
 * Checks how highlighting an inventory slot changes the picture, how removing the highlight
 * restores it, and how the item's name and the selected icon's box are drawn and erased. The world
 * setup paints a known pattern, fills the list and tables, and replaces drawing routines with
 * plain fills or bare recorders, so the tests can compare pixels, saved bytes and recorded
 * arguments. The world has to be built before a routine is called, and loops reset the kit first
 * so that earlier calls are not counted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/testkit/kit.h"

namespace {
using HighlightTest = kit::Test;

constexpr uint32_t kLine = 416;
constexpr uint32_t kIconColour = 0x77;
constexpr uint32_t kIconSide = 16;  // the stand-in's icon

uint32_t picture() { return plane_a_buffer1.get(); }
// One byte per pixel, rows 416 bytes apart: pixel (182, 42) is byte 42 * 416 + 182 = 17654.
uint32_t pixel(uint32_t x, uint32_t y) { return read8(picture() + y * kLine + x); }
// What the subscreen drawing left at each pixel.
uint32_t pattern(uint32_t x, uint32_t y) { return (x * 7 + y * 13) & 0xFF; }
uint32_t icon(uint32_t item) { return 0x50000 + 0x100 * item; }
uint32_t name_line(uint32_t item, uint32_t line) { return plane_b_buffer2.get() + 0x20 * item + 0x10 * line; }

// Slot i shows item 3 + i; even items have a one-line name, odd ones two lines.
void subscreen_world() {
  for (uint32_t y = 0; y < 240; ++y)
    for (uint32_t x = 0; x < kLine; ++x) write8(picture() + y * kLine + x, pattern(x, y));
  icon_save_area.set(plane_b_buffer.get());
  // This height puts the selected icon's box at rows 42 to 65, which the fixed coordinates below
  // rely on; a height of 20 would start it at 38.
  Record{font_record.address()}.set(font_record_fields::font_height, 27);
  for (uint32_t i = 0; i < 10; ++i) tool_list.at(i).set(3 + i);
  for (uint32_t item = 0; item < 24; ++item) {
    item_icon_table.at(item).set(icon(item));
    const Record name{item_name_table.address() + 8 * item};
    name.set(item_name_entry::first_line, name_line(item, 0));
    name.set(item_name_entry::second_line, name_line(item, 1));
    kit::put_string(name_line(item, 0), "first");
    kit::put_string(name_line(item, 1), item % 2 ? "second" : "");
  }
  // The box fills its rectangle with its outline colour; the icon is a square of one colour.
  kit::stand_in(draw_outlined_box_start).args(7).answers([](const kit::Call& c) {
    // Both corners belong to the rectangle, so a box from left to left + 28 covers 29 pixels.
    for (uint32_t y = c.args[2]; y <= c.args[4]; ++y)
      for (uint32_t x = c.args[1]; x <= c.args[3]; ++x) write8(c.args[0] + y * kLine + x, c.args[6]);
    return 0u;
  });
  kit::stand_in(draw_icon_block_start).args(4).answers([](const kit::Call& c) {
    for (uint32_t y = c.args[2]; y < c.args[2] + kIconSide; ++y)
      for (uint32_t x = c.args[1]; x < c.args[1] + kIconSide; ++x) write8(c.args[0] + y * kLine + x, kIconColour);
    return 0u;
  });
  // These draw nothing, so names leave no mark in the pixel comparisons.
  kit::stand_in(font_draw_start).args(4);
  kit::stand_in(font_erase_start).args(4);
}

struct Slot {
  uint32_t left, top;
};
// Two columns of five: slot 7 is at x 98 and y 46 + 29 * 2 = 104. Boxes are 29 pixels high, so
// neighbours touch without sharing a row.
Slot slot(uint32_t i) { return {i < 5 ? 29u : 98u, 46 + 29 * (i % 5)}; }

// Pixels that differ from the subscreen's drawing, outside the selected-icon box.
int changed_outside_selected_box() {
  int changed = 0;
  for (uint32_t y = 0; y < 240; ++y)
    for (uint32_t x = 0; x < kLine; ++x) {
      // Left out because removing the highlight fills this 24 by 24 square with 12 instead of
      // bringing the pattern back.
      const bool selected_box = x >= 182 && x <= 205 && y >= 42 && y <= 65;
      if (!selected_box && pixel(x, y) != pattern(x, y)) ++changed;
    }
  return changed;
}

// Builds its own world, so it can run both as a plain test and under kit::replay.
void slot_7_scenario() {
  subscreen_world();
  const Slot s = slot(7);
  kit::call(highlight_item_start, {7, picture()});
  // The save area holds the slot's pixels row by row, then nothing more.
  for (uint32_t r = 0; r < 29; ++r)
    for (uint32_t x = 0; x < 29; ++x)
      ASSERT_EQ(read8(icon_save_area.get() + 29 * r + x), pattern(s.left + x, s.top + r)) << r << ", " << x;
  // 841 is 29 * 29, the first byte past the saved square. A thirtieth row would put pattern(98,
  // 133) = 111 here.
  EXPECT_EQ(read8(icon_save_area.get() + 841), 0u);
  EXPECT_EQ(pixel(s.left, s.top), 24u);
  EXPECT_EQ(pixel(s.left + 3, s.top + 3), kIconColour);
  EXPECT_EQ(pixel(182, 42), kIconColour);
  kit::call(unhighlight_item_start, {7, picture()});
  // The box and icon have overwritten the slot, so its pixels can only come back from the save
  // area.
  EXPECT_EQ(changed_outside_selected_box(), 0);
  for (uint32_t y = 42; y <= 65; ++y)
    for (uint32_t x = 182; x <= 205; ++x) ASSERT_EQ(pixel(x, y), 12u) << x << ", " << y;
}
}  // namespace

TEST_F(HighlightTest, RemovingTheHighlightLeavesTheSlotAsItWasDrawn) { slot_7_scenario(); }

TEST_F(HighlightTest, AgreesWithYields) { kit::replay(slot_7_scenario); }

TEST_F(HighlightTest, EachSlotGetsItsBoxAndIconAndTheSelectedIconItsPlace) {
  for (uint32_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    kit::reset();
    subscreen_world();
    // The index is the argument's low byte.
    kit::call(highlight_item_start, {0x300 + i, picture()});
    const Slot s = slot(i);
    const auto boxes = kit::calls_to(draw_outlined_box_start);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].args, (std::vector<uint32_t>{picture(), s.left, s.top, s.left + 28, s.top + 28, 12, 24}));
    const auto icons = kit::calls_to(draw_icon_block_start);
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[0].args, (std::vector<uint32_t>{picture(), s.left + 3, s.top + 3, icon(3 + i)}));
    EXPECT_EQ(icons[1].args, (std::vector<uint32_t>{picture(), 182, 42, icon(3 + i)}));
    // The first pixel of each row is enough to show that saving came before drawing: the box would
    // have left 24 here.
    for (uint32_t r = 0; r < 29; ++r)
      ASSERT_EQ(read8(icon_save_area.get() + 29 * r), pattern(s.left, s.top + r)) << r;
  }
}

TEST_F(HighlightTest, TheSelectedIconBoxIsClearedRowByRowIntoThePicture) {
  struct Case {
    uint32_t height, top;
  } cases[] = {{27, 42}, {20, 38}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    kit::reset();
    subscreen_world();
    Record{font_record.address()}.set(font_record_fields::font_height, c.height);
    // Points at a buffer other than the picture, so the check after the call shows that the
    // routine puts draw_buffer back.
    draw_buffer.set(plane_a_buffer0.get());
    // The spy records the calls while the real line drawing still runs, which the pixel check
    // below needs.
    kit::spy(draw_line_start).args(5);
    kit::call(erase_selected_icon_start, {picture()});
    EXPECT_EQ(draw_buffer.get(), plane_a_buffer0.get());
    const auto lines = kit::calls_to(draw_line_start);
    ASSERT_EQ(lines.size(), 24u);
    for (uint32_t r = 0; r < 24; ++r)
      EXPECT_EQ(lines[r].args, (std::vector<uint32_t>{182, c.top + r, 205, c.top + r, 12})) << r;
    int changed = 0;
    for (uint32_t y = 0; y < 240; ++y)
      for (uint32_t x = 0; x < kLine; ++x) {
        const bool box = x >= 182 && x <= 205 && y >= c.top && y < c.top + 24;
        if (pixel(x, y) != (box ? 12u : pattern(x, y))) ++changed;
      }
    EXPECT_EQ(changed, 0);
  }
}

TEST_F(HighlightTest, NamesAreDrawnAndErasedInOneLineOrTwo) {
  struct Case {
    const char* what;
    uint32_t slot;  // item 3 + slot
    std::vector<std::vector<uint32_t>> lines;  // x, y, text
  };
  // Slot 1 shows item 4, even, so one line at y 38; slot 2 shows item 5, odd, so lines at 28 and
  // 52.
  const Case cases[] = {
      {"one line", 1, {{212, 38, name_line(4, 0)}}},
      {"two lines", 2, {{212, 28, name_line(5, 0)}, {212, 52, name_line(5, 1)}}},
  };
  for (const Case& c : cases) {
    for (uint32_t entry : {font_draw_start, font_erase_start}) {
      SCOPED_TRACE(std::string(c.what) + (entry == font_draw_start ? ", drawn" : ", erased"));
      kit::reset();
      subscreen_world();
      kit::call(entry == font_draw_start ? draw_item_name_start : erase_item_name_start, {c.slot, picture()});
      EXPECT_EQ(kit::calls().size(), c.lines.size()) << "nothing but the font routine";
      const auto calls = kit::calls_to(entry);
      ASSERT_EQ(calls.size(), c.lines.size());
      for (size_t k = 0; k < calls.size(); ++k) {
        std::vector<uint32_t> expect = c.lines[k];
        expect.push_back(picture());
        EXPECT_EQ(calls[k].args, expect);
      }
    }
  }
}

TEST_F(HighlightTest, ErasingANameOutsideTheSlotsDoesNothing) {
  subscreen_world();
  // Spied so that a division would appear in the call list too: an empty list means the range
  // check comes first.
  kit::spy(sdiv32_start);
  // As signed bytes these are -1, 10, -128 and 127, so both sides of the range 0 to 9 are tried.
  for (uint32_t index : {0xFFFFFFFFu, 10u, 0x80u, 0x7Fu}) kit::call(erase_item_name_start, {index, picture()});
  EXPECT_TRUE(kit::calls().empty());
  kit::call(erase_item_name_start, {0x109, picture()});
  EXPECT_EQ(kit::call_count(font_erase_start), 1) << "the low byte, slot 9";
}
