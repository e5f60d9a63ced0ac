#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/hero/hero_test_util.h"

namespace {
using namespace hero_test;
using MotionTest = kit::Test;

// The codes must agree with move_tovi, which compares the block under the feet with 86 and 37 to
// choose a slide, and keeps the exit mark in the block_12 field.
constexpr uint8_t kFloor = 1, kHook = 28, kWall = 57, kSlopeLeft = 37, kSlopeRight = 86, kExit = 12;
constexpr int32_t kWidth = 40, kHeight = 40;
constexpr int32_t kX = 20, kY = 20;
constexpr uint32_t kStand = 0, kWalk = 2, kInAir = 4, kThrust = 6, kCrouched = 9, kRopeClimb = 11;
constexpr uint32_t kReady = 10;  // up_count and down_count a jump or a crouch needs

// A sequence is a row of 16-bit words, so entry n lies 2 * n bytes in: entry 1 of the in-air
// action is the word at offset 2.
uint32_t image_of(uint32_t code, uint32_t entry) { return world::hero_image(read16(world::hero_sequence(code) + 2 * entry)); }
void frame() { kit::call(move_tovi_start); }
// Climbs and slides are handed the address of a block flag, not its value, so the expected
// arguments are built from the same record and field offset.
uint32_t hero_flag_address(Field<4, false> f) { return hero_motion_record.at(0).at(f); }
// Names come in call order, and just the routines a test spies on or replaces show up. That is why
// a list can be compared whole although a frame calls many more routines.
std::vector<std::string> call_names() {
  std::vector<std::string> names;
  for (const kit::Call& c : kit::calls()) names.push_back(c.name);
  return names;
}

// The hero standing at (20, 20) on a floor row, facing right, ready to jump or crouch, the
// stick at `direction`.
void standing(int32_t direction = 0, std::vector<Block> blocks = {}) {
  open_world(kWidth, kHeight, {}, kX, kY);
  for (int32_t x = 0; x < kWidth; ++x) world::set_block(x, kY, kFloor);
  // These go in after the floor row so that a test can overwrite a floor cell, such as the one
  // under the feet; the other way round the floor would wipe them out.
  for (const Block& b : blocks) world::set_block(b.x, b.y, b.code);
  stick().set(stick_record_fields::direction, uint32_t(direction));
  // move_tovi adds one to both counts before it chooses a motion, so the choosers see 21, well
  // past the 10 they need.
  hero().set(sprite_record::up_count, 20);
  hero().set(sprite_record::down_count, 20);
}
void crouched(int32_t direction) {
  standing(direction);
  hero().set(sprite_record::crouching, 1);
  // The flag picks the branch, while the action is separate state. Crouched frames that choose no
  // action, such as one with the stick at 0, are expected to keep this one.
  set_action(kCrouched);
}

TEST_F(MotionTest, TheFifthFrameWithoutAMotionShowsTheRestingImageWhateverTheStick) {
  struct Case {
    const char* what;
    bool crouching;
    uint32_t rest_before;
    int32_t dx;  // the walk or crawl the stick makes, when it does
    uint32_t action, image_changed;
  };
  // The count goes up before it is compared with 5, so 4 becomes the resting frame and 5 becomes
  // 6, an ordinary walk or crawl. The 0xFF entries are placeholders: rows with a nonzero dx leave
  // the loop body before image_changed is compared.
  const Case cases[] = {
      {"standing, the fifth frame", false, 4, 0, kStand, 1},
      {"crouched, the fifth frame", true, 4, 0, kCrouched, 0},
      {"standing, the sixth frame walks", false, 5, 1, kWalk, 0xFF},
      {"crouched, the sixth frame crawls", true, 5, 1, kCrouched, 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    if (c.crouching) crouched(2);
    else standing(2);
    // Starting from a walk at image 2 makes the change visible for the standing hero: both the
    // action and the counter have to be put back to 0.
    set_action(c.crouching ? kCrouched : kWalk);
    slot_frame_counter.at(0).set(2);
    hero().set(sprite_record::image_changed, 1);
    rest_count.set(c.rest_before);
    frame();
    EXPECT_EQ(rest_count.get(), c.rest_before + 1);
    EXPECT_EQ(action(), c.action);
    EXPECT_EQ(hero_pos().get(position_record::x), kX + c.dx);
    if (c.dx != 0) continue;
    EXPECT_EQ(slot_frame_counter.at(0).get(), 0u);
    EXPECT_EQ(slot_image_pointer.at(0).get(), image_of(c.action, 0));
    // The crouched branch clears this flag and the standing one does not. With moved still 0 the
    // animation step is skipped, so nothing sets it back to 1 and the difference survives the
    // frame.
    EXPECT_EQ(hero().get(sprite_record::image_changed), c.image_changed);
    EXPECT_EQ(hero().get(sprite_record::moved), 0u);
  }
}

TEST_F(MotionTest, TheRopeAndTheBigJumpRunBeforeAnythingAndAreNotCounted) {
  struct Case {
    const char* what;
    Field<1, false> flag;
    uint32_t value;
    bool big;
    uint32_t routine;
  };
  const Case cases[] = {
      {"the rope", sprite_record::rope_state, 6, false, 0},
      {"a big jump rising", sprite_record::jumping_up, 1, true, big_jump_up_start},
      {"a big jump descending", sprite_record::jumping_down, 1, true, big_jump_down_start},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    // Only the big jumps are replaced. The rope case runs the real routine, which has to bring
    // state 6 to 0 within the frame.
    kit::stand_in_all({big_jump_up_start, big_jump_down_start});
    standing(2);
    hero().set(c.flag, c.value);
    hero().set(sprite_record::big_jump, c.big ? 1 : 0);
    hero().set(sprite_record::thrusting, 1);  // tested after them
    // One more count would make 5 and show the resting image, so an unchanged 4 proves that these
    // branches leave before the counter.
    rest_count.set(4);
    frame();
    EXPECT_EQ(rest_count.get(), 4u);
    EXPECT_EQ(hero_pos().get(position_record::x), kX);
    if (c.routine) EXPECT_EQ(kit::call_count(c.routine), 1);
    else EXPECT_EQ(hero().get(sprite_record::rope_state), 0u) << "the rope's last state ran";
    // The sum catches the wrong big jump being run as well, and any big jump at all in the rope
    // case.
    EXPECT_EQ(kit::call_count(big_jump_up_start) + kit::call_count(big_jump_down_start), c.routine ? 1 : 0);
  }
}

TEST_F(MotionTest, OverAGapTheHeroDropsThreeBlocksAFrame) {
  standing();
  world::place_hero(kX, 5);
  // Opens rows 5 to 19 of this one column; the next line puts a single floor back at row 15 to end
  // the fall.
  for (int32_t y = 5; y < kY; ++y) world::set_block(kX, y, 0);
  world::set_block(kX, 15, kFloor);
  // Three passes a frame take the feet from 5 to 8, 11 and 14. In the fourth frame the first pass
  // moves them to 15, and the other two find the floor and move nothing.
  const int32_t drops[] = {8, 11, 14, 15};
  for (uint32_t n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    frame();
    EXPECT_EQ(spot(0), spot_at(kX, drops[n - 1], 2));
    // The landing frame counts too, because the choice to fall is made from the probe at row 14,
    // before the drop.
    EXPECT_EQ(fall_count.get(), n);
    EXPECT_EQ(hero().get(sprite_record::moved), 1u);
    EXPECT_EQ(rest_count.get(), 0u);
    // From the third frame the in-air action, shown from its falling image without advancing.
    EXPECT_EQ(action(), n >= 3 ? kInAir : kStand);
    // The in-air action is chosen only when the count equals 3, so the fourth frame does not start
    // it again. The counter set to 1 holds because each falling frame clears image_changed before
    // the animation step.
    EXPECT_EQ(slot_frame_counter.at(0).get(), n >= 3 ? 1u : 0u);
    EXPECT_EQ(slot_image_pointer.at(0).get(), n >= 3 ? image_of(kInAir, 1) : image_of(kStand, 0));
    EXPECT_EQ(hero().get(sprite_record::image_changed), 1u);
  }
  // On the ground again: the count is cleared once the standing table is reached.
  frame();
  EXPECT_EQ(fall_count.get(), 0u);
  EXPECT_EQ(spot(0), spot_at(kX, 15, 2));
}

TEST_F(MotionTest, AnyOfTheSupportingBlocksHoldsTheHero) {
  // Under the feet alone, with open air below: 82, 25 and 48 are ground as a floor is.
  for (uint8_t code : {kFloor, uint8_t(82), uint8_t(25), uint8_t(48)}) {
    SCOPED_TRACE(int(code));
    kit::reset();
    // With three open rows below, a code that failed to support the hero would let him drop to row
    // 23 in this one frame.
    standing(0, {{kX, kY, code}, {kX, kY + 1, 0}, {kX, kY + 2, 0}, {kX, kY + 3, 0}});
    fall_count.set(0);
    frame();
    EXPECT_EQ(spot(0), spot_at(kX, kY, 2));
    EXPECT_EQ(fall_count.get(), 0u);
    EXPECT_EQ(action(), kStand);
  }
}

TEST_F(MotionTest, ASlopeUnderTheFeetSlidesTheHeroAndCountsAsFalling) {
  for (uint8_t slope : {kSlopeRight, kSlopeLeft}) {
    SCOPED_TRACE(int(slope));
    kit::reset();
    standing(2, {{kX, kY, slope}});
    // The real slide could move the hero off the slope; replaced, it leaves him there for the
    // second frame.
    kit::stand_in(slide_start).args(2);
    // The first frame counts to 2 and keeps the standing action; the second reaches 3, which is
    // the one value that starts the in-air action.
    fall_count.set(1);
    frame();
    EXPECT_EQ(action(), kStand);
    frame();
    EXPECT_EQ(fall_count.get(), 3u);
    EXPECT_EQ(action(), kInAir);
    EXPECT_EQ(slot_frame_counter.at(0).get(), 1u);
    const std::vector<uint32_t> args = slope == kSlopeRight
                                           ? std::vector<uint32_t>{1, hero_flag_address(motion_record::block_86)}
                                           : std::vector<uint32_t>{uint32_t(-1), hero_flag_address(motion_record::block_37)};
    ASSERT_EQ(kit::call_count(slide_start), 2);
    EXPECT_EQ(kit::calls_to(slide_start)[1].args, args);
    EXPECT_EQ(hero_pos().get(position_record::x), kX) << "no walk on a slope";
  }
}

TEST_F(MotionTest, CrouchedTheStickCrawlsStandsOrTriesTheDownwardMoveFirst) {
  struct Case {
    const char* what;
    int32_t direction;
    uint32_t down_count;  // before the frame's count
    int32_t dx;
    uint32_t crouching, action;
    int32_t direction_after;
    int downward_tries;
  };
  // A downward stick clears crouching and asks the downward chooser to set it again. With
  // down_count 20 it does, and the sideways part of 3 or 5 then crawls. With 0 the count is only 1
  // in the frame, the flag stays clear, and the direction is zeroed so that no crawl follows.
  const Case cases[] = {
      {"3, crouching again: then a crawl right", 3, 20, 1, 1, kCrouched, 3, 1},
      {"3, not crouching again: direction cleared", 3, 0, 0, 0, kCrouched, 0, 1},
      {"4, crouching again: nothing else", 4, 20, 0, 1, kCrouched, 4, 1},
      {"5, crouching again: a crawl left", 5, 20, -1, 1, kCrouched, 5, 1},
      {"2: a crawl right", 2, 20, 1, 1, kCrouched, 2, 0},
      {"6: a crawl left", 6, 20, -1, 1, kCrouched, 6, 0},
      {"8: standing up", 8, 20, 0, 0, kStand, 8, 0},
      {"1: standing up", 1, 20, 0, 0, kStand, 1, 0},
      {"0: nothing", 0, 20, 0, 1, kCrouched, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    crouched(c.direction);
    hero().set(sprite_record::down_count, c.down_count);
    kit::spy(check_which_downward_motion_start).args(1);
    frame();
    EXPECT_EQ(hero_pos().get(position_record::x), kX + c.dx);
    EXPECT_EQ(hero().get(sprite_record::crouching), c.crouching);
    EXPECT_EQ(action(), c.action);
    EXPECT_EQ(stick().get(stick_record_fields::direction), c.direction_after);
    EXPECT_EQ(kit::call_count(check_which_downward_motion_start), c.downward_tries);
    if (c.dx != 0) { EXPECT_EQ(spot(0), spot_at(kX + c.dx, kY, c.dx > 0 ? 2 : 6)); }
    if (c.action == kStand) {
      // With the count back at 0, a stick still held upward has to build up to the jump's
      // threshold again before it can start a jump.
      EXPECT_EQ(hero().get(sprite_record::up_count), 0u);
      EXPECT_EQ(slot_frame_counter.at(0).get(), 0u);
      EXPECT_EQ(hero().get(sprite_record::moved), 1u);
    }
  }
}

TEST_F(MotionTest, StandingTheStickWalksOrAsksForAnUpwardOrDownwardMove) {
  struct Case {
    const char* what;
    int32_t direction;
    uint32_t down_count;
    int32_t dx;
    uint32_t action, crouching;
    uint32_t routine;  // the chooser asked, if any
  };
  const Case cases[] = {
      {"2 walks right", 2, 20, 1, kWalk, 0, 0},
      {"6 walks left", 6, 20, -1, kWalk, 0, 0},
      {"3 only crouches", 3, 20, 0, kCrouched, 1, check_which_downward_motion_start},
      {"5 only crouches", 5, 20, 0, kCrouched, 1, check_which_downward_motion_start},
      {"4 too soon: nothing", 4, 0, 0, kStand, 0, check_which_downward_motion_start},
      {"8 asks upward", 8, 0, 0, kStand, 0, check_which_upward_motion_start},
      {"7 asks upward", 7, 0, 0, kStand, 0, check_which_upward_motion_start},
      {"0 nothing", 0, 20, 0, kStand, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    standing(c.direction);
    hero().set(sprite_record::down_count, c.down_count);
    hero().set(sprite_record::up_count, 0);  // too soon for a jump
    fall_count.set(2);
    // Counts to 3 in the frame, short of the 5 that would show the resting image and skip the
    // stick.
    rest_count.set(2);
    kit::spy(check_which_downward_motion_start).args(1);
    kit::spy(check_which_upward_motion_start).args(1);
    frame();
    EXPECT_EQ(hero_pos().get(position_record::x), kX + c.dx);
    EXPECT_EQ(action(), c.action);
    EXPECT_EQ(hero().get(sprite_record::crouching), c.crouching);
    EXPECT_EQ(fall_count.get(), 0u);
    for (uint32_t r : {check_which_downward_motion_start, check_which_upward_motion_start}) {
      ASSERT_EQ(kit::call_count(r), r == c.routine ? 1 : 0) << kit::routine_name(r);
      // The choosers take the address of the stick record, not the direction itself.
      if (r == c.routine) { EXPECT_EQ(kit::calls_to(r)[0].args, std::vector<uint32_t>{stick().address}); }
    }
    if (c.dx != 0) { EXPECT_EQ(spot(0), spot_at(kX + c.dx, kY, c.dx > 0 ? 2 : 6)); }
    if (c.crouching) {
      EXPECT_EQ(slot_frame_counter.at(0).get(), 0u);
      EXPECT_EQ(slot_image_pointer.at(0).get(), image_of(kCrouched, 0)) << "the crouch's first image, not advanced";
    }
    // The playfield loop clears the count after a move; a downward ask clears it here.
    EXPECT_EQ(rest_count.get(), c.routine == check_which_downward_motion_start ? 0u : 3u);
  }
}

TEST_F(MotionTest, TheDescentFollowsTheSteeredStickAndEndsWhenItsPhaseWraps) {
  struct Case {
    const char* what;
    int32_t steered;  // the jump direction the steering leaves
    int32_t height;   // rows over the floor
    int32_t phase;
    int32_t facing;
    uint32_t dx_arg;
    uint32_t jumping_down, action;
    int32_t phase_after;
  };
  // Phase 0 counts down to -1, which ends the descent even in the air, and the in-air action stays
  // because nothing was landed on. In the last row the descent check itself clears jumping_down,
  // so the countdown is skipped and the phase stays 1.
  const Case cases[] = {
      {"straight, high: the phase wraps in the air", 8, 10, 0, 2, 0, 0, kInAir, -1},
      {"right, high", 2, 10, 0, 2, 1, 0, kInAir, -1},
      {"up-left, high: turned left", 7, 10, 0, 6, uint32_t(-1), 0, kInAir, -1},
      {"still phase 2: falls on", 0, 10, 2, 2, 0, 1, kInAir, 1},
      {"landing on the floor: standing", 0, 2, 1, 2, 0, 0, kStand, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    standing();
    world::place_hero(kX, kY - c.height);
    set_action(kInAir);
    slot_frame_counter.at(0).set(1);
    hero().set(sprite_record::jumping_down, 1);
    hero().set(sprite_record::jump_phase, uint32_t(c.phase));
    // A direction that differs from every steered value, so the check below shows that the jump
    // direction was copied over it.
    stick().set(stick_record_fields::direction, 4);
    const int32_t steered = c.steered;
    kit::stand_in(fix_jump_stick_start).args(1).answers([steered](const kit::Call&) {
      stick().set(stick_record_fields::jump_direction, uint32_t(steered));
      return 0u;
    });
    kit::spy(check_map_while_jump_descent_start).args(1);
    frame();
    EXPECT_EQ(call_names()[0], "fix_jump_stick") << "steered before the descent";
    EXPECT_EQ(kit::calls_to(fix_jump_stick_start)[0].args, std::vector<uint32_t>{stick().address});
    EXPECT_EQ(stick().get(stick_record_fields::direction), c.steered);
    EXPECT_EQ(kit::calls_to(check_map_while_jump_descent_start).at(0).args, std::vector<uint32_t>{c.dx_arg});
    EXPECT_EQ(hero().get(sprite_record::facing), c.facing);
    // The image sits 9 left of the hero's screen position when he faces left and 8 when he faces
    // right, so turning has to move it as well as set the facing.
    EXPECT_EQ(spot(0).image_x, spot(0).screen_x - (c.facing == 6 ? 9 : 8));
    EXPECT_EQ(hero().get(sprite_record::jumping_down), c.jumping_down);
    EXPECT_EQ(hero().get(sprite_record::jump_phase), c.phase_after);
    EXPECT_EQ(action(), c.action);
    if (c.action == kStand) { EXPECT_EQ(spot(0).y, kY); }
    EXPECT_EQ(rest_count.get(), 0u);
  }
}

TEST_F(MotionTest, ClimbsAndThrustsRunTheirOwnRoutines) {
  for (const auto flag : {sprite_record::climb_a, sprite_record::climb_b}) {
    SCOPED_TRACE(flag.offset);
    kit::reset();
    standing();
    hero().set(flag, 1);
    // Becomes 4 in the frame; one higher and the resting branch, which is tested before climbs and
    // thrusts, would take the frame instead.
    rest_count.set(3);
    kit::stand_in(climb_start).args(4);
    frame();
    const std::vector<uint32_t> args =
        flag.offset == sprite_record::climb_a.offset
            ? std::vector<uint32_t>{12, 13, hero_flag_address(motion_record::block_48), stick().address}
            : std::vector<uint32_t>{11, 14, hero_flag_address(motion_record::block_25), stick().address};
    ASSERT_EQ(kit::call_count(climb_start), 1);
    EXPECT_EQ(kit::calls_to(climb_start)[0].args, args);
    EXPECT_EQ(rest_count.get(), 0u);
  }
  // A thrust: its own entry shows, not advanced by the animation step.
  kit::reset();
  standing(2);
  // The thrust is begun by the real routine so that its state is consistent; if it were refused,
  // the checks below would mean nothing, hence the assert.
  ASSERT_EQ(kit::call(init_sword_thrust_start), 1u);
  rest_count.set(3);
  frame();
  EXPECT_EQ(action(), kThrust);
  EXPECT_EQ(slot_frame_counter.at(0).get(), 1u);
  EXPECT_EQ(slot_image_pointer.at(0).get(), image_of(kThrust, 1));
  EXPECT_EQ(hero().get(sprite_record::image_changed), 1u);
  EXPECT_EQ(rest_count.get(), 0u);
  EXPECT_EQ(hero_pos().get(position_record::x), kX) << "no walk while thrusting";
}

TEST_F(MotionTest, TheAnimationStepWrapsAtTheEndMarkerOnTheSameStep) {
  struct Case {
    uint32_t toggle, counter;
    uint32_t counter_after;
  };
  // The rope climb's sequence has two images; the climb steps the picture every second row.
  const Case cases[] = {{1, 0, 1}, {1, 1, 0}, {0, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "toggle " << c.toggle << ", counter " << c.counter);
    kit::reset();
    standing();
    hero().set(sprite_record::rope_state, 4);
    set_action(kRopeClimb);
    rope_top.set(0);
    rope_toggle.set(c.toggle);
    slot_frame_counter.at(0).set(c.counter);
    frame();
    // From image 1 a step makes 2, where the sequence has its end marker, so the counter returns
    // to 0 and the first image shows in the same frame. With the toggle at 0 the counter stays at
    // 1.
    EXPECT_EQ(slot_frame_counter.at(0).get(), c.counter_after);
    EXPECT_EQ(slot_image_pointer.at(0).get(), image_of(kRopeClimb, c.counter_after));
    EXPECT_EQ(hero().get(sprite_record::image_changed), 1u);
  }
}

// A probe that finds an exit under the feet marks it; the frame's end turns the mark into the
// code of the block above.
TEST_F(MotionTest, TheExitMarkTakesTheCodeAboveTheFeetEveryFrame) {
  struct Case {
    const char* what;
    uint8_t foot, above;
    uint32_t mark;
  };
  const Case cases[] = {
      {"an exit under an exit", kExit, kExit, kExit},
      {"an exit under a wall", kExit, kWall, kWall},
      {"an exit under open air", kExit, 0, 0},
      {"a floor under an exit: no mark", kFloor, kExit, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    standing(0, {{kX, kY, c.foot}, {kX, kY - 1, c.above}});
    // The second frame begins with the field holding the code left by the first, 57 or even 0, so
    // it shows that the probe marks the exit afresh each time.
    for (int n = 0; n < 2; ++n) {
      frame();
      EXPECT_EQ(hero_motion_record.at(0).get(motion_record::block_12), c.mark) << "frame " << n;
    }
  }
}

TEST_F(MotionTest, TheKnockbackStepRunsFirstInTheSameFrame) {
  standing(2);
  knockback_count.at(0).set(1);
  kit::spy(handle_knockback_start);
  kit::spy(check_map_while_walking_start).args(1);
  frame();
  EXPECT_EQ(call_names(), (std::vector<std::string>{"handle_knockback", "check_map_while_walking"}));
  // The push of 1 and the walk of 1 add up to two columns. The walk is chosen after the push, so
  // its action is the one left at the end.
  EXPECT_EQ(spot(0), spot_at(kX + 2, kY, 2)) << "pushed a block, then walked one";
  EXPECT_EQ(knockback_count.at(0).get(), 0);
  EXPECT_EQ(action(), kWalk);
}

TEST_F(MotionTest, FramesOfAFallAStairAndTheRopeEndTheSameWithYields) {
  // The lambda captures nothing and builds its map, counters and picture itself, so a run does not
  // lean on values left in the test body.
  kit::replay([] {
    // The rope picture clobbers what it may and loops, so that yields fall inside it.
    constexpr uint32_t picture = kit::kImageSpace + 0x6000, log = kit::kImageSpace + 0x7000;
    kit::place_image(picture, {
        0x41F9, uint16_t(log >> 16), uint16_t(log), 0x2250, 0x22EF, 0x0008, 0x2089,  // log the line
        0x74FF, 0x76FF, 0x7AFF, 0x7CFF, 0x2442, 0x2242, 0x2042,                      // clobber
        0x323C, 40, 0x51C9, 0xFFFE,                                                  // a counted loop
        0x72FF, 0x70FF, 0x4E75,
    });
    write32(log, log + 4);
    tool_image_routines.at(9).set(picture);
    // Falling from row 10 onto the floor at 20, walking right up a stair block, and the rope
    // thrown from there up to a hook.
    standing(0, {{kX + 2, kY - 1, kFloor}, {kX + 2, kY - 12, kHook}});
    // Four frames bring him down: rows 13, 16, 19, and then 20, where the floor stops the last one
    // after a single row.
    world::place_hero(kX, 10);
    item_quantities.at(8).set(2);
    for (int i = 0; i < 4; ++i) kit::call(move_tovi_start);
    EXPECT_EQ(spot(0), spot_at(kX, kY, 2));
    stick().set(stick_record_fields::direction, 2);
    // The first step reaches column 21 on the floor; the second enters column 22, where the block
    // at row 19 lifts him one row.
    for (int i = 0; i < 2; ++i) kit::call(move_tovi_start);
    EXPECT_EQ(spot(0), spot_at(kX + 2, kY - 1, 2)) << "up the stair";
    stick().set(stick_record_fields::direction, 0);
    kit::call(init_rope_start);
    // Long enough for the throw and the whole climb from row 19 to the hook at row 8; the state
    // must be back at 0 by the end.
    for (int i = 0; i < 12; ++i) {
      kit::call(move_tovi_start);
      kit::call(draw_rope_start, {32});
      kit::call(erase_rope_start, {32});
    }
    EXPECT_EQ(item_quantities.at(8).get(), 1u) << "the rope caught";
    EXPECT_EQ(spot(0), spot_at(kX + 2, kY - 12, 2)) << "and was climbed onto the hook's row";
    EXPECT_EQ(hero().get(sprite_record::rope_state), 0u);
  });
}

}  // namespace
