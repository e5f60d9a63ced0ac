// The playfield load: its two phases on the scripted disc, the re-arm's timing, and the
// tables built after the play.
#include <gtest/gtest.h>

#include <vector>

#include "game/testkit/kit.h"

namespace {

using PlayfieldLoad = kit::Test;

constexpr uint32_t kFailed = 0xFFFFFFFFu;

std::vector<uint8_t> longs(std::initializer_list<uint32_t> values) {
  std::vector<uint8_t> b;
  for (uint32_t v : values)
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
  return b;
}
// Two loaded_blocks back to back: lengths (a1, a2) and (b1, b2), entry i at offsets k * i.
std::vector<uint8_t> two_blocks(uint32_t a1, uint32_t a2, uint32_t ka, uint32_t kb) {
  std::vector<uint8_t> b(a1 + a2 + 156, 0);
  auto put = [&b](size_t at, uint32_t v) {
    for (int s = 0; s < 4; ++s) b[at + s] = uint8_t(v >> (24 - 8 * s));
  };
  put(4, a1);
  put(8, a2);
  for (uint32_t i = 0; i < 24; ++i) put(12 + 4 * i, ka * i);
  const size_t second = a1 + a2;
  put(second + 4, 100);
  put(second + 8, 56);
  for (uint32_t i = 0; i < 24; ++i) put(second + 12 + 4 * i, kb * i);
  return b;
}
// The phase-1 labels sector: the three colour-cycle tables of six words.
std::vector<uint8_t> cycle_tables() {
  std::vector<uint8_t> b;
  for (uint32_t base : {1u, 11u, 21u})
    for (uint32_t i = 0; i < 6; ++i) {
      b.push_back(0);
      b.push_back(uint8_t(base + i));
    }
  return b;
}

// Playfield n: phase 1 ends at an end-of-record sector (area data: two records) or a trigger
// (one record). In phase 2 the first sectors overwrite what phase 1 left at the start of the
// palette record and of the labels buffer. `stray` puts a data-2 sector into phase 2 of a
// load without area data.
void playfield(kit::FileScript& f, uint32_t n, bool area, bool stray = false) {
  const uint32_t s = 201 + 192 * n;
  f.sector(s + 0).data(0).bytes(longs({3, 7, kFailed}));
  f.sector(s + 1).data(1).fill(0x61);
  f.sector(s + 2).data(2).bytes(cycle_tables());
  f.sector(s + 3).data(3).fill(0x63);
  f.sector(s + 4).video(4).fill(0x64);
  f.sector(s + 5).data(4).pattern(0x40);
  if (area) f.sector(s + 5).end_of_record();
  else f.sector(s + 5).trigger();
  if (area) f.sector(s + 6).data(2).pattern(0x30);
  else if (stray) f.sector(s + 6).data(2).fill(0x99);
  else f.sector(s + 6).video(4).fill(0x65);
  f.sector(s + 7).data(0).bytes(two_blocks(100, 60, 1, 1));
  f.sector(s + 8).data(1).pattern(0x70);
  f.sector(s + 9).data(1).pattern(0x90);
  if (area) {
    f.sector(s + 10).data(3).bytes(two_blocks(200, 56, 4, 8));
    f.sector(s + 11).data(4).fill(0x77);
  }
  f.sector(s + 12).video(4).end_of_record().fill(0x66);
}
void disc_for(uint32_t n, bool area) {
  playfield(kit::disc_file("world", 1, kit::sectors(4000)), n, area);
  kit::disc_file("anim", 2, kit::sectors(10));
  kit::disc_file("music", 3, kit::sectors(10));
  kit::open_game_paths("world", "anim", "music");
}

// A play that "arrives" at once: phase 1 ends, and the record count is used up.
void instant_play(bool error) {
  kit::stand_in(cdfm_abort_start).args(1);
  kit::stand_in(os9_seek_start).args(3);
  kit::stand_in(cdfm_play_start).args(2).answers([error](const kit::Call&) {
    play_ended_flag.set(1);
    if (error) play_error_flag.set(1);
    Record{rt_pcb.get()}.set(pcb::record_count, 0);
    return 0u;
  });
}

void expect_phase1_tables() {
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(bg_cycle_start.at(i).get(), 1 + i);
    EXPECT_EQ(bg_cycle_length.at(i).get(), 11 + i);
    EXPECT_EQ(bg_cycle_delay.at(i).get(), 21 + i);
  }
  for (uint32_t i = 0; i < 384; ++i) ASSERT_EQ(current_palette.at(i).get(), uint8_t(0x44 + i)) << i;
}

