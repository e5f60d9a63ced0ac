/*
 * Runs the flag routines on the 32 bytes of experiences and compares the whole array after each
 * change, so a write to a wrong byte or bit shows up as well as a missing one. The mark, unmark
 * and check cases use flags at the edges of a byte and of the array. The clearing scenario is
 * shared by a direct test and a replay with yields.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/testkit/kit.h"

namespace {
using ExperiencesTest = kit::Test;

std::vector<uint8_t> flag_bytes() {
  std::vector<uint8_t> out;
  for (uint32_t i = 0; i < 32; ++i) out.push_back(uint8_t(experiences.at(i).get()));
  return out;
}
void fill_flags(uint8_t value) { kit::put_bytes(experiences.address(), std::vector<uint8_t>(32, value)); }
}  // namespace

TEST_F(ExperiencesTest, EachFlagIsOneBitOfItsByte) {
  struct Case {
    uint32_t flag, byte, mask;
  };
  // Flag 9 is 9 / 8 = byte 1, remainder 1, mask 0x02; flag 255 is the top bit of the last byte.
  const Case cases[] = {{0, 0, 0x01}, {7, 0, 0x80}, {8, 1, 0x01}, {9, 1, 0x02}, {255, 31, 0x80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flag " << c.flag);
    kit::reset();
    // On clear flags: mark sets only its bit, and marking again changes nothing.
    fill_flags(0);
    std::vector<uint8_t> want(32, 0);
    want[c.byte] = uint8_t(c.mask);
    EXPECT_EQ(kit::call(mark_experience_start, {c.flag}), c.mask);
    EXPECT_EQ(flag_bytes(), want);
    EXPECT_EQ(kit::call(mark_experience_start, {c.flag}), c.mask);
    EXPECT_EQ(flag_bytes(), want);
    EXPECT_EQ(kit::call(check_experience_start, {c.flag}), c.mask) << "the bit's own value, not 1";
    // On set flags: unmark clears only its bit, and unmarking again changes nothing.
    fill_flags(0xFF);
    want.assign(32, 0xFF);
    want[c.byte] = uint8_t(0xFF & ~c.mask);
    // The complement comes back as a full long, 0xFFFFFFFE for flag 0, though only its low byte is
    // ANDed into the flags.
    EXPECT_EQ(kit::call(unmark_experience_start, {c.flag}), ~c.mask);
    EXPECT_EQ(flag_bytes(), want);
    EXPECT_EQ(kit::call(unmark_experience_start, {c.flag}), ~c.mask);
    EXPECT_EQ(flag_bytes(), want);
    EXPECT_EQ(kit::call(check_experience_start, {c.flag}), 0u);
  }
}

TEST_F(ExperiencesTest, CheckReadsOnlyItsOwnBit) {
  experiences.at(1).set(0x02);
  EXPECT_EQ(kit::call(check_experience_start, {9}), 2u);
  EXPECT_EQ(kit::call(check_experience_start, {8}), 0u);
  EXPECT_EQ(kit::call(check_experience_start, {1}), 0u) << "the same bit of the byte before";
  // 0xFD is every bit but flag 9's, so flag 15 in the same byte still answers 0x80.
  experiences.at(1).set(0xFD);
  EXPECT_EQ(kit::call(check_experience_start, {9}), 0u);
  EXPECT_EQ(kit::call(check_experience_start, {15}), 0x80u);
}

// Flags 95-126 are the place's own: byte 11 bit 7, bytes 12-14, byte 15 bits 0-6.
void clear_area_scenario() {
  fill_flags(0xFF);
  entered_from_map.set(1);
  kit::call(clear_area_experiences_start);
  std::vector<uint8_t> want(32, 0xFF);
  // Flag 95 is 11 * 8 + 7, so byte 11 loses only its top bit; flag 126 is 15 * 8 + 6, so byte 15
  // keeps only its own.
  want[11] = 0x7F;
  want[12] = want[13] = want[14] = 0;
  want[15] = 0x80;
  EXPECT_EQ(flag_bytes(), want);
  EXPECT_NE(kit::call(check_experience_start, {94}), 0u);
  EXPECT_NE(kit::call(check_experience_start, {127}), 0u);
}

TEST_F(ExperiencesTest, EnteringFromTheMapClearsExactlyThePlaceFlags) { clear_area_scenario(); }

TEST_F(ExperiencesTest, AMoveBetweenPlayfieldsKeepsThePlaceFlags) {
  // Bytes 11-15 get 0xCC to 0x01, each with a place flag set, so a clear that ran by mistake would
  // change all five.
  kit::put_bytes(experiences.address(), {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD,
                                         0xEE, 0xFF, 0x01, 0x02, 0x03});
  const std::vector<uint8_t> before = flag_bytes();
  entered_from_map.set(0);
  kit::call(clear_area_experiences_start);
  EXPECT_EQ(flag_bytes(), before);
}

TEST_F(ExperiencesTest, ClearingThePlaceFlagsAgreesWithYields) { kit::replay(clear_area_scenario); }
