// The world map's load and the start-up load, on the scripted disc.
#include <gtest/gtest.h>

#include <vector>

#include "game/testkit/kit.h"

namespace {

using WorldLoads = kit::Test;

// The user bytes of a Form 2 sector, used for video, and of a Form 1 sector, used for data.
constexpr uint32_t kVideoBytes = 2324, kDataBytes = 2048;

// The retry reopens the file by one of these names. With all three alike, the reopened path leads
// to the same file whichever of them is used.
void put_retry_names(const char* name) {
  kit::put_string(retry_file_name_0, name);
  kit::put_string(retry_file_name_1, name);
  kit::put_string(retry_file_name_2, name);
}
// The world record at sector 0: the palette record, the map, the labels, and sectors the load
// does not keep.
void world_record(kit::FileScript& f) {
  // The pattern counts up from 0x20, so the palette, which starts at record byte 4, must begin
  // with 0x24.
  f.sector(0).data(0).pattern(0x20);
  f.sector(1).video(0).fill(0x11);
  f.sector(2).video(1).fill(0x22);
  f.sector(3).data(1).fill(0x33);   // no list on data 1
  f.sector(4).video(2).fill(0x44);  // channel 2 not selected
  // The play asks for one record, so this end-of-record mark is what finishes it. Being a second
  // sector on video 0, it also shows that the list goes on filling behind the first.
  f.sector(5).video(0).end_of_record().fill(0x55);
}
// The initial data at sector 175: one sector per channel 0-6, channel 6 without a list.
void initial_data(kit::FileScript& f) {
  f.sector(175).data(0).pattern(0x10);
  f.sector(176).data(1).pattern(0x40);
  f.sector(177).data(2).fill(0x22);
  f.sector(178).data(3).fill(0x33);
  f.sector(179).data(4).fill(0x44);
  // Channel 6 comes before the closing sector, so the play is still running when it passes and has
  // to drop it.
  f.sector(180).data(6).fill(0x66);
  f.sector(181).data(5).pattern(0x60).end_of_record();
}
void disc_with(void (*record)(kit::FileScript&)) {
  // The 400 sectors reach well past sector 181, the last one that the initial data uses.
  record(kit::disc_file("world", 1, kit::sectors(400)));
  kit::disc_file("anim", 2, kit::sectors(10));
  kit::disc_file("music", 3, kit::sectors(10));
  kit::open_game_paths("world", "anim", "music");
  put_retry_names("world");
}
// Stops at the first wrong byte, so that a misplaced sector gives one failure and not thousands.
void expect_bytes(uint32_t address, uint32_t count, uint8_t byte, const char* what) {
  for (uint32_t i = 0; i < count; ++i)
    if (read8(address + i) != byte) {
      ADD_FAILURE() << what << " byte " << i << " is " << read8(address + i);
      return;
    }
}
// Each play is preceded by the aborts of all three paths, music first.
void expect_aborts_before_each_play() {
  // The count starts again at each play, so a retry has to make its own three aborts and cannot
  // borrow those of the first attempt.
  int aborts = 0;
  for (const kit::Call& c : kit::calls()) {
    if (c.entry == cdfm_abort_start) ++aborts;
    if (c.entry == cdfm_play_start) {
      EXPECT_EQ(aborts, 3);
      aborts = 0;
    }
  }
}

TEST_F(WorldLoads, WorldRecordLandsInItsBuffersAndThePaletteIsInstalled) {
  kit::replay([] {
    disc_with(world_record);
    kit::spy_plays();
    // The palette is copied at the moment of the call, which proves that all 384 bytes were in
    // place before the conversion began.
    kit::stand_in(convert_palette_start).copies([](const kit::Call&) {
      return std::vector<kit::Area>{{current_palette.address(), current_palette.size}};
    });
    kit::call(load_world_start, {0});
    const auto plays = kit::plays();
    ASSERT_EQ(plays.size(), 1u);
    const kit::Play& p = plays[0];
    EXPECT_EQ(kit::calls_to(os9_seek_start)[0].args, (std::vector<uint32_t>{world_data_path.get(), 0}));
    EXPECT_EQ(p.path, world_data_path.get());
    EXPECT_EQ(p.pcb.get(pcb::status), 0u);
    EXPECT_EQ(kit::pcb_fields(p),
              (kit::PcbFields{501, 1, 3, 0, rt_video_cil.get(), 0, rt_data_cil.get()}));
    EXPECT_EQ(p.data_cil.get(cil::entry(0)), rt_pcl.at(0).get());
    EXPECT_EQ(p.video_cil.get(cil::entry(0)), rt_pcl.at(1).get());
    EXPECT_EQ(p.video_cil.get(cil::entry(1)), rt_pcl.at(2).get());
    // The OR of both entries is 0 only if both are, so one check covers the video and the data
    // list of each channel.
    for (uint32_t ch = 2; ch < 32; ++ch) EXPECT_EQ(p.video_cil.get(cil::entry(ch)) | p.data_cil.get(cil::entry(ch)), 0u);
    EXPECT_EQ(p.data_cil.get(cil::entry(1)), 0u);
    const uint32_t buffers[] = {data_record_area.get(), plane_b_buffer.get(), map_picture_area.get()};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(p.pcl[i].get(pcl::control), 0u);
      EXPECT_EQ(p.pcl[i].get(pcl::signal), 503u);
      EXPECT_EQ(p.pcl[i].get(pcl::next), 0u);
      EXPECT_EQ(p.pcl[i].get(pcl::buffer), buffers[i]);
      EXPECT_EQ(p.pcl[i].get(pcl::buffer_size), 255u);
      EXPECT_EQ(p.pcl[i].get(pcl::error_buffer), 0u);
      // This is the list as it stood when the play started; the transfer raises the count later.
      EXPECT_EQ(p.pcl[i].get(pcl::count), 0u);
    }
    expect_aborts_before_each_play();
    expect_bytes(plane_b_buffer.get(), kVideoBytes, 0x11, "map");
    expect_bytes(plane_b_buffer.get() + kVideoBytes, kVideoBytes, 0x55, "map's second sector");
    expect_bytes(map_picture_area.get(), kVideoBytes, 0x22, "labels");
    const auto convert = kit::calls_to(convert_palette_start);
    ASSERT_EQ(convert.size(), 1u);
    // The expected byte wraps at 256: byte 0 is 0x24, and byte 220 is 0 again.
    for (uint32_t i = 0; i < 384; ++i) ASSERT_EQ(convert[0].copies[0].byte(i), uint8_t(0x24 + i)) << i;
    // Had data 1 shared data 0's list, its 0x33 bytes would follow directly behind the palette
    // record's sector.
    EXPECT_EQ(read8(data_record_area.get() + kDataBytes), 0u) << "data 1 is dropped";
    EXPECT_EQ(play_mode.get(), 0u);
  });
}

