/*
 * Runs the scrolling routines through the test kit against the game's own variables and checks
 * what they leave in memory. Cases set the hero, window offsets and line table first, call one
 * routine by its start address, then compare offsets, scroll counters and table entries. Where a
 * routine writes display tables, recording is switched on before the call and the recorded blocks
 * and joins are examined afterwards. The word just behind the playfield table serves as a guard
 * against writes beyond its room.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/playfield/line_tables.h"
#include "game/testkit/kit.h"

namespace {

using line_tables::load_display_start;
using ScrollTest = kit::Test;

// Reads the live table at the moment of the check, so a recorded word compared with it must equal
// what the table holds now, not a precomputed value.
uint32_t entry(uint32_t n) { return read32(line_starts_b.get() + 4 * n); }
// Entry n of a picture `line_bytes` wide, as the set-up leaves it.
void fill_line_table(uint32_t lines, uint32_t line_bytes, uint32_t x_offset = 0) {
  // There is no bound here: a count above 720 would run over the guard word behind the table, so
  // callers pass 720 lines at most.
  for (uint32_t n = 0; n < lines; ++n)
    write32(line_starts_b.get() + 4 * n, load_display_start(plane_b_buffer.get()) + x_offset + n * line_bytes);
}
// What follows the line table's 720 entries in the layout.
uint32_t after_table() { return line_starts_b.get() + 4 * line_tables::pf_entries; }

TEST_F(ScrollTest, UpdateWritesTheWindowIntoTheHiddenTableAndSwitchesTheHeadToIt) {
  fill_line_table(480, 384);
  pf_y_offset.set(8);
  // The selector names the table on show. With 0, the routine must write lct_b1 and leave the
  // selector, which is also its result, at 1.
  pf_lct_select.set(0);
  kit::record_display_calls();

  EXPECT_EQ(kit::call(update_pf_lct_start), 1u);
  EXPECT_EQ(pf_lct_select.get(), 1u);
  const kit::DisplayCalls& d = kit::display_calls();
  ASSERT_EQ(d.blocks.size(), 1u);
  EXPECT_EQ(d.blocks[0].table, kit::kLctB1);
  EXPECT_EQ(d.blocks[0].first, 0);
  EXPECT_EQ(d.blocks[0].column, 0);
  EXPECT_EQ(d.blocks[0].rows, 240);
  EXPECT_EQ(d.blocks[0].columns, 1);
  ASSERT_EQ(d.blocks[0].words.size(), 240u);
  EXPECT_EQ(d.blocks[0].words[0], entry(8));
  // The window starts at entry 8 and is 240 lines high, so its last line is entry 8 + 239 = 247.
  EXPECT_EQ(d.blocks[0].words[239], entry(247));
  ASSERT_TRUE(d.join(kit::kLctB4, 2).has_value());
  EXPECT_EQ(d.join(kit::kLctB4, 2)->target, kit::kLctB1);
  EXPECT_EQ(d.join(kit::kLctB4, 2)->target_line, 0);

  // The next frame's window goes to the other table.
  EXPECT_EQ(kit::call(update_pf_lct_start), 0u);
  // The reference taken after the first call also sees the second call's block, which is appended
  // as number 1.
  EXPECT_EQ(d.blocks[1].table, kit::kLctB0);
  EXPECT_EQ(d.join(kit::kLctB4, 2)->target, kit::kLctB0);
}

// One frame of check_screen_edges. The hero's playfield position starts at (1000, 1000), its
// sprite slot at its screen position; the window at (pf_x, pf_y).
struct EdgeCase {
  const char* what;
  int32_t x, y, prev_x, prev_y;
  uint32_t pf_x, pf_y, max_x, max_y;
  uint32_t result;
  // Screen position first, then playfield position. Scrolling changes only the screen pair, while
  // holding the hero back changes both.
  int32_t want_x, want_y, want_px, want_py;
  uint32_t want_pf_x, want_pf_y;
};

const EdgeCase kEdgeCases[] = {
    {"one screen wide: held at the right edge", 96, 30, 90, 30, 0, 0, 0, 0, 1, 94, 30, 998, 1000, 0, 0},
    {"one screen wide: held at the left edge", 0, 30, 5, 30, 0, 0, 0, 0, 1, 1, 30, 1001, 1000, 0, 0},
    {"two screens high: scrolls down to 240", 48, 50, 48, 40, 0, 228, 0, 240, 1, 48, 47, 1000, 1000, 0, 240},
    {"standing still past both thresholds", 60, 50, 60, 50, 8, 8, 384, 240, 0, 60, 50, 1000, 1000, 8, 8},
    {"above line 14 at the top: both axes put back", 53, 12, 50, 20, 100, 0, 384, 240, 0, 50, 20, 997, 1008, 100, 0},
    {"the window follows to the right", 60, 30, 56, 30, 100, 0, 384, 0, 1, 56, 30, 1000, 1000, 116, 0},
    {"the window follows to the left, down to 0", 40, 30, 42, 30, 8, 0, 384, 0, 1, 42, 30, 1000, 1000, 0, 0},
    {"the window follows up", 48, 20, 48, 23, 0, 12, 0, 240, 1, 48, 22, 1000, 1000, 0, 4},
    {"held at the bottom edge", 48, 62, 48, 58, 0, 240, 0, 240, 1, 48, 59, 1000, 997, 0, 240},
};

void set_up(const EdgeCase& c) {
  const Record hero = hero_position_record.at(0);
  hero.set(position_record::screen_x, uint32_t(c.x));
  hero.set(position_record::screen_y, uint32_t(c.y));
  hero.set(position_record::x, 1000);
  hero.set(position_record::y, 1000);
  hero_prev_screen_x.set(uint32_t(c.prev_x));
  hero_prev_screen_y.set(uint32_t(c.prev_y));
  slot_x.at(0).set(uint32_t(c.x));
  slot_y.at(0).set(uint32_t(c.y));
  pf_x_offset.set(c.pf_x);
  pf_y_offset.set(c.pf_y);
  // One step adds 4 to an offset and 1 to its counter, so the counters must start at a quarter of
  // the offsets for the same ratio to hold in check().
  scroll_x.set(c.pf_x / 4);
  scroll_y.set(c.pf_y / 4);
  pf_max_x_offset.set(c.max_x);
  pf_max_y_offset.set(c.max_y);
  // A maximum offset is the picture's size less one screen, 384 bytes by 240 lines, so adding the
  // screen back gives the picture's size.
  pf_line_bytes.set(c.max_x + 384);
  pf_lines.set(c.max_y + 240);
  fill_line_table(c.max_y + 240, c.max_x + 384, c.pf_x);
}

void check(const EdgeCase& c, uint32_t result) {
  const Record hero = hero_position_record.at(0);
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(hero.get(position_record::screen_x), c.want_x);
  EXPECT_EQ(hero.get(position_record::screen_y), c.want_y);
  EXPECT_EQ(hero.get(position_record::x), c.want_px);
  EXPECT_EQ(hero.get(position_record::y), c.want_py);
  EXPECT_EQ(slot_x.at(0).get(), c.want_x) << "the sprite moves with the screen position";
  EXPECT_EQ(slot_y.at(0).get(), c.want_y);
  EXPECT_EQ(pf_x_offset.get(), c.want_pf_x);
  EXPECT_EQ(pf_y_offset.get(), c.want_pf_y);
  EXPECT_EQ(scroll_x.get(), c.want_pf_x / 4);
  EXPECT_EQ(scroll_y.get(), c.want_pf_y / 4);
  // Entry 0 shows the window's left edge.
  EXPECT_EQ(entry(0), load_display_start(plane_b_buffer.get()) + c.want_pf_x);
}

TEST_F(ScrollTest, ScreenEdgesFollowTheHeroOrHoldItBack) {
  for (const EdgeCase& c : kEdgeCases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    set_up(c);
    check(c, kit::call(check_screen_edges_start));
  }
}

TEST_F(ScrollTest, ScreenEdgesAgreeWithYields) {
  for (const EdgeCase& c : kEdgeCases) {
    SCOPED_TRACE(c.what);
    // The set-up belongs inside the replayed body because check_screen_edges steps the hero and
    // offsets in memory, and a run must not start from another's result.
    kit::replay([&c] {
      set_up(c);
      check(c, kit::call(check_screen_edges_start));
    });
  }
}

TEST_F(ScrollTest, AHorizontalStepMovesEveryLineOfThePictureAndNoMore) {
  struct {
    const char* what;
    uint32_t lines;
  } cases[] = {{"one screen high", 240}, {"three screens high", 720}, {"past the table's room", 960}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    pf_lines.set(c.lines);
    fill_line_table(720, 768);
    write32(after_table(), 0x5AFE5AFE);
    // The routine clamps the count to the table's 720 entries, so 960 lines must step exactly as
    // many entries as 720 do.
    const uint32_t last = c.lines < 720 ? c.lines : 720;
    kit::call(inc_pf_x_start);
    EXPECT_EQ(pf_x_offset.get(), 4u);
    EXPECT_EQ(scroll_x.get(), 1u);
    EXPECT_EQ(entry(0), load_display_start(plane_b_buffer.get()) + 4);
    EXPECT_EQ(entry(last - 1), load_display_start(plane_b_buffer.get()) + (last - 1) * 768 + 4);
    if (last < 720) {
      // With a 240-line picture, entry 240 is the first one that must keep its old address.
      EXPECT_EQ(entry(last), load_display_start(plane_b_buffer.get()) + last * 768);
    }
    EXPECT_EQ(read32(after_table()), 0x5AFE5AFEu);

    // The opposite step must bring back offset, counter and entries exactly, again without
    // touching the guard word.
    kit::call(dec_pf_x_start);
    EXPECT_EQ(pf_x_offset.get(), 0u);
    EXPECT_EQ(scroll_x.get(), 0u);
    EXPECT_EQ(entry(last - 1), load_display_start(plane_b_buffer.get()) + (last - 1) * 768);
    EXPECT_EQ(read32(after_table()), 0x5AFE5AFEu);
  }
}

TEST_F(ScrollTest, VerticalStepsMoveOnlyTheWindowsFirstLine) {
  fill_line_table(480, 384);
  kit::call(inc_pf_y_start);
  kit::call(inc_pf_y_start);
  EXPECT_EQ(pf_y_offset.get(), 8u);
  EXPECT_EQ(scroll_y.get(), 2u);
  kit::call(dec_pf_y_start);
  EXPECT_EQ(pf_y_offset.get(), 4u);
  EXPECT_EQ(scroll_y.get(), 1u);
  // inc_pf_y and dec_pf_y change only the offset and counter; the new first line takes effect when
  // a later table write starts from pf_y_offset.
  EXPECT_EQ(entry(1), load_display_start(plane_b_buffer.get()) + 384) << "no table changes";
  // No limit either way: the edge test keeps the offsets in range.
  pf_y_offset.set(0);
  scroll_y.set(0);
  kit::call(dec_pf_y_start);
  EXPECT_EQ(int32_t(pf_y_offset.get()), -4);
  EXPECT_EQ(int32_t(scroll_y.get()), -1);
}

TEST_F(ScrollTest, ReinitARebuildsBothPlaneATablesPageByPage) {
  kit::record_display_calls();
  kit::call(reinit_lct_A_start);
  const kit::DisplayCalls& d = kit::display_calls();
  ASSERT_EQ(d.blocks.size(), 2u);
  EXPECT_EQ(d.blocks[0].table, kit::kLctA0);
  EXPECT_EQ(d.blocks[1].table, kit::kLctA1);
  for (const kit::DisplayBlock& b : d.blocks) {
    EXPECT_EQ(b.first, 0);
    EXPECT_EQ(b.column, 0);
    EXPECT_EQ(b.rows, 240);
    EXPECT_EQ(b.columns, 1);
    ASSERT_EQ(b.words.size(), 240u);
  }
  // Both pages are built in the same line_starts_a memory, so these words must be the ones present
  // at the first write, before the second page replaced them. Only the first page starts 32 bytes
  // into its buffer.
  EXPECT_EQ(d.blocks[0].words[0], load_display_start(plane_a_buffer0.get() + 32));
  EXPECT_EQ(d.blocks[0].words[239], load_display_start(plane_a_buffer0.get() + 32 + 239 * 416));
  EXPECT_EQ(d.blocks[1].words[0], load_display_start(plane_a_buffer1.get()));
  EXPECT_EQ(d.blocks[1].words[239], load_display_start(plane_a_buffer1.get() + 239 * 416));
  EXPECT_TRUE(d.joins.empty()) << "the head tables keep their jumps";
}

TEST_F(ScrollTest, ReinitResultsAreThoseOfTheSecondWrite) {
  // Calls are numbered from 1. Giving the two writes different answers shows which one survives in
  // D0.
  kit::stand_in(dc_write_lct_block_start).args(7).answers([](const kit::Call& c) {
    return c.number == 1 ? 0u : 0xFFFFFFFFu;
  });
  EXPECT_EQ(kit::call(reinit_lct_A_start), 0xFFFFFFFFu);
  kit::reset();
  kit::stand_in(dc_write_lct_block_start).args(7).answers([](const kit::Call& c) {
    return c.number == 1 ? 0xFFFFFFFFu : 0u;
  });
  // The first write's failure is lost here: D0 is overwritten by the second write and the routine
  // does not test either result.
  EXPECT_EQ(kit::call(reinit_lct_B_start), 0u);
}

TEST_F(ScrollTest, ReinitBRebuildsThePlayfieldTableAndShowsTheWindowInBoth) {
  pf_lines.set(480);
  pf_line_bytes.set(768);
  pf_x_offset.set(40);
  pf_y_offset.set(12);
  pf_lct_select.set(1);
  kit::record_display_calls();
  kit::call(reinit_lct_B_start);
  EXPECT_EQ(entry(0), load_display_start(plane_b_buffer.get()) + 40);
  EXPECT_EQ(entry(479), load_display_start(plane_b_buffer.get()) + 40 + 479 * 768);
  const kit::DisplayCalls& d = kit::display_calls();
  ASSERT_EQ(d.blocks.size(), 2u);
  EXPECT_EQ(d.blocks[0].table, kit::kLctB0);
  EXPECT_EQ(d.blocks[1].table, kit::kLctB1);
  EXPECT_EQ(d.blocks[0].words[0], entry(12));
  // The vertical offset picks the slice: entries 12 to 12 + 239 = 251 go to both tables, whichever
  // one is on show.
  EXPECT_EQ(d.blocks[1].words[239], entry(251));
  EXPECT_TRUE(d.joins.empty());
  // Since both tables get the same window, the selector and the head's join can stay as they are.
  EXPECT_EQ(pf_lct_select.get(), 1u);
}

TEST_F(ScrollTest, ReinitBStopsAtTheTablesRoom) {
  kit::replay([] {
    pf_lines.set(960);  // a height of four screens
    pf_line_bytes.set(384);
    write32(after_table(), 0x5AFE5AFE);
    kit::record_display_calls();
    kit::call(reinit_lct_B_start);
    // Entry 719 is the last that fits. The expected address has no horizontal part, so this relies
    // on pf_x_offset being 0 at the start.
    EXPECT_EQ(entry(719), load_display_start(plane_b_buffer.get()) + 719 * 384);
    EXPECT_EQ(read32(after_table()), 0x5AFE5AFEu);
  });
}

}  // namespace
