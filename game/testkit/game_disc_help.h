// The scenario disc's help demonstration and market demo (game_disc.h builds them with
// Additions::help_and_demo): the module's help script with the stop mark below it, its list of
// voice-overs and the demo's recorded input; the help's opening scene in the animation file and
// the voice-overs in the world data.
//
//   whole_game::additions.help_and_demo = true;
//   whole_game::player.menu_plan = {{{0, kit::game_disc::kHelpOption}}};
//
// The script walks the map's pointer from the help's start position to place 0's hotspot and
// presses there; in the place it drives the hero a few steps left of the entry (away from the
// heart container and the door) and back. The demo's input takes the title menu down to the
// help option and chooses it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/testkit/disc_script.h"
#include "game/testkit/game_disc.h"

namespace kit::game_disc {

// The main page's help option.
inline constexpr uint32_t kHelpOption = 5;

// The help script, from help_input_stream. The first byte is passed over once the pointer has
// brought the map to the start position; then the map's part: moves (a count and a direction
// byte: bit 3 up, 2 down, 1 left, 0 right, the buttons in bits 5 to 7), a voice-over step and
// the press on place 0's hotspot; then the place's part: stream bytes (direction code and
// buttons) with their counts, the scripted actions (0x83 the sword, 0x84 about turn) and the end.
inline constexpr uint8_t kHelpScript[] = {
    0x00,                    // passed over
    45,   0x01,              // right (the first pass down)
    5,    0x04,              // down
    0x80,                    // the next voice-over
    8,    0x00,              // still
    0,    0x20,              // button 1
    0x83,                    // the sword, unhurt
    6,    0x06,              // left
    0x84,                    // about turn
    4,    0x00,              // still
    3,    0x02,              // right
    0xFF,                    // the end
};
inline constexpr size_t kHelpMapPart = 10;  // the bytes before the place's part
inline constexpr Place kHelpPlace = kPlaces[0];
// Where the map stands when the script's first byte is passed over (cursor plus scroll).
inline constexpr int32_t kHelpStartX = 100, kHelpStartY = 80;
// The world-map cursor of a game that has not been to the menu yet (the module's initial saved
// cursor, as a new game sets it).
inline constexpr int32_t kFirstCursorX = 128, kFirstCursorY = 60;

// The voice-overs of the help, in the order played: each kVoiceSectors audio sectors of its
// channel (n mod 16) in the world data, sixteen sectors apart, the last ending its record.
inline constexpr uint8_t kHelpVoices[] = {16, 17};
inline constexpr uint32_t kVoiceSectors = 3;

// The help's opening scene, slot 50: one frame of seven data sectors and its sound.
inline constexpr uint32_t kHelpOpeningScene = 50;

// The demo's recorded input, one byte a check_stick: two still passes, then five times down (a
// pass's byte, then the one the menu's pause between moves takes), then button 1 on the help
// option; the rest of the stream still.
inline constexpr uint8_t kDemoInput[] = {0x00, 0x00, 0x04, 0x00, 0x04, 0x00, 0x04, 0x00,
                                         0x04, 0x00, 0x04, 0x00, 0x20};

// For build(): the scene and the voice-overs; the module's data.
void script_help(FileScript& world, FileScript& anim);
void help_module_data();

}  // namespace kit::game_disc
