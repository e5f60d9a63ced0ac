#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/playfield/line_tables.h"
#include "game/testkit/kit.h"

namespace {

using line_tables::load_display_start;
using DisplaySetupTest = kit::Test;

// The order of the log is kept, so comparing the whole list also fails on an extra or a missing
// call.
std::vector<std::string> call_names() {
  std::vector<std::string> names;
  for (const kit::Call& c : kit::calls()) names.push_back(c.name);
  return names;
}

// One module size with every result expected from it. For three screens wide: 3 * 384 = 1152 line
// bytes, 1152 / 384 - 1 = 2 extra screens, 2 * 384 = 768 as the largest x offset and 1152 / 4 =
// 288 as the row width.
struct SizeCase {
  const char* what;
  uint32_t place;  // the argument; its low word indexes the tables
  // The low word of place, sign extended, which is where the test must plant its bytes: 0x50002
  // gives 2, and 0xFFFF gives -1, the byte just before the table.
  int32_t index;
  int8_t width, height;
  uint32_t line_bytes, lines, extra, max_x, max_y, row_width, rows, horizontal;
};

// Where both dimensions exceed one screen, the height branch runs second and overwrites the shared
// results: two by three first stores 1 extra screen, then 2, and ends with horizontal 0.
const SizeCase kSizes[] = {
    {"one screen", 4, 4, 1, 1, 384, 240, 0, 0, 0, 96, 60, 1},
    {"three screens wide", 7, 7, 3, 1, 1152, 240, 2, 768, 0, 288, 60, 1},
    {"two wide and three high: the height is computed last", 9, 9, 2, 3, 768, 720, 2, 384, 480, 192, 180, 0},
    {"four high", 11, 11, 1, 4, 384, 960, 3, 0, 720, 96, 240, 0},
    {"only the low word counts", 0x50002, 2, 2, 1, 768, 240, 1, 384, 0, 192, 60, 1},
    {"the low word is signed", 0xFFFF, -1, 1, 2, 384, 480, 1, 0, 240, 96, 120, 0},
};

TEST_F(DisplaySetupTest, PlayfieldSizesFollowTheModulesTables) {
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(c.what);
    kit::reset();
    // A one-screen picture skips both branches, so its expected zeros can come only from the
    // clearing at the routine's start; the 77s make that visible.
    pf_extra_screens.set(77);
    pf_max_x_offset.set(77);
    pf_max_y_offset.set(77);
    kit::put_bytes(pf_width_table.address() + uint32_t(c.index), {uint8_t(c.width)});
    kit::put_bytes(pf_height_table.address() + uint32_t(c.index), {uint8_t(c.height)});
    kit::call(init_playfield_size_start, {c.place});
    EXPECT_EQ(pf_line_bytes.get(), c.line_bytes);
    EXPECT_EQ(pf_lines.get(), c.lines);
    EXPECT_EQ(pf_extra_screens.get(), c.extra);
    EXPECT_EQ(pf_max_x_offset.get(), c.max_x);
    EXPECT_EQ(pf_max_y_offset.get(), c.max_y);
    EXPECT_EQ(map_row_width.get(), c.row_width);
    EXPECT_EQ(map_rows.get(), c.rows);
    EXPECT_EQ(pf_horizontal.get(), c.horizontal);
  }
}

TEST_F(DisplaySetupTest, TableProductsAreSixteenBitsSignExtended) {
  // 100 screens of 384 bytes is 38,400: negative as a word, so no wider playfield.
  kit::put_bytes(pf_width_table.address(), {100});
  // Height bytes are signed, so this gives -240 lines. That skips the branch for tall pictures,
  // but the row count is divided out regardless: -240 / 4 = -60.
  kit::put_bytes(pf_height_table.address(), {uint8_t(-1)});
  kit::call(init_playfield_size_start, {0});
  EXPECT_EQ(int32_t(pf_line_bytes.get()), 38400 - 65536);
  EXPECT_EQ(int32_t(pf_lines.get()), -240);
  // The row width stays at its preset 96, because it is recomputed only when the line bytes exceed
  // 384.
  EXPECT_EQ(map_row_width.get(), 96u);
  EXPECT_EQ(int32_t(map_rows.get()), -60) << "a signed division";
  EXPECT_EQ(pf_max_x_offset.get(), 0u);
  EXPECT_EQ(pf_horizontal.get(), 1u);
}

