/*
 * Checks that the world builders leave game memory in the form the game's own code expects. Each
 * test fills memory through the world helpers for maps, module data, sprite sets and enemies. It
 * then reads the result back as raw bytes, through typed views, or by running the game's block
 * probe on it. Input the builders must refuse is tested by catching the test failure they report.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <vector>

#include "game/testkit/kit.h"
#include "game/testkit/slot_world.h"

namespace {
using SlotWorldTest = kit::Test;

// The flags a probe leaves, as (offset, value) of each non-zero byte of +0 to +30.
std::vector<std::pair<uint32_t, uint32_t>> probe(int32_t x, int32_t y, uint32_t record) {
  kit::call(get_sprite_block_start, {uint32_t(x), uint32_t(y), record});
  std::vector<std::pair<uint32_t, uint32_t>> set;
  // Offsets are visited in rising order, so the expected lists in the cases must be sorted by
  // offset to compare equal.
  for (uint32_t i = 0; i < motion_record::cleared; ++i)
    if (read8(record + i) != 0) set.push_back({i, read8(record + i)});
  return set;
}
using Flags = std::vector<std::pair<uint32_t, uint32_t>>;

TEST_F(SlotWorldTest, TheMapBuilderSetsTheBlocksTheProbeReads) {
  world::map({"..H|..",
              "./\\_#.",
              "=-EDab"});
  EXPECT_EQ(map_row_width.get(), 6u);
  EXPECT_EQ(map_rows.get(), 3u);
  // The enemy record stands for any record other than the hero's. Block 3 at (3,1) shows the
  // difference: it sets flags 16 and 26 for the hero and none for the enemy.
  const uint32_t hero = hero_motion_record.address(), enemy = motion_records.at(5).get();
  const struct {
    int32_t x, y;
    uint32_t record;
    Flags flags;
  } cases[] = {
      {0, 0, enemy, {{24, 1}}},                    // open
      {2, 0, enemy, {{11, 1}}},                    // 48: block_48's low byte
      {3, 0, hero, {{15, 1}}},                     // 25
      {1, 1, enemy, {{3, 1}, {17, 1}}},            // 37
      {2, 1, enemy, {{7, 1}, {17, 1}}},            // 86
      {3, 1, hero, {{16, 1}, {26, 1}}},            // 3, the hero's floor
      {3, 1, enemy, {}},                           // 3 under any other record
      {4, 1, enemy, {{17, 1}}},                    // 57
      {0, 2, enemy, {{16, 1}, {26, 1}}},           // 1
      {1, 2, hero, {{16, 1}, {26, 1}}},            // 28
      {2, 2, enemy, {{30, 1}}},                    // 12
      {3, 2, enemy, {{22, 1}}},                    // 77
      {4, 2, enemy, {{27, 1}}},                    // 53
      {5, 2, enemy, {{28, 1}}},                    // 93
      {2, 3, enemy, {{17, 1}}},                    // a row below the last: a wall
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << (c.record == hero ? " hero" : ""));
    EXPECT_EQ(probe(c.x, c.y, c.record), c.flags);
  }
  // Row 3 is past the three rows of the map, yet it reads as 57, the same block '#' gives at
  // (4,1).
  EXPECT_EQ(world::block(2, 3), 57u);
  EXPECT_EQ(world::block(5, 2), 93u);
}

TEST_F(SlotWorldTest, TheMapTakesExtraGlyphsAndRefusesBadRows) {
  // An extra glyph can also replace a built-in one: '#' gives 20 here instead of 57.
  world::map({"xx", "#."}, {{'x', 91}, {'#', 20}});
  EXPECT_EQ(world::block(1, 0), 91u);
  EXPECT_EQ(world::block(0, 1), 20u);
  world::set_block(1, 1, 94);
  // The map holds one byte per block, row after row: row 1 * width 2 + column 1 = byte 3.
  EXPECT_EQ(read8(collision_map.get() + 3), 94u);
  EXPECT_NONFATAL_FAILURE(world::map({"...", ".."}), "map row 1");
  EXPECT_NONFATAL_FAILURE(world::map({"..?"}), "no glyph '?'");
}

TEST_F(SlotWorldTest, ModuleDataFillsEveryHeroSequenceToItsRoom) {
  world::module_data();
  uint32_t words = 0;
  // Code 5 is left out because it shares the sequence of code 4, so its words would be counted
  // twice in the total.
  for (uint32_t code : {0u, 2u, 4u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 16u}) {
    SCOPED_TRACE(code);
    const uint32_t room = world::hero_sequence_room(code);
    for (uint32_t i = 0; i + 1 < room; ++i) EXPECT_LT(read16(world::hero_sequence(code) + 2 * i), 24u);
    EXPECT_EQ(read16(world::hero_sequence(code) + 2 * (room - 1)), 999u);
    words += room;
  }
  EXPECT_EQ(2 * words, 90u);  // hero_action_sequences, all of it
  EXPECT_EQ(world::hero_sequence(4), world::hero_sequence(5));
  EXPECT_EQ(read16(world::hero_sequence(12)), 23u);
  EXPECT_NONFATAL_FAILURE(world::put_hero_sequence(0, {1, 2, 999}), "room for 2");
  // The rope's table as using_rope reads it.
  EXPECT_EQ(world::kRopeBase + uint32_t(int16_t(read16(world::kRopeTable + 2 * 4))), world::kRopeClimbing);
}

TEST_F(SlotWorldTest, SpriteSetsFollowOneAnotherByTheirLengths) {
  const uint32_t first = world::sprite_set(0, 7);
  const uint32_t second = world::sprite_set(1, 9);
  const Record block{first};
  // The two lengths in a set's header add up to the distance from its start to the next set.
  EXPECT_EQ(first + block.get(loaded_block::first_length) + block.get(loaded_block::second_length), second);
  EXPECT_EQ(image_set_index.at(1).get(image_set_entry::set_number), 9u);
  EXPECT_EQ(read8(world::sprite_image(1, 5)), 0x46u);
  world::place_enemy(3, {.move_type = 1, .x = 20, .y = 30, .facing = 6, .set = 1});
  // Each slot has 24 entries in these tables, so entry 5 of slot 3 is number 77. Pointers take
  // four bytes each, the two list areas one.
  EXPECT_EQ(read32(image_pointer_tables.get() + (3 * 24 + 5) * 4), world::sprite_image(1, 5));
  EXPECT_EQ(read8(enemy_list_area.get() + 3 * 24 + 5), 6u);
  EXPECT_EQ(read8(enemy_list_area2.get() + 3 * 24 + 5), 7u);
  EXPECT_EQ(slot_x.at(3).get(), 11);
  // The slot keeps the set's index plus one, while the sprite record's key is the set number, 9.
  EXPECT_EQ(slot_set_number.at(3).get(), 2u);
  EXPECT_EQ(Record{sprite_records.at(3).get()}.get(sprite_record::set_key), 9u);
}

}  // namespace
