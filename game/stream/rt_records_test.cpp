// The real-time records: what each filler writes and, as much, what it leaves alone.
#include <gtest/gtest.h>

#include <vector>

#include "game/testkit/kit.h"

namespace {

using RtRecords = kit::Test;

uint32_t pcb_at() { return rt_pcb.get(); }
uint32_t pcl_at(int i) { return rt_pcl.at(i).get(); }
// Size comes before the byte here, while mem_fill takes the byte first; swapping the two at a call
// still compiles.
void fill(uint32_t address, uint32_t size, uint8_t byte) { mem_fill(address, byte, size); }

TEST_F(RtRecords, SetPcbKeepsTheLowWordsOfItsWordArguments) {
  // The fill runs two bytes past the block, so a store beyond its end would change the guard word
  // read back last.
  fill(pcb_at(), pcb::size + 2, 0xEE);
  // High halves are set on the word arguments to show the truncation: 0x301F5 keeps 0x1F5, which
  // is 501, and 0x5FFFF keeps 0xFFFF. The channel mask is a full long, so 0x80001234 must come
  // back whole.
  kit::call(set_pcb_start, {0x10002, 0x301F5, 7, 0x80001234, 0x5FFFF, 0x111, 0x222, 0x333});
  const Record block{pcb_at()};
  EXPECT_EQ(block.get(pcb::status), 2u);
  EXPECT_EQ(block.get(pcb::signal), 501u);
  EXPECT_EQ(block.get(pcb::record_count), 7u);
  EXPECT_EQ(block.get(pcb::channel_mask), 0x80001234u);
  EXPECT_EQ(block.get(pcb::audio_channel_mask), 0xFFFFu);
  EXPECT_EQ(block.get(pcb::video_cil), 0x111u);
  EXPECT_EQ(block.get(pcb::audio_cil), 0x222u);
  EXPECT_EQ(block.get(pcb::data_cil), 0x333u);
  EXPECT_EQ(read16(pcb_at() + pcb::size), 0xEEEEu) << "the block is 26 bytes";
}

TEST_F(RtRecords, SetPclWritesItsFieldsAndLeavesThePlayersBytes) {
  const uint32_t list = pcl_at(3);
  fill(list, pcl::size, 0xAB);
  // Control, submode and coding are stored as bytes, so 0x1FF becomes 0xFF and 0x122 becomes 0x22;
  // the signal is a word, so 0x101F7 becomes 0x1F7, or 503.
  kit::call(set_pcl_start, {list, 0x1FF, 0x122, 0x333, 0x101F7, 0x4444, 0x5555, 255, 0x6666, 0x7777});
  const Record r{list};
  EXPECT_EQ(r.get(pcl::control), 0xFFu);
  EXPECT_EQ(read8(list + 1), 0xABu);
  EXPECT_EQ(r.get(pcl::submode), 0x22u);
  EXPECT_EQ(r.get(pcl::coding), 0x33u);
  EXPECT_EQ(r.get(pcl::signal), 503u);
  EXPECT_EQ(r.get(pcl::next), 0x4444u);
  EXPECT_EQ(r.get(pcl::buffer), 0x5555u);
  EXPECT_EQ(r.get(pcl::buffer_size), 255u);
  EXPECT_EQ(r.get(pcl::error_buffer), 0x6666u);
  // These two bytes lie between the error buffer pointer and the count, and set_pcl stores nothing
  // there.
  EXPECT_EQ(read16(list + 22), 0xABABu);
  EXPECT_EQ(r.get(pcl::count), 0x7777u);
}

TEST_F(RtRecords, ResetPclKeepsSignalNextSizeAndErrorBuffer) {
  const uint32_t list = pcl_at(1);
  kit::call(set_pcl_start, {list, 1, 2, 3, 503, 0x1234, 0x5678, 255, 0x9ABC, 4096});
  std::vector<uint8_t> before(pcl::size);
  // The snapshot is taken after set_pcl, so the bytes compared below hold real field values and
  // not just leftover memory.
  mem_copy_out(before.data(), list, pcl::size);
  // Control is a byte store: 0x100 leaves 0, replacing the 1 written above. A word store would put
  // 1 in byte 0 and spill into byte 1.
  kit::call(reset_pcl_start, {list, 0x100, 0xBEEF0, 0});
  const Record r{list};
  EXPECT_EQ(r.get(pcl::control), 0u);
  EXPECT_EQ(r.get(pcl::buffer), 0xBEEF0u);
  EXPECT_EQ(r.get(pcl::count), 0u);
  // The offsets left out are those reset_pcl writes: 0 for control, 10 to 13 for the buffer and 24
  // onwards for the count.
  for (uint32_t kept : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 14u, 15u, 16u, 17u, 18u, 19u, 20u, 21u, 22u, 23u})
    EXPECT_EQ(read8(list + kept), before[kept]) << "byte +" << kept;
}

