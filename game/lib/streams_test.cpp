/*
 * Checks the stream routines against entries of the stream table and the system traps they raise.
 * machine resets memory, data pointer and heap and must run first. Tests that begin without a
 * buffer fill the standard entries through init_std_streams; output_stream instead builds entry 5
 * ready for output, with stand_in_writer as its write routine. That routine logs each request in
 * writes and answers according to write_limit.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/lib/bindings_test_util.h"
#include "game/common/steps.h"
#include "game/game_routines.h"
#include "runtime/core/routine_harness.h"

namespace {
constexpr uint32_t kA5 = 0x200000;
constexpr uint32_t kEntry1 = kA5 + uint32_t(stream_table.offset) + 28, kEntry5 = kA5 + uint32_t(stream_table.offset) + 5 * 28;
constexpr uint32_t kWriter = 0x107000;  // a stand-in write routine
constexpr uint32_t kBuf = 0x300000;

struct Write { uint32_t path, at, count; };
std::vector<Write> writes;
// Zero makes stand_in_writer return -1; another value caps the bytes it takes per call.
uint32_t write_limit;
uint32_t stand_in_writer(uint32_t) {
  const uint32_t path = read32(cpu.a[7] + 4), at = read32(cpu.a[7] + 8), count = read32(cpu.a[7] + 12);
  writes.push_back({path, at, count});
  cpu.d[0] = write_limit == 0 ? 0xFFFFFFFFu : std::min(count, write_limit);
  return pop_long();
}

void machine() {
  harness::reset();
  cpu.a[5] = expected_a5 = kA5;
  write32(heap_sentinel.address(), heap_static_arena.address());  // an empty heap
  write32(heap_release_threshold.address(), 0x7FFFFFFF);
  write32(heap_segment_cursor.address(), heap_segment_table.address(31));
  writes.clear();
}
// A stream set up for output on path 4 with `held` bytes in its buffer.
void output_stream(uint32_t held) {
  write32(kEntry5 + 4, kBuf);
  write32(kEntry5 + 0, kBuf + held);
  write32(kEntry5 + 8, kBuf + 256);
  // 0x8000 keeps lib_fflush from calling setup_stream_buffer, which would replace kWriter. 0x0200
  // stays off because kBuf is not a heap block that lib_fclose could free.
  write16(kEntry5 + 12, 0x8000 | 0x0100 | 0x0040 | 0x0008 | 0x0002);
  write16(kEntry5 + 14, 4);
  write16(kEntry5 + 18, 256);
  write32(kEntry5 + 24, kWriter);
  register_entry(kWriter, stand_in_writer);
}
}  // namespace

TEST(Streams, StandardEntries) {
  machine();
  // Carry is set beforehand so that its clearing can be seen.
  cpu.c = 1;
  harness::call(init_std_streams_start);
  EXPECT_EQ(cpu.c, 0);
  const uint32_t flags[] = {0x41, 2, 2};
  for (uint32_t n = 0; n < 3; ++n) {
    EXPECT_EQ(read16(stream_table.address() + 28 * n + 12), flags[n]);
    EXPECT_EQ(read16(stream_table.address() + 28 * n + 14), n);
  }
}

TEST(Streams, FirstFlushSetsUpABufferAndWritesNothing) {
  machine();
  harness::call(init_std_streams_start);
  libtest::TrapDouble dbl;  // SS_Opt on the console: option byte 0
  dbl.answer = [](uint32_t, uint32_t pc) { mem_fill(cpu.a[0], 0, 128); os_ok(); return pc; };
  EXPECT_EQ(harness::call(lib_fflush_start, {kEntry1}), 0u);
  // 0x834A is 0x8000 | 0x0200 | 0x0100 | 0x0040 | 0x0008 | 0x0002: set up, buffer to be freed,
  // output mode, class 0x0040, separate buffer, writable.
  EXPECT_EQ(read16(kEntry1 + 12), 0x834Au);
  EXPECT_EQ(read16(kEntry1 + 18), 256u);
  EXPECT_EQ(read32(kEntry1 + 24), stream_routines.address(3));
  const uint32_t buf = read32(kEntry1 + 4);
  EXPECT_EQ(read32(buf - 8), 0x8765ABCDu);  // a heap block
  EXPECT_EQ(read32(kEntry1 + 0), buf);
  EXPECT_EQ(read32(kEntry1 + 8), buf + 256);
  // Only the option query traps. The new buffer's position equals its end, so no seek follows, and
  // it is not yet in output mode, so nothing is written.
  ASSERT_EQ(dbl.traps.size(), 1u);
  EXPECT_EQ(dbl.traps[0].code, 0x8Du);
  // Not open for writing, or in error: -1.
  EXPECT_EQ(harness::call(lib_fflush_start, {stream_table.address()}), 0xFFFFFFFFu);
  EXPECT_EQ(harness::call(lib_fflush_start, {0}), 0xFFFFFFFFu);
  // Closing the stream frees its buffer and closes path 1.
  EXPECT_EQ(harness::call(lib_fclose_start, {kEntry1}), 0u);
  EXPECT_NE(read32(buf - 8), 0x8765ABCDu);  // freed: merged back into the arena
  EXPECT_EQ(read32(heap_static_arena.address() + 4), 128u);
  EXPECT_EQ(read16(kEntry1 + 12), 0u);
  EXPECT_EQ(dbl.traps.back().code, 0x8Fu);
  EXPECT_EQ(dbl.traps.back().regs.d[0], 1u);
}

TEST(Streams, ShortWritesAreContinued) {
  machine();
  output_stream(10);
  write_limit = 4;
  EXPECT_EQ(harness::call(lib_fflush_start, {kEntry5}), 0u);
  unregister_entry(kWriter);
  // Each request offers everything left, 10, then 6, then 2, while the address advances by the 4
  // bytes accepted.
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[0].path, 4u);
  EXPECT_EQ(writes[0].at, kBuf);
  EXPECT_EQ(writes[0].count, 10u);
  EXPECT_EQ(writes[1].at, kBuf + 4);
  EXPECT_EQ(writes[1].count, 6u);
  EXPECT_EQ(writes[2].at, kBuf + 8);
  EXPECT_EQ(writes[2].count, 2u);
  EXPECT_EQ(read32(kEntry5 + 0), kBuf);
  EXPECT_EQ(read32(kEntry5 + 8), kBuf + 256);
}

TEST(Streams, AFailedWriteMarksTheStream) {
  machine();
  output_stream(10);
  write_limit = 0;
  libtest::TrapDouble dbl;
  // D7 in lib_fclose carries the -1 of the flush past the close, so the caller sees the failure
  // although path 4 is closed and the flags are cleared.
  EXPECT_EQ(harness::call(lib_fclose_start, {kEntry5}), 0xFFFFFFFFu);  // still closes and clears
  unregister_entry(kWriter);
  ASSERT_EQ(writes.size(), 1u);
  ASSERT_EQ(dbl.traps.size(), 1u);
  EXPECT_EQ(dbl.traps[0].code, 0x8Fu);
  EXPECT_EQ(dbl.traps[0].regs.d[0], 4u);
  EXPECT_EQ(read16(kEntry5 + 12), 0u);
  EXPECT_EQ(read16(kEntry5 + 14), 4u);  // the path word stays
}
