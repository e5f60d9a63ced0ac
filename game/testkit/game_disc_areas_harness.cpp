// The scenario disc's tool that opens an area of the world map (game_disc_areas.h).
#include "game/testkit/game_disc_areas.h"

#include "game/testkit/game_disc_scroll_rooms.h"
#include "game/testkit/kit.h"

namespace kit::game_disc {

// The player walks to a hotspot and presses once its index shows as the current one, so the
// area's hotspot leads to the place of the same number.
static_assert(kOpenedPlace.number == kAreaTool.area);

void area_tool_module_data() {
  // The module's case for an area tool: a displacement from the dispatch base.
  constexpr uint32_t kSwitchBase = 0x10115C, kSwitchTable = 0x10115E, kOpensAnArea = 0x1011E2;
  const Record t = perm_tool_table.at(kAreaTool.id);
  t.set(perm_tool_entry::kind, kAreaTool.kind);
  t.set(perm_tool_entry::place, kPlaces[1].number);
  t.set(perm_tool_entry::x, uint32_t(kAreaTool.x));
  t.set(perm_tool_entry::y, uint32_t(kAreaTool.y));
  write16(kSwitchTable + 2 * kAreaTool.id, uint16_t(kOpensAnArea - kSwitchBase));
  // The area's hotspot and place, the area closed in a new game.
  builders::place_on_map(kOpenedPlace, kAreaTool.area);
  initial_area_states.at(kAreaTool.area).set(0);
  place_table.at(kOpenedPlace.number).set(place_record::hero_x, uint32_t(kOpenedEntryX));
}

}  // namespace kit::game_disc
