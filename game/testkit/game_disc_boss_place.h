// The scenario disc's boss place (Additions::boss_place): room 45, the dark place whose play
// opens with its boss scene and puts the hero's lantern out. The map's hotspot kBossPlace leads
// there; the room is one screen with the floor of the other rooms.
//
//   whole_game::additions.boss_place = true;
//   whole_game::player.goal = kit::game_disc::kBossPlace;
//
// In the room: the boss in slot 1, a stand right in front of the entry that one touch of the
// sword removes with the flash (its removal, with slots 2 to 4 empty, asks for the waking scene);
// slots 4 and 5 asleep far to the right, for the scene to wake; an exit a few blocks left of the
// entry that leads back into the room; and two projectiles of the room's own, one flying slowly
// across the top from the start, one waiting for its launch longer than any run.
#pragma once
#include <cstdint>

#include "game/testkit/disc_script.h"
#include "game/testkit/game_disc.h"

namespace kit::game_disc {

inline constexpr Place kBossPlace = {12, 45, 160, 70};
inline constexpr uint32_t kBossRoom = kBossPlace.room;
// The scenes of the animation file the place plays: the boss's at its opening, and the one the
// boss's removal asks for.
inline constexpr uint32_t kBossScene = 25, kWakeScene = 29;
inline constexpr uint32_t kSceneFrames = 2;
inline constexpr int32_t kBossX = kHeroX + 4;
inline constexpr int32_t kSleeperX[2] = {80, 86};
inline constexpr uint32_t kFirstSleeperSlot = 4;
// The exit (code 1, 79 above its block) leads through place record 15 + kBossExitBase + 1 back
// into the room, the hero at the entry.
inline constexpr Exit kBossExit = {kHeroX - 8, 1, kBossRoom};
inline constexpr uint32_t kBossExitBase = 100;
// The room's projectiles (environment records 0 and 1): type, launch point, speeds, launches
// (0 endless), delay, launch period, flight time, damage less one.
struct RoomShot {
  uint32_t type;
  int32_t x, y, speed_x, speed_y;
  uint32_t launches, delay, period, flight, damage_less_one;
};
inline constexpr RoomShot kBossShots[2] = {{9, 80, 8, -2, 0, 0, 0, 0, 0, 0}, {10, 20, 4, 2, 0, 0, 250, 0, 0, 0}};

// For build(): the room's playfield record, its track and the two scenes; its module data (the
// place on the map, its size, its exit, the dark-room entry, the image lists of its shots' types).
void script_boss_place(FileScript& world, FileScript& anim, FileScript& music);
void boss_place_module_data();

}  // namespace kit::game_disc
