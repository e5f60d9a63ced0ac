#include <gtest/gtest.h>

#include "runtime/media/audio_test_util.h"

// Found by the vectors' comparison through the frame's own namespace.
static bool operator==(const StereoFrame& a, const StereoFrame& b) { return a.left == b.left && a.right == b.right; }

namespace {

using namespace audio_test;

struct AudioMix : testing::Test {
  void SetUp() override { reset(); }
  void TearDown() override { run_options.headless = false; }
};

int32_t ring_fill() { return (audio_ring.write - audio_ring.read + audio_ring.size) % audio_ring.size; }

TEST_F(AudioMix, SectorOutputCounts) {
  play_audio_sector(sector(0x04, 0).data());  // mono level C at 18,900 Hz: 4,032 frames
  EXPECT_GE(ring_fill(), 9408);
  EXPECT_LE(ring_fill(), 9409);
  reset();
  play_audio_sector(sector(0x11, 0).data());  // stereo level A at 37,800 Hz: 1,008 frames
  EXPECT_GE(ring_fill(), 1176);
  EXPECT_LE(ring_fill(), 1177);
}

TEST_F(AudioMix, ConsecutiveSectorsInterpolateAcrossTheJoin) {
  play_audio_sector(sector(0x10, 0x10).data());  // 4,096 throughout
  const int32_t first = ring_fill();
  EXPECT_EQ(audio_ring.frames[0].left, 0);  // from the silent carried frame at start
  EXPECT_EQ(audio_ring.frames[first - 1].left, 4096);
  const double t = audio_ring.position;
  ASSERT_GE(t, 0.0);
  ASSERT_LT(t, 1.0);
  EXPECT_EQ(audio_ring.last.left, 4096);
  play_audio_sector(sector(0x10, 0x20).data());  // 8,192 throughout
  const StereoFrame joined = audio_ring.frames[first];
  EXPECT_EQ(joined.left, int16_t((8192 - 4096) * t + 4096));
  EXPECT_EQ(joined.right, joined.left);
}

// A sector whose sound units use filters 1-3, so that its decode depends on the decoder
// state it starts from.
std::vector<uint8_t> predicted_sector(int coding, uint8_t seed) {
  std::vector<uint8_t> s = sector(coding, 0);
  for (int g = 0; g < 18; ++g) {
    uint8_t* group = &s[24 + g * 128];
    for (int u = 0; u < 8; ++u) group[4 + u] = uint8_t((1 + (g + u) % 3) << 4 | 6);
    for (int k = 16; k < 128; ++k) group[k] = uint8_t(seed + 37 * k + 11 * g);
  }
  return s;
}

std::vector<StereoFrame> ring_frames(int32_t from, int32_t to) {
  return std::vector<StereoFrame>(audio_ring.frames + from, audio_ring.frames + to);
}

// Every field's output from the current one up to the field at or after `sample`.
void fields_until(int64_t sample) {
  while (audio_output.rendered < sample) {
    timebase.counter += 66666;
    audio_field_output();
  }
}

TEST_F(AudioMix, AStreamIsHeardFromOneFieldAfterItsFirstSector) {
  set_time_for_sample(1000);
  render_audio(1000);
  play_audio_sector(sector(0x10, 0x10).data());  // into the empty ring at output position 1,000
  EXPECT_EQ(audio_ring.stream_start, 1000 + kStreamCushion);
  const std::vector<StereoFrame> first = ring_frames(0, 10);
  render_audio(1000 + kStreamCushion);
  EXPECT_EQ(audio_ring.read, 0);  // no frame was taken for a position before the cushion's end
  for (int32_t i = 0; i < audio_output.staged; ++i) ASSERT_EQ(audio_output.staging[i], (StereoFrame{0, 0})) << i;
  render_audio(1000 + kStreamCushion + 10);
  EXPECT_EQ(audio_ring.read, 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(audio_output.staging[1000 + kStreamCushion + i], first[i]) << i;
  // A sector into the ring that still holds the stream carries it on from where it plays.
  set_time_for_sample(2000);
  play_audio_sector(sector(0x10, 0x20).data());
  EXPECT_EQ(audio_ring.stream_start, 1000 + kStreamCushion);
  render_audio(2000);
  EXPECT_EQ(audio_ring.read, 2000 - 1000 - kStreamCushion);
}

TEST_F(AudioMix, ANewStreamStartsFromRest) {
  // The second stream's sector as a decode from rest gives it.
  const std::vector<uint8_t> second = predicted_sector(0x05, 0x5A);
  play_audio_sector(second.data());
  const std::vector<StereoFrame> from_rest = ring_frames(0, audio_ring.write);
  ASSERT_GT(from_rest.size(), 4000u);
  reset();
  // A first stream, played out, then a field of silence.
  play_audio_sector(predicted_sector(0x05, 0x13).data());
  fields_until(kStreamCushion + audio_ring.write);
  ASSERT_EQ(audio_ring.read, audio_ring.write);
  ASSERT_NE(audio_ring.decoder.s1_left, 0);  // the first stream's predictor is not at rest
  fields_until(audio_output.rendered + 735);
  const int64_t arrival = audio_now();
  const int32_t start = audio_ring.write;
  play_audio_sector(second.data());
  EXPECT_EQ(ring_frames(start, audio_ring.write), from_rest);
  // Heard as it is: silence up to one field after its arrival, then the whole sector.
  fields_until(arrival + kStreamCushion + int64_t(from_rest.size()));
  const int64_t heard = arrival + kStreamCushion;
  for (int64_t q = heard - 735; q < heard; ++q) ASSERT_EQ(submitted[2 * q], 0) << q;
  for (size_t i = 0; i < from_rest.size(); ++i) {
    ASSERT_EQ(submitted[2 * (heard + i)], from_rest[i].left) << i;
    ASSERT_EQ(submitted[2 * (heard + i) + 1], from_rest[i].right) << i;
  }
}

TEST_F(AudioMix, FullRingDropsNewFrames) {
  audio_ring.read = 0;
  audio_ring.write = audio_ring.size - 10;
  play_audio_sector(sector(0x10, 0x10).data());
  EXPECT_EQ(audio_ring.write, audio_ring.size - 1);  // full: write + 1 == read
  EXPECT_EQ(audio_ring.read, 0);
}

TEST_F(AudioMix, FieldOutputRendersUpToNowAndCutsTheBacklog) {
  audio_ring.write = 44100;  // one second waits
  for (int i = 0; i < 44100; ++i) audio_ring.frames[i] = StereoFrame{int16_t(i), int16_t(-i)};
  timebase.counter = 66666;  // 734.99 output frames
  audio_field_output();
  EXPECT_EQ(audio_output.rendered, 734);
  EXPECT_EQ(audio_output.staged, 0);
  EXPECT_EQ(submitted.size(), 2u * 734);
  // The oldest half second went; output resumed with frame 22,050.
  EXPECT_EQ(audio_ring.read, 22050 + 734);
  ASSERT_FALSE(submitted.empty());
  EXPECT_EQ(submitted[0], int16_t(22050));
  EXPECT_EQ(submitted[1], int16_t(-22050));
  timebase.counter = 133332;
  audio_field_output();
  EXPECT_EQ(audio_output.rendered, 1469);
  EXPECT_EQ(submitted.size(), 2u * 1469);
  // An empty ring gives silence; the output position still moves on.
  audio_ring.read = audio_ring.write;
  render_audio(1500);
  EXPECT_EQ(audio_output.rendered, 1500);
  EXPECT_EQ(audio_output.staged, 31);
  EXPECT_EQ(audio_output.staging[30].left, 0);
}

TEST_F(AudioMix, StagingBufferKeepsAtMost8192Frames) {
  audio_ring.write = 10000;
  render_audio(10000);
  EXPECT_EQ(audio_output.staged, kStagingFrames);
  EXPECT_EQ(audio_ring.read, 10000);  // the source still advanced
}

TEST_F(AudioMix, AttenuationMatrix) {
  struct Case {
    AttenuationMatrix m;
    int16_t left, right;
  } cases[] = {
      // left-to-left, left-to-right, right-to-right, right-to-left
      {{0, 255, 0, 255}, 10000, -20000},   // straight
      {{255, 0, 255, 0}, -20000, 10000},   // swapped
      {{6, 255, 0, 255}, 5011, -20000},    // -6 dB on the left
      {{127, 255, 128, 255}, 0, 0},        // 4.5e-7 truncates to 0; 128 mutes
      {{0, 0, 0, 0}, -10000, -10000},      // both into both
      {{0, 255, 255, 0}, -10000, 0},       // both into the left
  };
  for (const Case& c : cases) {
    reset();
    attenuation_matrix = c.m;
    audio_ring.frames[0] = StereoFrame{10000, -20000};
    audio_ring.write = 1;
    render_audio(1);
    EXPECT_EQ(audio_output.staging[0].left, c.left) << c.m.left_to_left << " " << c.m.right_to_right;
    EXPECT_EQ(audio_output.staging[0].right, c.right) << c.m.left_to_left << " " << c.m.right_to_right;
  }
  // Sums clamp.
  reset();
  attenuation_matrix = {0, 0, 0, 0};
  audio_ring.frames[0] = StereoFrame{30000, 30000};
  audio_ring.write = 1;
  render_audio(1);
  EXPECT_EQ(audio_output.staging[0].left, 32767);
}

}  // namespace
