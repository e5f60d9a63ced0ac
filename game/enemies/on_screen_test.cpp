/*
 * Checks the two window tests: the present position against the scrolled window, and the last
 * drawn place against the screen itself. Each case writes the values that matter to the routine,
 * calls it and compares the answer, 0 or 1. The cases sit on both sides of the limits, so a bound
 * moved by one block fails.
 */
#include <gtest/gtest.h>

#include "game/testkit/kit.h"
#include "game/testkit/slot_world.h"

namespace {
using OnScreenTest = kit::Test;

constexpr uint32_t kSlot = 2;

uint32_t on_screen(uint32_t slot = kSlot) { return kit::call(check_if_on_screen_start, {slot}); }

// x must lie from scroll_x + 1 to scroll_x + 93 and y from scroll_y + 14 to scroll_y + 59. At
// scroll 0, x 93 gives 93 + 10 = 103, below 104, while x 94 gives 104 and fails. At scroll_x -20,
// x -19 compares 84 with -9, which passes only as a signed test.
TEST_F(OnScreenTest, TheWindowTestsAreSignedAndBounded) {
  const struct {
    int32_t scroll_x, scroll_y, x, y;
    uint32_t want;
  } cases[] = {
      {0, 0, 1, 14, 1},    {0, 0, 0, 30, 0},     {0, 0, 93, 30, 1},   {0, 0, 94, 30, 0},
      {0, 0, 50, 13, 0},   {0, 0, 50, 59, 1},    {0, 0, 50, 60, 0},   {0, 0, -5, 30, 0},
      {0, 0, 50, -1, 0},   {10, 20, 11, 34, 1},  {10, 20, 10, 34, 0}, {10, 20, 103, 79, 1},
      {10, 20, 104, 50, 0}, {10, 20, 50, 33, 0}, {10, 20, 50, 80, 0}, {-20, -30, -19, -16, 1},
      {-20, -30, -20, -16, 0}, {-20, -30, 50, -17, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "scroll " << c.scroll_x << "," << c.scroll_y << " at " << c.x << "," << c.y);
    kit::reset();
    scroll_x.set(uint32_t(c.scroll_x));
    scroll_y.set(uint32_t(c.scroll_y));
    world::place_enemy(kSlot, {.move_type = 1, .x = c.x, .y = c.y});
    EXPECT_EQ(on_screen(), c.want);
  }
}

TEST_F(OnScreenTest, InTheDarkPlacesOneKindHidesWhileItemTwoIsNotHeld) {
  const struct {
    const char* what;
    uint32_t place, item_2, kind;
    bool active, inside;
    uint32_t want;
  } cases[] = {
      {"place 70, no item 2, kind 4", 70, 0, 4, true, true, 0},
      {"place 67", 67, 0, 4, true, true, 0},
      {"place 75", 75, 0, 4, true, true, 0},
      {"place 66", 66, 0, 4, true, true, 1},
      {"place 76", 76, 0, 4, true, true, 1},
      {"item 2 held", 70, 1, 4, true, true, 1},
      {"kind 3", 70, 0, 3, true, true, 1},
      {"out of play: the window decides", 70, 0, 4, false, true, 1},
      {"out of play and outside", 70, 0, 4, false, false, 0},
      {"the place rule allows, the window refuses", 66, 0, 4, true, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    world::place_enemy(kSlot, {.move_type = 1, .x = c.inside ? 40 : 200, .y = 30, .active = c.active});
    place_number.set(c.place);
    item_quantities.at(2).set(c.item_2);
    world::definition(kSlot).set(enemy_definition::combat_kind, c.kind);
    // The definition's index is the slot less 1; reading one entry too far would find kind 4 here
    // and hide the kind 3 case.
    world::definition(kSlot + 1).set(enemy_definition::combat_kind, 4);  // a neighbour's is not read
    EXPECT_EQ(on_screen(), c.want);
  }
}

TEST_F(OnScreenTest, TheSlotIsTheArgumentsLowWord) {
  world::place_enemy(kSlot, {.move_type = 1, .x = 40, .y = 30});
  world::place_enemy(kSlot + 1, {.move_type = 1, .x = 400, .y = 30});
  EXPECT_EQ(on_screen(0x10000 + kSlot), 1u);
  // Slot 3 stands at x 400, outside the window, so the 0 shows that slot 3 was read and not slot
  // 2.
  EXPECT_EQ(on_screen(0x10000 + kSlot + 1), 0u);
}

// x may run from -8 to 85, as 85 + 18 = 103 is below 104, and y from 0 to 45, as 45 + 14 = 59 is
// below 60.
TEST_F(OnScreenTest, TheLastDrawnPlaceIsTestedAgainstTheScreen) {
  const struct {
    int32_t px, py;
    uint32_t want;
  } cases[] = {
      {-8, 0, 1}, {-9, 10, 0}, {85, 10, 1}, {86, 10, 0}, {10, -1, 0}, {10, 0, 1}, {10, 45, 1}, {10, 46, 0},
      {85, 45, 1}, {-200, 10, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.px << "," << c.py);
    slot_previous_x.at(kSlot).set(uint32_t(c.px));
    slot_previous_y.at(kSlot).set(uint32_t(c.py));
    scroll_x.set(500);  // the screen position alone counts
    EXPECT_EQ(kit::call(check_if_was_on_screen_start, {kSlot}), c.want);
  }
}

}  // namespace
