/*
 * Runs draw_projectiles and erase_projectiles over hand-built projectile records and checks which
 * calls they make and with what arguments. A test calls start(), plants image routines, image
 * lists and records, runs the emulated routine through the kit, then reads back what was called.
 * Drawing is judged by the calls the planted image routines report, erasing by the clearing
 * routine's arguments or by the bytes left in plane A. Tests that loop over cases reset the kit
 * before start(), because calls and log text add up within a case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/combat/combat_test_util.h"
#include "game/testkit/combat_world.h"
#include "game/testkit/kit.h"

namespace {
using ProjectileDrawingTest = kit::Test;
namespace pr = projectile_record;

// 0x1A0 is 416, one line of plane A as the last test counts it, so a routine that ignored its
// argument would pass on a different address.
constexpr uint32_t kOffset = 0x1A0;  // the caller's buffer offset

void start() {
  world::projectile_types();
  world::free_projectiles();
  draw_buffer.set(plane_a_memory.get() + 0x40000);  // a buffer that must not be drawn into
}

// A flying, visible record n at screen (x, y) showing byte `frame` of `list`.
Record shown(uint32_t n, int16_t x, int16_t y, uint32_t list, uint8_t frame = 0) {
  // The type is filler: draw_projectiles reads the state, visibility, position, frame and list,
  // but not the type.
  return world::projectile(n, {.type = 2,
                               .state = pr::state_flying,
                               .screen_x = x,
                               .screen_y = y,
                               .frame = frame,
                               .image_list = list,
                               .visible = 1});
}
}  // namespace

TEST_F(ProjectileDrawingTest, EachShownRecordRunsItsImageRoutineInOrder) {
  start();
  world::projectile_image(3);
  world::projectile_image(4);
  const uint32_t list = world::loose_image_list(0, {3, 4, 255});
  // Frame 1 picks the list's second byte, image 4. Positions are handed over times four, sign
  // kept: -5 becomes -20 and 7 becomes 28.
  shown(5, -5, 7, list, 1);
  shown(12, 90, 0, list, 0);
  shown(49, 10, 51, list, 2);  // at the 255: image 0 of the list, and frame 0
  kit::call(draw_projectiles_start, {kOffset});
  const auto calls = world::image_calls();
  ASSERT_EQ(calls.size(), 3u);
  const uint32_t buffer = plane_a_memory.get() + kOffset;
  const uint32_t lines = line_offset_table.get();
  EXPECT_EQ(calls[0].image, 4u);
  EXPECT_EQ(calls[0].x, -20);
  EXPECT_EQ(calls[0].y, 28);
  EXPECT_EQ(calls[1].image, 3u);
  EXPECT_EQ(calls[1].x, 360);
  EXPECT_EQ(calls[1].y, 0);
  EXPECT_EQ(calls[2].image, 3u);
  EXPECT_EQ(calls[2].y, 204);
  for (const auto& c : calls) {
    // This is the label where draw_projectiles takes over again and drops the 16 bytes of
    // arguments it pushed.
    EXPECT_EQ(c.return_address, 0x117EBCu);
    EXPECT_EQ(c.buffer, buffer) << "plane A's memory, never draw_buffer";
    EXPECT_EQ(c.line_table, lines);
  }
  EXPECT_EQ(world::read_projectile(49).frame, 0);
  EXPECT_EQ(world::read_projectile(5).frame, 1) << "drawing does not step the frame";
}

TEST_F(ProjectileDrawingTest, OnlyFlyingVisibleRecordsWithALoadedImageAreDrawn) {
  struct Case {
    const char* what;
    uint8_t state, visible;
    bool loaded;
    bool drawn;
  };
  // Each row after the first breaks exactly one condition for drawing, so a failure points at that
  // condition.
  const Case cases[] = {
      {"flying", 1, 1, true, true},          {"flying, off the screen", 1, 0, true, false},
      {"waiting", 0, 1, true, false},        {"over", 5, 1, true, false},
      {"removal", 6, 1, true, false},        {"free", 4, 1, true, false},
      {"an image never loaded", 1, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    start();
    world::projectile_image(9);
    if (c.loaded) world::projectile_image(7);
    const uint32_t list = world::loose_image_list(0, {7, 255});
    shown(20, 10, 10, list).set(pr::state, c.state);
    world::projectile_record_at(20).set(pr::visible, c.visible);
    shown(21, 30, 10, world::loose_image_list(1, {9, 255}));  // drawn after it either way
    kit::call(draw_projectiles_start, {0});
    const auto calls = world::image_calls();
    ASSERT_EQ(calls.size(), c.drawn ? 2u : 1u);
    // Record 21 has the higher index, so finding its image last shows that skipping record 20 does
    // not end the loop.
    EXPECT_EQ(calls.back().image, 9u);
  }
}

TEST_F(ProjectileDrawingTest, AnImagePastTheTablesIsSkippedWithOneLogLine) {
  // The table holds 66 routines; a list byte past them would call whatever long lies there
  // (music_file_name first): a routine is planted there to show it is never reached. The image
  // is logged once however often it is met, and once more after the next playfield's set-up.
  struct Case {
    uint8_t image;
    bool drawn;
  };
  // 65 is the last valid index, 66 the first past the table, and 254 the largest byte that is not
  // the 255 end mark.
  for (const Case c : {Case{65, true}, Case{66, false}, Case{254, false}}) {
    SCOPED_TRACE(int(c.image));
    kit::reset();
    start();
    world::no_environment_projectiles();
    const uint32_t routine = world::projectile_image(65);
    // For 65 this rewrites the entry it already has; for the other two it lands beyond the table,
    // where an unchecked lookup would find a working routine and add a call.
    write32(projectile_images.address(c.image), routine);
    world::projectile_image(9);
    const uint32_t list = world::loose_image_list(0, {c.image, 255});
    const uint32_t after = world::loose_image_list(1, {9, 255});
    const std::string line = "draw_projectiles: projectile image " + std::to_string(c.image);
    for (int setups = 1; setups <= 2; ++setups) {
      SCOPED_TRACE(setups);
      if (setups == 2) kit::call(init_environment_projectiles_start);
      shown(20, 10, 10, list);
      shown(21, 30, 10, after);  // drawn after it either way
      for (int frame = 1; frame <= 3; ++frame) {
        kit::call(draw_projectiles_start, {0});
        const auto calls = world::image_calls();
        // Calls add up over both passes: at set-up 2, frame 3, six frames have run, giving 12
        // calls for image 65 and 6 for a skipped image.
        ASSERT_EQ(calls.size(), size_t((setups - 1) * 3 + frame) * (c.drawn ? 2u : 1u));
        EXPECT_EQ(calls.back().image, 9u);
      }
      const std::string log = kit::log_text();
      EXPECT_EQ(combat_test::occurrences(log, "draw_projectiles"), c.drawn ? 0 : setups) << log;
      EXPECT_EQ(combat_test::occurrences(log, line), c.drawn ? 0 : setups) << log;
    }
  }
}

TEST_F(ProjectileDrawingTest, AnImageRoutineThatYieldsResumesTheRemainingRecords) {
  auto scenario = [] {
    start();
    world::projectile_image(3, 400);
    world::projectile_image(4, 400);
    const uint32_t list = world::loose_image_list(0, {3, 4, 255});
    // Even records show image 3 and odd ones image 4, with unused records between them that the
    // loop must step over.
    for (uint32_t n : {2u, 11u, 30u, 31u}) shown(n, int16_t(n), 5, list, uint8_t(n % 2));
    kit::call(draw_projectiles_start, {kOffset});
  };
  kit::set_mode(kit::Mode::yields);
  scenario();
  // Without a yield inside the image routine, the checks below would say nothing about resuming.
  EXPECT_GT(kit::yield_count(world::projectile_image_loop(3)), 0);
  const auto calls = world::image_calls();
  ASSERT_EQ(calls.size(), 4u);
  // Record 31 comes last, at 31 * 4 = 124. The loop reaches it only if the index in D7 survives
  // the interruptions.
  EXPECT_EQ(calls[3].x, 124);
  kit::replay(scenario);
}

TEST_F(ProjectileDrawingTest, ErasingClearsEveryRecordButTheFreeOnesThatWasOnTheScreen) {
  start();
  kit::spy(clear_projectile_area_start).args(3);
  struct Row {
    uint8_t state, was_visible;
    int16_t old_x, old_y;
  };
  // The first four rows are cleared. The fifth is free (state 4) and the sixth was not visible
  // last frame.
  const Row rows[] = {{1, 1, 10, 20}, {0, 1, -3, 0}, {5, 1, 40, 5}, {6, 1, 50, 6}, {4, 1, 60, 7}, {1, 0, 70, 8}};
  uint32_t n = 0;
  for (const Row& r : rows) {
    // The current position (1, 2) and the visible flag are decoys: only the old position and
    // was_visible may count.
    world::projectile(n, {.state = r.state, .screen_x = 1, .screen_y = 2, .old_screen_x = r.old_x,
                          .old_screen_y = r.old_y, .visible = 1, .was_visible = r.was_visible});
    n += 9;  // records 0, 9, 18, 27, 36, 45
  }
  kit::call(erase_projectiles_start, {kOffset});
  const auto calls = kit::calls_to(clear_projectile_area_start);
  ASSERT_EQ(calls.size(), 4u);
  const uint32_t buffer = plane_a_memory.get() + kOffset;
  // Erasing passes cells unscaled, unlike drawing, and -3 arrives sign-extended to 32 bits.
  const std::vector<std::vector<uint32_t>> want = {
      {10, 20, buffer}, {uint32_t(-3), 0, buffer}, {40, 5, buffer}, {50, 6, buffer}};
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].args, want[i]) << i;
    EXPECT_EQ(calls[i].return_address, 0x11713Au);
  }
}

TEST_F(ProjectileDrawingTest, ErasingClearsTheSquareAtTheOldPosition) {
  start();
  const uint32_t buffer = plane_a_memory.get();
  for (uint32_t i = 0; i < 416 * 60; ++i) write8(buffer + i, 0xEE);
  world::projectile(7, {.state = pr::state_over, .old_screen_x = 3, .old_screen_y = 2, .was_visible = 1});
  kit::call(erase_projectiles_start, {0});
  auto at = [&](uint32_t x, uint32_t line) { return read8(buffer + line * 416 + x); };
  // Cells (3, 2): bytes 12-43 of lines 8-39.
  EXPECT_EQ(at(12, 8), 0u);
  // A cell is four bytes by four lines and the square eight cells each way, so x runs from 3 * 4 =
  // 12 to 12 + 31 = 43.
  EXPECT_EQ(at(43, 39), 0u);
  // These four probes lie one step outside the left, right, top and bottom edges.
  EXPECT_EQ(at(11, 8), 0xEEu);
  EXPECT_EQ(at(44, 8), 0xEEu);
  EXPECT_EQ(at(12, 7), 0xEEu);
  EXPECT_EQ(at(12, 40), 0xEEu);
}
