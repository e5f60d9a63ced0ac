// The scenario disc's shop (game_disc.h builds it with the rest): place 18 on the world map, its
// one-screen room with the three goods where the shop's stock routines put them, their pictures
// and the module's case of each good's purchase.
//
//   whole_game::player.goal = kit::game_disc::kShopPlace;   // the map's hotspot, then the shop
//
// The room: the hero enters over the lower floor, where the bombs lie left of the entry; a
// column right of the entry climbs to a higher floor that runs to the room's right edge, under
// the oil and the ropes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/testkit/disc_script.h"
#include "game/testkit/game_disc.h"

namespace kit::game_disc {

// The shop's hotspot (the map's last), below and right of the cursor's new-game position, off
// the ways to the other places; the place record it chooses leads to the shop's room (18).
inline constexpr Place kShopPlace = {18, 18, 250, 130};
inline constexpr uint32_t kShopHotspot = 14;

// The room (96 x 60 blocks): the lower floor, and the column from it up to the higher floor,
// which runs right of the column's top to the room's right edge.
inline constexpr int32_t kShopFloor = 44;
inline constexpr Column kShopColumn = {32, 20};
std::vector<std::string> shop_map();

// The goods as the stock routines place them (playfield blocks), and the colour of the box each
// one's picture puts in the middle of its 16 x 16 area: kind 6 the bombs, 7 the oil, 8 the ropes.
struct Good {
  uint32_t kind, placeholder, item, price;
  int32_t x, y;
  uint8_t colour;
};
inline constexpr Good kShopBombs = {6, 25, 7, 20, 22, 41, 0x12};
inline constexpr Good kShopOil = {7, 27, 22, 5, 42, 14, 0x13};
inline constexpr Good kShopRopes = {8, 26, 8, 10, 57, 14, 0x14};
inline constexpr uint32_t kGoodBoxInset = 2, kGoodBoxSize = 12;

// With Additions::shopping, a new game starts with these rubies and this much oil (a purse for
// the three goods, and oil one purchase short of its maximum); the other counts as ever.
inline constexpr uint32_t kShoppingRubies = 40, kShoppingOil = 97;

// For build(): the room's playfield record and its music; its module data (the hotspot, the
// place record, the room's size, the case table of the purchases, the purse).
void script_shop(FileScript& world, FileScript& music);
void shop_module_data(const Additions& with);

}  // namespace kit::game_disc
