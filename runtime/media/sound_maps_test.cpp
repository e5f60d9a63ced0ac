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

// ---- the game's chain: each map started from the end signal of the one before ----------------

// Sound group n of the chain's data, coding 5 (stereo, 18,900 Hz, 4 bits, as the game's maps):
// every unit predicts with filter 1, 2 or 3 at one of several ranges, so a map of them sounds
// different when its decoder starts from rest than when it carries on from the map before.
void predicted_group(uint32_t at, int n) {
  for (int u = 0; u < 8; ++u) {
    const uint32_t param = uint32_t((1 + (n + u) % 3) << 4 | (2 + (3 * n + u) % 9));
    write8(at + 4 + uint32_t(u), param);
    write8(at + (u < 4 ? uint32_t(u) : uint32_t(u) + 8), param);  // bytes 0-3 and 12-15 repeat them
  }
  for (uint32_t k = 0; k < 112; ++k) write8(at + 16 + k, (k * 37 + uint32_t(n) * 53 + 11) & 0xFF);
}

// A map of `count` groups, numbers first to first + count - 1.
uint32_t create_predicted_map(int first, int count) {
  EXPECT_EQ(setstat(0x3B, 0, 0x05, uint32_t(count)), 0);
  const uint32_t id = cpu.d[0], buffer = cpu.a[0];
  for (int g = 0; g < count; ++g) predicted_group(buffer + uint32_t(g) * 128, first + g);
  return id;
}

// Everything output from start-up to `position`: what went to the host, then what is staged.
std::vector<StereoFrame> output_to(int64_t position) {
  render_audio(position);
  std::vector<StereoFrame> out;
  for (size_t i = 0; i + 1 < submitted.size(); i += 2) out.push_back({submitted[i], submitted[i + 1]});
  out.insert(out.end(), audio_output.staging, audio_output.staging + audio_output.staged);
  return out;
}

bool same_frames(const std::vector<StereoFrame>& a, const std::vector<StereoFrame>& b, size_t from, size_t to) {
  if (a.size() < to || b.size() < to) return false;
  for (size_t i = from; i < to; ++i)
    if (a[i].left != b[i].left || a[i].right != b[i].right) return false;
  return true;
}

constexpr int64_t kFirstStart = 44;  // output position of the first map's start (time 4,000)
constexpr int kGroups = 4;           // split two and two: 522 output frames a map

struct ChainedSoundMaps : SoundMaps {
  uint32_t a = 0, b = 0;
  int64_t end_a = 0;  // where the first map ends
  // Both maps made, the first playing from kFirstStart, with the game's end signal.
  void start_first() {
    a = create_predicted_map(0, kGroups / 2);
    b = create_predicted_map(kGroups / 2, kGroups / 2);
    status_block(kStatus, 307);
    status_block(kStatus2, 307);
    timebase.counter = 4000;
    ASSERT_EQ(setstat(0x3B, 1, a, 0, kStatus), 0);
    end_a = kFirstStart + playing_voice.frames;
  }
  int64_t end_b() const { return end_a + playing_voice.frames; }
  // The same two maps, the second queued behind the first as the driver's queue plays them.
  std::vector<StereoFrame> queued_output(int64_t to) {
    SetUp();
    start_first();
    EXPECT_EQ(setstat(0x3B, 1, b, 0, kStatus2), 0);
    run_to_map_end();
    EXPECT_EQ(playing_voice.start, end_a);
    run_to_map_end();
    return output_to(to);
  }
};

