/*
 * Checks the record area that open_rtrs lays out through init_rtr, and the two path numbers it
 * stores. Each test prepares the file opens and the record writers, scrambles an area, then calls
 * open_rtrs. The scrambling has to come before the call, because the idle check afterwards reads
 * both the bytes that were replaced and the filler that had to survive.
 */
#include <gtest/gtest.h>

#include "game/testkit/kit.h"
#include "game/testkit/record_writers.h"

namespace {
using RtRecordsTest = kit::Test;

// An area of our own at an address that is 2 mod 4, as the game's is, filled with 0xFF, with
// every record pointer pointing elsewhere.
uint32_t scrambled_area() {
  const uint32_t area = plane_b_buffer.get() + 0x1002;
  // The fill reaches 16 bytes past each end of the records, so a write just outside them changes a
  // known 0xFF.
  mem_fill(area - 16, 0xFF, rt_layout::size + 32);
  rt_record_area.set(area);
  // init_rtr has to work out these pointers from rt_record_area; one it skipped would still read
  // 0xDEAD00.
  for (auto g : {rt_pcb, rt_video_cil, rt_audio_cil, rt_data_cil}) g.set(0xDEAD00);
  for (uint32_t i = 0; i < 6; ++i) rt_pcl.at(i).set(0xDEAD00);
  return area;
}

void expect_idle_records(uint32_t area) {
  EXPECT_EQ(rt_pcb.get(), area);
  EXPECT_EQ(rt_video_cil.get(), area + 26);
  // Channel entries take 4 bytes: 26 + 32 x 4 = 154, 154 + 16 x 4 = 218, 218 + 32 x 4 = 346, and
  // six lists of 28 bytes end at 514.
  EXPECT_EQ(rt_audio_cil.get(), area + 154);
  EXPECT_EQ(rt_data_cil.get(), area + 218);
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(rt_pcl.at(i).get(), area + 346 + 28 * i) << i;
  const Record p{area};
  EXPECT_EQ(p.get(pcb::status), 0u);
  EXPECT_EQ(p.get(pcb::signal), 501u);
  EXPECT_EQ(p.get(pcb::record_count), 0u);
  EXPECT_EQ(p.get(pcb::channel_mask), 0u);
  EXPECT_EQ(p.get(pcb::audio_channel_mask), 0u);
  EXPECT_EQ(p.get(pcb::video_cil), area + 26);
  EXPECT_EQ(p.get(pcb::audio_cil), area + 154);
  EXPECT_EQ(p.get(pcb::data_cil), area + 218);
  // The 32 video, 16 audio and 32 data channel entries, back to back.
  for (uint32_t b = 26; b < 346; ++b) EXPECT_EQ(read8(area + b), 0u) << "byte " << b;
  for (uint32_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const Record l{area + 346 + 28 * i};
    // No play list field has a nonzero idle value, so one loop covers them; the trace names the
    // failing list.
    for (uint32_t f : {l.get(pcl::control), l.get(pcl::submode), l.get(pcl::coding), l.get(pcl::signal),
                       l.get(pcl::next), l.get(pcl::buffer), l.get(pcl::buffer_size), l.get(pcl::error_buffer),
                       l.get(pcl::count)})
      EXPECT_EQ(f, 0u);
    // Bytes the filler leaves alone.
    for (uint32_t b : {1u, 22u, 23u}) EXPECT_EQ(read8(l.address + b), 0xFFu) << "byte " << b;
  }
  EXPECT_EQ(read8(area - 1), 0xFFu);
  EXPECT_EQ(read8(area + rt_layout::size), 0xFFu);
}
}  // namespace

TEST_F(RtRecordsTest, FailedOpensLeaveMinusOneAndTheRecordsAreLaidOutIdle) {
  kit::put_string(world_data_file_name, "nothere");
  kit::put_string(animation_file_name, "noranim");
  // Old values other than -1 show that the failed opens overwrote both paths.
  world_data_path.set(5);
  animation_path.set(6);
  kit::stand_in_record_writers();
  const uint32_t area = scrambled_area();
  kit::spy(os9_open_start).args(2);
  kit::call(open_rtrs_start);
  EXPECT_EQ(world_data_path.get(), 0xFFFFFFFFu);
  EXPECT_EQ(animation_path.get(), 0xFFFFFFFFu);
  const auto opens = kit::calls_to(os9_open_start);
  ASSERT_EQ(opens.size(), 2u);
  // Arguments are pushed last first, so the name's address is args[0] and the read mode args[1].
  EXPECT_EQ(opens[0].args, (std::vector<uint32_t>{world_data_file_name.address(), 1}));
  EXPECT_EQ(opens[1].args, (std::vector<uint32_t>{animation_file_name.address(), 1}));
  expect_idle_records(area);
}

TEST_F(RtRecordsTest, OpenPathsGoIntoTheirGlobalsAndEveryListIsResetInOrder) {
  // The answer depends on the call number, so paths stored in each other's globals would show.
  kit::stand_in(os9_open_start).args(2).answers([](const kit::Call& c) { return c.number == 1 ? 7u : 9u; });
  kit::stand_in_record_writers();
  const uint32_t area = scrambled_area();
  kit::call(open_rtrs_start);
  EXPECT_EQ(world_data_path.get(), 7u);
  EXPECT_EQ(animation_path.get(), 9u);
  const auto lists = kit::calls_to(set_pcl_start);
  ASSERT_EQ(lists.size(), 6u);
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(lists[i].args[0], area + 346 + 28 * i);
  // The block is filled after the channel lists are cleared, before the first list.
  const auto& log = kit::calls();
  ASSERT_GE(log.size(), 2u);
  // The six play list calls end the log, which puts the control block's call seventh from the end.
  EXPECT_EQ(log[log.size() - 7].entry, set_pcb_start);
  expect_idle_records(area);
}

// Failed opens do not stop init_rtr, so its loops still take their back edges 31, 15 and 5 times.
TEST_F(RtRecordsTest, LayingOutMatchesWithYields) {
  kit::replay([] {
    kit::stand_in(os9_open_start).args(2).returns(0xFFFFFFFF);
    kit::stand_in_record_writers();
    scrambled_area();
    kit::call(open_rtrs_start);
  });
}
