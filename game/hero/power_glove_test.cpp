#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/hero/hero_test_util.h"

namespace {
using namespace hero_test;
using PowerGloveTest = kit::Test;

constexpr uint32_t kUntouched = 0xDEADBEEF;

void colour(uint32_t n, uint8_t r, uint8_t g, uint8_t b) {
  write8(current_palette.address(3 * n), r);
  write8(current_palette.address(3 * n + 1), g);
  write8(current_palette.address(3 * n + 2), b);
}
// A palette with its telling colours in both halves; every other colour black.
void palette() {
  colour(0, 255, 255, 255);
  colour(2, 10, 20, 31);
  colour(3, 2, 0, 0);  // a mean of 2/3 rounds down
  colour(63, 1, 1, 1);
  colour(64, 10, 20, 31);
  colour(65, 255, 255, 255);
  colour(127, 0, 0, 0);
  clut_block_b.at(0).set(kUntouched);
  clut_block_b.at(65).set(kUntouched);
}

TEST_F(PowerGloveTest, TheEffectWritesTheInvertedGreyOfBothBanks) {
  palette();
  kit::record_display_calls();
  kit::call(power_glove_effect_start);
  struct Long {
    uint32_t index, value;
  };
  const Long expect[] = {
      {0, kUntouched},  {1, 0x80000000}, {2, 0x81FFFFFF}, {3, 0x82EBEBEB}, {4, 0x83FFFFFF}, {64, 0xBFFEFEFE},
      {65, kUntouched}, {66, 0x80EBEBEB}, {67, 0x81000000}, {68, 0x82FFFFFF}, {129, 0xBFFFFFFF},
  };
  for (const Long& l : expect) EXPECT_EQ(clut_block_b.at(l.index).get(), l.value) << "long " << l.index;
  // Both banks handed to plane B's FCT in one block each, from the buffer as it stands.
  const auto& blocks = kit::display_calls().blocks;
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].table, kit::kFctB);
  EXPECT_EQ(blocks[0].first, 13);
  EXPECT_EQ(blocks[0].rows, 64);
  EXPECT_EQ(blocks[1].table, kit::kFctB);
  EXPECT_EQ(blocks[1].first, 78);
  EXPECT_EQ(blocks[1].rows, 64);
  EXPECT_EQ(kit::display_calls().fct(kit::kFctB, 13), 0x80000000u);
  EXPECT_EQ(kit::display_calls().fct(kit::kFctB, 76), 0xBFFEFEFEu);
  EXPECT_EQ(kit::display_calls().fct(kit::kFctB, 78), 0x80EBEBEBu);
  EXPECT_EQ(kit::display_calls().fct(kit::kFctB, 141), 0xBFFFFFFFu);
  const auto calls = kit::calls_to(dc_write_fct_block_start);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].args[0], kit::kVideoPath);
  EXPECT_EQ(calls[0].args[4], clut_block_b.address(1));
  EXPECT_EQ(calls[1].args[4], clut_block_b.address(66));
}

// Enemies at playfield blocks around the hero, whose image is at screen (12, 1) against the
// scroll (10, 5): the box runs from column 6 to 38 and from row -4 to 16.
struct Enemy {
  uint32_t slot;
  int32_t x, y;
  bool active, vulnerable, hit;
};
void blast_world(const std::vector<Enemy>& enemies) {
  place(0, 30, 20);
  slot_x.at(0).set(12);
  slot_y.at(0).set(1);
  std::set<uint32_t> vulnerable;
  for (const Enemy& e : enemies) {
    slot_x.at(e.slot).set(uint32_t(e.x));
    slot_y.at(e.slot).set(uint32_t(e.y));
    slot_active.at(e.slot).set(e.active);
    damage_counters.at(e.slot).set(3);
    if (e.vulnerable) vulnerable.insert(e.slot);
  }
  kit::stand_in(check_vulnerablility_start).args(2).answers([vulnerable](const kit::Call& c) {
    return vulnerable.count(c.args[0]) ? 4u : 0u;
  });
}

TEST_F(PowerGloveTest, TheBlastHitsTheVulnerableEnemiesInsideTheBox) {
  const std::vector<Enemy> enemies = {
      {1, 38, 6, true, true, true},     // on the right edge
      {2, 39, 6, true, true, false},    // one column further
      {3, 6, -4, true, true, true},     // the top left corner
      {4, 5, 6, true, true, false},
      {5, 22, 16, true, true, true},    // the bottom edge
      {6, 22, 17, true, true, false},
      {7, 22, 6, false, true, false},   // inactive, at the centre
      {8, 22, 6, true, false, false},   // invulnerable, at the centre
      {9, 22, -5, true, true, false},
      {20, 22, 6, true, true, true},    // the last slot
  };
  blast_world(enemies);
  damage_counters.at(0).set(1);
  kit::call(power_glove_blast_start);
  for (const Enemy& e : enemies) EXPECT_EQ(damage_counters.at(e.slot).get(), e.hit ? 203u : 3u) << "slot " << e.slot;
  EXPECT_EQ(damage_counters.at(0).get(), 1u);
  // Asked with the glove's kind for every active slot, and only those, in order.
  std::vector<uint32_t> asked;
  for (const kit::Call& c : kit::calls_to(check_vulnerablility_start)) {
    EXPECT_EQ(c.args[1], 104u);
    asked.push_back(c.args[0]);
  }
  EXPECT_EQ(asked, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 8, 9, 20}));
}

TEST_F(PowerGloveTest, TheBlastAsksTheRealVulnerabilityTest) {
  // A breakable enemy (definition byte +80 of 7) always feels the glove; another only by bit 2
  // of its class's byte.
  place(0, 30, 20);
  slot_x.at(0).set(12);
  slot_y.at(0).set(1);
  for (uint32_t slot : {1u, 2u, 3u}) {
    world::define_enemy(slot, {});
    world::place_enemy(slot, {.x = 30, .y = 20});
    damage_counters.at(slot).set(0);
    slot_x.at(slot).set(22);
    slot_y.at(slot).set(6);
  }
  world::definition(1).set(enemy_definition::combat_kind, 7);
  hero_test::spr(2).set(sprite_record::set_key, 1);
  hero_test::spr(3).set(sprite_record::set_key, 2);
  write8(vulnerability_table.address(0), 4);
  write8(vulnerability_table.address(1), 0xFB);
  kit::call(power_glove_blast_start);
  EXPECT_EQ(damage_counters.at(1).get(), 200u);
  EXPECT_EQ(damage_counters.at(2).get(), 200u);
  EXPECT_EQ(damage_counters.at(3).get(), 0u);
}

TEST_F(PowerGloveTest, TheColourAndSlotLoopsMatchWithYields) {
  kit::replay([] {
    palette();
    kit::record_display_calls();
    kit::call(power_glove_effect_start);
    blast_world({{1, 38, 6, true, true, true}, {2, 22, 6, true, false, false}, {9, 22, 6, true, true, true}});
    kit::call(power_glove_blast_start);
  });
}

}  // namespace
