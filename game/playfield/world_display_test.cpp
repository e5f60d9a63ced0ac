#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/playfield/line_tables.h"
#include "game/testkit/kit.h"

namespace {

using line_tables::load_display_start;
using WorldDisplayTest = kit::Test;

// Keeps call order, so a test can require the wait to come before both display writes.
std::vector<std::string> call_names() {
  std::vector<std::string> names;
  for (const kit::Call& c : kit::calls()) names.push_back(c.name);
  return names;
}

TEST_F(WorldDisplayTest, InitMapAlwaysShowsTheMapInTheFirstTable) {
  // 7 is neither selector value; init_map must overwrite it with 1, which the flip turns into 0.
  for (uint32_t select : {0u, 1u, 7u}) {
    SCOPED_TRACE(select);
    // Recorded blocks accumulate, so without a reset the single-block check would fail on the
    // second selector.
    kit::reset();
    kit::stand_in(wait_for_line_event_start);
    kit::record_display_calls();
    world_lct_select.set(select);
    kit::call(init_map_start);
    const kit::DisplayCalls& d = kit::display_calls();
    ASSERT_EQ(d.blocks.size(), 1u);
    EXPECT_EQ(d.blocks[0].table, kit::kLctB0);
    ASSERT_TRUE(d.join(kit::kLctB4, 2).has_value());
    EXPECT_EQ(d.join(kit::kLctB4, 2)->target, kit::kLctB0);
    EXPECT_EQ(d.join(kit::kLctB4, 2)->target_line, 0);
    EXPECT_EQ(world_lct_select.get(), 0u);
  }
}

TEST_F(WorldDisplayTest, MoveMapShowsTheWindowAfterOneLineEvent) {
  kit::stand_in(wait_for_line_event_start);
  kit::record_display_calls();
  world_scroll_x.set(320);
  world_scroll_y.set(200);
  world_lct_select.set(1);
  kit::call(move_map_start);

  EXPECT_EQ(call_names(), (std::vector<std::string>{"wait_for_line_event", "dc_write_lct_block", "dc_lct_to_lct"}));
  const kit::DisplayCalls& d = kit::display_calls();
  ASSERT_EQ(d.blocks.size(), 1u);
  const kit::DisplayBlock b = d.blocks[0];  // a copy: the next call adds a block
  EXPECT_EQ(b.table, kit::kLctB0);
  EXPECT_EQ(b.first, 0);
  EXPECT_EQ(b.rows, 240);
  EXPECT_EQ(b.columns, 1);
  ASSERT_EQ(b.words.size(), 240u);
  const uint32_t base = load_display_start(plane_b_buffer.get());
  EXPECT_EQ(b.words[0], base + 200 * 704 + 320);
  EXPECT_EQ(b.words[239], base + 309376) << "the last 384 bytes of the picture's last line";

  // The same position again rewrites the other table with the same picture.
  kit::call(move_map_start);
  ASSERT_EQ(d.blocks.size(), 2u);
  EXPECT_EQ(d.blocks[1].table, kit::kLctB1);
  EXPECT_EQ(d.blocks[1].words, b.words);
  EXPECT_EQ(d.join(kit::kLctB4, 2)->target, kit::kLctB1);
  EXPECT_EQ(world_lct_select.get(), 1u);
}

TEST_F(WorldDisplayTest, TheScrollProductIsAFullLong) {
  kit::stand_in(wait_for_line_event_start);
  kit::record_display_calls();
  world_scroll_x.set(0);
  world_scroll_y.set(100);  // 70,400: beyond 16 bits
  kit::call(move_map_start);
  // A product cut to 16 bits would give 70400 - 65536 = 4864 instead.
  EXPECT_EQ(kit::display_calls().blocks[0].words[0], load_display_start(plane_b_buffer.get()) + 70400);
}

TEST_F(WorldDisplayTest, FlipReturnsTheNewSelector) {
  kit::record_display_calls();
  const uint32_t table = data_record_area.get();
  // Each long differs, so a shifted or repeated entry would show in the last word.
  for (uint32_t n = 0; n < 240; ++n) write32(table + 4 * n, 0x40000000 + n);
  world_lct_select.set(0);
  EXPECT_EQ(kit::call(flip_world_lcts_start, {table}), 1u);
  EXPECT_EQ(kit::display_calls().blocks[0].table, kit::kLctB1);
  EXPECT_EQ(kit::display_calls().blocks[0].words[239], 0x40000000u + 239);
  EXPECT_EQ(kit::call(flip_world_lcts_start, {table}), 0u);
  EXPECT_EQ(kit::display_calls().blocks[1].table, kit::kLctB0);
}

TEST_F(WorldDisplayTest, MoveMapAgreesWithYieldsWhileItWaitsForTheField) {
  kit::replay([] {
    kit::stand_in(wait_for_line_event_start).waits_for(line_event_flag);
    kit::record_display_calls();
    world_scroll_x.set(14);
    world_scroll_y.set(6);
    kit::call(init_map_start);
    kit::call(move_map_start);
    // One block comes from the move_map inside init_map, the other from the direct call.
    EXPECT_EQ(kit::display_calls().blocks.size(), 2u);
  });
}

}  // namespace
