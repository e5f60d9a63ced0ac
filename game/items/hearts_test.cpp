// The heart row: which hearts are drawn full or half from the damage, where the picture
// routines are called with, and the cells cleared.
#include <gtest/gtest.h>

#include <vector>

#include "game/testkit/kit.h"
#include "game/testkit/slot_world.h"

namespace {
using HeartsTest = kit::Test;

const int32_t kColumns[] = {10, 14, 18, 22, 26, 30, 34, 38};

void heart_layout() {
  for (uint32_t i = 0; i < 8; ++i) heart_columns.at(i).set(uint32_t(kColumns[i]));
  heart_line.set(3);
}
// The hearts drawn, in order: kind (0 full, 1 half) and heart number from the column.
struct Drawn {
  uint32_t kind, heart;  // kind: the picture entry, 0 full and 1 half
  bool operator==(const Drawn&) const = default;
};
std::vector<Drawn> drawn() {
  std::vector<Drawn> out;
  for (const world::PictureCall& c : world::picture_calls()) {
    uint32_t heart = 0;
    while (4 * kColumns[heart] != c.x) ++heart;
    out.push_back({c.entry, heart});
  }
  return out;
}

TEST_F(HeartsTest, TheFullHeartsAndAtMostOneHalfHeartAreDrawn) {
  struct Case {
    int32_t hearts, damage;
    std::vector<Drawn> want;
  };
  const Case cases[] = {
      {3, 0, {{0, 0}, {0, 1}, {0, 2}}},
      {3, 1, {{0, 0}, {0, 1}, {1, 2}}},
      {3, 3, {{0, 0}, {1, 1}}},
      {3, 5, {{1, 0}}},
      {3, 6, {}},
      {3, 9, {}},
      {3, -2, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},  // more than full: one heart past the row
      {3, -1, {{0, 0}, {0, 1}, {0, 2}}},          // no half heart past a full row
      {6, 2, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}},
      {0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hearts << " hearts, damage " << c.damage);
    kit::reset();
    heart_layout();
    world::tool_pictures();
    life_hearts.set(uint32_t(c.hearts));
    damage_counters.at(0).set(uint32_t(c.damage));
    kit::call(draw_life_hearts_start, {32});
    EXPECT_EQ(drawn(), c.want);
  }
}

TEST_F(HeartsTest, APictureRoutineGetsThePixelPlaceTheBufferAndTheLineTable) {
  heart_layout();
  world::tool_pictures();
  for (uint32_t offset : {32u, 99872u}) {
    SCOPED_TRACE(offset);
    kit::call(draw_heart_start, {0x00010001, 0xFFFF0002, offset});  // low words: half, heart 2
    EXPECT_EQ(world::picture_calls().back(), (world::PictureCall{1, 4 * 18, 4 * 3,
                                                                 plane_a_memory.get() + offset,
                                                                 line_offset_table.get()}));
  }
  // The heart number is a signed word: -1 reads the long before the table.
  write32(heart_columns.address(0) - 4, 7);
  kit::call(draw_heart_start, {0, 0xFFFF, 32});
  EXPECT_EQ(world::picture_calls().back().x, 28);
}

TEST_F(HeartsTest, ErasingClearsOneCellPerContainer) {
  heart_layout();
  for (int32_t hearts : {6, 1, 0}) {
    SCOPED_TRACE(hearts);
    kit::reset();
    heart_layout();
    kit::stand_in(clear_tool_area_start).args(3);
    life_hearts.set(uint32_t(hearts));
    damage_counters.at(0).set(12);  // the damage does not matter
    kit::call(erase_life_hearts_start, {99872});
    const std::vector<kit::Call> cleared = kit::calls_to(clear_tool_area_start);
    ASSERT_EQ(int32_t(cleared.size()), hearts);
    for (uint32_t i = 0; i < cleared.size(); ++i)
      EXPECT_EQ(cleared[i].args, (std::vector<uint32_t>{uint32_t(kColumns[i]), 3, plane_a_memory.get() + 99872}));
  }
}

TEST_F(HeartsTest, TheRowLoopsGiveTheSameResultWithYields) {
  kit::replay([] {
    heart_layout();
    world::tool_pictures();  // its counted loop lets a deadline fall inside a picture
    kit::stand_in(clear_tool_area_start).args(3).yield_once();
    life_hearts.set(6);
    damage_counters.at(0).set(3);
    kit::call(erase_life_hearts_start, {32});
    kit::call(draw_life_hearts_start, {32});
  });
}

}  // namespace
