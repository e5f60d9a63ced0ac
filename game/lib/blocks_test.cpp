/*
 * Checks the block fill and block move routines by running them on the emulated CPU and reading
 * back memory, registers and time. The lib_memmove tests fill a window with a pattern, take a host
 * copy, apply std::memmove to that copy and compare the whole window, so a stray write inside it
 * also fails. Short counts cover alignment and overlap, long ones cover yields, and the last test
 * reads the pointer registers that lib_memmove restores.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/common/steps.h"
#include "game/game_routines.h"
#include "game/lib/lib_test_util.h"
#include "runtime/core/routine_harness.h"

namespace {
// 31 is odd, so any 256 consecutive bytes all differ and a byte copied from the wrong place nearby
// shows up.
void fill_pattern(uint32_t at, uint32_t n, uint32_t seed) {
  for (uint32_t i = 0; i < n; ++i) write8(at + i, (i * 31 + seed) & 0xFF);
}
std::vector<uint8_t> snapshot(uint32_t at, uint32_t n) {
  std::vector<uint8_t> v(n);
  mem_copy_out(v.data(), at, n);
  return v;
}
}  // namespace

TEST(Memset, FillsLowByteAndCountsTime) {
  harness::reset();
  mem_fill(0x5000, 0xEE, 16);
  cpu.d[6] = 6; cpu.d[7] = 7; cpu.a[3] = 3;
  EXPECT_EQ(harness::call(lib_memset_start, {0x5001, 0x1234, 10}), 0u);
  EXPECT_EQ(read8(0x5000), 0xEEu);
  for (uint32_t a = 0x5001; a < 0x500B; ++a) EXPECT_EQ(read8(a), 0x34u);
  EXPECT_EQ(read8(0x500B), 0xEEu);
  // 7 on entry, 5 for each of the 10 bytes, then 4 for the final test and 2 for the exit: 63.
  EXPECT_EQ(timebase.counter, 5 * 10 + 13);
  EXPECT_EQ(cpu.d[6], 6u);
  EXPECT_EQ(cpu.d[7], 7u);
  EXPECT_EQ(cpu.a[3], 3u);
  EXPECT_EQ(harness::call(lib_memset_start, {0x5000, 0, 0}), 0u);
  EXPECT_EQ(read8(0x5000), 0xEEu);
}

TEST(Memmove, MatchesMemmoveForEveryAlignmentAndOverlap) {
  harness::reset();
  const uint32_t base = 0x10000;
  const uint32_t counts[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 33};
  const int32_t shifts[] = {-9, -4, -3, -2, -1, 0, 1, 2, 3, 4, 9, 100};
  for (uint32_t count : counts)
    for (uint32_t src_off = 0; src_off < 4; ++src_off)
      for (int32_t shift : shifts) {
        fill_pattern(base, 256, count + src_off);
        std::vector<uint8_t> model = snapshot(base, 256);
        // Offsets stay inside the 256-byte window: the lowest is 64 - 9 = 55, the highest end 67 +
        // 100 + 33 = 200.
        const uint32_t src = base + 64 + src_off, dst = src + uint32_t(shift);
        std::memmove(&model[dst - base], &model[src - base], count);
        for (int i = 0; i < 8; ++i) cpu.d[i] = 0x100 + i;
        for (int i = 0; i < 7; ++i) cpu.a[i] = 0x200 + i;
        cpu.a[7] = harness::kStackTop;
        harness::call(lib_memmove_start, {dst, src, count});
        ASSERT_EQ(snapshot(base, 256), model) << count << " " << src_off << " " << shift;
        for (int i = 0; i < 8; ++i) ASSERT_EQ(cpu.d[i], 0x100u + i);
        for (int i = 0; i < 7; ++i) ASSERT_EQ(cpu.a[i], 0x200u + i);
      }
}

TEST(Memmove, LongBlocksAcrossManyYields) {
  // Counts of 65,536 and more run the high word of the count; yields land in every loop.
  const uint32_t counts[] = {65536, 65537, 114688 + 3};
  for (uint32_t count : counts)
    for (int32_t shift : {-6, 6, -1, 1}) {
      harness::reset();
      libtest::yield_every(997);
      // An odd shift pairs an odd source with an even destination, so the byte loop carries the
      // count; an even shift reaches the long loop, with 65536 / 4 = 16384 longs.
      const uint32_t src = 0x100000 + (shift & 1 ? 1 : 0) + 0x300000, dst = src + uint32_t(shift);
      fill_pattern(src - 16, count + 32, count);
      std::vector<uint8_t> model = snapshot(src - 16, count + 32);
      std::memmove(&model[16 + shift], &model[16], count);
      harness::call(lib_memmove_start, {dst, src, count}, 10000000);
      ASSERT_EQ(cpu.pc, harness::kSentinel);
      ASSERT_TRUE(snapshot(src - 16, count + 32) == model) << count << " " << shift;
    }
}

TEST(MoveBytes, RegistersAfterForwardAndBackwardMoves) {
  harness::reset();
  fill_pattern(0x6000, 64, 1);
  // 11 bytes go as one word, two longs and a trailing byte.
  cpu.a[0] = 0x6000; cpu.a[2] = 0x6020; cpu.d[2] = 11;  // forward, both even
  harness::call(move_bytes_start);
  EXPECT_EQ(cpu.a[0], 0x600Bu);
  EXPECT_EQ(cpu.a[2], 0x602Bu);
  EXPECT_EQ(cpu.d[2], 0u);
  cpu.a[0] = 0x6003; cpu.a[2] = 0x6001; cpu.d[2] = 11;  // backward ends at the block starts
  harness::call(move_bytes_start);
  EXPECT_EQ(cpu.a[0], 0x6003u);
  EXPECT_EQ(cpu.a[2], 0x6001u);
  EXPECT_EQ(cpu.d[2], 0u);
}
