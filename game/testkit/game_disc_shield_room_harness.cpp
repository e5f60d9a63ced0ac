// The scenario disc's place 8, where the hero's shield sends shots back (game_disc_projectiles.h).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/testkit/game_disc_projectiles.h"
#include "game/testkit/game_disc_scroll_rooms.h"
#include "game/testkit/kit.h"

namespace kit::game_disc {

namespace {

using builders::Bytes;
namespace mask = image_mask_record;
namespace ed = enemy_definition;
namespace ka = enemy_definition::kind_a;

constexpr int32_t kFloorRow = 44;

void put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v >> 8);
  b[at + 1] = uint8_t(v);
}
void put32(Bytes& b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + size_t(k)] = uint8_t(v >> (24 - 8 * k));
}

// The room's enemies: the walker's image set, and in slot 1 the shooter, awake, pacing no
// further than a block either way, facing the entry; its animations the still frame, so that it
// keeps its row. Its shots take its set's last image and fly level (shot mode 0) with no gravity
// and no flight limit.
Bytes enemies() {
  Bytes b(32 + 20 * ed::size, 0);
  put32(b, 0, kWalkerSet);
  put32(b, 4, 0xFFFFFFFFu);
  const size_t d = 32;
  builders::enemy_head(b, d, 1, kWalkerSet, kShieldShooterX, kFloorRow);
  b[d + ed::delay.offset] = 8;
  put16(b, d + ed::type_1_3::facing.offset, 6);
  put16(b, d + ed::type_1_3::left_turn_x.offset, uint16_t(kShieldShooterX - 1));
  put16(b, d + ed::type_1_3::right_turn_x.offset, uint16_t(kShieldShooterX + 1));
  b[d + ed::sleep_mode.offset] = 3;  // awake
  b[d + ed::combat_kind.offset] = 2;
  put16(b, d + ed::kind_2::shot_images.offset, uint16_t(kShooterShots));
  b[d + ed::combat_box_mode.offset] = 1;
  const int16_t box[4] = {-60, -12, 60, 12};
  for (uint32_t k = 0; k < 4; ++k) put16(b, d + ed::combat_box + 2 * k, uint16_t(box[k]));
  const std::pair<Field<2, true>, int32_t> fields[] = {
      {ka::shots, 1},           {ka::muzzle_x, 4},           {ka::muzzle_y, kShieldShooterMuzzle},
      {ka::shot_speed, kShieldShotSpeed}, {ka::shot_mode, 0}, {ka::shot_gravity, 0},
      {ka::shot_flight_time, 0}, {ka::shot_damage, int32_t(kShieldShotDamage)}, {ka::first_delay, 2},
      {ka::shot_delay, 2},      {ka::pause, 40},             {ka::hit_points, int32_t(kShieldShooterHitPoints)},
      {ka::wind_up_macro, kStillMacro}, {ka::shot_macro, kStillMacro}, {ka::recovery_macro, kStillMacro},
      {ka::wind_up_frame_delay, 1}, {ka::shot_frame_delay, 1}, {ka::recovery_frame_delay, 1},
      {ka::wind_up_repeats, 1}, {ka::shot_repeats, 1},       {ka::recovery_repeats, 1}};
  for (const auto& [f, v] : fields) put16(b, d + f.offset, uint16_t(v));
  return b;
}

// Open above the floor row, floor on it, wall below: room 0's shape without its door.
Bytes room_map() {
  std::vector<std::string> rows;
  for (int32_t y = 0; y < 60; ++y) rows.push_back(std::string(96, y < kFloorRow ? '.' : y == kFloorRow ? '-' : '#'));
  return map_bytes(rows);
}

}  // namespace

void add_shield(std::vector<uint8_t>& hero_masks) {
  uint16_t row = 0;
  for (uint32_t c = kShieldFirstColumn; c <= kShieldLastColumn; ++c) row |= uint16_t(0x8000u >> c);
  for (size_t r = 0; r + mask::size <= hero_masks.size(); r += mask::size)
    for (uint32_t y = 5; y < mask::mask_rows; ++y) put16(hero_masks, r + mask::second_mask(y).offset, row);
}

// The playfield record as every room's: phase 1 (the enemies, an empty environment, the colour
// cycles, the map, the picture, the palette) to its trigger sector, then the image set and its
// masks to the first record's end; the area (its table with the projectile images' masks, its
// blocks, the tool imagery) in the second.
void script_shield_room(FileScript& world, FileScript& music) {
  uint32_t s = builders::room_phase_1(world, kShieldPlace.room, enemies(), Bytes(14 * 4, 0), room_map());
  s = builders::walker_images(world, s);
  s = builders::data_sectors(world, s, 2, projectile_area_table());
  s = builders::data_sectors(world, s, 3, builders::area_blocks());
  s = builders::data_sectors(world, s, 4, builders::tool_imagery());
  world.sector(s).video(4).end_of_record().fill(kPictureColour);
  builders::room_track(music, kShieldPlace.room);
}

void shield_room_module_data() {
  builders::place_on_map(kShieldPlace, kShieldPlace.number);
  pf_width_table.at(kShieldPlace.number).set(1);
  pf_height_table.at(kShieldPlace.number).set(1);
}

}  // namespace kit::game_disc
