#include <gtest/gtest.h>

#include <vector>

#include "game/testkit/kit.h"
#include "game/testkit/slot_world.h"

namespace {
using SleepersTest = kit::Test;
namespace spr = sprite_record;
namespace def = enemy_definition;

constexpr uint32_t kSlot = 4;
constexpr uint32_t kReload = 9;

Record sprite(uint32_t slot) { return {sprite_records.at(slot).get()}; }

// The combat code's box test until it is built here: the hero's point inside the box, bounds
// included, the box placed at the slot for a kind other than 0 and mirrored for kinds 2 and 3;
// no test at all while the hero's protection is on.
void combat_box_stand_in() {
  kit::stand_in(check_combat_box_start).args(4).answers([](const kit::Call& c) -> uint32_t {
    if (protection_flag.get() != 0) return 0;
    int32_t x0 = int16_t(read16(c.args[0])), y0 = int16_t(read16(c.args[0] + 2));
    int32_t x1 = int16_t(read16(c.args[0] + 4)), y1 = int16_t(read16(c.args[0] + 6));
    const uint32_t kind = c.args[1], slot = c.args[2], facing = c.args[3];
    if ((kind == 2 && facing == 6) || (kind == 3 && facing == 2)) {
      const int32_t left = -x1;
      x1 = -x0;
      x0 = left;
    }
    if (kind != 0) {
      const int32_t bx = int32_t(slot_x.at(slot).get()) + 9, by = int32_t(slot_y.at(slot).get()) + 7;
      x0 += bx, x1 += bx, y0 += by, y1 += by;
    }
    const int32_t hx = int32_t(slot_x.at(0).get()) + 9 + int32_t(scroll_x.get());
    const int32_t hy = int32_t(slot_y.at(0).get()) + 14 + int32_t(scroll_y.get());
    return x0 <= hx && hx <= x1 && y0 <= hy && hy <= y1 ? 1 : 0;
  });
}

// The hero's point at a playfield column and row (facing left, slot_x + 9 is x itself).
void hero_at(int32_t x, int32_t y) { world::place_hero(x, y, 6); }
constexpr int32_t kInside = 15, kOutside = 40;

// A sleeper in kSlot of the given mode with a kind-0 box (10, 10)-(20, 20); the second set
// (for a restarted enemy) has the same box and mode but chance 10 and reload 3.
Record sleeper(uint32_t slot, uint32_t mode, uint32_t timer, uint32_t chance) {
  const Record d = world::define_enemy(slot, {.type = 1, .x = 30, .y = 20});
  d.set(def::sleep_mode, mode);
  d.set(def::restart_sleep_mode, mode);
  d.set(def::sleep_timer, kReload);
  d.set(def::restart_sleep_timer, 3);
  d.set(def::wake_chance, chance);
  d.set(def::restart_wake_chance, 10);
  for (const auto& [x0, y0, x1, y1] : {std::array{def::wake_box_x0, def::wake_box_y0, def::wake_box_x1, def::wake_box_y1},
                                       std::array{def::restart_wake_box_x0, def::restart_wake_box_y0,
                                                  def::restart_wake_box_x1, def::restart_wake_box_y1}}) {
    d.set(x0, 10), d.set(y0, 10), d.set(x1, 20), d.set(y1, 20);
  }
  world::place_enemy(slot, {.move_type = 1, .x = 30, .y = 20, .active = false});
  slot_sleeping.at(slot).set(1);
  sprite(slot).set(spr::sleep_timer, timer);
  return d;
}
bool awake(uint32_t slot) { return slot_sleeping.at(slot).get() == 0 && slot_active.at(slot).get() == 1; }
void frame() { kit::call(check_sleepers_start); }

// The result randomize gives from a seed, the seed left as it was.
uint32_t random_from(uint32_t seed) {
  random_seed.set(seed);
  const uint32_t r = kit::call(randomize_start);
  random_seed.set(seed);
  return r;
}

TEST_F(SleepersTest, WakeOnChanceByTheChanceByte) {
  const struct {
    const char* what;
    uint32_t chance;
    uint32_t divisor;  // 0: never wakes; 1: always
  } cases[] = {
      {"0 never", 0, 0}, {"10 always", 10, 1}, {"100 always", 100, 1},
      {"3 by the number mod 33", 3, 33}, {"1 by the number mod 100", 1, 100},
      {"above 100 has no quotient: always", 150, 1}, {"255 as an unsigned byte", 255, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int woke = 0, slept = 0;
    for (uint32_t seed = 0; seed < 65536; seed += 1637) {
      kit::reset();
      const Record d = sleeper(kSlot, 0, 0, c.chance);
      const uint32_t r = random_from(seed);
      kit::call(wake_on_chance_start, {kSlot, d.address});
      const bool want = c.divisor == 1 || (c.divisor != 0 && r % c.divisor < 10);
      EXPECT_EQ(awake(kSlot), want) << "seed " << seed;
      // A failed test winds the timer up again; a wake leaves it.
      EXPECT_EQ(sprite(kSlot).get(spr::sleep_timer), want ? 0u : kReload);
      (want ? woke : slept) += 1;
    }
    if (c.divisor > 1) {
      EXPECT_TRUE(woke > 0 && slept > 0) << "the seeds show both outcomes";
    }
  }
}

TEST_F(SleepersTest, ARestartedEnemyUsesTheSecondSet) {
  Record d = sleeper(kSlot, 0, 1, 0);
  sprite(kSlot).set(spr::restarted, 1);
  d.set(def::restart_wake_chance, 0);
  frame();
  EXPECT_FALSE(awake(kSlot));
  EXPECT_EQ(sprite(kSlot).get(spr::sleep_timer), 3u);  // the second reload
  d.set(def::restart_wake_chance, 10);
  d.set(def::wake_chance, 0);
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_TRUE(awake(kSlot));
}

TEST_F(SleepersTest, TimedSleeperCountsSixteenBits) {
  Record d = sleeper(kSlot, 0, 1, 0);
  d.set(def::sleep_timer, 0);
  frame();  // a timer of 1 tests on the first frame, and fails
  EXPECT_FALSE(awake(kSlot));
  EXPECT_EQ(sprite(kSlot).get(spr::sleep_timer), 0u);
  d.set(def::wake_chance, 10);
  frame();  // a reload of 0 wraps: 65,535 frames still to go
  EXPECT_FALSE(awake(kSlot));
  EXPECT_EQ(sprite(kSlot).get(spr::sleep_timer), 65535u);
  sprite(kSlot).set(spr::sleep_timer, 2);
  frame();
  EXPECT_FALSE(awake(kSlot));
  frame();
  EXPECT_TRUE(awake(kSlot));
  // Awake, it no longer counts.
  frame();
  EXPECT_EQ(sprite(kSlot).get(spr::sleep_timer), 0u);
}

// Each frame: where the hero stands, and whether the wake test ran (seen by the reload of a
// timer kept at 0 otherwise; chance 0 never wakes).
struct Step {
  int32_t hero_x;
  bool tested;
  uint32_t latch;
};
void run_box_frames(uint32_t mode, uint32_t timer, const std::vector<Step>& steps) {
  sleeper(kSlot, mode, timer, 0);
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    hero_at(steps[i].hero_x, kInside);
    const uint32_t before = sprite(kSlot).get(spr::sleep_timer);
    frame();
    const uint32_t after = sprite(kSlot).get(spr::sleep_timer);
    EXPECT_EQ(after == kReload && before != kReload, steps[i].tested);
    EXPECT_EQ(sprite(kSlot).get(spr::box_latch), steps[i].latch);
    if (steps[i].tested && mode == 1) sprite(kSlot).set(spr::sleep_timer, 0);
  }
  EXPECT_FALSE(awake(kSlot));
}

TEST_F(SleepersTest, BoxSleeperTestsOncePerEntry) {
  combat_box_stand_in();
  run_box_frames(1, 0,
                 {{kOutside, false, 0}, {kInside, true, 1}, {kInside, false, 1}, {kInside, false, 1},
                  {kOutside, false, 0}, {kInside, true, 1}});
  EXPECT_EQ(kit::call_count(check_combat_box_start), 7);  // the latch's tests too
}

TEST_F(SleepersTest, BoxThenTimedCountsOnlyAfterTheFirstEntry) {
  combat_box_stand_in();
  run_box_frames(2, 3,
                 {{kOutside, false, 0}, {kOutside, false, 0}, {kInside, false, 0},  // starts the timer
                  {kOutside, false, 0}, {kOutside, false, 0}, {kOutside, true, 1},  // 3 frames, outside
                  {kOutside, false, 0}});
  EXPECT_EQ(sprite(kSlot).get(spr::box_triggered), 0u);
  // Until the hero is back, the timer stands.
  EXPECT_EQ(sprite(kSlot).get(spr::sleep_timer), kReload);
  hero_at(kInside, kInside);
  frame();
  EXPECT_EQ(sprite(kSlot).get(spr::box_triggered), 1u);
  frame();
  EXPECT_EQ(sprite(kSlot).get(spr::sleep_timer), kReload - 1);
}

TEST_F(SleepersTest, BoxThenTimedWithNoTimeLeftTestsOnTheFrameAfterTheEntry) {
  // A definition of this mode with a sleep timer of 0 sets up exactly this: the timer is not
  // counted past 0 into 65,535 frames, the wake test comes at once.
  combat_box_stand_in();
  run_box_frames(2, 0, {{kOutside, false, 0}, {kInside, false, 0}, {kOutside, true, 1}});
  EXPECT_EQ(sprite(kSlot).get(spr::box_triggered), 0u);
}

TEST_F(SleepersTest, ProtectionStopsBoxWakesAndClearsLatches) {
  combat_box_stand_in();
  sleeper(kSlot + 1, 0, 100, 10);  // awake, with its latch set
  slot_sleeping.at(kSlot + 1).set(0);
  slot_active.at(kSlot + 1).set(1);
  sprite(kSlot + 1).set(spr::box_latch, 1);
  hero_at(kInside, kInside);
  frame();
  EXPECT_EQ(sprite(kSlot + 1).get(spr::box_latch), 1u) << "an awake slot keeps its latch while the hero is in";
  protection_flag.set(1);
  sleeper(kSlot, 1, 0, 10);
  frame();
  EXPECT_FALSE(awake(kSlot));
  EXPECT_EQ(sprite(kSlot + 1).get(spr::box_latch), 0u);
  protection_flag.set(0);
  frame();
  EXPECT_TRUE(awake(kSlot));
}

TEST_F(SleepersTest, ABoxAtTheSlotsImage) {
  combat_box_stand_in();
  Record d = sleeper(kSlot, 1, 0, 10);
  d.set(def::wake_box_kind, 1);
  d.set(def::wake_box_x0, -2), d.set(def::wake_box_y0, -2), d.set(def::wake_box_x1, 2), d.set(def::wake_box_y1, 2);
  // The slot's image at (22, 6): the box is (29, 11)-(33, 15).
  hero_at(28, 13);
  frame();
  EXPECT_FALSE(awake(kSlot));
  hero_at(29, 13);
  frame();
  EXPECT_TRUE(awake(kSlot));
  EXPECT_EQ(kit::calls_to(check_combat_box_start).back().args[1], 1u);
  EXPECT_EQ(kit::calls_to(check_combat_box_start).back().args[2], kSlot);
  EXPECT_EQ(kit::calls_to(check_combat_box_start).back().args[3], 0u);
}

TEST_F(SleepersTest, SlotLoopReplays) {
  kit::replay([] {
    combat_box_stand_in();
    for (uint32_t s = 1; s <= 20; ++s) sleeper(s, s % 3, s % 4, s * 7 % 12);
    hero_at(kInside, kInside);
    for (uint32_t f = 0; f < 6; ++f) {
      random_seed.set(f * 911);
      frame();
    }
  });
}

}  // namespace
