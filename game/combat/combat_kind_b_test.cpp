#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/combat/combat_section_fixture.h"
#include "game/combat/combat_test_util.h"
#include "game/combat/enemy_combat_test_util.h"
#include "game/testkit/combat_world.h"
#include "game/testkit/kit.h"

namespace {
using CombatKindBTest = kit::Test;
namespace kb = enemy_definition::kind_b;
using combat_test::call_lines;
using Lines = std::vector<std::string>;

constexpr uint32_t kSlot = 4;
constexpr int16_t kHitPoints = 10, kBackOff = 4, kKnockback = 5;
constexpr uint8_t kPower = 3;
constexpr uint32_t kApproachPoint = 77;  // what the get_abs_x stand-in answers
constexpr int32_t kEnemyX = 60;          // the foot point; slot_x is 51 facing left

// Whether the hero is in the combat box and in the attack box, as check_combat_box answers.
struct Boxes {
  bool combat = false, attack = false;
};

// A kind-B walker in kSlot at (60, 30) facing left, walking between 40 and 90, and the hero
// at (40, 30) on an unscrolled playfield, left of it. Every callee is stood in for but
// kill_sprite and the arithmetic; check_combat_box answers from `boxes`.
Record walker(const Boxes& boxes) {
  const Record def = world::define_enemy(kSlot, {});
  def.set(enemy_definition::combat_box_mode, 1);
  def.set(enemy_definition::second_box_mode, 2);
  // The left edge is -20 and the right edge 30, so the offset in a get_abs_x line shows which side
  // the walker approaches from.
  world::combat_words(kSlot, enemy_definition::combat_box, {-20, -10, 30, 10});
  world::combat_words(kSlot, enemy_definition::second_box, {-4, -4, 20, 4});
  def.set(kb::strike_power, kPower);
  def.set(kb::first_delay, 0);
  def.set(kb::back_off_time, uint32_t(kBackOff));
  def.set(kb::hit_points, uint32_t(kHitPoints));
  def.set(kb::strike_macro, 7);
  def.set(kb::strike_delay, 2);
  def.set(kb::strike_repeat, 1);
  def.set(kb::knockback, uint32_t(kKnockback));
  world::place_enemy(kSlot, {.x = kEnemyX, .y = 30, .facing = 6});
  const Record sprite{sprite_records.at(kSlot).get()};
  // The range is 50 wide, which is the divisor when a walker that gives up picks its random
  // target.
  sprite.set(sprite_record::move_1_3::walk_left_x, 40);
  sprite.set(sprite_record::move_1_3::walk_right_x, 90);
  world::place_hero(40, 30);

  const uint32_t combat_box = def.address + enemy_definition::combat_box, attack_box = def.address + enemy_definition::second_box;
  // Holds `boxes` by reference: the caller's object must outlive the frames it runs, and a change
  // to it shows in the next frame. The two boxes are told apart by address, and any other address
  // fails the test.
  kit::stand_in(check_combat_box_start).args(4).answers([&boxes, combat_box, attack_box](const kit::Call& c) {
    if (c.args[0] == combat_box) return uint32_t(boxes.combat);
    if (c.args[0] == attack_box) return uint32_t(boxes.attack);
    ADD_FAILURE() << "a box at " << c.args[0];
    return 0u;
  });
  kit::stand_in(get_abs_x_start).args(4).returns(kApproachPoint);
  kit::stand_in(set_walker_start).args(2);
  kit::stand_in(set_alternate_macro_start).args(5);
  kit::stand_in(do_alternate_macro_start).args(1);
  kit::stand_in(end_alternate_macro_start).args(1);
  kit::stand_in(move_1_block_start).args(3);  // blocked: it moves nothing
  // The real kill_sprite runs, so a removed walker's slot_active really drops to 0.
  kit::spy(kill_sprite_start).args(1);
  return def;
}

Record sprite() { return Record{sprite_records.at(kSlot).get()}; }
// One field with two uses: in state 1 it counts down the first delay, in state 2 the back-off
// after a strike.
int32_t counter() { return world::definition(kSlot).get(kb::counter); }
// Enters the kind-B section directly for this slot. The "end of slot" line in the expected calls
// marks its exit, which each path must reach.
void frame() { combat_section::run(combat_kind_b_start, kSlot); }

// The box test's line: the combat box with its mode byte and the sprite_record's facing long.
std::string combat_box_line() {
  return "check_combat_box " + std::to_string(int32_t(world::definition(kSlot).address + enemy_definition::combat_box)) + " 1 " +
         std::to_string(kSlot) + " " + std::to_string(sprite().get(sprite_record::facing));
}

TEST_F(CombatKindBTest, MoreDamageThanHitPointsRemovesTheWalker) {
  struct Case {
    int16_t hp;
    int32_t damage;
    bool removed;
  };
  // The comparison is signed and strict: 10 damage against 10 hit points survives and 11 does not.
  // Damage 0x80000000 counts as negative and so stays below 0x7FFF, while hit points of -1 are
  // exceeded even by no damage at all.
  const Case cases[] = {{kHitPoints, kHitPoints, false}, {kHitPoints, kHitPoints + 1, true},
                        {-1, 0, true}, {0, -5, false}, {0x7FFF, int32_t(0x80000000), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "hp " << c.hp << ", damage " << c.damage);
    kit::reset();
    Boxes boxes;
    walker(boxes).set(kb::hit_points, uint32_t(c.hp));
    damage_counters.at(kSlot).set(uint32_t(c.damage));
    // Built before the frame, from the values the routine is about to read.
    const std::string box_line = combat_box_line();
    frame();
    if (c.removed) {
      // Removal comes first and ends the slot, so the box is not asked.
      EXPECT_EQ(call_lines(), (Lines{"kill_sprite 4", "end of slot"}));
      EXPECT_EQ(slot_active.at(kSlot).get(), 0u);
    } else {
      EXPECT_EQ(call_lines(), (Lines{box_line, "end of slot"}));
      EXPECT_EQ(slot_active.at(kSlot).get(), 1u);
    }
  }
}

TEST_F(CombatKindBTest, EnteringTheBoxWithNoDelaySetsOffAtOnceTowardsTheHero) {
  // The offset is the box's right edge facing right and its left edge facing left.
  struct Case {
    const char* what;
    int32_t hero_x;  // the hero's foot point; its slot_x is 8 less
    int32_t facing;
    int32_t offset;
  };
  // A hero at 59 has slot_x 51, the same as the walker's, and a tie counts as right. At 40 its
  // slot_x is 32, so the walker faces left and takes the edge at -20.
  const Case cases[] = {
      {"hero to the left", 40, 6, -20},
      {"hero at the enemy's x", 59, 2, 30},
      {"hero to the right", 80, 2, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    Boxes boxes{.combat = true};
    walker(boxes);
    world::place_hero(c.hero_x, 30);
    frame();
    // The frame runs through two states: idle becomes 1 with a counter of 0, and state 1 with
    // nothing left to count sets off at once and becomes 2.
    EXPECT_EQ(combat_state.at(kSlot).get(), 2u);
    EXPECT_EQ(world::definition(kSlot).get(kb::facing), c.facing);
    EXPECT_EQ(call_lines(check_combat_box_start),
              (Lines{"get_abs_x 1 " + std::to_string(c.offset) + " 51 " + std::to_string(c.facing), "set_walker 4 77",
                     "end of slot"}));
  }
}

TEST_F(CombatKindBTest, AFirstApproachDelayIsCountedDownInsideTheBox) {
  Boxes boxes{.combat = true};
  // The first frame loads 2 and already counts it to 1, the second reaches 0, and the third sets
  // off. A delay of n therefore sets off in frame n + 1.
  walker(boxes).set(kb::first_delay, 2);
  frame();
  EXPECT_EQ(combat_state.at(kSlot).get(), 1u);
  EXPECT_EQ(counter(), 1);
  frame();
  EXPECT_EQ(counter(), 0);
  EXPECT_EQ(kit::call_count(set_walker_start), 0);
  frame();
  EXPECT_EQ(combat_state.at(kSlot).get(), 2u);
  EXPECT_EQ(kit::call_count(set_walker_start), 1);
  // Back in the box later, the state is not 0 and the delay is not taken again.
  world::definition(kSlot).set(kb::counter, 0);
  // A delay taken again would show up as a counter of 2; instead the walker goes on approaching
  // with the counter at 0.
  frame();
  EXPECT_EQ(combat_state.at(kSlot).get(), 2u);
  EXPECT_EQ(counter(), 0);
}

TEST_F(CombatKindBTest, LeavingTheBoxGivesUpOnlyWithTheHeroOnTheGround) {
  Boxes boxes;
  walker(boxes);
  combat_state.at(kSlot).set(2);
  // A counter above 0 puts the two airborne frames in the back-off branch. They act as if the hero
  // were still in the box, although it answers no.
  world::definition(kSlot).set(kb::counter, 3);
  // Stood in for so that its calls can be counted; giving up is the only path that calls it.
  kit::stand_in(randomize_start);
  const Record hero = hero_sprite_record.at(0);
  hero.set(sprite_record::jumping_up, 1);
  frame();
  hero.set(sprite_record::jumping_up, 0);
  hero.set(sprite_record::jumping_down, 1);
  frame();
  EXPECT_EQ(kit::call_count(randomize_start), 0);
  EXPECT_EQ(combat_state.at(kSlot).get(), 2u) << "still fighting in the air";
  hero.set(sprite_record::jumping_down, 0);
  frame();
  EXPECT_EQ(kit::call_count(randomize_start), 1);
  EXPECT_EQ(combat_state.at(kSlot).get(), 0u);
  // Idle outside the box: nothing.
  kit::reset();
  // A fresh walker is in state 0, which has nothing to give up, so the hero being on the ground
  // does not matter.
  walker(boxes);
  kit::stand_in(randomize_start);
  frame();
  EXPECT_EQ(call_lines(check_combat_box_start), (Lines{"end of slot"}));
}

TEST_F(CombatKindBTest, GivingUpWalksToARandomPointOfTheRangeFromTheSeed) {
  // randomize's answer is not the seed: the target comes from random_seed itself.
  struct Case {
    const char* what;
    int16_t left, right;
    uint8_t macro_running;
    Lines calls;
  };
  // 1234 modulo 50 is 34, and 40 + 34 = 74. In the last row 40 - 50 = -10 is a huge divisor when
  // taken unsigned, so the remainder is 1234 itself and the target is 1284, outside the range.
  const Case cases[] = {
      {"40 + 1234 umod 50", 40, 90, 0, {"randomize", "umod32", "set_walker 4 74", "end of slot"}},
      {"a strike running is ended", 40, 90, 1,
       {"randomize", "umod32", "set_walker 4 74", "end_alternate_macro 4", "end of slot"}},
      {"a range of 0 gives the lowest x, with no division", 40, 40, 0, {"randomize", "set_walker 4 40", "end of slot"}},
      {"a negative range is taken unsigned", 50, 40, 0, {"randomize", "umod32", "set_walker 4 1284", "end of slot"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    Boxes boxes;
    walker(boxes);
    // Any state but 0 can be given up, including the wait before the first approach. The state is
    // then 0, so the state checks that follow in the same frame find nothing to do.
    combat_state.at(kSlot).set(1);
    sprite().set(sprite_record::move_1_3::walk_left_x, uint32_t(c.left));
    sprite().set(sprite_record::move_1_3::walk_right_x, uint32_t(c.right));
    sprite().set(sprite_record::alternate_active, c.macro_running);
    // The answer differs from the seed so that the two can be told apart: 999 would give 40 + 49 =
    // 89 instead of 74.
    kit::stand_in(randomize_start).answers([](const kit::Call&) {
      random_seed.set(1234);
      return 999u;
    });
    // The real division runs and is listed, so the row with a range of 0 can show that it is
    // skipped.
    kit::spy(umod32_start);
    frame();
    EXPECT_EQ(call_lines(check_combat_box_start), c.calls);
    EXPECT_EQ(combat_state.at(kSlot).get(), 0u);
  }
}

TEST_F(CombatKindBTest, BackingOffTakesOneStepOrTwoAndStopsWhenStuck) {
  struct Case {
    const char* what;
    int32_t facing;
    int16_t counter;
    bool walked;  // its walk moved it this frame already
    bool blocked;  // move_1_block cannot move it
    int steps;
    int32_t step;
    int16_t counter_after;
  };
  // The step is away from the faced side: -1 facing right, 1 facing left. A blocked walker counts
  // 3 down to 2 and is then cut to 1. On its last frame the counter is already 0 and must stay
  // there, since setting it to 1 would prolong the back-off.
  const Case cases[] = {
      {"in place, facing right: one step left", 2, 3, false, false, 1, -1, 2},
      {"moved, facing left: two steps right", 6, 3, true, false, 2, 1, 2},
      {"blocked where it was: the back-off ends next frame", 2, 3, false, true, 1, -1, 1},
      {"blocked on its last frame", 6, 1, false, true, 1, 1, 0},
      {"blocked after its walk moved it", 2, 3, true, true, 2, -1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    Boxes boxes{.combat = true};
    walker(boxes);
    combat_state.at(kSlot).set(2);
    attack_power.at(kSlot).set(kPower);
    world::definition(kSlot).set(kb::facing, uint32_t(c.facing));
    world::definition(kSlot).set(kb::counter, uint32_t(c.counter));
    // Only slot_x changes, not slot_previous_x, which is how the routine sees that the walk has
    // moved it. In the facing-left row x goes from 51 to 52 and the two steps take it to 54.
    // Blocked at 52 it still differs from 51, so it does not count as stuck.
    if (c.walked) slot_x.at(kSlot).set(uint32_t(slot_x.at(kSlot).get() + 1));
    const bool blocked = c.blocked;
    kit::stand_in(move_1_block_start).args(3).answers([blocked](const kit::Call& call) {
      if (!blocked) slot_x.at(call.args[0]).set(uint32_t(slot_x.at(call.args[0]).get() + int32_t(call.args[1])));
      // The routine ignores this answer and judges being stuck from the position alone.
      return 1u;
    });
    frame();
    const std::string step = "move_1_block 4 " + std::to_string(c.step) + " 1";
    Lines expected(size_t(c.steps), step);
    expected.push_back("end of slot");
    EXPECT_EQ(call_lines(check_combat_box_start), expected);
    EXPECT_EQ(counter(), c.counter_after);
    // Once no strike is running, the power set above is cleared, and that happens before the
    // counter is looked at.
    EXPECT_EQ(attack_power.at(kSlot).get(), 0u);
    EXPECT_EQ(combat_state.at(kSlot).get(), 2u);
  }
}

TEST_F(CombatKindBTest, NothingHappensWhileTheStrikeRuns) {
  Boxes boxes{.combat = true, .attack = true};
  walker(boxes);
  combat_state.at(kSlot).set(2);
  attack_power.at(kSlot).set(kPower);
  world::definition(kSlot).set(kb::counter, 3);
  // The running strike ends the slot before the power is cleared and before the counter is
  // touched, so both keep their values even though the walker is due to back off.
  sprite().set(sprite_record::alternate_active, 1);
  frame();
  EXPECT_EQ(call_lines(check_combat_box_start), (Lines{"end of slot"}));
  EXPECT_EQ(attack_power.at(kSlot).get(), kPower) << "harmful while it strikes";
  EXPECT_EQ(counter(), 3);
}

TEST_F(CombatKindBTest, AStrikeInTheAttackBoxHarmsAndKnocksBackByTheFacing) {
  struct Case {
    const char* what;
    int32_t hero_x;
    int16_t knockback;
    int32_t facing;
    int32_t knockback_after;
  };
  // The knockback is the definition's word times -1 facing left or 1 facing right, so 5 becomes -5
  // and a word of -3 becomes 3.
  const Case cases[] = {
      {"facing left", 40, kKnockback, 6, -kKnockback},
      {"facing right", 80, kKnockback, 2, kKnockback},
      {"facing left, a negative word", 40, -3, 6, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    Boxes boxes{.combat = true, .attack = true};
    walker(boxes).set(kb::knockback, uint32_t(c.knockback));
    world::place_hero(c.hero_x, 30);
    combat_state.at(kSlot).set(2);
    frame();
    // Two facings are in play: the combat box is asked with the sprite_record's, but the approach,
    // the attack box and the strike use the one just stored in the definition.
    const std::string f = std::to_string(c.facing);
    const std::string attack_box = std::to_string(world::definition(kSlot).address + enemy_definition::second_box);
    EXPECT_EQ(call_lines(),
              (Lines{combat_box_line(), "get_abs_x 1 " + std::string(c.facing == 6 ? "-20" : "30") + " 51 " + f,
                     "set_walker 4 77", "check_combat_box " + attack_box + " 2 4 " + f,
                     "set_alternate_macro 4 7 1 " + f + " 2", "do_alternate_macro 4", "end of slot"}));
    EXPECT_EQ(attack_power.at(kSlot).get(), kPower);
    EXPECT_EQ(knockback_count.at(kSlot).get(), c.knockback_after);
    // The back-off time is loaded in the frame of the strike, but counting starts only when the
    // strike's animation is over.
    EXPECT_EQ(counter(), kBackOff);
  }
}

TEST_F(CombatKindBTest, OutsideTheAttackBoxItOnlyWalksUp) {
  Boxes boxes{.combat = true};
  walker(boxes);
  combat_state.at(kSlot).set(2);
  attack_power.at(kSlot).set(kPower);
  // A marker: the knockback is written only when a strike starts, so the 9 must survive, while the
  // attack power is cleared in any case.
  knockback_count.at(kSlot).set(9);
  frame();
  EXPECT_EQ(call_lines(check_combat_box_start), (Lines{"get_abs_x 1 -20 51 6", "set_walker 4 77", "end of slot"}));
  EXPECT_EQ(attack_power.at(kSlot).get(), 0u);
  EXPECT_EQ(knockback_count.at(kSlot).get(), 9);
  EXPECT_EQ(counter(), 0);
}

TEST_F(CombatKindBTest, OtherStatesDoNothing) {
  for (uint32_t state : {3u, 4u, 255u}) {
    SCOPED_TRACE(state);
    kit::reset();
    // The combat box must answer yes here. Outside it, with the hero on the ground, a state of 3
    // or more would be given up and reset to 0.
    Boxes boxes{.combat = true, .attack = true};
    walker(boxes);
    combat_state.at(kSlot).set(state);
    world::definition(kSlot).set(kb::counter, 2);
    frame();
    EXPECT_EQ(call_lines(check_combat_box_start), (Lines{"end of slot"}));
    EXPECT_EQ(combat_state.at(kSlot).get(), state);
    EXPECT_EQ(counter(), 2);
  }
}

TEST_F(CombatKindBTest, AFightAgreesWithYields) {
  kit::replay([] {
    Boxes boxes{.combat = true};
    walker(boxes);
    world::definition(kSlot).set(kb::first_delay, 1);
    frame();  // in the box: waiting
    frame();  // sets off
    boxes.attack = true;
    frame();  // strikes
    frame();  // backs off, stuck where it stands
    boxes.combat = false;
    sprite().set(sprite_record::alternate_active, 1);
    frame();  // gives up, the real randomize and umod32
    EXPECT_EQ(combat_state.at(kSlot).get(), 0u);
    EXPECT_EQ(kit::call_count(end_alternate_macro_start), 1);
  });
}

}  // namespace

// Through the frame, a walker beside an alert kind-C enemy, straight and with yields.
TEST_F(CombatKindBTest, AWalkerAndAKindCEnemyAgreeWithYieldsThroughTheFrame) {
  // This goes through check_enemy_combat, so the kind tables and the switch table must be in place
  // before the first call. The named section is one of that table's targets, and its entries are
  // counted at the end.
  kit::replay([] {
    enemy_combat_test::kind_table();
    kit::put_switch_table(0x105F9C, 0x105F9A, {0x105FA6, 0x105FB4, 0x1060BC, 0x106844, 0x106BDA});
    world::section(0x1060BC).name("patrol");
    Boxes boxes{.combat = true};
    walker(boxes);
    world::combat(kSlot, enemy_combat_test::kKindB);
    world::define_enemy(2, {});
    world::combat(2, enemy_combat_test::kKindC).set(enemy_definition::kind_c::alert_delay, 1);
    world::place_enemy(2, {.x = 20, .y = 30});
    // With no first delay the walker sets off in the first of these frames and keeps walking up in
    // the other two, as the attack box still answers no. The fourth frame strikes; the hero is on
    // the left, hence the negative knockback, and the state stays 2.
    for (int f = 0; f < 3; ++f) kit::call(check_enemy_combat_start);
    boxes.attack = true;
    kit::call(check_enemy_combat_start);
    EXPECT_EQ(combat_state.at(kSlot).get(), 2u);
    EXPECT_EQ(knockback_count.at(kSlot).get(), -kKnockback);
    EXPECT_EQ(combat_state.at(2).get(), 2u);
    EXPECT_EQ(world::section_entries(0x1060BC).size(), 2u);
  });
}
