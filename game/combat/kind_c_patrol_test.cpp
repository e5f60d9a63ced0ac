#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/combat/kind_c_test_util.h"

namespace {
using namespace kind_c_test;
using Lines = std::vector<std::string>;
using KindCPatrolTest = kit::Test;

constexpr uint32_t kPatrol = combat_kind_c_patrol_start;

// The band reaches 48 cells to either side, ends included. A turn needs more than that and a
// facing of 2 or 6 that points away; facing 4 is left alone even at 200 cells.
TEST_F(KindCPatrolTest, APatrollerTurnsOnlyWhenFarOffAndFacingAway) {
  struct Case {
    const char* what;
    int32_t target_dx;  // target x - own x
    int16_t facing;
    int16_t facing_after;
    bool turns;
  };
  const Case cases[] = {
      {"48 to the right stays in the band", 48, 6, 6, false},
      {"49 to the right, facing away", 49, 6, 2, true},
      {"49 to the left, facing away", -49, 2, 6, true},
      {"48 to the left stays in the band", -48, 2, 2, false},
      {"49 to the right, facing it", 49, 2, 2, false},
      {"49 to the left, facing it", -49, 6, 6, false},
      {"another facing far right", 200, 4, 4, false},
      {"another facing far left", -200, 4, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    callees();
    // With an animation already running, a start in the frame's lines can only come from the turn.
    enemy({.facing = c.facing, .animating = true});
    // Level 64 lies inside the relative box (47 to 67), so no vertical step mixes in and own_y
    // must stay 50.
    hero_at(100 + c.target_dx, 64);
    // The lines show the order inside the frame: the box test still uses the old facing, then the
    // turn starts the walk with the new one, and the step already goes the new way.
    const Lines frame = enter(kPatrol);
    EXPECT_EQ(word(def::facing), c.facing_after);
    // The turn restarts the walk even while one runs; otherwise the running one goes on.
    EXPECT_EQ(frame, c.turns ? Lines{box(c.facing)} + animation({11, 2, 1}, c.facing_after) : Lines{box(c.facing)});
    // Speed 8: one cell along the facing, to the right for any facing but 6.
    const int32_t dx = c.facing_after == 6 ? -1 : 1;
    EXPECT_EQ(own_x(), 100 + dx);
    // The position_record starts at x + 8, so slot_x 100 pairs with 108. Both must move by the
    // same amount, or the two records of one enemy drift apart.
    EXPECT_EQ(int32_t(position().get(position_record::x)), 108 + dx);
    EXPECT_EQ(own_y(), 50);
  }
}

TEST_F(KindCPatrolTest, TheWalkStartsWhenNoneRuns) {
  callees();
  enemy({});
  hero_at(110, 64);
  EXPECT_EQ(enter(kPatrol), Lines{box(2)} + animation({11, 2, 1}, 2));
  // The stand-in left it running: the next frame only walks on.
  EXPECT_EQ(enter(kPatrol), Lines{box(2)});
  // The frame that starts the walk steps as well: 8 / 8 = 1 cell in each of the two frames, 100 +
  // 1 + 1.
  EXPECT_EQ(own_x(), 102);
}

TEST_F(KindCPatrolTest, TheLevelIsFrozenWhileTheHeroJumps) {
  struct Case {
    const char* what;
    uint8_t up, down;
    int16_t level_after;
  };
  const Case cases[] = {
      {"on the ground", 0, 0, 60},
      {"jumping up", 1, 0, 64},
      {"jumping down", 0, 1, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    callees();
    enemy({.level = 64, .animating = true});
    // The target's level is (60 - 14) + 14 = 60 while the enemy remembers 64, so a followed level
    // and a frozen one give different words.
    hero_at(100, 60);
    hero_sprite_record.at(0).set(sprite_record::jumping_up, c.up);
    hero_sprite_record.at(0).set(sprite_record::jumping_down, c.down);
    enter(kPatrol);
    EXPECT_EQ(word(def::level), c.level_after);
  }
}

TEST_F(KindCPatrolTest, TheEnemyFollowsTheLevelOutsideItsBox) {
  // The enemy at y 50 with box words top -10 and bottom 10: a relative box reaches from
  // 47 to 67 (slot_y + 7 added), an absolute one from -10 to 10.
  struct Case {
    const char* what;
    uint8_t box_mode;
    int16_t level;
    int32_t dy;
  };
  // The limits belong to the box, and a level past one gets a full step, not a clamped one: 68 is
  // 1 cell below 67 but moves the enemy 2. The negative levels need a signed comparison: read as
  // unsigned, -10 would be 65526 and count as below the bottom.
  const Case cases[] = {
      {"relative, below the bottom", 1, 68, 2},
      {"relative, at the bottom", 1, 67, 0},
      {"relative, above the top", 1, 46, -2},
      {"relative, at the top", 1, 47, 0},
      {"absolute, below the bottom", 0, 11, 2},
      {"absolute, at the bottom", 0, 10, 0},
      {"absolute, above the top", 0, -11, -2},
      {"absolute, at the top", 0, -10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    callees();
    // Speed 16: two cells a frame, which the vertical move takes too.
    enemy({.box_mode = c.box_mode, .speed = 16, .animating = true});
    hero_at(100, c.level);
    enter(kPatrol);
    EXPECT_EQ(own_y(), 50 + c.dy);
    EXPECT_EQ(int32_t(position().get(position_record::y)), 64 + c.dy);
    // The vertical move does not replace the walk: the same frame also goes 16 / 8 = 2 cells to
    // the right.
    EXPECT_EQ(own_x(), 102);
  }
}

TEST_F(KindCPatrolTest, MovementModeThreeRestartsTheWalkOnEveryDownwardStep) {
  struct Case {
    const char* what;
    int16_t movement;
    int16_t level;
    bool restarts;
  };
  // Levels 80 and 20 are far enough outside 47 to 67 that both frames step; after the first, a
  // relative box has shifted by just one cell.
  const Case cases[] = {
      {"mode 3 stepping down", 3, 80, true},
      {"mode 3 stepping up", 3, 20, false},
      {"mode 2 stepping down", 2, 80, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    callees();
    enemy({.movement = c.movement, .animating = true});
    hero_at(100, c.level);
    // The second frame shows that the restart repeats although the animation begun a frame earlier
    // is still marked as running.
    for (int f = 0; f < 2; ++f) {
      const Lines frame = enter(kPatrol);
      EXPECT_EQ(frame, c.restarts ? Lines{box(2)} + animation({11, 2, 1}, 2) : Lines{box(2)}) << "frame " << f;
    }
    EXPECT_EQ(own_y(), c.level > 64 ? 52 : 48);
  }
}

TEST_F(KindCPatrolTest, APatrollerWithoutAnAttackModeDepartsOrRestarts) {
  for (int16_t departure : {1, 0}) {
    SCOPED_TRACE(testing::Message() << "departure mode " << departure);
    kit::reset();
    // The box answers 1, so the frame gets as far as an engagement and finds no attack mode. It
    // leaves instead, without the step and without setting attack_power.
    callees(1);
    enemy({.attack = 0, .departure = departure});
    combat_state.at(kSlot).set(2);
    hero_at(100, 64);
    const Lines frame = enter(kPatrol);
    if (departure > 0) {
      EXPECT_EQ(frame, Lines{box(2)} + animation({14, 5, 1}, 2));
      EXPECT_EQ(combat_state.at(kSlot).get(), 4u);
    } else {
      EXPECT_EQ(frame, (Lines{box(2), restart()}));
      EXPECT_EQ(combat_state.at(kSlot).get(), 2u);  // the restart's to change
    }
    EXPECT_EQ(attack_power.at(kSlot).get(), 0u);
    EXPECT_EQ(own_x(), 100);
  }
}

TEST_F(KindCPatrolTest, APatrollerInPlaceChoosesItsAttackBySeedUmod100) {
  struct Case {
    uint32_t seed;
    int16_t second_macro;
    bool second;
  };
  // A remainder below 50 takes the first attack, 50 and above the second: 149 gives 49, 150 gives
  // 50. A second macro of 0 means there is no second attack, so seed 50 falls back to the first.
  const Case cases[] = {{49, 13, false}, {50, 13, true}, {149, 13, false}, {150, 13, true}, {99, 13, true},
                        {50, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << c.seed << ", second macro " << c.second_macro);
    kit::reset();
    callees(1, c.seed);
    enemy({.attack = 1, .attack2 = {c.second_macro, 4, 1}, .timer = 7});
    hero_at(100, 64);
    const Lines frame = enter(kPatrol);
    EXPECT_EQ(frame, Lines{box(2)} + (c.second ? animation({c.second_macro, 4, 1}, 2) : animation({12, 3, 1}, 2)));
    EXPECT_EQ(kit::call_count(randomize_start), 1);
    EXPECT_EQ(combat_state.at(kSlot).get(), 3u);
    EXPECT_EQ(word(def::timer), 0);
    EXPECT_EQ(attack_power.at(kSlot).get(), 1u);
    EXPECT_EQ(own_x(), 100);  // in place
  }
}

// The step comes first and the turn point is counted from the new x. With range 20, 47 % 21 = 5,
// so the distance is 15: 101 + 15 = 116 to the right, 99 - 15 = 84 to the left. Range -1 would
// make the divisor 0, so the division has to be skipped.
TEST_F(KindCPatrolTest, ATurnPointAttackerStepsAndSetsItsTurnPointAhead) {
  struct Case {
    const char* what;
    int16_t facing;
    int16_t range;
    uint32_t seed;
    int32_t x_after, turn_point;
  };
  // Speed 12 from remainder 0: a step of 1; the distance 10 + seed umod (range + 1).
  const Case cases[] = {
      {"facing right", 2, 20, 47, 101, 101 + 10 + 47 % 21},
      {"facing left", 6, 20, 47, 99, 99 - (10 + 47 % 21)},
      {"range 0", 2, 0, 47, 101, 101 + 10},
      {"range -1: the minimum alone, no division", 2, -1, 47, 101, 101 + 10},
      {"range -2: n is 0xFFFFFFFF unsigned", 2, -2, 47, 101, 101 + 10 + 47},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    callees(1, c.seed);
    // The spy puts umod32 into the frame's lines, which is how the range -1 case proves that no
    // division took place.
    kit::spy(umod32_start);
    enemy({.attack = 2, .speed = 12, .turn_range = c.range, .facing = c.facing});
    hero_at(100, 64);
    const Lines frame = enter(kPatrol);
    EXPECT_EQ(frame, (Lines{box(c.facing)} + (c.range == -1 ? Lines{} : Lines{"umod32"}) +
                      animation({13, 4, 1}, c.facing)));
    EXPECT_EQ(kit::call_count(randomize_start), 1);
    EXPECT_EQ(own_x(), c.x_after);
    EXPECT_EQ(word(def::step), 1);
    // t = 0 + 12 gives step 1 and leaves 4; the same speed a frame later would give t = 16 and a
    // step of 2.
    EXPECT_EQ(word(def::remainder), 4);
    EXPECT_EQ(word(def::turn_point), c.turn_point);
    EXPECT_EQ(combat_state.at(kSlot).get(), 3u);
    EXPECT_EQ(attack_power.at(kSlot).get(), 1u);
  }
}

// A watcher in attack mode 1 goes by the seed's lowest bit, not by umod 100: 1000 takes the second
// attack, 1001 the first. The other modes tried here take the second attack with a turn point.
TEST_F(KindCPatrolTest, AWatcherChoosesBySeedBitZeroAndAttacksInPlace) {
  struct Case {
    const char* what;
    int16_t attack;
    uint32_t seed;
    Lines after_box;
  };
  const Case cases[] = {
      {"mode 1, even seed", 1, 1000, animation({13, 4, 1}, 2)},
      {"mode 1, odd seed", 1, 1001, animation({12, 3, 1}, 2)},
      {"mode 5", 5, 6, Lines{"umod32"} + animation({13, 4, 1}, 2)},
      {"mode -1", -1, 6, Lines{"umod32"} + animation({13, 4, 1}, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    callees(1, c.seed);
    kit::spy(umod32_start);
    // Speed 16 would move it 2 cells, so a step taken by mistake would show in own_x.
    enemy({.movement = 1, .attack = c.attack, .speed = 16, .timer = 3});
    hero_at(100, 64);
    EXPECT_EQ(enter(kPatrol), Lines{box(2)} + c.after_box);
    EXPECT_EQ(combat_state.at(kSlot).get(), 3u);
    EXPECT_EQ(word(def::timer), 0);
    EXPECT_EQ(attack_power.at(kSlot).get(), 1u);
    // No step, whatever the mode.
    EXPECT_EQ(own_x(), 100);
    EXPECT_EQ(word(def::step), 0);
    // The turn point counts from the unmoved x: 6 umod 21 = 6, so 100 + 10 + 6 = 116.
    if (c.attack != 1) {
      EXPECT_EQ(word(def::turn_point), 100 + 10 + 6);
    }
  }
}

TEST_F(KindCPatrolTest, AWatcherOutsideItsBoxWaitsForItsAnimationThenLeaves) {
  struct Case {
    const char* what;
    int16_t attack, departure;
    bool animating;
    Lines frame;
    uint32_t state;
  };
  // A running animation holds back the departure as well as the restart: the last case has
  // departure mode 1 and still stays in state 2.
  const Case cases[] = {
      {"no attack mode: no box test, a restart", 0, 0, false, {restart()}, 2},
      {"no attack mode, animating", 0, 0, true, {}, 2},
      {"no attack mode, departing", 0, 2, false, animation({14, 5, 1}, 2), 4},
      {"hero outside the box", 1, 0, false, {box(2), restart()}, 2},
      {"hero outside the box, animating", 1, 1, true, {box(2)}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    callees(0);
    enemy({.movement = 1, .attack = c.attack, .departure = c.departure, .animating = c.animating});
    combat_state.at(kSlot).set(2);
    hero_at(100, 64);
    // In every frame alike.
    for (int f = 0; f < 3; ++f) {
      EXPECT_EQ(enter(kPatrol), c.frame) << "frame " << f;
      if (!c.animating) animation_ends();
    }
    EXPECT_EQ(combat_state.at(kSlot).get(), c.state);
    EXPECT_EQ(attack_power.at(kSlot).get(), 0u);
  }
}

TEST_F(KindCPatrolTest, ANonPositiveMovementModeOnlyReactsToTheProtection) {
  for (int16_t movement : {0, -3}) {
    SCOPED_TRACE(testing::Message() << "movement mode " << movement);
    kit::reset();
    // The box would answer 1, so the empty first frame shows that the box is not even asked.
    callees(1);
    enemy({.movement = movement});
    hero_at(100, 64);
    EXPECT_EQ(enter(kPatrol), Lines{});
    protection_flag.set(1);
    EXPECT_EQ(enter(kPatrol), Lines{restart()});
  }
}

TEST_F(KindCPatrolTest, TheProtectionReactionComesFirstAndTheFrameGoesOn) {
  struct Case {
    const char* what;
    int16_t departure;
    Lines reaction;
    uint32_t state;
  };
  const Case cases[] = {
      {"without a departure: the restart", 0, {restart()}, 2},
      {"with a departure: state 4", 3, animation({14, 5, 1}, 2), 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    // The real box test, which answers 0 while the protection lasts although the hero stands
    // in the box.
    callees(0, 0, true);
    // The reaction does not wait for the running animation, unlike a watcher's leaving.
    enemy({.departure = c.departure, .animating = true});
    combat_state.at(kSlot).set(2);
    hero_at(100, 64);
    protection_flag.set(1);
    EXPECT_EQ(enter(kPatrol), c.reaction + Lines{box(2)});
    EXPECT_EQ(kit::calls_to(check_combat_box_start).at(0).d0, 0u);
    // State 4, once set by the reaction, neither stops the rest of the patrol frame nor is undone
    // by it.
    EXPECT_EQ(combat_state.at(kSlot).get(), c.state);
    // The patrol went on: the step taken, no engagement.
    EXPECT_EQ(own_x(), 101);
    EXPECT_EQ(attack_power.at(kSlot).get(), 0u);
  }
}

}  // namespace
