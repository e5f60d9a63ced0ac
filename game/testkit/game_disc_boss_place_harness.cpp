// The scenario disc's boss place (game_disc_boss_place.h).
#include "game/testkit/game_disc_boss_place.h"

#include <iterator>
#include <string>
#include <vector>

#include "game/testkit/game_disc_scroll_rooms.h"
#include "game/testkit/game_disc_projectiles.h"
#include "game/testkit/kit.h"

namespace kit::game_disc {

namespace {

using builders::Bytes;

void put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v >> 8);
  b[at + 1] = uint8_t(v);
}
void put32(Bytes& b, size_t at, uint32_t v) {
  for (size_t k = 0; k < 4; ++k) b[at + k] = uint8_t(v >> (24 - 8 * k));
}

constexpr int32_t kFloorRow = 44;

// The enemy data: the walker's image set, the boss in slot 1, the sleepers in slots 4 and 5.
Bytes boss_enemies() {
  namespace ed = enemy_definition;
  Bytes b(32 + 20 * ed::size, 0);
  put32(b, 0, kWalkerSet);
  put32(b, 4, 0xFFFFFFFFu);
  // The boss: an awake stand of combat kind D that never lunges (its box a point far over its
  // head) and is removed, with the flash, by one touch of the sword; it does not come back.
  size_t d = 32;
  builders::enemy_head(b, d, 8, kWalkerSet, kBossX, kFloorRow);
  b[d + ed::type_7_8::macro_number.offset] = 1;
  b[d + ed::sleep_mode.offset] = 3;
  b[d + ed::combat_kind.offset] = 4;
  b[d + ed::combat_box_mode.offset] = 1;
  const int16_t box[4] = {0, -50, 0, -50};
  for (uint32_t k = 0; k < 4; ++k) put16(b, d + ed::combat_box + 2 * k, uint16_t(box[k]));
  put16(b, d + ed::kind_d::hit_points.offset, 0);
  put16(b, d + ed::kind_d::lunge_macro.offset, 1);
  // The sleepers: stands of no combat of their own, asleep for longer than any run.
  for (uint32_t k = 0; k < 2; ++k) {
    d = 32 + (kFirstSleeperSlot - 1 + k) * ed::size;
    builders::enemy_head(b, d, 8, kWalkerSet, kSleeperX[k], kFloorRow);
    b[d + ed::type_7_8::macro_number.offset] = 1;
    b[d + ed::sleep_mode.offset] = 0;
    put16(b, d + ed::sleep_timer.offset, 30000);
    b[d + ed::combat_kind.offset] = 7;
  }
  return b;
}

// The environment: the room's two projectiles, the other records empty.
Bytes boss_environment() {
  namespace env = environment_projectile_record;
  Bytes b(env::count * env::size, 0);
  for (size_t r = 0; r < std::size(kBossShots); ++r) {
    const RoomShot& s = kBossShots[r];
    const uint32_t longs[11] = {s.type,     uint32_t(s.x), uint32_t(s.y), uint32_t(s.speed_x), uint32_t(s.speed_y), 0,
                                s.launches, s.delay,       s.period,      s.flight,            s.damage_less_one};
    for (uint32_t i = 0; i < 11; ++i) put32(b, r * env::size + env::argument(i).offset, longs[i]);
  }
  return b;
}

// The map: the floor of the other rooms, the exit's block in it left of the entry with its
// code above.
std::vector<std::string> boss_map() {
  std::vector<std::string> rows;
  for (int32_t y = 0; y < 60; ++y) rows.push_back(std::string(96, y < kFloorRow ? '.' : y == kFloorRow ? '-' : '#'));
  rows[size_t(kFloorRow)][size_t(kBossExit.x)] = 'E';
  rows[size_t(kFloorRow - 1)][size_t(kBossExit.x)] = 'O';
  return rows;
}

// The playfield's record from sector 201 + 192 × room, laid out as every room's: phase 1 to its
// trigger sector, then the image set and its masks to the end of the first record, the area's
// data in the second.
void script_boss_room(FileScript& world) {
  uint32_t s =
      builders::room_phase_1(world, kBossRoom, boss_enemies(), boss_environment(), map_bytes(boss_map()));
  s = builders::walker_images(world, s);
  s = builders::data_sectors(world, s, 2, projectile_area_table());
  s = builders::data_sectors(world, s, 3, builders::area_blocks());
  s = builders::data_sectors(world, s, 4, builders::tool_imagery());
  world.sector(s).video(4).end_of_record().fill(kPictureColour);
}

// A scene's slot: kSceneFrames frames of seven data sectors, each with its sound sector, the
// last of which ends the record.
void script_scene(FileScript& anim, uint32_t slot, uint8_t seed) {
  const uint32_t first = (slot - 1) * 1500;
  for (uint32_t f = 0; f < kSceneFrames; ++f) {
    const uint32_t at = first + f * 8;
    for (uint32_t k = 0; k < 7; ++k) anim.sector(at + k).data(1).fill(uint8_t(seed + f));
    anim.sector(at + 7).audio(0).coding(0x05).pattern(0x10);
  }
  anim.sector(first + kSceneFrames * 8 - 1).end_of_record();
}

}  // namespace

void script_boss_place(FileScript& world, FileScript& anim, FileScript& music) {
  script_boss_room(world);
  script_scene(anim, kBossScene, 0x48);
  script_scene(anim, kWakeScene, 0x58);
  builders::room_track(music, kBossRoom);
}

void boss_place_module_data() {
  builders::place_on_map(kBossPlace, kBossPlace.number);
  pf_width_table.at(kBossRoom).set(1);
  pf_height_table.at(kBossRoom).set(1);
  exit_base.at(kBossRoom).set(kBossExitBase);
  const Record r = place_table.at(place_record::first_exit + kBossExitBase + kBossExit.code);
  r.set(place_record::room, kBossExit.to_room);
  r.set(place_record::hero_x, uint32_t(kHeroX));
  r.set(place_record::hero_y, uint32_t(kHeroY));
  // A dark place: its number + 1 in the table (entry 0 is dark_first_place's).
  dark_room_table.at(1).set(kBossRoom + 1);
  // The shots' types pass through walls; each list one image (the area's first picture) and
  // the end mark, at its place among the lists (type 9's 62 bytes in, each next type's 2 before).
  for (const RoomShot& s : kBossShots) {
    const uint32_t at = projectile_image_lists.address(62 - 2 * (s.type - 9));
    write8(at, 0);
    write8(at + 1, projectile_type::list_end);
  }
}

}  // namespace kit::game_disc