// A picture two screens wide and three high, with the view one screen right and one down. The x
// offset is part of every table entry, while the y offset only selects the entry at which the view
// starts.
TEST_F(DisplaySetupTest, InitPlayfieldFillsTheLineTableAndShowsTheStartView) {
  pf_lines.set(720);
  pf_line_bytes.set(768);
  pf_x_offset.set(384);
  pf_y_offset.set(240);
  kit::record_display_calls();
  kit::call(init_playfield_start);
  const uint32_t base = load_display_start(plane_b_buffer.get()) + 384;
  EXPECT_EQ(read32(line_starts_b.get()), base);
  EXPECT_EQ(read32(line_starts_b.get() + 4 * 719), base + 719 * 768);
  const kit::DisplayCalls& d = kit::display_calls();
  ASSERT_EQ(d.blocks.size(), 1u);
  EXPECT_EQ(d.blocks[0].table, kit::kLctB0);
  EXPECT_EQ(d.blocks[0].rows, 240);
  // The view covers entries 240 to 479 of the line table, so its last word is 239 lines further
  // on.
  EXPECT_EQ(d.blocks[0].words[0], base + 240 * 768);
  EXPECT_EQ(d.blocks[0].words[239], base + 479 * 768);
  EXPECT_TRUE(d.joins.empty());
}

// Four screens make 4 * 240 = 960 lines, more than the table's 720 entries, so the fill must stop
// at the table's limit and not at the line count.
TEST_F(DisplaySetupTest, AHeightOfFourFillsExactlyTheTablesRoom) {
  kit::replay([] {
    kit::put_bytes(pf_width_table.address() + 3, {1});
    kit::put_bytes(pf_height_table.address() + 3, {4});
    const uint32_t after = line_starts_b.get() + 4 * 720;
    // A marker in the first long behind the table; an entry number 720 would overwrite it.
    write32(after, 0x5AFE5AFE);
    kit::record_display_calls();
    kit::call(init_playfield_size_start, {3});
    kit::call(init_playfield_start);
    EXPECT_EQ(read32(line_starts_b.get() + 4 * 719), load_display_start(plane_b_buffer.get()) + 719 * 384);
    EXPECT_EQ(read32(after), 0x5AFE5AFEu);
  });
}

TEST_F(DisplaySetupTest, ConvertPaletteInstallsTheCurrentColoursOnPlaneB) {
  kit::record_display_calls();
  kit::put_bytes(current_palette.address(), {1, 2, 3});
  // The palette has three bytes a colour, so this is the last of 128.
  kit::put_bytes(current_palette.address() + 3 * 127, {0xFD, 0xFE, 0xFF});
  EXPECT_EQ(kit::call(convert_palette_start), 0u);
  EXPECT_EQ(kit::display_calls().fct(kit::kFctB, 13), 0x80010203u);
  // The last colour is at 141 and not at 13 + 127 = 140, so one other entry lies between the first
  // and the last. Its top byte is 0x80 + 63, 63 being the low six bits of 127.
  EXPECT_EQ(kit::display_calls().fct(kit::kFctB, 141), 0xBFFDFEFFu);
  EXPECT_EQ(clut_block_b.at(1).get(), 0x80010203u);
}

TEST_F(DisplaySetupTest, BackOnOverworldFadesUpAndShowsTheMapBetweenTwoLineEvents) {
  kit::stand_in_all({fade_up_plane_AB_start, wait_for_line_event_start});
  kit::record_display_calls();
  kit::call(back_on_overworld_start);
  // move_map is not logged by name; it shows through its own wait and its two display calls, which
  // fall between the routine's two waits.
  EXPECT_EQ(call_names(), (std::vector<std::string>{"fade_up_plane_AB", "wait_for_line_event",
                                                    "wait_for_line_event", "dc_write_lct_block",
                                                    "dc_lct_to_lct", "wait_for_line_event"}));
}

