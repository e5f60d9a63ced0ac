// The scenario disc's music: every two audio sectors of the music file on one channel sound
// apart, so that the checks of the player's sound can tell which one a run played. Each is heard
// from rest as the game's attenuation 0 sends it, both channels to both outputs; two differ
// where a frame differs by more than the checks allow (1), and that in at least kApartShare of
// the frames (wav_check asks the same of the music it follows).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "game/testkit/game_disc.h"
#include "game/testkit/kit.h"
#include "runtime/cdrtos/disc.h"
#include "runtime/media/adpcm.h"

namespace {

namespace disc = kit::game_disc;
using DiscMusic = kit::Test;

constexpr double kApartShare = 0.25;

struct MusicSector {
  uint8_t channel;
  std::vector<int32_t> heard;
};

std::vector<int32_t> heard_from_rest(const uint8_t* raw) {
  DecoderState rest{};
  std::vector<int32_t> out;
  int16_t left[kMaxGroupFrames], right[kMaxGroupFrames];
  for (int g = 0; g < kSectorGroups; ++g) {
    const int n = decode_sound_group(raw + kUserDataOffset + 128 * g, raw[kSubCoding], rest, left, right);
    for (int i = 0; i < n; ++i) out.push_back(std::clamp(int32_t(left[i]) + right[i], -32768, 32767));
  }
  return out;
}

// The music file's audio sectors as build() writes them with these additions, by file sector.
void collect(const disc::Additions& with, std::map<uint32_t, MusicSector>& into) {
  kit::reset();
  disc::build(with);
  const DiscFile* music = nullptr;
  for (int f = 0; f < disc_file_count; ++f)
    if (std::string(disc_files[f].name) == "vsk_music") music = &disc_files[f];
  ASSERT_NE(music, nullptr);
  uint8_t raw[kRawSectorSize];
  for (uint32_t s = 0; s < disc_sector_count(music->size); ++s) {
    ASSERT_TRUE(disc_read_sector(music->lsn + s, raw));
    if (raw[kSubFileNumber] != music->file_number || (raw[kSubSubmode] & 0x24) != 0x24) continue;
    into[s] = MusicSector{uint8_t(raw[kSubChannel] & 0x1F), heard_from_rest(raw)};
  }
}

// The frames in which two sectors differ by more than 1.
size_t apart(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
  size_t n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += std::abs(a[i] - b[i]) > 1;
  return n;
}

TEST_F(DiscMusic, EveryTwoMusicSectorsOnOneChannelSoundApart) {
  // The tracks of the disc as the player's runs have it, and those the additions bring.
  std::map<uint32_t, MusicSector> sectors;
  for (const disc::Additions& with : {disc::Additions{}, disc::Additions{.scenes = true},
                                      disc::Additions{.boss_place = true}, disc::Additions{.shield_room = true}})
    collect(with, sectors);
  std::map<uint8_t, std::vector<uint32_t>> by_channel;
  for (const auto& [s, m] : sectors) by_channel[m.channel].push_back(s);
  ASSERT_GE(by_channel[0].size(), 2 * size_t(disc::kTrackSectors)) << "the map's track and room 0's";
  double least = 1;
  size_t close = 0;
  for (const auto& [channel, list] : by_channel)
    for (size_t i = 0; i < list.size(); ++i) {
      const std::vector<int32_t>& a = sectors[list[i]].heard;
      ASSERT_FALSE(a.empty());
      for (size_t j = 0; j < i; ++j) {
        const size_t n = apart(a, sectors[list[j]].heard);
        const double share = double(n) / double(a.size());
        least = std::min(least, share);
        if (share < kApartShare && close++ < 5)
          ADD_FAILURE() << "channel " << int(channel) << ": file sectors " << list[j] << " and " << list[i]
                        << " differ in " << n << " of " << a.size() << " frames";
      }
    }
  EXPECT_EQ(close, 0u) << "pairs of music sectors too close to be told apart";
  std::printf("%zu music sectors on %zu channels; the closest two differ in %.3f of the frames\n", sectors.size(),
              by_channel.size(), least);
}

}  // namespace