TEST_F(PlayfieldLoad, SeeksToThePlayfieldsFirstSector) {
  struct Case {
    uint32_t n, offset;
  };
  for (const Case c : {Case{0, 411648}, Case{10, 2121u * 2048}, Case{76, (201u + 192 * 76) * 2048}}) {
    SCOPED_TRACE(c.n);
    kit::reset();
    write32(enemy_data_area.get(), kFailed);
    instant_play(false);
    kit::stand_in(convert_palette_start);
    kit::call(load_playfield_start, {c.n, 0});
    EXPECT_EQ(kit::calls_to(os9_seek_start)[0].args[1], c.offset);
  }
}

// The whole load with area data, straight and with yields: the sector right after phase 1's
// end lands in the re-armed lists, and the tables hold what phase 1 brought.
TEST_F(PlayfieldLoad, AreaLoadInTwoPhases) {
  kit::replay([] {
    disc_for(4, true);
    kit::spy_plays();
    mem_fill(image_set_index.address(), 0xAB, 4 * image_set_index.size);
    uint32_t count_at_convert = 99;
    kit::stand_in(convert_palette_start).answers([&count_at_convert](const kit::Call&) {
      count_at_convert = Record{rt_pcb.get()}.get(pcb::record_count);
      return 0u;
    });
    kit::stand_in(load_tool_imagery_start).args(1);
    kit::call(load_playfield_start, {4, 1});
    const auto plays = kit::plays();
    ASSERT_EQ(plays.size(), 1u);
    const kit::Play& p = plays[0];
    EXPECT_EQ(p.pcb.get(pcb::record_count), 2u);
    EXPECT_EQ(p.pcb.get(pcb::channel_mask), 31u);
    EXPECT_EQ(p.pcb.get(pcb::audio_channel_mask), 0u);
    EXPECT_EQ(p.pcb.get(pcb::audio_cil), 0u);
    EXPECT_EQ(p.video_cil.get(cil::entry(4)), rt_pcl.at(5).get());
    const uint32_t phase1[] = {enemy_data_area.get(), playfield_table_area.get(), map_picture_area.get(),
                               collision_map.get(), data_record_area.get(), plane_b_buffer.get()};
    for (uint32_t i = 0; i < 6; ++i) {
      EXPECT_EQ(p.pcl[i].get(pcl::buffer), phase1[i]) << i;
      EXPECT_EQ(p.pcl[i].get(pcl::signal), 503u) << i;
      if (i < 5) {
        EXPECT_EQ(p.data_cil.get(cil::entry(i)), rt_pcl.at(i).get()) << i;
      }
    }
    EXPECT_EQ(count_at_convert, 1u) << "the palette goes in between the two waits";
    EXPECT_EQ(Record{rt_pcb.get()}.get(pcb::record_count), 0u);
    EXPECT_EQ(play_error_flag.get(), 0u);
    expect_phase1_tables();
    // Phase 2 wrote these from their starts again.
    EXPECT_EQ(read8(data_record_area.get() + 4), 0x34u);
    EXPECT_EQ(read32(map_picture_area.get() + 4), 100u);
    EXPECT_EQ(read8(collision_map.get()), 0x63u);
    EXPECT_EQ(read8(playfield_table_area.get()), 0x61u);
    EXPECT_EQ(read8(plane_b_buffer.get()), 0x64u);
    EXPECT_EQ(read8(playfield_picture_area.get()), 0x77u);
    // The image sets of the enemy list (3 and 7), the third pair untouched.
    const uint32_t labels = map_picture_area.get();
    EXPECT_EQ(image_set_index.at(0).get(image_set_entry::set_number), 3u);
    EXPECT_EQ(image_set_index.at(0).get(image_set_entry::block), labels);
    EXPECT_EQ(image_set_index.at(1).get(image_set_entry::set_number), 7u);
    EXPECT_EQ(image_set_index.at(1).get(image_set_entry::block), labels + 160);
    EXPECT_EQ(image_set_index.at(2).get(image_set_entry::set_number), 0xABABABABu);
    // The colour maps from the staging area, the area records from the palette record.
    const uint32_t staging = plane_a_buffer1.get();
    for (uint32_t i = 0; i < 348; ++i) {
      ASSERT_EQ(read32(cmap_addresses.at(1).get() + 4 * i), read32(staging + 4 * i)) << i;
      ASSERT_EQ(read32(cmap_addresses.at(2).get() + 4 * i), read32(staging + 1392 + 4 * i)) << i;
      ASSERT_EQ(read32(cmap_addresses.at(3).get() + 4 * i), read32(staging + 2784 + 4 * i)) << i;
      ASSERT_EQ(read32(cmap_area4.get() + 4 * i), read32(data_record_area.get() + 4 * i)) << i;
    }
    EXPECT_EQ(read8(cmap_addresses.at(1).get()), 0x70u);
    EXPECT_EQ(read8(cmap_addresses.at(3).get() + 4095 - 2784), uint8_t(0x90 + 2047));
    EXPECT_EQ(read8(cmap_area4.get()), 0x30u);
    const uint32_t a = playfield_data_area.get(), b = a + 256;
    for (uint32_t i = 0; i < 24; ++i) {
      EXPECT_EQ(projectile_images.at(i).get(), a + 156 + 4 * i) << i;
      EXPECT_EQ(projectile_images.at(24 + i).get(), b + 156 + 8 * i) << i;
      EXPECT_EQ(projectile_image_masks.at(i).get(), cmap_area4.get() + 58 * i) << i;
    }
    EXPECT_EQ(projectile_images.at(48).get(), 0u);
    EXPECT_EQ(projectile_image_masks.at(24).get(), 0u);
    const auto tools = kit::calls_to(load_tool_imagery_start);
    ASSERT_EQ(tools.size(), 1u);
    EXPECT_EQ(tools[0].args[0], playfield_picture_area.get());
  });
}

