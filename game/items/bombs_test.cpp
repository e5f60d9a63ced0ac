// Bread and bombs laid, the bomb going off, and the blast's fragments and damage box.
#include <gtest/gtest.h>

#include <vector>

#include "game/testkit/combat_world.h"
#include "game/testkit/kit.h"
#include "game/testkit/slot_world.h"

namespace {
using BombsTest = kit::Test;

// With the reference point at (200, 120), the damage box spans x 167 to 215 and y 98 to 128, edges
// included.
constexpr int32_t kX = 200, kY = 120;

// Slot s occupied at (x, y), with no damage yet.
void enemy_at(uint32_t s, int32_t x, int32_t y) {
  slot_active.at(s).set(1);
  slot_x.at(s).set(uint32_t(x));
  slot_y.at(s).set(uint32_t(y));
  damage_counters.at(s).set(0);
}
void blast_callees(std::vector<uint32_t> invulnerable = {}) {
  kit::stand_in(init_projectile_start).args(11);
  kit::stand_in(check_vulnerablility_start).args(2).answers([invulnerable](const kit::Call& c) {
    for (uint32_t s : invulnerable)
      if (c.args[0] == s) return 0u;
    return 1u;
  });
}

TEST_F(BombsTest, TheBlastHurtsVulnerableEnemiesInsideItsBoxEdgesIncluded) {
  blast_callees({7});
  // Empties all slots the blast could look at, so only those occupied below take part.
  for (uint32_t s = 0; s <= 20; ++s) slot_active.at(s).set(0);
  struct Enemy {
    uint32_t slot;
    int32_t x, y;
    uint32_t damage;  // after the blast
  };
  const Enemy enemies[] = {
      {1, kX - 33, kY - 22, 10}, {2, kX + 15, kY + 8, 10}, {3, kX + 16, kY, 0},  {4, kX, kY + 9, 0},
      {5, kX - 34, kY, 0},       {6, kX, kY - 23, 0},      {7, kX, kY, 0},       // rejected
      {20, kX - 33, kY + 8, 10}, {9, kX + 15, kY - 22, 10},
  };
  for (const Enemy& e : enemies) enemy_at(e.slot, e.x, e.y);
  // Starting from -4, ten more gives 6. This shows that the blast adds to the counter instead of
  // overwriting it.
  damage_counters.at(9).set(uint32_t(-4));
  // Slot 0 is occupied and well inside the box, yet must stay at 0 because the enemy loop starts
  // at slot 1.
  enemy_at(0, kX, kY);  // the hero at the centre
  slot_x.at(11).set(uint32_t(kX));  // in range but no sprite
  slot_y.at(11).set(uint32_t(kY));
  // Set beforehand so that the clearing done by init_bomb_hit itself can be seen.
  bomb_active.set(1);
  kit::call(init_bomb_hit_start, {uint32_t(kX), uint32_t(kY)});
  for (const Enemy& e : enemies) {
    SCOPED_TRACE(e.slot);
    EXPECT_EQ(damage_counters.at(e.slot).get(), e.slot == 9 ? 6u : e.damage);
  }
  EXPECT_EQ(damage_counters.at(0).get(), 0u);
  EXPECT_EQ(damage_counters.at(11).get(), 0u);
  EXPECT_EQ(bomb_active.get(), 0u);
  // Slots 3 to 6 are in the list although they are outside the box: vulnerability is asked before
  // the position is tested. Slot 11 is missing because an empty slot is skipped before the
  // question.
  std::vector<uint32_t> asked;  // only occupied slots 1-20, in order, about kind 25
  for (const kit::Call& c : kit::calls_to(check_vulnerablility_start)) {
    EXPECT_EQ(c.args[1], 25u);
    asked.push_back(c.args[0]);
  }
  EXPECT_EQ(asked, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 9, 20}));
}

