/*
 * Runs the rise and the descent of a jump one frame at a time on small maps and checks where the
 * hero ends up and which flags, phase and counter values change. A test opens the world first,
 * because that lays the map and starts the hero, then adds blocks, sets the rows per phase and the
 * jump flags, and only then calls a frame. All of this lives in global records, so each frame
 * picks up what the one before it left. The rise advances its phase itself, while the descent
 * leaves the phase to its caller.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/hero/hero_test_util.h"

namespace {
using namespace hero_test;
using JumpTest = kit::Test;

// Floor and stair are the same code 1, and the place decides between them: one row up in the
// column ahead it is climbed, at the hero's own row or below it is landed on. The slopes depend on
// direction too: 37 catches a hero going right and 86 one going left, and the other way round each
// is a wall.
constexpr uint8_t kOpen = 0, kFloor = 1, kStair = 1, kWall = 57, kSlopeLeft = 37, kSlopeRight = 86, kColumnA = 48,
                  kColumnB = 25, kHalt = 82, kDoor = 77, kStepUp = 14;
constexpr int32_t kWidth = 40, kHeight = 24;

// The hero rising as the upward chooser leaves it: phase 0, the stick's direction held.
void rising(uint32_t jump_direction) {
  hero().set(sprite_record::jumping_up, 1);
  hero().set(sprite_record::jumping_down, 0);
  hero().set(sprite_record::jump_phase, 0);
  stick().set(stick_record_fields::jump_direction, jump_direction);
  // Left at 0 on purpose: jump_up copies jump_direction over it before it chooses the sideways
  // part, so a sideways move shows that the copy was made.
  stick().set(stick_record_fields::direction, 0);
}
void jump_frame() { kit::call(jump_up_start, {stick().address}); }
// One descent frame as the hero's motion code runs it: the step, then the phase counted down,
// the descent over at -1.
void descent_frame(int32_t dx) {
  kit::call(check_map_while_jump_descent_start, {uint32_t(dx)});
  // A frame that lands or is caught keeps its phase, so the countdown is skipped.
  if (!hero().get(sprite_record::jumping_down)) return;
  // The phase runs backwards through the table of rows: with 3, 2, 1, 1 the frames of phases 3, 2,
  // 1 and 0 fall 1, 1, 2 and 3 rows.
  hero().set(sprite_record::jump_phase, uint32_t(hero().get(sprite_record::jump_phase) - 1));
  if (hero().get(sprite_record::jump_phase) == -1) hero().set(sprite_record::jumping_down, 0);
}

TEST_F(JumpTest, AnOpenJumpRisesAndFallsByTheRowsOfEachPhase) {
  // Floor under the start row; the hero lands back on it seven rows after the peak.
  open_world(kWidth, kHeight, {}, 5, 12);
  // The floor is in row 12, the row the hero starts in, because a landed hero's y is the row of
  // the floor block itself.
  for (int32_t x = 0; x < kWidth; ++x) world::set_block(x, 12, kFloor);
  world::jump_rows({3, 2, 1, 1});
  // Up and to the right on open ground: the chooser starts the jump.
  stick().set(stick_record_fields::direction, 1);
  kit::call(check_which_upward_motion_start, {stick().address});
  ASSERT_EQ(hero().get(sprite_record::jumping_up), 1u);
  ASSERT_EQ(stick().get(stick_record_fields::jump_direction), 1);
  struct Frame {
    int32_t x, y;
  };
  // Phases 0 and 1 move two columns, phases 2 and 3 one. From (5, 12) the first frame rises 3 rows
  // and crosses 2 columns to (7, 9). After the fourth the phase would be 4, so the rise ends and
  // the phase is set back to 3 for the descent.
  const Frame rise[] = {{7, 9}, {9, 7}, {10, 6}, {11, 5}};
  for (const Frame& f : rise) {
    SCOPED_TRACE(f.x);
    jump_frame();
    EXPECT_EQ(spot(0), spot_at(f.x, f.y, 2));
    EXPECT_EQ(action(), 5u);
    EXPECT_EQ(hero().get(sprite_record::facing), 2);
    EXPECT_EQ(stick().get(stick_record_fields::direction), 1);
  }
  EXPECT_EQ(hero().get(sprite_record::jumping_up), 0u);
  EXPECT_EQ(hero().get(sprite_record::jumping_down), 1u);
  EXPECT_EQ(hero().get(sprite_record::jump_phase), 3);
  EXPECT_EQ(slot_frame_counter.at(0).get(), 1u);
  // The fall mirrors the rise, one column a frame; the phase 0 frame lands on the floor.
  const Frame fall[] = {{12, 6}, {13, 7}, {14, 9}, {15, 12}};
  for (const Frame& f : fall) {
    SCOPED_TRACE(f.x);
    descent_frame(1);
    EXPECT_EQ(spot(0), spot_at(f.x, f.y, 2));
  }
  EXPECT_EQ(hero().get(sprite_record::jumping_down), 0u);
}

TEST_F(JumpTest, TheRiseEndsAtAWallOverheadOrBesideAndOnASlopeWithoutADescent) {
  struct Case {
    const char* what;
    std::vector<Block> blocks;  // around the hero at (10, 12)
    uint32_t direction;
    int32_t to_x, to_y;          // the image placed by the facing below
    // An ordinary column step turns the hero, the step onto a slope does not. Going left with 86
    // in column 9 it keeps facing 2; with 86 in column 8 the first step has already turned it to
    // 6.
    int32_t facing;
    // Both 0 means a slope ended the jump without a descent; 0 and 1 means a wall ended the rise
    // and the fall comes next.
    uint32_t up, down;
  };
  const Case cases[] = {
      {"wall two rows up: one row", {{10, 10, kWall}}, 2, 10, 11, 2, 0, 1},
      {"wall beside after the rise", {{11, 9, kWall}}, 2, 10, 9, 2, 0, 1},
      {"wall beside on the left", {{9, 9, kWall}}, 7, 10, 9, 2, 0, 1},
      {"37 beside going right: onto it", {{11, 9, kSlopeLeft}}, 1, 11, 9, 2, 0, 0},
      {"86 beside going left: onto it, no turn", {{9, 9, kSlopeRight}}, 6, 9, 9, 2, 0, 0},
      {"86 two columns left: a turn, then onto it", {{8, 9, kSlopeRight}}, 6, 8, 9, 6, 0, 0},
      {"86 beside going right is a wall", {{11, 9, kSlopeRight}}, 2, 10, 9, 2, 0, 1},
      {"a door beside is passed", {{11, 9, kDoor}}, 2, 12, 9, 2, 1, 0},
      {"straight up: no sideways part", {}, 8, 10, 9, 2, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    open_world(kWidth, kHeight, {}, 10, 12);
    for (const Block& b : c.blocks) world::set_block(b.x, b.y, b.code);
    world::jump_rows({3, 2, 1, 1});
    rising(c.direction);
    hero().set(sprite_record::big_jump, 1);
    // Any start value other than 1 would do, since 1 is what the end of a rise writes.
    slot_frame_counter.at(0).set(7);
    jump_frame();
    EXPECT_EQ(spot(0), spot_at(c.to_x, c.to_y, c.facing));
    EXPECT_EQ(hero().get(sprite_record::facing), c.facing);
    EXPECT_EQ(hero().get(sprite_record::jumping_up), c.up);
    EXPECT_EQ(hero().get(sprite_record::jumping_down), c.down);
    // A frame that goes on rising counts the phase; one that ended keeps it.
    EXPECT_EQ(hero().get(sprite_record::jump_phase), c.up ? 1 : 0);
    EXPECT_EQ(slot_frame_counter.at(0).get(), c.up ? 7u : 1u);
    const bool slope = !c.up && !c.down;
    EXPECT_EQ(hero().get(sprite_record::big_jump), slope ? 0u : 1u);
    // Straight up never reaches jump_up_dir, so the action stays 0. With a sideways direction
    // action 5 is chosen before the column loop, even when a wall overhead has already ended the
    // rise.
    EXPECT_EQ(action(), c.direction == 8 ? 0u : 5u);
  }
}

TEST_F(JumpTest, APhaseBelowZeroRisesAndFallsByTheFirstEntry) {
  // fall_count lies just under the table: an unguarded phase -1 would take it as the rows.
  open_world(kWidth, kHeight, {}, 10, 12);
  // The first entry differs from the others and from fall_count, so a wrong read shows in the row:
  // 2 rows lead from 12 to 10, while 4 or 5 would lead to 8 or 7.
  world::jump_rows({2, 5, 5, 5});
  fall_count.set(4);
  rising(8);
  hero().set(sprite_record::jump_phase, uint32_t(-1));
  jump_frame();
  EXPECT_EQ(spot(0), spot_at(10, 10, 2));
  EXPECT_EQ(hero().get(sprite_record::jump_phase), 0);

  hero().set(sprite_record::jumping_up, 0);
  hero().set(sprite_record::jumping_down, 1);
  hero().set(sprite_record::jump_phase, uint32_t(-1));
  kit::call(check_map_while_jump_descent_start, {0});
  EXPECT_EQ(spot(0), spot_at(10, 12, 2));
}

// One frame of the descent, from (5, 5) with the phase and dx given.
struct Descent {
  const char* what;
  // The descent probes column x + dx while the hero is still in column 5, and steps across last.
  // Blocks therefore stand in column 6 going right, 4 going left and 5 straight down.
  std::vector<Block> blocks;
  int32_t dx;
  int32_t phase;  // jump_rows 3 2 1 1: phase 0 falls 3 rows, 1 two, 2 and 3 one
  int32_t to_x, to_y;
  // A wall ahead leaves this at 1, a wall below clears it, and neither lets the hero step
  // sideways.
  uint32_t jumping_down;
  uint32_t moved;          // moved starts 0, or 1 where the case halts
  uint32_t image_changed;  // starts 1
};

TEST_F(JumpTest, EachDescentFrameFallsLandsIsCaughtOrSteps) {
  const Descent cases[] = {
      // Ahead, one row up.
      {"82 one row up: halt", {{6, 4, kHalt}}, 1, 3, 5, 5, 1, 0, 1},
      {"37 one row up going right: caught a row up", {{6, 4, kSlopeLeft}}, 1, 3, 6, 4, 0, 1, 0},
      {"86 one row up going left: caught a row up", {{4, 4, kSlopeRight}}, -1, 3, 4, 4, 0, 1, 0},
      {"wall one row up: nothing", {{6, 4, kWall}}, 1, 3, 5, 5, 1, 0, 1},
      {"a step up", {{6, 4, kStepUp}}, 1, 3, 6, 4, 0, 1, 1},
      {"a stair: climbed in the frame",
       {{6, 4, kStair}, {6, 3, kStair}, {6, 2, kStair}}, 1, 3, 6, 2, 0, 1, 1},
      {"a stair up to row 0 ends at the map's edge, no step",
       {{6, 4, kStair}, {6, 3, kStair}, {6, 2, kStair}, {6, 1, kStair}, {6, 0, kStair}}, 1, 3, 5, 0, 0, 0, 1},
      {"a stair under a wall: climbed, no step", {{6, 4, kStair}, {6, 3, kWall}}, 1, 3, 5, 4, 0, 0, 1},
      // Ahead at the hero's row.
      {"37 beside going right: caught at the row", {{6, 5, kSlopeLeft}}, 1, 3, 6, 5, 0, 1, 0},
      {"86 beside going right: a wall", {{6, 5, kSlopeRight}}, 1, 3, 5, 5, 1, 0, 1},
      {"floor beside: landed, stepped", {{6, 5, kFloor}}, 1, 3, 6, 5, 0, 1, 1},
      {"12 beside: landed", {{6, 5, 12}}, 1, 3, 6, 5, 0, 1, 1},
      {"column top beside lands", {{6, 5, kColumnA}, {6, 6, kColumnA}}, 1, 3, 6, 5, 0, 1, 1},
      {"column cell beside is fallen past",
       {{6, 4, kColumnA}, {6, 5, kColumnA}, {6, 6, kColumnA}, {6, 7, kColumnA}}, 1, 3, 6, 6, 1, 1, 1},
      {"phase 4 or more: the step only", {}, 1, 5, 6, 5, 1, 1, 1},
      {"phase 4 over open ground below", {{6, 6, kSlopeLeft}}, 1, 4, 6, 5, 1, 1, 1},
      // The fall.
      {"37 below going right: caught", {{6, 6, kSlopeLeft}}, 1, 3, 6, 6, 0, 1, 0},
      {"86 below going right: a wall, no step", {{6, 6, kSlopeRight}}, 1, 3, 5, 5, 0, 0, 1},
      {"37 below going left: a wall, no step", {{4, 6, kSlopeLeft}}, -1, 3, 5, 5, 0, 0, 1},
      {"straight down onto 37: caught", {{5, 6, kSlopeLeft}}, 0, 3, 5, 6, 0, 1, 0},
      {"straight down onto 86: caught", {{5, 6, kSlopeRight}}, 0, 3, 5, 6, 0, 1, 0},
      {"straight down in the open: moved, no column", {}, 0, 2, 5, 6, 1, 1, 1},
      {"a column's top cell lands", {{6, 6, kColumnA}, {6, 7, kColumnA}, {6, 8, kColumnA}}, 1, 3, 6, 6, 0, 1, 1},
      {"a column's middle cells are fallen through",
       {{6, 4, kColumnA}, {6, 5, kColumnA}, {6, 6, kColumnA}, {6, 7, kColumnA}, {6, 8, kColumnA}}, 1, 1, 6, 7, 1,
       1, 1},
      {"a column's bottom cell lands",
       {{6, 3, kColumnA}, {6, 4, kColumnA}, {6, 5, kColumnA}, {6, 6, kColumnA}, {6, 7, kColumnA}}, 1, 1, 6, 7, 0,
       1, 1},
      {"a 25 column's middle is fallen through, its bottom lands",
       {{6, 4, kColumnB}, {6, 5, kColumnB}, {6, 6, kColumnB}, {6, 7, kColumnB}}, 1, 0, 6, 7, 0, 1, 1},
      {"a 25 cell over a 48 lands: the codes must match",
       {{6, 4, kColumnB}, {6, 5, kColumnB}, {6, 6, kColumnB}, {6, 7, kColumnA}, {6, 8, kColumnA}}, 1, 1, 6, 6, 0,
       1, 1},
      {"a floor two rows down", {{6, 7, kFloor}}, 1, 0, 6, 7, 0, 1, 1},
      {"a door is fallen through", {{6, 6, kDoor}}, 1, 2, 6, 6, 1, 1, 1},
      {"82 below after a row: halt, the row kept", {{6, 7, kHalt}}, 1, 1, 5, 6, 1, 0, 1},
      {"a wall below after a row", {{6, 7, kWall}}, 1, 1, 5, 6, 0, 0, 1},
      // The last frame's second column.
      {"phase 0 with the way open: two columns", {}, 1, 0, 7, 8, 1, 1, 1},
      {"phase 0 going left: two columns", {}, -1, 0, 3, 8, 1, 1, 1},
      {"phase 0, a door ahead: one column", {{7, 8, kDoor}}, 1, 0, 6, 8, 1, 1, 1},
      {"phase 0, a column ahead: one column", {{7, 8, kColumnB}}, 1, 0, 6, 8, 1, 1, 1},
      {"phase 0, ground ahead one row up: one column", {{7, 7, kFloor}}, 1, 0, 6, 8, 1, 1, 1},
      {"phase 0, landed: one column", {{6, 7, kFloor}}, 1, 0, 6, 7, 0, 1, 1},
  };
  for (const Descent& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    open_world(kWidth, kHeight, {}, 5, 5);
    for (const Block& b : c.blocks) world::set_block(b.x, b.y, b.code);
    world::jump_rows({3, 2, 1, 1});
    hero().set(sprite_record::jumping_down, 1);
    hero().set(sprite_record::jump_phase, uint32_t(c.phase));
    // The case's text matters here: "82" anywhere in it makes moved start at 1, so that the halt's
    // clearing to 0 can be seen. A case that does not halt must not have it in its text.
    const bool halts = std::string(c.what).find("82") != std::string::npos;
    hero().set(sprite_record::moved, halts ? 1 : 0);
    hero().set(sprite_record::image_changed, 1);
    kit::call(check_map_while_jump_descent_start, {uint32_t(c.dx)});
    EXPECT_EQ(spot(0), spot_at(c.to_x, c.to_y, 2));
    // The descent steps without turning, so the facing stays 2 even when dx is -1.
    EXPECT_EQ(hero().get(sprite_record::facing), 2);
    EXPECT_EQ(hero().get(sprite_record::jumping_down), c.jumping_down);
    EXPECT_EQ(hero().get(sprite_record::moved), c.moved);
    EXPECT_EQ(hero().get(sprite_record::image_changed), c.image_changed);
    EXPECT_EQ(hero().get(sprite_record::jump_phase), c.phase);
  }
}

TEST_F(JumpTest, TheLoopsEndTheSameWithYields) {
  kit::replay([] {
    // A rise and its fall, a stair climbed and the map's edge reached in one descent frame.
    open_world(kWidth, kHeight, {{6, 4, kStair}, {6, 3, kStair}, {6, 2, kStair}, {6, 1, kStair}}, 5, 5);
    world::jump_rows({3, 2, 1, 1});
    hero().set(sprite_record::jumping_down, 1);
    hero().set(sprite_record::jump_phase, 3);
    kit::call(check_map_while_jump_descent_start, {1});
    world::place_hero(20, 20);
    rising(2);
    for (int i = 0; i < 4; ++i) jump_frame();
    // The rise peaks at (26, 13). The fall goes through (25, 14), (24, 15) and (23, 17), and its
    // phase 0 frame, with nothing to land on, drops 3 rows and takes two columns to (21, 20).
    for (int i = 0; i < 4; ++i) descent_frame(-1);
  });
}

}  // namespace
