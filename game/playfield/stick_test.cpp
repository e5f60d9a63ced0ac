// The pointer as a stick: direction codes, re-centring, the jump-steering rule and the
// settling read, with the scripted pointer.
#include <gtest/gtest.h>

#include "game/testkit/kit.h"

namespace {

using StickTest = kit::Test;

uint32_t direction() { return uint32_t(stick_record.at(0).get(stick_record_fields::direction)); }

// check_stick on stick_record with the pointer at (x, y) in halved units.
void check_stick_at(int32_t x, int32_t y, uint32_t buttons = 0) {
  kit::pointer_script({{0, {2 * x, 2 * y, buttons}}});
  kit::call(check_stick_start, {stick_record.address()});
}

TEST_F(StickTest, MotionSinceThePreviousReadGivesTheDirectionCode) {
  struct Case {
    int32_t x, y;
    uint32_t code;
  } cases[] = {
      {101, 103, 3}, {101, 102, 2}, {101, 98, 1}, {101, 99, 2}, {100, 101, 4}, {100, 99, 8},
      {99, 101, 6},  {99, 98, 7},   {99, 103, 5}, {99, 102, 6}, {100, 100, 0},
      {99, 99, 6},  // walking left with a slight rise is still left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    kit::reset();
    input_prev_x.set(100);
    input_prev_y.set(100);
    stick_record.at(0).set(stick_record_fields::direction, 9);
    check_stick_at(c.x, c.y);
    EXPECT_EQ(direction(), c.code);
    EXPECT_EQ(input_x.get(), uint32_t(c.x));
    EXPECT_EQ(input_prev_x.get(), uint32_t(c.x));
    EXPECT_EQ(input_prev_y.get(), uint32_t(c.y));
    EXPECT_EQ(kit::call_count(pt_set_position_start), 0);
  }
}

TEST_F(StickTest, ThePointerIsBroughtBackOnlyOnceItLeavesTheBox) {
  struct Case {
    int32_t device_x, device_y;
    bool recentres;
  } cases[] = {
      {728, 240, false}, {729, 240, false}, {730, 240, true},  // 364 inside, 365 out; 729 halves to 364
      {40, 240, false},  {38, 240, true},   {-1, 240, true},   // 20 inside, 19 out; -1 halves to -1
      {384, 440, false}, {384, 442, true},                     // y 220 inside, 221 out
      {384, 40, false},  {384, 38, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.device_x << "," << c.device_y);
    kit::reset();
    input_prev_x.set(192);
    input_prev_y.set(120);
    kit::pointer_script({{0, {c.device_x, c.device_y, 0}}});
    kit::call(check_stick_start, {stick_record.address()});
    ASSERT_EQ(kit::call_count(pt_set_position_start), c.recentres ? 1 : 0);
    if (c.recentres) {
      EXPECT_EQ(kit::calls_to(pt_set_position_start)[0].args, (std::vector<uint32_t>{kit::kVideoPath, 384, 240}));
      EXPECT_EQ(input_x.get(), 192u);
      EXPECT_EQ(input_y.get(), 120u);
    } else {
      EXPECT_EQ(int32_t(input_x.get()), c.device_x >> 1);
    }
    EXPECT_EQ(input_prev_x.get(), input_x.get());
    EXPECT_EQ(input_prev_y.get(), input_y.get());
  }
}

TEST_F(StickTest, AReCentredMoveStillCountsAndTheNextReadMeasuresFromTheCentre) {
  input_prev_x.set(360);
  input_prev_y.set(100);
  check_stick_at(366, 97);
  EXPECT_EQ(direction(), 1u) << "up-right, although the pointer was brought back";
  EXPECT_EQ(kit::pointer_now().x, 384);
  // The jump back to the centre is no motion: the pointer stands where it was put.
  kit::call(check_stick_start, {stick_record.address()});
  EXPECT_EQ(direction(), 0u);
  // And a move from there is measured from (192, 120).
  kit::at_time(timebase.counter + 10).pointer(386, 246);
  kit::idle(100);
  kit::call(check_stick_start, {stick_record.address()});
  EXPECT_EQ(direction(), 3u);
  EXPECT_EQ(input_x.get(), 193u);
  EXPECT_EQ(input_y.get(), 123u);
}

TEST_F(StickTest, OnlyTheTwoButtonBitsAreKept) {
  // The pointer's word is 0x8000 | the bits.
  for (uint32_t bits : {0u, 1u, 2u, 3u, 0x41u}) {
    kit::reset();
    input_prev_x.set(100);
    input_prev_y.set(100);
    check_stick_at(100, 100, bits);
    EXPECT_EQ(input_buttons.get(), bits & 3) << bits;
  }
}

TEST_F(StickTest, AFailedReadKeepsThePreviousValues) {
  input_x.set(150);
  input_y.set(100);
  input_prev_x.set(150);
  input_prev_y.set(50);
  input_buttons.set(2);
  kit::pointer_script({{0, kit::pointer_failure()}});
  kit::call(check_stick_start, {stick_record.address()});
  // What the failed read left is used as it stands: halved once more, as the game does.
  EXPECT_EQ(input_x.get(), 75u);
  EXPECT_EQ(input_buttons.get(), 2u);
  EXPECT_EQ(direction(), 6u);
}

// ---- fix_jump_stick ---------------------------------------------------------------------------

struct Stick {
  int32_t d, j, s, n;
};
void put(const Stick& k) {
  const Record r = stick_record.at(0);
  r.set(stick_record_fields::direction, uint32_t(k.d));
  r.set(stick_record_fields::jump_direction, uint32_t(k.j));
  r.set(stick_record_fields::steer_direction, uint32_t(k.s));
  r.set(stick_record_fields::release_count, uint32_t(k.n));
}
Stick got() {
  const Record r = stick_record.at(0);
  return {r.get(stick_record_fields::direction), r.get(stick_record_fields::jump_direction),
          r.get(stick_record_fields::steer_direction), r.get(stick_record_fields::release_count)};
}
void fix_jump() { kit::call(fix_jump_stick_start, {stick_record.address()}); }
void expect_stick(const Stick& want) {
  const Stick g = got();
  EXPECT_EQ(g.d, want.d);
  EXPECT_EQ(g.j, want.j);
  EXPECT_EQ(g.s, want.s);
  EXPECT_EQ(g.n, want.n);
}

TEST_F(StickTest, EveryFourthNeutralReadMakesTheJumpStraightUp) {
  put({0, 3, 0, 0});
  for (int32_t n = 1; n <= 3; ++n) {
    fix_jump();
    expect_stick({0, 3, 0, n});
  }
  fix_jump();
  expect_stick({0, 8, 0, 0});
  // A non-neutral read leaves the count alone.
  put({2, 1, 1, 2});
  fix_jump();
  expect_stick({2, 1, 1, 2});
}

TEST_F(StickTest, AJumpGoingUpTakesTheFirstSideAndKeepsToIt) {
  struct Case {
    Stick before, after;
  } cases[] = {
      {{6, 8, 0, 0}, {6, 7, 7, 0}},  // left first, from no side
      {{5, 8, 0, 1}, {5, 7, 7, 1}},
      {{7, 8, 7, 0}, {7, 7, 7, 0}},
      {{2, 8, 0, 0}, {2, 1, 1, 0}},  // right
      {{1, 8, 0, 0}, {1, 1, 1, 0}},
      {{3, 8, 1, 0}, {3, 1, 1, 0}},
      {{2, 8, 7, 0}, {2, 8, 7, 0}},  // after a left steer, no right one
      {{6, 8, 1, 0}, {6, 8, 1, 0}},  // after a right steer, no left one
      {{2, 7, 0, 0}, {2, 7, 0, 0}},  // the jump is no longer straight up
      {{4, 8, 0, 0}, {4, 8, 0, 0}},  // down and up do not steer
      {{8, 8, 0, 0}, {8, 8, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "d " << c.before.d << " j " << c.before.j << " s " << c.before.s);
    put(c.before);
    fix_jump();
    expect_stick(c.after);
  }
  // The sequence: a left steer, then right pushes change nothing, even with j back at 8.
  put({6, 8, 0, 0});
  fix_jump();
  stick_record.at(0).set(stick_record_fields::direction, 2);
  fix_jump();
  expect_stick({2, 7, 7, 0});
  stick_record.at(0).set(stick_record_fields::jump_direction, 8);
  fix_jump();
  expect_stick({2, 8, 7, 0});
}

// ---- debounce_stick ---------------------------------------------------------------------------

TEST_F(StickTest, DebounceStickReCentresAndLeavesTheStickAtRest) {
  stick_record.at(0).set(stick_record_fields::direction, 5);
  input_prev_x.set(3);
  kit::pointer_script({{0, {760, 10, 1}}});
  kit::call(debounce_stick_start);
  EXPECT_EQ(direction(), 0u);
  EXPECT_EQ(input_x.get(), 192u);
  EXPECT_EQ(input_y.get(), 120u);
  EXPECT_EQ(input_prev_x.get(), 192u);
  EXPECT_EQ(input_prev_y.get(), 120u);
  EXPECT_EQ(input_buttons.get(), 0u) << "the buttons go to a local";
  ASSERT_EQ(kit::call_count(pt_set_position_start), 1);
  EXPECT_EQ(kit::calls_to(pt_set_position_start)[0].args, (std::vector<uint32_t>{kit::kVideoPath, 384, 240}));
  // Inside the box it only takes the position.
  kit::reset();
  kit::pointer_script({{0, {300, 200, 0}}});
  kit::call(debounce_stick_start);
  EXPECT_EQ(input_prev_x.get(), 150u);
  EXPECT_EQ(input_prev_y.get(), 100u);
  EXPECT_EQ(kit::call_count(pt_set_position_start), 0);
}

}  // namespace
