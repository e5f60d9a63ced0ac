// The scenario disc's shop (game_disc_shop.h).
#include "game/testkit/game_disc_shop.h"

#include "game/testkit/game_disc_scroll_rooms.h"
#include "game/testkit/game_disc_projectiles.h"
#include "game/testkit/kit.h"

namespace kit::game_disc {

namespace {

using builders::Bytes;

void put16(Bytes& b, size_t at, uint16_t v) {
  if (b.size() < at + 2) b.resize(at + 2, 0);
  b[at] = uint8_t(v >> 8);
  b[at + 1] = uint8_t(v);
}
void put32(Bytes& b, size_t at, uint32_t v) {
  put16(b, at, uint16_t(v >> 16));
  put16(b, at + 2, uint16_t(v));
}

// The shop's tool imagery: the goods' pictures by their kinds, every other picture an RTS.
Bytes shop_tool_imagery() {
  Bytes b(loaded_block::data, 0);
  put16(b, b.size(), 0x4E75);
  for (const Good* g : {&kShopBombs, &kShopOil, &kShopRopes}) {
    put32(b, loaded_block::entry_offset(g->kind).offset, uint32_t(b.size() - loaded_block::data));
    // A box of its colour inside the tool's 16 x 16 area.
    const Bytes picture =
        builders::box_picture(g->colour, kGoodBoxInset, kGoodBoxInset, kGoodBoxSize, kGoodBoxSize);
    b.insert(b.end(), picture.begin(), picture.end());
  }
  return b;
}

// No enemies: the walker's image set in the list (every room loads one), every definition empty.
Bytes no_enemies() {
  Bytes b(32 + 20 * enemy_definition::size, 0);
  put32(b, 0, kWalkerSet);
  put32(b, 4, 0xFFFFFFFFu);
  return b;
}

Bytes collision_map() { return map_bytes(shop_map()); }

}  // namespace

std::vector<std::string> shop_map() {
  std::vector<std::string> rows;
  for (int32_t y = 0; y < 60; ++y) rows.push_back(std::string(96, y < kShopFloor ? '.' : y == kShopFloor ? '-' : '#'));
  for (int32_t y = kShopColumn.top; y <= kShopFloor; ++y) rows[size_t(y)][size_t(kShopColumn.x)] = 'H';
  for (int32_t x = kShopColumn.x + 1; x < 96; ++x) rows[size_t(kShopColumn.top)][size_t(x)] = '-';
  return rows;
}

// The room's playfield record from sector 201 + 192 × 18, as every one-screen room's: phase 1
// (the enemies, the environment, the colour cycles, the collision map, the picture, the
// palette) ended by a trigger sector; the image set and its masks to the first record's end;
// the area's data in the second. Its music: track 18, as every room's track lies.
void script_shop(FileScript& world, FileScript& music) {
  uint32_t s =
      builders::room_phase_1(world, kShopPlace.room, no_enemies(), Bytes(14 * 4, 0), collision_map());
  s = builders::walker_images(world, s);
  s = builders::data_sectors(world, s, 2, projectile_area_table());
  s = builders::data_sectors(world, s, 3, builders::area_blocks());
  s = builders::data_sectors(world, s, 4, shop_tool_imagery());
  world.sector(s).video(4).end_of_record().fill(kPictureColour);
  builders::room_track(music, kShopPlace.room);
}

void shop_module_data(const Additions& with) {
  builders::place_on_map(kShopPlace, kShopHotspot);
  pf_width_table.at(kShopPlace.room).set(1);
  pf_height_table.at(kShopPlace.room).set(1);
  // The purchases by the good's kind (6 bombs, 7 oil, 8 ropes), sprite_hits_tool's cases.
  put_switch_table(0x11B506, 0x11B504, {0x11B50C, 0x11B540, 0x11B526});
  if (with.shopping) {
    initial_quantities.at(21).set(kShoppingRubies);
    initial_quantities.at(22).set(kShoppingOil);
  }
}

}  // namespace kit::game_disc