// The first attempt fails (a full list's 503); the retry opens the file again and loads, and
// the failed attempt copies nothing.
TEST_F(WorldLoads, FailedWorldAttemptIsRetriedAndCopiesNothing) {
  disc_with(world_record);
  kit::spy_plays();
  // The second seek opens the second attempt, so the palette copied there shows what the first
  // attempt left behind.
  kit::spy(os9_seek_start).copies([](const kit::Call&) {
    return std::vector<kit::Area>{{current_palette.address(), current_palette.size}};
  });
  kit::at_call(cdfm_play_start, 1).signal(503);
  kit::stand_in(convert_palette_start);
  // 0xEE differs from what the load puts at both ends of the palette, 0x24 at byte 0 and 0xA3 at
  // byte 383, so either end would reveal a copy.
  mem_fill(current_palette.address(), 0xEE, current_palette.size);
  kit::call(load_world_start, {0});
  EXPECT_EQ(kit::plays().size(), 2u);
  const auto seeks = kit::calls_to(os9_seek_start);
  ASSERT_EQ(seeks.size(), 2u);
  EXPECT_EQ(seeks[1].copies[0].byte(0), 0xEEu) << "the failed attempt copied the palette";
  EXPECT_EQ(seeks[1].copies[0].byte(383), 0xEEu);
  EXPECT_EQ(kit::call_count(convert_palette_start), 1);
  // The conversion must come after the second play, not between the two attempts.
  EXPECT_GT(kit::calls_to(convert_palette_start)[0].time, kit::plays()[1].time);
  EXPECT_EQ(current_palette.at(0).get(), 0x24u);
  EXPECT_EQ(play_mode.get(), 1u);
  EXPECT_EQ(play_retries.get(), 1u);
  expect_aborts_before_each_play();
}

