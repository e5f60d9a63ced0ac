// The water of life: the canteen, when the hero carries one, is full again (an empty one in
// use becomes the full one), and the hero's life is full whether or not he carries it.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint32_t kFullCanteen = 11, kEmptyCanteen = 12;  // items
}  // namespace

// get_water_of_life(): D0 the result, 0.
ROUTINE(get_water_of_life, 0x106F9E, 0x106FDA) {
  BEGIN(get_water_of_life)
    COUNT(2);
    if (item_quantities.at(kEmptyCanteen).get() == 0) GOTO(0x106FC8);
    // The empty canteen keeps its count.
    COUNT(3);
    item_quantities.at(kFullCanteen).set(1);
    if (selected_item.get() != kEmptyCanteen) GOTO(0x106FC8);
    COUNT(1);
    selected_item.set(kFullCanteen);
  LABEL(0x106FC8)
    COUNT(3);
    damage_counters.at(0).set(0);
    set_d0(0);
    RTS();
  END
}
REGISTER_ROUTINE(get_water_of_life, 0x106FC8);