// The last set_icf value written to a table, and how many writes it had.
struct Icf {
  // Stays at this value if the table was never written, which is what the case with brightness -1
  // expects.
  uint32_t last = 0xFFFFFFFF;
  int count = 0;
};
Icf icf(uint32_t lct) {
  Icf r;
  for (const kit::Call& c : kit::calls_to(set_icf_start))
    if (c.args[0] == lct) {
      r.last = c.args[2];
      ++r.count;
    }
  return r;
}

TEST_F(DisplaySetupTest, BackOnPlayfieldInADarkRoomLightsPlaneBOnlyAsFarAsTheLantern) {
  // The loop starts at 0 and includes the brightness, so 20 gives 21 writes and 0 gives one. A
  // brightness of 90 is cut off by the loop's own end at 63, giving 64.
  struct {
    int32_t brightness;
    uint32_t b_last;
    int b_count;
  } cases[] = {{20, 20, 21}, {-1, 0xFFFFFFFF, 0}, {0, 0, 1}, {63, 63, 64}, {90, 63, 64}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.brightness);
    kit::reset();
    kit::stand_in(set_icf_start).args(3);
    kit::stand_in_all({fade_up_plane_AB_start});
    // The brightness is read after the lantern has been dimmed.
    kit::stand_in(dim_lantern_start).answers([&c](const kit::Call&) {
      lantern_brightness_level.set(uint32_t(c.brightness));
      return 0u;
    });
    kit::record_display_calls();
    dark_room.set(1);
    // A stale value: reading it before the lantern is dimmed would give plane B all 64 writes in
    // every case.
    lantern_brightness_level.set(99);
    kit::call(back_on_playfield_start);
    EXPECT_EQ(kit::call_count(fade_up_plane_AB_start), 0);
    EXPECT_EQ(kit::call_count(dim_lantern_start), 1);
    EXPECT_EQ(icf(kit::kLctA0).last, 63u);
    EXPECT_EQ(icf(kit::kLctA1).last, 63u);
    EXPECT_EQ(icf(kit::kLctA0).count, 64);
    EXPECT_EQ(icf(kit::kLctB0).last, c.b_last);
    EXPECT_EQ(icf(kit::kLctB1).last, c.b_last);
    EXPECT_EQ(icf(kit::kLctB0).count, c.b_count);
    EXPECT_EQ(icf(kit::kLctB1).count, c.b_count);
    for (const kit::Call& call : kit::calls_to(set_icf_start))
      EXPECT_EQ(call.args[1], call.args[0] == kit::kLctB0 || call.args[0] == kit::kLctB1 ? 1u : 0u);
    // Both planes' line tables were rebuilt first.
    EXPECT_EQ(kit::display_calls().blocks.size(), 4u);
    EXPECT_EQ(kit::calls()[0].name, "dc_write_lct_block");
  }
}

TEST_F(DisplaySetupTest, BackOnPlayfieldInALitRoomOnlyFadesUp) {
  kit::stand_in(set_icf_start).args(3);
  kit::stand_in_all({fade_up_plane_AB_start, dim_lantern_start});
  kit::record_display_calls();
  dark_room.set(0);
  lantern_brightness_level.set(20);
  kit::call(back_on_playfield_start);
  EXPECT_EQ(call_names(), (std::vector<std::string>{"dc_write_lct_block", "dc_write_lct_block",
                                                    "dc_write_lct_block", "dc_write_lct_block",
                                                    "fade_up_plane_AB"}));
}

TEST_F(DisplaySetupTest, BackOnPlayfieldAgreesWithYields) {
  kit::replay([] {
    kit::stand_in(set_icf_start).args(3).yield_once();
    kit::stand_in(dim_lantern_start).yield_once();
    kit::record_display_calls();
    pf_lines.set(480);
    pf_line_bytes.set(384);
    dark_room.set(1);
    lantern_brightness_level.set(30);
    kit::call(back_on_playfield_start);
    // Plane A's two tables get 64 writes each. Brightness 30 lets plane B's two have 31 each,
    // hence 62.
    EXPECT_EQ(kit::call_count(set_icf_start), 128 + 62);
  });
}

}  // namespace
