// The intro's string routines and number conversion.
#include <gtest/gtest.h>

#include "intro/intro_fixture.h"

namespace {
using namespace introtest;
using Strings = IntroTest;

// The bases are even, so an added offset of 1 alone decides a text's parity. The 0x1000 spacing
// keeps a text from reaching its neighbour.
constexpr uint32_t kS1 = 0x0D0000, kS2 = 0x0D1000, kEnd = 0x0D2000;

// A register routine with D0 and D1 in; fails the test unless D2-D7, A0-A6 and A7 come back.
uint32_t call2(uint32_t entry, uint32_t d0, uint32_t d1, std::initializer_list<uint32_t> stack = {}) {
  // Every register gets a different pattern, so a restore that swaps two registers fails as surely
  // as one that loses a value. A6 and A7 keep their values, because the routine works with the
  // data area and the stack through them.
  for (int i = 2; i < 8; ++i) cpu.d[i] = 0x0D0D0D00u + uint32_t(i);
  for (int i = 0; i < 6; ++i) cpu.a[i] = 0x000A0A00u + uint32_t(i);
  const CpuState before = cpu;
  // Set after the snapshot because D0 and D1 carry the arguments and are left out of the
  // comparison.
  cpu.d[0] = d0;
  cpu.d[1] = d1;
  const uint32_t result = kit::call(entry, stack);
  for (int i = 2; i < 8; ++i) EXPECT_EQ(cpu.d[i], before.d[i]) << "D" << i;
  for (int i = 0; i < 8; ++i) EXPECT_EQ(cpu.a[i], before.a[i]) << "A" << i;
  return result;
}

// Writes by length and adds no terminator, so a NUL inside the text and the bytes after it reach
// memory as given.
void put_bytes(uint32_t at, const std::string& s) {
  for (size_t i = 0; i < s.size(); ++i) write8(at + uint32_t(i), uint8_t(s[i]));
}

TEST_F(Strings, CompareTakesBytesUnsignedAndGivesParityItsPositiveResult) {
  use_data_area();
  struct Case {
    std::string s1, s2;  // with their NULs and whatever follows them
    uint32_t odd1, odd2;
    // A lesser s1 gives all ones at either parity. A greater one gives 1 at equal parity, but s1's
    // differing byte plus 1 at mixed parity: 'd' is 0x64, hence 0x65.
    uint32_t result;
  } cases[] = {
      {std::string("abc\0", 4), std::string("abd\0", 4), 0, 0, 0xFFFFFFFF},
      {std::string("abd\0", 4), std::string("abc\0", 4), 0, 0, 1},
      {std::string("abd\0", 4), std::string("abc\0", 4), 1, 1, 1},
      {std::string("abd\0", 4), std::string("abc\0", 4), 0, 1, 0x65},
      {std::string("abd\0", 4), std::string("abc\0", 4), 1, 0, 0x65},
      {std::string("a\0", 2), std::string("ab\0", 3), 0, 0, 0xFFFFFFFF},
      {std::string("a\0", 2), std::string("ab\0", 3), 1, 1, 0xFFFFFFFF},
      {std::string("a\0", 2), std::string("ab\0", 3), 0, 1, 0xFFFFFFFF},
      {std::string("\xE9x\0", 3), std::string("\x41x\0", 3), 0, 0, 1},
      {std::string("\xE9x\0", 3), std::string("\x41x\0", 3), 1, 0, 0xEA},
      // Equal strings, the bytes after their NULs differing.
      {std::string("\0P", 2), std::string("\0Q", 2), 0, 0, 0},
      {std::string("\0P", 2), std::string("\0Q", 2), 1, 1, 0},
      {std::string("\0P", 2), std::string("\0Q", 2), 0, 1, 0},
      {std::string("hello\0X", 7), std::string("hello\0Y", 7), 0, 0, 0},
      {std::string("hello\0X", 7), std::string("hello\0Y", 7), 1, 1, 0},
      {std::string("hell\0X", 6), std::string("hello\0", 6), 0, 0, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s1.c_str() + std::string(" / ") + c.s2.c_str() + " at +" + std::to_string(c.odd1) + " +" +
                 std::to_string(c.odd2));
    put_bytes(kS1 + c.odd1, c.s1);
    put_bytes(kS2 + c.odd2, c.s2);
    EXPECT_EQ(call2(bumper_strcmp_start, kS1 + c.odd1, kS2 + c.odd2), c.result);
  }
}

TEST_F(Strings, LengthAndCopy) {
  use_data_area();
  // Lengths 0 to 9 put the NUL at each place in the four-byte pass, and the source's parity
  // alternates with n.
  for (uint32_t n = 0; n < 10; ++n) {
    SCOPED_TRACE(n);
    const std::string text(n, 'k');
    for (uint32_t i = 0; i < 16; ++i) write8(kS2 + i, 0xA5);
    kit::put_string(kS1 + (n & 1), text.c_str());
    EXPECT_EQ(call2(bumper_strlen_start, kS1 + (n & 1), 0x1111), n);
    EXPECT_EQ(cpu.d[1], 0x1111u);  // strlen keeps D1
    EXPECT_EQ(call2(bumper_strcopy_start, kS2 + 1, kS1 + (n & 1)), kS2 + 1);
    EXPECT_EQ(c_string(kS2 + 1), text);
    EXPECT_EQ(read8(kS2), 0xA5u);
    // The copy starts at +1, so its n characters and NUL end at +(n + 1). With n = 9 the NUL is at
    // +10 and +11 must still hold the fill.
    for (uint32_t i = n + 2; i < 16; ++i) EXPECT_EQ(read8(kS2 + i), 0xA5u) << "written at +" << i;
  }
}

TEST_F(Strings, AtoiConvertsDecimalAndKeepsTheRange) {
  use_data_area();
  struct Case {
    std::string text;
    // 4294967295 fits the unsigned core and is refused only by the signed check, while 99999999999
    // already overflows in the core. Both end as 0x7FFFFFFF with 256.
    uint32_t value, errno_after;
  } cases[] = {
      {"  -42x", uint32_t(-42), 0},  {"+7", 7, 0},
      {"0x1F", 0, 0},                 {"2147483647", 0x7FFFFFFF, 0},
      {"2147483648", 0x7FFFFFFF, 256}, {"-2147483648", 0x80000000, 0},
      {"-2147483649", 0x80000000, 256}, {"4294967295", 0x7FFFFFFF, 256},
      {"99999999999", 0x7FFFFFFF, 256}, {"-99999999999", 0x80000000, 256},
      {"", 0, 0},                       {"12 34", 12, 0},
      {"- 5", uint32_t(-5), 0},  // the core skips blanks after the sign again                    {"007", 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    kit::put_string(kS1, c.text.c_str());
    // A stale value that strtol must clear, so a 0 afterwards shows that the conversion reset it.
    bumper_errno.set(0x1234);
    EXPECT_EQ(call2(bumper_atoi_start, kS1, 0x2222), c.value);
    EXPECT_EQ(cpu.d[1], 0x2222u);  // atoi keeps D1
    EXPECT_EQ(bumper_errno.get(), c.errno_after);
  }
}

TEST_F(Strings, StrtolTakesPrefixesBasesAndGivesTheEnd) {
  use_data_area();
  struct Case {
    std::string text;
    // A refused base or prefix leaves the end after the blanks, as in "  12" with base 1, which
    // gives 2. In "08" with base 0 the 0 selects octal and is consumed, then 8 is no octal digit,
    // so the end is 1.
    uint32_t base, value, end;  // end: the offset the end holder gets
    uint32_t errno_after = 0;
  } cases[] = {
      {"0x1f", 0, 31, 4},       {"017", 0, 15, 3},       {"0", 0, 0, 1},          {"-10", 0, uint32_t(-10), 3},
      {"08", 0, 0, 1},          {"   ", 0, 0, 3},         {"12", 36, 0, 0},        {"  12", 1, 0, 2},
      {"ff", 16, 255, 2},       {"0XfF", 16, 255, 4},     {"0x10", 8, 0, 0},       {"  0x10", 10, 0, 2},
      {"zZ", 35, 0, 0},         {"yY", 35, 34 * 35 + 34, 2}, {"777", 8, 511, 3},   {"1010", 2, 10, 4},
      {"19", 8, 1, 1},          {"-0x8000000", 16, uint32_t(-0x8000000), 10},
      // A second sign: the core negates, and the unsigned value is out of range.
      {"+-5", 10, 0x7FFFFFFF, 3, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " base " + std::to_string(c.base));
    kit::put_string(kS1, c.text.c_str());
    write32(kEnd, 0xDEAD);
    bumper_errno.set(0x1234);
    EXPECT_EQ(call2(bumper_strtol_start, kS1, kEnd, {c.base}), c.value);
    EXPECT_EQ(read32(kEnd), kS1 + c.end);
    EXPECT_EQ(bumper_errno.get(), c.errno_after);
  }
  // With no end holder nothing is stored.
  kit::put_string(kS1, "55");
  // A marker at address 0, where a store through the null end holder would land.
  write32(0, 0xABCD);
  EXPECT_EQ(call2(bumper_strtol_start, kS1, 0, {10}), 55u);
  EXPECT_EQ(read32(0), 0xABCDu);
}

// Overflow in the unsigned core: every further digit is consumed, the value stays all ones.
TEST_F(Strings, DigitsOverflowConsumesTheRest) {
  use_data_area();
  kit::put_string(kS1, "-123456789012x");
  // The core only sets the error and never clears it, since that is strtol's part, so the test
  // clears it before each direct call.
  bumper_errno.set(0);
  // 1234567890 still fits, but the next digit 1 allows at most (0xFFFFFFFF - 1) / 10 = 429496729,
  // so the value becomes all ones. The end is past the sign and twelve digits, at 13.
  EXPECT_EQ(call2(bumper_digits_start, kS1, kEnd, {10}), 1u);  // 0xFFFFFFFF negated
  EXPECT_EQ(bumper_errno.get(), 256u);
  EXPECT_EQ(read32(kEnd), kS1 + 13);
  // The largest value that fits: before the last digit it is 0x0FFFFFFF, exactly the limit
  // (0xFFFFFFFF - 15) / 16, so no error is set.
  kit::put_string(kS1, "ffffffff");
  bumper_errno.set(0);
  EXPECT_EQ(call2(bumper_digits_start, kS1, kEnd, {16}), 0xFFFFFFFFu);
  EXPECT_EQ(bumper_errno.get(), 0u);
}

// The class byte of 0x80-0xFF is read below the table: whatever lies there decides.
TEST_F(Strings, HighCharactersAreClassedByTheBytesBelowTheTable) {
  use_data_area();
  const uint32_t table = bumper_char_class.address();
  // 0x10 is the blank bit, so both high characters are skipped like spaces and the end is 2 + 2 =
  // 4.
  write8(table - 0x100 + 0xB5, 0x10);  // 0xB5 taken as -75
  // The literal is split because a hex escape would otherwise take the digits 12 as part of
  // itself.
  kit::put_string(kS1, "\xB5\xB5" "12");
  EXPECT_EQ(call2(bumper_strtol_start, kS1, kEnd, {10}), 12u);
  EXPECT_EQ(read32(kEnd), kS1 + 4);
}

}  // namespace
