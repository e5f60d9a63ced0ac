// Dark places: on entering a place, whether it is dark, and in a dark place how much of the
// lantern's light the lamp items the hero carries leave.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint32_t kDarkPlaces = 15;  // entries of dark_room_table: place number + 1
constexpr int32_t kShortLight = 32;   // light times up to this are never cut
constexpr uint32_t kCutMask = 63;
}  // namespace

// set_dark_room(): D0 the table entry, then the light limit.
ROUTINE(set_dark_room, 0x102E8E, 0x102F38) {
  BEGIN(set_dark_room)
    COUNT(2);
    dark_room.set(0);
    cpu.d[0] = 0;
  LABEL(0x102E96)
    // Every entry is compared; a match does not end the loop.
    COUNT(5);
    if (dark_room_table.at(cpu.d[0]).get() == place_number.get() + 1) dark_room.set(1);
    cpu.d[0] += 1;
    if (cpu.d[0] < kDarkPlaces) BACK_EDGE(0x102E96);
    COUNT(2);
    if (dark_room.get() == 0) RTS();
    // Lamp item 1 or 2 keeps the light whole; with no lamp at all it goes out.
    COUNT(2);
    if (item_quantities.at(1).get() != 0) RTS();
    COUNT(2);
    if (item_quantities.at(2).get() != 0) RTS();
    COUNT(2);
    if (item_quantities.at(0).get() == 0) {
      COUNT(2);
      lantern_light_time.set(0);
      RTS();
    }
    COUNT(3);
    if (lantern_light_time.get() <= kShortLight) RTS();
    // Lamp item 0 alone: the light is cut to a random limit of 32 to 95 when it exceeds it.
    COUNT(1);
    CALL_ADDR(randomize_start, 0x102F14)
    COUNT(6);
    cpu.d[0] = kShortLight + (random_seed.get() & 0xFF & kCutMask);
    if (int32_t(cpu.d[0]) < lantern_light_time.get()) lantern_light_time.set(cpu.d[0]);
    RTS();
  END
}
REGISTER_ROUTINE(set_dark_room, 0x102E96, 0x102F14);
