#include <gtest/gtest.h>

#include <cstring>

#include "runtime/cdrtos/drivers.h"
#include "runtime/core/cpu_state.h"
#include "runtime/core/memory.h"
#include "runtime/core/snapshot_parts.h"
#include "runtime/media/audio_snapshot.h"
#include "runtime/media/audio_test_util.h"

namespace {

using namespace audio_test;

// Starts a map of one mono 8-bit group (130 output frames) playing at output position 0.
void play_map(uint8_t value) {
  cpu.d[2] = 0;
  cpu.d[3] = 0x10;
  cpu.d[4] = 1;
  ASSERT_EQ(audio_setstat(0x3B), 0);
  const uint32_t id = cpu.d[0];
  mem_fill(cpu.a[0] + 16, value, 112);
  cpu.d[2] = 1;
  cpu.d[3] = id;
  cpu.a[0] = 0;
  ASSERT_EQ(audio_setstat(0x3B), 0);
}

struct AudioSnapshot : testing::Test {
  void SetUp() override {
    reset();
    audio_snapshot_alloc_failures_after = -1;
  }
  void TearDown() override {
    audio_snapshot_alloc_failures_after = -1;
    run_options.headless = false;
  }
};

TEST_F(AudioSnapshot, RestoreResumesAnEndedMapAtTheRecordedPosition) {
  play_map(0x10);
  play_audio_sector(sector(0x10, 0x30).data());
  render_audio(50);
  attenuation_matrix.left_to_left = 3;
  AudioState* s = capture_audio_state();
  ASSERT_NE(s, nullptr);
  const int32_t ring_write = audio_ring.write;
  const StereoFrame ring_sample = audio_ring.frames[100];

  // Let the map end, change everything else, then go back.
  timebase.counter = sound_map_end_time();
  audio_field_output();
  EXPECT_EQ(playing_voice.active, 0);
  play_audio_sector(sector(0x10, 0x50).data());
  audio_ring.frames[100] = StereoFrame{1, 2};
  attenuation_matrix.left_to_left = 40;
  for (int round = 0; round < 2; ++round) {  // the same record restores twice alike
    ASSERT_EQ(restore_audio_state(s), 0);
    EXPECT_EQ(playing_voice.active, 1);
    EXPECT_EQ(playing_voice.frames, 130);
    ASSERT_NE(playing_voice.decoded, nullptr);
    EXPECT_EQ(playing_voice.decoded[129].left, 4096);
    EXPECT_EQ(audio_output.rendered, 50);
    EXPECT_EQ(audio_output.staged, 50);
    EXPECT_EQ(audio_ring.write, ring_write);
    EXPECT_EQ(audio_ring.frames[100].left, ring_sample.left);
    EXPECT_EQ(attenuation_matrix.left_to_left, 3);
    EXPECT_EQ(sound_maps[1].in_use, 1);
    render_audio(60);  // playback resumes from the recorded frames
    EXPECT_EQ(audio_output.staging[55].left, int16_t(4096 * 0.7079457843841379));
  }
  free_audio_state(s);
  free_audio_state(nullptr);
  EXPECT_EQ(restore_audio_state(nullptr), -1);
}

TEST_F(AudioSnapshot, RestoreBringsBackWhereTheStreamIsHeardFrom) {
  set_time_for_sample(500);
  play_audio_sector(sector(0x10, 0x30).data());  // a new stream, heard from 1,235
  AudioState* s = capture_audio_state();
  ASSERT_NE(s, nullptr);
  const AudioRing at_capture = audio_ring;
  // It plays out, and a later stream starts from rest elsewhere.
  render_audio(1235 + audio_ring.write);
  set_time_for_sample(20000);
  play_audio_sector(sector(0x10, 0x50).data());
  ASSERT_NE(audio_ring.stream_start, at_capture.stream_start);
  ASSERT_EQ(restore_audio_state(s), 0);
  EXPECT_EQ(audio_ring.stream_start, 1235);
  EXPECT_EQ(audio_ring.read, at_capture.read);
  EXPECT_EQ(audio_ring.position, at_capture.position);
  EXPECT_EQ(audio_ring.last.left, at_capture.last.left);
  EXPECT_EQ(audio_ring.decoder.s1_left, at_capture.decoder.s1_left);
  render_audio(1240);  // silence up to 1,235, then the stream's first frames
  EXPECT_EQ(audio_ring.read, 5);
  EXPECT_EQ(audio_output.staging[1234].left, 0);
  EXPECT_EQ(audio_output.staging[1236].left, audio_ring.frames[1].left);
  EXPECT_NE(audio_output.staging[1236].left, 0);
  free_audio_state(s);
}

// A record taken after a map ended, while the next may still follow it at its end: restored,
// the next map started then follows at that end with the decoder carried on, as it would have
// in the run that went on.
TEST_F(AudioSnapshot, RestoreKeepsTheChanceToFollowTheEndedMap) {
  play_map(0x10);
  cpu.d[2] = 0;
  cpu.d[3] = 0x10;
  cpu.d[4] = 1;
  ASSERT_EQ(audio_setstat(0x3B), 0);
  const uint32_t next = cpu.d[0];
  timebase.counter = sound_map_end_time() + 1000;
  audio_field_output();  // the end, and the field's output waiting at it
  ASSERT_EQ(playing_voice.active, 0);
  ASSERT_EQ(audio_output.rendered, 130);
  AudioState* s = capture_audio_state();
  ASSERT_NE(s, nullptr);
  for (const bool stopped : {false, true}) {
    if (stopped) {  // a stop since: nothing would follow the ended map any more
      cpu.d[2] = 2;
      ASSERT_EQ(audio_setstat(0x3B), 0);
    }
    ASSERT_EQ(restore_audio_state(s), 0);
    cpu.d[2] = 1;
    cpu.d[3] = next;
    cpu.a[0] = 0;
    ASSERT_EQ(audio_setstat(0x3B), 0);
    EXPECT_EQ(playing_voice.start, 130) << stopped;
  }
  free_audio_state(s);
}

TEST_F(AudioSnapshot, RecordWithoutAVoiceDropsTheLiveOne) {
  AudioState* s = capture_audio_state();
  ASSERT_NE(s, nullptr);
  play_map(0x10);
  ASSERT_EQ(restore_audio_state(s), 0);
  EXPECT_EQ(playing_voice.active, 0);
  EXPECT_EQ(playing_voice.decoded, nullptr);
  EXPECT_EQ(sound_maps[1].in_use, 0);
  free_audio_state(s);
}

TEST_F(AudioSnapshot, AllocationFailuresChangeNothing) {
  play_map(0x10);
  AudioState* s = capture_audio_state();
  ASSERT_NE(s, nullptr);
  // Capture gives nothing when any copy fails.
  for (int after : {0, 1}) {
    audio_snapshot_alloc_failures_after = after;
    EXPECT_EQ(capture_audio_state(), nullptr) << after;
  }
  audio_snapshot_alloc_failures_after = -1;
  // A live state with a different decoded size needs a new voice array; it cannot be had.
  cpu.d[2] = 2;
  ASSERT_EQ(audio_setstat(0x3B), 0);  // stop
  cpu.d[2] = 0;
  cpu.d[3] = 0x10;
  cpu.d[4] = 2;
  ASSERT_EQ(audio_setstat(0x3B), 0);
  cpu.d[2] = 1;
  cpu.d[3] = cpu.d[0];
  cpu.a[0] = 0;
  ASSERT_EQ(audio_setstat(0x3B), 0);
  play_audio_sector(sector(0x10, 0x22).data());
  const int32_t frames = playing_voice.frames;
  const StereoFrame* decoded = playing_voice.decoded;
  const int32_t write = audio_ring.write;
  const int64_t rendered = audio_output.rendered;
  SoundMapEntry maps[kSoundMapSlots];
  std::memcpy(maps, sound_maps, sizeof maps);
  audio_snapshot_alloc_failures_after = 0;
  EXPECT_EQ(restore_audio_state(s), -1);
  EXPECT_EQ(playing_voice.frames, frames);
  EXPECT_EQ(playing_voice.decoded, decoded);
  EXPECT_EQ(audio_ring.write, write);
  EXPECT_EQ(audio_output.rendered, rendered);
  EXPECT_EQ(0, std::memcmp(maps, sound_maps, sizeof maps));
  audio_snapshot_alloc_failures_after = -1;
  ASSERT_EQ(restore_audio_state(s), 0);
  EXPECT_EQ(playing_voice.frames, 130);
  EXPECT_EQ(sound_maps[2].in_use, 0);
  free_audio_state(s);
}

}  // namespace
