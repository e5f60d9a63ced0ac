#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/hero/hero_test_util.h"

namespace {
using namespace hero_test;

using KnockbackTest = kit::Test;

constexpr uint32_t kStand = 0, kKnockedBack = 16;
constexpr uint32_t kKnockedBackIndex = 14;  // code 16's entry of the action table

// The hero standing at (x, 2) as the playfield's start leaves it, with the action changes
// recorded on their way to the real routine.
void hero_at(int32_t x, std::initializer_list<std::string> rows = {"........", "........", "========"}) {
  world::module_data();
  world::map(rows);
  scroll_x.set(uint32_t(kScrollX));
  scroll_y.set(uint32_t(kScrollY));
  world::start_hero(x, 2);
  kit::spy(go_find_hero_action_start).args(1);
}
std::vector<uint32_t> actions_chosen() {
  std::vector<uint32_t> codes;
  for (const kit::Call& c : kit::calls_to(go_find_hero_action_start)) codes.push_back(c.args[0]);
  return codes;
}
void frame() { kit::call(handle_knockback_start); }

TEST_F(KnockbackTest, APushToTheRightTakesAStepAFrameThenTheHeroStands) {
  hero_at(3);
  knockback_count.at(0).set(3);
  const Spot start = spot(0);
  for (int32_t n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    frame();
    EXPECT_EQ(spot(0), moved_by(start, n, 0));
    EXPECT_EQ(knockback_count.at(0).get(), 3 - n);
    EXPECT_EQ(knockback_moved.get(), 1u);
    EXPECT_EQ(slot_action_index.at(0).get(), kKnockedBackIndex);
    // The action's sequence runs on across the push: chosen once, its counter not reset again.
    EXPECT_EQ(actions_chosen(), std::vector<uint32_t>{kKnockedBack});
    if (n == 1) {
      EXPECT_EQ(slot_frame_counter.at(0).get(), 0u);
      EXPECT_EQ(slot_image_pointer.at(0).get(), world::hero_image(read16(world::hero_sequence(kKnockedBack))));
    } else {
      EXPECT_EQ(slot_frame_counter.at(0).get(), uint32_t(n - 1));
    }
    slot_frame_counter.at(0).set(uint32_t(n));
  }
  frame();  // the ending frame
  EXPECT_EQ(spot(0), moved_by(start, 3, 0));
  EXPECT_EQ(actions_chosen(), (std::vector<uint32_t>{kKnockedBack, kStand}));
  EXPECT_EQ(slot_action_index.at(0).get(), 0u);
  EXPECT_EQ(slot_frame_counter.at(0).get(), 0u);
  EXPECT_EQ(slot_image_pointer.at(0).get(), world::hero_image(read16(world::hero_sequence(kStand))));
  EXPECT_EQ(knockback_moved.get(), 0u);
  frame();  // and then nothing more
  EXPECT_EQ(actions_chosen().size(), 2u);
  EXPECT_EQ(spot(0), moved_by(start, 3, 0));
}

TEST_F(KnockbackTest, APushToTheLeftCountsUp) {
  hero_at(4);
  knockback_count.at(0).set(uint32_t(-2));
  const Spot start = spot(0);
  frame();
  frame();
  EXPECT_EQ(spot(0), moved_by(start, -2, 0));
  EXPECT_EQ(knockback_count.at(0).get(), 0);
  EXPECT_EQ(actions_chosen(), std::vector<uint32_t>{kKnockedBack});
  frame();
  EXPECT_EQ(actions_chosen(), (std::vector<uint32_t>{kKnockedBack, kStand}));
}

// A step into a wall is refused, but the frame still counts as a push.
TEST_F(KnockbackTest, ARefusedStepStillCounts) {
  hero_at(3, {"........", "....#...", "========"});
  knockback_count.at(0).set(1);
  const Spot start = spot(0);
  frame();
  EXPECT_EQ(spot(0), start);
  EXPECT_EQ(knockback_count.at(0).get(), 0);
  EXPECT_EQ(knockback_moved.get(), 1u);
  EXPECT_EQ(spr(0).get(sprite_record::moved), 0u);
  frame();
  EXPECT_EQ(actions_chosen(), (std::vector<uint32_t>{kKnockedBack, kStand}));
}

TEST_F(KnockbackTest, ABusyHeroIsNotPushedButTheCountRunsDown) {
  const Field<1, false> busy_flags[] = {sprite_record::thrusting, sprite_record::rope_state,
                                        sprite_record::jumping_up, sprite_record::jumping_down,
                                        sprite_record::climb_a,   sprite_record::climb_b};
  for (const auto flag : busy_flags) {
    for (int32_t count : {2, -2}) {
      SCOPED_TRACE("flag at +" + std::to_string(flag.offset) + ", count " + std::to_string(count));
      kit::reset();
      hero_at(3);
      spr(0).set(flag, 1);
      knockback_count.at(0).set(uint32_t(count));
      const Spot start = spot(0);
      frame();
      frame();
      EXPECT_EQ(spot(0), start);
      EXPECT_EQ(knockback_count.at(0).get(), 0);
      EXPECT_EQ(knockback_moved.get(), 0u);
      // An ending frame while still busy: the mark cleared, the action left alone.
      knockback_moved.set(1);
      frame();
      EXPECT_EQ(knockback_moved.get(), 0u);
      EXPECT_TRUE(actions_chosen().empty());
      EXPECT_EQ(slot_action_index.at(0).get(), 0u);
    }
  }
}

TEST_F(KnockbackTest, OnASlopeThePushIsDroppedAtOnce) {
  for (const char* slope : {"...\\....", ".../...."}) {
    SCOPED_TRACE(slope);
    kit::reset();
    hero_at(3, {"........", "........", slope, "========"});
    // The slope block lies in the hero's row: the feet stand on it.
    knockback_count.at(0).set(3);
    knockback_moved.set(1);
    const Spot start = spot(0);
    frame();
    EXPECT_EQ(spot(0), start);
    EXPECT_EQ(knockback_count.at(0).get(), 0);
    EXPECT_EQ(knockback_moved.get(), 1u);
    EXPECT_TRUE(actions_chosen().empty());
  }
}

}  // namespace