// init_bomb_hit pops nothing between fragments, so each call must find the stack 44 bytes deeper
// than the one before.
TEST_F(BombsTest, EightFragmentsFlyOutWithTheirArgumentsKeptUntilTheLast) {
  blast_callees();
  for (uint32_t s = 0; s <= 20; ++s) slot_active.at(s).set(0);
  const uint32_t sp = cpu.a[7];
  std::vector<uint32_t> depths;
  kit::stand_in(init_projectile_start).args(11).answers([&depths](const kit::Call&) {
    depths.push_back(cpu.a[7]);
    return 0u;
  });
  kit::call(init_bomb_hit_start, {uint32_t(kX), uint32_t(kY)});
  const int32_t motion[8][2] = {{0, -48}, {-32, -32}, {32, -32}, {-48, 0}, {48, 0}, {0, 48}, {-32, 32}, {32, 32}};
  const std::vector<kit::Call> calls = kit::calls_to(init_projectile_start);
  ASSERT_EQ(calls.size(), 8u);
  for (uint32_t k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(calls[k].args, (std::vector<uint32_t>{26, uint32_t(kX - 4), uint32_t(kY - 3), uint32_t(motion[k][0]),
                                                    uint32_t(motion[k][1]), 0, 1, 0, 0, 9, 0}));
    if (k > 0) {
      // The stack grows downwards, so the earlier depth is the larger number; eleven longs of four
      // bytes make the 44.
      EXPECT_EQ(depths[k - 1] - depths[k], 44u) << "the earlier arguments are still pushed";
    }
  }
  // The single pop of 8 * 44 = 352 bytes has to balance all eight pushes.
  EXPECT_EQ(cpu.a[7], sp);
}

// explode_bomb adds 2 to both tool coordinates, so a tool at (-2, 3) gives a blast at (0, 5). The
// negative x also checks that the coordinate is read as signed.
TEST_F(BombsTest, ABombGoesOffAtItsToolWithSound8) {
  blast_callees();
  kit::stand_in(play_sound_start).args(1);
  kit::stand_in(init_projectile_start).args(11);
  for (uint32_t s = 0; s <= 20; ++s) slot_active.at(s).set(0);
  // The box around (0, 5) starts at x = 0 - 33 and y = 5 - 22, which is exactly where this enemy
  // stands.
  enemy_at(3, -35 + 2, -22 + 5);  // the box's top left from the tool at (-2, 3)
  Record tool = playfield_tools.at(17);
  tool.set(tool_slot::x, uint32_t(-2));
  tool.set(tool_slot::y, 3);
  tool.set(tool_slot::id, 106);
  bomb_active.set(1);
  // Only the low byte 0x11 may count, which is tool 17; the set bits above it must be masked off.
  kit::call(explode_bomb_start, {0xFFFFFF11});  // the low byte is the slot
  EXPECT_EQ(tool.get(tool_slot::id), 255u);
  EXPECT_EQ(bomb_active.get(), 0u);
  ASSERT_EQ(kit::call_count(play_sound_start), 1);
  EXPECT_EQ(kit::calls_to(play_sound_start)[0].args[0], 8u);
  EXPECT_EQ(kit::calls_to(init_projectile_start)[0].args[1], uint32_t(-2 + 2 - 4));
  EXPECT_EQ(kit::calls_to(init_projectile_start)[0].args[2], uint32_t(3 + 2 - 3));
  EXPECT_EQ(damage_counters.at(3).get(), 10u);
}

TEST_F(BombsTest, BreadAndBombsAreLaidEvenWhenTheToolTableIsFull) {
  for (uint32_t room : {1u, 0u}) {
    SCOPED_TRACE(room);
    kit::reset();
    kit::stand_in(add_to_playfield_tools_start).args(6).returns(room);
    bomb_active.set(0);
    bread_timer.set(0);
    // The upper words differ from plain coordinates on purpose: bread_x and bread_y keep only the
    // low words 0x50 and 0x30, while the tool receives the whole longs.
    kit::call(init_bread_start, {0x10050, 0xFFFF0030});
    EXPECT_EQ(bread_timer.get(), 240u);
    EXPECT_EQ(bread_x.get(), 0x50);
    EXPECT_EQ(bread_y.get(), 0x30);
    kit::call(init_bomb_start, {uint32_t(-7), 9});
    EXPECT_EQ(bomb_active.get(), 1u);
    const std::vector<kit::Call> added = kit::calls_to(add_to_playfield_tools_start);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].args, (std::vector<uint32_t>{1, 18, 0x10050, 0xFFFF0030, 18, 240}));
    EXPECT_EQ(added[1].args, (std::vector<uint32_t>{1, 6, uint32_t(-7), 9, 6, 32}));
  }
}

