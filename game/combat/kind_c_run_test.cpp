#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/combat/enemy_combat_frame.h"
#include "game/testkit/combat_world.h"
#include "game/testkit/kit.h"

// A kind-C enemy's whole life on the real routines, with no stand-in: check_enemy_combat with
// its kind table, kind C's head and its state table, the three sections, the boxes, the
// macros, randomize and the restart. Each frame the test steps a running animation first, as
// the motion code does before the combat.
namespace {
using KindCRunTest = kit::Test;
namespace kc = enemy_definition::kind_c;

constexpr uint32_t kSlot = 4;
namespace ec = enemy_combat;
constexpr uint32_t kStateTable = 0x105F9C, kStateBase = 0x105F9A;
constexpr uint32_t kIdle = 0x105FA6, kAlert = 0x105FB4;
constexpr uint32_t kWalkMacro = 1, kAttackMacro = 2, kDepartureMacro = 3;

// The enemy stands at slot_x 100, slot_y 50 facing right; the hero's reference point is
// 149, 74 on a playfield scrolled to x 60, so the target is x 140 at level 74: below the
// enemy's box (47-67), which it follows down to y 57, and 40 cells ahead, which it walks
// until the hero is in the box. It attacks in place twice, then flies off to the right.
void set_up() {
  // Kind byte 3 to kind C, the others to A, B, D, E, F and the end of a slot, as the combat
  // tests' own table gives them (the module's table is the module's data).
  kit::put_switch_table(ec::kKindTable, ec::kKindTableBase,
                        {ec::kKindAEntry, ec::kKindBEntry, ec::kKindCEntry, ec::kKindDEntry, ec::kKindEEntry,
                         ec::kKindFEntry, ec::kEndOfSlot});
  kit::put_switch_table(kStateTable, kStateBase,
                        {kIdle, kAlert, combat_kind_c_patrol_start, combat_kind_c_attack_start,
                         combat_kind_c_departure_start});
  world::macros({{0x0001, 0x0002, 0xFFFF}, {0x0003, 0x0004, 0xFFFF}, {0x0005, 0xFFFF}});
  scroll_x.set(60);
  scroll_y.set(0);
  world::place_hero(148, 74);
  world::define_enemy(kSlot, {});
  world::place_enemy(kSlot, {.x = 108, .y = 64});
  Record{sprite_records.at(kSlot).get()}.set(sprite_record::restart_count, 1);  // the last appearance
  const Record d = world::combat(kSlot, 3);
  d.set(kc::engage_box_mode, 1);
  world::combat_words(kSlot, kc::engage_box, {-10, -10, 10, 10});
  d.set(kc::alert_delay, 2);
  d.set(kc::hit_points, 5);
  d.set(kc::movement_mode, 2);
  world::combat_words(kSlot, kc::walk_macro.offset, {kWalkMacro, 1, 50});
  d.set(kc::attack_mode, 1);
  world::combat_words(kSlot, kc::attack1_macro.offset, {kAttackMacro, 1, 1});
  d.set(kc::patrol_repeats, 1);
  d.set(kc::departure_mode, 2);
  world::combat_words(kSlot, kc::departure_macro.offset, {kDepartureMacro, 1, 1});
  d.set(kc::speed, 8);
}

constexpr int kFrames = 80;
// The frames, and what each one left: the state, slot_x and slot_y.
struct After {
  uint32_t state;
  int32_t x, y;
};
std::vector<After> run(std::vector<After>* out = nullptr) {
  std::vector<After> after;
  for (int f = 0; f < kFrames && slot_active.at(kSlot).get() != 0; ++f) {
    if (Record{sprite_records.at(kSlot).get()}.get(sprite_record::alternate_active) != 0)
      kit::call(do_alternate_macro_start, {kSlot});
    kit::call(check_enemy_combat_start);
    after.push_back({combat_state.at(kSlot).get(), slot_x.at(kSlot).get(), slot_y.at(kSlot).get()});
  }
  if (out) *out = after;
  return after;
}

TEST_F(KindCRunTest, FromIdleThroughAlertPatrolAndAttacksToItsDeparture) {
  set_up();
  std::vector<After> after;
  run(&after);
  ASSERT_FALSE(after.empty());
  std::vector<uint32_t> states{after[0].state};
  for (const After& a : after)
    if (a.state != states.back()) states.push_back(a.state);
  // Idle, alert, patrol, an attack in place, the patrol once more (one repeat), a second
  // attack, and away.
  EXPECT_EQ(states, (std::vector<uint32_t>{1, 2, 3, 2, 3, 4}));
  // The patrol followed the level down to where the hero's point lies in the box, and walked
  // until the hero was in it.
  size_t first_attack = 0;
  while (after[first_attack].state != 3) ++first_attack;
  EXPECT_EQ(after[first_attack].y, 57);
  EXPECT_EQ(after[first_attack].x, 130);
  EXPECT_EQ(attack_power.at(kSlot).get(), 1u);
  EXPECT_EQ(world::definition(kSlot).get(kc::repeats_left), 0);
  // Off the screen's right end (scroll_x + 87) the restart retires it: its last appearance.
  EXPECT_EQ(slot_active.at(kSlot).get(), 0u);
  EXPECT_EQ(after.back().x, 148);
  EXPECT_EQ(combat_state.at(kSlot).get(), 4u);
}

TEST_F(KindCRunTest, AReplayWithYieldsFindsNoDifference) {
  kit::replay([] {
    set_up();
    run();
  });
}

}  // namespace
