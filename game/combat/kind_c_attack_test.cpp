/*
 * Drives kind C's attack routine one frame per enter() and compares the calls it made, in order,
 * with the expected lines, then reads the enemy's fields and state. The box test's answer comes
 * from callees() or box_answers(), so where the hero stands matters only for aiming and for the
 * climb. An animation counts as running until animation_ends(). Loops over cases repeat reset,
 * callees and enemy in that order, so no case inherits fields from the one before.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/combat/kind_c_test_util.h"

namespace {
using namespace kind_c_test;
using Lines = std::vector<std::string>;
using KindCAttackTest = kit::Test;

constexpr uint32_t kAttack = combat_kind_c_attack_start;

// With attack mode 1 and a running animation the routine leaves before the fine step, so even at
// speed 12 the step stays 0 and the remainder 3, and not even the box is tested.
TEST_F(KindCAttackTest, AnAttackInPlaceWaitsForItsAnimation) {
  callees(1);
  enemy({.attack = 1, .speed = 12, .repeats = 2, .remainder = 3, .animating = true});
  combat_state.at(kSlot).set(3);
  for (int f = 0; f < 3; ++f) EXPECT_EQ(enter(kAttack), Lines{}) << "frame " << f;
  EXPECT_EQ(own_x(), 100);
  EXPECT_EQ(word(def::step), 0);
  EXPECT_EQ(word(def::remainder), 3);
  EXPECT_EQ(combat_state.at(kSlot).get(), 3u);
}

TEST_F(KindCAttackTest, AnAttackInPlaceGoesBackToThePatrolWhileRepeatsAreLeft) {
  // A target at the enemy's own x counts as lying to the right. The enemy starts facing left, so
  // distance 0 must turn it to 2 while -1 keeps it at 6.
  for (int32_t target_dx : {-1, 0}) {
    SCOPED_TRACE(testing::Message() << "target " << target_dx << " from the enemy");
    kit::reset();
    callees(1);
    enemy({.attack = 1, .level = 20, .facing = 6, .repeats = 2, .remainder = 5});
    combat_state.at(kSlot).set(3);
    attack_power.at(kSlot).set(1);
    hero_at(100 + target_dx, 70);
    const int16_t facing = target_dx < 0 ? 6 : 2;
    EXPECT_EQ(enter(kAttack), animation({11, 2, 1}, facing));
    EXPECT_EQ(combat_state.at(kSlot).get(), 2u);
    EXPECT_EQ(word(def::repeats_left), 1);
    EXPECT_EQ(word(def::level), 70);
    EXPECT_EQ(word(def::facing), facing);
    // Untouched: the remainder, attack_power and the place.
    EXPECT_EQ(word(def::remainder), 5);
    EXPECT_EQ(attack_power.at(kSlot).get(), 1u);
    EXPECT_EQ(own_x(), 100);
  }
}

// The two modes reach the ending differently: in place, any count of 0 or below ends the run,
// whatever the box would answer; with a turn point it takes a box answer of 0 and a count of
// exactly 0. Departure modes above 0 set state 4, the others call the restart. The routine writes
// no state of its own on that path, so the 3 set beforehand stays.
TEST_F(KindCAttackTest, WithNoRepeatsLeftTheRunDepartsOrRestarts) {
  struct Case {
    const char* what;
    int16_t attack;
    uint32_t in_box;
    int16_t repeats, departure;
    Lines frame;  // after the box test, if there is one
    uint32_t state;
  };
  const Case cases[] = {
      {"in place, departing", 1, 1, 0, 2, animation({14, 5, 1}, 2), 4},
      {"in place, negative repeats", 1, 1, -1, 1, animation({14, 5, 1}, 2), 4},
      {"in place, restarting", 1, 1, 0, 0, {restart()}, 3},
      {"turn point, hero gone, departing", 2, 0, 0, 1, Lines{box(2)} + animation({14, 5, 1}, 2), 4},
      {"turn point, hero gone, restarting", 2, 0, 0, -1, {box(2), restart()}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    callees(c.in_box);
    enemy({.attack = c.attack, .departure = c.departure, .repeats = c.repeats});
    combat_state.at(kSlot).set(3);
    EXPECT_EQ(enter(kAttack), c.frame);
    EXPECT_EQ(combat_state.at(kSlot).get(), c.state);
    EXPECT_EQ(word(def::repeats_left), c.repeats);
  }
}

// The comparison is strict. Facing left at x 100, a target at 109 gives 109 - 9 = 100, not above
// 100, so no climb; 110 gives 101 and the enemy rises by its step of 2. The row must also exceed
// the step: row 2 stays put, row 3 goes to 1. One repeat is left because with none the run would
// end before the climb is considered.
TEST_F(KindCAttackTest, TheClimbNeedsMoreThanNineCellsPastTheTarget) {
  struct Case {
    const char* what;
    int16_t facing;
    int32_t target_dx;  // target x - own x
    int32_t y;
    int32_t dy;
  };
  const Case cases[] = {
      {"facing left, 9 past", 6, 9, 50, 0},
      {"facing left, 10 past", 6, 10, 50, -2},
      {"facing right, 9 past", 2, -9, 50, 0},
      {"facing right, 10 past", 2, -10, 50, -2},
      {"facing left, the target behind", 6, -10, 50, 0},
      {"facing right, the target behind", 2, 10, 50, 0},
      {"another facing", 4, -30, 50, 0},
      {"y equal to the step", 6, 10, 2, 0},
      {"y one above the step", 6, 10, 3, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    callees(0);
    // Speed 16: a step of 2. The target x is taken before the move.
    enemy({.y = c.y, .attack = 2, .speed = 16, .facing = c.facing, .repeats = 1, .animating = true});
    // Far ahead of the enemy: the turn point is not reached.
    definition().set(def::turn_point, uint32_t(c.facing == 6 ? -1000 : 1000));
    hero_at(100 + c.target_dx, 64);
    EXPECT_EQ(enter(kAttack), Lines{box(c.facing)});
    EXPECT_EQ(own_y(), c.y + c.dy);
    EXPECT_EQ(int32_t(position().get(position_record::y)), c.y + 14 + c.dy);
    // Only facing 6 moves left; each other value, the 4 of one case included, moves right.
    EXPECT_EQ(own_x(), c.facing == 6 ? 98 : 102);
    EXPECT_EQ(combat_state.at(kSlot).get(), 0u);
  }
}

// The timer picks the animation and is flipped after each start: any non-zero value starts the
// second and becomes 0, while 0 starts the first and becomes 1. From 5 the order is therefore
// second, first, second. Speed 0 and a turn point at 1000 keep the patrol's return out of the way.
TEST_F(KindCAttackTest, InsideTheBoxTheAttacksAlternateAndOutsideOnlyTheFirstStarts) {
  callees(1);
  enemy({.attack = 2, .speed = 0, .timer = 5, .repeats = 1, .animating = true});
  definition().set(def::turn_point, 1000);
  // A running animation is left alone: no start, the timer kept.
  EXPECT_EQ(enter(kAttack), Lines{box(2)});
  EXPECT_EQ(word(def::timer), 5);
  const Lines first = animation({12, 3, 1}, 2), second = animation({13, 4, 1}, 2);
  animation_ends();
  EXPECT_EQ(enter(kAttack), Lines{box(2)} + second);
  EXPECT_EQ(word(def::timer), 0);
  animation_ends();
  EXPECT_EQ(enter(kAttack), Lines{box(2)} + first);
  EXPECT_EQ(word(def::timer), 1);
  animation_ends();
  EXPECT_EQ(enter(kAttack), Lines{box(2)} + second);
  // The hero leaves the box: the timer is cleared in every frame.
  box_answers(0);
  // Clearing comes before the choice and the flip after it, so each frame picks the first
  // animation and still ends with the timer at 1.
  for (int f = 0; f < 3; ++f) {
    animation_ends();
    EXPECT_EQ(enter(kAttack), Lines{box(2)} + first) << "frame " << f;
    EXPECT_EQ(word(def::timer), 1);
  }
  EXPECT_EQ(combat_state.at(kSlot).get(), 0u);
}

// The turn point is compared after the step and strictly: facing right from 100 to 101, a point at
// 101 is not yet passed, one at 100 is. Facings other than 2 and 6 match neither test, so such an
// enemy charges on.
TEST_F(KindCAttackTest, PastItsTurnPointTheEnemyPatrolsAgain) {
  struct Case {
    const char* what;
    int16_t facing;
    int16_t turn_point;  // against x 101 (facing 2) or 99 after the step
    bool turns;
  };
  const Case cases[] = {
      {"facing right, turn point at x", 2, 101, false},
      {"facing right, turn point passed", 2, 100, true},
      {"facing left, turn point at x", 6, 99, false},
      {"facing left, turn point passed", 6, 100, true},
      {"another facing never turns", 4, -100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    callees(1);
    enemy({.attack = 2, .turn_point = c.turn_point, .facing = c.facing, .repeats = 3, .animating = true});
    combat_state.at(kSlot).set(3);
    hero_at(100, 80);
    const Lines frame = enter(kAttack);
    // Re-aimed at the target from where the step has taken the enemy.
    const int32_t x_after = c.facing == 6 ? 99 : 101;
    // The hero stands at 100, between the two places a step can reach, so each turn reverses the
    // enemy: from 101 it faces left, from 99 right.
    const int16_t facing = c.turns ? (100 >= x_after ? 2 : 6) : c.facing;
    EXPECT_EQ(own_x(), x_after);
    EXPECT_EQ(frame, c.turns ? Lines{box(c.facing)} + animation({11, 2, 1}, facing) : Lines{box(c.facing)});
    EXPECT_EQ(combat_state.at(kSlot).get(), c.turns ? 2u : 3u);
    EXPECT_EQ(word(def::repeats_left), c.turns ? 2 : 3);
    EXPECT_EQ(word(def::level), c.turns ? 80 : 64);
  }
}

TEST_F(KindCAttackTest, WithNoRepeatsLeftItChargesPastItsTurnPointUntilTheHeroLeaves) {
  callees(1);
  // The turn point of 90 already lies behind an enemy at 100 facing right, so only the check for
  // repeats, made before the turn-point test, keeps it charging.
  enemy({.attack = 2, .departure = 1, .speed = 8, .turn_point = 90, .repeats = 0, .animating = true});
  combat_state.at(kSlot).set(3);
  hero_at(100, 64);
  for (int f = 1; f <= 3; ++f) {
    EXPECT_EQ(enter(kAttack), Lines{box(2)});
    EXPECT_EQ(own_x(), 100 + f);
    EXPECT_EQ(combat_state.at(kSlot).get(), 3u);
  }
  box_answers(0);
  // The ending is taken right after the box test, ahead of the movement along the facing.
  EXPECT_EQ(enter(kAttack), Lines{box(2)} + animation({14, 5, 1}, 2));
  EXPECT_EQ(combat_state.at(kSlot).get(), 4u);
  EXPECT_EQ(own_x(), 103);  // the step was taken, the move was not
}

}  // namespace
