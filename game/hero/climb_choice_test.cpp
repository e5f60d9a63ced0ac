/*
 * Checks how a stick pushed up or down on the ground turns into a climb, a jump, a crouch or
 * nothing. The first table goes through the upward and downward choice routines and compares
 * action codes, stick fields and position. The later tests call check_for_climb_start directly, to
 * see the approach walk and the column test with no climb started after them. The climb_a and
 * climb_b flags join the two levels: check_for_climb sets them, and its callers read them to
 * choose the action and start the climb.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/hero/hero_test_util.h"

namespace {
using namespace hero_test;

using ClimbChoiceTest = kit::Test;

// Differs from the 2 that a started climb writes to facing, so the change and the value saved in
// facing_before_climb can be told apart.
constexpr int32_t kOldFacing = 6;
constexpr uint32_t kStickDirection = 7;  // up-left, so that the copies into the jump show

// The hero on a map, facing left, with the counters ready and the stick pushed.
void hero_on(std::initializer_list<std::string> rows, int32_t x, int32_t y) {
  world::map(rows);
  place(0, x, y, 1, kOldFacing);
  // Ten is the least count that lets a jump or a crouch through, so neither is held back unless a
  // case lowers its counter.
  spr(0).set(sprite_record::up_count, 10);
  spr(0).set(sprite_record::down_count, 10);
  // A jump clears image_changed and the outcome of nothing leaves it, so it starts at 1 to tell
  // the two apart.
  spr(0).set(sprite_record::image_changed, 1);
  stick().set(stick_record_fields::direction, kStickDirection);
  // 9 marks a field not written: a climb puts 0 or 4 in jump_direction, and a jump copies 7 into
  // both fields.
  stick().set(stick_record_fields::jump_direction, 9);
  stick().set(stick_record_fields::steer_direction, 9);
  // Has to be in place before the routine under test runs, because actions_chosen reads its
  // recorded calls; the one argument is the action code.
  kit::stand_in(go_find_hero_action_start).args(1);
}
// The codes come back in call order, which lets the cases with both kinds check that 11 or 14 is
// chosen last.
std::vector<uint32_t> actions_chosen() {
  std::vector<uint32_t> codes;
  for (const kit::Call& c : kit::calls_to(go_find_hero_action_start)) codes.push_back(c.args[0]);
  return codes;
}

enum Outcome { kNothing, kClimb, kJump, kCrouch };

struct ChoiceCase {
  const char* what;
  std::initializer_list<std::string> rows;
  int32_t x, y;
  bool up;
  // Below 10 neither a jump nor a crouch starts, 10 is enough, and a larger count such as 200 is
  // brought down to 10. A climb does not look at it, so the 48 case with up_count 0 still climbs.
  uint32_t count;     // up_count going up, down_count going down
  // check_for_climb sets one flag without clearing the other. With climb_a left at 1, a column of
  // 25 makes the caller choose both actions: 12 then 11 going up, 13 then 14 going down.
  bool stale_climb_a; // climb_a already set
  Outcome outcome;
  // 12 and 11 are the climbs up a 48 and a 25, 13 and 14 the climbs down, and 4 the jump. A crouch
  // chooses no action, so its list is empty.
  std::vector<uint32_t> actions;
  // The approach walk plus the climb's first move. In ".n==H" the walk goes from x 1 to x 4 and
  // the climb rises a row, giving 3 and -1. A climb down begins with three rows, and a jump has
  // not moved the hero yet.
  int32_t dx, dy;
};

TEST_F(ClimbChoiceTest, TheStickUpOrDownChoosesAClimbAJumpOrACrouch) {
  // The approach with no column uses up_count 0 on purpose: a failed walk falls through to the
  // jump test, and with 10 the outcome would be a jump.
  const ChoiceCase cases[] = {
      {"48 with 48 above", {"....", "..H.", "..H.", "===="}, 2, 2, true, 10, false, kClimb, {12}, 0, -1},
      {"48 with 48 above, up_count 0", {"....", "..H.", "..H.", "===="}, 2, 2, true, 0, false, kClimb, {12}, 0, -1},
      {"48 with 25 above: a jump", {"....", "..|.", "..H.", "===="}, 2, 2, true, 10, false, kJump, {4}, 0, 0},
      {"14 three columns left of a column", {".....", ".....", ".n==H", "====="}, 1, 2, true, 10, false, kClimb, {12}, 3, -1},
      {"8 beside a column, stick down", {"....", "....", ".8H.", "..H."}, 1, 2, false, 10, false, kClimb, {13}, 1, 3},
      {"8 beside a column, stick up", {"....", "....", ".8H.", "..H."}, 1, 2, true, 0, false, kNothing, {}, 0, 0},
      {"31 right of a column, stick up", {"....", "....", "H=t.", "===="}, 2, 2, true, 10, false, kClimb, {12}, -2, -1},
      {"5 right of a column, stick down", {"....", "....", ".|5.", ".|.."}, 2, 2, false, 10, false, kClimb, {14}, -1, 3},
      {"a wall overhead", {"....", "..#.", "..=.", "===="}, 2, 2, true, 10, false, kNothing, {}, 0, 0},
      {"up_count 9", {"....", "....", "..=.", "===="}, 2, 2, true, 9, false, kNothing, {}, 0, 0},
      {"up_count 10", {"....", "....", "..=.", "===="}, 2, 2, true, 10, false, kJump, {4}, 0, 0},
      {"up_count 200", {"....", "....", "..=.", "===="}, 2, 2, true, 200, false, kJump, {4}, 0, 0},
      {"down_count 9", {"....", "....", "..=.", "===="}, 2, 2, false, 9, false, kNothing, {}, 0, 0},
      {"down_count 10", {"....", "....", "..=.", "===="}, 2, 2, false, 10, false, kCrouch, {}, 0, 0},
      {"down_count 200", {"....", "....", "..=.", "===="}, 2, 2, false, 200, false, kCrouch, {}, 0, 0},
      {"both kinds going up: 11 stands", {"....", "..|.", "..|.", "===="}, 2, 2, true, 10, true, kClimb, {12, 11}, 0, -1},
      {"both kinds going down: 14 stands", {"....", "....", "..|.", "..|."}, 2, 2, false, 10, true, kClimb, {13, 14}, 0, 3},
      {"an approach with no column in its row", {"....", "....", ".n==", "===="}, 1, 2, true, 0, false, kNothing, {}, 0, 0},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    hero_on(c.rows, c.x, c.y);
    // The counter for the other direction stays at 10, so a routine that read the wrong one would
    // act in the cases with a count of 9.
    spr(0).set(c.up ? sprite_record::up_count : sprite_record::down_count, c.count);
    if (c.stale_climb_a) spr(0).set(sprite_record::climb_a, 1);
    const Spot before = spot(0);
    kit::call(c.up ? check_which_upward_motion_start : check_which_downward_motion_start,
              {stick_record.address()});

    EXPECT_EQ(actions_chosen(), c.actions);
    Spot want = moved_by(before, c.dx, c.dy);
    const Record s = spr(0);
    switch (c.outcome) {
      case kClimb:
        // start_climb sets slot_x from screen_x after any approach walk, so the 8 is taken off the
        // moved spot and not off `before`.
        want.image_x = want.screen_x - 8;  // drawn facing right
        EXPECT_EQ(s.get(sprite_record::facing), 2);
        // The old facing must be saved before 2 replaces it, since the end of the climb restores
        // it from here.
        EXPECT_EQ(facing_before_climb.get(), uint32_t(kOldFacing));
        EXPECT_EQ(s.get(sprite_record::moved), 1u);
        EXPECT_EQ(slot_frame_counter.at(0).get(), 0u);
        // climb copies a non-zero jump_direction over the stick's direction. The 4 thus keeps a
        // climb down going until the head is on the column and climb clears it, while 0 lets a
        // climb up follow the stick.
        EXPECT_EQ(stick().get(stick_record_fields::jump_direction), c.up ? 0 : 4);
        EXPECT_NE(s.get(sprite_record::climb_a) + s.get(sprite_record::climb_b), 0u);
        break;
      case kJump:
        EXPECT_EQ(s.get(sprite_record::jumping_up), 1u);
        EXPECT_EQ(s.get(sprite_record::jump_phase), 0);
        EXPECT_EQ(s.get(sprite_record::up_count), 10u);
        EXPECT_EQ(s.get(sprite_record::moved), 1u);
        EXPECT_EQ(s.get(sprite_record::image_changed), 0u);
        EXPECT_EQ(stick().get(stick_record_fields::jump_direction), int32_t(kStickDirection));
        EXPECT_EQ(stick().get(stick_record_fields::steer_direction), int32_t(kStickDirection));
        EXPECT_EQ(s.get(sprite_record::facing), kOldFacing);
        break;
      case kCrouch:
        EXPECT_EQ(s.get(sprite_record::crouching), 1u);
        EXPECT_EQ(s.get(sprite_record::down_count), 10u);
        break;
      case kNothing:
        EXPECT_EQ(s.get(sprite_record::facing), kOldFacing);
        EXPECT_EQ(s.get(sprite_record::climb_a) + s.get(sprite_record::climb_b), 0u);
        EXPECT_EQ(s.get(sprite_record::jumping_up) + s.get(sprite_record::crouching), 0u);
        EXPECT_EQ(s.get(sprite_record::image_changed), 1u);
        EXPECT_EQ(stick().get(stick_record_fields::jump_direction), 9);
        break;
    }
    // Compared after the switch, because the climb case adjusts image_x in `want`.
    EXPECT_EQ(spot(0), want);
    // Most climb cases also have a count of 10, so this and the crouch check show that finding a
    // column rules out the move the count would allow.
    if (c.outcome != kJump) {
      EXPECT_EQ(s.get(sprite_record::jumping_up), 0u);
    }
    if (c.outcome != kCrouch) {
      EXPECT_EQ(s.get(sprite_record::crouching), 0u);
    }
  }
}

struct WalkCase {
  const char* what;
  std::initializer_list<std::string> rows;
  int32_t x;
  // -1 asks for a climb up and 1 for a climb down. It also picks the approach blocks that answer:
  // 14 and 31 for up, 8 and 5 for down.
  int32_t dir;
  // Zero covers both a block that does not answer this direction and a walk that left the row and
  // was undone.
  int32_t dx;
  bool climb_a, climb_b;
};

// The walk onto the column moves x, screen_x and slot_x alike and leaves the facing, moved and
// the row beyond alone; a row without a column gives up at the map's edge.
TEST_F(ClimbChoiceTest, TheApproachWalkEndsOnTheColumnOrWhereItBegan) {
  // A column met by the walk counts at once, with no look at the cell above or below: the 48 in
  // ".n=.H." has open air over it and still sets climb_a. In "#5...." the walk goes from 1 through
  // 0 to -1 and is put back at 1; the 48s in the row underneath are not read.
  const WalkCase cases[] = {
      {"14, three columns to a 48", {"......", "......", ".n=.H.", "======"}, 1, -1, 3, true, false},
      {"14 walks through a wall", {"......", "......", ".n#|..", "======"}, 1, -1, 2, false, true},
      {"8 walks right going down", {"......", "......", "..8.H.", "======"}, 2, 1, 2, true, false},
      {"31 walks left going up", {"......", "......", "|..t..", "======"}, 3, -1, -3, false, true},
      {"5 walks left going down", {"......", "......", ".H5...", "======"}, 2, 1, -1, true, false},
      {"5 answers going down only", {"......", "......", ".H5...", "======"}, 2, -1, 0, false, false},
      {"14 answers going up only", {"......", "......", ".n=.H.", "======"}, 1, 1, 0, false, false},
      {"no column to the right", {"......", "......", ".n====", "======"}, 1, -1, 0, false, false},
      {"no column to the left", {"......", "......", "==t...", "......"}, 2, -1, 0, false, false},
      {"no column down to the left", {"......", "......", "#5....", "HHHHHH"}, 1, 1, 0, false, false},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    world::map(c.rows);
    place(0, c.x, 2, 1, kOldFacing);
    // moved is written by start_climb in the callers, not by the walk, so the 9 must survive.
    spr(0).set(sprite_record::moved, 9);
    const Spot before = spot(0);
    kit::call(check_for_climb_start, {uint32_t(c.dir)});
    EXPECT_EQ(spot(0), moved_by(before, c.dx, 0));
    EXPECT_EQ(spr(0).get(sprite_record::climb_a), c.climb_a ? 1u : 0u);
    EXPECT_EQ(spr(0).get(sprite_record::climb_b), c.climb_b ? 1u : 0u);
    EXPECT_EQ(spr(0).get(sprite_record::facing), kOldFacing);
    EXPECT_EQ(spr(0).get(sprite_record::moved), 9u);
  }
}

// On a column the next cell that way decides, and the flags are only ever set.
TEST_F(ClimbChoiceTest, AColumnGoesOnOnlyWhereTheNextCellIsOfItsKind) {
  struct {
    const char* what;
    std::initializer_list<std::string> rows;
    // The hero stands in row 2, so -1 reads row 1 and 1 reads row 3. That is why the same pair of
    // 48s allows the climb up and not the climb down.
    int32_t dir;
    bool climb_a, climb_b;
  } cases[] = {
      {"48 above 48, going up", {"...", ".H.", ".H.", "..."}, -1, true, false},
      {"48 above 48, going down", {"...", ".H.", ".H.", "..."}, 1, false, false},
      {"48 over 48, going down", {"...", "...", ".H.", ".H."}, 1, true, false},
      {"25 below 25, going down", {"...", "...", ".|.", ".|."}, 1, false, true},
      {"25 under 48, going up", {"...", ".H.", ".|.", "..."}, -1, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    world::map(c.rows);
    place(0, 1, 2);
    // Starts at 0 where a 1 is expected and at 7 elsewhere, so a 1 must come from the call and a 7
    // shows that nothing cleared or rewrote the flag.
    spr(0).set(sprite_record::climb_b, c.climb_b ? 0 : 7);  // a set flag stays as it was
    kit::call(check_for_climb_start, {uint32_t(c.dir)});
    EXPECT_EQ(spr(0).get(sprite_record::climb_a), c.climb_a ? 1u : 0u);
    EXPECT_EQ(spr(0).get(sprite_record::climb_b), c.climb_b ? 1u : 7u);
  }
}

TEST_F(ClimbChoiceTest, TheApproachWalkReplays) {
  kit::replay([] {
    // The walk passes through the wall at column 2 and stops on the 48 at column 7, the last cell
    // before the edge.
    world::map({"........", "........", ".n#....H", "========"});
    place(0, 1, 2);
    kit::call(check_for_climb_start, {uint32_t(-1)});
  });
  kit::replay([] {
    // With no column in the row the walk reaches x 8, the row's width, and is moved back seven
    // columns to 1. The two bodies together take both ways out of the walk's loop.
    world::map({"........", "........", ".n######", "========"});
    place(0, 1, 2);
    kit::call(check_for_climb_start, {uint32_t(-1)});
  });
}

}  // namespace