// The game's signal handler takes the first map's end signal and starts the second with SM_Out
// some 2,000 time units (22 output frames) after the end; a field's output came between, in the
// same event batch as the end. The second map follows at the end with its decoder carried on:
// the sound is exactly that of the two maps queued.
TEST_F(ChainedSoundMaps, MapStartedFromTheEndSignalFollowsWithoutAGap) {
  start_first();
  const int64_t end_time = sound_map_end_time();
  timebase.next_field_time = end_time + 500;
  timebase.counter = end_time + 2000;
  run_due_events();
  ASSERT_EQ(signals.size(), 1u);
  EXPECT_EQ(signals[0].signal, 307);
  EXPECT_EQ(read16(kStatus), 1u);
  EXPECT_EQ(audio_output.rendered, end_a);  // the field's output waits at the end
  EXPECT_EQ(int64_t(submitted.size() / 2), end_a);
  ASSERT_EQ(setstat(0x3B, 1, b, 0, kStatus2), 0);
  EXPECT_EQ(playing_voice.start, end_a);
  EXPECT_EQ(sound_map_end_time(), (end_b() * 4000000LL + 44099) / 44100);
  run_to_map_end();
  EXPECT_EQ(read16(kStatus2), 1u);
  EXPECT_EQ(signals.size(), 2u);
  const int64_t last = end_b() + 10;
  const std::vector<StereoFrame> chained = output_to(last);

  const std::vector<StereoFrame> queued = queued_output(last);
  ASSERT_EQ(chained.size(), size_t(last));
  ASSERT_EQ(queued.size(), size_t(last));
  EXPECT_TRUE(same_frames(chained, queued, 0, size_t(last)));
}

// A map that comes too late to follow starts at now with its decoder from rest, as any map that
// finds none playing; the silence before it is the true silence between the two. Too late:
// two fields after the end (the output has gone on from the end after one field), or after a
// stop in the field after the end (nothing follows a stopped sound).
TEST_F(ChainedSoundMaps, MapThatComesLaterStartsAtNowFromRest) {
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "after a stop" : "two fields after the end");
    SetUp();
    start_first();
    const int64_t end_time = sound_map_end_time();
    timebase.next_field_time = end_time + 500;
    timebase.counter = end_time + 600;
    run_due_events();  // the end, and a field that waits at it
    ASSERT_EQ(signals.size(), 1u);
    EXPECT_EQ(audio_output.rendered, end_a);
    if (stop) {
      timebase.counter += 1000;
      ASSERT_EQ(setstat(0x3B, 2), 0);
      timebase.counter += 1000;
    } else {
      timebase.counter += kFieldPeriod;
      run_due_events();  // a field later the output goes on
      EXPECT_EQ(audio_output.rendered, audio_now());
      timebase.counter += kFieldPeriod;
    }
    const int64_t start = audio_now();
    ASSERT_EQ(setstat(0x3B, 1, b, 0, kStatus2), 0);
    EXPECT_EQ(playing_voice.start, start);
    const int64_t frames_b = playing_voice.frames;
    run_to_map_end();
    const std::vector<StereoFrame> late = output_to(start + frames_b);
    ASSERT_EQ(late.size(), size_t(start + frames_b));
    // Silence from the first map's end to the second's start.
    for (int64_t q = end_a; q < start; ++q)
      ASSERT_TRUE(late[size_t(q)].left == 0 && late[size_t(q)].right == 0) << q;

    // The second map alone from rest, at the same place: the same sound. Carried on from the
    // first it sounds different.
    SetUp();
    a = create_predicted_map(0, kGroups / 2);
    b = create_predicted_map(kGroups / 2, kGroups / 2);
    set_time_for_sample(start);
    ASSERT_EQ(setstat(0x3B, 1, b), 0);
    run_to_map_end();
    const std::vector<StereoFrame> alone = output_to(start + frames_b);
    EXPECT_TRUE(same_frames(late, alone, size_t(start), size_t(start + frames_b)));
    const std::vector<StereoFrame> queued = queued_output(end_a + frames_b);
    ASSERT_EQ(queued.size(), size_t(end_a + frames_b));
    EXPECT_FALSE(same_frames(std::vector<StereoFrame>(queued.begin() + end_a, queued.end()),
                             std::vector<StereoFrame>(alone.begin() + start, alone.end()), 0, size_t(frames_b)));
  }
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
