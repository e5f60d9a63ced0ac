// The scenario disc's tool that opens an area of the world map (with Additions::area_tool):
// room 1 holds it beside the hero's entry, where the sword reaches it at once; the area it
// opens has a hotspot, closed until then, that leads to a place of its own.
//
//   whole_game::additions.area_tool = true;
//   whole_game::player.goal = kit::game_disc::kPlaces[1];       // the tool's room
//   ... then kit::game_disc::kOpenedPlace, the new hotspot's place
#pragma once
#include <cstdint>

#include "game/testkit/game_disc.h"

namespace kit::game_disc {

// The permanent tool: its id (one of those that open an area; the module's case of it opens the
// area and leaves the playfield), the area it opens, its kind and where it lies in room 1.
struct AreaTool {
  uint32_t id, area, kind;
  int32_t x, y;
};
inline constexpr AreaTool kAreaTool = {19, 14, 2, kHeroX + 6, 36};
// The area's hotspot (record kAreaTool.area, 16 x 16 around this centre, its label above it):
// far from the new game's map view, so that the map scrolls to show it; its place's record
// leads to room 0, the hero entering at kOpenedEntryX. (On the default disc hotspot 14 leads to
// the shop; with area_tool it is the closed area's instead.)
inline constexpr Place kOpenedPlace = {14, 0, 450, 290};
inline constexpr int32_t kOpenedEntryX = kHeroX - 10;

// For build(): the tool in room 1's place, the module's case for its id, and the closed area's
// hotspot and place.
void area_tool_module_data();

}  // namespace kit::game_disc
