// Room 1's way to its exit, as the playfield scenario of whole_game_test.cpp plays it (the
// walker, the ledge, the column, the bombed block, the subscreen, the exit), for the scenarios
// that go on from there.
#pragma once
#include <functional>

#include "game/testkit/kit.h"

namespace whole_game {

// The run from game_main with the player on room 1's way: it ends at the call of load_playfield
// numbered `end_load` (2: the load of the room the exit leads to); `more` adds to the run's plan
// (spies, or the player's hand where the way ends).
kit::Outcome room_1_to_its_exit(int end_load, const std::function<void()>& more);

}  // namespace whole_game