// Without area data: one record, phase 1 ending at a trigger; data 2-4 have no buffer in
// phase 2 and the area tables keep what they held.
TEST_F(PlayfieldLoad, LoadWithoutAreaData) {
  kit::replay([] {
    disc_for(2, false);
    kit::spy_plays();
    kit::stand_in(attenuation_start).args(1);  // the trigger's mute
    kit::stand_in(convert_palette_start);
    projectile_images.at(0).set(0x1234);
    write32(cmap_area4.get(), 0x5678);
    kit::call(load_playfield_start, {2, 0});
    ASSERT_EQ(kit::plays().size(), 1u);
    EXPECT_EQ(kit::plays()[0].pcb.get(pcb::record_count), 1u);
    for (uint32_t i = 2; i <= 4; ++i) EXPECT_EQ(Record{rt_pcl.at(i).get()}.get(pcl::buffer), 0u) << i;
    EXPECT_EQ(Record{rt_pcl.at(0).get()}.get(pcl::buffer), map_picture_area.get());
    EXPECT_EQ(Record{rt_pcl.at(1).get()}.get(pcl::buffer), plane_a_buffer1.get());
    EXPECT_EQ(play_trigger_flag.get(), 1u);
    EXPECT_EQ(kit::calls_to(attenuation_start).at(0).args[0], 255u) << "the trigger mutes; the load leaves it";
    expect_phase1_tables();
    EXPECT_EQ(projectile_images.at(0).get(), 0x1234u);
    EXPECT_EQ(read32(cmap_area4.get()), 0x5678u);
    EXPECT_EQ(kit::call_count(load_tool_imagery_start), 0);
    EXPECT_EQ(image_set_index.at(1).get(image_set_entry::block), map_picture_area.get() + 160);
  });
}

// A sector for a list without a buffer fails the load; the retry opens the file under the
// next name, here a clean copy.
TEST_F(PlayfieldLoad, StraySectorWithoutAreaDataFailsAndIsRetried) {
  playfield(kit::disc_file("world", 1, kit::sectors(4000)), 1, false, true);
  playfield(kit::disc_file("world_b", 4, kit::sectors(4000)), 1, false);
  kit::disc_file("anim", 2, kit::sectors(10));
  kit::disc_file("music", 3, kit::sectors(10));
  kit::open_game_paths("world", "anim", "music");
  kit::put_string(retry_file_name_1, "world_b");
  const uint32_t first_path = world_data_path.get();
  kit::spy_plays();
  kit::stand_in(attenuation_start).args(1);
  kit::stand_in(convert_palette_start);
  kit::call(load_playfield_start, {1, 0});
  const auto plays = kit::plays();
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_EQ(plays[0].path, first_path);
  EXPECT_EQ(play_mode.get(), 1u);
  EXPECT_EQ(play_retries.get(), 1u);
  EXPECT_EQ(play_error_flag.get(), 0u);
  EXPECT_EQ(kit::call_count(convert_palette_start), 2) << "each attempt's first phase got through";
  expect_phase1_tables();
}

