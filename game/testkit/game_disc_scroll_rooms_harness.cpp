// The scenario disc's rooms that scroll (game_disc_scroll_rooms.h).
#include "game/testkit/game_disc_scroll_rooms.h"

#include <algorithm>

#include "game/testkit/game_disc_projectiles.h"
#include "game/testkit/kit.h"
#include "game/testkit/slot_world.h"

namespace kit::game_disc {

namespace {

using builders::Bytes;

std::vector<std::string> open_room(int32_t width, int32_t height, int32_t floor_row) {
  std::vector<std::string> rows;
  for (int32_t y = 0; y < 60 * height; ++y)
    rows.push_back(std::string(size_t(96 * width), y < floor_row ? '.' : y == floor_row ? '-' : '#'));
  return rows;
}

ScrollRoom make_wide_room() {
  ScrollRoom r{kWidePlace, 2, 1, open_room(2, 1, kWideFloor)};
  for (int32_t x = kWideWalker.left - 8; x <= kWideWalker.right + 8; ++x) r.map[size_t(kWideWalker.row)][size_t(x)] = '-';
  return r;
}

ScrollRoom make_tall_room() {
  ScrollRoom r{kTallPlace, 1, 2, open_room(1, 2, kTallFloor)};
  for (int32_t y = kTallColumn.top; y <= kTallFloor; ++y) r.map[size_t(y)][size_t(kTallColumn.x)] = 'H';
  for (int32_t x = kTallColumn.x + 1; x < 96; ++x) r.map[size_t(kTallColumn.top)][size_t(x)] = '-';
  return r;
}

// Bytes split into video sectors of channel 4 from `first` on; a stretch of the picture colour
// alone is a filled sector, so that only the markers' sectors carry bytes.
uint32_t picture_sectors(FileScript& file, uint32_t first, const Bytes& picture, size_t from, size_t to) {
  constexpr size_t kVideoBytes = 2324;
  uint32_t s = first;
  for (size_t at = from; at < to; at += kVideoBytes, ++s) {
    const auto begin = picture.begin() + long(at), end = picture.begin() + long(std::min(picture.size(), at + kVideoBytes));
    const Bytes part(begin, end);
    if (std::all_of(begin, end, [](uint8_t b) { return b == kPictureColour; }) && part.size() == kVideoBytes)
      file.sector(s).video(4).fill(kPictureColour);
    else
      file.sector(s).video(4).bytes(part);
  }
  return s;
}

// The room's enemies: the walker's image set, and the walker in slot 1, awake, pacing its floor,
// a silent target that one touch of the sword removes.
Bytes enemies(const Pace& pace) {
  namespace ed = enemy_definition;
  Bytes b(32 + 20 * ed::size, 0);
  auto put32 = [&b](size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + size_t(k)] = uint8_t(v >> (24 - 8 * k));
  };
  put32(0, kWalkerSet);
  put32(4, 0xFFFFFFFFu);
  const size_t d = 32;
  builders::enemy_head(b, d, 1, kWalkerSet, (pace.left + pace.right) / 2, pace.row);
  auto put16 = [&b](size_t at, uint16_t v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
  };
  put16(d + ed::type_1_3::facing.offset, 6);
  put16(d + ed::type_1_3::left_turn_x.offset, uint16_t(pace.left));
  put16(d + ed::type_1_3::right_turn_x.offset, uint16_t(pace.right));
  b[d + ed::sleep_mode.offset] = 3;  // awake
  b[d + ed::drop_kind.offset] = 1;
  b[d + ed::combat_kind.offset] = 5;
  put16(d + ed::kind_e::hit_points.offset, 0);
  return b;
}

// A playfield's record from sector 201 + 192n, as the load takes it: phase 1 (the enemies, the
// environment, the colour cycles, the collision map, the palette) ended by a trigger sector;
// then, still in the first record, the image sets and their masks; the area data (its table,
// its blocks, the tool imagery) in the second record. The picture's video sectors run through
// both phases.
void script_room(FileScript& world, const ScrollRoom& room, const Pace& walker) {
  uint32_t s = 201 + 192 * room.place.room;
  s = builders::data_sectors(world, s, 0, enemies(walker));
  world.sector(s++).data(1).bytes(Bytes(14 * 4, 0));
  world.sector(s++).data(2).bytes(builders::colour_cycles());
  s = builders::data_sectors(world, s, 3, scroll_map(room));
  world.sector(s++).data(4).bytes(builders::palette_record(0x11)).trigger();
  const Bytes picture = scroll_picture(room);
  constexpr size_t kFirstPart = 4 * 2324;  // while the load re-arms its lists
  s = picture_sectors(world, s, picture, 0, kFirstPart);
  s = builders::data_sectors(world, s, 0, builders::walker_image_set());
  s = builders::data_sectors(world, s, 1, builders::walker_masks());
  s = picture_sectors(world, s, picture, kFirstPart, picture.size());
  world.sector(s - 1).end_of_record();
  s = builders::data_sectors(world, s, 2, projectile_area_table());
  s = builders::data_sectors(world, s, 3, builders::area_blocks());
  world.sector(s).data(4).bytes(builders::tool_imagery()).end_of_record();
}

}  // namespace

const ScrollRoom& wide_room() {
  static const ScrollRoom r = make_wide_room();
  return r;
}
const ScrollRoom& tall_room() {
  static const ScrollRoom r = make_tall_room();
  return r;
}

std::vector<uint8_t> scroll_picture(const ScrollRoom& room) {
  const size_t line = size_t(384 * room.width), lines = size_t(240 * room.height);
  Bytes p(line * lines, kPictureColour);
  if (room.width > 1)
    for (size_t y = size_t(kMarkerTop); y < size_t(kMarkerTop + kMarkerLines); ++y)
      for (int32_t x : kMarkerColumns) p[y * line + size_t(x)] = kMarkerColour;
  if (room.height > 1)
    for (size_t k = 0; k < std::size(kMarkerRows); ++k)
      std::fill_n(p.begin() + long(size_t(kMarkerRows[k]) * line), line, uint8_t(kMarkerColour + k));
  return p;
}

std::vector<uint8_t> scroll_map(const ScrollRoom& room) {
  std::vector<uint8_t> m;
  for (const std::string& row : room.map)
    for (char c : row) {
      uint8_t code = 0;
      for (const world::Glyph& g : world::legend())
        if (g.symbol == c) code = g.code;
      m.push_back(code);
    }
  return m;
}

void script_scroll_rooms(FileScript& world, FileScript& music) {
  script_room(world, wide_room(), kWideWalker);
  script_room(world, tall_room(), kTallWalker);
  for (const ScrollRoom* r : {&wide_room(), &tall_room()}) builders::room_track(music, r->place.room);
}

void scroll_rooms_module_data() {
  for (const ScrollRoom* room : {&wide_room(), &tall_room()}) {
    const Place& p = room->place;
    builders::place_on_map(p, p.number);
    const LyingTool& tool = room == &wide_room() ? kWideTool : kTallTool;
    const Record t = perm_tool_table.at(tool.id);
    t.set(perm_tool_entry::kind, 0);
    t.set(perm_tool_entry::place, p.number);
    t.set(perm_tool_entry::x, uint32_t(tool.x));
    t.set(perm_tool_entry::y, uint32_t(tool.y));
    pf_width_table.at(p.number).set(uint32_t(room->width));
    pf_height_table.at(p.number).set(uint32_t(room->height));
  }
}

}  // namespace kit::game_disc
