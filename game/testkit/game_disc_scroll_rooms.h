// The scenario disc's rooms that scroll (game_disc.h builds them with the rest): place 2's
// room is two screens wide and one high, place 3's one screen wide and two high. Each picture
// is the plain picture colour with markers that show where the window stands: the wide one a
// marker column in two places along its top lines, the tall one marker rows down its height.
//
//   whole_game::player.goal = kit::game_disc::kWidePlace;   // the map's hotspot, then the room
//
// The map's hotspots of the two places lie left of and below the cursor's new-game position,
// off the ways to places 0 and 1.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/testkit/disc_script.h"
#include "game/testkit/game_disc.h"
#include "game/testkit/game_disc_builders.h"

namespace kit::game_disc {

inline constexpr Place kWidePlace = {2, 2, 100, 150};
inline constexpr Place kTallPlace = {3, 3, 60, 150};

// A room of the two: its size in screens (the module's size tables hold them by place number)
// and its map, rows of the test world's legend, width × 96 blocks by height × 60 rows.
struct ScrollRoom {
  Place place;
  int32_t width, height;
  std::vector<std::string> map;
};
const ScrollRoom& wide_room();
const ScrollRoom& tall_room();

// The wide room: the floor the hero walks on from the place's entry; a ledge over the far half
// of the room where a walker paces (a silent target, awake), unseen until the window has moved.
inline constexpr int32_t kWideFloor = 44;
struct Pace {
  int32_t left, right, row;  // the walker's turns and the floor it walks on
};
inline constexpr Pace kWideWalker = {136, 150, 24};
// A permanent tool (kind 0) lying on the ledge, beyond the first screen.
struct LyingTool {
  uint32_t id;
  int32_t x, y;
};
inline constexpr LyingTool kWideTool = {41, 156, kWideWalker.row};
// Its marker column: pixels kMarkerColumns of kMarkerLines lines from kMarkerTop (between the
// walker's ledge and the hero's head) in kMarkerColour,
// one of them in view wherever the window stands, at another place on the screen at each edge.
inline constexpr int32_t kMarkerColumns[2] = {300, 500};
inline constexpr int32_t kMarkerTop = 100, kMarkerLines = 16;
inline constexpr uint8_t kMarkerColour = 0x06;

// The tall room: the hero enters over an empty shaft and falls to the floor far below; a column
// beside the landing climbs to a higher floor on the right; a walker paces on the floor right
// of the column.
inline constexpr int32_t kTallFloor = 110;
inline constexpr Column kTallColumn = {50, 30};
inline constexpr Pace kTallWalker = {76, 88, kTallFloor};
// A permanent tool lying on the floor below, beyond the first screen's rows.
inline constexpr LyingTool kTallTool = {42, 70, kTallFloor};
// Its marker rows: picture line kMarkerRows[k] in colour kMarkerColour + k.
inline constexpr int32_t kMarkerRows[4] = {100, 200, 300, 400};

// The picture as the room's video sectors carry it: pf_line_bytes bytes a line, one a pixel.
std::vector<uint8_t> scroll_picture(const ScrollRoom& room);
// The room's collision map: width × 96 block codes a row.
std::vector<uint8_t> scroll_map(const ScrollRoom& room);

// For build(): the two rooms' playfield records and their music, and their module data (the
// places, their hotspots and the size tables).
void script_scroll_rooms(FileScript& world, FileScript& music);
void scroll_rooms_module_data();

}  // namespace kit::game_disc
