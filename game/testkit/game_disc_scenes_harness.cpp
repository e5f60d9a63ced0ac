// The scenario disc's scenes (game_disc_scenes.h).
#include "game/testkit/game_disc_scenes.h"

#include <string>
#include <vector>

#include "game/testkit/game_disc_scroll_rooms.h"
#include "game/testkit/game_disc_projectiles.h"
#include "game/testkit/kit.h"

namespace kit::game_disc {

namespace {

using builders::Bytes;

constexpr uint32_t kSlotSectors = 1500;
constexpr uint32_t slot_start(uint32_t n) { return (n - 1) * kSlotSectors; }
// The spring's exit: exit 1 of place 45 takes place record first_exit + kSpringExitBase + 1.
constexpr uint32_t kSpringExitBase = 20, kSpringExit = 1;
constexpr uint8_t kExitBlock = 'E', kExitCode = 'O';

void put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v >> 8);
  b[at + 1] = uint8_t(v);
}
void put32(Bytes& b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + size_t(k)] = uint8_t(v >> (24 - 8 * k));
}

// A cut-scene's frames from `first`: seven data sectors of channel 1 a frame, a sound sector
// after each; the last one ends the record.
void script_scene(FileScript& anim, uint32_t n) {
  const uint32_t first = slot_start(n);
  const uint32_t frames = scene_frames(n);
  for (uint32_t f = 0; f < frames; ++f) {
    const uint32_t at = first + f * (kSceneFrameSectors + 1);
    for (uint32_t k = 0; k < kSceneFrameSectors; ++k) anim.sector(at + k).data(1).fill(scene_frame_fill(n, f));
    anim.sector(at + kSceneFrameSectors).audio(0).coding(0x05).pattern(kSceneSoundSeed);
  }
  anim.sector(first + frames * (kSceneFrameSectors + 1) - 1).end_of_record();
}

// Background sequence 1: its pictures (one record), then its animation, a record a frame.
void script_ending(FileScript& anim) {
  const uint32_t p = slot_start(kEndingPictureSlot);
  for (uint32_t k = 0; k < kEndingPictureSectors; ++k) anim.sector(p + k).data(1).fill(uint8_t(0x48 + k));
  anim.sector(p + kEndingPictureSectors - 1).end_of_record();
  const uint32_t a = slot_start(kEndingAnimationSlot);
  for (uint32_t f = 0; f < kEndingFrames; ++f) {
    const uint32_t at = a + f * (kSceneFrameSectors + 1);
    for (uint32_t k = 0; k < kSceneFrameSectors; ++k) anim.sector(at + k).data(1).fill(uint8_t(0x60 + f));
    anim.sector(at + kSceneFrameSectors).audio(0).coding(0x05).pattern(kSceneSoundSeed).end_of_record();
  }
}

// A scene room's map: room 0's floor, and on the spring's the exit block at the right end with
// exit 1's code above it.
std::vector<std::string> scene_room_map(uint32_t room) {
  std::vector<std::string> rows;
  for (int32_t y = 0; y < 60; ++y)
    rows.push_back(std::string(96, y < kSceneFloorRow ? '.' : y == kSceneFloorRow ? '-' : '#'));
  if (room == kSpringPlace.room) {
    rows[size_t(kSceneFloorRow)][size_t(kSpringExitX)] = char(kExitBlock);
    rows[size_t(kSceneFloorRow - 1)][size_t(kSpringExitX)] = char(kExitCode);
  }
  return rows;
}

// The room's walker in `slot`: awake, walking left from kSceneWalkerX towards the entry, a
// silent target that one touch of the sword removes, leaving nothing.
Bytes scene_enemies(uint32_t slot) {
  namespace ed = enemy_definition;
  Bytes b(32 + 20 * ed::size, 0);
  put32(b, 0, kWalkerSet);
  put32(b, 4, 0xFFFFFFFFu);
  const size_t d = 32 + (slot - 1) * ed::size;
  builders::enemy_head(b, d, 1, kWalkerSet, kSceneWalkerX, kSceneFloorRow);
  put16(b, d + ed::type_1_3::facing.offset, 6);
  put16(b, d + ed::type_1_3::left_turn_x.offset, uint16_t(kSceneWalkerX - 40));
  put16(b, d + ed::type_1_3::right_turn_x.offset, uint16_t(kSceneWalkerX + 8));
  b[d + ed::sleep_mode.offset] = 3;  // awake
  b[d + ed::combat_kind.offset] = 5;
  put16(b, d + ed::kind_e::hit_points.offset, 0);
  return b;
}

// A room's playfield record from sector 201 + 192n, laid out as every room's: phase 1 (the
// enemies, the environment, the colour cycles, the collision map, the picture, the palette)
// ended by a trigger sector; then the image sets and their masks to the end of the first record;
// the area's data in the second.
void script_scene_room(FileScript& world, uint32_t room, uint32_t slot) {
  uint32_t s = builders::room_phase_1(world, room, scene_enemies(slot), Bytes(14 * 4, 0),
                                      map_bytes(scene_room_map(room)));
  s = builders::walker_images(world, s);
  s = builders::data_sectors(world, s, 2, projectile_area_table());
  s = builders::data_sectors(world, s, 3, builders::area_blocks());
  world.sector(s).data(4).bytes(builders::tool_imagery()).end_of_record();
}


}  // namespace

void script_scenes(FileScript& world, FileScript& anim, FileScript& music) {
  for (uint32_t n = kFirstScene; n <= kLastScene; ++n) script_scene(anim, n);
  script_ending(anim);
  script_scene_room(world, kSpringPlace.room, kSpringSlot);
  script_scene_room(world, kLastRoom, kLastRoomSlot);
  for (uint32_t room : {kSpringPlace.room, kLastRoom}) builders::room_track(music, room);
}

void scenes_module_data() {
  builders::place_on_map(kSpringPlace, kSpringPlace.number);
  // Choices that are no place: their hotspots only.
  builders::hotspot_on_map(kSeriesChoice, kSeriesHotspot);
  builders::hotspot_on_map(kAllScenesChoice, kAllScenesHotspot);
  for (uint32_t room : {kSpringPlace.room, kLastRoom}) {
    pf_width_table.at(room).set(1);
    pf_height_table.at(room).set(1);
  }
  exit_base.at(kSpringPlace.room).set(kSpringExitBase);
  const Record r = place_table.at(place_record::first_exit + kSpringExitBase + kSpringExit);
  r.set(place_record::room, kLastRoom);
  r.set(place_record::hero_x, uint32_t(kHeroX));
  r.set(place_record::hero_y, uint32_t(kHeroY));
  r.set(place_record::scroll_x, 0);
  r.set(place_record::scroll_y, 0);
  for (uint32_t i = 0; i < kSeriesLength; ++i) animation_list.at(i).set(series_scene(i));
  // The ending's pictures by their sector in the slot: one per two sectors.
  for (uint32_t i = 0; i < background_offsets_1.count; ++i) background_offsets_1.at(i).set(i % 2);
}

}  // namespace kit::game_disc
