#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/combat/kind_c_test_util.h"

namespace {
using namespace kind_c_test;
using KindCSectionsTest = kit::Test;

// Where each section takes its fine step: a patroller walking in its band, a turn-point
// attacker with the hero in its box, a departure of mode 2 on the screen.
struct Section {
  const char* what;
  uint32_t entry;
  Enemy enemy;
  uint32_t in_box;
};
std::vector<Section> sections(int16_t speed) {
  return {
      {"patrol", combat_kind_c_patrol_start, {.speed = speed, .animating = true}, 0},
      {"attack run", combat_kind_c_attack_start,
       {.attack = 2, .speed = speed, .turn_point = 1000, .repeats = 1, .animating = true}, 1},
      {"departure", combat_kind_c_departure_start, {.departure = 2, .speed = speed, .animating = true}, 0},
  };
}

TEST_F(KindCSectionsTest, TheFineStepIsTheSameInEverySection) {
  struct Case {
    int16_t speed;
    std::vector<int32_t> steps, remainders;
  };
  const Case cases[] = {
      {12, {1, 2, 1, 2}, {4, 0, 4, 0}},
      {8, {1, 1, 1, 1}, {0, 0, 0, 0}},
      {-12, {-1, -2, -1, -2}, {-4, 0, -4, 0}},
      {7, {0, 1, 1, 1}, {7, 6, 5, 4}},
      {0, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    for (const Section& s : sections(c.speed)) {
      SCOPED_TRACE(testing::Message() << s.what << ", speed " << c.speed);
      kit::reset();
      callees(s.in_box);
      enemy(s.enemy);
      hero_at(100, 64);
      scroll_x.set(60);  // the departure stays on the screen
      int32_t x = 100;
      for (size_t f = 0; f < c.steps.size(); ++f) {
        enter(s.entry);
        x += c.steps[f];
        EXPECT_EQ(word(def::step), c.steps[f]) << "frame " << f;
        EXPECT_EQ(word(def::remainder), c.remainders[f]) << "frame " << f;
        EXPECT_EQ(own_x(), x) << "frame " << f;
        EXPECT_EQ(int32_t(position().get(position_record::x)), x + 8) << "frame " << f;
      }
    }
  }
}

// A patroller that walks, turns, steps down, engages with a turn point, charges past it,
// patrols again, engages once more and departs: every kind of call site of the three
// sections in one run, each frame entering the section of the enemy's state. The hero stands
// in the box from frame 4 to 19; every animation lasts one frame.
constexpr int kFrames = 26;
void busy_enemy(std::vector<uint32_t>* states = nullptr) {
  const uint32_t by_state[] = {0, 0, combat_kind_c_patrol_start, combat_kind_c_attack_start,
                               combat_kind_c_departure_start};
  callees(0, 1234);
  enemy({.movement = 3, .attack = 2, .departure = 2, .speed = 12, .turn_range = 0, .facing = 6, .repeats = 1});
  combat_state.at(kSlot).set(2);
  hero_at(160, 90);
  scroll_x.set(60);
  for (int f = 0; f < kFrames; ++f) {
    box_answers(f >= 4 && f < 20 ? 1 : 0);
    enter(by_state[combat_state.at(kSlot).get()]);
    animation_ends();
    if (states) states->push_back(combat_state.at(kSlot).get());
  }
}

TEST_F(KindCSectionsTest, AReplayWithYieldsFindsNoDifference) {
  EXPECT_TRUE(kit::replay([] { busy_enemy(); }).same);
  // The run takes every turn: back to the patrol once, then away.
  kit::reset();
  std::vector<uint32_t> states;
  busy_enemy(&states);
  std::vector<uint32_t> changes{states[0]};
  for (uint32_t st : states)
    if (st != changes.back()) changes.push_back(st);
  EXPECT_EQ(changes, (std::vector<uint32_t>{2, 3, 2, 3, 4}));
  EXPECT_EQ(word(def::repeats_left), 0);
  EXPECT_GT(own_x(), 120);
  EXPECT_GT(own_y(), 50);
  EXPECT_EQ(kit::call_count(check_for_restart_start), 0);
}

}  // namespace