// The callees yield in the middle of the blast, so the loop's slot in D7 and the pushed arguments
// have to survive the interruption.
TEST_F(BombsTest, TheBlastLoopGivesTheSameResultWithYields) {
  kit::replay([] {
    kit::stand_in(init_projectile_start).args(11).yield_once();
    kit::stand_in(check_vulnerablility_start).args(2).returns(1).yield_once();
    kit::stand_in(play_sound_start).args(1);
    for (uint32_t s = 0; s <= 20; ++s) slot_active.at(s).set(0);
    enemy_at(4, kX, kY);
    enemy_at(12, kX - 33, kY + 8);
    // Two less than the centre, because explode_bomb adds 2 again; the blast then lands on (kX,
    // kY), with slot 12 on its bottom left corner.
    playfield_tools.at(2).set(tool_slot::x, uint32_t(kX - 2));
    playfield_tools.at(2).set(tool_slot::y, uint32_t(kY - 2));
    kit::call(explode_bomb_start, {2});
  });
}

// check_vulnerablility is not stood in here. The table is indexed by class minus one, and bit 1 is
// the one that decides for the bomb.
TEST_F(BombsTest, TheBlastAsksTheRealVulnerabilityOfEachEnemy) {
  kit::stand_in(init_projectile_start).args(11);
  for (uint32_t s = 0; s <= 20; ++s) slot_active.at(s).set(0);
  vulnerability_table.at(4).set(0b0000'0010);  // class 5: hurt by the bomb
  vulnerability_table.at(5).set(0b1111'1101);  // class 6: by everything but the bomb
  struct Enemy {
    uint32_t slot;
    int16_t set_key;
    uint8_t combat_kind;  // 7: a breakable block, always hurt by the bomb
    uint32_t damage;      // after the blast
  };
  // Both classes are paired with an ordinary kind and with kind 7. Only slot 2 is spared: its
  // class lacks the bit and its kind does not override that.
  const Enemy enemies[] = {{1, 5, 1, 10}, {2, 6, 1, 0}, {3, 6, 7, 10}, {4, 5, 7, 10}};
  for (const Enemy& e : enemies) {
    world::define_enemy(e.slot, {});
    world::combat(e.slot, e.combat_kind);
    Record{sprite_records.at(e.slot).get()}.set(sprite_record::set_key, uint32_t(e.set_key));
    enemy_at(e.slot, kX, kY);
  }
  kit::call(init_bomb_hit_start, {uint32_t(kX), uint32_t(kY)});
  for (const Enemy& e : enemies) {
    SCOPED_TRACE(e.slot);
    EXPECT_EQ(damage_counters.at(e.slot).get(), e.damage);
  }
}

// The tool table and update_tools run for real. The fuse starts at 32, yet the bomb goes off in
// update 31, not 32.
TEST_F(BombsTest, ALaidBombGoesOffInTheThirtyFirstUpdate) {
  kit::stand_in(play_sound_start).args(1);
  kit::stand_in(init_projectile_start).args(11);
  for (uint32_t s = 0; s <= 20; ++s) slot_active.at(s).set(0);
  // Twenty free tools make the bomb land in tool 0, which the checks below rely on.
  for (uint32_t n = 0; n < 20; ++n) {
    playfield_tools.at(n).set(tool_slot::id, 255);
    playfield_tools.at(n).set(tool_slot::erase_state, 0);
  }
  kit::call(init_bomb_start, {uint32_t(kX), uint32_t(kY)});
  ASSERT_EQ(playfield_tools.at(0).get(tool_slot::id), 106u);
  ASSERT_EQ(playfield_tools.at(0).get(tool_slot::timer), 32u);
  for (int update = 1; update <= 31; ++update) {
    SCOPED_TRACE(update);
    EXPECT_EQ(bomb_active.get(), 1u);
    kit::call(update_tools_start);
    // The call count runs on over the whole loop: 0 up to update 30, then 1.
    EXPECT_EQ(kit::call_count(play_sound_start), update == 31 ? 1 : 0);
  }
  EXPECT_EQ(bomb_active.get(), 0u);
  EXPECT_EQ(playfield_tools.at(0).get(tool_slot::id), 255u);
  ASSERT_EQ(kit::call_count(init_projectile_start), 8);
  // The tool's offset of 2 and the fragment's own offset combine: 200 + 2 - 4 = 198 across and 120
  // + 2 - 3 = 119 down.
  EXPECT_EQ(kit::calls_to(init_projectile_start)[0].args[1], uint32_t(kX + 2 - 4));
  EXPECT_EQ(kit::calls_to(init_projectile_start)[0].args[2], uint32_t(kY + 2 - 3));
}

}  // namespace
