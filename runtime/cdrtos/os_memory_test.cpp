/*
 * Checks the free list both through the traps 0x28, 0x5C and 0x29, with arguments and results in
 * cpu registers, and by direct calls. The fixed addresses expected here hold only if a test starts
 * with the whole arena as one free block. Most checks then compare a snapshot of the list with the
 * blocks that should remain.
 */
#include <vector>

#include "runtime/cdrtos/os_memory.h"
#include "runtime/cdrtos/os_test_fixture.h"

namespace {

using OsMemory = OsTest;

// Copies the list by value, so a snapshot taken before a call stays valid when nodes change or are
// freed.
std::vector<std::pair<uint32_t, uint32_t>> blocks() {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  for (const FreeBlock* b = free_list_head; b; b = b->next) out.push_back({b->start, b->size});
  return out;
}
using Blocks = std::vector<std::pair<uint32_t, uint32_t>>;
const Blocks kWholeArena = {{0x140000, 0xDC0000}};

TEST_F(OsMemory, RequestsAreFirstFitAndReleasesMergeInEitherOrder) {
  // In order, the first release leaves a separate block and the second closes the gap; in reverse,
  // each release joins the block after it. The second round also needs the first to have restored
  // the arena.
  for (bool reverse : {false, true}) {
    uint32_t got[2];
    for (uint32_t& g : got) {
      cpu.d[0] = 1;
      EXPECT_EQ(trap(0x28), kPc);
      EXPECT_EQ(cpu.c, 0);
      EXPECT_EQ(cpu.d[0], 16u);
      g = cpu.a[2];
    }
    EXPECT_EQ(got[0], 0x140000u);
    EXPECT_EQ(got[1], 0x140010u);
    for (int i = 0; i < 2; ++i) {
      cpu.a[2] = got[reverse ? 1 - i : i];
      cpu.d[0] = 1;
      trap(0x29);
      EXPECT_EQ(cpu.c, 0);
    }
    EXPECT_EQ(blocks(), kWholeArena) << reverse;
  }
}

TEST_F(OsMemory, RequestSizes) {
  struct Case {
    uint32_t code, asked, granted;
  };
  // Nothing is released between rows; 17 shows the rounding up to 32.
  const Case cases[] = {{0x28, 0, 16}, {0x28, 0xFFFFFFFF, 0x40000}, {0x5C, 17, 32}, {0x5C, 0xFFFFFFFF, 0x40000}};
  for (const Case& c : cases) {
    cpu.d[0] = c.asked;
    cpu.d[1] = 0x12;  // colour memory type: no effect
    trap(c.code);
    EXPECT_EQ(cpu.c, 0);
    EXPECT_EQ(cpu.d[0], c.granted) << c.asked;
  }
}

TEST_F(OsMemory, GrantedBlocksAreZeroed) {
  mem_fill(0x140000, 0xAA, 64);
  EXPECT_EQ(alloc_os_memory(40), 0x140000u);
  // 40 rounds to 48 (0x30), so this is the last long word inside the block.
  EXPECT_EQ(read32(0x14002C), 0u);
  EXPECT_EQ(read8(0x140030), 0xAAu);  // the rounded 48 bytes only
}

TEST_F(OsMemory, ReleaseOfNothingChangesNothing) {
  alloc_os_memory(0x100);
  Blocks before = blocks();
  for (auto [a2, d0] : {std::pair<uint32_t, uint32_t>{0, 0x100}, {0x140000, 0}}) {
    cpu.a[2] = a2;
    cpu.d[0] = d0;
    // Set beforehand, so that the 0 expected below proves the call cleared it.
    cpu.c = 1;
    trap(0x29);
    EXPECT_EQ(cpu.c, 0);
    EXPECT_EQ(blocks(), before);
  }
}

TEST_F(OsMemory, AReleasedBlockMergesWithBothNeighbours) {
  uint32_t a = alloc_os_memory(0x100), b = alloc_os_memory(0x100), c = alloc_os_memory(0x100);
  uint32_t d = alloc_os_memory(0x100);  // keeps c apart from the rest of the arena
  free_os_memory(a, 0x100);
  free_os_memory(c, 0x100);
  EXPECT_EQ(blocks(), (Blocks{{a, 0x100}, {c, 0x100}, {d + 0x100, kArenaSize - 0x400}}));
  free_os_memory(b, 0xF1);  // rounds up to 0x100
  EXPECT_EQ(blocks(), (Blocks{{a, 0x300}, {d + 0x100, kArenaSize - 0x400}}));
  // A later first fit takes the freed hole, not the tail.
  EXPECT_EQ(alloc_os_memory(0x200), a);
}

TEST_F(OsMemory, NoBlockBigEnoughFails207AndKeepsTheHighWord) {
  // Rounds to 0xDC0010, 16 bytes more than the arena holds.
  cpu.d[0] = kArenaSize + 1;
  cpu.d[1] = 0x12340000;
  trap(0x28);
  EXPECT_EQ(cpu.c, 1);
  // 0xCF is 207; only the low word of d1 is replaced.
  EXPECT_EQ(cpu.d[1], 0x123400CFu);
  EXPECT_EQ(alloc_os_memory(0xFFFFFFF8u), 0u);  // rounds past 4 GB: never a small block
  EXPECT_EQ(alloc_os_memory(kArenaSize), kArenaStart);
  // An exact fit unlinks the last node, so the release further down starts from an empty list.
  EXPECT_EQ(free_list_head, nullptr);
  EXPECT_EQ(alloc_os_memory(1), 0u);
  free_os_memory(kArenaStart + 0x100, 0x10);
  EXPECT_EQ(blocks(), (Blocks{{kArenaStart + 0x100, 0x10}}));
}

TEST_F(OsMemory, CloneIsIndependent) {
  alloc_os_memory(0x100);
  free_os_memory(0x140000, 0x20);
  FreeBlock* copy = clone_free_list(free_list_head);
  // Shrinks the first live block to 0x10 bytes at 0x140010; the copy must still show 0x20 at
  // 0x140000.
  alloc_os_memory(0x10);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->start, 0x140000u);
  EXPECT_EQ(copy->size, 0x20u);
  ASSERT_NE(copy->next, nullptr);
  EXPECT_EQ(copy->next->start, 0x140100u);
  release_free_list(copy);
}

}  // namespace
