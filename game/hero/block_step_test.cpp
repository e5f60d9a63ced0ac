/*
 * Checks what a single block step does to a slot's position, its moved and image_changed fields
 * and its wall flag. The table test builds a small map in which just the column stepped into
 * varies, runs move_1_block_start and compares the slot with its spot before the call. Another
 * test watches the probes a step makes. Two more drive check_map_while_walking_start, where
 * walk_step_toggle is the state carried from one hero step to the next. Each setup lays the map
 * first, then places the slot, and reads the results straight from the records.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/hero/hero_test_util.h"

namespace {
using namespace hero_test;

using BlockStepTest = kit::Test;

// Differs from the 0 and 1 that the table expects in a written field, so a 9 read back means the
// step left that field alone.
constexpr uint32_t kUntouched = 9;  // moved and image_changed before the step
constexpr int32_t kStartX = 2, kStartY = 4;

// A map five columns wide: level ground under the slot's row (rows 4 and 5) everywhere but
// in the column stepped into, which holds `ahead` from row 0 down to row 5.
void map_with_column(int32_t column, const std::string& ahead) {
  std::string rows[6];
  for (int y = 0; y < 6; ++y) {
    rows[y] = y < 4 ? "....." : "=====";
    // `ahead` is read at indexes 0 to 5, so it needs six characters; the escaped backslash in the
    // table counts as one. `column` must lie in 0 to 4, and the callers here pass 1 or 3.
    rows[y][size_t(column)] = ahead[size_t(y)];
  }
  world::map({rows[0], rows[1], rows[2], rows[3], rows[4], rows[5]});
}

// One step and what it should leave behind. want_dx and want_dy count from the starting spot, with
// up negative: ".=====" has ground in rows 1 to 3 above the starting row 4, so the slot ends at
// row 1 and want_dy is -3.
struct StepCase {
  const char* what;
  const char* ahead;  // rows 0-5 of the column stepped into
  uint32_t slot;
  int32_t dx;
  // Passed as the third argument. With 1 a step over open air is refused; with 0 the slot goes
  // down and across.
  uint32_t keep;
  // Decides the cases with a 53 below and keep 1: an enemy of type 5 crosses, one of type 1 stays
  // put.
  uint32_t move_type;
  int32_t want_dx, want_dy;
  // image_changed is cleared in just the cases where wall_flag is 1. A step refused at an edge
  // sets moved to 0 but leaves image_changed at 9, and sinking a row into a 37 or 86 still gives
  // moved 0.
  uint32_t moved, image_changed;  // kUntouched: as they were
  uint32_t wall_flag;             // block_37_57_86 as the step leaves it
};

TEST_F(BlockStepTest, OneStepOverTheGroundAhead) {
  const uint32_t H = 0, E = kEnemy;
  const StepCase cases[] = {
      {"flat ground", "....==", H, 1, 0, 0, 1, 0, 1, kUntouched, 0},
      {"flat ground to the left", "....==", H, -1, 0, 0, -1, 0, 1, kUntouched, 0},
      {"an enemy on flat ground", "....==", E, 1, 1, 1, 1, 0, 1, kUntouched, 0},
      {"a column ahead is level ground", "....H=", H, 1, 0, 0, 1, 0, 1, kUntouched, 0},
      {"a 25 ahead is level ground", "....|.", H, 1, 0, 0, 1, 0, 1, kUntouched, 0},
      {"a 25 ahead is level ground for an enemy", "....||", E, -1, 1, 1, -1, 0, 1, kUntouched, 0},
      {"a three-high stair", ".=====", H, 1, 0, 0, 1, -3, 1, kUntouched, 0},
      {"a three-high stair under a wall", "#=====", H, 1, 0, 0, 1, -3, 1, kUntouched, 0},
      {"an enemy's stair", ".=====", E, -1, 1, 1, -1, -3, 1, kUntouched, 0},
      {"a stair up to row 0 ends there", "======", H, 1, 0, 0, 1, -4, 1, kUntouched, 0},
      {"code 3 is the hero's stair", "..__==", H, 1, 0, 0, 1, -2, 1, kUntouched, 0},
      {"code 3 is nothing to an enemy", "..__==", E, 1, 0, 1, 1, 0, 1, kUntouched, 0},
      {"a 14 rises one row, whatever lies above it", "..nn==", H, 1, 0, 0, 1, -1, 1, kUntouched, 0},
      {"a 31 rises one row", "..tt==", H, 1, 0, 0, 1, -1, 1, kUntouched, 0},
      {"an 8 rises one row", "...8==", E, 1, 1, 1, 1, -1, 1, kUntouched, 0},
      {"a 5 rises one row", "..55==", H, -1, 0, 0, -1, -1, 1, kUntouched, 0},
      {"an 82 rises one row", "...R==", H, -1, 0, 0, -1, -1, 1, kUntouched, 0},
      {"a 12 rises one row for an enemy", "..EE==", E, 1, 1, 1, 1, -1, 1, kUntouched, 0},
      {"a wall one row up", "...#==", H, 1, 0, 0, 0, 0, 0, 0, 1},
      {"a wall at the row", "....#=", H, 1, 0, 0, 0, 0, 0, 0, 1},
      {"an enemy at a wall", "....#=", E, 1, 1, 1, 0, 0, 0, 0, 1},
      {"open below, keep 0: down and across", "......", H, 1, 0, 0, 1, 1, 1, kUntouched, 0},
      {"open below, keep 1: no step over the edge", "......", E, 1, 1, 1, 0, 0, 0, kUntouched, 0},
      {"a floor one row down, keep 1", ".....=", E, 1, 1, 1, 1, 1, 1, kUntouched, 0},
      {"37 below: sinks into it", "...../", H, 1, 0, 0, 0, 1, 0, 0, 1},
      {"86 below: sinks into it, keep 1 too", ".....\\", E, 1, 1, 1, 0, 1, 0, 0, 1},
      {"a wall below", ".....#", H, 1, 0, 0, 0, 0, 0, 0, 1},
      {"53 below, keep 1, a rider", ".....a", E, 1, 1, 5, 1, 1, 1, kUntouched, 0},
      {"53 below, keep 1, a walker", ".....a", E, 1, 1, 1, 0, 0, 0, kUntouched, 0},
      {"93 below, keep 1, a rider", ".....b", E, 1, 1, 5, 1, 1, 1, kUntouched, 0},
      {"93 below, keep 0, a walker", ".....b", E, 1, 0, 1, 1, 1, 1, kUntouched, 0},
      {"a door below, keep 0", ".....D", H, 1, 0, 0, 1, 1, 1, kUntouched, 0},
      {"a door below, keep 1", ".....D", E, 1, 1, 1, 1, 1, 1, kUntouched, 0},
      {"20 below, keep 1", ".....c", E, 1, 1, 1, 1, 1, 1, kUntouched, 0},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one test body, so each begins with a reset, ahead of the map and the fields
    // it sets up.
    kit::reset();
    // dx 1 puts the column at x 3 and dx -1 at x 1, so one string can serve a step to either side.
    map_with_column(kStartX + c.dx, c.ahead);
    place(c.slot, kStartX, kStartY);
    spr(c.slot).set(sprite_record::moved, kUntouched);
    spr(c.slot).set(sprite_record::image_changed, kUntouched);
    spr(c.slot).set(sprite_record::move_type, c.move_type);
    const Spot before = spot(c.slot);
    // A dx of -1 travels as the unsigned value 0xFFFFFFFF.
    kit::call(move_1_block_start, {c.slot, uint32_t(c.dx), c.keep});
    EXPECT_EQ(spot(c.slot), moved_by(before, c.want_dx, c.want_dy));
    EXPECT_EQ(spr(c.slot).get(sprite_record::moved), c.moved);
    EXPECT_EQ(spr(c.slot).get(sprite_record::image_changed), c.image_changed);
    EXPECT_EQ(probe(c.slot).get(motion_record::block_37_57_86), c.wall_flag);
  }
}

// Every probe goes into the stepping slot's own record, and the other slot is left alone.
TEST_F(BlockStepTest, AnEnemysStepLeavesTheHeroAlone) {
  map_with_column(kStartX + 1, ".=====");
  place(kEnemy, kStartX, kStartY);
  // Both slots stand on the same spot, so a step that moved slot 0 instead of the enemy would show
  // up against `hero`.
  place(0, kStartX, kStartY);
  const Spot hero = spot(0);
  kit::spy(get_sprite_block_start).args(3);
  kit::call(move_1_block_start, {kEnemy, 1, 0});
  EXPECT_EQ(spot(0), hero);
  // Three rises and the probe above the stair's top, each at the column ahead.
  const auto probes = kit::calls_to(get_sprite_block_start);
  ASSERT_EQ(probes.size(), 4u);
  for (size_t i = 0; i < probes.size(); ++i) {
    EXPECT_EQ(probes[i].args[0], uint32_t(kStartX + 1));
    // The rows run 3, 2, 1, 0 as i goes from 0 to 3: the first probe is already one row above the
    // start, and row 0 is the open cell that ends the stair.
    EXPECT_EQ(probes[i].args[1], uint32_t(kStartY - 1 - int32_t(i)));
    EXPECT_EQ(probes[i].args[2], motion_records.at(kEnemy).get());
  }
}

TEST_F(BlockStepTest, TheWalkingImageStepsOnEverySecondFreeStep) {
  // The wall is at column 4 of row 1, one row above the hero's row 2, so the hero can go from
  // column 2 to 3 but not on to 4.
  world::map({"........",
       "....#...",
       "========"});
  place(0, 2, 2);
  walk_step_toggle.set(0);
  struct {
    int32_t dx;
    // On a free step image_changed matches the toggle from before the step and d0 the toggle after
    // it. On the refused step d0 is 0 although the toggle stays 1.
    uint32_t image_changed, toggle, d0;
  } steps[] = {{1, 0, 1, 1}, {-1, 1, 0, 0}, {1, 0, 1, 1}, {1, 0, 1, 0}, {-1, 1, 0, 0}};
  // The fourth step meets the wall: refused, image_changed cleared, the toggle kept.
  for (const auto& s : steps) {
    const uint32_t d0 = kit::call(check_map_while_walking_start, {uint32_t(s.dx)});
    EXPECT_EQ(spr(0).get(sprite_record::image_changed), s.image_changed);
    EXPECT_EQ(walk_step_toggle.get(), s.toggle);
    EXPECT_EQ(d0, s.d0);
  }
  // The columns visited are 3, 2, 3, 3 and 2; the refused step adds nothing.
  EXPECT_EQ(spot(0).x, 2);
}

TEST_F(BlockStepTest, FourFreeStepsAlternateTheImage) {
  world::map({"........", "========"});
  place(0, 1, 1);
  walk_step_toggle.set(0);
  std::vector<uint32_t> seen;
  for (int i = 0; i < 4; ++i) {
    kit::call(check_map_while_walking_start, {1});
    seen.push_back(spr(0).get(sprite_record::image_changed));
  }
  // With the toggle starting at 0, the first and third steps give 0 and the second and fourth give
  // 1.
  EXPECT_EQ(seen, (std::vector<uint32_t>{0, 1, 0, 1}));
  EXPECT_EQ(spot(0).x, 5);
}

TEST_F(BlockStepTest, TheStairClimbReplays) {
  // The map and the hero are set inside the lambda, so the replayed body carries its own starting
  // state. The column is the table's stair under a wall, which rises three rows.
  kit::replay([] {
    map_with_column(kStartX + 1, "#=====");
    place(0, kStartX, kStartY);
    kit::call(move_1_block_start, {0, 1, 0});
  });
}

}  // namespace
