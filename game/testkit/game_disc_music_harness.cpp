// The scenario disc's music sectors (game_disc.h).
#include <cstdint>
#include <vector>

#include "game/testkit/game_disc.h"

namespace kit::game_disc {

std::vector<uint8_t> music_sector(uint8_t seed, uint32_t k) {
  // Coding 5, both channels at filter 0. The left units: a counting wave (sample j of unit
  // pair c in group g is seed + k + g + (1 + seed / 16) j + c, four bits) at range
  // 3 + k / 16 mod 3, so that each of a track's first 48 sectors sounds unlike every other and
  // unlike silence (a shift of the wave or half its level changes each frame by far more than
  // the output checks allow), and, by the wave's slope, unlike every sector of a track whose
  // seed differs in its high four bits. The right units: the seed's own wave at range 4, alike
  // in every sector, unlike that of a seed that differs in its low four bits.
  std::vector<uint8_t> b(kMusicSectorBytes, 0);
  const uint8_t left = uint8_t(3 + k / 16 % 3), right = 4;
  const uint32_t slope = 1 + seed / 16u;
  for (uint32_t g = 0; g < 18; ++g) {
    uint8_t* group = b.data() + 128 * g;
    // Unit u's parameter at 4 + u; bytes 0-3 and 12-15 repeat 4-7 and 8-11.
    for (uint32_t u = 0; u < 8; ++u) group[4 + u] = u % 2 ? right : left;
    for (uint32_t i = 0; i < 4; ++i) group[i] = group[4 + i], group[12 + i] = group[8 + i];
    for (uint32_t j = 0; j < 28; ++j)
      for (uint32_t c = 0; c < 4; ++c) {
        const uint32_t low = (seed + k + g + slope * j + c) & 15, high = (seed + 3 * j + g + c) & 15;
        group[16 + 4 * j + c] = uint8_t(low | high << 4);
      }
  }
  return b;
}

std::vector<uint8_t> room_music_sector(uint32_t room, uint32_t k) {
  return music_sector(uint8_t(kRoomMusicSeed + room), k);
}

}  // namespace kit::game_disc
