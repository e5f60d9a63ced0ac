/*
 * Checks draw_tools, erase_tools and load_tool_imagery by writing tool slots and scroll values
 * into emulated memory, running the routine and reading back what it left. The drawing tests
 * compare the recorded picture calls, in order and with their arguments, while the erase tests run
 * the real clear and inspect every byte of both buffers. The tests meet in the slot fields:
 * drawing moves the latest position and shown byte into the old fields, and erasing reads those.
 * The last part replays whole frames of update, draw and erase with yields in between.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/items/tool_slots_test_util.h"
#include "game/testkit/kit.h"
#include "game/testkit/slot_world.h"

namespace {
using ToolPicturesTest = kit::Test;
using tools_test::put;
using tools_test::slot;
using tools_test::Tool;

// The second buffer starts where the first ends: 32 + 416 x 240 = 99872. A picture at x = -8 in
// the second buffer therefore begins in the last 32 bytes of the first.
constexpr uint32_t kFirstBuffer = 32, kSecondBuffer = 99872;
constexpr uint32_t kWidth = 416, kLines = 240;
// Any value but zero would do, since a cleared byte has to differ from an untouched one.
constexpr uint8_t kFill = 0xA5;

world::PictureCall drawn(uint32_t kind, int32_t dx, int32_t dy, uint32_t offset = kFirstBuffer) {
  return {kind, 4 * dx, 4 * dy, plane_a_memory.get() + offset, line_offset_table.get()};
}

// Both ends of each range belong to the window, so every edge is tried at its last drawn value and
// one step beyond.
TEST_F(ToolPicturesTest, ToolsInsideTheWindowAreDrawnAndTheRestMarkedUnshown) {
  struct Case {
    const char* what;
    int32_t dx, dy;
    bool shown;
  };
  const Case cases[] = {
      {"left edge", -8, 10, true},  {"right edge", 99, 10, true},  {"top edge", 10, 0, true},
      {"bottom edge", 10, 55, true}, {"left of it", -9, 10, false}, {"right of it", 100, 10, false},
      {"above it", 10, -1, false},   {"below it", 10, 56, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    world::tool_pictures();
    tools_test::free_all();
    // The scroll is not zero and the tool is placed at scroll plus dx, dy, so the case's numbers
    // come out only if draw_tools subtracts it.
    scroll_x.set(20);
    scroll_y.set(7);
    // shown starts as the opposite of the expected result, which makes both the copy into
    // shown_before and the new value visible. The two marker positions must turn up in the old
    // fields.
    put(6, {.x = int16_t(20 + c.dx), .y = int16_t(7 + c.dy), .kind = 5, .id = 12, .shown = uint8_t(!c.shown),
            .screen_x = 0x1234, .screen_y = 0x5678});
    kit::call(draw_tools_start, {kSecondBuffer});
    const Record s = slot(6);
    EXPECT_EQ(s.get(tool_slot::shown), c.shown ? 1u : 0u);
    EXPECT_EQ(s.get(tool_slot::shown_before), c.shown ? 0u : 1u);
    EXPECT_EQ(s.get(tool_slot::old_screen_x), 0x1234u);
    EXPECT_EQ(s.get(tool_slot::old_screen_y), 0x5678u);
    // Positions are stored as 16 bits, so a dx of -8 reads back as 0xFFF8.
    EXPECT_EQ(s.get(tool_slot::screen_x), uint32_t(uint16_t(c.dx)));
    EXPECT_EQ(s.get(tool_slot::screen_y), uint32_t(uint16_t(c.dy)));
    std::vector<world::PictureCall> want;
    if (c.shown) want.push_back(drawn(5, c.dx, c.dy, kSecondBuffer));
    EXPECT_EQ(world::picture_calls(), want);
  }
}

TEST_F(ToolPicturesTest, TheWindowTestTakesTheWholeScrollLong) {
  // The low words would put the tool at dx 2, dy 3; the longs put it far off the screen.
  world::tool_pictures();
  tools_test::free_all();
  // 2 - 0x10000 is -65534, left of the window, and 3 - 0xFFFF0000 wraps to 65539, below it. The
  // 16-bit position fields still receive 2 and 3.
  scroll_x.set(0x00010000);
  scroll_y.set(0xFFFF0000);
  put(0, {.x = 2, .y = 3, .kind = 1, .id = 3});
  kit::call(draw_tools_start, {kFirstBuffer});
  EXPECT_EQ(slot(0).get(tool_slot::shown), 0u);
  EXPECT_EQ(slot(0).get(tool_slot::screen_x), 2u);
  EXPECT_EQ(slot(0).get(tool_slot::screen_y), 3u);
  EXPECT_TRUE(world::picture_calls().empty());
}

TEST_F(ToolPicturesTest, WhatIsDrawnOfTheToolsOnTheScreen) {
  struct Case {
    const char* what;
    Tool tool;
    bool drawn;
  };
  // Only ids 102 to 104 flash, and only below 32: timer 31 leaves remainder 1 and is skipped, 30
  // is drawn, 33 is odd but not yet low. Kind 23 is the last index of a table of 24 entries.
  const Case cases[] = {
      {"id 103, timer 31: flashes off", {.kind = 2, .id = 103, .timer = 31}, false},
      {"id 103, timer 30: flashes on", {.kind = 2, .id = 103, .timer = 30}, true},
      {"id 103, timer 32: not yet flashing", {.kind = 2, .id = 103, .timer = 32}, true},
      {"id 103, timer 33", {.kind = 2, .id = 103, .timer = 33}, true},
      {"id 102, timer 1", {.kind = 2, .id = 102, .timer = 1}, false},
      {"id 104, timer 0", {.kind = 2, .id = 104, .timer = 0}, true},
      {"id 105, timer 31: never flashes", {.kind = 2, .id = 105, .timer = 31}, true},
      {"id 118, timer 31: never flashes", {.kind = 18, .id = 118, .timer = 31}, true},
      {"bombs placeholder", {.kind = 25, .id = 125, .timer = 9}, false},
      {"ropes placeholder", {.kind = 26, .id = 126}, false},
      {"oil placeholder", {.kind = 27, .id = 127}, false},
      {"a free slot", {.kind = 4, .id = 255}, false},
      {"kind 23, the last picture", {.kind = 23, .id = 40}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    world::tool_pictures();
    tools_test::free_all();
    // The position is the same for every case and well inside the window, so only id, kind and
    // timer can decide whether the picture is called.
    Tool t = c.tool;
    t.x = 30;
    t.y = 20;
    put(11, t);
    kit::call(draw_tools_start, {kFirstBuffer});
    EXPECT_EQ(slot(11).get(tool_slot::shown), 1u) << "on the screen, drawn or not";
    std::vector<world::PictureCall> want;
    if (c.drawn) want.push_back(drawn(t.kind, 30, 20));
    EXPECT_EQ(world::picture_calls(), want);
  }
}

TEST_F(ToolPicturesTest, AKindWithoutAPictureIsLoggedAndNotCalled) {
  // draw_tools writes this message only from level 2 upwards.
  LogLevel = 2;
  world::tool_pictures();
  tools_test::free_all();
  // 24 is the first index past the table, and 28 lies just above the placeholders 25 to 27, so it
  // reaches the range check instead of their early exit. Slot 5 holds a valid kind to show that
  // the loop goes on after the three skipped slots.
  put(2, {.x = 1, .y = 1, .kind = 24, .id = 7});
  put(3, {.x = 2, .y = 1, .kind = 28, .id = 8});
  put(4, {.x = 3, .y = 1, .kind = 200, .id = 9});
  put(5, {.x = 4, .y = 1, .kind = 0, .id = 10});
  // Whatever lies past the table must not be called.
  write32(tool_image_routines.address(24), 0x123456);
  kit::call(draw_tools_start, {kFirstBuffer});
  EXPECT_EQ(world::picture_calls(), (std::vector<world::PictureCall>{drawn(0, 4, 1)}));
  const std::string log = kit::log_text();
  for (const char* kind : {"kind 24", "kind 28", "kind 200"}) EXPECT_NE(log.find(kind), std::string::npos) << kind;
  // shown is set before the kind is looked at, so a tool without a picture still counts as shown.
  for (uint32_t n : {2u, 3u, 4u}) EXPECT_EQ(slot(n).get(tool_slot::shown), 1u);
  // Said every time: nothing is kept between calls.
  kit::call(draw_tools_start, {kFirstBuffer});
  // Cutting off the first call's text leaves only what the second call logged.
  const std::string again = kit::log_text().substr(log.size());
  EXPECT_NE(again.find("kind 24"), std::string::npos);
}

TEST_F(ToolPicturesTest, EveryDrawnToolIsLoggedInSlotOrder) {
  world::tool_pictures();
  tools_test::free_all();
  // With scroll -5 and 2, slot n lands at dx = 5n - 5 and dy = n, from -5, 0 up to 90, 19. All
  // twenty are inside the window, with kinds that have pictures and ids that neither flash nor
  // mean free.
  scroll_x.set(uint32_t(-5));
  scroll_y.set(2);
  std::vector<world::PictureCall> want;
  for (uint32_t n = 0; n < 20; ++n) {
    put(n, {.x = int16_t(n * 5 - 10), .y = int16_t(n + 2), .kind = uint8_t(n), .id = uint8_t(n)});
    want.push_back(drawn(n, int32_t(n * 5) - 5, int32_t(n)));
  }
  kit::call(draw_tools_start, {kFirstBuffer});
  EXPECT_EQ(world::picture_calls(), want);
}

TEST_F(ToolPicturesTest, LoadingTheImageryPointsEachEntryIntoTheBlock) {
  const uint32_t block = playfield_picture_area.get();
  const std::vector<uint32_t> offsets = {0, 0x40, 0x1000, 0xFFFFFFF0};
  // The offsets are longs from byte 12 of the block, and the code they count from starts at byte
  // 156. 0xFFFFFFF0 checks that the sum wraps in 32 bits and so points 16 bytes before the code.
  for (uint32_t k = 0; k < 24; ++k) write32(block + 12 + 4 * k, k < offsets.size() ? offsets[k] : 8 * k);
  kit::call(load_tool_imagery_start, {block});
  EXPECT_EQ(tool_image_routines.at(0).get(), block + 156);
  EXPECT_EQ(tool_image_routines.at(1).get(), block + 156 + 0x40);
  EXPECT_EQ(tool_image_routines.at(2).get(), block + 156 + 0x1000);
  EXPECT_EQ(tool_image_routines.at(3).get(), block + 156 - 16);
  EXPECT_EQ(tool_image_routines.at(23).get(), block + 156 + 8 * 23);
  EXPECT_EQ(perm_tool_table.at(0).get(perm_tool_entry::kind), 0u) << "the table behind it stays";
}

// ---- the erase passes, with the real clear ------------------------------------------------------

// Both buffers and the margins around them filled.
void fill_buffers() { mem_fill(plane_a_memory.get(), kFill, kFirstBuffer + 2 * kWidth * kLines); }
// The 16 x 16 cell cleared at screen (x, y) of a buffer; every other byte of both still full.
void expect_only_cell(int32_t x, int32_t y, uint32_t offset, bool cleared) {
  const uint32_t base = plane_a_memory.get();
  // The casts let a negative x wrap: at x = -8, y = 0 the cell starts 32 bytes before the buffer
  // offset.
  const uint32_t cell = base + offset + uint32_t(4 * y) * kWidth + uint32_t(4 * x);
  int wrong = 0;
  // Stops after four wrong bytes, as a misplaced clear would otherwise report hundreds.
  for (uint32_t a = base; a < base + kFirstBuffer + 2 * kWidth * kLines && wrong < 4; ++a) {
    const uint32_t d = a - cell;
    // d counts from the cell's corner, so the division gives the line within the cell and the
    // remainder the byte within that line. Below the cell d wraps to a huge number, hence the
    // separate address test.
    const bool inside = cleared && a >= cell && d / kWidth < 16 && d % kWidth < 16;
    if (read8(a) != (inside ? 0u : kFill)) {
      ADD_FAILURE() << "byte " << a - base << " of plane A holds " << read8(a);
      ++wrong;
    }
  }
}

TEST_F(ToolPicturesTest, ErasePassesClearWhereTheToolWasAndStepTheEraseState) {
  struct Case {
    const char* what;
    Tool tool;
    std::vector<bool> clears;  // per pass
    std::vector<uint32_t> erase_states;
  };
  // State 1 clears and becomes 2, then clears again and becomes 0. With shown_before set and no
  // draw in between, the byte stays 1 and every pass clears. A position outside the window skips
  // the clear but not the step of the state, otherwise the slot would never become reusable.
  const Case cases[] = {
      {"picked up: two passes", {.erase_state = 1, .old_screen_x = 3, .old_screen_y = 1}, {true, true, false},
       {2, 0, 0}},
      {"deleted while shown: one pass", {.erase_state = 2, .old_screen_x = 3, .old_screen_y = 1},
       {true, false, false}, {0, 0, 0}},
      {"shown before: every pass", {.id = 12, .shown_before = 1, .old_screen_x = 99, .old_screen_y = 55},
       {true, true}, {0, 0}},
      {"the left edge", {.shown_before = 1, .old_screen_x = uint16_t(-8), .old_screen_y = 0}, {true}, {0}},
      {"nothing pending", {.id = 12, .shown = 1, .old_screen_x = 3, .old_screen_y = 1}, {false}, {0}},
      {"a stale position above the window", {.erase_state = 2, .old_screen_x = 3, .old_screen_y = uint16_t(-1)},
       {false, false}, {0, 0}},
      {"a stale position right of it", {.shown_before = 1, .old_screen_x = 100, .old_screen_y = 4}, {false}, {0}},
      {"a stale position below it", {.erase_state = 1, .old_screen_x = 0, .old_screen_y = 56}, {false, false},
       {2, 0}},
      {"a stale position left of it", {.shown_before = 1, .old_screen_x = uint16_t(-9), .old_screen_y = 4},
       {false}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    tools_test::free_all();
    put(8, c.tool);
    for (size_t pass = 0; pass < c.clears.size(); ++pass) {
      SCOPED_TRACE("pass " + std::to_string(pass + 1));
      // Filled again before each pass, so that a cell cleared by an earlier pass can't pass for
      // this one's work.
      fill_buffers();
      kit::call(erase_tools_start, {kSecondBuffer});
      expect_only_cell(int16_t(c.tool.old_screen_x), int16_t(c.tool.old_screen_y), kSecondBuffer, c.clears[pass]);
      EXPECT_EQ(slot(8).get(tool_slot::erase_state), c.erase_states[pass]);
    }
    if (c.tool.erase_state == 2 || c.tool.erase_state == 1) {
      EXPECT_EQ(slot(8).get(tool_slot::shown), 0u);
      EXPECT_EQ(slot(8).get(tool_slot::shown_before), 0u);
    }
    EXPECT_EQ(tools_test::spare(8), tools_test::kSpare);
  }
}

// ---- whole frames, straight and with yields -----------------------------------------------------

// Frames of the playfield loop's tool steps over two buffers: tools scrolling across the edge,
// a flashing drop, a pick-up and a placeholder.
void frames() {
  world::tool_pictures();
  tools_test::free_all();
  put(0, {.x = 22, .y = 41, .kind = 6, .id = 106});
  // The timer drops before each draw in the loop: 33 and 32 in frames 0 and 1, then 31 in frame 2,
  // the first one left out.
  put(1, {.x = 3, .y = 5, .kind = 2, .id = 103, .timer = 34});
  put(2, {.x = 95, .y = 50, .kind = 7, .id = 107});
  // Reaches 1 in frame 4, when the ropes come back on sale. Slot 2 is still waiting for its second
  // erase pass then, so they go into slot 5.
  put(3, {.x = 57, .y = 14, .kind = 26, .id = 126, .timer = 6});
  put(4, {.x = -10, .y = 3, .kind = 9, .id = 20});
  kit::stand_in(explode_bomb_start).args(1);
  mem_fill(plane_a_memory.get(), kFill, kFirstBuffer + 2 * kWidth * kLines);
  // A draw ahead of the loop records a position for each slot, which the first frame's draw then
  // moves into the old fields that erase_tools reads.
  kit::call(draw_tools_start, {kFirstBuffer});
  for (uint32_t frame = 0; frame < 8; ++frame) {
    const uint32_t offset = frame % 2 ? kSecondBuffer : kFirstBuffer;
    // The scroll runs from -2 to 5, so the tool at x = -10 is at the edge, -8, in frame 0 and
    // outside from frame 1 on.
    scroll_x.set(uint32_t(int32_t(frame) - 2));
    if (frame == 3) {
      slot(2).set(tool_slot::id, 255);  // picked up
      slot(2).set(tool_slot::erase_state, 1);
    }
    kit::call(update_tools_start);
    kit::call(draw_tools_start, {offset});
    kit::call(erase_tools_start, {offset});
  }
}

// Every case of the tables above in one table, drawn and erased for a few frames.
void every_case() {
  world::tool_pictures();
  tools_test::free_all();
  scroll_x.set(20);
  scroll_y.set(7);
  const int32_t edges[][2] = {{-8, 10}, {99, 10}, {-9, 10}, {100, 10}, {10, 0}, {10, 55}, {10, -1}, {10, 56}};
  uint32_t n = 0;
  for (const auto& e : edges) put(n++, {.x = int16_t(20 + e[0]), .y = int16_t(7 + e[1]), .kind = 5, .id = 12});
  // update_tools runs before the first draw, so these timers are first drawn as 30, 29 and 31.
  for (uint16_t timer : {31, 30, 32}) put(n++, {.x = 30, .y = 20, .kind = 2, .id = 103, .timer = timer});
  put(n++, {.x = 31, .y = 20, .kind = 25, .id = 125, .timer = 9});
  put(n++, {.x = 32, .y = 20, .kind = 24, .id = 7});
  put(n++, {.x = 33, .y = 20, .kind = 4});
  put(n++, {.erase_state = 1, .old_screen_x = 3, .old_screen_y = 1});
  put(n++, {.erase_state = 2, .old_screen_x = 4, .old_screen_y = 2});
  put(n++, {.erase_state = 2, .old_screen_x = 3, .old_screen_y = uint16_t(-1)});
  kit::stand_in(explode_bomb_start).args(1);
  fill_buffers();
  for (uint32_t frame = 0; frame < 4; ++frame) {
    const uint32_t offset = frame % 2 ? kSecondBuffer : kFirstBuffer;
    kit::call(update_tools_start);
    kit::call(draw_tools_start, {offset});
    kit::call(erase_tools_start, {offset});
  }
}

TEST_F(ToolPicturesTest, EveryCaseRunsTheSameWithYields) {
  for (int64_t period : {0, 9}) {
    SCOPED_TRACE(period);
    // every_case has no expectations of its own; the check lies in the replay.
    kit::replay(every_case, period);
  }
}

TEST_F(ToolPicturesTest, FramesRunTheSameWithYieldsInsideThePictures) {
  for (int64_t period : {0, 5, 60}) {
    SCOPED_TRACE(period);
    kit::replay(frames, period);
  }
  // With yields, a deadline falls inside the picture routine's loop: the interpreter leaves it
  // there and the main loop brings it back, then on to draw_tools' return point.
  kit::reset();
  kit::set_mode(kit::Mode::yields);
  world::tool_pictures();
  tools_test::free_all();
  // The only tool in use, so exactly one picture call is due.
  put(0, {.x = 4, .y = 5, .kind = 3, .id = 30});
  kit::call(draw_tools_start, {kFirstBuffer});
  EXPECT_GT(kit::yield_count(world::picture_loop_head()), 0);
  // One entry only: coming back after a yield must not start the picture again.
  EXPECT_EQ(world::picture_calls(), (std::vector<world::PictureCall>{drawn(3, 4, 5)}));
}

}  // namespace
