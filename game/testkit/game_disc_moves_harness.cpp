// The scenario disc's sound effects, and room 0's slope and column (game_disc.h).
#include <cstdint>
#include <vector>

#include "game/testkit/game_disc.h"
#include "game/testkit/kit.h"

namespace kit::game_disc {

std::vector<uint8_t> effect_sector(uint32_t effect, uint32_t k) {
  // Each sound group: the right channel's parameters in bytes 1 and 3 of every long (the left
  // channel's 0), and samples in the odd units only (each byte's high four bits).
  std::vector<uint8_t> b(kEffectSectorBytes, 0);
  const uint8_t param = uint8_t(0x10 * (effect + 1) + k);
  for (uint32_t g = 0; g < 18; ++g) {
    uint8_t* group = b.data() + 128 * g;
    for (uint32_t i = 1; i < 16; i += 2) group[i] = param;
    for (uint32_t i = 16; i < 128; ++i) group[i] = uint8_t(((effect + k + g + i) % 15 + 1) << 4);
  }
  return b;
}

void script_effects(FileScript& world, uint32_t first) {
  uint32_t s = first;
  for (uint32_t e = 0; e < 6; ++e)
    for (uint32_t k = 0; k < kEffectSectors[e]; ++k)
      world.sector(s++).audio(uint8_t(e)).coding(0x05).bytes(effect_sector(e, k));
  world.sector(s - 1).end_of_record();
}

void effect_tables() {
  for (uint32_t n = 0; n < sound_effect_index.count; ++n) sound_effect_index.at(n).set(kSoundEffect(n));
  for (uint32_t e = 0; e < 6; ++e) effect_sector_counts.at(e).set(kEffectSectors[e]);
  for (uint32_t k = 0; k < effect_sector_offsets.count; ++k) effect_sector_offsets.at(k).set(k * kEffectSectorBytes);
}

void add_to_room_map(const Room& room, const Additions& with, std::vector<uint8_t>& map) {
  if (room.number != 0 || !with.slope_and_column) return;
  auto put = [&map](int32_t x, int32_t y, uint8_t code) { map[size_t(y * 96 + x)] = code; };
  // Open from the left edge to the slope's top, from the entry's floor row down to the lower
  // floor; the slope down from its top to the left, one block a row.
  for (int32_t y = kSlope.top_y; y < kLowFloorRow; ++y)
    for (int32_t x = 0; x <= kSlope.top_x; ++x) put(x, y, 0);
  for (int32_t k = 0; k < kSlope.length; ++k) put(kSlope.top_x - k, kSlope.top_y + k, kSlopeCode);
  for (int32_t x = 0; x < kSlope.top_x - kSlope.length + 1; ++x) put(x, kLowFloorRow, kFloorCode);
  for (int32_t y = kLowColumn.top; y <= kLowFloorRow; ++y) put(kLowColumn.x, y, kColumnCode);
}

}  // namespace kit::game_disc
