#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/combat/combat_test_util.h"
#include "game/combat/enemy_combat_test_util.h"

namespace {
using CombatKindATest = kit::Test;
using namespace enemy_combat_test;
namespace ka = enemy_definition::kind_a;

constexpr uint32_t kSlot = 2;
// The enemy's slot position: placed at (48, 30) facing right.
constexpr int32_t kEnemyX = 40, kEnemyY = 16;

// The defaults describe a burst of one straight shot with no delays, so a test names just the
// values it depends on. The keep-distance and lob rules need another mode.
struct Shooter {
  int16_t shots = 1, muzzle_x = 7, muzzle_y = -2, speed = 4, mode = 3, gravity = 1, flight = 30, damage = 2;
  int16_t first_delay = 0, shot_delay = 0, pause = 0, hit_points = 100;
};

// The shooter in kSlot, its animations numbered 11-13 with frame delays 1-3 and repeats 4-6,
// and the stand-ins it calls. The box answers from the byte at kBoxAnswer, so that a replay's
// scenario sets it in memory; set_alternate_macro leaves no animation running.
constexpr uint32_t kBoxAnswer = 0xD8F00;
// Call it after any kit::reset() and before setting state or counters. The definition it returns
// is the one the enemy reads, so counters written through it take effect in the next frame.
Record shooter(const Shooter& s) {
  kind_table();
  kind_a_state_table();
  const Record def = enemy(kSlot, kKindA, {.x = kEnemyX + 8, .y = kEnemyY + 14});
  const int16_t words[] = {s.shots, s.muzzle_x, s.muzzle_y, s.speed, s.mode, s.gravity, s.flight, s.damage,
                           s.first_delay, s.shot_delay, s.pause, s.hit_points, 11, 12, 13, 1, 2, 3, 4, 5, 6};
  // The words go out back to back from ka::shots on, so the list above must keep the order of the
  // definition's fields. A value inserted in the middle would shift each later one into its
  // neighbour's field.
  uint32_t at = ka::shots.offset;
  for (int16_t w : words) {
    def.set(Field<2, true>{at}, uint16_t(w));
    at += 2;
  }
  write8(kBoxAnswer, 1);
  kit::stand_in(check_combat_box_start).args(4).answers([](const kit::Call&) { return read8(kBoxAnswer); });
  kit::stand_in(set_alternate_macro_start).args(5);
  kit::stand_in(do_alternate_macro_start).args(1);
  kit::stand_in(end_alternate_macro_start).args(1).answers([](const kit::Call& c) {
    sprite_of(c.args[0]).set(sprite_record::alternate_active, 0);
    return 0u;
  });
  kit::stand_in(init_projectile_start).args(11);
  kit::stand_in(kill_sprite_start).args(1);
  return def;
}
// Slot 0 is the hero. These are slot coordinates, without the foot-point offset used when placing
// the enemy, and x is relative to the scroll: the playfield x is scroll_x plus x.
void hero_at(int32_t x, int32_t y) {
  slot_x.at(0).set(uint32_t(x));
  slot_y.at(0).set(uint32_t(y));
}
uint32_t state() { return combat_state.at(kSlot).get(); }
// Leaves out the box test, which would otherwise add a line to a frame's expected calls; the first
// test checks its arguments separately.
std::vector<std::string> lines() { return combat_test::call_lines(check_combat_box_start); }
std::vector<std::string> lines_of(const std::string& name) {
  std::vector<std::string> out;
  // Matches only at the start of the line, and the space after the name keeps a longer routine
  // name with the same beginning from matching.
  for (const std::string& l : combat_test::call_lines())
    if (l.rfind(name + " ", 0) == 0) out.push_back(l);
  return out;
}

TEST_F(CombatKindATest, ThePlainRuleStartsInTheBoxAndCancelsOutsideOnlyWithBothMotionFlagsClear) {
  struct Case {
    const char* what;
    uint32_t state;
    int16_t delay;
    uint8_t animating, box, up, down;
    uint32_t state_after;
    int16_t delay_after;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"idle in the box: a start, whose first delay counts down at once", 0, 0, 0, 1, 0, 0, 1, 4, {}},
      {"idle outside: nothing", 0, 0, 0, 0, 0, 0, 0, 0, {}},
      {"waiting outside, both flags clear: a cancel", 1, 3, 0, 0, 0, 0, 0, 3, {}},
      {"waiting outside, rising: kept", 1, 3, 0, 0, 1, 0, 1, 2, {}},
      {"waiting outside, falling: kept", 1, 3, 0, 0, 0, 1, 1, 2, {}},
      {"waiting in the box: no second start", 1, 3, 0, 1, 0, 0, 1, 2, {}},
      {"between shots, animating, outside: the animation ends", 3, 2, 1, 0, 0, 0, 0, 2, {"end_alternate_macro 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    // A first delay of 5 shows the start and the countdown falling in one frame: state 0 becomes
    // 1, the counter is loaded with 5 and leaves the frame as 4.
    const Record def = shooter({.first_delay = 5});
    combat_state.at(kSlot).set(c.state);
    def.set(ka::delay_count, uint16_t(c.delay));
    // The 9s are markers: a start clears both counts, so 0 afterwards tells a fresh start from a
    // wait that was already under way.
    def.set(ka::shots_left, 9);
    def.set(ka::pause_count, 9);
    sprite_of(kSlot).set(sprite_record::alternate_active, c.animating);
    write8(kBoxAnswer, c.box);
    hero_sprite_record.at(0).set(sprite_record::jumping_up, c.up);
    hero_sprite_record.at(0).set(sprite_record::jumping_down, c.down);
    frame();
    EXPECT_EQ(state(), c.state_after);
    EXPECT_EQ(def.get(ka::delay_count), c.delay_after);
    EXPECT_EQ(lines(), c.calls);
    const bool started = c.state == 0 && c.state_after == 1;
    EXPECT_EQ(def.get(ka::shots_left), started ? 0 : 9);
    EXPECT_EQ(def.get(ka::pause_count), started ? 0 : 9);
    // The box is asked with the definition's box and mode, the slot and its facing.
    const std::vector<kit::Call> box = kit::calls_to(check_combat_box_start);
    // ASSERT rather than EXPECT, because box[0] below must not be read when no call was recorded.
    ASSERT_EQ(box.size(), 1u);
    const uint32_t d = world::definition(kSlot).address;
    EXPECT_EQ(box[0].args, (std::vector<uint32_t>{d + 84, 0, kSlot, 2}));
  }
}

TEST_F(CombatKindATest, TheKeepDistanceRuleCountsAHeroTooNearAsOutOfTheBox) {
  struct Case {
    int16_t width;
    int32_t dx;
    uint8_t box;
    uint32_t state, state_after;
  };
  // With a width of 10 the hero is too near while dx lies strictly between -5 and 5, so 4 is
  // refused and 5 starts. A width of 5 makes both bounds 0, and dx 0 already starts; a width of 6
  // refuses dx 0.
  const Case cases[] = {
      {10, 4, 1, 0, 0},       {10, 5, 1, 0, 1},  {10, -4, 1, 0, 0},     {10, -5, 1, 0, 1},
      {5, 0, 1, 0, 1},        {6, 0, 1, 0, 0},   {10, 40, 0, 0, 0},     {10, 4, 1, 1, 0},
      {10, 40, 1, 1, 1},
      // The bounds are words: width - 5 wraps to 32763, 5 - width to -32763.
      {-32768, 100, 1, 0, 0}, {-32768, -100, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width << ", dx " << c.dx << ", box " << int(c.box)
                                    << ", state " << c.state);
    kit::reset();
    // In this mode muzzle_x serves as the width. The first delay of 5 keeps an enemy that starts
    // in state 1 at the end of the frame, instead of letting it run on to the wind-up.
    const Record def = shooter({.muzzle_x = c.width, .mode = ka::lob_keep_distance, .first_delay = 5});
    combat_state.at(kSlot).set(c.state);
    // For the rows that begin in state 1: with 3 still to count, a wait that is kept ends the
    // frame in state 1. A start overwrites the 3 with the first delay.
    def.set(ka::delay_count, 3);
    write8(kBoxAnswer, c.box);
    scroll_x.set(100);
    // Puts the hero dx away from the enemy on the playfield. For dx 4 its slot x is -56, and -56 +
    // 100 is 44, which is 4 right of the enemy's 40.
    hero_at(kEnemyX - 100 + c.dx, 20);
    // The distance is taken before the box is asked: a box that moves the hero changes nothing.
    kit::stand_in(check_combat_box_start).args(4).answers([](const kit::Call&) {
      // In the row with width 10 and dx 4 this makes the distance 54, so a distance read after the
      // call would wrongly start the enemy.
      slot_x.at(0).set(slot_x.at(0).get() + 50);
      return read8(kBoxAnswer);
    });
    frame();
    EXPECT_EQ(state(), c.state_after);
  }
}

TEST_F(CombatKindATest, AFirstDelayOfZeroWindsUpInTheFrameOfTheStart) {
  // With nothing to wait for, one frame passes from idle through waiting to the wind-up and loads
  // the burst's counters on the way: 3 shots, 8 between them, a pause of 9.
  shooter({.shots = 3, .shot_delay = 8, .pause = 9});
  hero_at(kEnemyX - 1, 0);  // left of the enemy: the burst faces left
  frame();
  EXPECT_EQ(state(), 2u);
  const Record def = world::definition(kSlot);
  EXPECT_EQ(def.get(ka::facing), 6);
  EXPECT_EQ(def.get(ka::shots_left), 3);
  EXPECT_EQ(def.get(ka::delay_count), 8);
  EXPECT_EQ(def.get(ka::pause_count), 9);
  EXPECT_EQ(lines(), (std::vector<std::string>{"set_alternate_macro 2 11 4 6 1", "do_alternate_macro 2"}));
}

TEST_F(CombatKindATest, ABurstOfOneShotGoesFromWaitingThroughEveryStateBackToReady) {
  const Record def = shooter({.first_delay = 1, .shot_delay = 7});
  hero_at(kEnemyX, 0);  // level with the enemy counts as right
  std::vector<uint32_t> states;
  std::vector<int16_t> delays;
  // Frame 1 loads the delay of 1 and counts it to 0, frame 2 winds up, frame 3 fires, frame 4
  // recovers, and frame 5, with no pause to wait out, winds up again without repeating the first
  // delay.
  for (int f = 0; f < 5; ++f) {
    frame();
    states.push_back(state());
    delays.push_back(int16_t(def.get(ka::delay_count)));
  }
  EXPECT_EQ(states, (std::vector<uint32_t>{1, 2, 3, 4, 2}));
  // After the last shot of a burst the delay is 0, not the delay between shots.
  EXPECT_EQ(delays[2], 0);
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "set_alternate_macro 2 11 4 2 1", "do_alternate_macro 2",                   // wind-up
                         "init_projectile 2 47 14 4 -3 1 1 0 0 30 2",                            // the shot
                         "set_alternate_macro 2 12 5 2 2", "do_alternate_macro 2",                   // its animation
                         "set_alternate_macro 2 13 6 2 3", "do_alternate_macro 2",                   // recovery
                         "set_alternate_macro 2 11 4 2 1", "do_alternate_macro 2"}));                // the next
}

