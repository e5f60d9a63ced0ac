#include <gtest/gtest.h>

#include <vector>

#include "game/sound/sound_test_util.h"

namespace {

using namespace soundtest;
using AudioSetupTest = kit::Test;

constexpr uint32_t kMinus1 = 0xFFFFFFFFu;
constexpr uint32_t kMusicPath = 7;
constexpr uint32_t kEffectsOffset = 31924224;

// The audio device's calls: two maps made, with descriptors that name their buffers (or the
// descriptor result given).
void stand_in_device(uint32_t descriptor_result = 1) {
  kit::stand_in(os9_get_id_start).returns(1);
  kit::stand_in(os9_open_start).args(2).returns(kMusicPath);
  // Call numbers start at 1, so the first call makes map 0. The fourth argument is the address of
  // smap_buffer's entry, through which the buffer is handed back.
  kit::stand_in(sm_create_start).args(4).answers([](const kit::Call& c) {
    const uint32_t k = uint32_t(c.number - 1);
    write32(c.args[3], map_buffer(k));
    return kMapId[k];
  });
  // A descriptor_result of 1 is a marker for "give a real descriptor"; another value is returned
  // as it stands, with nothing written. The buffer address sits at offset 10, where init_audio
  // reads it to fill smap_saved_buffer.
  kit::stand_in(sm_descriptor_address_start).args(2).answers([descriptor_result](const kit::Call& c) {
    const uint32_t k = uint32_t(c.number - 1);
    if (descriptor_result != 1) return descriptor_result;
    write32(descriptor(k) + 10, map_buffer(k));
    return descriptor(k);
  });
}

// The effect load without a disc: every play ends at once.
void stand_in_load(std::function<uint32_t(const kit::Call&)> play_error = {}) {
  stand_in_record_writers();
  kit::stand_in(os9_seek_start).args(3);
  // Without the flag set here the wait loop in load_effects would never end. Checking both flags
  // first matters because one left over from an earlier play would end that wait too soon.
  kit::stand_in(cdfm_play_start).args(2).answers([](const kit::Call&) {
    EXPECT_EQ(play_ended_flag.get() | play_error_flag.get(), 0u) << "both flags cleared before the play";
    play_ended_flag.set(1);
    return 0u;
  });
  // The result of play_error decides the loop: nonzero makes load_effects start again from the
  // top, zero lets it return.
  if (play_error)
    kit::stand_in(play_error_start).answers(play_error);
  else
    kit::stand_in(play_error_start);
}

uint32_t cil_entry(uint32_t c) { return read32(rt_audio_cil.get() + 4 * c); }

TEST_F(AudioSetupTest, InitAudioSetsUpOnce) {
  module_tables();
  audio_path.set(kAudioPath);
  // Bit 0x0004 must be clear here, since init_audio returns at once when it is set. The other
  // values are leftovers that the set-up has to overwrite.
  audio_flags.set(0x0020);
  current_effect.set(0x1234);
  sound_request_queue.set(0x5678);
  smap_fill_index.set(1);
  stand_in_device();
  stand_in_load();
  kit::call(init_audio_start);

  EXPECT_EQ(sound_path.get(), kAudioPath);
  EXPECT_EQ(audio_flags.get(), 0x0004u) << "the music flag too is cleared";
  EXPECT_EQ(smap_fill_index.get() | current_effect.get() | sound_request_queue.get(), 0u);
  EXPECT_EQ(smap_signal.get(), 307u);
  EXPECT_EQ(sound_pid.get(), 1u);
  EXPECT_EQ(music_path.get(), kMusicPath);
  // Arguments are listed from the last pushed to the first, so the file name comes before the mode
  // although it is pushed after it.
  EXPECT_EQ(kit::calls_to(os9_open_start)[0].args, (std::vector<uint32_t>{music_file_name.address(), 1}));
  ASSERT_EQ(kit::call_count(sm_create_start), 2);
  for (uint32_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(kit::calls_to(sm_create_start)[k].args,
              (std::vector<uint32_t>{kAudioPath, 5, 18, smap_buffer.address(k)}));
    EXPECT_EQ(kit::calls_to(sm_descriptor_address_start)[k].args, (std::vector<uint32_t>{kAudioPath, kMapId[k]}));
    EXPECT_EQ(smap_id.at(k).get(), kMapId[k]);
    EXPECT_EQ(smap_buffer.at(k).get(), map_buffer(k));
    EXPECT_EQ(smap_status.at(k).get(smap_status_block::status), 0u);
    EXPECT_EQ(smap_status.at(k).get(smap_status_block::signal), 307u);
    EXPECT_EQ(smap_descriptor.at(k).get(), descriptor(k));
    EXPECT_EQ(smap_saved_buffer.at(k).get(), map_buffer(k));
  }
  EXPECT_EQ(kit::call_count(cdfm_play_start), 1) << "the effects were loaded";

  const size_t calls = kit::calls().size();
  kit::call(init_audio_start);
  EXPECT_EQ(kit::calls().size(), calls) << "a second call does nothing";
}

TEST_F(AudioSetupTest, LoadEffectsLaysTheEffectsOutAndPlaysTheirRecord) {
  module_tables({2, 1, 3, 1, 4, 2});
  world_data_path.set(5);
  play_mode.set(2);
  play_error_flag.set(1);
  // Stale values in the entries, so that the zeros checked below must come from load_effects
  // itself.
  for (uint32_t e = 0; e < 6; ++e) {
    entry(e).set(fx::next, 0x99);
    entry(e).set(fx::key, 0x99);
    entry(e).set(fx::flags, 0x30);
  }
  // All 16 channel entries start out filled: 0-5 must end up naming their play lists and 6-15 must
  // be cleared.
  for (uint32_t c = 0; c < 16; ++c) write32(rt_audio_cil.get() + 4 * c, 0xAAAA);
  stand_in_load();
  kit::call(load_effects_start);

  const uint32_t base = effects_area.get();
  // Each offset is the sum of the sector counts before it times 2304: effect 2 starts after 2 + 1
  // sectors, at 6912, and effect 3 after 6, at 13824. Effect 4 lies in its own area, so effect 5
  // follows effect 3 directly, after 7 sectors, at 16128.
  const uint32_t data[6] = {base, base + 4608, base + 6912, base + 13824, area2(), base + 16128};
  const uint32_t counts[6] = {2, 1, 3, 1, 4, 2};
  for (uint32_t e = 0; e < 6; ++e) {
    SCOPED_TRACE(e);
    EXPECT_EQ(entry(e).get(fx::data), data[e]);
    EXPECT_EQ(entry(e).get(fx::sector_count), counts[e]);
    EXPECT_EQ(entry(e).get(fx::next) | entry(e).get(fx::key) | entry(e).get(fx::flags), 0u);
    EXPECT_EQ(cil_entry(e), rt_pcl.at(e).get());
    EXPECT_EQ(kit::calls_to(set_pcl_start)[e].args,
              (std::vector<uint32_t>{rt_pcl.at(e).get(), 0, 0, 0, 503, 0, data[e], 255, 0, 0}));
  }
  for (uint32_t c = 6; c < 16; ++c) EXPECT_EQ(cil_entry(c), 0u);
  EXPECT_EQ(kit::calls_to(set_pcb_start)[0].args, (std::vector<uint32_t>{0, 501, 1, 0x3F, 0, 0, rt_audio_cil.get(), 0}));
  EXPECT_EQ(kit::calls_to(os9_seek_start)[0].args, (std::vector<uint32_t>{5, kEffectsOffset, 0}));
  EXPECT_EQ(kit::calls_to(cdfm_play_start)[0].args, (std::vector<uint32_t>{5, rt_pcb.get()}));
  EXPECT_EQ(play_mode.get(), 0u);
  EXPECT_EQ(kit::call_count(play_error_start), 1);
}

TEST_F(AudioSetupTest, ADiscErrorRunsTheWholeLoadAgain) {
  module_tables();
  stand_in_load([](const kit::Call& c) {
    if (c.number > 1) return 0u;
    // Spoils the whole channel list before asking for a retry, so the second round passes only if
    // it rebuilds the list and not just the play.
    for (uint32_t k = 0; k < 16; ++k) write32(rt_audio_cil.get() + 4 * k, 0xBAD);  // as a failed play leaves it
    return 1u;
  });
  kit::call(load_effects_start);
  EXPECT_EQ(kit::call_count(play_error_start), 2);
  EXPECT_EQ(kit::call_count(set_pcb_start), 2);
  // Six play lists in each of the two rounds.
  EXPECT_EQ(kit::call_count(set_pcl_start), 12);
  EXPECT_EQ(kit::call_count(cdfm_play_start), 2);
  for (uint32_t c = 6; c < 16; ++c) EXPECT_EQ(cil_entry(c), 0u) << c;
}

TEST_F(AudioSetupTest, APlayThatDoesNotStartCountsAsADiscError) {
  module_tables();
  stand_in_record_writers();
  kit::stand_in(os9_seek_start).args(3);
  kit::stand_in(cdfm_play_start).args(2).returns(kMinus1);
  kit::stand_in(play_error_start).answers([](const kit::Call&) {
    EXPECT_EQ(play_error_flag.get(), 1u);
    EXPECT_EQ(play_ended_flag.get(), 1u);
    return 0u;
  });
  kit::call(load_effects_start);
  EXPECT_EQ(kit::call_count(play_error_start), 1);
}

TEST_F(AudioSetupTest, TheEffectsArriveFromTheDisc) {
  kit::replay([] {
    module_tables({2, 1, 1, 1, 2, 1});
    auto& world = kit::disc_file("world", 1, kit::sectors(15600));
    // Effects 0 and 4 have two sectors each, and their second ones come last, so a buffer has to
    // go on filling after other channels have been served. The eight sectors match the counts
    // given to module_tables.
    const uint8_t order[8] = {0, 1, 2, 3, 4, 5, 0, 4};
    for (uint32_t i = 0; i < 8; ++i) world.sector(15588 + i).audio(order[i]).coding(5).pattern(uint8_t(i * 16));
    // The play asks for one record, and this sector right after the eight audio sectors closes it.
    world.sector(15596).data(0).end_of_record();
    kit::open_game_paths("world", "anim", "music");
    stand_in_record_writers();
    kit::stand_in(play_error_start);
    kit::call(load_effects_start);
    // Sector i of the record lands in its effect's buffer, 2,304 bytes after the one before.
    uint32_t seen[6] = {};
    for (uint32_t i = 0; i < 8; ++i) {
      const uint32_t e = order[i];
      const uint32_t at = entry(e).get(fx::data) + seen[e]++ * kSector;
      EXPECT_EQ(read8(at), uint8_t(i * 16)) << i;
      // The pattern rises by one per byte and wraps at 256: the last byte is 2303 further on, so
      // sector 1 starts with 0x10 and ends with 0x0F. Checking both ends shows that the whole
      // sector arrived.
      EXPECT_EQ(read8(at + kSector - 1), uint8_t(i * 16 + kSector - 1)) << i;
    }
    EXPECT_EQ(play_ended_flag.get(), 1u);
  });
}

TEST_F(AudioSetupTest, RestoreSmapsGivesBothMapsTheirOwnBuffers) {
  maps_ready();
  kit::stand_in(sm_output_start).args(3);
  help_active.set(1);
  kit::call(play_sound_start, {2});
  // Proves that the effect really redirected map 0's descriptor; otherwise the checks after
  // restore_smaps would pass without it doing anything.
  ASSERT_NE(read32(descriptor(0) + 10), map_buffer(0));
  kit::call(restore_smaps_start);
  for (uint32_t k = 0; k < 2; ++k) {
    const Record d{descriptor(k)};
    EXPECT_EQ(d.get(desc::buffer), map_buffer(k));
    EXPECT_EQ(d.get(desc::byte_size), kSector);
    EXPECT_EQ(d.get(desc::groups), 18u);
    EXPECT_EQ(d.get(desc::word_28), 0u);
  }
}

TEST_F(AudioSetupTest, AMapWithoutADescriptorIsNeverTouched) {
  for (uint32_t result : {0u, kMinus1}) {
    SCOPED_TRACE(result);
    kit::reset();
    module_tables();
    audio_path.set(kAudioPath);
    std::vector<uint8_t> low(0x40);
    // A known pattern at the bottom of memory: a write through descriptor 0 would land at its
    // field offsets here, the buffer field at address 10, and one through -1 would wrap round to
    // just below that.
    for (uint32_t i = 0; i < 0x40; ++i) low[i] = uint8_t(0xC0 + i);
    kit::put_bytes(0, low);
    stand_in_device(result);
    stand_in_load();
    kit::stand_in(sm_output_start).args(3);
    kit::call(init_audio_start);
    kit::call(restore_smaps_start);
    help_active.set(1);
    EXPECT_EQ(kit::call(play_sound_start, {1}), 0u);
    for (uint32_t i = 0; i < 0x40; ++i) ASSERT_EQ(read8(i), low[i]) << "emulated byte " << i;
    EXPECT_EQ(smap_descriptor.at(0).get(), result);
    EXPECT_EQ(kit::call_count(sm_output_start), 1) << "the map is still started";
  }
}

}  // namespace
