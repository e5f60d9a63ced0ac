/*
 * Runs the big jump's start, rise and descent on small made-up maps and checks the hero's place,
 * flags, phase and action after each call. A test first opens a world, then sets the rows per
 * phase, then starts the jump or sets the descent's flags by hand, and only then runs frames. The
 * order matters, since the routines read the map, the row table and the facing as they stand at
 * the call.
 */
#include <gtest/gtest.h>

#include "game/hero/hero_test_util.h"

namespace {
using namespace hero_test;
using BigJumpTest = kit::Test;

constexpr uint8_t kFloor = 1, kWall = 57, kSlopeRight = 86;
constexpr int32_t kWidth = 60, kHeight = 30;

void start_big_jump(int32_t facing) {
  hero().set(sprite_record::facing, uint32_t(facing));
  // The image sits nine columns left of screen_x for facing 6 and eight otherwise: screen_x 30
  // gives 21 or 22. init_big_jump itself does not write slot_x, so the test places it.
  slot_x.at(0).set(uint32_t(hero_pos().get(position_record::screen_x) - (facing == 6 ? 9 : 8)));
  kit::call(init_big_jump_start);
}
// One frame as the hero's motion code runs the big jump.
void big_frame() {
  // At most one routine runs per frame. The call that ends the rise leaves jumping_down set, so
  // the descent begins on the next call; with both flags clear nothing runs.
  if (hero().get(sprite_record::jumping_up)) kit::call(big_jump_up_start);
  else if (hero().get(sprite_record::jumping_down)) kit::call(big_jump_down_start);
}

TEST_F(BigJumpTest, InitBigJumpShowsTheJumpImageAndStartsTheRise) {
  open_world(kWidth, kHeight, {}, 30, 20);
  world::put_hero_sequence(4, {9, 6, 999});
  // These five stale values all differ from the zeros expected below, so a pass shows that they
  // were really cleared.
  hero().set(sprite_record::thrusting, 1);
  hero().set(sprite_record::image_changed, 1);
  hero().set(sprite_record::jump_phase, 7);
  rest_count.set(3);
  slot_frame_counter.at(0).set(2);
  kit::call(init_big_jump_start);
  EXPECT_EQ(action(), 4u);
  EXPECT_EQ(slot_frame_counter.at(0).get(), 0u);
  EXPECT_EQ(slot_image_pointer.at(0).get(), world::hero_image(9));
  EXPECT_EQ(hero().get(sprite_record::moved), 1u);
  EXPECT_EQ(hero().get(sprite_record::image_changed), 0u);
  EXPECT_EQ(hero().get(sprite_record::jumping_up), 1u);
  EXPECT_EQ(hero().get(sprite_record::jump_phase), 0);
  EXPECT_EQ(hero().get(sprite_record::thrusting), 0u);
  EXPECT_EQ(hero().get(sprite_record::big_jump), 1u);
  EXPECT_EQ(rest_count.get(), 0u);
}

TEST_F(BigJumpTest, TheJumpFollowsTheFacingRisesThenGlidesThenFallsOntoTheFloor) {
  // Floor at the start row: the seven rows risen are fallen again in the last four frames.
  open_world(kWidth, kHeight, {}, 40, 20);
  for (int32_t x = 0; x < kWidth; ++x) world::set_block(x, 20, kFloor);
  world::jump_rows({3, 2, 1, 1});
  stick().set(stick_record_fields::direction, 2);  // the stick does not steer it
  start_big_jump(6);
  struct Frame {
    int32_t x, y, phase_after;
  };
  // The fourth rise frame counts to 4, which ends the rise and sets 9. Phases 9 to 4 then hold row
  // 13, and phases 3 to 0 fall 1, 1, 2 and 3 rows to 20. The last phase stays 0 because the
  // landing clears jumping_down, which skips the count-down to -1.
  const Frame frames[] = {
      {38, 17, 1}, {36, 15, 2}, {35, 14, 3}, {34, 13, 9},                 // the rise
      {33, 13, 8}, {32, 13, 7}, {31, 13, 6}, {30, 13, 5}, {29, 13, 4},    // the glide, phases 9-5
      {28, 13, 3}, {27, 14, 2}, {26, 15, 1}, {25, 17, 0}, {24, 20, 0},    // phase 4, then the fall
  };
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.x);
    // Set again before each frame, so the zeros below show that every frame clears both.
    rest_count.set(5);
    hero().set(sprite_record::image_changed, 1);
    big_frame();
    EXPECT_EQ(spot(0), spot_at(f.x, f.y, 6));
    EXPECT_EQ(hero().get(sprite_record::jump_phase), f.phase_after);
    EXPECT_EQ(hero().get(sprite_record::image_changed), 0u);
    EXPECT_EQ(rest_count.get(), 0u);
    if (f.x > 24) {
      EXPECT_EQ(hero().get(sprite_record::big_jump), 1u);
    }
  }
  // Landed on listed ground: standing.
  EXPECT_EQ(hero().get(sprite_record::jumping_down), 0u);
  EXPECT_EQ(hero().get(sprite_record::big_jump), 0u);
  EXPECT_EQ(action(), 0u);
  EXPECT_EQ(slot_frame_counter.at(0).get(), 0u);
  EXPECT_EQ(hero().get(sprite_record::moved), 1u);
}