TEST_F(RtRecords, InitErrorBufferClearsItsFieldsAndReturnsTheRecord) {
  struct Case {
    uint32_t n;
    int32_t offset;  // from A5
  };
  // The product goes in as a signed word: 2,185 x 30 = 65,550 lands 14 bytes in.
  for (const Case c : {Case{0, -7870}, Case{1, -7840}, Case{2, -7810}, Case{2185, -7856}}) {
    // The offsets are negative, so the unsigned sum wraps round to an address below A5.
    const uint32_t record = cpu.a[5] + uint32_t(c.offset);
    // Refilled for every case, because record 2185 starts inside record 0 and runs into record 1,
    // which earlier cases have already written.
    fill(record, error_buffer_record::size, 0x5A);
    // The routine first leaves n x 30 in D0 and then replaces it with the record's address, which
    // is what must come back.
    EXPECT_EQ(kit::call(init_error_buffer_start, {c.n}), record) << "n " << c.n;
    const Record r{record};
    EXPECT_EQ(r.get(error_buffer_record::value_0), 27u);
    EXPECT_EQ(r.get(error_buffer_record::byte_4), 0u);
    EXPECT_EQ(r.get(error_buffer_record::word_6), 0u);
    EXPECT_EQ(r.get(error_buffer_record::word_8), 0u);
    EXPECT_EQ(r.get(error_buffer_record::byte_26), 0u);
    // Byte 5 is the gap between byte_4 and word_6; a word store to byte_4 would clear it.
    EXPECT_EQ(read8(record + 5), 0x5Au);
    for (uint32_t kept = 10; kept <= 25; ++kept) EXPECT_EQ(read8(record + kept), 0x5Au) << "byte +" << kept;
    for (uint32_t kept = 27; kept <= 29; ++kept) EXPECT_EQ(read8(record + kept), 0x5Au) << "byte +" << kept;
  }
}

// Each clear touches its own list only; both loops give the same memory with yields.
TEST_F(RtRecords, CilClearsTouchOnlyTheirOwnList) {
  struct Case {
    uint32_t routine;
    bool data_cleared;
  };
  for (const Case c : {Case{zero_data_cil_start, true}, Case{zero_video_cil_start, false}}) {
    kit::replay([c] {
      fill(rt_video_cil.get(), 4 * cil::video_entries, 0xFF);
      fill(rt_audio_cil.get(), 4 * cil::audio_entries, 0xFF);
      fill(rt_data_cil.get(), 4 * cil::data_entries, 0xFF);
      fill(rt_data_cil.get() + 4 * cil::data_entries, 4, 0x77);  // PCL 0 follows
      kit::call(c.routine);
      // All 32 entries are read, so a loop that ended early would leave 0xFFFFFFFF in the list
      // meant to be cleared.
      for (uint32_t ch = 0; ch < 32; ++ch) {
        EXPECT_EQ(read32(rt_data_cil.get() + 4 * ch), c.data_cleared ? 0u : 0xFFFFFFFFu) << ch;
        EXPECT_EQ(read32(rt_video_cil.get() + 4 * ch), c.data_cleared ? 0xFFFFFFFFu : 0u) << ch;
      }
      for (uint32_t ch = 0; ch < 16; ++ch) EXPECT_EQ(read32(rt_audio_cil.get() + 4 * ch), 0xFFFFFFFFu);
      // A clear running one entry too far in the data list would put zero here.
      EXPECT_EQ(read32(rt_data_cil.get() + 4 * cil::data_entries), 0x77777777u);
    });
  }
}

// With nothing playing, the three aborts succeed and leave memory as it was (the stack's
// scratch below A7 aside).
TEST_F(RtRecords, AbortRtrsAbortsMusicWorldAndAnimationInThatOrder) {
  kit::disc_file("world", 1, kit::sectors(100));
  kit::disc_file("anim", 2, kit::sectors(100));
  kit::disc_file("music", 3, kit::sectors(100));
  kit::open_game_paths("world", "anim", "music");
  kit::spy(cdfm_abort_start).args(1);
  // Copied once the files and paths are set up, so only changes made from here on count.
  std::vector<uint8_t> before(kMemorySize);
  mem_copy_out(before.data(), 0, kMemorySize);
  const uint32_t sp = cpu.a[7];
  kit::call(abort_rtrs_start);
  const auto aborts = kit::calls_to(cdfm_abort_start);
  // Fatal on a mismatch, since the indexing below needs three entries.
  ASSERT_EQ(aborts.size(), 3u);
  EXPECT_EQ(aborts[0].args[0], music_path.get());
  EXPECT_EQ(aborts[1].args[0], world_data_path.get());
  EXPECT_EQ(aborts[2].args[0], animation_path.get());
  // abort_rtrs drops these results, so they are checked through the call log.
  for (const kit::Call& c : aborts) EXPECT_EQ(c.d0, 0u);
  std::vector<uint8_t> after(kMemorySize);
  mem_copy_out(after.data(), 0, kMemorySize);
  for (uint32_t a = 0; a < kMemorySize; ++a) {
    // The pushed paths and return addresses land below the starting A7; bytes from A7 upwards must
    // still match.
    if (after[a] == before[a] || (a >= sp - 256 && a < sp)) continue;
    // FAIL leaves the test at once, so only the lowest changed address is reported.
    FAIL() << "changed: " << kit::describe_address(a);
  }
}

}  // namespace