TEST_F(PlayfieldLoad, EnemyListIsBoundedByTheIndex) {
  struct Case {
    const char* what;
    std::vector<uint32_t> list;
    int pairs;
  };
  const Case cases[] = {{"empty", {kFailed}, 0},
                        {"two", {5, 6, kFailed}, 2},
                        {"five numbers", {5, 6, 7, 8, 9, kFailed}, 4},
                        {"no end at all", {5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    instant_play(false);
    kit::stand_in(convert_palette_start);
    for (size_t i = 0; i < c.list.size(); ++i) write32(enemy_data_area.get() + 4 * uint32_t(i), c.list[i]);
    // Image sets of 32 bytes each: lengths 20 and 12.
    for (uint32_t k = 0; k < 8; ++k) {
      write32(map_picture_area.get() + 32 * k + 4, 20);
      write32(map_picture_area.get() + 32 * k + 8, 12);
    }
    mem_fill(image_set_index.address(), 0xAB, 4 * image_set_index.size);
    mem_fill(font_record.address(), 0xCD, font_record.size);
    kit::call(load_playfield_start, {0, 0});
    for (int i = 0; i < 4; ++i) {
      const Record pair = image_set_index.at(uint32_t(i));
      if (i < c.pairs) {
        EXPECT_EQ(pair.get(image_set_entry::set_number), c.list[size_t(i)]) << i;
        EXPECT_EQ(pair.get(image_set_entry::block), map_picture_area.get() + 32 * uint32_t(i)) << i;
      } else {
        EXPECT_EQ(pair.get(image_set_entry::set_number), 0xABABABABu) << i;
      }
    }
    for (uint32_t i = 0; i < font_record.size; ++i) ASSERT_EQ(read8(font_record.address() + i), 0xCDu) << i;
  }
}

// An error at the first wait goes straight to play_error; when it answers 0 (the menu after a
// disc failure) the tables are still built from whatever the buffers hold.
TEST_F(PlayfieldLoad, ErrorAtTheFirstWaitSkipsTheRearmButNotTheTables) {
  instant_play(true);
  kit::stand_in(play_error_start).returns(0);
  kit::stand_in(convert_palette_start);
  kit::stand_in(load_tool_imagery_start).args(1);
  write32(enemy_data_area.get(), 9);
  write32(enemy_data_area.get() + 4, kFailed);
  write32(plane_a_buffer1.get(), 0x01020304);
  write32(data_record_area.get(), 0x0A0B0C0D);
  bg_cycle_start.at(0).set(0x7777);
  current_palette.at(0).set(0x55);
  kit::call(load_playfield_start, {3, 1});
  EXPECT_EQ(kit::call_count(play_error_start), 1);
  EXPECT_EQ(kit::call_count(convert_palette_start), 0);
  EXPECT_EQ(Record{rt_pcl.at(0).get()}.get(pcl::buffer), enemy_data_area.get()) << "no re-arm";
  EXPECT_EQ(Record{rt_pcl.at(4).get()}.get(pcl::buffer), data_record_area.get());
  EXPECT_EQ(bg_cycle_start.at(0).get(), 0x7777u);
  EXPECT_EQ(current_palette.at(0).get(), 0x55u);
  EXPECT_EQ(image_set_index.at(0).get(image_set_entry::set_number), 9u);
  EXPECT_EQ(read32(cmap_addresses.at(1).get()), 0x01020304u);
  EXPECT_EQ(read32(cmap_area4.get()), 0x0A0B0C0Du);
  EXPECT_EQ(kit::call_count(load_tool_imagery_start), 1);
}

// A path at -1: the play cannot start, the attempt counts as failed and the re-open loads.
TEST_F(PlayfieldLoad, GoesOnWhenThePlayCannotStart) {
  disc_for(0, true);
  kit::put_string(retry_file_name_1, "world");
  world_data_path.set(kFailed);
  kit::spy_plays();
  kit::stand_in(convert_palette_start);
  kit::stand_in(load_tool_imagery_start).args(1);
  kit::call(load_playfield_start, {0, 1});
  ASSERT_EQ(kit::plays().size(), 2u);
  EXPECT_EQ(kit::plays()[0].path, kFailed);
  EXPECT_EQ(play_mode.get(), 1u);
  expect_phase1_tables();
}

}  // namespace
