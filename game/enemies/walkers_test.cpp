/*
 * Places a walking enemy of move type 1 or 3 on a small map, runs the movement routines on it and
 * checks where it steps, turns, falls and aims. Tests build the map first, then the walker and,
 * for type 3, its alternate macro, and then call a routine through step() or kit::call. Inputs and
 * results all live in the global slot tables and records, which the short helpers at the top read
 * afresh. Loops that need a clean start for each case call kit::reset() and set everything up
 * again. Random draws are either fixed beforehand or predicted by running the generator from the
 * same seed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/enemies/random_test_util.h"
#include "game/testkit/kit.h"
#include "game/testkit/slot_world.h"

namespace {
using WalkersTest = kit::Test;
namespace spr = sprite_record;
namespace walk = sprite_record::move_1_3;

constexpr uint32_t kSlot = 7;
constexpr int32_t kGround = 4;  // the walkers' row on the standard map

// The record address is looked up on every call, so the helper stays right after kit::reset() and
// a new placement.
Record sprite(uint32_t slot = kSlot) { return {sprite_records.at(slot).get()}; }
Record position(uint32_t slot = kSlot) { return {position_records.at(slot).get()}; }
int32_t x() { return position().get(position_record::x); }
int32_t y() { return position().get(position_record::y); }
// In the cases below the image column is the walker's column less 8 when it faces right and less 9
// when it faces left: column 20 gives 12 or 11. The image row is its row less 14.
int32_t image_x() { return int32_t(slot_x.at(kSlot).get()); }
int32_t image_y() { return int32_t(slot_y.at(kSlot).get()); }

// Eight rows 40 columns wide: open to row 3, ground from row 4; `edit` changes it.
void ground_map(const std::function<void(std::vector<std::string>&)>& edit = {}) {
  // The edit runs after the default rows are filled in and before the map is built. It must leave
  // at least eight rows, since rows 0 to 7 are indexed afterwards.
  std::vector<std::string> rows(8, std::string(40, '.'));
  for (int r = kGround; r < 8; ++r) rows[size_t(r)] = std::string(40, '=');
  if (edit) edit(rows);
  world::map({rows[0], rows[1], rows[2], rows[3], rows[4], rows[5], rows[6], rows[7]});
}
// Facing 2 is right and 6 is left. The bounds, target and chance are signed words; with the
// default chance of 0 a turn aims at the bound itself.
struct Walker {
  uint8_t move_type = 1;
  int32_t x = 20, y = kGround, facing = 2;
  int16_t left = 10, right = 30, target = 30, chance = 0;
};
// Gives the slot two action records, code 2 at index 0 for walking left and code 3 at index 1 for
// walking right. The last argument starts the slot on the one that matches its facing, so a later
// change of action() shows a turn.
void walker(const Walker& w) {
  world::sprite_set(0, 7);
  world::place_enemy(kSlot, {.move_type = w.move_type, .x = w.x, .y = w.y, .facing = w.facing});
  world::enemy_actions(kSlot, {2, world::sequence(0, {0, 1, 2, 999})}, {3, world::sequence(1, {3, 4, 5, 999})},
                       w.facing == 6 ? 0 : 1);
  sprite().set(walk::walk_left_x, uint32_t(w.left));
  sprite().set(walk::walk_right_x, uint32_t(w.right));
  sprite().set(walk::walk_target_x, uint32_t(w.target));
  sprite().set(walk::turn_chance, uint32_t(w.chance));
}
// Type 3's alternate macro: macro 1, one image, by the chance given.
void alternate(uint8_t chance) {
  world::macros({{0x0011, 0xFFFF}});
  sprite().set(walk::alt_macro_number, 1);
  sprite().set(walk::alt_repeat, 1);
  sprite().set(walk::alt_chance, chance);
  sprite().set(walk::alt_direction, 10);
  sprite().set(walk::alt_delay, 1);
}
// Returns the routine's own result: 0 when the walker is left to its normal walk, 1 when type 3
// has taken up its alternate macro.
uint32_t step(uint32_t parity = 1) { return kit::call(move_types_1_and_3_start, {kSlot, parity}); }
int32_t target() { return sprite().get(walk::walk_target_x); }
uint32_t action() { return slot_action_index.at(kSlot).get(); }

// Both bounds are column 20, so there is nowhere to go, even though the target of 25 lies
// elsewhere.
TEST_F(WalkersTest, NoRoomToWalk) {
  const struct {
    const char* what;
    uint8_t move_type, alt_chance;
    uint32_t result;
  } cases[] = {
      {"type 1 never moves", 1, 10, 0},
      {"type 3 asks for its macro on every step", 3, 10, 1},
      {"type 3 by a chance of 0", 3, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    ground_map();
    walker({.move_type = c.move_type, .x = 20, .left = 20, .right = 20, .target = 25});
    alternate(c.alt_chance);
    for (int i = 0; i < 3; ++i) {
      // Cleared before each step, so an alternate started by the previous step does not carry over
      // into this one.
      sprite().set(spr::alternate_active, 0);
      EXPECT_EQ(step(0), c.result);
      EXPECT_EQ(x(), 20);
      if (c.result == 0) {
        // A walker that does step leaves image_changed at 0 for parity 0, as
        // ParityDecidesTheImageStep shows; one with no room gets 1 all the same.
        EXPECT_EQ(sprite().get(spr::image_changed), 1u) << "parity is not applied";
      }
    }
  }
}

// The turn and the first step back share one call: from 30 the walker ends at 29, with its image
// at 29 - 9 = 20.
TEST_F(WalkersTest, TurnsAtTheTurningPointAndStepsInTheSameCall) {
  ground_map();
  walker({.x = 30, .facing = 2, .left = 10, .right = 30, .target = 30});
  EXPECT_EQ(step(), 0u);
  EXPECT_EQ(sprite().get(spr::facing), 6);
  EXPECT_EQ(action(), 0u);
  EXPECT_EQ(target(), 10);
  EXPECT_EQ(x(), 29);
  EXPECT_EQ(image_x(), 20);
  // It walks on to the far bound and turns there.
  for (int i = 0; i < 19; ++i) step();
  // Nineteen steps lead from 29 to 10. Arriving does not turn it; the next call does, and steps to
  // 11, where the image is at 11 - 8 = 3.
  EXPECT_EQ(x(), 10);
  EXPECT_EQ(step(), 0u);
  EXPECT_EQ(sprite().get(spr::facing), 2);
  EXPECT_EQ(action(), 1u);
  EXPECT_EQ(target(), 30);
  EXPECT_EQ(x(), 11);
  EXPECT_EQ(image_x(), 3);
}

TEST_F(WalkersTest, ATurnAtTheRightBoundWithAChanceDrawsTowardsTheLeftBound) {
  // Facing right at its right bound, the walker is not at its left bound: it draws. d = 20,
  // q = 20 * 100 / 50 = 40, and a draw of 47 leaves 7: the turning point is column 17.
  ground_map();
  walker({.x = 30, .facing = 2, .left = 10, .right = 30, .target = 30, .chance = 50});
  random_test::next_random(47);
  EXPECT_EQ(step(), 0u);
  EXPECT_EQ(sprite().get(spr::facing), 6);
  EXPECT_EQ(target(), 17);
  EXPECT_EQ(x(), 29) << "it steps in the same call";
}

TEST_F(WalkersTest, ATurnOntoTheBoundStopsThere) {
  // Facing left at the right bound itself: the new turning point is where it stands.
  ground_map();
  // Turning right makes the right bound the new goal, at distance 0, so nothing is left to draw or
  // to walk in this call.
  walker({.x = 30, .facing = 6, .left = 10, .right = 30, .target = 30, .chance = 50});
  EXPECT_EQ(step(), 0u);
  EXPECT_EQ(sprite().get(spr::facing), 2);
  EXPECT_EQ(target(), 30);
  EXPECT_EQ(x(), 30);
  EXPECT_EQ(sprite().get(spr::image_changed), 0u);
  EXPECT_EQ(step(), 0u);  // and the next step turns it once more
  // Only the facing is checked here, because this turn heads for the left bound and its target
  // depends on a draw that the test does not fix.
  EXPECT_EQ(sprite().get(spr::facing), 6);
}

// The turn is made first and the alternate then replaces the step, so the facing changes while the
// column stays at 30.
TEST_F(WalkersTest, TypeThreeTakesItsChanceWithTheOldFacing) {
  ground_map();
  walker({.move_type = 3, .x = 30, .facing = 2, .left = 10, .right = 30, .target = 30});
  alternate(10);
  EXPECT_EQ(step(), 1u);
  EXPECT_EQ(sprite().get(spr::facing), 6);
  EXPECT_EQ(x(), 30) << "no step of its own";
  EXPECT_EQ(alt_image_offset.at(kSlot).get(), 0u) << "the facing from before the turn";
  EXPECT_EQ(slot_image_index.at(kSlot).get(), 0x11u);
}

TEST_F(WalkersTest, AWallTurnsItAndKeepsTheTarget) {
  // The wall fills column 21 in the walker's own row and the one above it.
  ground_map([](std::vector<std::string>& rows) { rows[kGround - 1][21] = '#'; rows[kGround][21] = '#'; });
  walker({.x = 20, .facing = 2, .target = 30});
  EXPECT_EQ(step(), 0u);
  EXPECT_EQ(x(), 20);
  EXPECT_EQ(sprite().get(spr::facing), 6);
  EXPECT_EQ(image_x(), 11);
  EXPECT_EQ(action(), 0u);
  // The target is now behind the walker, yet the next call goes on to the left, to column 19.
  EXPECT_EQ(target(), 30);
  EXPECT_EQ(sprite().get(spr::image_changed), 0u);
  step();
  EXPECT_EQ(x(), 19);
}

// One call moves the walker a column to the right and all the way down. With the floor in row 6,
// rows 4 and 5 are open from column 21 on, and y goes from 4 to 6.
TEST_F(WalkersTest, ADropStepsDownAndFalls) {
  const struct {
    const char* what;
    int floor_row;  // below the ledge; 8: none
    int32_t want_y;
    char top = '=';  // the floor's first row; floor below it
  } cases[] = {
      {"onto a floor", 6, 6},
      {"to the last row", 8, 7},
      {"onto a climbable 25", 6, 6, '|'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    ground_map([&](std::vector<std::string>& rows) {
      for (int r = kGround; r < 8; ++r)
        for (int col = 21; col < 40; ++col)
          rows[size_t(r)][size_t(col)] = r < c.floor_row ? '.' : r == c.floor_row ? c.top : '=';
    });
    walker({.x = 20, .facing = 2, .target = 30});
    EXPECT_EQ(step(), 0u);
    EXPECT_EQ(x(), 21);
    EXPECT_EQ(y(), c.want_y);
    EXPECT_EQ(image_y(), c.want_y - 14);
    EXPECT_EQ(sprite().get(spr::facing), 2);
  }
}

TEST_F(WalkersTest, AStepBelowTheLastRowIsUndone) {
  // The map reads as wall below its last row, so the step comes from a probe of the test's
  // own: a walker that stepped right and one row down past row 7.
  ground_map();
  walker({.x = 21, .y = 8, .facing = 2, .target = 30});
  const Record m{motion_records.at(kSlot).get()};
  // The motion record is zeroed so that finish_move works from its arguments and not from leftover
  // motion.
  for (uint32_t i = 0; i < motion_record::size; ++i) write8(m.address + i, 0);
  kit::call(finish_move_start, {6, 9, 2, uint32_t(-1), kSlot});
  EXPECT_EQ(x(), 20);
  EXPECT_EQ(y(), 7);
  EXPECT_EQ(image_x(), 12);
  // This is 7 - 14 = -7: the image goes back together with the position, while facing and action
  // stay as they were.
  EXPECT_EQ(image_y(), 8 - 14 - 1);
  EXPECT_EQ(sprite().get(spr::facing), 2);
  EXPECT_EQ(action(), 1u);
}

TEST_F(WalkersTest, ParityDecidesTheImageStep) {
  // 0x100 has a clear low byte and still counts as set, so the whole long is tested and not just
  // its low bit or byte.
  for (uint32_t parity : {0u, 1u, 0x100u}) {
    SCOPED_TRACE(parity);
    kit::reset();
    ground_map();
    walker({.x = 20, .facing = 6, .target = 10});
    step(parity);
    EXPECT_EQ(x(), 19);
    EXPECT_EQ(sprite().get(spr::image_changed), parity == 0 ? 0u : 1u);
  }
}

// A target to the left needs facing left; one to the right, or in the walker's own column, needs
// facing right. The comparison is signed: 0xFFFFFFFE is -2 and turns the walker left, where an
// unsigned reading would leave it facing right.
TEST_F(WalkersTest, SetWalkerTurnsOnlyAWalkerFacingAway) {
  const struct {
    const char* what;
    int32_t facing;
    uint32_t target;
    int32_t facing_after;
    uint32_t action_after;
    int32_t image_x_after;
    int32_t stored;
  } cases[] = {
      {"facing right, target left", 2, 12, 6, 0, 11, 12},
      {"facing right, target right", 2, 25, 2, 1, 12, 25},
      {"facing left, target here", 6, 20, 2, 1, 12, 20},
      {"facing left, target left", 6, 5, 6, 0, 11, 5},
      {"a far target keeps its low word", 2, 0x10019, 2, 1, 12, 0x19},
      {"a negative target", 2, 0xFFFFFFFE, 6, 0, 11, -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    ground_map();
    walker({.x = 20, .facing = c.facing, .target = 30});
    kit::call(set_walker_start, {kSlot, c.target});
    EXPECT_EQ(sprite().get(spr::facing), c.facing_after);
    EXPECT_EQ(action(), c.action_after);
    EXPECT_EQ(image_x(), c.image_x_after);
    EXPECT_EQ(target(), c.stored);
  }
}

TEST_F(WalkersTest, GoFindActionSearchesTheSlotsOwnRecords) {
  ground_map();
  walker({});
  // The next slot's first record holds code 5: out of this slot's reach.
  world::enemy_actions(kSlot + 1, {5, 0}, {6, 0});
  // The order matters, as each search starts from the action the last one left. Code 5 comes after
  // 3, so an index still at 1 shows that a failed search changes nothing. 0x103 must not match
  // code 3 by its low byte.
  for (const auto& [code, want] : {std::pair{2u, 0u}, {3u, 1u}, {5u, 1u}, {2u, 0u}, {0u, 0u}, {0x103u, 0u}}) {
    SCOPED_TRACE(code);
    kit::call(go_find_action_start, {kSlot, code});
    EXPECT_EQ(action(), want);
  }
}

// Distance 0 marks the cases that must give the bound, and also keeps the expected value from
// dividing by a chance of 0. At column 11 with chance 500 the quotient 1 * 100 / 500 is 0, so no
// remainder can be taken.
TEST_F(WalkersTest, GetRandomBoundDrawsWithinTheDistance) {
  const struct {
    const char* what;
    int32_t x, direction;
    int16_t chance;
    int32_t distance;  // 0: always the bound
  } cases[] = {
      {"left, chance 0", 20, 6, 0, 0},
      {"right, chance 0", 20, 2, 0, 0},
      {"left, chance 100", 20, 6, 100, 10},
      {"right, chance 100", 24, 2, 100, 6},
      {"left, chance 30", 20, 6, 30, 10},
      {"a chance above 100 times the distance: the bound", 11, 6, 500, 0},
      {"beyond the bound: the bound", 5, 6, 100, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (uint32_t seed = 0; seed < 65536; seed += 4099) {
      SCOPED_TRACE(seed);
      kit::reset();
      ground_map();
      walker({.x = c.x, .facing = c.direction, .left = 10, .right = 30, .chance = c.chance});
      // The generator is run once to learn the draw, then the seed is put back so that the routine
      // under test draws the same number.
      random_seed.set(seed);
      const int32_t n = int32_t(kit::call(randomize_start));
      random_seed.set(seed);
      kit::call(get_random_bound_start, {kSlot, uint32_t(c.direction)});
      int32_t r = 0;
      if (c.distance != 0) {
        // With distance 10 and chance 30 the divisor is 1000 / 30 = 33: remainders 0 to 9 move the
        // target off the bound by that much, and 10 to 32 fall back to it.
        r = n % (c.distance * 100 / c.chance);
        if (r >= c.distance) r = 0;
      }
      EXPECT_EQ(target(), c.direction == 6 ? 10 + r : 30 - r);
    }
  }
}

// From column 20 the divisor is 20, so a draw of 30 leaves 10 and gives the bound. From column 24
// it is 12, and 16383 leaves 3, giving column 27.
TEST_F(WalkersTest, GetRandomBoundAtTheExactEdgesOfTheDraw) {
  // A chance of 50 makes q twice the distance: a remainder of d - 1 is the last column short
  // of the walker, a remainder of exactly d is the bound.
  const struct {
    const char* what;
    int32_t x, direction;
    uint32_t draw;
    int32_t want;
  } cases[] = {
      {"left, remainder 0", 20, 6, 40, 10},      {"left, remainder d - 1", 20, 6, 9, 19},
      {"left, remainder d", 20, 6, 10, 10},      {"left, remainder d after a wrap", 20, 6, 30, 10},
      {"left, remainder d + 1", 20, 6, 31, 10},  {"right, remainder d - 1", 24, 2, 5, 25},
      {"right, remainder d", 24, 2, 6, 30},      {"right, the largest draw", 24, 2, 16383, 30 - 16383 % 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    ground_map();
    walker({.x = c.x, .facing = c.direction, .left = 10, .right = 30, .chance = 50});
    random_test::next_random(c.draw);
    kit::call(get_random_bound_start, {kSlot, uint32_t(c.direction)});
    EXPECT_EQ(target(), c.want);
  }
}

TEST_F(WalkersTest, StepsAndFallsReplay) {
  kit::replay([] {
    ground_map([](std::vector<std::string>& rows) {
      for (int r = kGround; r < 7; ++r)
        for (int col = 25; col < 40; ++col) rows[size_t(r)][size_t(col)] = '.';
      rows[kGround - 1][12] = '#';
      rows[kGround][12] = '#';
    });
    // The bounds 8 and 35 take in both the wall at column 12 and the drop that starts at column
    // 25, whose floor is row 7.
    walker({.move_type = 3, .x = 20, .facing = 6, .left = 8, .right = 35, .target = 14, .chance = 40});
    alternate(3);
    for (uint32_t i = 0; i < 60; ++i) {
      sprite().set(spr::alternate_active, 0);
      kit::call(move_types_1_and_3_start, {kSlot, i & 1});
    }
    // Neither of the slot's records has code 9, so the replay also covers a search that finds
    // nothing.
    kit::call(go_find_action_start, {kSlot, 9});
  });
}

}  // namespace
