/*
 * Checks the colour rotation by giving each instruction a colour that encodes its entry number, so
 * that a table read back is a permutation that can be compared with a list. A test sets the group
 * tables and instructions, calls a cycle routine once or more, then reads colours and counters.
 * Counters and colours persist between calls, which is what the delay test relies on. The two
 * loaders that build the instruction tables are checked apart, from a made-up palette and colour
 * program.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "game/testkit/kit.h"

namespace {
using CyclingTest = kit::Test;

// Signed, so that a case can hold a negative start or length. start counts entries from 1, and 0
// turns the group off.
struct Group {
  int16_t start, delay, counter, length;
};

// The background tables as the loaders leave them: groups, and 16 instructions 0xB0+i with
// colour i * 0x010101.
void background(std::initializer_list<Group> groups) {
  // All six slots are written; those not given get length 0, which switches them off, so no group
  // from an earlier set-up goes on rotating.
  for (uint32_t g = 0; g < 6; ++g) {
    const Group v = g < groups.size() ? groups.begin()[g] : Group{0, 0, 0, 0};
    bg_cycle_start.at(g).set(uint16_t(v.start));
    bg_cycle_delay.at(g).set(uint16_t(v.delay));
    bg_cycle_counter.at(g).set(uint16_t(v.counter));
    bg_cycle_length.at(g).set(uint16_t(v.length));
  }
  for (uint32_t i = 0; i < 16; ++i) cycle_instructions.at(i).set((0xB0 + i) << 24 | i * 0x010101);
}
void sprite_groups(std::initializer_list<Group> groups) {
  for (uint32_t g = 0; g < 4; ++g) {
    const Group v = g < groups.size() ? groups.begin()[g] : Group{0, 0, 0, 0};
    sprite_cycle_start.at(g).set(uint16_t(v.start));
    sprite_cycle_delay.at(g).set(uint16_t(v.delay));
    sprite_cycle_counter.at(g).set(uint16_t(v.counter));
    sprite_cycle_length.at(g).set(uint16_t(v.length));
  }
  for (uint32_t i = 0; i < 32; ++i) sprite_cycle_instructions.at(i).set((0xA0 + i) << 24 | i * 0x010101);
}
// The colours (low 24 bits) of the background table, as entry numbers.
std::vector<uint32_t> bg_colours() {
  std::vector<uint32_t> v;
  // Entry i holds i in all three colour bytes, so the division gives i back: 0x050505 / 0x010101 =
  // 5.
  for (uint32_t i = 0; i < 16; ++i) v.push_back((cycle_instructions.at(i).get() & 0xFFFFFF) / 0x010101);
  return v;
}
std::vector<uint32_t> identity(uint32_t n) {
  std::vector<uint32_t> v;
  for (uint32_t i = 0; i < n; ++i) v.push_back(i);
  return v;
}
void expect_top_bytes_kept() {
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(cycle_instructions.at(i).get() >> 24, 0xB0 + i) << i;
}
}  // namespace

TEST_F(CyclingTest, AGroupRotatesItsColoursOneEntryUpAndKeepsTheOpcodes) {
  // With counter and delay both 1, the counter reaches 0 on each call and is reloaded with 1, so
  // each call rotates.
  background({{1, 1, 1, 3}});
  kit::call(cycle_bg_colors_start);
  std::vector<uint32_t> want = identity(16);
  want[0] = 2, want[1] = 0, want[2] = 1;  // a, b, c -> c, a, b
  EXPECT_EQ(bg_colours(), want);
  kit::call(cycle_bg_colors_start);
  want[0] = 1, want[1] = 2, want[2] = 0;  // -> b, c, a
  EXPECT_EQ(bg_colours(), want);
  expect_top_bytes_kept();
  EXPECT_EQ(bg_cycle_counter.at(0).get(), 1u);
}

TEST_F(CyclingTest, ADelayOfFourRotatesOnEveryFourthCall) {
  background({{5, 4, 4, 2}});
  std::vector<int> rotated;
  for (int call = 1; call <= 12; ++call) {
    // Compared with the call before and not with the start: a group of two swaps, so its second
    // rotation restores the first order.
    const auto before = bg_colours();
    kit::call(cycle_bg_colors_start);
    if (bg_colours() != before) rotated.push_back(call);
  }
  EXPECT_EQ(rotated, (std::vector<int>{4, 8, 12}));
}

TEST_F(CyclingTest, GroupsThatAreOffKeepTheirCounters) {
  // One value at a time turns the group off: length 1, 0 and -1, then delay 0, then start 0.
  const Group off[] = {
      {1, 3, 2, 1}, {1, 3, 2, 0}, {1, 3, 2, -1}, {1, 0, 2, 4}, {0, 3, 2, 4},
  };
  for (const Group& g : off) {
    SCOPED_TRACE(g.length);
    kit::reset();
    background({g});
    // Five calls outlast the counter of 2, so a group stepped by mistake would show in its counter
    // or colours.
    for (int i = 0; i < 5; ++i) kit::call(cycle_bg_colors_start);
    EXPECT_EQ(bg_colours(), identity(16));
    EXPECT_EQ(bg_cycle_counter.at(0).get(), 2u);
  }
}

TEST_F(CyclingTest, GroupsThatDoNotFitTheirTableAreSkipped) {
  // Start 15 with length 3 would end at entry 17 of 16. The last case needs 32-bit arithmetic:
  // 32767 + 32767 - 1 is 65533, which as a signed 16-bit word would be -3 and pass the limit. The
  // counters are 1, so a group let through would rotate at once.
  const Group misfits[] = {{-1, 1, 1, 3}, {15, 1, 1, 3}, {17, 1, 1, 2}, {0x7FFF, 1, 1, 0x7FFF}};
  for (const Group& g : misfits) {
    SCOPED_TRACE(g.start);
    kit::reset();
    background({g});
    // Every game global (the counter too) and the table itself stay as they were.
    const uint32_t first = cpu.a[5] - 14376;
    std::vector<uint8_t> before(14376);
    mem_copy_out(before.data(), first, before.size());
    kit::call(cycle_bg_colors_start);
    std::vector<uint8_t> after(before.size());
    mem_copy_out(after.data(), first, after.size());
    EXPECT_EQ(after, before);
  }
  // The last group that fits: start 14, length 3 ends at entry 16.
  background({{14, 1, 1, 3}});
  kit::call(cycle_bg_colors_start);
  std::vector<uint32_t> want = identity(16);
  want[13] = 15, want[14] = 13, want[15] = 14;
  EXPECT_EQ(bg_colours(), want);
}

TEST_F(CyclingTest, ACounterAtZeroWrapsAndWaits) {
  // The step comes before the test for zero, so 0 becomes 0xFFFF and the group would need 65535
  // more calls to rotate.
  background({{1, 2, 0, 2}});
  kit::call(cycle_bg_colors_start);
  EXPECT_EQ(bg_cycle_counter.at(0).get(), 0xFFFFu);
  EXPECT_EQ(bg_colours(), identity(16));
}

TEST_F(CyclingTest, OverlappingGroupsStepInIndexOrder) {
  // Group 0 rotates entries 0-2, then group 1 entries 1-3 of the result.
  background({{1, 1, 1, 3}, {2, 1, 1, 3}});
  kit::call(cycle_bg_colors_start);
  std::vector<uint32_t> want = identity(16);
  // Group 0 leaves 2, 0, 1, 3 and group 1 then turns 0, 1, 3 into 3, 0, 1. The other order would
  // give 1, 0, 3, 2.
  want[0] = 2, want[1] = 3, want[2] = 0, want[3] = 1;
  EXPECT_EQ(bg_colours(), want);
}

TEST_F(CyclingTest, SpriteGroupsReachAllThirtyTwoEntries) {
  // The first group ends exactly at entry 17 + 16 - 1 = 32, the last one in the table; the third
  // would end at 33.
  sprite_groups({{17, 1, 1, 16}, {1, 2, 1, 2}, {31, 1, 1, 3}});
  kit::call(cycle_sprite_colors_start);
  for (uint32_t i = 0; i < 32; ++i) {
    uint32_t colour = i;
    if (i >= 16) colour = i == 16 ? 31 : i - 1;
    if (i == 0) colour = 1;
    if (i == 1) colour = 0;
    EXPECT_EQ(sprite_cycle_instructions.at(i).get(), (0xA0 + i) << 24 | colour * 0x010101) << i;
  }
  EXPECT_EQ(sprite_cycle_counter.at(1).get(), 2u);
  EXPECT_EQ(sprite_cycle_counter.at(2).get(), 1u);  // start 31, length 3 does not fit: untouched
}

TEST_F(CyclingTest, TheTablesAreBuiltFromThePaletteAndTheColourProgram) {
  // Palette entry k gets the bytes k, k + 0x40 and k + 0x80; the largest, 127 + 0x80 = 255, still
  // fits a byte.
  for (uint32_t k = 0; k < 128; ++k)
    for (uint32_t c = 0; c < 3; ++c) current_palette.at(3 * k + c).set(k + 0x40 * c);
  current_palette.at(3 * 112).set(0x12);
  current_palette.at(3 * 112 + 1).set(0x34);
  current_palette.at(3 * 112 + 2).set(0x56);
  kit::call(read_bg_cycle_colors_start);
  EXPECT_EQ(cycle_instructions.at(0).get(), 0xB0123456u);
  EXPECT_EQ(cycle_instructions.at(15).get(), 0xBF7FBFFFu);  // palette entry 127
  for (uint32_t i = 1; i < 15; ++i)
    EXPECT_EQ(cycle_instructions.at(i).get(), (0xB0 + i) << 24 | (112 + i) << 16 | (0x40 + 112 + i) << 8 | (0x80 + 112 + i));

  const uint32_t program = palette_instructions.get();
  // Each instruction carries its own index, so the copy shows where it was read: from 98 up to 98
  // + 31 = 129, the last one written here. The top byte must come across too.
  for (uint32_t e = 0; e < 130; ++e) write32(program + 4 * e, 0x11000000 + e);
  kit::call(read_sprite_cycle_colors2_start);
  for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(sprite_cycle_instructions.at(i).get(), 0x11000000u + 98 + i) << i;
}

TEST_F(CyclingTest, CyclingMatchesWithYields) {
  kit::replay([] {
    // Set up inside the lambda, so a run starts from fresh counters. Over four calls the groups
    // with delays 2 and 3 both rotate and wait.
    background({{1, 1, 1, 16}, {3, 2, 1, 5}, {9, 1, 1, 8}});
    sprite_groups({{1, 1, 1, 32}, {4, 3, 3, 9}});
    for (int i = 0; i < 4; ++i) {
      kit::call(cycle_bg_colors_start);
      kit::call(cycle_sprite_colors_start);
    }
    kit::call(read_bg_cycle_colors_start);
    kit::call(read_sprite_cycle_colors2_start);
  });
}
