// The intro's heap on the runtime's own system memory calls.
#include <gtest/gtest.h>

#include "game/lib/bindings_test_util.h"
#include "intro/intro_fixture.h"
#include "intro/intro_records.h"
#include "runtime/cdrtos/os_memory.h"
#include "runtime/cdrtos/syscall.h"

namespace {
using namespace introtest;

struct Piece {
  uint32_t address, units;
  bool operator==(const Piece& o) const { return address == o.address && units == o.units; }
};
std::ostream& operator<<(std::ostream& os, const Piece& p) {
  return os << "{" << std::hex << p.address << ", " << std::dec << p.units << "}";
}
using Pieces = std::vector<Piece>;

// The machine: an intro data area as the process has it, and every system call recorded on
// its way to the real dispatcher.
class Heap : public IntroTest {
 protected:
  void SetUp() override {
    IntroTest::SetUp();
    use_data_area();
    os_ = std::make_unique<libtest::TrapDouble>();
    os_->answer = [this](uint32_t code, uint32_t pc) { return os_->previous(code, pc); };
  }
  void TearDown() override {
    os_.reset();
    IntroTest::TearDown();
  }
  // D0 in, D0 out; every other register must come back.
  uint32_t call1(uint32_t entry, uint32_t d0) {
    for (int i = 1; i < 8; ++i) cpu.d[i] = 0x0D0D0D00u + uint32_t(i);
    for (int i = 0; i < 6; ++i) cpu.a[i] = 0x000A0A00u + uint32_t(i);
    const CpuState before = cpu;
    cpu.d[0] = d0;
    const uint32_t result = kit::call(entry);
    for (int i = 1; i < 8; ++i) EXPECT_EQ(cpu.d[i], before.d[i]) << "D" << i;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(cpu.a[i], before.a[i]) << "A" << i;
    return result;
  }
  uint32_t malloc(uint32_t bytes) { return call1(bumper_malloc_start, bytes); }
  void free(uint32_t pointer) { call1(bumper_free_start, pointer); }

  uint32_t sentinel() const { return bumper_heap_base.address(); }
  // The free list from the sentinel, the sentinel first.
  Pieces free_list() const {
    Pieces p;
    uint32_t b = sentinel();
    do {
      p.push_back({b, read32(b + 4)});
      b = read32(b);
    } while (b != sentinel() && p.size() < 100);
    return p;
  }
  Pieces segments() const {
    Pieces p;
    for (uint32_t s = bumper_segment_list.get(); s != 0 && p.size() < 100; s = read32(s)) p.push_back({s, read32(s + 4)});
    return p;
  }
  // The calls made since the last look, by code; and the byte counts of the F$SRqMem calls.
  std::vector<uint32_t> traps() {
    std::vector<uint32_t> codes;
    for (const auto& t : os_->traps) codes.push_back(t.code);
    return codes;
  }
  std::vector<uint32_t> requests() {
    std::vector<uint32_t> bytes;
    for (const auto& t : os_->traps)
      if (t.code == 0x28) bytes.push_back(t.regs.d[0]);
    return bytes;
  }
  static uint32_t units_at(uint32_t pointer) { return read32(pointer - 4); }

