#include <gtest/gtest.h>

#include "runtime/media/audio_test_util.h"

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
