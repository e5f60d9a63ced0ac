/*
 * Enters the departure routine one frame at a time and checks which calls it makes and how far the
 * enemy moves. The tests split by departure mode: 1 waits in place, below 1 does nothing, 2 and
 * above fly off until the screen band is left.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/combat/kind_c_test_util.h"

namespace {
using namespace kind_c_test;
using Lines = std::vector<std::string>;
using KindCDepartureTest = kit::Test;

constexpr uint32_t kDeparture = combat_kind_c_departure_start;

TEST_F(KindCDepartureTest, ModeOneRestartsOnceTheAnimationIsOver) {
  callees();
  enemy({.departure = 1, .speed = 16, .animating = true});
  combat_state.at(kSlot).set(4);
  EXPECT_EQ(enter(kDeparture), Lines{});
  EXPECT_EQ(enter(kDeparture), Lines{});
  animation_ends();
  EXPECT_EQ(enter(kDeparture), Lines{restart()});
  EXPECT_EQ(own_x(), 100);  // never moved
  EXPECT_EQ(combat_state.at(kSlot).get(), 4u);

  // Already over on entry: the first frame restarts.
  kit::reset();
  callees();
  enemy({.departure = 1});
  EXPECT_EQ(enter(kDeparture), Lines{restart()});
}

TEST_F(KindCDepartureTest, AModeBelowOneDoesNothing) {
  for (int16_t mode : {0, -1, -32768}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    kit::reset();
    callees();
    enemy({.departure = mode, .speed = 16});
    // An enemy this far outside the band would restart in mode 2, so silence here shows that the
    // mode check comes first.
    scroll_x.set(500);  // far off the screen
    EXPECT_EQ(enter(kDeparture), Lines{});
    EXPECT_EQ(own_x(), 100);
    EXPECT_EQ(word(def::remainder), 0);
  }
}

TEST_F(KindCDepartureTest, ModeTwoFliesOffAndRestartsOutsideTheScreen) {
  // Speed 0 stands still, so the band's ends are tested where the enemy stands.
  struct Case {
    int32_t scroll;
    bool restarts;
  };
  // With x 100 the band runs from scroll_x - 9 to scroll_x + 87: 109 gives a left end of 100,
  // still inside, and 110 gives 101, outside; 13 gives a right end of 100, inside, and 12 gives
  // 99, outside.
  const Case cases[] = {{109, false}, {110, true}, {13, false}, {12, true}, {50, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scroll_x " << c.scroll << ", x 100");
    kit::reset();
    callees();
    enemy({.departure = 2, .speed = 0, .animating = true});
    scroll_x.set(uint32_t(c.scroll));
    EXPECT_EQ(enter(kDeparture), c.restarts ? Lines{restart()} : Lines{});
    EXPECT_EQ(own_x(), 100);
  }
}

TEST_F(KindCDepartureTest, ModeTwoKeepsItsAnimationGoingAndMovesByItsFacing) {
  for (int16_t facing : {6, 2, 0}) {
    SCOPED_TRACE(testing::Message() << "facing " << facing);
    kit::reset();
    callees();
    enemy({.departure = 3, .speed = 24, .facing = facing});
    scroll_x.set(60);
    EXPECT_EQ(enter(kDeparture), animation({14, 5, 1}, facing));
    EXPECT_EQ(enter(kDeparture), Lines{});  // it runs
    // Two frames at speed 24 move 3 cells each. Facing 0 goes right like 2, since only 6 goes
    // left.
    const int32_t dx = facing == 6 ? -6 : 6;
    EXPECT_EQ(own_x(), 100 + dx);
    EXPECT_EQ(int32_t(position().get(position_record::x)), 108 + dx);
  }
}

}  // namespace
