// The intro's fill, multiply and divide.
#include <gtest/gtest.h>

#include "game/testkit/kit_test_util.h"
#include "intro/intro_fixture.h"

namespace {
using namespace introtest;
using Arith = IntroTest;

// A register routine: D0 and D1 in, D0 and D1 out; D2-D7 and A0-A6 must come back.
std::pair<uint32_t, uint32_t> call_pair(uint32_t entry, uint32_t d0, uint32_t d1) {
  // A different value in each register shows a swapped or missed restore. A6 and A7 keep their
  // current values, as A7 is the live stack pointer.
  for (int i = 2; i < 8; ++i) cpu.d[i] = 0x0D0D0D00u + uint32_t(i);
  for (int i = 0; i < 6; ++i) cpu.a[i] = 0x000A0A00u + uint32_t(i);
  const CpuState before = cpu;
  cpu.d[0] = d0;
  cpu.d[1] = d1;
  kit::call(entry);
  for (int i = 2; i < 8; ++i) EXPECT_EQ(cpu.d[i], before.d[i]) << "D" << i;
  // A7 is compared too, so a routine that leaves its stack unbalanced fails here.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(cpu.a[i], before.a[i]) << "A" << i;
  return {cpu.d[0], cpu.d[1]};
}

TEST_F(Arith, MultiplyGivesBothHalvesOfTheProduct) {
  use_data_area();
  const uint32_t cases[][2] = {{0xFFFFFFFF, 0xFFFFFFFF}, {10, 7},         {0, 0xFFFFFFFF}, {0x10000, 0x10000},
                               {0x1234FFFF, 0xFFFF4321}, {0x80000000, 2}, {0xFFFF, 0xFFFF}, {0x0001FFFF, 0x0001FFFF}};
  for (const auto& c : cases) {
    const uint64_t product = uint64_t(c[0]) * c[1];
    SCOPED_TRACE(std::to_string(c[0]) + " x " + std::to_string(c[1]));
    EXPECT_EQ(call_pair(bumper_mul32_start, c[0], c[1]),
              std::make_pair(uint32_t(product), uint32_t(product >> 32)));
  }
  // (2^32 - 1)^2 = 2^64 - 2^33 + 1, checked against literals. Both middle products are 0xFFFE0001,
  // so their sum carries into the high half.
  EXPECT_EQ(call_pair(bumper_mul32_start, 0xFFFFFFFF, 0xFFFFFFFF), std::make_pair(1u, 0xFFFFFFFEu));
}

TEST_F(Arith, DivideTakesEachShortcutAndTheLoopExactly) {
  use_data_area();
  // 12345 / 1, 5 / 8, 8 / 8, 0xFFFFFFFF / 0x80000000 and 1000 / 16 each leave by a different
  // shortcut. 100 / 7 takes the loop: 56, 28 and 14 go in, 7 fails, giving quotient bits 1110
  // (14), and adding 7 back leaves 2. 99 / 98 needs no shift and skips the loop.
  const uint32_t cases[][2] = {
      {100, 7},          {5, 8},          {8, 8},          {1000, 16},     {0xFFFFFFFF, 0x80000000},
      {1000, 3},         {12345, 1},      {0, 5},          {0xFFFFFFFF, 3}, {0xFFFFFFFF, 0x7FFFFFFF},
      {0x80000000, 3},   {0xFFFFFFFE, 0xFFFFFFFF},         {0xFFFFFFFF, 10}, {429496729, 10},
      {0xFFFFFFFF, 2},   {0x7FFFFFFF, 0x40000001},         {99, 98},       {0x12345678, 0x1234},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c[0]) + " / " + std::to_string(c[1]));
    EXPECT_EQ(call_pair(bumper_div32_start, c[0], c[1]), std::make_pair(c[0] / c[1], c[0] % c[1]));
  }
}

TEST_F(Arith, DivideByZeroIsTheProcessorsException) {
  use_data_area();
  const auto failures = kittest::failures_of([] {
    cpu.d[0] = 7;
    cpu.d[1] = 0;
    kit::call(bumper_div32_start);
  });
  // An assertion, because the next line indexes the first failure.
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_TRUE(kittest::any_contains(failures, "fatal error: CPU exception 5 at 0e256c")) << failures[0];
}

TEST_F(Arith, FillWritesExactlyTheCountedBytes) {
  use_data_area();
  // The offset alone therefore decides the leading byte and word that align the fill.
  constexpr uint32_t kBase = 0x0D0000;  // a multiple of 4
  struct Case {
    // The block threshold applies after alignment: 96 bytes at offset 1 leave 93 and go out as
    // longs, while 200 at offset 2 leave 198, six blocks and 6 bytes. 0x1234 shows that only the
    // low byte counts.
    uint32_t offset, count, value;
  } cases[] = {{0, 0, 0x55}, {1, 11, 0x55}, {1, 12, 0x55}, {3, 12, 0x55}, {0, 100, 0x55}, {0, 12, 0x1234},
               {2, 13, 0xAB}, {1, 96, 0x7F}, {3, 95, 0x01}, {0, 127, 0xEE}, {2, 200, 0xC3}};
  for (const Case& c : cases) {
    SCOPED_TRACE("offset " + std::to_string(c.offset) + ", count " + std::to_string(c.count));
    for (uint32_t i = 0; i < 512; ++i) write8(kBase + i, 0xA5);
    const uint32_t dest = kBase + 64 + c.offset;
    // The count travels on the stack, and the caller removes it after the call.
    push_long(c.count);
    // D1 is left holding the widened pattern, so only D0 is compared.
    EXPECT_EQ(call_pair(bumper_fill16_start, dest, c.value).first, dest);
    cpu.a[7] += 4;
    for (uint32_t i = 0; i < 512; ++i) {
      const uint32_t at = kBase + i;
      const uint32_t want = at >= dest && at < dest + c.count ? (c.value & 0xFF) : 0xA5;
      ASSERT_EQ(read8(at), want) << "at +" << (at - dest);
    }
  }
}

}  // namespace
