// The scenario disc's projectiles: what every room and the module give them (the projectile
// images' mask records in each room's area, the overlap masks of their lines, the image lists),
// and two additions (game_disc.h builds them when asked):
//   - bread_ground: a strip of ground in room 0, one row over the floor, right of the entry, for
//     the thrown loaf to come down on;
//   - shield_room: place 8 on the map, whose room holds a shooter that fires level at the
//     hero, and the hero's masks carry the shield in front of its body, so that a shot that
//     meets the shield comes back.
//
//   whole_game::additions.shield_room = true;
//   whole_game::player.goal = kit::game_disc::kShieldPlace;
#pragma once
#include <cstdint>
#include <vector>

#include "game/testkit/disc_script.h"
#include "game/testkit/game_disc.h"

namespace kit::game_disc {

// ---- the projectile images' masks and lists (every room) -------------------------------------------

// Every picture of the area's first block (a 4 x 4 box at pixels 14-17 of its 32 x 32 area) is
// a one-row weapon line over the cells the box covers: its point (row, column) and length. The
// projectile's own body and second masks are empty.
inline constexpr uint32_t kShotRow = 3, kShotColumn = 3, kShotLength = 2;
// The area table as the load takes it: the 24 image_mask_records of the block's pictures, then
// the rest of the record's sector.
std::vector<uint8_t> projectile_area_table();
// The module's two tables whose AND is the overlap mask of a line's columns: edge_masks_left[a]
// holds bits 0 to a, edge_masks_right[b] bits b to 15.
void overlap_masks();
// The image lists of the module's initial data: the types of the hero's shots, the thrown
// things (the bread, type 6, among them), the thrown bomb and the hit and miss effects show
// kAreaShotImage (the area's first picture, its box) in both lists. The shooters' types get
// theirs from each playfield's set-up; the boss place's shots from its module data.
inline constexpr uint32_t kAreaShotImage = 0;
inline constexpr uint32_t kAreaShotTypes[] = {0, 5, 6, 7, 25, 26, 28};
void initial_image_lists();

// ---- bread on the ground of room 0 ------------------------------------------------------------

// The blocks the bread lands on: code 94, on which thrown things come to rest, from left to
// right on the row over the floor.
struct Ground {
  int32_t left, right, row;
  uint8_t code;
};
inline constexpr Ground kBreadGround = {50, 80, 43, 94};
// The ground's blocks in a room's collision map (room 0 with bread_ground).
void add_bread_ground(const Room& room, const Additions& with, std::vector<uint8_t>& map);

// ---- place 8 and the shield --------------------------------------------------------------------

// The place the shield sends shots back in, its hotspot below and right of place 0's, and its
// room: the floor of room 0 and, in slot 1, a shooter (combat kind 2) that stands
// kShieldShooterX blocks in from the left, facing left, and fires bursts of one shot at a hero
// in its box: level, one column a frame, from kShieldShooterMuzzle rows below its top (the
// shot's line kShooterShotRow rows further down), harming by kShieldShotDamage. Its shots show
// the walker set's shot image (game_disc.h). It has hit points enough to outlast the run. Its
// animations are the still frame of the macro block that more_enemies gives (the room gives it
// too).
inline constexpr Place kShieldPlace = {8, 8, 250, 180};
inline constexpr int32_t kShieldShooterX = kHeroX + 30;
inline constexpr int32_t kShieldShooterMuzzle = 7, kShieldShotSpeed = 8;
inline constexpr uint32_t kShieldShotDamage = 1, kShieldShooterHitPoints = 20;
// The hero's shield in the second mask of every image: these mask columns, over the rows of
// its body (5 to 13); the body's columns are 5 to 10, so the shield stands in front of it while
// the hero faces right (the masks are mirrored while it faces left).
inline constexpr uint32_t kShieldFirstColumn = 11, kShieldLastColumn = 12;
void add_shield(std::vector<uint8_t>& hero_masks);
// Room 8's playfield record and its music, and the module data: the place, its hotspot and the
// size tables.
void script_shield_room(FileScript& world, FileScript& music);
void shield_room_module_data();

}  // namespace kit::game_disc
