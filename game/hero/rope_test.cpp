#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/hero/hero_test_util.h"

namespace {
using namespace hero_test;
using RopeTest = kit::Test;

constexpr uint8_t kFloor = 1, kHook = 28, kWall = 57, kSlopeLeft = 37, kSlopeRight = 86, kHalt = 82, kColumnA = 48,
                  kColumnB = 25, kExit = 12;
constexpr int32_t kWidth = 40, kHeight = 50;
constexpr int32_t kX = 20, kY = 40;  // where the hero throws from: the rope starts at row 30
constexpr uint32_t kRopes = 5;
constexpr uint32_t kStand = 0, kClimb = 11, kTop = 14, kThrow = 15;
constexpr uint32_t kIdle = 0, kRising = 1, kCaught = 2, kFalling = 3, kClimbing = 4, kOverTop = 5, kDone = 6;

uint32_t state() { return hero().get(sprite_record::rope_state); }
int32_t top() { return int32_t(rope_top.get()); }
int32_t base() { return int32_t(rope_base.get()); }
uint32_t image_of(uint32_t code, uint32_t entry) { return world::hero_image(read16(world::hero_sequence(code) + 2 * entry)); }
// The game's globals as bytes, but for the hero's probe record, which every probe rewrites.
std::vector<uint8_t> globals() {
  std::vector<uint8_t> out;
  const uint32_t probe = hero_motion_record.address();
  for (uint32_t a = cpu.a[5] - 14400; a < cpu.a[5]; ++a)
    if (a < probe || a >= probe + motion_record::size) out.push_back(uint8_t(read8(a)));
  return out;
}

// The hero at (20, 40) on a floor row, facing left, with five ropes; the blocks given on top.
void hero_on_floor(std::vector<Block> blocks = {}) {
  open_world(kWidth, kHeight, {}, kX, kY);
  for (int32_t x = 0; x < kWidth; ++x) world::set_block(x, kY, kFloor);
  for (const Block& b : blocks) world::set_block(b.x, b.y, b.code);
  world::place_hero(kX, kY, 6);
  item_quantities.at(8).set(kRopes);
}
void rope_frame() { kit::call(using_rope_start); }
// A rope on its way up in the hero's column, its top at `at`.
void rising_at(int32_t at) {
  hero().set(sprite_record::rope_state, kRising);
  rope_x.set(uint32_t(kX));
  rope_base.set(uint32_t(kY - 10));
  rope_top.set(uint32_t(at));
}

TEST_F(RopeTest, TheRopeIsThrownOnlyFromFirmGround) {
  struct Case {
    const char* what;
    uint8_t foot, above;
    bool thrown;
  };
  const Case cases[] = {
      {"a floor", kFloor, 0, true},
      {"a hook block", kHook, 0, true},
      {"a wall block", kWall, 0, true},
      {"an exit", kExit, 0, true},
      {"the top of a 48 column", kColumnA, 0, true},
      {"the top of a 25 column", kColumnB, 0, true},
      {"a 48 block under a 25", kColumnA, kColumnB, true},
      {"a 37 slope", kSlopeLeft, 0, false},
      {"an 86 slope", kSlopeRight, 0, false},
      {"an 82 block", kHalt, 0, false},
      {"open air", 0, 0, false},
      {"an unlisted block", 99, 0, false},
      {"a door", 77, 0, false},
      {"inside a 48 column", kColumnA, kColumnA, false},
      {"inside a 25 column", kColumnB, kColumnB, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    hero_on_floor({{kX, kY, c.foot}, {kX, kY - 1, c.above}});
    hero().set(sprite_record::thrusting, 1);
    hero().set(sprite_record::image_changed, 1);
    slot_frame_counter.at(0).set(2);
    const std::vector<uint8_t> before = globals();
    kit::call(init_rope_start);
    if (!c.thrown) {
      EXPECT_TRUE(globals() == before) << "no throw changes nothing";
      continue;
    }
    EXPECT_EQ(state(), kRising);
    EXPECT_EQ(rope_x.get(), uint32_t(kX));
    EXPECT_EQ(base(), kY - 10);
    EXPECT_EQ(top(), kY - 10);
    EXPECT_EQ(facing_before_climb.get(), 6u);
    EXPECT_EQ(spot(0), spot_at(kX, kY, 2)) << "turned to face right";
    EXPECT_EQ(hero().get(sprite_record::facing), 2);
    EXPECT_EQ(hero().get(sprite_record::thrusting), 0u);
    EXPECT_EQ(action(), kThrow);
    EXPECT_EQ(slot_frame_counter.at(0).get(), 0u);
    EXPECT_EQ(slot_image_pointer.at(0).get(), image_of(kThrow, 0));
    EXPECT_EQ(hero().get(sprite_record::moved), 1u);
    EXPECT_EQ(hero().get(sprite_record::image_changed), 0u);
    EXPECT_EQ(item_quantities.at(8).get(), kRopes) << "a throw spends nothing";
  }
}

TEST_F(RopeTest, AHookOnTheRowsPassedInAFrameHoldsTheRopeOnTheLowestOfThem) {
  struct Case {
    std::vector<int32_t> hooks;  // rows with a hook in the rope's column
    int32_t top;                 // -1: no catch
  };
  // From 20 the rope passes rows 19, 18 and 17 in the frame.
  const Case cases[] = {
      {{19}, 19}, {{18}, 18}, {{17}, 17}, {{17, 18, 19}, 19}, {{17, 18}, 18}, {{16}, -1}, {{20}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "hook at " << c.hooks.front() << ", " << c.hooks.size() << " rows");
    kit::reset();
    hero_on_floor();
    for (int32_t row : c.hooks) world::set_block(kX, row, kHook);
    rising_at(20);
    rope_frame();
    EXPECT_EQ(state(), c.top < 0 ? kRising : kCaught);
    EXPECT_EQ(top(), c.top < 0 ? 17 : c.top);
    EXPECT_EQ(item_quantities.at(8).get(), kRopes) << "spent on the next frame";
  }
}

TEST_F(RopeTest, AHookIsReachedAlongARowOfLeadingCodesButNotAcrossAGap) {
  struct Case {
    const char* what;
    std::string row;  // columns 14 to 26; the rope in column 20 (the 7th)
    uint32_t caught;
  };
  const Case cases[] = {
      {"the hook itself", "......-......", 1},
      {"a run of 48 to the right", "......HHH-...", 1},
      {"a run of 48 to the left", "..-HHHH......", 1},
      {"every leading code", "-|tn85H......", 1},
      {"the leading codes rightwards", "......5|tn8H-", 1},
      {"a gap", "......H.-....", 0},
      {"a wall in the way", "-#HHHHH......", 0},
      {"nothing leads from the rope's cell", ".......-.....", 0},
      {"a floor does not lead", "......=-.....", 0},
      {"the left scan stops, the right goes on", "#HHHHHHH-....", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    world::map({std::string(14, '.') + c.row + std::string(13, '.'), std::string(40, '.')});
    EXPECT_EQ(kit::call(check_for_rope_path_start, {uint32_t(kX), 0}), c.caught);
    EXPECT_EQ(state(), c.caught ? kCaught : 0u);
  }
}

// The scan has no bound of its own: along a row of leading codes it runs past the row's end
// into the next row, and off the map it meets a wall.
TEST_F(RopeTest, TheScanRunsIntoTheNeighbouringRowAndEndsOffTheMap) {
  world::map({"HHHHH", "HH-.."});
  EXPECT_EQ(kit::call(check_for_rope_path_start, {4, 0}), 1u) << "found on row 1";
  kit::reset();
  world::map({"HHHHH", "HHHHH"});
  EXPECT_EQ(kit::call(check_for_rope_path_start, {2, 1}), 0u);
}

TEST_F(RopeTest, AMissFallsBackAndTheHeroStandsAsBefore) {
  hero_on_floor();
  kit::call(init_rope_start);
  ASSERT_EQ(state(), kRising);
  ASSERT_EQ(facing_before_climb.get(), 6u);
  // From 30 up to the view's top (scroll_y 5 + 1): 27, 24, ..., 9, then 6, clamped.
  for (int32_t expected : {27, 24, 21, 18, 15, 12, 9}) {
    rope_frame();
    ASSERT_EQ(top(), expected);
    ASSERT_EQ(state(), kRising);
  }
  rope_frame();
  EXPECT_EQ(top(), kScrollY + 1);
  EXPECT_EQ(state(), kFalling);
  // Back down three rows a frame, the last step cut at the rope's foot.
  for (int32_t expected : {9, 12, 15, 18, 21, 24, 27}) {
    rope_frame();
    ASSERT_EQ(top(), expected);
    ASSERT_EQ(state(), kFalling);
  }
  set_action(2);
  slot_frame_counter.at(0).set(3);
  rope_frame();
  EXPECT_EQ(top(), base());
  EXPECT_EQ(state(), kDone);
  EXPECT_EQ(hero().get(sprite_record::facing), 6);
  EXPECT_EQ(action(), kStand);
  EXPECT_EQ(slot_frame_counter.at(0).get(), 0u);
  EXPECT_EQ(slot_image_pointer.at(0).get(), image_of(kStand, 0));
  EXPECT_EQ(item_quantities.at(8).get(), kRopes);
  rope_frame();
  EXPECT_EQ(state(), kIdle);
}

TEST_F(RopeTest, ACatchAtTheTopOfTheViewStillHolds) {
  hero_on_floor({{kX, kScrollY + 2, kHook}});
  rising_at(kScrollY + 3);
  rope_frame();
  EXPECT_EQ(state(), kCaught) << "over the fall back set in the same frame";
  EXPECT_EQ(top(), kScrollY + 2);
}

TEST_F(RopeTest, ACaughtRopeIsClimbedAndTheHeroEndsOnTheHooksRow) {
  hero_on_floor({{kX, 25, kHook}});
  kit::call(init_rope_start);
  rope_frame();  // 27
  rope_frame();  // the hook at 25
  ASSERT_EQ(state(), kCaught);
  ASSERT_EQ(top(), 25);
  hero().set(sprite_record::moved, 0);
  rope_frame();
  EXPECT_EQ(item_quantities.at(8).get(), kRopes - 1) << "one rope spent";
  EXPECT_EQ(state(), kClimbing);
  EXPECT_EQ(action(), kClimb);
  EXPECT_EQ(slot_frame_counter.at(0).get(), 0u);
  EXPECT_EQ(hero().get(sprite_record::moved), 1u);
  EXPECT_EQ(spot(0), spot_at(kX, kY, 2));
  // Up a row a frame while the head is below the top, the image stepping every second row.
  rope_toggle.set(0);
  const uint32_t image_changed[] = {0, 1, 0, 1};
  for (int32_t n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    hero().set(sprite_record::moved, 0);
    rope_frame();
    EXPECT_EQ(spot(0), spot_at(kX, kY - n, 2));
    EXPECT_EQ(base(), hero_pos().get(position_record::y) - 10);
    EXPECT_EQ(hero().get(sprite_record::image_changed), image_changed[n - 1]);
    EXPECT_EQ(hero().get(sprite_record::moved), 1u);
    EXPECT_EQ(state(), kClimbing);
  }
  // The head at the top: three rows at once into the top section.
  rope_frame();
  EXPECT_EQ(spot(0), spot_at(kX, 33, 2));
  EXPECT_EQ(base(), 23);
  EXPECT_EQ(state(), kOverTop);
  EXPECT_EQ(action(), kTop);
  // Over the top, at most three rows a frame, onto the hook's row.
  for (int32_t y : {30, 27, 25}) {
    rope_frame();
    EXPECT_EQ(spot(0), spot_at(kX, y, 2));
    EXPECT_EQ(base(), y - 10);
  }
  EXPECT_EQ(state(), kOverTop);
  hero().set(sprite_record::moved, 0);
  rope_frame();
  EXPECT_EQ(hero_pos().get(position_record::y), top());
  EXPECT_EQ(state(), kDone);
  EXPECT_EQ(hero().get(sprite_record::facing), 6);
  EXPECT_EQ(action(), kStand);
  EXPECT_EQ(hero().get(sprite_record::moved), 1u);
  rope_frame();
  EXPECT_EQ(state(), kIdle);
}

TEST_F(RopeTest, TheHandlersAreFoundThroughTheModulesTable) {
  // State 6's word pointing at state 0's handler: nothing happens, not even the state's clear.
  hero_on_floor();
  write16(world::kRopeTable + 2 * kDone, 566);
  hero().set(sprite_record::rope_state, kDone);
  std::vector<uint8_t> before = globals();
  rope_frame();
  EXPECT_TRUE(globals() == before);
  EXPECT_EQ(state(), kDone);
  // A state above 6 returns at once.
  kit::reset();
  hero_on_floor();
  rising_at(20);
  hero().set(sprite_record::rope_state, 7);
  before = globals();
  rope_frame();
  EXPECT_TRUE(globals() == before);
}

// ---- drawing ---------------------------------------------------------------------------------

constexpr uint32_t kOffset = 99840 + 32;  // the second page, as the playfield loop passes it
// A rope from row 8 up to row 3: rows 5 and above lie at or above the view's first row.
void rope_from_8_to_3() {
  hero_on_floor();
  hero().set(sprite_record::rope_state, kClimbing);
  rope_x.set(25);
  rope_base.set(8);
  rope_top.set(3);
}

TEST_F(RopeTest, EachRowInTheViewIsDrawnByThePlayfieldsRopePicture) {
  world::tool_pictures();
  rope_from_8_to_3();
  kit::call(draw_rope_start, {kOffset});
  const uint32_t page = plane_a_memory.get() + kOffset, lines = line_offset_table.get();
  const int32_t px = 4 * (25 - kScrollX);
  EXPECT_EQ(world::picture_calls(), (std::vector<world::PictureCall>{{9, px, 12, page, lines},
                                                                    {9, px, 8, page, lines},
                                                                    {9, px, 4, page, lines}}));
  // No rope, nothing drawn.
  hero().set(sprite_record::rope_state, 0);
  kit::call(draw_rope_start, {kOffset});
  EXPECT_EQ(world::picture_calls().size(), 3u);
}

TEST_F(RopeTest, TheEraseClearsThreeRowsFurtherUp) {
  rope_from_8_to_3();
  rope_top.set(8);
  rope_base.set(12);
  kit::spy(clear_rope_area_start).args(3);
  const uint32_t page = plane_a_memory.get() + kOffset;
  for (uint32_t a = page; a < page + 416 * 80; ++a) write8(a, 0xAA);
  kit::call(erase_rope_start, {kOffset});
  const uint32_t bx = 25 - kScrollX;
  std::vector<std::vector<uint32_t>> want;
  for (int32_t r = 12; r >= 6; --r) want.push_back({bx, uint32_t(r - kScrollY), page});
  std::vector<std::vector<uint32_t>> got;
  for (const kit::Call& c : kit::calls_to(clear_rope_area_start)) got.push_back(c.args);
  EXPECT_EQ(got, want) << "rows 12 down to 5, row 5 being the view's first";
  // Each row's 16 bytes by 4 lines cleared, and nothing beside them.
  for (uint32_t line = 0; line < 80; ++line)
    for (uint32_t x = 0; x < 416; ++x) {
      const uint32_t view_row = line / 4;
      const bool cleared = view_row >= 1 && view_row <= 7 && x >= 4 * bx && x < 4 * bx + 16;
      ASSERT_EQ(read8(page + 416 * line + x), cleared ? 0u : 0xAAu) << "line " << line << " byte " << x;
    }
  // No rope, nothing cleared.
  hero().set(sprite_record::rope_state, 0);
  kit::call(erase_rope_start, {kOffset});
  EXPECT_EQ(kit::call_count(clear_rope_area_start), 7);
  // With the top two rows further down, its third row up lies inside the view: exactly
  // rows 12 to 7 are cleared, 7 being rope_top - 3.
  kit::reset();
  rope_from_8_to_3();
  rope_top.set(10);
  rope_base.set(12);
  kit::spy(clear_rope_area_start).args(3);
  kit::call(erase_rope_start, {kOffset});
  std::vector<uint32_t> rows;
  for (const kit::Call& c : kit::calls_to(clear_rope_area_start)) rows.push_back(c.args[1] + uint32_t(kScrollY));
  EXPECT_EQ(rows, (std::vector<uint32_t>{12, 11, 10, 9, 8, 7}));
}

// A rope picture that logs its line, clobbers every register it may (D0-D3, D5, D6, A0-A2) and
// loops long enough for deadlines to fall inside it.
constexpr uint32_t kGreedyPicture = kit::kImageSpace + 0x6000;
constexpr uint32_t kGreedyLog = kit::kImageSpace + 0x7000;
constexpr uint32_t kGreedyLoopHead = kGreedyPicture + 32;
void place_greedy_picture(uint16_t passes) {
  kit::place_image(kGreedyPicture, {
      0x41F9, uint16_t(kGreedyLog >> 16), uint16_t(kGreedyLog),  // lea log,a0
      0x2250,                                                   // movea.l (a0),a1
      0x22EF, 0x0008,                                           // move.l 8(a7),(a1)+  the line
      0x2089,                                                   // move.l a1,(a0)
      0x74FF, 0x76FF, 0x7AFF, 0x7CFF,                           // moveq #-1: d2, d3, d5, d6
      0x2442, 0x2242, 0x2042,                                   // movea.l d2: a2, a1, a0
      0x323C, passes,                                           // move.w #passes,d1
      0x51C9, 0xFFFE,                                           // loop: dbra d1,loop
      0x72FF, 0x70FF,                                           // moveq #-1: d1, d0
      0x4E75,                                                   // rts
  });
  write32(kGreedyLog, kGreedyLog + 4);
  tool_image_routines.at(9).set(kGreedyPicture);
}
std::vector<uint32_t> greedy_lines() {
  std::vector<uint32_t> out;
  for (uint32_t a = kGreedyLog + 4; a < read32(kGreedyLog); a += 4) out.push_back(read32(a));
  return out;
}

TEST_F(RopeTest, APictureThatClobbersAndYieldsStillLeavesEveryRowDrawn) {
  place_greedy_picture(30000);
  hero_on_floor();
  hero().set(sprite_record::rope_state, kClimbing);
  rope_x.set(25);
  rope_base.set(40);
  rope_top.set(20);
  kit::call(draw_rope_start, {kOffset});  // the kit's call checks D2-D7 and A2-A6
  std::vector<uint32_t> want;
  for (int32_t r = 40; r >= 20; --r) want.push_back(uint32_t(4 * (r - kScrollY)));
  EXPECT_EQ(greedy_lines(), want);
  EXPECT_GT(kit::yield_count(kGreedyLoopHead), 0) << "deadlines fell inside the picture";
}

TEST_F(RopeTest, RopeFramesAndDrawingEndTheSameWithYields) {
  kit::replay([] {
    place_greedy_picture(50);
    hero_on_floor({{kX, 25, kHook}});
    kit::call(init_rope_start);
    for (int i = 0; i < 8; ++i) {
      kit::call(using_rope_start);
      kit::call(draw_rope_start, {kOffset});
      kit::call(erase_rope_start, {kOffset});
    }
  });
}

}  // namespace
