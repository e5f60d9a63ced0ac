#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/testkit/kit.h"
#include "game/testkit/slot_world.h"

namespace {
using CombatBoxesTest = kit::Test;

constexpr uint32_t kSlot = 3;
constexpr uint32_t kFarSlot = 9;  // placed far away: a box placed by it holds nothing near the hero

// A box in the world's scratch lists, words left, top, right, bottom.
uint32_t put_box(world::Box b) {
  return world::sequence(0, {uint16_t(b.left), uint16_t(b.top), uint16_t(b.right), uint16_t(b.bottom)});
}
std::vector<uint32_t> words_at(uint32_t address) {
  return {read16(address), read16(address + 2), read16(address + 4), read16(address + 6)};
}

// The scroll is not zero, so a point or box that forgets it (or adds it twice) shows. The
// enemy in kSlot stands at (200, 80) facing right: a relative box is placed from (201, 73).
void world_with_enemy() {
  scroll_x.set(40);
  scroll_y.set(30);
  world::place_enemy(kSlot, {.x = 200, .y = 80, .facing = 2});
  world::place_enemy(kFarSlot, {.x = 900, .y = 500, .facing = 6});
}
constexpr int32_t kRelX = 201, kRelY = 73;

TEST_F(CombatBoxesTest, CheckBoxPlacesMirrorsAndComparesInclusively) {
  struct Case {
    const char* what;
    world::Box box;
    uint32_t mode;
    uint32_t slot;
    uint32_t facing;
    int32_t hero_x, hero_y;  // the hero's foot point: check_box's point for a hero facing right
    uint32_t inside;
  };
  // Relative boxes are written against (kRelX, kRelY); the hero faces right, so its point is
  // its position x + 1.
  const world::Box rel{-4, 0, 10, 5};
  const Case cases[] = {
      {"absolute, on the top left corner", {150, 60, 160, 70}, 0, kSlot, 2, 149, 60, 1},
      {"absolute, on the bottom right corner", {150, 60, 160, 70}, 0, kSlot, 2, 159, 70, 1},
      {"absolute, left of it", {150, 60, 160, 70}, 0, kSlot, 2, 148, 65, 0},
      {"absolute, right of it", {150, 60, 160, 70}, 0, kSlot, 2, 160, 65, 0},
      {"absolute, above it", {150, 60, 160, 70}, 0, kSlot, 2, 154, 59, 0},
      {"absolute, below it", {150, 60, 160, 70}, 0, kSlot, 2, 154, 71, 0},
      {"absolute, negative words", {-20, -10, -5, -1}, 0, kSlot, 2, -11, -1, 1},
      {"left beyond right holds nothing", {160, 60, 150, 70}, 0, kSlot, 2, 154, 65, 0},
      {"top beyond bottom holds nothing", {150, 70, 160, 60}, 0, kSlot, 2, 154, 65, 0},
      {"mode 0 reads no slot and no facing", {150, 60, 160, 70}, 0, kFarSlot, 6, 159, 70, 1},
      {"mode 1, right bound", rel, 1, kSlot, 6, kRelX + 10 - 1, kRelY, 1},
      {"mode 1, past the right bound", rel, 1, kSlot, 6, kRelX + 11 - 1, kRelY, 0},
      {"mode 1, left bound", rel, 1, kSlot, 6, kRelX - 4 - 1, kRelY + 5, 1},
      {"mode 1, past the left bound", rel, 1, kSlot, 6, kRelX - 5 - 1, kRelY, 0},
      {"mode 1, past the bottom", rel, 1, kSlot, 6, kRelX - 1, kRelY + 6, 0},
      {"mode 1, past the top", rel, 1, kSlot, 6, kRelX - 1, kRelY - 1, 0},
      {"mode 2 facing 6 mirrors: -10", rel, 2, kSlot, 6, kRelX - 10 - 1, kRelY, 1},
      {"mode 2 facing 6 mirrors: 4", rel, 2, kSlot, 6, kRelX + 4 - 1, kRelY, 1},
      {"mode 2 facing 6 mirrors: 5 is out", rel, 2, kSlot, 6, kRelX + 5 - 1, kRelY, 0},
      {"mode 2 facing 6 mirrors: -11 is out", rel, 2, kSlot, 6, kRelX - 11 - 1, kRelY, 0},
      {"mode 2 facing 2 only offsets: 10", rel, 2, kSlot, 2, kRelX + 10 - 1, kRelY, 1},
      {"mode 2 facing 2 only offsets: -10 is out", rel, 2, kSlot, 2, kRelX - 10 - 1, kRelY, 0},
      {"mode 3 facing 6 only offsets: 10", rel, 3, kSlot, 6, kRelX + 10 - 1, kRelY, 1},
      {"mode 3 facing 6 only offsets: -10 is out", rel, 3, kSlot, 6, kRelX - 10 - 1, kRelY, 0},
      {"mode 3 facing 2 mirrors: -10", rel, 3, kSlot, 2, kRelX - 10 - 1, kRelY, 1},
      {"mode 3 facing 2 mirrors: 10 is out", rel, 3, kSlot, 2, kRelX + 10 - 1, kRelY, 0},
      {"mode 7 is relative, never mirrored", rel, 7, kSlot, 6, kRelX + 10 - 1, kRelY, 1},
      {"mode -1 is relative, never mirrored", rel, 0xFFFFFFFF, kSlot, 2, kRelX + 10 - 1, kRelY, 1},
      {"mode 0x100 is relative, not 0", rel, 0x100, kSlot, 2, kRelX + 10 - 1, kRelY, 1},
      {"mode 0x102 is relative, not 2", rel, 0x102, kSlot, 6, kRelX + 10 - 1, kRelY, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    world_with_enemy();
    world::place_hero(c.hero_x, c.hero_y, 2);
    const uint32_t box = put_box(c.box);
    const std::vector<uint32_t> before = words_at(box);
    EXPECT_EQ(kit::call(check_box_start, {box, c.mode, c.slot, c.facing}), c.inside);
    EXPECT_EQ(words_at(box), before);
    // Without the protection, check_combat_box gives the same answer.
    protection_flag.set(0);
    EXPECT_EQ(kit::call(check_combat_box_start, {box, c.mode, c.slot, c.facing}), c.inside);
  }
}

TEST_F(CombatBoxesTest, CheckBoxUsesTheHerosImageCornerWhicheverWayItFaces) {
  // Facing left the hero's image corner lies one column further left, so its point is its
  // position x itself.
  world_with_enemy();
  const uint32_t box = put_box({150, 60, 150, 60});
  world::place_hero(150, 60, 6);
  EXPECT_EQ(kit::call(check_box_start, {box, 0, kSlot, 2}), 1u);
  world::place_hero(150, 60, 2);
  EXPECT_EQ(kit::call(check_box_start, {box, 0, kSlot, 2}), 0u);
  world::place_hero(149, 60, 2);
  EXPECT_EQ(kit::call(check_box_start, {box, 0, kSlot, 2}), 1u);
}

TEST_F(CombatBoxesTest, TheProtectionMakesCheckCombatBoxAnswer0WithoutAskingCheckBox) {
  kit::field_clock(false);
  world_with_enemy();
  world::place_hero(150, 60, 2);
  const uint32_t box = put_box({140, 50, 160, 70});
  // The stack below the caller marked, to see how deep the call reaches: check_combat_box's
  // own frame is its four arguments, the return address and A6; asking check_box would put
  // four more, a return address, A6 and its local box below that.
  auto depth_reached = [&](uint32_t flag) {
    protection_flag.set(flag);
    const uint32_t sp = cpu.a[7];
    for (uint32_t i = 1; i <= 256; ++i) write8(sp - i, 0xEE);
    const uint32_t answer = kit::call(check_combat_box_start, {box, 0, kSlot, 2});
    uint32_t deepest = 0;
    for (uint32_t i = 1; i <= 256; ++i)
      if (read8(sp - i) != 0xEE) deepest = i;
    return std::pair{answer, deepest};
  };
  for (uint32_t flag : {1u, 0x80u}) {
    SCOPED_TRACE(flag);
    const auto [answer, deepest] = depth_reached(flag);
    EXPECT_EQ(answer, 0u);
    EXPECT_LE(deepest, 4u * 4 + 4 + 4);
  }
  const auto [answer, deepest] = depth_reached(0);
  EXPECT_EQ(answer, 1u);
  EXPECT_GT(deepest, 4u * 4 + 4 + 4);
  EXPECT_EQ(protection_flag.get(), 0u);
}

TEST_F(CombatBoxesTest, CheckRidingBoxTakesTheHerosFootPointWithoutScrollOrMirror) {
  struct Case {
    const char* what;
    world::Box box;
    uint32_t relative;
    uint32_t slot;
    int32_t x, y, facing;  // the hero's position and facing
    uint32_t inside;
  };
  // Relative boxes are placed from (kRelX, kRelY); the enemy faces right, which mirrors
  // nothing here.
  const Case cases[] = {
      {"facing left the point is x", {150, 60, 150, 60}, 0, kSlot, 150, 60, 6, 1},
      {"facing right the point is x + 1", {150, 60, 150, 60}, 0, kSlot, 150, 60, 2, 0},
      {"facing right from one column left", {150, 60, 150, 60}, 0, kSlot, 149, 60, 2, 1},
      {"y is the position y: below", {150, 60, 150, 60}, 0, kSlot, 150, 61, 6, 0},
      {"y is the position y: above", {150, 60, 150, 60}, 0, kSlot, 150, 59, 6, 0},
      {"left beyond right holds nothing", {151, 60, 149, 60}, 0, kSlot, 150, 60, 6, 0},
      {"a zero flag reads no slot", {150, 60, 150, 60}, 0, kFarSlot, 150, 60, 6, 1},
      {"relative, left bound", {-4, 0, 10, 5}, 1, kSlot, kRelX - 4, kRelY, 6, 1},
      {"relative, right bound", {-4, 0, 10, 5}, 1, kSlot, kRelX + 10, kRelY + 5, 6, 1},
      {"relative, never mirrored", {-4, 0, 10, 5}, 1, kSlot, kRelX - 10, kRelY, 6, 0},
      {"relative, past the bottom", {-4, 0, 10, 5}, 1, kSlot, kRelX, kRelY + 6, 6, 0},
      {"relative by any non-zero flag", {-4, 0, 10, 5}, 0x100, kSlot, kRelX + 9, kRelY, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    world_with_enemy();
    world::place_hero(c.x, c.y, c.facing);
    const uint32_t box = put_box(c.box);
    const std::vector<uint32_t> before = words_at(box);
    EXPECT_EQ(kit::call(check_riding_box_start, {box, c.relative, c.slot}), c.inside);
    EXPECT_EQ(words_at(box), before);
  }
}

TEST_F(CombatBoxesTest, GetAbsXGoesThroughTheModuleTable) {
  constexpr uint32_t kTable = 0x10500A, kBase = 0x105008;
  constexpr uint32_t kAbsolute = 0x105012, kRelative = 0x105016, kMirroredLeft = 0x105020, kMirroredRight = 0x10503C;
  kit::put_switch_table(kTable, kBase, {kAbsolute, kRelative, kMirroredLeft, kMirroredRight});
  EXPECT_EQ(read16(kTable), 10u);
  EXPECT_EQ(read16(kTable + 6), 52u);
  struct Case {
    int32_t code;
    int32_t offset, x;
    uint32_t facing;
    int32_t want;
  };
  const Case cases[] = {
      {0, 12, 100, 2, 12},          {0, -7, 100, 6, -7},          {1, 12, 100, 2, 121},
      {1, 12, 100, 6, 121},         {2, 12, 100, 2, 121},         {2, 12, 100, 6, 97},
      {3, 12, 100, 6, 121},         {3, 12, 100, 2, 97},          {2, -3, -20, 6, -8},
      {3, 12, 100, 0, 97},          {7, 12, 100, 2, 7},           {-1, 12, 100, 2, -1},
      {4, 12, 100, 2, 4},           {int32_t(0x80000000), 1, 1, 2, int32_t(0x80000000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << int32_t(c.code) << " offset " << c.offset << " x " << c.x
                                    << " facing " << c.facing);
    EXPECT_EQ(int32_t(kit::call(get_abs_x_start, {uint32_t(c.code), uint32_t(c.offset), uint32_t(c.x), c.facing})), c.want);
  }
  // The cases are the table's: code 0 sent to the rule of code 3.
  kit::put_switch_table(kTable, kBase, {kMirroredRight, kRelative, kMirroredLeft, kMirroredRight});
  EXPECT_EQ(kit::call(get_abs_x_start, {0, 12, 100, 6}), 121u);
  // A word that names none of the cases is the next address to run.
  // A zeroed table sends every code to the base itself.
  kit::put_switch_table(kTable, kBase, {kBase, kRelative, kMirroredLeft, kMirroredRight});
  kit::stand_in(kBase).never_returns();
  const kit::Outcome end = kit::run(get_abs_x_start, {0, 12, 100, 6});
  EXPECT_TRUE(end.ended);
  EXPECT_EQ(end.ended_in, kBase);
}

}  // namespace
