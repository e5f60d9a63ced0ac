/*
 * Runs the hero's climbing routine one frame at a time and compares the globals with what that
 * frame should leave behind. on_column builds a world and puts the hero on a column in a known
 * state, a test then sets the stick, and climb_frame makes the call. That order matters, because
 * on_column also writes the action a test may want to replace. A table covers climbing up,
 * climbing down and leaving sideways; the other tests check an idle frame byte by byte, the order
 * of block reads at a column's foot, and runs with yields.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/hero/hero_test_util.h"

namespace {
using namespace hero_test;
using ClimbTest = kit::Test;

constexpr uint8_t kFloor = 1, kWall = 57, kSlopeLeft = 37, kSlopeRight = 86, kColumnA = 48, kColumnB = 25,
                  kExit = 12;
constexpr int32_t kWidth = 40, kHeight = 40;
constexpr int32_t kX = 20, kY = 20;  // where every climb starts
constexpr uint32_t kSame = 0xFF;     // a field the frame leaves as it started

// Both ends are included, so column(20, 5, 30) gives 26 blocks; a top row greater than the bottom
// row gives none.
std::vector<Block> column(int32_t x, int32_t top, int32_t bottom, uint8_t code = kColumnA) {
  std::vector<Block> out;
  for (int32_t y = top; y <= bottom; ++y) out.push_back({x, y, code});
  return out;
}
// Taking a by value leaves the caller's vector alone. The blocks of b come last and on_column sets
// them in that order, so on a shared cell b's code is the one written last.
std::vector<Block> operator+(std::vector<Block> a, const std::vector<Block>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

enum class Kind { a, b };  // on code 48 (climb_a) or code 25 (climb_b)

// The hero on a column at (20, 20), facing right, having faced left before the climb; bytes
// the frame may write start at values it never writes (image_changed 2, counts 20).
void on_column(Kind kind, const std::vector<Block>& blocks) {
  open_world(kWidth, kHeight, {}, kX, kY);
  for (const Block& b : blocks) world::set_block(b.x, b.y, b.code);
  // Only the flag of the chosen kind is raised, and the action below has to agree with it: 12 goes
  // with climb_a, 11 with climb_b.
  hero().set(kind == Kind::a ? sprite_record::climb_a : sprite_record::climb_b, 1);
  set_action(kind == Kind::a ? 12 : 11);
  // 6 is left while the hero faces right (2), so a climb that restores the old facing can be told
  // from one that leaves the facing alone.
  facing_before_climb.set(6);
  // Cleared after the world is set up, so a 1 found later was written by the frame.
  hero().set(sprite_record::moved, 0);
  hero().set(sprite_record::image_changed, 2);
  hero().set(sprite_record::up_count, 20);
  hero().set(sprite_record::down_count, 20);
  // A jump off restarts the phase at 0, so the 7 has to be gone after one and still there after
  // any other frame.
  hero().set(sprite_record::jump_phase, 7);
  slot_frame_counter.at(0).set(5);
}
// Both kinds go through the same entry; the two action codes and the motion record's field tell it
// which column to climb. The codes for b carry bits above the low byte: 0x10B is 11 and 0x20E is
// 14 once cut to a byte, as go_find_hero_action does.
void climb_frame(Kind kind) {
  if (kind == Kind::a)
    kit::call(climb_start, {12, 13, hero_motion_record.at(0).at(motion_record::block_48), stick().address});
  else
    kit::call(climb_start, {0x10B, 0x20E, hero_motion_record.at(0).at(motion_record::block_25), stick().address});
}

// What a case changes after on_column has run. The defaults mean no direction held, no stored jump
// direction and the toggle at 0.
struct Start {
  int32_t direction = 0;
  int32_t jump_direction = 0;
  uint32_t action = kSame;  // the climbing action of the kind
  uint32_t toggle = 0;
};
// The defaults describe a frame that changes nothing, so a case expecting no effect passes {} and
// the others name only what differs. They must match the values on_column writes: a new start
// value there needs the same value here.
struct Want {
  int32_t x = kX, y = kY;
  int32_t facing = 2;
  uint32_t action = kSame;
  uint32_t climbing = 1;
  uint32_t moved = 0, image_changed = 2, frame_counter = 5;
  // The field is signed, so the marker is cast here and again where it is compared; both sides are
  // then 255.
  int32_t jump_direction = int32_t(kSame), steer = 0;
  uint32_t up = 20, down = 20, toggle = kSame;
  uint32_t jumping_up = 0;
  int32_t phase = 7;
};
// The designated initialisers in the table must follow the order in which Start and Want declare
// their fields.
struct Case {
  const char* what;
  Kind kind;
  std::vector<Block> blocks;
  Start start;
  Want want;
};

TEST_F(ClimbTest, EachFrameOnAColumn) {
  const std::vector<Block> tall = column(kX, 5, 30);
  // The feet start at row 20, and the column's top decides the pace upward: a column from row 9
  // gives a single row and flips the toggle, one from row 10 gives three rows and action 13. Where
  // the column ends within those rows the climb ends too, as with the column from row 17, where
  // the hero stands at 17. Sideways, a slope up to three columns away is stepped onto unless a
  // nearer block cancels it, and with nothing there the hero jumps three columns out and one row
  // up.
  const Case cases[] = {
      // Up.
      {"a 12 above: one block, nothing else", Kind::a, {{kX, kY - 1, kExit}}, {.direction = 8}, {.y = kY - 1}},
      {"nothing climbable above: nothing", Kind::a, {}, {.direction = 1}, {}},
      {"up, the head on the column: a step and the toggle", Kind::a, column(kX, 9, kY), {.direction = 7},
       {.y = kY - 1, .moved = 1, .image_changed = 0, .toggle = 1}},
      {"the toggle's other half", Kind::a, column(kX, 9, kY), {.direction = 8, .toggle = 1},
       {.y = kY - 1, .moved = 1, .image_changed = 1, .toggle = 0}},
      {"the head past the top: three rows and the top action", Kind::a, column(kX, 10, kY), {.direction = 8},
       {.y = kY - 3, .action = 13, .moved = 1, .frame_counter = 0, .jump_direction = 8}},
      {"in the top section: three rows, the action kept", Kind::a, column(kX, 10, kY),
       {.direction = 0, .jump_direction = 8, .action = 13},
       {.y = kY - 3, .action = 13, .moved = 1, .image_changed = 1}},
      {"the top: standing, facing as before", Kind::a, column(kX, kY - 3, kY), {.direction = 8},
       {.y = kY - 3, .facing = 6, .action = 0, .climbing = 0, .moved = 1, .frame_counter = 0, .jump_direction = 8,
        .up = 0}},
      {"on 25 with the 25 arguments", Kind::b, column(kX, 5, 30, kColumnB), {.direction = 8},
       {.y = kY - 1, .moved = 1, .image_changed = 0, .toggle = 1}},
      {"a 48 column is not found with the 25 arguments", Kind::b, tall, {.direction = 8}, {}},
      // Down.
      {"a 12 below: one block, nothing else", Kind::a, {{kX, kY + 1, kExit}}, {.direction = 4}, {.y = kY + 1}},
      {"down, the head on the column: the climbing action again", Kind::a, tall,
       {.direction = 3, .jump_direction = 4, .action = 13},
       {.y = kY + 1, .action = 12, .moved = 1, .image_changed = 0, .jump_direction = 0, .toggle = 1}},
      {"down from the top section: three rows at most", Kind::a, column(kX, 10, 30), {.direction = 5, .action = 13},
       {.y = kY + 3, .action = 13, .moved = 1, .image_changed = 1, .toggle = 1}},
      {"down from the top section onto the floor: the column's end stops it", Kind::a,
       column(kX, 10, kY + 2) + std::vector<Block>{{kX, kY + 3, kFloor}}, {.direction = 4, .action = 13},
       {.y = kY + 2, .facing = 6, .action = 0, .climbing = 0, .moved = 1, .image_changed = 1, .frame_counter = 0,
        .down = 0, .toggle = 1}},
      {"the bottom beside ground: standing", Kind::a, column(kX, 5, kY) + std::vector<Block>{{kX + 1, kY + 1, 200}},
       {.direction = 4},
       {.facing = 6, .action = 0, .climbing = 0, .frame_counter = 0, .down = 0}},
      {"the bottom in open air: a drop, the action kept", Kind::a, column(kX, 5, kY), {.direction = 4},
       {.y = kY + 1, .facing = 6, .climbing = 0}},
      // Off sideways.
      {"37 two columns right: onto it", Kind::a, {{kX + 2, kY - 1, kSlopeLeft}}, {.direction = 2},
       {.x = kX + 2, .y = kY - 1, .action = 4, .climbing = 0, .moved = 1, .frame_counter = 1}},
      {"37 three columns right: onto it", Kind::a, {{kX + 3, kY - 1, kSlopeLeft}}, {.direction = 2},
       {.x = kX + 3, .y = kY - 1, .action = 4, .climbing = 0, .moved = 1, .frame_counter = 1}},
      {"a nearer 86 cancels the step", Kind::a, {{kX + 1, kY - 1, kSlopeRight}, {kX + 2, kY - 1, kSlopeLeft}},
       {.direction = 2}, {}},
      {"a nearer 57 cancels the step", Kind::a, {{kX + 2, kY - 1, kWall}, {kX + 3, kY - 1, kSlopeLeft}},
       {.direction = 2}, {}},
      {"86 beside on the left: onto it", Kind::b, {{kX - 1, kY - 1, kSlopeRight}}, {.direction = 6},
       {.x = kX - 1, .y = kY - 1, .facing = 6, .action = 4, .climbing = 0, .moved = 1, .frame_counter = 1}},
      {"a nearer 37 cancels the step left", Kind::a, {{kX - 1, kY - 1, kSlopeLeft}, {kX - 2, kY - 1, kSlopeRight}},
       {.direction = 6}, {}},
      {"nothing on the right: a jump off", Kind::a, tall, {.direction = 2},
       {.x = kX + 3, .y = kY - 1, .action = 5, .climbing = 0, .moved = 1, .image_changed = 0, .frame_counter = 0,
        .jump_direction = 2, .steer = 2, .up = 10, .jumping_up = 1, .phase = 0}},
      {"nothing on the left: a jump off", Kind::b, {}, {.direction = 6},
       {.x = kX - 3, .y = kY - 1, .facing = 6, .action = 5, .climbing = 0, .moved = 1, .image_changed = 0,
        .frame_counter = 0, .jump_direction = 6, .steer = 6, .up = 10, .jumping_up = 1, .phase = 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The reset has to come before on_column, or it would undo the case's own set-up.
    kit::reset();
    on_column(c.kind, c.blocks);
    const uint32_t climb_action = c.kind == Kind::a ? 12 : 11;
    // Has to follow on_column, which has just set the kind's usual action.
    if (c.start.action != kSame) set_action(c.start.action);
    climb_toggle.set(c.start.toggle);
    stick().set(stick_record_fields::direction, uint32_t(c.start.direction));
    stick().set(stick_record_fields::jump_direction, uint32_t(c.start.jump_direction));
    // Taken before the frame, as the expected image column for cases in which the hero stays in
    // column 20.
    const int32_t image_x = slot_x.at(0).get();
    climb_frame(c.kind);
    const Want& w = c.want;
    EXPECT_EQ(hero_pos().get(position_record::x), w.x);
    EXPECT_EQ(hero_pos().get(position_record::y), w.y);
    EXPECT_EQ(spot(0).screen_y, w.y - kScrollY);
    // The image's corner lies 14 rows above the foot point, so both screen rows have to move by
    // the same amount as y.
    EXPECT_EQ(spot(0).image_y, w.y - kScrollY - 14);
    // The facing from before the climb comes back without moving the image; a step off
    // places it by the new facing.
    EXPECT_EQ(spot(0).image_x, w.x == kX ? image_x : spot_at(w.x, w.y, w.facing).image_x);
    EXPECT_EQ(hero().get(sprite_record::facing), w.facing);
    // A case's own action wins; failing that the action it started with is expected, and failing
    // that 12 or 11 by kind. The top-section case states 13 outright, while the open-air drop
    // states none and so expects 12.
    EXPECT_EQ(action(), w.action == kSame ? (c.start.action == kSame ? climb_action : c.start.action) : w.action);
    // Just the flag of the kind being climbed is read; the other one is not checked.
    const uint32_t climb_flag = c.kind == Kind::a ? hero().get(sprite_record::climb_a) : hero().get(sprite_record::climb_b);
    EXPECT_EQ(climb_flag, w.climbing);
    EXPECT_EQ(hero().get(sprite_record::moved), w.moved);
    EXPECT_EQ(hero().get(sprite_record::image_changed), w.image_changed);
    EXPECT_EQ(slot_frame_counter.at(0).get(), w.frame_counter);
    EXPECT_EQ(stick().get(stick_record_fields::jump_direction),
              w.jump_direction == int32_t(kSame) ? c.start.jump_direction : w.jump_direction);
    EXPECT_EQ(stick().get(stick_record_fields::steer_direction), w.steer);
    EXPECT_EQ(hero().get(sprite_record::up_count), w.up);
    EXPECT_EQ(hero().get(sprite_record::down_count), w.down);
    EXPECT_EQ(climb_toggle.get(), w.toggle == kSame ? c.start.toggle : w.toggle);
    EXPECT_EQ(hero().get(sprite_record::jumping_up), w.jumping_up);
    EXPECT_EQ(hero().get(sprite_record::jump_phase), w.phase);
  }
}

TEST_F(ClimbTest, NoClimbingDirectionLeavesEveryGlobalAsItWas) {
  // 0 is no direction, while 9 and -1 lie on either side of the codes 1 to 8.
  for (int32_t direction : {0, 9, -1}) {
    SCOPED_TRACE(direction);
    kit::reset();
    on_column(Kind::a, column(kX, 5, 30));
    stick().set(stick_record_fields::direction, uint32_t(direction));
    // A stored jump direction can carry the climb on with no direction held, as the table's
    // top-section case does with 8, so it has to be 0 here.
    stick().set(stick_record_fields::jump_direction, 0);
    // The globals are addressed downward from A5, so the range covers the 14400 bytes that end
    // just below it.
    const uint32_t from = cpu.a[5] - 14400;
    std::vector<uint8_t> before;
    for (uint32_t a = from; a < cpu.a[5]; ++a) before.push_back(uint8_t(read8(a)));
    climb_frame(Kind::a);
    // The first changed byte ends the whole test, later directions included, and the message names
    // its address.
    for (uint32_t a = from; a < cpu.a[5]; ++a)
      ASSERT_EQ(read8(a), before[a - from]) << kit::describe_address(a);
  }
}

TEST_F(ClimbTest, TheBottomTestReadsTheNeighboursInOrderUpToTheFirstNonZero) {
  // (dx, dy) from the feet, in the order read; the hero's own cell and the one above it are
  // never among them.
  const int32_t order[7][2] = {{0, 1}, {1, -1}, {1, 0}, {1, 1}, {-1, -1}, {-1, 0}, {-1, 1}};
  // Each round fills only neighbour k, so the k cells before it read as zero and the search must
  // stop there. With k = 3 the block is at (21, 21), and four reads are expected: (20, 21), (21,
  // 19), (21, 20) and (21, 21).
  for (int k = 0; k < 7; ++k) {
    SCOPED_TRACE(k);
    kit::reset();
    on_column(Kind::a, column(kX, 5, kY) + std::vector<Block>{{kX + order[k][0], kY + order[k][1], 3}});
    // The first two arguments are the x and y that the loop below compares.
    kit::spy(old_get_sprite_block_start).args(2);
    stick().set(stick_record_fields::direction, 4);
    climb_frame(Kind::a);
    const auto reads = kit::calls_to(old_get_sprite_block_start);
    // An exact count also rules out reads past the hit. It has to be an ASSERT, because the loop
    // below indexes reads up to k.
    ASSERT_EQ(reads.size(), size_t(k + 1));
    for (int i = 0; i <= k; ++i) {
      EXPECT_EQ(int32_t(reads[i].args[0]), kX + order[i][0]);
      EXPECT_EQ(int32_t(reads[i].args[1]), kY + order[i][1]);
    }
    // One solid neighbour is enough to stand; with all seven empty the hero drops a row instead,
    // as the table's open-air case expects.
    EXPECT_EQ(action(), 0u);
    EXPECT_EQ(hero_pos().get(position_record::y), kY);
  }
}

// The lambda holds no expectations, as comparing the runs is left to kit::replay. It builds its
// own world so that it depends on nothing outside it.
TEST_F(ClimbTest, ClimbsAndStepsOffEndTheSameWithYields) {
  kit::replay([] {
    // Down the top section and its floor, up over the top, and a jump off after the scan.
    on_column(Kind::a, column(kX, 10, kY + 2) + std::vector<Block>{{kX, kY + 3, kFloor}});
    stick().set(stick_record_fields::direction, 4);
    set_action(13);
    climb_frame(Kind::a);
    world::place_hero(kX, kY + 2);
    // The frame before ended the climb on the floor and cleared this flag, so it is raised again
    // for the next climb.
    hero().set(sprite_record::climb_a, 1);
    stick().set(stick_record_fields::direction, 8);
    // At the table's pace, one row while the head is on the column and then three, six frames take
    // the feet from row 22 through 21, 20, 17, 14 and 11 to the top at 10.
    for (int i = 0; i < 6; ++i) climb_frame(Kind::a);
    world::place_hero(kX, 25);
    hero().set(sprite_record::climb_a, 1);
    stick().set(stick_record_fields::direction, 6);
    // Climbing past the top leaves 8 here, which would otherwise carry over into the sideways
    // frame.
    stick().set(stick_record_fields::jump_direction, 0);
    climb_frame(Kind::a);
  });
}

}  // namespace
