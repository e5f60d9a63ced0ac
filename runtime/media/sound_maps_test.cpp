#include <gtest/gtest.h>

#include "runtime/cdrtos/drivers.h"
#include "runtime/cdrtos/os_result.h"
#include "runtime/cdrtos/process.h"
#include "runtime/core/memory.h"
#include "runtime/media/audio_test_util.h"

namespace {

using namespace audio_test;

constexpr uint32_t kStatus = 0x3000;  // status blocks in emulated memory
constexpr uint32_t kStatus2 = 0x3010;
constexpr uint32_t kStatus3 = 0x3020;

int setstat(uint32_t code, uint32_t fn, uint32_t d3 = 0, uint32_t d4 = 0, uint32_t a0 = 0) {
  cpu.d[2] = fn;
  cpu.d[3] = d3;
  cpu.d[4] = d4;
  cpu.a[0] = a0;
  return audio_setstat(code);
}
int getstat(uint32_t code, uint32_t fn, uint32_t d3 = 0, uint32_t a0 = 0) {
  cpu.d[2] = fn;
  cpu.d[3] = d3;
  cpu.a[0] = a0;
  return audio_getstat(code);
}

// Creates a mono 8-bit 37,800 Hz map of `groups` groups, every sample `value` x 256.
uint32_t create_map(int groups, uint8_t value, int filter = 0) {
  EXPECT_EQ(setstat(0x3B, 0, 0x10, uint32_t(groups)), 0);
  uint32_t id = cpu.d[0], buffer = cpu.a[0];
  for (int g = 0; g < groups; ++g) {
    uint32_t at = buffer + uint32_t(g) * 128;
    for (int u = 0; u < 4; ++u) write8(at + 4 + u, uint32_t(filter << 4));
    mem_fill(at + 16, value, 112);
  }
  return id;
}

void status_block(uint32_t at, uint32_t signal) {
  write16(at, 0xFFFE);  // SM_Out clears it
  write16(at + 2, signal);
}

// Runs the scheduler at the playing map's end time.
void run_to_map_end() {
  timebase.counter = sound_map_end_time();
  run_due_events();
}

struct SoundMaps : testing::Test {
  void SetUp() override {
    reset();
    timer_init();
    timebase.next_field_time = kNoTime;  // only sound-map events here
    timebase.next_sector_time = kNoTime;
  }
  void TearDown() override { run_options.headless = false; }
};

TEST_F(SoundMaps, CreateWritesTheDescriptorAndFillsTheTable) {
  cpu.d[3] = 0xABCD0015;  // only the low byte is the coding
  cpu.d[4] = 0x00010003;  // the group count is D4.w
  cpu.d[2] = 0;
  ASSERT_EQ(audio_setstat(0x3B), 0);
  EXPECT_EQ(cpu.d[0], 1u);
  const uint32_t buffer = cpu.a[0];
  EXPECT_NE(buffer, 0u);
  ASSERT_EQ(getstat(0x3B, 0, 1), 0);
  const uint32_t d = cpu.a[0];
  EXPECT_EQ(read16(d), 1u);
  EXPECT_EQ(read32(d + 10), buffer);
  EXPECT_EQ(read32(d + 14), 3u * 128);
  EXPECT_EQ(read16(d + 26), 3u);
  EXPECT_EQ(read8(d + 30), 0x15u);
  EXPECT_EQ(read16(d + 2) | read32(d + 4) | read32(d + 18) | read32(d + 22) | read8(d + 31), 0u);
  for (int id = 2; id <= 31; ++id) {
    ASSERT_EQ(setstat(0x3B, 0, 0, 1), 0);
    EXPECT_EQ(cpu.d[0], uint32_t(id));
  }
  EXPECT_EQ(setstat(0x3B, 0, 0, 1), E_Full);
  // Releasing frees the slot for the next creation.
  EXPECT_EQ(setstat(0x3B, 3, 7), 0);
  EXPECT_EQ(getstat(0x3B, 0, 7), E_BTyp);
  ASSERT_EQ(setstat(0x3B, 0, 0, 1), 0);
  EXPECT_EQ(cpu.d[0], 7u);
}

TEST_F(SoundMaps, BadIdsAndUnknownRequests) {
  create_map(1, 0);
  for (uint32_t id : {0u, 2u, 31u, 32u, 33u}) {
    EXPECT_EQ(setstat(0x3B, 1, id, 0, kStatus), E_BTyp) << id;
    EXPECT_EQ(getstat(0x3B, 0, id), E_BTyp) << id;
  }
  EXPECT_EQ(setstat(0x3B, 3, 99), 0);  // release ignores bad ids
  EXPECT_EQ(setstat(0x3B, 9), 0);      // unimplemented SM function
  EXPECT_EQ(setstat(0x3C, 4), 0);      // SD
  EXPECT_EQ(setstat(0x40, 0), E_UnkSvc);
  EXPECT_EQ(getstat(0x3B, 2), E_UnkSvc);
  EXPECT_EQ(getstat(0x3C, 0), E_UnkSvc);
}

TEST_F(SoundMaps, PlaysToItsEndThenCompletes) {
  const uint32_t id = create_map(1, 0x10);  // 112 samples -> 130 output frames
  status_block(kStatus, 42);
  timebase.counter = 4000;  // output position 44
  ASSERT_EQ(setstat(0x3B, 1, id, 0, kStatus), 0);
  EXPECT_EQ(read16(kStatus), 0u);
  EXPECT_EQ(playing_voice.frames, 130);
  EXPECT_EQ(playing_voice.start, 44);
  EXPECT_EQ(playing_voice.owner, current_pid());
  const int64_t end = sound_map_end_time();
  EXPECT_EQ(end, ((44 + 130) * 4000000LL + 44099) / 44100);
  EXPECT_LE(timebase.deadline, end);  // the end is handled at its exact time
  // Play position half way.
  timebase.counter = (44 + 65) * 4000000LL / 44100 + 1;
  ASSERT_EQ(getstat(0x3B, 1, 0, 0x3100), 0);
  EXPECT_EQ(read16(0x3100), uint32_t(65 * 75 / 44100));
  EXPECT_EQ(read16(0x3102), uint32_t(130 * 75 / 44100));
  timebase.counter = end - 1;
  run_due_events();
  EXPECT_TRUE(signals.empty());
  run_to_map_end();
  EXPECT_EQ(playing_voice.active, 0);
  EXPECT_EQ(read16(kStatus), 1u);
  ASSERT_EQ(signals.size(), 1u);
  EXPECT_EQ(signals[0].signal, 42);
  EXPECT_EQ(audio_output.rendered, 44 + 130);
  // What was rendered: silence before the start, then the map's samples.
  EXPECT_EQ(audio_output.staged, 174);
  EXPECT_EQ(audio_output.staging[43].left, 0);
  EXPECT_EQ(audio_output.staging[44].left, 4096);
  EXPECT_EQ(audio_output.staging[173].right, 4096);
  // Idle: three zero words and 190.
  mem_fill(0x3100, 0xFF, 6);
  EXPECT_EQ(getstat(0x3B, 1, 0, 0x3100), E_NoPlay);
  EXPECT_EQ(read32(0x3100) | read16(0x3104), 0u);
}

TEST_F(SoundMaps, QueueFollowsWithoutGapAndPushesOutTheEarlierQueued) {
  const uint32_t a = create_map(1, 0x10);
  const uint32_t b = create_map(1, 0x20);
  const uint32_t c = create_map(1, 0x00, 1);  // zero data, filter 1: only the carried state sounds
  status_block(kStatus, 1);
  status_block(kStatus2, 2);
  status_block(kStatus3, 3);
  ASSERT_EQ(setstat(0x3B, 1, a, 0, kStatus), 0);
  ASSERT_EQ(setstat(0x3B, 1, b, 0, kStatus2), 0);
  ASSERT_EQ(setstat(0x3B, 1, c, 0, kStatus3), 0);
  // b was pushed out unplayed.
  EXPECT_EQ(read16(kStatus2), 1u);
  ASSERT_EQ(signals.size(), 1u);
  EXPECT_EQ(signals[0].signal, 2);
  EXPECT_EQ(queued_voice.id, int32_t(c));
  run_to_map_end();
  EXPECT_EQ(read16(kStatus), 1u);
  ASSERT_EQ(signals.size(), 2u);
  EXPECT_EQ(signals[1].signal, 1);
  EXPECT_EQ(playing_voice.id, int32_t(c));
  EXPECT_EQ(playing_voice.start, 130);
  EXPECT_EQ(queued_voice.active, 0);
  // The decoder carried on from a's last sample (4,096): (60 x 4096 + 32) >> 6 = 3840.
  EXPECT_EQ(playing_voice.decoded[0].left, 3840);
  run_to_map_end();
  EXPECT_EQ(read16(kStatus3), 1u);
  EXPECT_EQ(signals.size(), 3u);
}

// The game repoints a descriptor at an effect's data before SM_Out: the buffer and group count
// the descriptor holds at the call play (no more groups than its byte size holds), also when
// the map waits in the queue and the descriptor changes again meanwhile.
TEST_F(SoundMaps, PlaysWhatTheDescriptorHoldsAtSmOut) {
  const uint32_t a = create_map(1, 0x10);  // samples 4,096
  const uint32_t b = create_map(3, 0x20);  // samples 8,192
  ASSERT_EQ(getstat(0x3B, 0, a), 0);
  const uint32_t da = cpu.a[0];
  ASSERT_EQ(getstat(0x3B, 0, b), 0);
  const uint32_t db = cpu.a[0];
  const uint32_t buffer_a = read32(da + 10), buffer_b = read32(db + 10);
  write32(da + 10, buffer_b);
  write16(da + 26, 3);
  write32(da + 14, 2 * 128);  // the byte size holds two of the three groups
  ASSERT_EQ(setstat(0x3B, 1, a), 0);
  EXPECT_EQ(playing_voice.frames, 2 * 130 + 1);  // 224 samples at 37,800 Hz
  EXPECT_EQ(playing_voice.decoded[0].left, 8192);
  write32(db + 10, buffer_a);
  write16(db + 26, 1);
  write32(db + 14, 128);
  ASSERT_EQ(setstat(0x3B, 1, b), 0);  // queued
  write32(db + 10, buffer_b);
  write16(db + 26, 3);
  write32(db + 14, 3 * 128);
  run_to_map_end();
  EXPECT_EQ(playing_voice.id, int32_t(b));
  EXPECT_EQ(playing_voice.frames, 130);
  EXPECT_EQ(playing_voice.decoded[0].left, 4096);
}

TEST_F(SoundMaps, StopReleaseAndAbortComplete) {
  const uint32_t a = create_map(1, 0x10);
  const uint32_t b = create_map(1, 0x20);
  status_block(kStatus, 5);
  status_block(kStatus2, 6);
  ASSERT_EQ(setstat(0x3B, 1, a, 0, kStatus), 0);
  ASSERT_EQ(setstat(0x3B, 1, b, 0, kStatus2), 0);
  // Releasing the queued map stops the playing one too.
  ASSERT_EQ(setstat(0x3B, 3, b), 0);
  EXPECT_EQ(playing_voice.active, 0);
  EXPECT_EQ(queued_voice.active, 0);
  EXPECT_EQ(read16(kStatus) & 1, 1u);
  EXPECT_EQ(read16(kStatus2) & 1, 1u);
  ASSERT_EQ(signals.size(), 2u);
  EXPECT_EQ(signals[0].signal, 6);  // the queued one first
  EXPECT_EQ(signals[1].signal, 5);
  EXPECT_EQ(sound_maps[b].in_use, 0);
  EXPECT_EQ(sound_maps[a].in_use, 1);
  // A0 = 0: it plays and nothing is sent at its end; abort (0x31) stops it.
  ASSERT_EQ(setstat(0x3B, 1, a, 0, 0), 0);
  EXPECT_EQ(playing_voice.active, 1);
  ASSERT_EQ(setstat(0x31, 0), 0);
  EXPECT_EQ(playing_voice.active, 0);
  ASSERT_EQ(setstat(0x3B, 1, a, 0, 0), 0);
  run_to_map_end();
  EXPECT_EQ(signals.size(), 2u);
  EXPECT_EQ(sound_map_end_time(), kNoTime);
}

TEST_F(SoundMaps, EmptyMapEndsAtTheNextSchedulerPass) {
  ASSERT_EQ(setstat(0x3B, 0, 0x10, 0), 0);
  const uint32_t id = cpu.d[0];
  status_block(kStatus, 9);
  timebase.counter = 1000;
  ASSERT_EQ(setstat(0x3B, 1, id, 0, kStatus), 0);
  EXPECT_EQ(playing_voice.frames, 0);
  EXPECT_TRUE(deadline_reached());
  run_due_events();
  EXPECT_EQ(read16(kStatus), 1u);
  EXPECT_EQ(signals.size(), 1u);
  EXPECT_EQ(setstat(0x3B, 3, id), 0);
}

TEST_F(SoundMaps, AttenuationTakesEffectAtItsSample) {
  const uint32_t id = create_map(1, 0x10);
  ASSERT_EQ(setstat(0x3B, 1, id), 0);
  timebase.counter = 10 * 4000000LL / 44100 + 1;  // output position 10
  ASSERT_EQ(setstat(0x3D, 0x1234, 0x00FF00FF), 0);
  EXPECT_EQ(attenuation_matrix.left_to_left, 255);
  EXPECT_EQ(attenuation_matrix.left_to_right, 0);
  EXPECT_EQ(attenuation_matrix.right_to_right, 255);
  EXPECT_EQ(attenuation_matrix.right_to_left, 0);
  ASSERT_EQ(setstat(0x3D, 0, 0x80000000 | 0x00060000 | 0x8000 | 0x40), 0);
  EXPECT_EQ(attenuation_matrix.left_to_right, 128);
  EXPECT_EQ(attenuation_matrix.left_to_left, 6);
  EXPECT_EQ(attenuation_matrix.right_to_left, 128);
  EXPECT_EQ(attenuation_matrix.right_to_right, 64);
  render_audio(11);
  EXPECT_EQ(audio_output.staging[9].left, 4096);  // before the change
  EXPECT_EQ(audio_output.staging[10].left, 2052);  // 4096 x 10^(-6/20)
}

}  // namespace

