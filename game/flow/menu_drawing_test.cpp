/*
 * Checks the menu's drawing routines by the arguments of the font, line and tile calls they make
 * and by the bytes left in the plane-A buffer. A test calls menu::setup, puts known values in the
 * variables or the buffer, calls the routine and compares. The routines share state: redraw
 * settles the selected option and stores the column's x, which the highlight routine reads back.
 * Expected rows are worked out for a font height of 27 unless a case sets another.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/flow/menu_fixture.h"
#include "game/testkit/kit.h"

namespace {
using MenuDrawingTest = kit::Test;
constexpr uint32_t kBufferBytes = 416 * 240;

void fill_buffer(uint32_t value) {
  for (uint32_t i = 0; i < kBufferBytes; ++i) write8(plane_a_buffer0.get() + i, value);
}
std::vector<uint8_t> buffer_copy() {
  std::vector<uint8_t> out(kBufferBytes);
  for (uint32_t i = 0; i < kBufferBytes; ++i) out[i] = uint8_t(read8(plane_a_buffer0.get() + i));
  return out;
}
// Both bounds count as inside, as in the drawing loops. Offset 8789 is 21 * 416 + 53, so x = 53
// and y = 21, the panel's first pixel.
bool inside(uint32_t offset, uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1) {
  const uint32_t x = offset % 416, y = offset / 416;
  return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

// One drawn option: its text, place and colour, from the font calls since `from`.
struct Drawn {
  std::string text;
  uint32_t x, y, colour;
  bool operator==(const Drawn&) const = default;
};
std::vector<Drawn> texts_drawn(size_t from = 0) {
  std::vector<Drawn> out;
  // The arguments are x, y, text, buffer, colour, so a[2] is an address to be read as text and
  // a[3] must be the plane-A buffer.
  for (const auto& a : menu::args_of(color_font_draw_start, from)) {
    EXPECT_EQ(a[3], plane_a_buffer0.get());
    out.push_back({menu::text_at(a[2]), a[0], a[1], a[4]});
  }
  return out;
}
}  // namespace

TEST_F(MenuDrawingTest, InitialClearLeavesThePanelBackgroundOnABlankBuffer) {
  menu::setup();
  fill_buffer(0xEE);
  // A marker: the routine points draw_buffer at plane A while it draws its lines and must put the
  // old value back, or later drawing would land in the wrong buffer.
  draw_buffer.set(0x123456);
  kit::call(mmenu_initial_clear_start);
  int wrong = 0;
  for (uint32_t i = 0; i < kBufferBytes; ++i)
    wrong += read8(plane_a_buffer0.get() + i) != (inside(i, 53, 326, 21, 212) ? 20u : 0u);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(draw_buffer.get(), 0x123456u);
  EXPECT_EQ(kit::call_count(draw_line_start), 212 - 21 + 1);
}

TEST_F(MenuDrawingTest, ClearAreaRepaintsOnlyThePageArea) {
  // The first row follows the font's height; the bound is tested before the first line.
  struct Case {
    uint32_t height, first_row;
  };
  // The first row is the height plus 25. 27 gives 52; 185 gives 210, the last row, so one line;
  // 186 gives 211, past the bound, so none, which first_row 0 marks.
  for (const Case c : {Case{27, 52}, Case{185, 210}, Case{186, 0}}) {
    SCOPED_TRACE(c.height);
    kit::reset();
    menu::setup();
    font_record.at(0).set(font_record_fields::font_height, c.height);
    fill_buffer(0xEE);
    draw_buffer.set(0x2468);
    kit::call(mmenu_clear_area_start);
    int wrong = 0;
    for (uint32_t i = 0; i < kBufferBytes; ++i) {
      const bool area = c.first_row != 0 && inside(i, 66, 318, c.first_row, 210);
      // Bytes outside the area must still be 0xEE, since the frame and main title around it are
      // drawn once per opening and have to survive a page change.
      wrong += read8(plane_a_buffer0.get() + i) != (area ? 20u : 0xEEu);
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(draw_buffer.get(), 0x2468u);
  }
}

TEST_F(MenuDrawingTest, InitialDrawTilesTheFrameInOrderWithTwoRandomValuesPerSideRow) {
  menu::setup();
  // r mod 32: 0-5 pick a variant, anything else the usual edge.
  const std::vector<uint32_t> random = {0, 1, 2, 3, 4, 5, 6, 31, 32 + 3, 64 + 5, 16383, 38, 7, 8, 9, 10,
                                        11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26};
  // Rows 25, 37 and so on up to 205 make sixteen, each taking a value for the left side and then
  // one for the right, so the 32 values are used up exactly.
  kit::stand_in(randomize_start).answers([random](const kit::Call& c) { return random[size_t(c.number - 1)]; });
  mmenu_title.set(mmenu_normal_title.get());
  kit::call(mmenu_initial_draw_start);
  EXPECT_EQ(kit::call_count(randomize_start), 32);

  const uint32_t left[6] = {6, 8, 9, 6, 8, 9}, right[6] = {10, 12, 13, 10, 12, 13};
  // The value 32 + 3 falls on the left side and gives v[3], tile 6; 64 + 5 falls on the right and
  // gives v[5], tile 13.
  auto tile = [](uint32_t r, const uint32_t (&v)[6], uint32_t usual) { return r % 32 <= 5 ? v[r % 32] : usual; };
  std::vector<std::vector<uint32_t>> expected;
  const uint32_t b = plane_a_buffer0.get();
  for (uint32_t j = 0; j < 16; ++j) {
    expected.push_back({tile(random[2 * j], left, 7), 50, 25 + 12 * j, b});
    expected.push_back({tile(random[2 * j + 1], right, 11), 326, 25 + 12 * j, b});
  }
  // The routine steps by 8 while x is below 334, so 330 is the last column, with the top tile
  // before the bottom one in each.
  for (uint32_t x = 58; x <= 330; x += 8) {
    expected.push_back({1, x, 13, b});
    expected.push_back({4, x, 212, b});
  }
  for (const auto& piece : std::vector<std::vector<uint32_t>>{{0, 38, 13}, {1, 326, 13}, {2, 334, 13},
                                                              {3, 50, 212}, {5, 326, 212}})
    expected.push_back({piece[0], piece[1], piece[2], b});
  EXPECT_EQ(menu::args_of(draw_edge_start), expected);
  // This sequence shows every variant and the usual tile on both sides.
  std::set<uint32_t> left_used, right_used;
  for (uint32_t j = 0; j < 16; ++j) {
    left_used.insert(expected[2 * j][0]);
    right_used.insert(expected[2 * j + 1][0]);
  }
  EXPECT_EQ(left_used, (std::set<uint32_t>{6, 7, 8, 9}));
  EXPECT_EQ(right_used, (std::set<uint32_t>{10, 11, 12, 13}));
}

TEST_F(MenuDrawingTest, TheTitleIsCentredAndUnderlinedOnTwoRows) {
  menu::setup();
  // The numbers below need this width: half of 101 is 50, so the line runs from 192 - 50 = 142 to
  // 192 + 50 = 242. Its rows are 27 + 24 = 51, drawn first, and 27 + 23 = 50.
  ASSERT_EQ(menu::text_width(menu::kNormalTitle), 101u);
  mmenu_title.set(mmenu_normal_title.get());
  mmenu_title_colour.set(77);
  fill_buffer(0);
  draw_buffer.set(0x1000);
  kit::call(mmenu_initial_draw_start);
  EXPECT_EQ(texts_drawn(), (std::vector<Drawn>{{menu::kNormalTitle, 142, 25, 77}}));
  EXPECT_EQ(menu::args_of(draw_line_start),
            (std::vector<std::vector<uint32_t>>{{142, 51, 242, 51, 65}, {142, 50, 242, 50, 65}}));
  for (uint32_t y : {50u, 51u}) {
    for (uint32_t x = 142; x <= 242; ++x) EXPECT_EQ(menu::pixel(x, y), 65u) << x << "," << y;
    EXPECT_EQ(menu::pixel(141, y), 0u);
    EXPECT_EQ(menu::pixel(243, y), 0u);
  }
  EXPECT_EQ(menu::pixel(192, 49), 0u);
  EXPECT_EQ(menu::pixel(192, 52), 0u);
  EXPECT_EQ(draw_buffer.get(), 0x1000u);
}

TEST_F(MenuDrawingTest, RedrawChoosesTheSelectionAndTheColoursOfEachPage) {
  struct Case {
    const char* name;
    uint32_t page, request;
    // The load page blocks a slot whose `empty` is non-zero, the save page one whose `usable` is
    // 0. Only options 0 to 2 can be blocked, so the fourth value does not affect the colours.
    std::vector<uint32_t> empty, usable;
    uint32_t option;                  // selected (and highlighted) afterwards
    std::vector<uint32_t> colours;    // of options 0, 1, ...
  };
  // Colour 82 marks the selected option, 19 a blocked one and 79 the rest. In the first case
  // option 0 is blocked, so the selection moves once and stops on 1. With every slot empty it
  // moves three times, one less than the four options, and rests on option 3.
  const Case cases[] = {
      {"load page, slots 1 and 3 empty", 1, 1, {1, 0, 1, 0}, {1, 1, 1, 1}, 1, {19, 82, 19, 79}},
      {"load page, every slot empty", 1, 1, {1, 1, 1, 0}, {1, 1, 1, 1}, 3, {19, 19, 19, 82}},
      {"load page, no slot empty", 1, 1, {0, 0, 0, 0}, {0, 0, 0, 1}, 0, {82, 79, 79, 79}},
      {"save page, slot 1 usable", 2, 1, {1, 1, 1, 0}, {1, 0, 0, 1}, 0, {82, 19, 19, 79}},
      {"save page, only slot 3 usable", 2, 1, {0, 0, 0, 0}, {0, 0, 1, 1}, 2, {19, 19, 82, 79}},
      {"offer page ignores the slots", 4, 1, {1, 1, 1, 0}, {0, 0, 0, 1}, 0, {82, 79, 79}},
      {"main page in a game", 0, 1, {1, 1, 1, 0}, {0, 0, 0, 1}, 0, {82, 79, 79, 79, 79, 79}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::reset();
    menu::setup();
    menu::open_on(c.page);
    mmenu_request.set(c.request);
    for (uint32_t i = 0; i < 4; ++i) {
      save_slot_empty.at(i).set(c.empty[i]);
      save_slot_usable.at(i).set(c.usable[i]);
    }
    kit::call(mmenu_redraw_start);
    EXPECT_EQ(mmenu_option.get(), c.option);
    EXPECT_EQ(mmenu_highlighted.get(), c.option);

    // The page title centred on row 52 with its underline on 75 and 76, then the options.
    const std::vector<Drawn> drawn = texts_drawn();
    ASSERT_EQ(drawn.size(), c.colours.size() + 1);
    const uint32_t tw = menu::text_width(menu::page_title(c.page));
    // The rows follow from the font height: 27 + 25 = 52 for the title, 2 * 27 + 21 = 75 for the
    // first line.
    EXPECT_EQ(drawn[0], (Drawn{menu::page_title(c.page), 192 - tw / 2, 52, 78}));
    EXPECT_EQ(menu::args_of(draw_line_start), (std::vector<std::vector<uint32_t>>{
                                                  {192 - tw / 2, 75, 192 + tw / 2, 75, 65},
                                                  {192 - tw / 2, 76, 192 + tw / 2, 76, 65}}));
    uint32_t widest = 0;
    for (uint32_t i = 0; i < c.colours.size(); ++i)
      widest = std::max(widest, menu::text_width(menu::option_text(c.page, i)));
    // The options share the left edge of the widest one. They start at 2 * 27 + 27 = 81 and lie 27
    // - 6 = 21 rows apart: 81, 102, 123.
    for (uint32_t i = 0; i < c.colours.size(); ++i)
      EXPECT_EQ(drawn[i + 1], (Drawn{menu::option_text(c.page, i), 192 - widest / 2, 81 + 21 * i, c.colours[i]}));
    EXPECT_EQ(mmenu_option_x.get(), 192 - widest / 2);
  }
}

TEST_F(MenuDrawingTest, TheTitleMenuShowsItsNewGameTextAndCountsItInTheColumn) {
  menu::setup();
  menu::open_on(0);
  mmenu_request.set(0);
  kit::call(mmenu_redraw_start);
  const std::vector<Drawn> drawn = texts_drawn();
  ASSERT_EQ(drawn.size(), 7u);
  const uint32_t widest = menu::text_width(menu::kNewGameText);
  // Only if the new-game text is wider than the entry it replaces can the column's x show which of
  // the two was measured.
  ASSERT_GT(widest, menu::text_width(menu::option_text(0, 0)));
  EXPECT_EQ(drawn[1], (Drawn{menu::kNewGameText, 192 - widest / 2, 81, 82}));
  EXPECT_EQ(drawn[2], (Drawn{menu::option_text(0, 1), 192 - widest / 2, 102, 79}));
  EXPECT_EQ(mmenu_option_x.get(), 192 - widest / 2);
  // Measured once for the column, not again as the table's own first entry.
  int measured = 0;
  for (const auto& a : menu::args_of(font_string_width_start)) measured += a[0] == menu::option_text_address(0, 0);
  EXPECT_EQ(measured, 0);
}

TEST_F(MenuDrawingTest, HighlightingAnOptionRecoloursExactlyItsTextPixels) {
  menu::setup();
  menu::open_on(0);
  fill_buffer(20);
  kit::call(mmenu_redraw_start);
  const std::vector<uint8_t> before = buffer_copy();
  // Marks the calls made so far, so that texts_drawn(mark) leaves out the texts of the redraw.
  const size_t mark = kit::calls().size();
  // The routine keeps the low byte of the colour: 0x1252 becomes 0x52, which is 82.
  kit::call(mmenu_highlight_option_start, {2, 0x1252});
  const uint32_t x = mmenu_option_x.get();
  EXPECT_EQ(texts_drawn(mark), (std::vector<Drawn>{{menu::option_text(0, 2), x, 123, 82}}));
  const std::set<uint32_t> glyphs = menu::text_pixels(menu::option_text(0, 2), x, 123);
  const std::vector<uint8_t> after = buffer_copy();
  int wrong = 0;
  // Glyph pixels must now be 82 and the other bytes unchanged, so text drawn at a shifted place or
  // with a filled background would fail.
  for (uint32_t i = 0; i < kBufferBytes; ++i) wrong += glyphs.count(i) ? after[i] != 82 : after[i] != before[i];
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(before[*glyphs.begin()], 79u);  // it was drawn in the normal colour
}

TEST_F(MenuDrawingTest, HighlightingOptionZeroOfTheTitleMenuDrawsTheNewGameText) {
  menu::setup();
  menu::open_on(0);
  mmenu_request.set(0);
  // Set by hand because no redraw has run to store it; the routine takes x from here and measures
  // nothing.
  mmenu_option_x.set(100);
  kit::call(mmenu_highlight_option_start, {0, 79});
  // Option 1 keeps its table text even on the title menu, one step lower at 81 + 21 = 102.
  kit::call(mmenu_highlight_option_start, {1, 79});
  EXPECT_EQ(texts_drawn(), (std::vector<Drawn>{{menu::kNewGameText, 100, 81, 79}, {menu::option_text(0, 1), 100, 102, 79}}));
}
