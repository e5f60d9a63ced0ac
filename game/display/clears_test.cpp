/*
 * Runs the clears on a buffer pre-filled with 0xA5, so that a byte cleared by mistake shows as
 * well as one missed. The rectangle cases go through filled_buffer, the call and expect_cleared,
 * in that order, with the fill renewed before each call. Later tests replace one line offset, wrap
 * a clear round the top of memory, and replay the routines with yields in their loops. All of them
 * share the machine's memory and registers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "game/testkit/kit.h"

namespace {
using ClearsTest = kit::Test;

constexpr uint32_t kWidth = 416;
constexpr uint32_t kLines = 240;
constexpr uint32_t kMargin = 1024;  // before the buffer
constexpr uint32_t kAfter = 256;     // after it, short of the line offset table behind it
constexpr uint8_t kFill = 0xA5;

// A 416-byte-wide buffer of the layout and margins around it, filled.
uint32_t filled_buffer() {
  const uint32_t b = plane_a_buffer1.get();
  mem_fill(b - kMargin, kFill, kMargin + kWidth * kLines + kAfter);
  return b;
}

// Every byte of the buffer and its margins is 0 inside the rectangle and untouched outside.
void expect_cleared(uint32_t b, uint32_t first_line, uint32_t lines, uint32_t first_byte, uint32_t bytes) {
  // Stops after five wrong bytes, since a misplaced rectangle would otherwise report thousands.
  int wrong = 0;
  for (uint32_t a = b - kMargin; a < b + kWidth * kLines + kAfter && wrong < 5; ++a) {
    const int64_t off = int64_t(a) - int64_t(b);
    const int64_t line = off >= 0 ? off / kWidth : -1, col = off >= 0 ? off % kWidth : -1;
    // Both ranges are half-open, so a case with 0 lines demands that no byte changed.
    const bool inside = off >= 0 && line >= first_line && line < first_line + lines && col >= first_byte &&
                        col < first_byte + bytes;
    if (read8(a) != (inside ? 0u : kFill)) {
      ADD_FAILURE() << "line " << line << " byte " << col << " holds " << read8(a);
      ++wrong;
    }
  }
}
}  // namespace

TEST_F(ClearsTest, AreaClearsClearTheirRectangleAndNothingElse) {
  struct Case {
    const char* what;
    uint32_t entry;
    std::vector<uint32_t> args;  // the buffer goes in as 0 and is filled in
    uint32_t first_line, lines, first_byte, bytes;
  };
  const Case cases[] = {
      {"sprite (2, 5) first line 3, n 9", clear_sprite_area_start, {2, 5, 0, 3, 9}, 23, 10, 8, 72},
      {"sprite n 0", clear_sprite_area_start, {2, 5, 0, 3, 0}, 0, 0, 0, 0},
      {"sprite n 1", clear_sprite_area_start, {0, 0, 0, 0, 1}, 0, 2, 0, 72},
      {"sprite n 55", clear_sprite_area_start, {10, 20, 0, 0, 55}, 80, 56, 40, 72},
      {"rope (0, 0)", clear_rope_area_start, {0, 0, 0}, 0, 4, 0, 16},
      {"rope (7, 3)", clear_rope_area_start, {7, 3, 0}, 12, 4, 28, 16},
      {"tool (3, 1)", clear_tool_area_start, {3, 1, 0}, 4, 16, 12, 16},
      {"projectile (1, 2)", clear_projectile_area_start, {1, 2, 0}, 8, 32, 4, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    const uint32_t b = filled_buffer();
    std::vector<uint32_t> args = c.args;
    args[2] = b;
    // kit::call gets its arguments as a braced list, so the count must be fixed at compile time;
    // the sprite clear alone takes five.
    switch (args.size()) {
      case 3: kit::call(c.entry, {args[0], args[1], args[2]}); break;
      default: kit::call(c.entry, {args[0], args[1], args[2], args[3], args[4]}); break;
    }
    expect_cleared(b, c.first_line, c.lines, c.first_byte, c.bytes);
  }
}

TEST_F(ClearsTest, TheLineOffsetComesFromTheTable) {
  // A table whose line 23 starts 7 bytes later than 23 x 416 moves the whole area.
  const uint32_t b = filled_buffer();
  write32(line_offset_table.get() + 4 * 23, 23 * kWidth + 7);
  kit::call(clear_sprite_area_start, {2, 5, b, 3, 1});
  EXPECT_EQ(read8(b + 23 * kWidth + 14), kFill);
  EXPECT_EQ(read8(b + 23 * kWidth + 15), 0u);
  EXPECT_EQ(read8(b + 23 * kWidth + 86), 0u);
  EXPECT_EQ(read8(b + 23 * kWidth + 87), kFill);
  EXPECT_EQ(read8(b + 24 * kWidth + 86), 0u);  // the next line 416 on, whatever the table says
}

TEST_F(ClearsTest, WholeBufferClearsStopAtTheirSize) {
  uint32_t b = filled_buffer();
  kit::call(clear_wide_buffer_start, {b});
  expect_cleared(b, 0, kLines, 0, kWidth);
  EXPECT_EQ(read8(b + 99840), kFill);
  b = filled_buffer();
  kit::call(clear_plane_buffer_start, {b});
  for (uint32_t a = b; a < b + 92160; ++a) ASSERT_EQ(read8(a), 0u) << a - b;
  EXPECT_EQ(read8(b + 92160), kFill);
  EXPECT_EQ(read8(b - 1), kFill);
}

TEST_F(ClearsTest, AWideClearAtTheTopOfMemoryWrapsToLowMemory) {
  // The first 32-byte row straddles the top: 16 bytes lie below 0x1000000 and the other 99824 of
  // the clear run from address 0.
  constexpr uint32_t kStart = 0xFFFFF0, kLow = 99840 - 16;
  ASSERT_FALSE(cpu.a[7] < kLow + 64) << "the kit's stack lies where the clear wraps";
  mem_fill(kStart - 16, kFill, 32);
  mem_fill(0, kFill, kLow + 16);
  kit::call(clear_wide_buffer_start, {kStart});
  EXPECT_EQ(read8(kStart - 1), kFill);
  for (uint32_t a = kStart; a < 0x1000000; ++a) ASSERT_EQ(read8(a), 0u) << a;
  for (uint32_t a = 0; a < kLow; ++a) ASSERT_EQ(read8(a), 0u) << a;
  EXPECT_EQ(read8(kLow), kFill);
}

TEST_F(ClearsTest, ClearsYieldingInsideTheirLoopsMatchStraightRuns) {
  for (int64_t period : {0, 7, 100, 1000}) {
    SCOPED_TRACE(period);
    kit::replay(
        [] {
          const uint32_t b = filled_buffer();
          kit::call(clear_wide_buffer_start, {b});
          // Filled again because the wide clear left zeros here, which would hide where the plane
          // clear stops.
          mem_fill(b, kFill, kWidth * kLines);
          kit::call(clear_plane_buffer_start, {b});
          kit::call(clear_sprite_area_start, {3, 4, b, 1, 55});
          kit::call(clear_projectile_area_start, {5, 6, b});
          kit::call(clear_tool_area_start, {7, 8, b});
          kit::call(clear_rope_area_start, {9, 10, b});
        },
        period);
  }
}

TEST_F(ClearsTest, ClearsChangeOnlyD0AndD1) {
  // The kit's call checks D2-D7 and A2-A6; A0 and A1 are kept too.
  const uint32_t b = filled_buffer();
  cpu.a[0] = 0xA0A0A0A0;
  cpu.a[1] = 0xA1A1A1A1;
  kit::call(clear_wide_buffer_start, {b});
  kit::call(clear_sprite_area_start, {0, 0, b, 0, 3});
  kit::call(clear_rope_area_start, {0, 0, b});
  EXPECT_EQ(cpu.a[0], 0xA0A0A0A0u);
  EXPECT_EQ(cpu.a[1], 0xA1A1A1A1u);
}