namespace {

using namespace audio_test;

struct SoundMapMemory : testing::Test {
  void SetUp() override { reset(); }
  void TearDown() override { run_options.headless = false; }
};

TEST_F(SoundMapMemory, NoRoomFailsCleanlyAndReleaseGivesMemoryBack) {
  // Leave exactly a descriptor and one group free.
  uint32_t granted = 0;
  const uint32_t big = alloc_os_memory(0xDC0000 - 48 - 128, &granted);
  ASSERT_NE(big, 0u);
  cpu.d[2] = 0;
  cpu.d[3] = 0x10;
  cpu.d[4] = 2;  // needs 256 bytes of buffer: no room
  EXPECT_EQ(audio_setstat(0x3B), E_NoRAM);
  EXPECT_EQ(sound_maps[1].in_use, 0);
  // The descriptor taken before the buffer failed went back: one group still fits.
  cpu.d[4] = 1;
  ASSERT_EQ(audio_setstat(0x3B), 0);
  EXPECT_EQ(cpu.d[0], 1u);
  cpu.d[2] = 3;
  cpu.d[3] = 1;
  ASSERT_EQ(audio_setstat(0x3B), 0);
  // Released memory serves the next map; a map of 0 groups gives its block back too.
  for (int round = 0; round < 3; ++round) {
    cpu.d[2] = 0;
    cpu.d[3] = 0x10;
    cpu.d[4] = round == 1 ? 0 : 1;
    ASSERT_EQ(audio_setstat(0x3B), 0) << round;
    cpu.d[2] = 3;
    cpu.d[3] = cpu.d[0];
    ASSERT_EQ(audio_setstat(0x3B), 0);
  }
  free_os_memory(big, granted);
}

}  // namespace
