// The intro's display program in the game's own tables, and the memory of its play: colour
// blocks, the play control block with its lists, play lists and the pools they come from.
#include <gtest/gtest.h>

#include "intro/intro_fixture.h"
#include "intro/intro_records.h"
#include "game/lib/bindings_test_util.h"

namespace {
using namespace introtest;
using DisplaySetup = IntroTest;
using PlayBuffers = IntroTest;
using Changes = std::map<std::string, uint32_t>;

constexpr uint32_t kIds = 0x0D0000, kCursor = 0x0D0100, kPool = 0x0D1000;

// The path and the ids go in D0 and D1, the rest on the stack. 0xAAAA and 0xBBBB fill the third
// and fourth parameters, which the routine does not read; the first line is the fifth.
uint32_t display_setup(uint32_t path, uint32_t first_line) {
  cpu.d[0] = path;
  cpu.d[1] = kIds;
  return kit::call(bumper_display_setup_start, {0xAAAA, 0xBBBB, first_line});
}

// FCT A 0-11 with its two bank selects, and FCT B 0-11.
Changes field_program() {
  const uint32_t a[12] = {0xC1000808, 0xC2000000, 0xC0001010, 0x78000402, 0xDB000000, 0x10000000,
                          0x10000000, 0x10000000, 0x10000000, 0xD9000001, 0xD0000000, 0xD4000000};
  const uint32_t b[12] = {0x10000000, 0x10000000, 0x10000000, 0x78000400, 0xDC000000, 0x10000000,
                          0x10000000, 0xCB808080, 0x10000000, 0xDA000001, 0x10000000, 0x10000000};
  Changes c;
  for (int i = 0; i < 12; ++i) c["fct_a " + std::to_string(i)] = a[i], c["fct_b " + std::to_string(i)] = b[i];
  c["fct_a 20"] = 0xC3000000;
  c["fct_a 85"] = 0xC3000001;
  return c;
}

TEST_F(DisplaySetup, WritesTheProgramAndNothingElse) {
  use_data_area();
  const IntroDisplay d = make_display();
  put_ids(kIds, d);
  for (uint32_t first_line : {0u, 40u}) {
    SCOPED_TRACE(first_line);
    mark_display(d);
    EXPECT_EQ(display_setup(d.path, first_line), 0u);
    Changes want = field_program();
    want["lct_a 239/1"] = 0xC0001010;
    want["lct_a " + std::to_string(first_line / 2) + "/1"] = 0xC0001513;
    EXPECT_EQ(display_changes(d), want);
  }
}

TEST_F(DisplaySetup, AMissingTableEndsItWithWhatWasWrittenKept) {
  use_data_area();
  const IntroDisplay d = make_display();
  put_ids(kIds, d);
  // Plane A's block and both bank selects are written before FCT B is touched, so the fourth write
  // is the first to fail and the two line instructions are never reached.
  write32(kIds + 4, 63);  // no FCT B
  mark_display(d);
  bumper_errno.set(0);
  EXPECT_EQ(display_setup(d.path, 40), 0xFFFFFFFFu);
  // The binding stores the whole of D1, and the error code is its low word.
  EXPECT_EQ(bumper_errno.get() & 0xFFFF, 188u);
  Changes want;
  // Keeps the fourteen FCT A cells: entries 0-11, 20 and 85.
  for (const auto& [cell, value] : field_program())
    if (cell.rfind("fct_a", 0) == 0) want[cell] = value;
  EXPECT_EQ(display_changes(d), want);

  SCOPED_TRACE("a path that is not open: nothing at all");
  // Puts a valid FCT B id back, so the closed path is the one cause of failure left.
  put_ids(kIds, d);
  mark_display(d);
  EXPECT_EQ(display_setup(30, 40), 0xFFFFFFFFu);
  EXPECT_EQ(display_changes(d), Changes{});
}

// The colour requests and returns, as the trap double sees them (the real calls still run).
struct MemoryCalls {
  std::vector<std::pair<uint32_t, uint32_t>> requests, returns;  // (size, type) / (size, block)
  libtest::TrapDouble os;
  uint32_t refuse_after = ~0u;  // colour requests granted before refusing
  bool keep_returned = false;   // the returns are only recorded, so a block can go back twice
  MemoryCalls() {
    // The lambda holds this object's address, so the object must stay where it was built while the
    // double is in use.
    os.answer = [this](uint32_t code, uint32_t pc) {
      if (code == 0x5C) {
        // Recorded before D0 is changed below, so a refused request still shows the size that was
        // asked for.
        requests.push_back({cpu.d[0], cpu.d[1]});
        // The count includes the current request: with refuse_after 1 the first is granted and the
        // second refused. The real call then fails by itself on the huge size.
        if (requests.size() > refuse_after) cpu.d[0] = 0x7FFFFFF0;  // more than there is
      }
      if (code == 0x29) {
        returns.push_back({cpu.d[0], cpu.a[2]});
        if (keep_returned) {
          // Carry clear reports success, and returning pc goes on after the trap without the real
          // call.
          cpu.c = false;
          return pc;
        }
      }
      return os.previous(code, pc);
    };
  }
};

TEST_F(PlayBuffers, ColourBlocksRememberTheirSize) {
  use_data_area();
  MemoryCalls mem;
  // Four bytes for the size are added and the sum rounded up to 16: 14352 + 4 = 14356, which
  // becomes 14368. The caller gets the address after the size.
  cpu.d[0] = 14352;
  cpu.d[1] = 128;
  const uint32_t usable = kit::call(bumper_colour_alloc_start);
  ASSERT_NE(usable, 0u);
  ASSERT_EQ(mem.requests.size(), 1u);
  EXPECT_EQ(mem.requests[0], std::make_pair(14368u, 128u));
  EXPECT_EQ(read32(usable - 4), 14368u);
  // The usable address is enough to free the block: the size is read from the long below it.
  cpu.d[0] = usable;
  EXPECT_EQ(kit::call(bumper_colour_free_start), 0u);
  ASSERT_EQ(mem.returns.size(), 1u);
  EXPECT_EQ(mem.returns[0], std::make_pair(14368u, usable - 4));

  // Sizes are (n + 19) & ~15. 12 still fits 16 bytes with its size long, 13 needs 32; 346 and 28
  // are the control block and the play list tested below.
  struct Case {
    uint32_t n, size;
  } sizes[] = {{0, 16}, {12, 16}, {13, 32}, {346, 352}, {28, 32}, {95344, 95360}};
  for (const Case& c : sizes) {
    SCOPED_TRACE(c.n);
    mem.requests.clear();
    cpu.d[0] = c.n;
    cpu.d[1] = 129;
    const uint32_t p = kit::call(bumper_colour_alloc_start);
    ASSERT_EQ(mem.requests.size(), 1u);
    EXPECT_EQ(mem.requests[0].first, c.size);
    EXPECT_EQ(read32(p - 4), c.size);
  }
  SCOPED_TRACE("refused");
  mem.refuse_after = 0;
  mem.requests.clear();
  cpu.d[0] = 100;
  cpu.d[1] = 129;
  EXPECT_EQ(kit::call(bumper_colour_alloc_start), 0u);
}

uint32_t alloc_fill(uint32_t cursor) {
  cpu.d[0] = 0x0001012C;  // only the low word is the signal
  cpu.d[1] = 7;
  // The channel mask is kept whole, but of 0x00AB8000 only the low word, 0x8000, reaches the
  // block.
  return kit::call(bumper_alloc_fill_start, {0x00018001, 0x00AB8000, 129, cursor});
}
uint32_t alloc_table(uint32_t sectors, uint32_t cursor) {
  cpu.d[0] = 302;
  cpu.d[1] = sectors;
  return kit::call(bumper_alloc_table_start, {0x0D0200, 129, cursor});
}

TEST_F(PlayBuffers, ControlBlockFromAPoolAndFromColourMemory) {
  use_data_area();
  // Dirt beneath and beyond the block, so zeros found later were written by the routine and a
  // write past the end shows.
  for (uint32_t i = 0; i < 400; ++i) write8(kPool + i, 0xEE);
  for (uint32_t from_pool : {1u, 0u}) {
    SCOPED_TRACE(from_pool ? "pool" : "colour memory");
    // A cursor holding an address takes the block from there and moves on by its size; one holding
    // 0 asks for colour memory and stays 0.
    write32(kCursor, from_pool ? kPool : 0);
    const uint32_t c = alloc_fill(kCursor);
    ASSERT_NE(c, 0u);
    if (from_pool) {
      EXPECT_EQ(c, kPool);
      EXPECT_EQ(read32(kCursor), kPool + 346);
      EXPECT_EQ(read8(kPool + 346), 0xEEu);  // nothing beyond the block
    } else {
      EXPECT_EQ(read32(c - 4), 352u);
      EXPECT_EQ(read32(kCursor), 0u);
    }
    const Record b{c};
    EXPECT_EQ(b.get(pcb::status), 0u);
    EXPECT_EQ(b.get(pcb::signal), 300u);
    EXPECT_EQ(b.get(pcb::record_count), 7u);
    EXPECT_EQ(b.get(pcb::channel_mask), 0x00018001u);
    EXPECT_EQ(b.get(pcb::audio_channel_mask), 0x8000u);
    // The three lists fill the block's tail: video at 26 and data at 154 take 128 bytes each,
    // audio at 282 takes 64, ending at 346.
    EXPECT_EQ(b.get(pcb::video_cil), c + 26);
    EXPECT_EQ(b.get(pcb::audio_cil), c + 282);
    EXPECT_EQ(b.get(pcb::data_cil), c + 154);
    for (uint32_t i = 26; i < 346; ++i) ASSERT_EQ(read8(c + i), 0u) << i;
  }
}

TEST_F(PlayBuffers, PlayListsAndTheirBuffers) {
  use_data_area();
  for (uint32_t i = 0; i < 28; ++i) write8(kPool + i, 0xEE);
  write32(kCursor, kPool);
  EXPECT_EQ(alloc_table(40, kCursor), kPool);
  // The 28-byte list and its buffer are taken together: 28 + 40 * 2324 = 92988.
  EXPECT_EQ(read32(kCursor), kPool + 92988);
  const Record l{kPool};
  EXPECT_EQ(l.get(pcl::control), 0u);
  EXPECT_EQ(read8(kPool + 1), 0xEEu);  // not written
  EXPECT_EQ(l.get(pcl::submode), 0u);
  EXPECT_EQ(l.get(pcl::coding), 0u);
  EXPECT_EQ(l.get(pcl::signal), 302u);
  EXPECT_EQ(l.get(pcl::next), 0u);
  EXPECT_EQ(l.get(pcl::buffer), kPool + 28);
  EXPECT_EQ(l.get(pcl::buffer_size), 40u);
  EXPECT_EQ(l.get(pcl::error_buffer), 0x0D0200u);
  EXPECT_EQ(read16(kPool + 22), 0xEEEEu);  // not written
  EXPECT_EQ(l.get(pcl::count), 0u);

  SCOPED_TRACE("no sectors: no buffer");
  // The cursor goes back to the same place, so l now reads the new list.
  write32(kCursor, kPool);
  EXPECT_EQ(alloc_table(0, kCursor), kPool);
  EXPECT_EQ(read32(kCursor), kPool + 28);
  EXPECT_EQ(l.get(pcl::buffer), 0u);

  SCOPED_TRACE("colour memory");
  write32(kCursor, 0);
  MemoryCalls mem;
  const uint32_t list = alloc_table(3, kCursor);
  ASSERT_NE(list, 0u);
  ASSERT_EQ(mem.requests.size(), 2u);
  EXPECT_EQ(mem.requests[0].first, 32u);
  // Three sectors are 6972 bytes; with the size long and rounding that makes 6976.
  EXPECT_EQ(mem.requests[1].first, (3u * 2324 + 19) & ~15u);
  EXPECT_EQ(read32(Record{list}.get(pcl::buffer) - 4), (3u * 2324 + 19) & ~15u);
  SCOPED_TRACE("colour memory exhausted: 0, the list first, then its buffer");
  // With none granted the list is refused and no buffer is asked for; with one granted the buffer
  // is the second request and is refused. Both give 0.
  for (uint32_t granted : {0u, 1u}) {
    mem.requests.clear();
    mem.refuse_after = granted;
    EXPECT_EQ(alloc_table(40, kCursor), 0u);
    EXPECT_EQ(mem.requests.size(), granted + 1);
  }
}

TEST_F(PlayBuffers, OnlyThePoolsTheGameDidNotGiveAreFreed) {
  use_data_area();
  MemoryCalls mem;
  cpu.d[0] = 100;
  cpu.d[1] = 128;
  const uint32_t first = kit::call(bumper_colour_alloc_start);
  cpu.d[0] = 200;
  cpu.d[1] = 129;
  const uint32_t second = kit::call(bumper_colour_alloc_start);
  // Set after the allocations, so the same two blocks can be handed back in case after case
  // without really being freed.
  mem.keep_returned = true;
  // A pool address of 0 means the game gave none, so that block is returned, the second before the
  // first. The sizes are 100 and 200 with their size long, rounded to 112 and 208.
  struct Case {
    uint32_t given_first, given_second;
    std::vector<std::pair<uint32_t, uint32_t>> returns;
  } cases[] = {
      {0, 0, {{208, second - 4}, {112, first - 4}}},
      {kPool, 0, {{208, second - 4}}},
      {0, kPool, {{112, first - 4}}},
      {kPool, kPool + 0x100, {}},
  };
  for (const Case& c : cases) {
    mem.returns.clear();
    cpu.d[0] = 0xDEAD;
    cpu.d[1] = c.given_first;
    kit::call(bumper_free_buffers_start, {c.given_second, first, second});
    EXPECT_EQ(mem.returns, c.returns);
  }
}

}  // namespace