TEST_F(CombatKindATest, EachStateWaitsForItsCounterAndItsAnimation) {
  struct Case {
    const char* what;
    uint32_t state;
    int16_t delay, pause, shots_left;
    uint8_t animating;
    uint32_t state_after;
    int16_t delay_after, pause_after;
  };
  // A counter above 0 drops by one and holds the state; a running animation holds it even with the
  // counters at 0. In state 5 neither counter moves.
  const Case cases[] = {
      {"ready, winding up", 2, 0, 0, 1, 1, 2, 0, 0},
      {"between shots, counting", 3, 2, 0, 1, 0, 3, 1, 0},
      {"between shots, animating", 3, 0, 0, 1, 1, 3, 0, 0},
      {"pausing, counting", 4, 0, 2, 0, 0, 4, 0, 1},
      {"pausing, recovering", 4, 0, 0, 0, 1, 4, 0, 0},
      {"a state above 4", 5, 3, 3, 0, 0, 5, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    const Record def = shooter({});
    combat_state.at(kSlot).set(c.state);
    def.set(ka::delay_count, uint16_t(c.delay));
    def.set(ka::pause_count, uint16_t(c.pause));
    def.set(ka::shots_left, uint16_t(c.shots_left));
    sprite_of(kSlot).set(sprite_record::alternate_active, c.animating);
    frame();
    EXPECT_EQ(state(), c.state_after);
    EXPECT_EQ(def.get(ka::delay_count), c.delay_after);
    EXPECT_EQ(def.get(ka::pause_count), c.pause_after);
    EXPECT_EQ(lines(), std::vector<std::string>{});
  }
}

TEST_F(CombatKindATest, AStraightShotFliesFromTheMuzzleOnTheBurstsSide) {
  struct Case {
    int16_t facing, speed;
    std::string shot;
  };
  // Facing right the shot leaves at 40 + 7 = 47. Facing left the muzzle is mirrored to 10 - 7 = 3,
  // giving 43, and the speed is negated. A speed of 0 or below still fires here, unlike a lob.
  const Case cases[] = {
      {2, 4, "init_projectile 2 47 14 4 -3 1 1 0 0 30 2"},
      {6, 4, "init_projectile 2 43 14 -4 -3 1 1 0 0 30 2"},
      {6, 0, "init_projectile 2 43 14 0 -3 1 1 0 0 30 2"},
      {2, -3, "init_projectile 2 47 14 -3 -3 1 1 0 0 30 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shot);
    kit::reset();
    const Record def = shooter({.shots = 2, .speed = c.speed, .shot_delay = 6});
    combat_state.at(kSlot).set(2);
    def.set(ka::facing, uint16_t(c.facing));
    // One shot is left after this one, so the counter is loaded with the shot delay of 6; after
    // the last shot of a burst it would be 0.
    def.set(ka::shots_left, 2);
    frame();
    const std::string animation = "set_alternate_macro 2 12 5 " + std::to_string(c.facing) + " 2";
    EXPECT_EQ(lines(), (std::vector<std::string>{c.shot, animation, "do_alternate_macro 2"}));
    EXPECT_EQ(state(), 3u);
    EXPECT_EQ(def.get(ka::shots_left), 1);
    EXPECT_EQ(def.get(ka::delay_count), 6);
  }
}

TEST_F(CombatKindATest, ALobIsAimedAtTheHeroAndItsYSpeedHeldWithinTheSpeed) {
  struct Case {
    const char* what;
    int16_t mode, facing, speed, gravity;
    int32_t hero_x, hero_y;
    // A y speed beyond the speed is cut to it. Mode 998 then lowers the x speed as well, from 12
    // to 5 in the steep row, while 999 leaves it at 12. Where nothing is cut, both modes give the
    // same shot.
    int32_t hx, vy;
  };
  // The launch point is (45, 20) both ways (muzzle 5, 4); the target the hero's slot + (5, 6).
  const Case cases[] = {
      {"straight above, frames 1; rescaled", 998, 2, 10, 2, 40, 20, 2, 10},
      {"straight above, frames 1; clamped only", 999, 2, 10, 2, 40, 20, 10, 10},
      {"far and low: no clamp", 998, 2, 12, 0, 85, 54, 12, 10},
      {"far and low: no clamp", 999, 2, 12, 0, 85, 54, 12, 10},
      {"steeply down, quotients towards zero; rescaled", 998, 2, 12, 1, 85, -30, 5, -12},
      {"steeply down; clamped only", 999, 2, 12, 1, 85, -30, 12, -12},
      {"to the left", 998, 6, 12, 0, 0, 14, -12, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.what << ", mode " << c.mode);
    kit::reset();
    const Record def = shooter({.muzzle_x = 5, .muzzle_y = 4, .speed = c.speed, .mode = c.mode, .gravity = c.gravity});
    combat_state.at(kSlot).set(2);
    def.set(ka::facing, uint16_t(c.facing));
    def.set(ka::shots_left, 1);
    // A hero at (85, 54) makes the target (90, 60), which is 45 and 40 away from the launch point.
    // A hero at (0, 14) makes it (5, 20), level with the launch point, so without gravity the y
    // speed is 0.
    hero_at(c.hero_x, c.hero_y);
    // Spied on rather than stood in for, because the expected speeds need the real quotients and
    // products.
    kit::spy(sdiv32_start);
    kit::spy(mul32_start);
    frame();
    const std::string shot = "init_projectile 2 45 20 " + std::to_string(c.hx) + " " + std::to_string(c.vy) + " " +
                             std::to_string(c.gravity) + " 1 0 0 30 2";
    EXPECT_EQ(lines_of("init_projectile"), std::vector<std::string>{shot});
    EXPECT_EQ(state(), 3u);
    // The frames, the y speed and its two halves go through the library's arithmetic.
    EXPECT_GE(kit::call_count(sdiv32_start), 3);
    EXPECT_GE(kit::call_count(mul32_start), 1);
  }
}

TEST_F(CombatKindATest, ALobWithoutSpeedFiresNothingAndGoesIdle) {
  for (int16_t speed : {0, -1}) {
    for (int16_t mode : {998, 999}) {
      SCOPED_TRACE(testing::Message() << "speed " << speed << ", mode " << mode);
      kit::reset();
      // The straight shot accepts these speeds, but a lob gives up in state 2 before any call: no
      // animation is set and shots_left keeps its 1.
      const Record def = shooter({.speed = speed, .mode = mode});
      combat_state.at(kSlot).set(2);
      def.set(ka::facing, 2);
      def.set(ka::shots_left, 1);
      hero_at(kEnemyX + 30, 0);
      frame();
      EXPECT_EQ(lines(), std::vector<std::string>{});
      EXPECT_EQ(state(), 0u);
      EXPECT_EQ(def.get(ka::shots_left), 1);
    }
  }
}

TEST_F(CombatKindATest, ABurstReplaysTheSameWithYields) {
  kit::replay([] {
    // Everything is set up inside the lambda so that a rerun starts from the same memory. Mode 998
    // brings the aiming arithmetic into the replay, and two shots bring in the wait between them.
    shooter({.shots = 2, .mode = 998, .gravity = 1, .first_delay = 1, .shot_delay = 1, .pause = 1});
    hero_at(kEnemyX + 30, 10);
    for (int f = 0; f < 9; ++f) frame();
  });
}

}  // namespace
