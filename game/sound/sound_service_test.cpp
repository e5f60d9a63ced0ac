/*
 * Drives the sound service on emulated memory and checks what it leaves there. A test builds the
 * maps and tables, sends signal codes as the music play and the finished maps would, then reads
 * back the map buffers, the flags and the recorded output calls. Signal 306 flips the fill index
 * and 307 picks the map opposite to it, so a 306 followed by a 307 plays one fresh music sector,
 * and a 307 alone is a stalled stream. Effects are followed by marker bytes that name the sector
 * mixed in.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/sound/sound_test_util.h"

namespace {

using namespace soundtest;
using SoundServiceTest = kit::Test;

constexpr uint32_t kMinus1 = 0xFFFFFFFFu;

// The music streams through the maps; SM_Out and the silence fill are recorded.
void streaming() {
  // This has to come first: it sets audio_flags to 0x0004, and the next line adds bit 0x0020,
  // without which ac_process outputs nothing.
  maps_ready();
  audio_flags.set(0x0024);
  // Matches neither map index, so the first 307 cannot take its map for one already played and
  // clear it.
  smap_last_output.set(kMinus1);
  kit::stand_in(sm_output_start).args(3);
  kit::spy(lib_memset_start).args(3);
}

uint32_t signal_service(uint32_t code) { return kit::call(ac_signal_process_start, {code}); }

// The maps sm_output was given, in order.
std::vector<uint32_t> maps_out() {
  std::vector<uint32_t> out;
  for (const kit::Call& c : kit::calls_to(sm_output_start)) out.push_back(c.args[1] == kMapId[0] ? 0 : 1);
  return out;
}

// Effect e's sector j: right-channel parameters marker + j, no samples.
void mark_effect(uint32_t e, uint8_t marker) {
  // The count comes from the entry, so a test that changes sector_count must do so before marking.
  // Odd bytes among a group's first 16 are the ones the merge takes from the source; 18 groups of
  // 128 bytes make the 2,304 of a sector.
  const uint32_t count = entry(e).get(fx::sector_count);
  for (uint32_t j = 0; j < count; ++j)
    for (uint32_t g = 0; g < 18; ++g)
      for (uint32_t b = 1; b < 16; b += 2) write8(entry(e).get(fx::data) + j * kSector + g * 128 + b, marker + j);
}
// The two buffers lie end to end, so one run covers both. Without it a marker from an earlier
// round would still be in the map when no effect is mixed.
void clear_maps() {
  for (uint32_t i = 0; i < 2 * kSector; ++i) write8(map_buffer(0) + i, 0);
}
// The marker mixed into map k, 0 for none.
uint32_t marker_in(uint32_t k) { return read8(map_buffer(k) + 1); }

// Takes in everything from combat_state through the four bytes of sound_pid, so comparing two
// snapshots also catches a stray write to a neighbouring variable.
std::vector<uint8_t> globals_bytes() {
  const uint32_t from = combat_state.address(), to = sound_pid.address() + 4;
  std::vector<uint8_t> out;
  for (uint32_t a = from; a < to; ++a) out.push_back(uint8_t(read8(a)));
  return out;
}

TEST_F(SoundServiceTest, Only307WhileTheMusicStreamsOutputsAMap) {
  streaming();
  audio_flags.set(0x0004);
  EXPECT_EQ(signal_service(307), 0u);
  audio_flags.set(0x0024);
  EXPECT_EQ(signal_service(400), 0u);
  // Called directly because ac_signal_process handles 306 itself and would never pass it on; here
  // it must fail the comparison with smap_signal.
  EXPECT_EQ(kit::call(ac_process_start, {306}), 0u);
  EXPECT_EQ(kit::call_count(sm_output_start), 0);
  EXPECT_EQ(smap_last_output.get(), kMinus1);
}

TEST_F(SoundServiceTest, TheNewestMusicSectorGoesOutAndAStalledStreamEnds) {
  streaming();
  // Values the service must overwrite, so that the checks for 0 and 307 below cannot pass on what
  // maps_ready left.
  smap_status.at(1).set(smap_status_block::status, 0x0101);
  smap_status.at(1).set(smap_status_block::signal, 0);
  write8(map_buffer(1), 0x77);
  // Index 0: map 1 holds the newest sector; nothing was out before, so nothing is cleared.
  EXPECT_EQ(signal_service(307), 0u);
  EXPECT_EQ(maps_out(), (std::vector<uint32_t>{1}));
  EXPECT_EQ(kit::calls_to(sm_output_start)[0].args, (std::vector<uint32_t>{kAudioPath, kMapId[1], smap_status.address(1)}));
  EXPECT_EQ(smap_status.at(1).get(smap_status_block::status), 0u);
  EXPECT_EQ(smap_status.at(1).get(smap_status_block::signal), 307u);
  EXPECT_EQ(kit::call_count(lib_memset_start), 0);
  EXPECT_EQ(read8(map_buffer(1)), 0x77u);

  // No 306 since: the same map again, cleared, and the stream reported ended once.
  music_stream_active.set(1);
  EXPECT_EQ(signal_service(307), 0u);
  EXPECT_EQ(maps_out(), (std::vector<uint32_t>{1, 1}));
  EXPECT_EQ(kit::calls_to(lib_memset_start)[0].args, (std::vector<uint32_t>{map_buffer(1), 0, kSector}));
  EXPECT_EQ(read8(map_buffer(1)), 0u);
  EXPECT_EQ(play_ended_flag.get(), 1u);
  EXPECT_EQ(music_stream_active.get(), 0u);
  play_ended_flag.set(0);
  // A third 307 with still no 306 takes the silent path again, but music_stream_active is already
  // 0, so the ended flag is not raised a second time.
  signal_service(307);
  EXPECT_EQ(play_ended_flag.get(), 0u) << "reported once";
}

TEST_F(SoundServiceTest, AnEffectSoundsInConsecutiveMapsAndTheNextStartsWhereItEnds) {
  kit::replay([] {
    streaming();
    mark_effect(2, 0x10);  // 3 sectors
    mark_effect(5, 0x40);  // 2 sectors
    kit::call(play_sound_start, {2});
    std::vector<uint32_t> markers;
    for (int i = 0; i < 4; ++i) {
      // Effect 2 has had its third sector mixed but is still current, so the request queues. This
      // round's 307 raises effect_sector from 2 to 3, finds the effect run out, and takes effect 5
      // from the queue in the same call: 0x40 follows 0x12 with no empty map between.
      if (i == 3) kit::call(play_sound_start, {5});  // waits while effect 2 plays on
      clear_maps();
      // Flips the fill index from 0 to 1, which makes map 0 the next out, then back for map 1;
      // hence the order 0, 1, 0, 1.
      signal_service(306);
      signal_service(307);
      markers.push_back(marker_in(smap_last_output.get()));
    }
    EXPECT_EQ(maps_out(), (std::vector<uint32_t>{0, 1, 0, 1}));
    EXPECT_EQ(markers, (std::vector<uint32_t>{0x10, 0x11, 0x12, 0x40}));
    EXPECT_EQ(current_effect.get(), entry(5).address);
    EXPECT_EQ(entry(5).get(fx::flags), fx::flag_mixing);
    EXPECT_EQ(entry(2).get(fx::flags), 0u);
    EXPECT_EQ(entry(2).get(fx::next), 0u);
    EXPECT_EQ(effect_sector.get(), 0u);
  });
}

TEST_F(SoundServiceTest, EffectsAreMixedForAtMostSevenSectorsAndNeverWithoutSectors) {
  struct Case {
    const char* name;
    uint8_t count;
    // Nine sectors are capped at the seven offsets, giving markers 0x20 to 0x26 and then nothing.
    // The empty effect needs two rounds: the first 307 takes it from the queue and logs it, the
    // second drops it as run out.
    std::vector<uint32_t> markers;  // after each 307
  } cases[] = {
      {"no sectors", 0, {0, 0}},
      {"nine sectors", 9, {0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::reset();
    streaming();
    // Set after streaming(), which fills the counts from the module's table, and before
    // mark_effect, which reads this one.
    entry(1).set(fx::sector_count, c.count);
    mark_effect(1, 0x20);
    kit::call(play_sound_start, {1});
    std::vector<uint32_t> markers;
    for (size_t i = 0; i < c.markers.size(); ++i) {
      clear_maps();
      signal_service(306);
      signal_service(307);
      markers.push_back(marker_in(smap_last_output.get()));
    }
    EXPECT_EQ(markers, c.markers);
    EXPECT_EQ(current_effect.get(), 0u);
    EXPECT_EQ(kit::log_text().find("sound effect 1 has no sectors") != std::string::npos, c.count == 0);
  }
}

TEST_F(SoundServiceTest, AFilledMusicListIsArmedAgain) {
  struct Case {
    const char* name;
    uint32_t index;
    // 0x81 includes the error bit that raises play_ended_flag; 0x01 does not. The list is re-armed
    // either way.
    uint8_t control;
    uint32_t ended;
  } cases[] = {
      {"list 1", 1, 0x01, 0},
      {"list 0", 0, 0x01, 0},
      {"list 1 with a read error", 1, 0x81, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::reset();
    streaming();
    const Record filled = c.index ? music_pcl_1.at(0) : music_pcl_0.at(0);
    const Record other = c.index ? music_pcl_0.at(0) : music_pcl_1.at(0);
    filled.set(pcl::control, c.control);
    filled.set(pcl::count, kSector);
    // The other list looks full too, so re-arming the wrong one, or both, would show.
    other.set(pcl::control, 0x01);
    other.set(pcl::count, kSector);
    smap_fill_index.set(c.index);
    signal_service(306);
    EXPECT_EQ(filled.get(pcl::control), 0u);
    EXPECT_EQ(filled.get(pcl::count), 0u);
    EXPECT_EQ(other.get(pcl::control), 1u);
    EXPECT_EQ(smap_fill_index.get(), 1 - c.index);
    EXPECT_EQ(music_stream_active.get(), 1u);
    EXPECT_EQ(play_ended_flag.get(), c.ended);
  }
  // The places the game's lists name.
  EXPECT_EQ(music_pcl_1.address(), cpu.a[5] - 4610);
  // The count field lies 24 bytes into the list: 4610 - 24 = 4586.
  EXPECT_EQ(music_pcl_1.at(0).at(pcl::count), cpu.a[5] - 4586);
}

TEST_F(SoundServiceTest, TheMusicPlaysEndChangesOnlyItsTwoFlags) {
  streaming();
  music_stream_active.set(1);
  // Taken after the stream flag is set, then edited by hand into the state that should follow. The
  // longs are stored high byte first, so a flag of 1 is three zero bytes and a 1.
  std::vector<uint8_t> expected = globals_bytes();
  signal_service(305);
  const uint32_t from = combat_state.address();
  for (uint32_t i = 0; i < 4; ++i) {
    expected[play_ended_flag.address() - from + i] = i == 3 ? 1 : 0;
    expected[music_stream_active.address() - from + i] = 0;
  }
  EXPECT_EQ(globals_bytes(), expected);
  EXPECT_EQ(kit::call_count(sm_output_start), 0);
}

TEST_F(SoundServiceTest, AFailedOutputStopsTheChainAndKeepsTheQueue) {
  streaming();
  kit::stand_in(sm_output_start).args(3).returns(kMinus1);
  current_effect.set(entry(0).address);
  // ac_process advances the sector before it mixes, so 0 becomes 1, still below effect 0's count
  // of 2. The effect therefore stays current and effect 3 stays queued.
  effect_sector.set(0);  // effect 0 plays its second sector at this map
  kit::call(play_sound_start, {3});
  EXPECT_EQ(kit::call(ac_process_start, {307}), kMinus1);
  EXPECT_EQ(audio_flags.get(), 0x0004u);
  EXPECT_EQ(sound_request_queue.get(), entry(3).address);
  EXPECT_EQ(current_effect.get(), entry(0).address);
  // Selects map 0, while map 1 was the last out, so a fresh sector seems to be waiting and only
  // the cleared 0x0020 bit holds the output back.
  smap_fill_index.set(1);
  kit::call(play_sound_start, {4});
  EXPECT_EQ(kit::call(ac_process_start, {307}), 0u) << "no more output without the music flag";
  EXPECT_EQ(kit::call_count(sm_output_start), 1);
}

TEST_F(SoundServiceTest, MergeTakesTheSourcesRightChannel) {
  kit::replay([] {
    const uint32_t dst = scratch(0x8000), src = scratch(0xA000);
    const uint8_t dp[4] = {0x11, 0x22, 0x33, 0x44}, sp[4] = {0xAA, 0xBB, 0xCC, 0xDD};
    for (uint32_t g = 0; g < 18; ++g)
      for (uint32_t b = 0; b < 128; ++b) {
        // The first 16 bytes of a group are parameters, where bytes 1 and 3 of each long come from
        // the source. The other 112 are samples, which are ORed: 0x05 | 0x30 = 0x35.
        write8(dst + g * 128 + b, b < 16 ? dp[b % 4] : 0x05);
        write8(src + g * 128 + b, b < 16 ? sp[b % 4] : 0x30);
      }
    // A guard byte just past the sector: 18 groups of 4 + 28 longs must end exactly before it.
    write8(dst + kSector, 0x99);
    const uint32_t d0 = kit::call(merge_sound_sector_start, {dst, src});
    // The group counter in D0 has run out: its low word went from 0 to 0xFFFF, which ends the
    // loop.
    EXPECT_EQ(d0 & 0xFFFF, 0xFFFFu);
    const uint8_t merged[4] = {0x11, 0xBB, 0x33, 0xDD};
    for (uint32_t g = 0; g < 18; ++g)
      for (uint32_t b = 0; b < 128; ++b)
        ASSERT_EQ(read8(dst + g * 128 + b), b < 16 ? merged[b % 4] : 0x35u) << "group " << g << " byte " << b;
    EXPECT_EQ(read8(dst + kSector), 0x99u);
    EXPECT_EQ(read8(src + 1), 0xBBu) << "the source is left alone";
  });
}

// A map whose buffer was never learned (SM_Creat and its descriptor failed) plays silence
// without clearing anything: the fill would otherwise land at emulated address 0.
TEST_F(SoundServiceTest, ASilentMapWithoutABufferClearsNothing) {
  streaming();
  // Only the saved address is removed. The silence fill tests that one, while the effect merge
  // tests smap_buffer.
  smap_saved_buffer.at(1).set(0);
  std::vector<uint8_t> low(kSector);
  for (uint32_t i = 0; i < kSector; ++i) low[i] = uint8_t(0x40 + i);
  kit::put_bytes(0, low);
  // The fill index is 0, so map 1 is chosen again and counts as stalled.
  smap_last_output.set(1);  // map 1 was out and no music sector came since
  music_stream_active.set(1);
  EXPECT_EQ(signal_service(307), 0u);
  EXPECT_EQ(maps_out(), (std::vector<uint32_t>{1}));
  EXPECT_EQ(kit::call_count(lib_memset_start), 0);
  for (uint32_t i = 0; i < kSector; ++i) ASSERT_EQ(read8(i), low[i]) << "emulated byte " << i;
  EXPECT_EQ(play_ended_flag.get(), 1u) << "the stalled stream is still reported ended";
}

// Neither map has a buffer (no audio device at start): an effect that plays on is mixed into
// neither, the silent map is cleared nowhere, and the maps still go out in turn.
TEST_F(SoundServiceTest, MapsWithoutBuffersTakeNoEffectAndWriteNothingBelowTheModule) {
  streaming();
  mark_effect(2, 0x10);  // 3 sectors
  kit::call(play_sound_start, {2});
  // Must follow streaming(), which gives both maps their buffers.
  maps_without_buffers();
  fill_low_memory();
  music_stream_active.set(1);
  // Effect 2 has three sectors: the first three 307s step through them without a merge, and the
  // fourth finds it run out. The maps go 0, 1 with the two 306s, then 1 repeats as silence.
  for (int i = 0; i < 4; ++i) {
    if (i < 2) signal_service(306);  // the stream stalls after two sectors
    EXPECT_EQ(signal_service(307), 0u);
  }
  // kLowMemoryEnd is the answer when no byte differs from the pattern.
  EXPECT_EQ(first_low_change(), kLowMemoryEnd);
  EXPECT_EQ(maps_out(), (std::vector<uint32_t>{0, 1, 1, 1}));
  EXPECT_EQ(kit::call_count(lib_memset_start), 0);
  EXPECT_EQ(current_effect.get(), 0u) << "the effect ran its sectors out as it would have sounded";
  EXPECT_EQ(play_ended_flag.get(), 1u);
}

}  // namespace
