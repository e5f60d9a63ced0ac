// The game's sound on a disc made by the disc tool, with the real CD file manager and audio
// driver: the effects loaded by real-time play, then the music streamed through the two sound
// maps with an effect mixed in, as it comes out of the sound output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "game/sound/sound_test_util.h"
#include "runtime/cdrtos/disc.h"
#include "runtime/core/host_port.h"

namespace {

using namespace soundtest;
using SoundDiscTest = kit::Test;

constexpr const char* kImage = VSK_BINARY_DIR "/fixtures/sound_disc.bin";
constexpr uint32_t kEffectsSector = 15588;
// The world-data record: the channel of each sector, then the end of the record.
constexpr uint8_t kRecordChannels[10] = {0, 1, 2, 3, 4, 5, 0, 2, 4, 2};
constexpr uint32_t kMapFrames = 4704;  // 2,016 frames at 18,900 Hz, at 44,100 Hz
constexpr int32_t kMusicLeft = 3 << 4;   // sample 3, range 8
constexpr int32_t kEffectRight = 5 << 4; // sample 5, range 8

struct Frame {
  int32_t left, right;
};
std::vector<Frame> heard;  // what reached the sound output, as the --wav dump takes it

void capture(const int16_t* frames, int count) {
  for (int i = 0; i < count; ++i) heard.push_back({frames[2 * i], frames[2 * i + 1]});
}

bool near(int32_t v, int32_t want) { return v >= want - 1 && v <= want + 1; }

uint32_t open_path(const char* name, uint32_t mode) {
  const uint32_t at = scratch(0x7000);
  kit::put_string(at, name);
  return kit::call(os9_open_start, {at, mode});
}

TEST_F(SoundDiscTest, EffectsLoadAndMixIntoTheMusicOfTheSoundMaps) {
  disc_close();
  ASSERT_EQ(disc_open(kImage), 0) << kImage;
  const DiscFile* world = disc_lookup("vsk_world");
  ASSERT_NE(world, nullptr);

  module_tables({2, 1, 3, 1, 2, 1});
  kit::put_string(world_data_file_name, "vsk_world");
  world_data_path.set(kit::call(os9_open_start, {world_data_file_name.address(), 1}));
  audio_path.set(open_path("/adpcm", 3));
  ASSERT_NE(world_data_path.get(), 0xFFFFFFFFu);
  ASSERT_NE(audio_path.get(), 0xFFFFFFFFu);
  // The disc code's record writers, abort_rtrs and play_error run as they are; attenuation
  // keeps the device's own levels (left to left, right to right), so that each channel is
  // heard on its own side.
  kit::stand_in(attenuation_start).args(1);
  kit::stand_in(wait_for_line_event_start).waits_for(line_event_flag);
  heard.clear();
  host_port.sound_submit = capture;

  kit::call(init_audio_start);
  ASSERT_NE(music_path.get(), 0xFFFFFFFFu);
  uint32_t seen[6] = {};
  uint8_t raw[kRawSectorSize];
  for (uint32_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const uint32_t e = kRecordChannels[i];
    disc_read_sector(world->lsn + kEffectsSector + i, raw);
    const uint32_t at = entry(e).get(fx::data) + seen[e]++ * kSector;
    for (uint32_t k = 0; k < kSector; ++k) ASSERT_EQ(read8(at + k), raw[kUserDataOffset + k]) << "byte " << k;
  }

  kit::call(start_music_start, {0});
  kit::idle(kit::field_time(30));
  kit::call(play_sound_start, {2});  // effect 2: right-channel sound, three sectors
  ASSERT_TRUE(kit::idle_until([] { return play_ended_flag.get() != 0 && music_stream_active.get() == 0; }));
  kit::idle(kit::seconds(1));
  host_port.sound_submit = silent_host_port().sound_submit;

  // Music alone, music with the effect, silence; nothing else.
  uint32_t music = 0, mixed = 0, silent = 0, other = 0;
  size_t first_mixed = heard.size(), last_mixed = 0, first_music = heard.size(), last_music = 0;
  for (size_t i = 0; i < heard.size(); ++i) {
    const Frame f = heard[i];
    if (near(f.left, kMusicLeft) && near(f.right, 0)) {
      ++music;
      first_music = std::min(first_music, i);
      last_music = i;
    } else if (near(f.left, kMusicLeft) && near(f.right, kEffectRight)) {
      ++mixed;
      first_mixed = std::min(first_mixed, i);
      last_mixed = i;
    } else if (f.left == 0 && f.right == 0) {
      ++silent;
    } else {
      ++other;
    }
  }
  // Every music sector but the first, which start_music silences: 23 maps, 3 with the effect.
  EXPECT_NEAR(double(mixed), 3.0 * kMapFrames, 12.0);
  EXPECT_NEAR(double(music + mixed), 23.0 * kMapFrames, 50.0);
  EXPECT_LT(other, 100u) << "only the edges of the maps";
  EXPECT_LT(first_music, first_mixed);
  EXPECT_GT(last_music, last_mixed);
  EXPECT_LT(last_mixed - first_mixed, 3 * kMapFrames + 50) << "three maps in a row";
  EXPECT_GT(silent, kMapFrames) << "the silent map that starts the chain, and the end";
}

}  // namespace
