/*
 * Runs slide_start on small character maps and checks where the hero ends up, which flags change
 * and whether the standing action is asked for. hero_sliding builds the map and loads the flags
 * and the frame counter with values whose change can be seen; slide_by then makes the call.
 * go_find_hero_action_start is replaced by a recorder, so the end of a slide shows as one recorded
 * call with argument 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/hero/hero_test_util.h"

namespace {
using namespace hero_test;

using SlideTest = kit::Test;

// Not 0, so that a counter reset at the end of a slide can be told from one left alone.
constexpr uint32_t kCounter = 3;  // the frame counter before the slide

// slide(dx, the slope's own flag): block_86 sliding right, block_37 sliding left.
uint32_t slide_by(int32_t dx) {
  // slide_start takes the address of the flag, not its value, paired with the sign of dx in the
  // same way as sword_thrust pairs them.
  const uint32_t flag = hero_motion_record.address() + (dx > 0 ? motion_record::block_86.offset
                                                              : motion_record::block_37.offset);
  return kit::call(slide_start, {uint32_t(dx), flag});
}
void hero_sliding(std::initializer_list<std::string> rows, int32_t x, int32_t y, bool thrusting = false) {
  world::map(rows);
  place(0, x, y);
  kit::stand_in(go_find_hero_action_start).args(1);
  spr(0).set(sprite_record::moved, 0);
  // Starts at 1 so that its clearing shows, just as moved starts at 0 so that a sideways step
  // shows.
  spr(0).set(sprite_record::image_changed, 1);
  spr(0).set(sprite_record::thrusting, thrusting ? 1 : 0);
  slot_frame_counter.at(0).set(kCounter);
}

struct SlideCase {
  const char* what;
  std::initializer_list<std::string> rows;
  int32_t x, y, dx;
  bool thrusting;
  int32_t want_dx, want_dy;
  bool ends;   // standing again
  bool moved;  // a step went sideways
};

TEST_F(SlideTest, AtMostTwoStepsAFrameDownTheSlope) {
  // Places count from 0, x to the right and y down. In the 48 and 25 cases the floor is at (3, 2):
  // want_dx 2 with ends means the hero passed the block at (2, 2) and stopped on that floor, while
  // want_dx 1 means it stopped on the block itself.
  const SlideCase cases[] = {
      {"two slope blocks to the side", {"......", "......", ".\\\\\\..", "======"}, 1, 2, 1, false, 2, 0, false, true},
      {"two to the left down a 37", {"......", "......", "..///.", "======"}, 4, 2, -1, false, -2, 0, false, true},
      {"diagonally, two rows and two columns",
       {"......", ".\\....", "..\\...", "...\\..", "....\\.", "======"}, 1, 1, 1, false, 2, 2, false, true},
      {"the slope's own code below: straight down",
       {"......", ".\\....", ".\\....", ".\\....", "======"}, 1, 1, 1, false, 0, 2, false, false},
      {"open air: down and across", {"......", ".\\....", "......", "......", "......", "======"}, 1, 1, 1,
       false, 2, 2, false, true},
      {"a floor beside ends it", {"......", ".\\=...", "======"}, 1, 1, 1, false, 1, 0, true, true},
      {"82s beside hold it on its row", {"......", ".\\RR..", "======"}, 1, 1, 1, false, 2, 0, false, true},
      {"a floor below ahead ends it", {"......", ".\\....", "..=...", "======"}, 1, 1, 1, false, 1, 1, true, true},
      {"an exit ends it", {"......", ".\\E...", "======"}, 1, 1, 1, false, 1, 0, true, true},
      {"a floor while thrusting: the action is the thrust's", {"......", ".\\=...", "======"}, 1, 1, 1, true, 1,
       0, false, true},
      {"a 48 with 48 below and above goes on", {"......", "..H...", ".\\H=..", "..H...", "======"}, 1, 2, 1,
       false, 2, 0, true, true},
      {"a 48 with 48 below only ends it", {"......", "......", ".\\H=..", "..H...", "======"}, 1, 2, 1, false, 1,
       0, true, true},
      {"a 48 with 48 above only ends it", {"......", "..H...", ".\\H=..", "......", "======"}, 1, 2, 1, false, 1,
       0, true, true},
      {"a 25 with 25 below and above goes on", {"......", "..|...", ".\\|=..", "..|...", "======"}, 1, 2, 1,
       false, 2, 0, true, true},
      {"a 25 with 48 above ends it", {"......", "..H...", ".\\|=..", "..|...", "======"}, 1, 2, 1, false, 1, 0,
       true, true},
  };
  for (const SlideCase& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    hero_sliding(c.rows, c.x, c.y, c.thrusting);
    const Spot before = spot(0);
    slide_by(c.dx);
    EXPECT_EQ(spot(0), moved_by(before, c.want_dx, c.want_dy));
    EXPECT_EQ(spr(0).get(sprite_record::image_changed), 0u);
    EXPECT_EQ(spr(0).get(sprite_record::moved), c.moved ? 1u : 0u);
    const auto standing = kit::calls_to(go_find_hero_action_start);
    // An assertion, because the check below reads element 0, which an empty list does not have.
    ASSERT_EQ(standing.size(), c.ends ? 1u : 0u);
    if (c.ends) {
      EXPECT_EQ(standing[0].args[0], 0u);
    }
    EXPECT_EQ(slot_frame_counter.at(0).get(), c.ends ? 0u : kCounter);
  }
}

// Each step reads x and y afresh: the second step starts where the first one ended.
TEST_F(SlideTest, TheSecondStepProbesFromTheNewPlace) {
  hero_sliding({"......", ".\\....", "..\\\\..", "......", "======"}, 1, 1);
  // The spy records each probe while the real one still runs, since the slide steers by its
  // answers; args(2) keeps x and y.
  kit::spy(get_sprite_block_start).args(2);
  slide_by(1);
  std::vector<std::pair<uint32_t, uint32_t>> probes;
  for (const kit::Call& c : kit::calls_to(get_sprite_block_start)) probes.emplace_back(c.args[0], c.args[1]);
  // Down to (2, 2), then beside on the same row to (3, 2).
  EXPECT_EQ(probes, (std::vector<std::pair<uint32_t, uint32_t>>{{2, 1}, {2, 2}, {3, 2}}));
  EXPECT_EQ(spot(0).x, 3);
  EXPECT_EQ(spot(0).y, 2);
}

// The setup is inside the replayed body, so that a rerun starts from the same map and place. The
// two maps cover the diagonal path and the straight drop.
TEST_F(SlideTest, TheSlideStepsReplay) {
  kit::replay([] {
    hero_sliding({"......", ".\\....", "..\\...", "...\\..", "....\\.", "======"}, 1, 1);
    slide_by(1);
  });
  kit::replay([] {
    hero_sliding({"......", ".\\....", ".\\....", ".\\....", "======"}, 1, 1);
    slide_by(1);
  });
}

}  // namespace