TEST_F(BigJumpTest, ACeilingOnTheFirstFrameStartsTheGlideAtOnce) {
  open_world(kWidth, kHeight, {{30, 19, kWall}}, 30, 20);
  world::jump_rows({3, 2, 1, 1});
  start_big_jump(2);
  kit::call(big_jump_up_start);
  EXPECT_EQ(spot(0), spot_at(30, 20, 2));
  EXPECT_EQ(hero().get(sprite_record::jumping_up), 0u);
  EXPECT_EQ(hero().get(sprite_record::jumping_down), 1u);
  // The first probe, at row 19, meets the wall, so no row is risen. With jumping_up cleared the
  // count is skipped and the phase goes straight from 0 to 9.
  EXPECT_EQ(hero().get(sprite_record::jump_phase), 9);
  EXPECT_EQ(slot_frame_counter.at(0).get(), 1u);
  EXPECT_EQ(action(), 5u);
}

TEST_F(BigJumpTest, TheDescentEndsAtMinusOneOrWhereItLands) {
  struct Case {
    const char* what;
    std::vector<Block> blocks;
    int32_t facing;
    int32_t phase;          // at the call
    int32_t to_x, to_y;
    uint32_t big_jump;
    uint32_t action;        // the action starts as 5
    uint32_t frame_counter; // starts 3
  };
  // In the first case phase 0 falls three rows, 20 to 23, and counts to -1, which ends the jump;
  // in the second, phase 1 falls two rows and counts to 0, so the jump goes on.
  const Case cases[] = {
      {"phase 0 in open air: over, the action left", {}, 2, 0, 32, 23, 0, 5, 3},
      {"phase 1 in open air: on", {}, 2, 1, 31, 22, 1, 5, 3},
      {"caught by 86 going left: the action left", {{29, 21, kSlopeRight}}, 6, 3, 29, 21, 0, 5, 3},
      {"a floor beside going right: standing", {{31, 20, kFloor}}, 2, 6, 31, 20, 0, 0, 0},
      {"a wall below: over, standing on open ground keeps the action", {{31, 21, kWall}}, 2, 3, 30, 20, 0, 5, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    open_world(kWidth, kHeight, {}, 30, 20);
    for (const Block& b : c.blocks) world::set_block(b.x, b.y, b.code);
    world::jump_rows({3, 2, 1, 1});
    hero().set(sprite_record::facing, uint32_t(c.facing));
    slot_x.at(0).set(uint32_t(hero_pos().get(position_record::screen_x) - (c.facing == 6 ? 9 : 8)));
    hero().set(sprite_record::big_jump, 1);
    hero().set(sprite_record::jumping_down, 1);
    hero().set(sprite_record::jump_phase, uint32_t(c.phase));
    set_action(5);
    // Standing resets the counter to 0, so a 3 afterwards shows that the stand branch was not
    // taken.
    slot_frame_counter.at(0).set(3);
    kit::call(big_jump_down_start);
    EXPECT_EQ(spot(0), spot_at(c.to_x, c.to_y, c.facing));
    EXPECT_EQ(hero().get(sprite_record::big_jump), c.big_jump);
    EXPECT_EQ(hero().get(sprite_record::jumping_down), c.big_jump);
    EXPECT_EQ(action(), c.action);
    EXPECT_EQ(slot_frame_counter.at(0).get(), c.frame_counter);
  }
}

TEST_F(BigJumpTest, ARiseOfNoRowsOrBelowPhaseZeroStillCountsThePhase) {
  open_world(kWidth, kHeight, {}, 30, 20);
  world::jump_rows({0, -2, 1, 1});
  // The rise loop starts at row 1, so entries 0 and -2 rise nothing. This 3 lies just under the
  // table: if phase -1 were used as an index, the hero would rise three rows instead of staying at
  // 20.
  fall_count.set(3);
  start_big_jump(2);
  kit::call(big_jump_up_start);
  EXPECT_EQ(spot(0), spot_at(32, 20, 2));
  EXPECT_EQ(hero().get(sprite_record::jump_phase), 1);
  kit::call(big_jump_up_start);
  EXPECT_EQ(spot(0), spot_at(34, 20, 2));
  EXPECT_EQ(hero().get(sprite_record::jump_phase), 2);
  // A phase below 0 takes entry 0, not fall_count under the table.
  hero().set(sprite_record::jump_phase, uint32_t(-1));
  kit::call(big_jump_up_start);
  EXPECT_EQ(spot(0), spot_at(36, 20, 2));
  EXPECT_EQ(hero().get(sprite_record::jump_phase), 0);
  // From phase 4 on the rise is skipped: sideways only, and the phase goes on counting.
  hero().set(sprite_record::jump_phase, 5);
  kit::call(big_jump_up_start);
  EXPECT_EQ(spot(0), spot_at(37, 20, 2));
  // The rise ends only when the count equals 4, so starting from 5 passes that check.
  EXPECT_EQ(hero().get(sprite_record::jump_phase), 6);
}

TEST_F(BigJumpTest, AWholeBigJumpEndsTheSameWithYields) {
  kit::replay([] {
    open_world(kWidth, kHeight, {}, 40, 20);
    for (int32_t x = 0; x < kWidth; ++x) world::set_block(x, 20, kFloor);
    world::jump_rows({3, 2, 1, 1});
    start_big_jump(6);
    // Fourteen frames make the whole jump: four of rise and ten of descent, from phase 9 to the
    // landing at phase 0.
    for (int i = 0; i < 14; ++i) big_frame();
  });
}

}  // namespace
