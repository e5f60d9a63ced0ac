/*
 * Runs the translated heap routines against a fake system-memory service and checks their effects
 * directly in emulated memory. Each test builds a fresh Heap, which resets the harness, links the
 * sentinel to the static arena and answers the memory traps. The tests then read block headers,
 * free-list links, the segment table and the recorded returns. Block sizes are in 8-byte units
 * that include one header unit, while the traps deal in bytes.
 */
#include <gtest/gtest.h>

#include "game/lib/bindings_test_util.h"
#include "game/common/steps.h"
#include "game/game_routines.h"
#include "runtime/core/routine_harness.h"

namespace {
constexpr uint32_t kA5 = 0x200000;
// address() reads A5 at run time, so these constants add the offsets to kA5 themselves; a negative
// offset wraps in uint32_t and lands below kA5.
constexpr uint32_t kArena = kA5 + uint32_t(heap_static_arena.offset), kSentinel = kA5 + uint32_t(heap_sentinel.offset);

struct Heap {
  libtest::TrapDouble dbl;
  uint32_t next_block = 0x400000;
  std::vector<std::pair<uint32_t, uint32_t>> returned;  // size, address
  explicit Heap(uint32_t threshold = 512) {
    harness::reset();
    cpu.a[5] = expected_a5 = kA5;
    write32(kSentinel, kArena);
    write32(kSentinel + 4, 0);
    write32(heap_release_threshold.address(), threshold);
    write32(heap_segment_cursor.address(), heap_segment_table.address(31));
    // The handler captures this, so a Heap must stay where it was built: a copy's traps would
    // still update the original's next_block and returned.
    dbl.answer = [this](uint32_t code, uint32_t pc) {
      if (code == 0x28) {
        cpu.a[2] = next_block;
        next_block += cpu.d[0];
      } else if (code == 0x29) {
        returned.push_back({cpu.d[0], cpu.a[2]});
      }
      os_ok();
      return pc;
    };
  }
  uint32_t malloc(uint32_t n) { return harness::call(lib_malloc_start, {n}); }
  void free(uint32_t p) { harness::call(lib_free_start, {p}); }
  uint32_t units(uint32_t user) { return read32(user - 4); }
};
}  // namespace

TEST(Heap, FirstAllocationsCarveTheArenaFromTheTop) {
  Heap h;
  EXPECT_EQ(h.malloc(0), 0u);
  EXPECT_EQ(read32(heap_rover.address()), 0u);  // not even the rover moved
  // 16 bytes take 2 units plus the header, 3 in all: the arena drops from 128 units to 125, the
  // header sits at byte 1000 and the user area at 1008.
  const uint32_t a = h.malloc(16);
  EXPECT_EQ(a, heap_static_arena.address() + 1008);
  EXPECT_EQ(read32(a - 8), 0x8765ABCDu);
  EXPECT_EQ(read32(kArena + 4), 125u);
  struct Case { uint32_t bytes, units; } cases[] = {{1, 2}, {8, 2}, {9, 3}};
  for (const Case& c : cases) EXPECT_EQ(h.units(h.malloc(c.bytes)), c.units) << c.bytes;
  EXPECT_TRUE(h.dbl.traps.empty());
}

TEST(Heap, FreeingMergesNeighboursAndIgnoresStrangers) {
  Heap h;
  const uint32_t a = h.malloc(16), b = h.malloc(16), c = h.malloc(16);  // c lowest
  const uint32_t arena_units = read32(kArena + 4);
  h.free(a);                       // the top block, alone
  h.free(c);                       // merges down into the arena block
  EXPECT_EQ(read32(kArena + 4), arena_units + 3);
  // The arena block holds 122 units by now, so b and a bring it to 122 + 3 + 3 = 128.
  h.free(b);                       // between two free blocks: all three become one
  EXPECT_EQ(read32(kArena + 4), 128u);
  EXPECT_EQ(read32(kSentinel), kArena);
  EXPECT_EQ(read32(kArena), kSentinel);
  h.free(b);                       // a second free changes nothing
  EXPECT_EQ(read32(kArena + 4), 128u);
  h.free(0x500000);                // outside every segment
  h.free(0);
  EXPECT_EQ(read32(kArena + 4), 128u);
}

TEST(Heap, GrowthAndReleaseOfSystemSegments) {
  Heap h;
  const uint32_t big = h.malloc(5000);  // 626 units: 1,024 units from the system
  ASSERT_EQ(h.dbl.traps.size(), 1u);
  EXPECT_EQ(h.dbl.traps[0].code, 0x28u);
  EXPECT_EQ(h.dbl.traps[0].regs.d[0], 8192u);
  // The block takes the top 626 of the 1,024 units, so its header starts at unit 398.
  EXPECT_EQ(big, 0x400000u + (1024 - 626) * 8 + 8);
  EXPECT_EQ(read32(heap_segment_table.address(31)), 0x400000u);
  EXPECT_EQ(read32(heap_segment_table.address(31) + 4), 1024u);
  EXPECT_EQ(read32(heap_granted_size.address()), 8192u);
  // Freed again, the block covers its segment and reaches the threshold: returned.
  h.free(big);
  ASSERT_EQ(h.returned.size(), 1u);
  EXPECT_EQ(h.returned[0], (std::pair<uint32_t, uint32_t>{8192, 0x400000}));
  EXPECT_EQ(read32(heap_segment_table.address(31)), 0u);
  // The free list is back to sentinel and arena.
  EXPECT_EQ(read32(kSentinel), kArena);
  EXPECT_EQ(read32(kArena), kSentinel);
}

TEST(Heap, AFullSegmentTableHandsTheMemoryBack) {
  Heap h;
  // Each entry covers only 64 bytes, far from the block granted at 0x400000, so that block can
  // neither extend an entry nor find a free one.
  for (uint32_t e = 0; e < 32; ++e) {  // 32 entries, none adjoining
    write32(heap_segment_table.address(0) + 8 * e, 0x800000 + 0x10000 * e);
    write32(heap_segment_table.address(0) + 4 + 8 * e, 8);
  }
  EXPECT_EQ(h.malloc(5000), 0u);
  ASSERT_EQ(h.returned.size(), 1u);
  EXPECT_EQ(h.returned[0], (std::pair<uint32_t, uint32_t>{8192, 0x400000}));
}