TEST_F(WorldLoads, InitialDataIsSpreadOverItsRecords) {
  kit::replay([] {
    disc_with(initial_data);
    kit::spy_plays();
    // The fill goes 8 bytes beyond the 1,392 that are copied. An overrun would put 0xD0 at byte
    // 1,392 in place of 0xAB.
    mem_fill(cmap_addresses.at(0).get(), 0xAB, 1400);
    kit::call(initial_load_start);
    const auto plays = kit::plays();
    ASSERT_EQ(plays.size(), 1u);
    const kit::Play& p = plays[0];
    // Sector 175 times 2,048 bytes.
    EXPECT_EQ(kit::calls_to(os9_seek_start)[0].args[1], 358400u);
    EXPECT_EQ(p.pcb.get(pcb::record_count), 1u);
    EXPECT_EQ(p.pcb.get(pcb::channel_mask), 127u);
    EXPECT_EQ(p.pcb.get(pcb::video_cil), 0u);
    EXPECT_EQ(p.pcb.get(pcb::audio_cil), 0u);
    EXPECT_EQ(p.pcb.get(pcb::data_cil), rt_data_cil.get());
    const uint32_t staging = plane_a_buffer1.get();
    const uint32_t buffers[] = {staging, staging + 2048, initial_data_area.get(), macro_block.get(),
                                hero_image_area.get(), staging + 4096};
    for (uint32_t i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(p.data_cil.get(cil::entry(i)), rt_pcl.at(i).get());
      EXPECT_EQ(p.pcl[i].get(pcl::buffer), buffers[i]);
      EXPECT_EQ(p.pcl[i].get(pcl::signal), 503u);
      EXPECT_EQ(p.pcl[i].get(pcl::buffer_size), 255u);
      // The count is read from live memory, not from the copy taken at the play, so it shows the
      // bytes that arrived.
      EXPECT_EQ(Record{rt_pcl.at(i).get()}.get(pcl::count), kDataBytes) << "one sector each";
    }
    EXPECT_EQ(p.data_cil.get(cil::entry(6)), 0u);
    // The staging record's bytes +5..+7 are cleared before its copy.
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(read8(staging + i), i >= 5 ? 0u : 0x10u + i) << i;
    // The 520 bytes are the 130 longs. Comparing with the staging area after the load also checks
    // that the three cleared bytes were copied as zeros.
    for (uint32_t i = 0; i < 520; ++i) {
      ASSERT_EQ(read8(clut_block_a.address() + i), read8(staging + i)) << i;
      ASSERT_EQ(read8(palette_instructions.get() + i), uint8_t(0x40 + i)) << i;
    }
    for (uint32_t i = 0; i < 1392; ++i) ASSERT_EQ(read8(cmap_addresses.at(0).get() + i), uint8_t(0x60 + i)) << i;
    EXPECT_EQ(read8(cmap_addresses.at(0).get() + 1392), 0xABu) << "1,392 bytes, no more";
    expect_bytes(initial_data_area.get(), kDataBytes, 0x22, "icons");
    expect_bytes(macro_block.get(), kDataBytes, 0x33, "macros");
    expect_bytes(hero_image_area.get(), kDataBytes, 0x44, "hero");
    // The three staged sectors end at 6,144, so channel 6's 0x66 bytes would show up here if they
    // had been appended to the staging.
    expect_bytes(staging + 6144, 4096, 0, "behind the staging");  // channel 6 went nowhere
  });
}

TEST_F(WorldLoads, InitialLoadAfterOneFailedAttemptLeavesPlayModeOne) {
  disc_with(initial_data);
  kit::spy_plays();
  kit::at_call(cdfm_play_start, 1).signal(503);
  kit::call(initial_load_start);
  EXPECT_EQ(kit::plays().size(), 2u);
  EXPECT_EQ(play_mode.get(), 1u);
  // 0x40 is the first byte of channel 1's pattern, so the retry got as far as the copies.
  EXPECT_EQ(read8(palette_instructions.get()), 0x40u);
  expect_aborts_before_each_play();
}

// A path left at -1 by a failed re-open: the play cannot start, the attempt counts as failed,
// and the next re-open finds the file.
TEST_F(WorldLoads, LoadsGoOnWhenThePlayCannotStart) {
  for (const uint32_t load : {load_world_start, initial_load_start}) {
    SCOPED_TRACE(kit::routine_name(load));
    // Each routine starts from a fresh kit, so the plays and the retry state of the first do not
    // count for the second.
    kit::reset();
    disc_with(load == load_world_start ? world_record : initial_data);
    // This has to follow disc_with, which opens the paths and would overwrite the -1.
    world_data_path.set(0xFFFFFFFFu);
    kit::stand_in(convert_palette_start);
    kit::spy_plays();
    kit::call(load, {0});
    const auto plays = kit::plays();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].path, 0xFFFFFFFFu);
    EXPECT_EQ(plays[1].path, world_data_path.get());
    EXPECT_NE(world_data_path.get(), 0xFFFFFFFFu);
    EXPECT_EQ(play_mode.get(), 1u);
    // The second attempt clears the flag before it plays, and a good play leaves it clear.
    EXPECT_EQ(play_error_flag.get(), 0u);
  }
}

}  // namespace