  std::unique_ptr<libtest::TrapDouble> os_;
};

TEST_F(Heap, TheSentinelComesWithTheModulesDataRelocated) {
  EXPECT_EQ(read32(sentinel()), sentinel());
  EXPECT_EQ(read32(sentinel() + 4), 0u);
  EXPECT_EQ(bumper_heap_units.get(), kDefaultHeapUnits);
  EXPECT_EQ(bumper_heap_rover.get(), 0u);
}

TEST_F(Heap, TheFirstAllocationSetsTheHeapUpAndGrowsIt) {
  bumper_heap_units.set(0);
  const uint32_t p = malloc(1);
  EXPECT_EQ(traps(), (std::vector<uint32_t>{0x27, 0x28}));
  EXPECT_EQ(requests(), std::vector<uint32_t>{24});
  EXPECT_EQ(bumper_granted_size.get(), 32u);
  ASSERT_EQ(segments().size(), 1u);
  const uint32_t seg = segments()[0].address;
  EXPECT_EQ(segments()[0].units, 4u);
  // The block is the upper end of the free block after the segment's header.
  EXPECT_EQ(p, seg + 24);
  EXPECT_EQ(read32(p - 8), heap_block_magic);
  EXPECT_EQ(units_at(p), 2u);
  EXPECT_EQ(free_list(), (Pieces{{sentinel(), 0}, {seg + 8, 1}}));
  EXPECT_EQ(bumper_trim_units.get(), 0u);
  EXPECT_EQ(bumper_grow_units.get(), 0u);
}

TEST_F(Heap, SizesCountInUnitsWithTheHeader) {
  const uint32_t cases[][2] = {{1, 2}, {8, 2}, {9, 3}, {16, 3}, {17, 4}, {100, 14}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    const uint32_t p = malloc(c[0]);
    ASSERT_NE(p, 0u);
    EXPECT_EQ(units_at(p), c[1]);
  }
  // The default threshold of 64 units: the first request was for 512 bytes, and all fitted.
  EXPECT_EQ(requests(), std::vector<uint32_t>{512});
  EXPECT_EQ(segments(), (Pieces{{segments()[0].address, 64}}));
}

TEST_F(Heap, TheSystemValueRaisesTheThresholds) {
  timebase.counter = 800 * kOsTick;  // 800 ticks: 100 units
  malloc(1);
  EXPECT_EQ(bumper_heap_units.get(), 100u);
  EXPECT_EQ(bumper_trim_units.get(), 100u);
  EXPECT_EQ(bumper_grow_units.get(), 100u);
  EXPECT_EQ(requests(), std::vector<uint32_t>{800});
}

TEST_F(Heap, AFailedSystemValueCountsAsZero) {
  os_->answer = [this](uint32_t code, uint32_t pc) {
    if (code == 0x27) return os_fail(201), pc;
    return os_->previous(code, pc);
  };
  bumper_heap_units.set(3);
  malloc(1);
  EXPECT_EQ(bumper_heap_units.get(), 3u);
  EXPECT_EQ(bumper_trim_units.get(), 3u);
}

TEST_F(Heap, AFreeBetweenTwoFreeNeighboursLeavesOneBlock) {
  const uint32_t a = malloc(8), b = malloc(8), c = malloc(8), d = malloc(8);
  ASSERT_EQ(b, a - 16);
  ASSERT_EQ(c, b - 16);
  ASSERT_EQ(d, c - 16);
  const uint32_t seg = segments()[0].address;
  free(a);
  free(c);
  EXPECT_EQ(free_list(), (Pieces{{sentinel(), 0}, {seg + 8, 63 - 8}, {c - 8, 2}, {a - 8, 2}}));
  free(b);
  EXPECT_EQ(free_list(), (Pieces{{sentinel(), 0}, {seg + 8, 63 - 8}, {c - 8, 6}}));
  EXPECT_EQ(segments().size(), 1u);  // d holds it
  EXPECT_TRUE(requests().size() == 1);
}

// The merged block of 3 units fills its 4-unit segment: it qualifies while it is at least the
// threshold less 1, and a threshold of 0 wraps to let nothing qualify.
TEST_F(Heap, AWhollyFreeSegmentGoesBackOnlyWithATrimThreshold) {
  for (uint32_t trim : {1u, 4u, 0u, 5u}) {
    SCOPED_TRACE(trim);
    fresh();
    bumper_heap_units.set(0);
    const uint32_t p = malloc(1);
    const uint32_t seg = segments()[0].address;
    bumper_trim_units.set(trim);
    os_->traps.clear();
    free(p);
    if (trim == 1 || trim == 4) {
      ASSERT_EQ(traps(), std::vector<uint32_t>{0x29});
      EXPECT_EQ(os_->traps[0].regs.d[0], 32u);
      EXPECT_EQ(os_->traps[0].regs.a[2], seg);
      EXPECT_TRUE(segments().empty());
      EXPECT_EQ(free_list(), (Pieces{{sentinel(), 0}}));
      EXPECT_EQ(bumper_heap_rover.get(), sentinel());
      // The next allocation grows the heap again, into the same memory.
      os_->traps.clear();
      EXPECT_EQ(malloc(1), p);
      EXPECT_EQ(requests(), std::vector<uint32_t>{24});
    } else {
      EXPECT_TRUE(traps().empty());
      EXPECT_EQ(segments(), (Pieces{{seg, 4}}));
      EXPECT_EQ(free_list(), (Pieces{{sentinel(), 0}, {seg + 8, 3}}));
    }
  }
}

// Segments from later requests lie above: the one below takes them in. A segment that fills
// the gap between two is joined to the one above only.
TEST_F(Heap, SegmentsJoinTheOneTheyTouchTheOneAboveFirst) {
  bumper_heap_units.set(0);
  const uint32_t below = alloc_os_memory(32), gap = alloc_os_memory(32);
  const uint32_t p = malloc(1);
  const uint32_t top = segments()[0].address;
  ASSERT_EQ(top, gap + 32);
  // Next to it: the same segment grows.
  const uint32_t q = malloc(1);
  EXPECT_EQ(segments(), (Pieces{{top, 8}}));
  EXPECT_EQ(q, top + 56);
  EXPECT_EQ(free_list(), (Pieces{{sentinel(), 0}, {top + 8, 1}, {top + 32, 2}}));
  // A segment of its own below (nothing free is large enough for 3 units).
  free_os_memory(below, 32);
  const uint32_t r = malloc(9);
  EXPECT_EQ(segments(), (Pieces{{top, 8}, {below, 4}}));
  // One that touches both: joined to the one above.
  free_os_memory(gap, 32);
  const uint32_t s = malloc(9);
  EXPECT_EQ(segments(), (Pieces{{gap, 12}, {below, 4}}));
  for (uint32_t x : {p, q, r, s}) EXPECT_EQ(read32(x - 8), heap_block_magic);
  // A block of the lower segment is found past the upper one and freed.
  free(r);
  EXPECT_EQ(read32(r - 8) == heap_block_magic, false);
}

TEST_F(Heap, FreesOfNoAllocatedBlockAreIgnored) {
  const uint32_t p = malloc(20), q = malloc(20);
  free(p);
  // A static block that happens to carry the mark.
  const uint32_t fake = bumper_csd_line.address() + 8;
  write32(fake - 8, heap_block_magic);
  write32(fake - 4, 2);
  const Pieces list = free_list(), segs = segments();
  const uint32_t rover = bumper_heap_rover.get();
  os_->traps.clear();
  for (uint32_t x : {p, 0u, q + 1, fake}) {
    SCOPED_TRACE(x);
    free(x);
    EXPECT_EQ(free_list(), list);
    EXPECT_EQ(segments(), segs);
    EXPECT_EQ(bumper_heap_rover.get(), rover);
  }
  EXPECT_TRUE(traps().empty());
  EXPECT_EQ(read32(q - 8), heap_block_magic);
}

TEST_F(Heap, AFreeBeforeTheFirstAllocationDoesNothing) {
  const uint32_t fake = 0x0D0010;
  write32(fake - 8, heap_block_magic);
  write32(fake - 4, 2);
  free(fake);
  EXPECT_EQ(bumper_heap_rover.get(), 0u);
  EXPECT_TRUE(traps().empty());
}

TEST_F(Heap, RequestsThatCannotBeMetGiveZeroAndChangeNothing) {
  // Sizes whose units would wrap: refused before anything happens.
  for (uint32_t bytes : {0u, 0xFFFFFFE9u, 0xFFFFFFF1u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(malloc(bytes), 0u);
    EXPECT_EQ(bumper_heap_rover.get(), 0u);
    EXPECT_TRUE(traps().empty());
  }
  // More than the system has: F$SRqMem refuses, nothing joins the heap.
  bumper_errno.set(0);
  EXPECT_EQ(malloc(0x7FFFFFF0), 0u);
  EXPECT_EQ(bumper_errno.get() & 0xFFFF, 207u);
  EXPECT_TRUE(segments().empty());
  EXPECT_EQ(free_list(), (Pieces{{sentinel(), 0}}));
  EXPECT_EQ(requests(), std::vector<uint32_t>{0x80000000});
  // The heap still works.
  EXPECT_NE(malloc(0xFFFFFFE8 / 0x10000), 0u);
}

}  // namespace
