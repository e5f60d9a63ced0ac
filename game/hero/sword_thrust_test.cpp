/*
 * Drives a thrust through its entry points: init_sword_thrust to start it, sword_thrust once a
 * frame, end_thrust when the sequence runs out, and end_thrust_after_anim to break it off. hero_on
 * builds a floor row with the hero on it, and each case then alters blocks, flags or counters
 * before the calls. The routines share their state through the sprite record, the slot's frame
 * counter and lunge_shifted, so the tests first load these with values that the expected writes
 * would change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/hero/hero_test_util.h"

namespace {
using namespace hero_test;
using ThrustTest = kit::Test;

constexpr uint8_t kFloor = 1, kWall = 57, kSlopeLeft = 37, kSlopeRight = 86, kDoor = 77, kHalt = 82;
constexpr int32_t kWidth = 40, kHeight = 30;
constexpr int32_t kX = 20, kY = 20;
// sword_thrust.cpp keeps its own thrust and crouch codes in an unnamed namespace, so a change of a
// code there has to be repeated here.
constexpr uint32_t kStand = 0, kInAir = 4, kThrust = 6, kAirThrust = 7, kCrouched = 9, kCrouchedThrust = 10;

// The hero standing at (20, 20) on a floor row, or on the block given there.
void hero_on(uint8_t foot = kFloor, std::vector<Block> more = {}) {
  open_world(kWidth, kHeight, {}, kX, kY);
  for (int32_t x = 0; x < kWidth; ++x) world::set_block(x, kY, kFloor);
  // Later writes win: the foot block replaces the floor at (20, 20), and the extra blocks can
  // replace either. With foot 0 the floor still lies on both sides of the hero.
  world::set_block(kX, kY, foot);
  for (const Block& b : more) world::set_block(b.x, b.y, b.code);
}
// Gives D0: 1 when the thrust has started, 0 when it was refused.
uint32_t start_thrust() { return kit::call(init_sword_thrust_start); }
void thrust_frame() { kit::call(sword_thrust_start); }
// Finds the image by the action's own sequence, not by the slot's current action, so it can check
// what the routines put in slot_image_pointer. Entries are two bytes wide: entry 1 is the word at
// offset 2.
uint32_t image_of(uint32_t code, uint32_t entry) { return world::hero_image(read16(world::hero_sequence(code) + 2 * entry)); }

// The game's globals, the hero's records among them, as bytes.
std::vector<uint8_t> globals() {
  // Takes the 14400 bytes that end just below A5. A write outside that range would not show when
  // two snapshots are compared.
  std::vector<uint8_t> out;
  for (uint32_t a = cpu.a[5] - 14400; a < cpu.a[5]; ++a) out.push_back(uint8_t(read8(a)));
  return out;
}

TEST_F(ThrustTest, AThrustIsRefusedWhileThrustingClimbingOrOnTheRope) {
  const Field<1, false> flags[] = {sprite_record::thrusting, sprite_record::climb_a, sprite_record::climb_b,
                                   sprite_record::rope_state};
  for (const auto flag : flags) {
    SCOPED_TRACE("flag at +" + std::to_string(flag.offset));
    kit::reset();
    hero_on();
    // 3 rather than 1: a non-zero value of whatever size must refuse the thrust, and a start that
    // went ahead would show by writing 1 over thrusting.
    hero().set(flag, 3);
    rest_count.set(4);
    lunge_shifted.set(1);
    slot_frame_counter.at(0).set(2);
    // Taken after the setup, whose values 4, 1 and 2 are ones that a start would set to 0.
    const std::vector<uint8_t> before = globals();
    EXPECT_EQ(start_thrust(), 0u);
    EXPECT_TRUE(globals() == before) << "a refused thrust writes nothing";
  }
}

TEST_F(ThrustTest, AStartChoosesTheThrustByTheHerosState) {
  struct Case {
    const char* what;
    uint8_t foot;
    Field<1, false> flag;  // set before the start, or image_changed (set anyway)
    uint32_t action, lunge;
  };
  // The air test comes before the crouch test, and it also takes in slopes and blocks the probe
  // does not name. A door has a flag of its own, so the thrust on it is a standing one with a
  // step, although sword_thrust will let the hero drop through it.
  const Case cases[] = {
      {"standing", kFloor, sprite_record::image_changed, kThrust, 1},
      {"crouching", kFloor, sprite_record::crouching, kCrouchedThrust, 1},
      {"riding: no step forward", kFloor, sprite_record::riding, kThrust, 0},
      {"rising", kFloor, sprite_record::jumping_up, kAirThrust, 0},
      {"falling", kFloor, sprite_record::jumping_down, kAirThrust, 0},
      {"over open air", 0, sprite_record::image_changed, kAirThrust, 0},
      {"on a block the probe does not name", 99, sprite_record::image_changed, kAirThrust, 0},
      {"on a 37 slope", kSlopeLeft, sprite_record::image_changed, kAirThrust, 0},
      {"on an 86 slope", kSlopeRight, sprite_record::image_changed, kAirThrust, 0},
      {"on a door", kDoor, sprite_record::image_changed, kThrust, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    hero_on(c.foot);
    // image_changed serves as the neutral choice: the start clears it and does not look at it when
    // choosing the action.
    hero().set(c.flag, 1);
    rest_count.set(4);
    lunge_shifted.set(1);
    slot_frame_counter.at(0).set(3);
    EXPECT_EQ(start_thrust(), 1u);
    EXPECT_EQ(action(), c.action);
    EXPECT_EQ(hero().get(sprite_record::lunge), c.lunge);
    EXPECT_EQ(hero().get(sprite_record::thrusting), 1u);
    EXPECT_EQ(hero().get(sprite_record::image_changed), 0u);
    EXPECT_EQ(rest_count.get(), 0u);
    EXPECT_EQ(attack_power.at(0).get(), 1u);
    EXPECT_EQ(lunge_shifted.get(), 0u);
    EXPECT_EQ(slot_frame_counter.at(0).get(), 0u);
  }
}

// The image steps 4 blocks forward on the first frame while it stays on the screen, and back
// on the second.
TEST_F(ThrustTest, TheImageStepsForwardOnlyWhileItStaysOnTheScreen) {
  struct Case {
    int32_t facing, image_x, stepped;
    bool riding;
  };
  // Facing 2 is right and 6 is left, and the limit is compared with the place before the step. To
  // the right 75 + 18 = 93 is below 94, so the image goes to 79, but 76 + 18 = 94 is not. To the
  // left 6 is above 5 and goes to 2, while 5 stays. At 40 there is room both ways, so riding alone
  // holds the image back.
  const Case cases[] = {
      {2, 75, 79, false}, {2, 76, 76, false}, {6, 6, 2, false}, {6, 5, 5, false}, {2, 40, 40, true}, {6, 40, 40, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "facing " << c.facing << " at " << c.image_x << (c.riding ? " riding" : ""));
    kit::reset();
    hero_on();
    hero().set(sprite_record::facing, uint32_t(c.facing));
    hero().set(sprite_record::riding, c.riding ? 1 : 0);
    slot_x.at(0).set(uint32_t(c.image_x));
    // The feet are kept apart from slot_x: the lunge shifts the drawn image and must leave the
    // hero's block position as it was.
    const Spot feet = spot(0);
    ASSERT_EQ(start_thrust(), 1u);
    thrust_frame();
    EXPECT_EQ(slot_x.at(0).get(), c.stepped);
    EXPECT_EQ(lunge_shifted.get(), c.stepped != c.image_x ? 1u : 0u);
    EXPECT_EQ(slot_frame_counter.at(0).get(), 1u);
    // The counter is now 1, the one value at which the step is taken back, and lunge_shifted tells
    // whether there was a step to undo.
    thrust_frame();
    EXPECT_EQ(slot_x.at(0).get(), c.image_x) << "the step taken back";
    EXPECT_EQ(lunge_shifted.get(), c.stepped != c.image_x ? 1u : 0u) << "the mark stays";
    EXPECT_EQ(spot(0).x, feet.x);
    EXPECT_EQ(spot(0).y, feet.y);
  }
}

// The counter goes up before the sequence is read, so frame n looks at entry n. With {7, 999} the
// first frame already finds the end marker at entry 1; with {7, 8, 999} the first frame finds 8
// and the second the marker. For n = 3 the world's own sequence is used, which must therefore hold
// three images.
TEST_F(ThrustTest, AThrustLastsAsManyFramesAsItsSequenceHasImages) {
  for (uint32_t n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    kit::reset();
    hero_on();
    if (n == 1) world::put_hero_sequence(kThrust, {7, 999});
    if (n == 2) world::put_hero_sequence(kThrust, {7, 8, 999});
    // Not 0, so that its clearing by end_thrust shows.
    fall_count.set(2);
    ASSERT_EQ(start_thrust(), 1u);
    // Runs the n - 1 frames that must leave the thrust going; for n = 1 there are none, and the
    // single frame below ends it.
    for (uint32_t frame = 1; frame < n; ++frame) {
      thrust_frame();
      ASSERT_EQ(hero().get(sprite_record::thrusting), 1u) << "frame " << frame;
      EXPECT_EQ(slot_frame_counter.at(0).get(), frame);
    }
    thrust_frame();
    EXPECT_EQ(hero().get(sprite_record::thrusting), 0u);
    EXPECT_EQ(action(), kStand);
    EXPECT_EQ(slot_frame_counter.at(0).get(), 0u);
    EXPECT_EQ(slot_image_pointer.at(0).get(), image_of(kStand, 0));
    EXPECT_EQ(fall_count.get(), 0u);
  }
}

// One frame of a thrust made in the air: the jump goes on inside the thrust.
TEST_F(ThrustTest, AThrustInTheAirCarriesTheRiseOn) {
  struct Case {
    const char* what;
    std::vector<Block> blocks;
    int32_t phase;
    int32_t to_y;
    uint32_t up, down;
    int32_t to_phase;
  };
  // The rows per phase are 3, 2, 1, 1. From phase 3 the hero rises 1 and the phase would become 4,
  // so the descent starts and the phase is put back to 3. With a wall two rows up, the first probe
  // is clear and the second hits: one row is risen and jumping_up is cleared before the phase is
  // advanced, so the phase stays 0. The ceiling test covers 37, 57 and 86, which is why a slope
  // overhead stops the rise too.
  const Case cases[] = {
      {"phase 0 rises 3", {}, 0, kY - 3, 1, 0, 1},
      {"phase 1 rises 2", {}, 1, kY - 2, 1, 0, 2},
      {"phase 3 rises 1 and the descent starts at phase 3", {}, 3, kY - 1, 0, 1, 3},
      {"a wall two rows up: one row, then the descent", {{kX, kY - 2, kWall}}, 0, kY - 1, 0, 1, 0},
      {"a slope overhead is a ceiling", {{kX, kY - 1, kSlopeLeft}}, 0, kY, 0, 1, 0},
      {"a phase below 0 rises by the first entry", {}, -1, kY - 3, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    hero_on(0, c.blocks);
    world::jump_rows({3, 2, 1, 1});
    fall_count.set(5);  // the long under jump_rows, which an unguarded phase -1 would take
    hero().set(sprite_record::jumping_up, 1);
    hero().set(sprite_record::jump_phase, uint32_t(c.phase));
    stick().set(stick_record_fields::direction, 2);  // no sideways part
    ASSERT_EQ(start_thrust(), 1u);
    // Cleared after the start, so that the check below concerns the frame alone.
    hero().set(sprite_record::moved, 0);
    thrust_frame();
    EXPECT_EQ(spot(0), spot_at(kX, c.to_y, 2));
    EXPECT_EQ(hero().get(sprite_record::jumping_up), c.up);
    EXPECT_EQ(hero().get(sprite_record::jumping_down), c.down);
    EXPECT_EQ(hero().get(sprite_record::jump_phase), c.to_phase);
    EXPECT_EQ(slot_frame_counter.at(0).get(), 1u) << "only the thrust's own count";
    EXPECT_EQ(hero().get(sprite_record::moved), 0u);
    EXPECT_EQ(action(), kAirThrust);
  }
}

TEST_F(ThrustTest, AnAirThrustThatLandsOnLevelGroundGoesOnStanding) {
  // Four rows over the floor, falling by 2 and then 3 rows a frame.
  hero_on();
  // Comes after hero_on, which puts the hero on the floor row itself.
  world::place_hero(kX, kY - 4);
  world::jump_rows({3, 2, 1, 1});
  hero().set(sprite_record::jumping_down, 1);
  hero().set(sprite_record::jump_phase, 1);
  ASSERT_EQ(start_thrust(), 1u);
  ASSERT_EQ(action(), kAirThrust);
  // Phase 1 falls 2 rows, from 16 to 18, and the phase goes down to 0.
  thrust_frame();
  EXPECT_EQ(spot(0), spot_at(kX, kY - 2, 2));
  EXPECT_EQ(action(), kAirThrust);
  // Set by hand, since an air thrust takes no forward step. The landing has to clear the mark:
  // left set with the counter at 1, it would make a ground frame or a break-off take back a step
  // that was never made.
  lunge_shifted.set(1);
  // Phase 0 would fall 3 rows, but the floor at row 20 stops the hero after 2. The image is chosen
  // while the counter is still 1, and the counter then goes on to 2.
  thrust_frame();
  EXPECT_EQ(spot(0), spot_at(kX, kY, 2));
  EXPECT_EQ(hero().get(sprite_record::jumping_down), 0u);
  EXPECT_EQ(action(), kThrust);
  EXPECT_EQ(slot_image_pointer.at(0).get(), image_of(kThrust, 1)) << "the counter is not restarted";
  EXPECT_EQ(slot_frame_counter.at(0).get(), 2u);
  EXPECT_EQ(lunge_shifted.get(), 0u);
  EXPECT_EQ(hero().get(sprite_record::thrusting), 1u);
}

TEST_F(ThrustTest, AnAirThrustThatLandsOnASlopeKeepsItsActionAndSlides) {
  hero_on(0, {{kX, kY + 1, kFloor}, {kX - 1, kY + 1, kFloor}, {kX - 2, kY + 1, kFloor}});
  world::set_block(kX, kY, kSlopeLeft);
  // hero_on left floor here. Opening it lets the slide go down to the left, towards the floor in
  // row 21.
  world::set_block(kX - 1, kY, 0);
  world::place_hero(kX, kY - 1);
  hero().set(sprite_record::jumping_down, 1);
  hero().set(sprite_record::jump_phase, 2);
  ASSERT_EQ(start_thrust(), 1u);
  kit::spy(slide_start).args(2);
  thrust_frame();
  // Landing on a slope skips the change to the standing thrust, and a slide that reaches a floor
  // during a thrust leaves the action alone.
  EXPECT_EQ(action(), kAirThrust);
  ASSERT_EQ(kit::call_count(slide_start), 1);
  EXPECT_EQ(kit::calls_to(slide_start)[0].args,
            (std::vector<uint32_t>{uint32_t(-1), hero_motion_record.at(0).at(motion_record::block_37)}));
  EXPECT_LT(spot(0).x, kX) << "slid down to the left";
  EXPECT_EQ(hero().get(sprite_record::thrusting), 1u);
}

TEST_F(ThrustTest, OnTheGroundAThrustSlidesOnSlopesAndDropsThroughOpenAirAndDoors) {
  struct Case {
    const char* what;
    std::vector<Block> column;  // the blocks at x = 20 from the hero's row down
    int32_t dy;
    int32_t slide;  // the slide's direction, 0 none
    bool riding = false;
  };
  // The drop makes three passes and each moves the hero down one row at most, so five open rows
  // still give 3. A pass that finds a slope hands over to the slide and ends the drop: open, then
  // 86 gives one row and one slide. Riding skips the drop and the slide together.
  const Case cases[] = {
      {"a floor: nothing", {{kX, kY, kFloor}}, 0, 0},
      {"open for two rows: two blocks down", {{kX, kY, 0}, {kX, kY + 1, 0}, {kX, kY + 2, kFloor}}, 2, 0},
      {"open for five rows: three blocks down", {{kX, kY, 0}, {kX, kY + 1, 0}, {kX, kY + 2, 0}, {kX, kY + 3, 0}}, 3, 0},
      {"a door and open air", {{kX, kY, kDoor}, {kX, kY + 1, 0}, {kX, kY + 2, kFloor}}, 2, 0},
      {"an 82 stops the drop", {{kX, kY, 0}, {kX, kY + 1, kHalt}}, 1, 0},
      {"86 under the feet", {{kX, kY, kSlopeRight}}, 0, 1},
      {"37 under the feet", {{kX, kY, kSlopeLeft}}, 0, -1},
      {"open, then 86: the pass slides", {{kX, kY, 0}, {kX, kY + 1, kSlopeRight}}, 1, 1},
      {"riding over open air: no drop", {{kX, kY, 0}, {kX, kY + 1, 0}, {kX, kY + 2, kFloor}}, 0, 0, true},
      {"riding on an 86: no slide", {{kX, kY, kSlopeRight}}, 0, 0, true},
      {"riding, open, then 37: neither", {{kX, kY, 0}, {kX, kY + 1, kSlopeLeft}}, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    hero_on();
    // Empties the column from the hero's row down, so that a block the case does not list is open
    // air and not the floor of hero_on.
    for (int32_t y = kY; y < kHeight; ++y) world::set_block(kX, y, 0);
    for (const Block& b : c.column) world::set_block(b.x, b.y, b.code);
    // Over open air this picks the air thrust but sets neither jumping flag, so the frame still
    // takes the ground path, where the drop is made.
    ASSERT_EQ(start_thrust(), 1u);
    // Set after the start, so that the frame itself has to look at the flag.
    hero().set(sprite_record::riding, c.riding ? 1 : 0);
    kit::stand_in(slide_start).args(2);
    thrust_frame();
    EXPECT_EQ(spot(0).y, kY + c.dy);
    ASSERT_EQ(kit::call_count(slide_start), c.slide ? 1 : 0);
    if (c.slide) { EXPECT_EQ(int32_t(kit::calls_to(slide_start)[0].args[0]), c.slide); }
  }
}

TEST_F(ThrustTest, TheEndChoosesTheFollowingAction) {
  struct Case {
    const char* what;
    uint8_t foot;
    Field<1, false> flag;
    uint32_t action, entry;
  };
  // end_thrust asks in this order: crouching, rising, then falling or loose footing, and standing
  // if none holds. Falling and loose footing begin at entry 1 of the in-air action, the others at
  // entry 0.
  const Case cases[] = {
      {"standing", kFloor, sprite_record::image_changed, kStand, 0},
      {"crouching", kFloor, sprite_record::crouching, kCrouched, 0},
      {"rising", kFloor, sprite_record::jumping_up, kInAir, 0},
      {"falling", kFloor, sprite_record::jumping_down, kInAir, 1},
      {"over open air", 0, sprite_record::image_changed, kInAir, 1},
      {"on a slope", kSlopeRight, sprite_record::image_changed, kInAir, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    hero_on(c.foot);
    set_action(kThrust);
    hero().set(sprite_record::thrusting, 1);
    hero().set(c.flag, 1);
    // Neither 0 nor 1, so that both possible results show as a write.
    slot_frame_counter.at(0).set(2);
    fall_count.set(3);
    kit::call(end_thrust_start);
    EXPECT_EQ(action(), c.action);
    EXPECT_EQ(slot_frame_counter.at(0).get(), c.entry);
    EXPECT_EQ(slot_image_pointer.at(0).get(), image_of(c.action, c.entry));
    EXPECT_EQ(hero().get(sprite_record::thrusting), 0u);
    EXPECT_EQ(fall_count.get(), 0u);
  }
}

TEST_F(ThrustTest, TheBreakOffEndsARunningThrustAtOnceAndLeavesOtherActionsAlone) {
  // Codes other than 6, 7 and 10, among them the neighbours 5, 9 and 11. The action code decides,
  // not the thrusting flag, which is set here as well. Counter 1 with lunge_shifted set is the
  // very state in which a step would be taken back, so a missing test of the code would move the
  // image.
  for (uint32_t code : {0u, 2u, 4u, 5u, 9u, 11u, 15u, 16u}) {
    SCOPED_TRACE(code);
    kit::reset();
    hero_on();
    set_action(code);
    hero().set(sprite_record::thrusting, 1);
    slot_frame_counter.at(0).set(1);
    lunge_shifted.set(1);
    const std::vector<uint8_t> before = globals();
    kit::call(end_thrust_after_anim_start);
    EXPECT_TRUE(globals() == before);
  }
  // In the middle of a stepped thrust: the step is taken back and the thrust ends in the call.
  for (uint32_t code : {kThrust, kAirThrust, kCrouchedThrust}) {
    SCOPED_TRACE(code);
    kit::reset();
    hero_on();
    slot_x.at(0).set(30);
    ASSERT_EQ(start_thrust(), 1u);
    // On the floor the start picks action 6 with the lunge allowed. The code is changed
    // afterwards, so that the frame steps the image from 30 to 34 under each of the three actions.
    set_action(code);
    thrust_frame();
    ASSERT_EQ(slot_frame_counter.at(0).get(), 1u);
    ASSERT_EQ(slot_x.at(0).get(), 34);
    kit::call(end_thrust_after_anim_start);
    EXPECT_EQ(slot_x.at(0).get(), 30);
    EXPECT_EQ(hero().get(sprite_record::thrusting), 0u);
    // The following action depends on the hero's flags and footing, not on the thrust that was
    // broken off: without the crouching flag even a crouched thrust ends in standing.
    EXPECT_EQ(action(), kStand);
    EXPECT_EQ(slot_frame_counter.at(0).get(), 0u);
  }
}

TEST_F(ThrustTest, ThrustFramesEndTheSameWithYields) {
  kit::replay([] {
    hero_on(0);
    world::place_hero(kX, kY - 8);
    world::jump_rows({3, 2, 1, 1});
    hero().set(sprite_record::jumping_up, 1);
    hero().set(sprite_record::jump_phase, 0);
    kit::call(init_sword_thrust_start);
    // The phases 0, 1 and 2 rise 3, 2 and 1 rows, from row 12 to row 6, so the yields fall within
    // the probe loop of the rise.
    for (int i = 0; i < 3; ++i) kit::call(sword_thrust_start);
    // On the ground over a gap: the drop passes.
    world::place_hero(kX, kY);
    for (int32_t y = kY; y < kY + 3; ++y) world::set_block(kX, y, 0);
    // With either jumping flag set the frame would skip the drop passes.
    hero().set(sprite_record::jumping_up, 0);
    hero().set(sprite_record::jumping_down, 0);
    // Needed before the next start, which is refused while thrusting is set.
    kit::call(end_thrust_start);
    kit::call(init_sword_thrust_start);
    kit::call(sword_thrust_start);
  });
}

}  // namespace
