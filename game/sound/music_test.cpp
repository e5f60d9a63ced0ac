/*
 * Checks the music start, restart and stop routines by calling them with the disc, output and
 * timing calls replaced, then comparing records, globals and the recorded calls. music_ready lays
 * out the maps, the path and the replacements, so a test that wants another behaviour sets its own
 * after calling it. Where os9_send is stood in, the map chain never begins and a test sees only
 * what start_music itself did. Where it is left real, the chain's first output happens inside the
 * send. Signal 306 marks an arrived sector, 305 belongs to the play record and 307 starts the
 * chain.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/sound/sound_test_util.h"

namespace {

using namespace soundtest;
using MusicTest = kit::Test;

// -1 as an unsigned long: the failed return of a play, the value of smap_last_output while no map
// has been output, and the argument that undoes a signal mask.
constexpr uint32_t kMinus1 = 0xFFFFFFFFu;
constexpr uint32_t kMusicPath = 9;

std::vector<uint8_t> bytes(uint32_t address, uint32_t size) {
  std::vector<uint8_t> out(size);
  for (uint32_t i = 0; i < size; ++i) out[i] = uint8_t(read8(address + i));
  return out;
}
// Everything of the sound from music_file_name to sound_pid.
std::vector<uint8_t> sound_state() {
  // The extra 4 takes in the long sound_pid itself. The span relies on sound_pid lying above
  // music_file_name in memory.
  return bytes(music_file_name.address(), sound_pid.address() + 4 - music_file_name.address());
}

// The maps made, and stand-ins for what start_music calls outside the sound code. The first
// music sector arrives with the play (a 306 queued at cdfm_play) unless `sector` is false.
void music_ready(bool sector = true) {
  maps_ready();
  music_path.set(kMusicPath);
  stand_in_record_writers();
  kit::stand_in(abort_rtrs_start);
  kit::stand_in(attenuation_start).args(1);
  kit::stand_in(os9_seek_start).args(3);
  kit::stand_in(cdfm_play_start).args(2);
  if (sector) kit::at_call(cdfm_play_start, 1).signal(306);
  kit::stand_in(wait_for_line_event_start).waits_for(line_event_flag);
  kit::stand_in(sm_output_start).args(3);
  kit::spy(lib_memset_start).args(3);
}

TEST_F(MusicTest, ATrackStartsAtItsFirstSectorOnItsChannel) {
  struct Case {
    // Tracks go eight to a group, one channel each, with groups 9000 sectors apart and 2048 bytes
    // counted per sector. Track 13 is group 1, channel 5: (9000 + 5) * 2048 = 18442240.
    uint32_t n, offset;
  } cases[] = {{0, 0}, {7, 7 * 2048}, {8, 9000 * 2048}, {13, 18442240}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    kit::reset();
    music_ready();
    // Swallows the 307, so the chain does not run. That is why no map output is expected below and
    // smap_last_output stays at -1.
    kit::stand_in(os9_send_start).args(2);
    // Leftovers from earlier sound. The effect, the queue, the channel slots and the map byte all
    // start non-zero, so a reset that start_music skipped would show.
    current_effect.set(entry(1).address);
    sound_request_queue.set(entry(2).address);
    for (uint32_t i = 0; i < 16; ++i) write32(rt_audio_cil.get() + 4 * i, 0xAA);
    write8(map_buffer(0) + 100, 0x77);
    kit::call(start_music_start, {c.n});

    EXPECT_EQ(current_music.get(), c.n);
    EXPECT_EQ(kit::calls_to(os9_seek_start)[0].args, (std::vector<uint32_t>{kMusicPath, c.offset, 0}));
    // Only the slot of the track's own channel may point to a list; the other fifteen must be
    // cleared of the 0xAA filling. Track 13 uses slot 5.
    for (uint32_t i = 0; i < 16; ++i)
      EXPECT_EQ(read32(rt_audio_cil.get() + 4 * i), i == c.n % 8 ? music_pcl_0.address() : 0u) << i;
    const Record b = music_pcb.at(0);
    EXPECT_EQ(b.get(pcb::status), 0u);
    EXPECT_EQ(b.get(pcb::signal), 305u);
    EXPECT_EQ(b.get(pcb::record_count), 1u);
    EXPECT_EQ(b.get(pcb::channel_mask), 1u << (c.n % 8));
    EXPECT_EQ(b.get(pcb::audio_channel_mask), 0u);
    EXPECT_EQ(b.get(pcb::video_cil) | b.get(pcb::data_cil), 0u);
    EXPECT_EQ(b.get(pcb::audio_cil), rt_audio_cil.get());
    // The two lists form a ring, 0 to 1 and back to 0, each with a one-sector buffer. Sectors
    // therefore land in the two maps in turn, with a 306 for each.
    for (uint32_t k = 0; k < 2; ++k) {
      SCOPED_TRACE(k);
      const Record l = k ? music_pcl_1.at(0) : music_pcl_0.at(0);
      EXPECT_EQ(l.get(pcl::signal), 306u);
      EXPECT_EQ(l.get(pcl::next), k ? music_pcl_0.address() : music_pcl_1.address());
      EXPECT_EQ(l.get(pcl::buffer), map_buffer(k));
      EXPECT_EQ(l.get(pcl::buffer_size), 1u);
      EXPECT_EQ(l.get(pcl::error_buffer), error_buffer_table.address(k));
      EXPECT_EQ(l.get(pcl::submode) | l.get(pcl::coding), 0u);
    }
    EXPECT_EQ(kit::calls_to(cdfm_play_start)[0].args, (std::vector<uint32_t>{kMusicPath, music_pcb.address()}));
    EXPECT_EQ(audio_flags.get(), 0x0024u);
    EXPECT_EQ(current_effect.get() | sound_request_queue.get(), 0u);
    EXPECT_EQ(smap_last_output.get(), kMinus1);
    EXPECT_EQ(smap_fill_index.get(), 1u) << "the first sector came";
    EXPECT_EQ(music_stream_active.get(), 0u);
    EXPECT_EQ(play_ended_flag.get(), 0u);
    EXPECT_EQ(first_args(attenuation_start), (std::vector<uint32_t>{0}));
    // Map 0 is silenced over its whole sector, so the chain has a quiet map to begin with while
    // the stream fills the other.
    EXPECT_EQ(kit::calls_to(lib_memset_start)[0].args, (std::vector<uint32_t>{map_buffer(0), 0, kSector}));
    EXPECT_EQ(read8(map_buffer(0) + 100), 0u);
    EXPECT_EQ(kit::call_count(wait_for_line_event_start), 2);
    EXPECT_EQ(kit::calls_to(os9_send_start)[0].args, (std::vector<uint32_t>{1, 307}));
    EXPECT_EQ(kit::call_count(sm_output_start), 0);
  }
}

TEST_F(MusicTest, DuringTheHelpNoMusicStarts) {
  music_ready();
  help_active.set(1);
  // A value that start_music would normally replace with 306, so any write to the list shows in
  // the comparison.
  music_pcl_0.at(0).set(pcl::signal, 0x1111);
  const std::vector<uint8_t> before = sound_state();
  kit::call(start_music_start, {5});
  EXPECT_EQ(current_music.get(), 5u);
  EXPECT_EQ(sound_state(), before) << "records and audio_flags untouched";
  // Exactly these two calls: the running play is aborted and the attenuation set to 0, but there
  // is no seek, play or send.
  ASSERT_EQ(kit::calls().size(), 2u);
  EXPECT_EQ(kit::calls()[0].entry, abort_rtrs_start);
  EXPECT_EQ(kit::calls()[1].entry, attenuation_start);
  EXPECT_EQ(kit::calls()[1].args[0], 0u);
}

TEST_F(MusicTest, TheChainStartsInsideTheSendWithTheSilentMapZero) {
  kit::replay([] {
    music_ready();
    // Every byte is made non-zero, so the silence check fails if even one is left uncleared.
    for (uint32_t i = 0; i < kSector; ++i) write8(map_buffer(0) + i, 0x5A);
    kit::stand_in(sm_output_start).args(3).answers([](const kit::Call&) {
      EXPECT_EQ(smap_fill_index.get(), 1u);
      bool silent = true;
      for (uint32_t i = 0; i < kSector; ++i) silent = silent && read8(map_buffer(0) + i) == 0;
      EXPECT_TRUE(silent);
      // Inside the send: start_music's return point after it lies on the stack above.
      bool in_send = false;
      // Looks through 0x400 bytes above the stack pointer, in steps of 2 because the 68000 keeps
      // its stack word-aligned. Finding the return address proves that start_music has not yet
      // come back from the send.
      for (uint32_t at = cpu.a[7]; at < cpu.a[7] + 0x400; at += 2) in_send = in_send || read32(at) == 0x103DC4;
      EXPECT_TRUE(in_send);
      return 0u;
    });
    kit::call(start_music_start, {3});
    ASSERT_EQ(kit::call_count(sm_output_start), 1);
    EXPECT_EQ(kit::calls_to(sm_output_start)[0].args[1], kMapId[0]);
    EXPECT_EQ(kit::calls().back().entry, sm_output_start) << "the last call, after both line events";
    // Map 0 was the one output, so the value has moved from -1 to 0.
    EXPECT_EQ(smap_last_output.get(), 0u);
  });
}

TEST_F(MusicTest, APlayThatDoesNotStartDoesNotWaitForEver) {
  music_ready(false);
  kit::stand_in(cdfm_play_start).args(2).returns(kMinus1);
  kit::stand_in(os9_send_start).args(2);
  kit::call(start_music_start, {2});
  EXPECT_EQ(play_ended_flag.get(), 1u);
  // Still 0, as no sector came to move it on to 1.
  EXPECT_EQ(smap_fill_index.get(), 0u);
  EXPECT_EQ(kit::call_count(lib_memset_start), 1);
  EXPECT_EQ(kit::call_count(os9_send_start), 1) << "the chain still starts, on silent maps";
  EXPECT_EQ(audio_flags.get(), 0x0024u);
}

// Without both maps' buffers the lists would stream into address 0: no play starts, as if
// it had failed, and the chain runs on without writing below the module.
TEST_F(MusicTest, WithoutBothMapBuffersNoPlayStarts) {
  for (uint32_t missing : {0u, 1u, 2u}) {  // map 0's buffer, map 1's, both
    SCOPED_TRACE(missing);
    kit::reset();
    music_ready(false);
    kit::stand_in(os9_send_start).args(2);
    if (missing == 2) {
      maps_without_buffers();
    } else {
      // Both the buffer address and its saved copy are cleared, so neither can supply an address
      // for this map.
      smap_buffer.at(missing).set(0);
      smap_saved_buffer.at(missing).set(0);
    }
    // Puts a known pattern in low memory. first_low_change later returns kLowMemoryEnd if nothing
    // there was overwritten.
    fill_low_memory();
    kit::call(start_music_start, {3});
    EXPECT_EQ(kit::call_count(cdfm_play_start), 0);
    EXPECT_EQ(play_ended_flag.get(), 1u) << "the music counts as not started";
    EXPECT_EQ(kit::call_count(os9_send_start), 1) << "the chain still starts, on silent maps";
    // The send is a stand-in: the service's first 307 as the runtime would deliver it.
    kit::call(ac_signal_process_start, {307});
    kit::call(restart_music_start);
    EXPECT_EQ(kit::call_count(cdfm_play_start), 0) << "nor does a restart";
    // Unlike after start_music, the flag reads 0 here although again no play began.
    EXPECT_EQ(play_ended_flag.get(), 0u);
    EXPECT_EQ(first_low_change(), kLowMemoryEnd);
    const std::string log = kit::log_text();
    size_t lines = 0;
    // Counts one message from the start and one from the restart. Searching on from at + 1 keeps
    // the same match from being counted twice.
    for (size_t at = log.find("music 3 not played: a sound map has no buffer"); at != std::string::npos;
         at = log.find("music 3 not played", at + 1))
      ++lines;
    EXPECT_EQ(lines, 2u) << log;
  }
}

TEST_F(MusicTest, RestartPlaysTheTrackAgain) {
  music_ready();
  current_music.set(13);
  const Record b = music_pcb.at(0);
  // The record is left as a finished play might leave it. Restart must renew status, signal and
  // record count but keep the channel mask, here 1 << 5 for track 13.
  b.set(pcb::status, 0x8101);
  b.set(pcb::signal, 244);
  b.set(pcb::record_count, 0);
  b.set(pcb::channel_mask, 1u << 5);
  play_ended_flag.set(1);
  kit::call(restart_music_start);
  EXPECT_EQ(b.get(pcb::status), 0u);
  EXPECT_EQ(b.get(pcb::signal), 305u);
  EXPECT_EQ(b.get(pcb::record_count), 1u);
  EXPECT_EQ(b.get(pcb::channel_mask), 1u << 5);
  EXPECT_EQ(first_args(init_error_buffer_start), (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(play_ended_flag.get(), 0u);
  EXPECT_EQ(kit::calls_to(os9_seek_start)[0].args, (std::vector<uint32_t>{kMusicPath, 18442240, 0}));
  EXPECT_EQ(kit::calls_to(cdfm_play_start)[0].args, (std::vector<uint32_t>{kMusicPath, music_pcb.address()}));
}

TEST_F(MusicTest, StopFadesOutOverThirtyTwoFieldsThenStopsTheChain) {
  maps_ready();
  audio_flags.set(0x0024);
  // All six low bits are set, so the later 0x0F shows that stopping clears just bits 4 and 5.
  for (uint32_t e = 0; e < 6; ++e) entry(e).set(fx::flags, 0x3F);
  sound_request_queue.set(entry(2).address);
  kit::stand_in(wait_for_line_event_start);
  kit::stand_in(attenuation_start).args(1);
  kit::spy(os9_sigmask_start).args(1);
  kit::stand_in(sm_stop_start).args(1);
  kit::stand_in(cdfm_abort_start).args(1);
  kit::call(stop_music_start);

  // 1000 stands for a line event, a value no level from 0 to 255 can take. One list thus checks
  // both the levels and that a wait comes before each fading step.
  std::vector<uint32_t> fade, expected;
  for (const kit::Call& c : kit::calls()) {
    if (c.entry == wait_for_line_event_start) fade.push_back(1000);
    if (c.entry == attenuation_start) fade.push_back(c.args[0]);
  }
  // Levels 0, 8, up to 248 make 32 steps, one for each line event. The final 255 follows without a
  // wait, giving 33 attenuation calls.
  for (uint32_t level = 0; level <= 248; level += 8) {
    expected.push_back(1000);
    expected.push_back(level);
  }
  expected.push_back(255);
  EXPECT_EQ(fade, expected);
  EXPECT_EQ(kit::call_count(attenuation_start), 33);
  std::vector<uint32_t> stop;
  for (const kit::Call& c : kit::calls())
    if (c.entry == os9_sigmask_start || c.entry == sm_stop_start || c.entry == cdfm_abort_start)
      stop.push_back(c.args[0]);
  // The output stop and the abort, both on the audio path, lie between masking and unmasking, so
  // no signal handler can run between them.
  EXPECT_EQ(stop, (std::vector<uint32_t>{1, kAudioPath, kAudioPath, kMinus1}));
  // Bit 0x0020 is gone; play_sound queues nothing outside the help while it is clear.
  EXPECT_EQ(audio_flags.get(), 0x0004u);
  for (uint32_t e = 0; e < 6; ++e) EXPECT_EQ(entry(e).get(fx::flags), 0x0Fu) << e;
  EXPECT_EQ(sound_request_queue.get(), entry(2).address) << "the queue waits for the next start";

  const size_t calls = kit::calls().size();
  kit::call(stop_music_start);
  EXPECT_EQ(kit::calls().size(), calls) << "a second stop does nothing";
}

// The fade waits on line_event_flag at each step, so the replay covers resuming in the middle of
// the loop.
TEST_F(MusicTest, StopReplaysWithYields) {
  kit::replay([] {
    maps_ready();
    audio_flags.set(0x0024);
    kit::stand_in(wait_for_line_event_start).waits_for(line_event_flag);
    kit::stand_in(attenuation_start).args(1);
    kit::stand_in_all({sm_stop_start, cdfm_abort_start}, 1);
    kit::call(stop_music_start);
  });
}

}  // namespace
