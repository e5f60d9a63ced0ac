// The scenario disc's projectile image masks, the overlap masks of their lines, the image lists,
// and room 0's bread ground (game_disc_projectiles.h).
#include <cstdint>
#include <vector>

#include "game/testkit/combat_world.h"
#include "game/testkit/game_disc_projectiles.h"
#include "game/testkit/kit.h"

namespace kit::game_disc {

namespace mask = image_mask_record;

std::vector<uint8_t> projectile_area_table() {
  std::vector<uint8_t> t(2048, 0);
  for (uint32_t i = 0; i < loaded_block::entries; ++i) {
    const size_t r = i * mask::size;
    // Row and column share one byte as row * 18 + column, so row 3, column 3 is stored as 57.
    t[r + mask::weapon_point.offset] = uint8_t(kShotRow * 18 + kShotColumn);
    t[r + mask::weapon_length.offset] = uint8_t(kShotLength);
  }
  return t;
}

void overlap_masks() {
  for (uint32_t n = 0; n < edge_masks_left.count; ++n) {
    // Shifting 2 rather than 1 keeps bit n itself in the mask: n = 4 gives 0x1F. ANDed with the
    // right mask of 3, 0xFFF8, that leaves 0x18, columns 3 and 4.
    edge_masks_left.at(n).set((2u << n) - 1);
    edge_masks_right.at(n).set((0xFFFFu << n) & 0xFFFF);
  }
}

void initial_image_lists() {
  for (uint32_t type : kAreaShotTypes) world::image_lists(type, {uint8_t(kAreaShotImage)});
}

void add_bread_ground(const Room& room, const Additions& with, std::vector<uint8_t>& map) {
  if (room.number != 0 || !with.bread_ground) return;
  // Both ends are included, so 31 blocks from index 43 * 96 + 50 = 4178 to 4208 are overwritten;
  // the map must already have its full size, as nothing here grows it.
  for (int32_t x = kBreadGround.left; x <= kBreadGround.right; ++x)
    map[size_t(kBreadGround.row * 96 + x)] = kBreadGround.code;
}

}  // namespace kit::game_disc
