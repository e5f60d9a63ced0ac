/*
 * Checks the move type 4 routine on slot 8 over a small map: falls, landings, walls, the end of
 * the course and the image flag. course_map lays the ground, runner then places the enemy with its
 * pattern and actions, and step makes one call, whose result is 1 when the course ended. Where
 * block 74 can be reached, restart_stand_in replaces the set-up routine, so that restarts can be
 * counted and put the enemy back at a known place.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/testkit/kit.h"
#include "game/testkit/slot_world.h"

namespace {
using MoveType4Test = kit::Test;
namespace spr = sprite_record;
namespace m4 = sprite_record::move_4;

constexpr uint32_t kSlot = 8;

Record sprite() { return {sprite_records.at(kSlot).get()}; }
Record position() { return {position_records.at(kSlot).get()}; }
int32_t x() { return position().get(position_record::x); }
int32_t y() { return position().get(position_record::y); }

// Ten rows 30 columns wide, ground from row 8; `edit` changes it.
void course_map(const std::function<void(std::vector<std::string>&)>& edit = {}) {
  std::vector<std::string> rows(10, std::string(30, '.'));
  // The foot point stands in the ground row itself, so y is 8 on this ground, not 7. Row 9 is the
  // last row, below which the routine does not let a fall go.
  rows[8] = rows[9] = std::string(30, '=');
  if (edit) edit(rows);
  world::map({rows[0], rows[1], rows[2], rows[3], rows[4], rows[5], rows[6], rows[7], rows[8], rows[9]});
}
void runner(int32_t x, int32_t y, int32_t facing, uint16_t pattern = 0, uint8_t delay = 2) {
  world::sprite_set(0, 7);
  world::place_enemy(kSlot, {.move_type = 4, .x = x, .y = y, .facing = facing, .delay = delay});
  // A landing that faces left selects the first action, index 0, and one that faces right the
  // second, index 1.
  world::enemy_actions(kSlot, {2, world::sequence(0, {0, 1, 999})}, {3, world::sequence(1, {3, 4, 999})});
  sprite().set(m4::pattern, pattern);
  // Mask 2 makes the first landing read bit 1; bit 0 of the pattern is not read.
  sprite().set(m4::pattern_mask, 2);
}
// Parity 1 keeps image_changed as it stands; parity 0 has the routine clear it first.
uint32_t step(uint32_t parity = 1) { return kit::call(move_type_4_start, {kSlot, parity}); }
// Back to the start column, and row when one is given, as the set-up would put it.
void restart_stand_in(int32_t start_x, std::optional<int32_t> start_y = std::nullopt) {
  // restart_count is left alone here, since the routine counts it down across restarts.
  kit::stand_in(reinit_sprite_start).args(1).answers([start_x, start_y](const kit::Call&) {
    position().set(position_record::x, uint32_t(start_x));
    slot_x.at(kSlot).set(uint32_t(start_x - 8));
    if (start_y) {
      position().set(position_record::y, uint32_t(*start_y));
      slot_y.at(kSlot).set(uint32_t(*start_y - 14));
    }
    return 0u;
  });
}

TEST_F(MoveType4Test, TheCourseEndsOnBlock74) {
  const struct {
    const char* what;
    uint8_t count;
    int arrivals, restarts;
    uint8_t count_after;
    bool active_after;
    bool landing;  // falls onto the block from three rows above it, instead of walking there
  } cases[] = {
      {"count 0 restarts every time", 0, 4, 4, 0, true, false},
      {"count 3 restarts twice, then leaves", 3, 3, 2, 0, false, false},
      {"count 1 leaves at once", 1, 1, 0, 0, false, false},
      {"count 0, landing on it, restarts every time", 0, 3, 3, 0, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    course_map([](std::vector<std::string>& rows) { rows[8][12] = 'L'; });
    const int32_t start_x = c.landing ? 12 : 10, start_y = c.landing ? 5 : 8;
    runner(start_x, start_y, 2);
    sprite().set(spr::restart_count, c.count);
    restart_stand_in(start_x, start_y);
    // Walking takes two steps, column 10 to 11 to 12, and the second answers 1; landing takes one,
    // through rows 6, 7 and 8. With count 3 the arrivals leave 2, 1 and 0, and reaching 0 clears
    // slot_active instead of restarting. A count that starts at 0 is not decremented, so it sets
    // no limit.
    for (int a = 0; a < c.arrivals; ++a) {
      SCOPED_TRACE(a);
      if (!c.landing) {
        EXPECT_EQ(step(), 0u);
      }
      EXPECT_EQ(step(), 1u);
    }
    EXPECT_EQ(kit::call_count(reinit_sprite_start), c.restarts);
    EXPECT_EQ(sprite().get(spr::restart_count), c.count_after);
    EXPECT_EQ(slot_active.at(kSlot).get(), c.active_after ? 1u : 0u);
    if (!c.active_after) {
      EXPECT_EQ(x(), 12) << "leaving play changes nothing else";
    }
  }
}

// Every code an enemy stands on ends the fall: the floors, the wall and slopes, the two
// climbables, and 74, where the course ends with the landing.
TEST_F(MoveType4Test, FallsThreeRowsAStepThenLands) {
  for (const char ground : std::string("=58n|-t/H#L\\")) {
    kit::reset();
    course_map([ground](std::vector<std::string>& rows) {
      for (int col = 0; col < 30; ++col) rows[2][size_t(col)] = '=';
      for (int col = 10; col < 30; ++col) rows[2][size_t(col)] = '.';
      rows[8][10] = ground;
    });
    SCOPED_TRACE(testing::Message() << "landing on code " << world::block(10, 8));
    const bool course_end = ground == 'L';
    // The first step takes rows 4, 5 and 6 and ends still falling; the second takes 7 and 8 and
    // lands. The pattern has bit 1 set, so the landing keeps it facing left.
    runner(10, 3, 6, 0xFFFF);  // in the air over five rows
    restart_stand_in(10);
    EXPECT_EQ(step(), 0u);
    EXPECT_EQ(y(), 6);
    EXPECT_EQ(int32_t(slot_y.at(kSlot).get()), 6 - 14);
    EXPECT_EQ(sprite().get(spr::image_changed), 0u) << "falling";
    EXPECT_EQ(sprite().get(spr::facing), 6);
    EXPECT_EQ(step(), course_end ? 1u : 0u);
    EXPECT_EQ(y(), 8);
    EXPECT_EQ(sprite().get(spr::facing), 6) << "bit 1 set";
    EXPECT_EQ(sprite().get(m4::pattern_mask), 4u);
    EXPECT_EQ(sprite().get(spr::image_changed), course_end ? 0u : 1u) << "no image step at the course's end";
    EXPECT_EQ(slot_frame_counter.at(kSlot).get(), 0u);
    EXPECT_EQ(kit::call_count(reinit_sprite_start), course_end ? 1 : 0);
  }
}

TEST_F(MoveType4Test, EachLandingTakesTheNextPatternBit) {
  for (uint16_t pattern : {uint16_t(5), uint16_t(0x8005)}) {
    SCOPED_TRACE(pattern);
    kit::reset();
    course_map();
    runner(10, 7, 6, pattern);
    for (uint32_t landing = 1; landing <= 20; ++landing) {
      SCOPED_TRACE(landing);
      position().set(position_record::y, 7);  // one row over the ground again
      slot_frame_counter.at(kSlot).set(1);
      step();
      // Landing n reads bit n: pattern 5 faces left at landing 2 alone, 0x8005 at 2 and 15. By
      // landing 16 the 16-bit mask has shifted out to 0, and from there on the enemy faces right.
      const bool left = landing < 16 && (pattern >> landing & 1) != 0;
      EXPECT_EQ(sprite().get(spr::facing), left ? 6 : 2);
      EXPECT_EQ(int32_t(slot_x.at(kSlot).get()), 10 - (left ? 9 : 8));
      EXPECT_EQ(slot_action_index.at(kSlot).get(), left ? 0u : 1u);
      EXPECT_EQ(slot_frame_counter.at(kSlot).get(), 0u);
    }
    EXPECT_EQ(sprite().get(m4::pattern_mask), 0u);
  }
}

TEST_F(MoveType4Test, AWallStopsItWithoutATurn) {
  course_map([](std::vector<std::string>& rows) { rows[7][13] = '#'; rows[8][13] = '#'; });
  runner(11, 8, 2);
  // The first step reaches column 12; the other three are refused by the wall in column 13.
  for (int i = 0; i < 4; ++i) step();
  EXPECT_EQ(x(), 12);
  EXPECT_EQ(sprite().get(spr::facing), 2);
}

TEST_F(MoveType4Test, AnOpenBlockOnTheLastRowLeavesItInTheAir) {
  course_map([](std::vector<std::string>& rows) { rows[8][10] = rows[9][10] = '.'; });
  // Row 9 is the last, so no row is fallen, yet the open block still counts as falling. That holds
  // back the image flag, which a delay of 2 would otherwise set.
  runner(10, 9, 2);
  EXPECT_EQ(step(), 0u);
  EXPECT_EQ(x(), 10);
  EXPECT_EQ(y(), 9);
  EXPECT_EQ(sprite().get(spr::image_changed), 0u) << "falling: not set again";
  EXPECT_EQ(sprite().get(m4::pattern_mask), 2u) << "no landing";
}

TEST_F(MoveType4Test, AStepBelowTheLastRowIsTakenBack) {
  // The map reads as wall below its last row; a step of the test's own goes there.
  course_map();
  runner(10, 9, 6);
  kit::stand_in(move_1_block_start).args(3).answers([](const kit::Call& c) {
    position().set(position_record::x, uint32_t(x()) + c.args[1]);
    position().set(position_record::y, 10);
    slot_x.at(kSlot).set(slot_x.at(kSlot).get() + c.args[1]);
    slot_y.at(kSlot).set(0);
    return 0u;
  });
  step();
  EXPECT_EQ(kit::calls_to(move_1_block_start)[0].args[1], uint32_t(-1));
  EXPECT_EQ(x(), 10);
  EXPECT_EQ(y(), 9);
  EXPECT_EQ(int32_t(slot_x.at(kSlot).get()), 1);
  EXPECT_EQ(int32_t(slot_y.at(kSlot).get()), 9 - 14);
}

// With a delay under 2, parity 0 clears the flag and parity 1 keeps it. From 2 up the flag ends at
// 1 for either parity, even where it was cleared just before.
TEST_F(MoveType4Test, TheImageStepFollowsDelayAndParity) {
  const struct {
    uint8_t delay;
    uint32_t parity, before, after;
  } cases[] = {
      {1, 0, 1, 0}, {1, 1, 1, 1}, {1, 1, 0, 0}, {2, 0, 0, 1}, {2, 1, 1, 1}, {8, 0, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "delay " << int(c.delay) << " parity " << c.parity << " before " << c.before);
    kit::reset();
    course_map();
    runner(10, 8, 2, 0, c.delay);  // a step on level ground leaves the flag as it was
    sprite().set(spr::image_changed, c.before);
    step(c.parity);
    EXPECT_EQ(x(), 11);
    EXPECT_EQ(sprite().get(spr::image_changed), c.after);
  }
}

TEST_F(MoveType4Test, FallsAndCoursesReplay) {
  kit::replay([] {
    course_map([](std::vector<std::string>& rows) {
      for (int col = 0; col < 14; ++col) rows[1][size_t(col)] = '=';
      rows[8][25] = 'L';
    });
    runner(3, 1, 2, 0x5);
    sprite().set(spr::restart_count, 2);
    // No row is given, so a restarted course runs along row 8 from column 3. restart_count 2
    // allows one restart; the next arrival clears slot_active.
    restart_stand_in(3);
    for (uint32_t i = 0; i < 50; ++i) kit::call(move_type_4_start, {kSlot, i & 1});
  });
}

}  // namespace
