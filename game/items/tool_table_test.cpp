/*
 * Checks the tool table's life cycle: adding into the first reusable slot, timers running out in
 * update_tools, and deletion. Each test fills the twenty slots, runs the routine and reads the
 * fields back. The rule behind most of them is that a slot is reusable only when its id is 255 and
 * its erase state is 0, so a shown tool's slot stays taken after deletion. No erase pass runs
 * here, so a pending state stays as it was set.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/items/tool_slots_test_util.h"
#include "game/testkit/kit.h"

namespace {
using ToolTableTest = kit::Test;
using tools_test::put;
using tools_test::slot;
using tools_test::Tool;

// Arguments in the routine's order; a and b form the id as a x 100 + b, so 1 and 6 give 106. The
// result is 1 when placed and 0 when refused.
uint32_t add(uint32_t a, uint32_t b, uint32_t x, uint32_t y, uint32_t kind, uint32_t timer) {
  return kit::call(add_to_playfield_tools_start, {a, b, x, y, kind, timer});
}

TEST_F(ToolTableTest, AddRefusesATableWithNoReusableSlot) {
  struct Case {
    const char* what;
    void (*setup)();
  };
  const Case cases[] = {
      {"every slot in use", [] { tools_test::fill_all(); }},
      {"freed slots still to be erased",
       [] {
         // The first and the last slot are free by id but still wait for their erase, so a search
         // that looked at the id alone would take one of them.
         tools_test::fill_all();
         put(0, {.id = 255, .erase_state = 1});
         put(19, {.id = 255, .erase_state = 2});
       }},
      {"erase state pending on every slot, any id",
       [] {
         // Odd slots fail on the erase state alone, even ones already on their id.
         for (uint32_t n = 0; n < 20; ++n) put(n, {.id = uint8_t(n % 2 ? 255 : 4), .erase_state = 1});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    c.setup();
    // Taken after the setup, so any byte a refused add writes shows up.
    const std::vector<uint8_t> before = tools_test::table_bytes();
    EXPECT_EQ(add(1, 6, 22, 41, 6, 0), 0u);
    EXPECT_EQ(tools_test::table_bytes(), before);
  }
}

TEST_F(ToolTableTest, AddFillsTheFirstReusableSlot) {
  tools_test::fill_all();
  put(2, {.id = 255, .erase_state = 1});  // freed, not yet erased: passed over
  // Stale values in the fields show that the add overwrites them. The shown bytes don't keep a
  // free slot from being reused.
  put(5, {.x = 9, .y = 9, .kind = 9, .id = 255, .timer = 9, .shown = 1, .shown_before = 1,
          .screen_x = 9, .old_screen_x = 9});
  put(7, {.id = 255});
  scroll_x.set(0x00030005);  // only the low words count
  scroll_y.set(0xFFFF0002);
  // Each argument is cut to its field: y 0x10064 becomes 100, kind 0x107 becomes 7 and timer
  // 0x50020 becomes 32. On the screen x is 3 - 5 = -2, stored as 0xFFFE, and y is 100 - 2 = 98.
  EXPECT_EQ(add(2, 60, 3, 0x10064, 0x107, 0x50020), 1u);
  const Record s = slot(5);
  EXPECT_EQ(s.get(tool_slot::id), 4u) << "(2 x 100 + 60) mod 256";
  EXPECT_EQ(s.get(tool_slot::x), 3);
  EXPECT_EQ(s.get(tool_slot::y), 100);
  EXPECT_EQ(s.get(tool_slot::screen_x), 0xFFFEu);
  EXPECT_EQ(s.get(tool_slot::screen_y), 98u);
  EXPECT_EQ(s.get(tool_slot::old_screen_x), 0xFFFEu);
  EXPECT_EQ(s.get(tool_slot::old_screen_y), 98u);
  EXPECT_EQ(s.get(tool_slot::kind), 7u);
  EXPECT_EQ(s.get(tool_slot::timer), 0x20u);
  EXPECT_EQ(s.get(tool_slot::shown), 0u);
  EXPECT_EQ(s.get(tool_slot::shown_before), 0u);
  EXPECT_EQ(s.get(tool_slot::erase_state), 0u);
  EXPECT_EQ(tools_test::spare(5), tools_test::kSpare);
  EXPECT_EQ(slot(7).get(tool_slot::kind), 0u) << "only one slot is taken";
  EXPECT_EQ(slot(2).get(tool_slot::erase_state), 1u);
}

// The first update that finds the slot freed, for tools of one timer value (0: none in 40).
TEST_F(ToolTableTest, TimersRunOutInTheirFrame) {
  struct Case {
    uint16_t timer;
    int runs_out_in;
    uint32_t timer_after;  // after 40 updates
  };
  // The timer is lowered first and then compared with 1, so a timer of t runs out in update t - 1.
  // A timer of 1 drops to 0 and never matches, just like 0 itself. After the deletion the slot is
  // skipped, which leaves its timer at 1.
  const Case cases[] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 1}, {3, 2, 1}, {16, 15, 1}, {32, 31, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("timer " + std::to_string(c.timer));
    kit::reset();
    tools_test::free_all();
    put(4, {.kind = 18, .id = 118, .timer = c.timer});  // bread: it just goes
    int out = 0;
    for (int frame = 1; frame <= 40; ++frame) {
      kit::call(update_tools_start);
      // Keeps the first frame only, since the slot stays free in all later ones.
      if (out == 0 && slot(4).get(tool_slot::id) == 255) out = frame;
    }
    EXPECT_EQ(out, c.runs_out_in);
    EXPECT_EQ(slot(4).get(tool_slot::timer), c.timer_after);
    EXPECT_EQ(slot(4).get(tool_slot::erase_state), 0u) << "never shown: reusable at once";
  }
}

TEST_F(ToolTableTest, OnlyATimedBombExplodesAndIsDeletedAfterwards) {
  tools_test::free_all();
  // The same id as the lit bomb but timer 0, which never reaches 1, so it must stay.
  put(0, {.x = 22, .y = 41, .kind = 6, .id = 106});                       // the shop's bombs
  put(3, {.kind = 6, .id = 106, .timer = 2, .shown = 1});                 // a lit bomb
  put(6, {.kind = 8, .id = 108, .timer = 2, .shown = 1});                 // not a bomb
  // explode_bomb frees the slot itself; the delete that follows still marks the erase.
  kit::stand_in(explode_bomb_start).args(1).answers([](const kit::Call& c) {
    EXPECT_EQ(slot(c.args[0]).get(tool_slot::id), 106u) << "explodes before the delete";
    // delete_tool goes by the shown byte and not by the id, so the erase is still marked although
    // the slot is already free.
    slot(c.args[0]).set(tool_slot::id, 255);
    return 0u;
  });
  for (int frame = 0; frame < 40; ++frame) kit::call(update_tools_start);
  const auto calls = kit::calls_to(explode_bomb_start);
  // One call in forty updates: once freed, the slot is passed over.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args[0], 3u);
  EXPECT_EQ(slot(3).get(tool_slot::erase_state), 2u);
  EXPECT_EQ(slot(0).get(tool_slot::id), 106u);
  EXPECT_EQ(slot(6).get(tool_slot::id), 255u);
  EXPECT_EQ(slot(6).get(tool_slot::erase_state), 2u);
  EXPECT_EQ(kit::call_count(add_to_playfield_tools_start), 0);
}

TEST_F(ToolTableTest, APlaceholderRestocksItsGoodInTheLowestReusableSlot) {
  struct Case {
    uint8_t kind;
    uint8_t good_kind, good_id;
    int16_t x, y;
  };
  const Case cases[] = {{25, 6, 106, 22, 41}, {26, 8, 108, 57, 14}, {27, 7, 107, 42, 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    kit::reset();
    tools_test::fill_all();
    put(1, {.id = 255, .erase_state = 2});  // not yet reusable
    put(4, {.id = 255});
    // A timer of 2 runs out in the single update below.
    put(9, {.x = c.x, .y = c.y, .kind = c.kind, .id = uint8_t(100 + c.kind), .timer = 2, .shown = 1});
    scroll_x.set(2);
    kit::call(update_tools_start);
    const Record good = slot(4);
    EXPECT_EQ(good.get(tool_slot::id), c.good_id);
    EXPECT_EQ(good.get(tool_slot::kind), c.good_kind);
    EXPECT_EQ(good.get(tool_slot::x), c.x);
    EXPECT_EQ(good.get(tool_slot::y), c.y);
    // The good's screen position is worked out from the scroll when it is placed: x 22 becomes 20.
    EXPECT_EQ(good.get(tool_slot::screen_x), uint32_t(c.x - 2));
    EXPECT_EQ(good.get(tool_slot::timer), 0u);
    EXPECT_EQ(slot(9).get(tool_slot::id), 255u);
    EXPECT_EQ(slot(9).get(tool_slot::erase_state), 2u);
  }
}

TEST_F(ToolTableTest, WithAFullTableTheRestockPlacesNothingAndThePlaceholderGoes) {
  tools_test::fill_all();
  // While the ropes look for a slot the placeholder still holds its own, because the delete comes
  // after the restock. Never having been shown, it then leaves no erase pending.
  put(7, {.x = 57, .y = 14, .kind = 26, .id = 126, .timer = 2});
  kit::call(update_tools_start);
  for (uint32_t n = 0; n < 20; ++n) EXPECT_NE(slot(n).get(tool_slot::id), 108u) << n;
  EXPECT_EQ(slot(7).get(tool_slot::id), 255u);
  EXPECT_EQ(slot(7).get(tool_slot::erase_state), 0u);
  // The freed slot is reusable at once, so the next add takes it.
  EXPECT_EQ(add(1, 18, 0, 0, 18, 240), 1u);
  EXPECT_EQ(slot(7).get(tool_slot::id), 118u);
}

TEST_F(ToolTableTest, DeleteMarksTheEraseOnlyForAShownSlot) {
  tools_test::fill_all();
  put(3, {.kind = 18, .id = 118, .erase_state = 0});
  put(5, {.kind = 18, .id = 118, .shown = 1});
  // 0x105 & 0xFF is 5.
  kit::call(delete_tool_start, {0x105});  // the low byte: slot 5
  kit::call(delete_tool_start, {3});
  EXPECT_EQ(slot(5).get(tool_slot::id), 255u);
  EXPECT_EQ(slot(5).get(tool_slot::erase_state), 2u);
  EXPECT_EQ(slot(3).get(tool_slot::id), 255u);
  EXPECT_EQ(slot(3).get(tool_slot::erase_state), 0u);
  EXPECT_EQ(add(1, 7, 42, 14, 7, 0), 1u);
  EXPECT_EQ(slot(3).get(tool_slot::id), 107u) << "the unshown slot is taken, not the shown one";
  EXPECT_EQ(slot(5).get(tool_slot::id), 255u);
}

TEST_F(ToolTableTest, TheTableRunsTheSameWithYields) {
  kit::replay([] {
    tools_test::free_all();
    put(0, {.x = 22, .y = 41, .kind = 6, .id = 106});
    // Timers 3, 4 and 5 run out in updates 2, 3 and 4, so the bomb, the restock and the plain
    // delete all fall within the six frames.
    put(2, {.kind = 6, .id = 106, .timer = 3, .shown = 1});
    put(6, {.x = 57, .y = 14, .kind = 26, .id = 126, .timer = 4, .shown = 1});
    put(11, {.kind = 18, .id = 118, .timer = 5});
    kit::stand_in(explode_bomb_start).args(1);
    for (int frame = 0; frame < 6; ++frame) kit::call(update_tools_start);
    // Slot 0 is in use, slot 1 holds the restocked ropes and slot 2 still waits for its erase, so
    // this add lands in slot 3.
    add(0, 12, 5, 6, 3, 0);
  });
}

}  // namespace
