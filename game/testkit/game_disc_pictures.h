// The scenario disc's menu graphics (game_disc.h): the item icons and the frame tiles, each a
// 72 x 56 run-length image of the coding draw_icon_block reads, and the font. Drawing does not
// clip, so every image is transparent but for a small mark near its top-left corner, which
// stays inside the buffer wherever the subscreen and the menu put it.
//
//   const std::vector<uint8_t> g = kit::game_disc::menu_graphics();   // initial data, channel 2
//   kit::game_disc::tile_mark(4)   // where the bottom edge's pixels lie in its frame
#pragma once
#include <cstdint>
#include <vector>

namespace kit::game_disc {

// The marks' colours: the frame tiles' (the menu's and the subscreen's frame pieces), the
// icons' (the items, the sword and the shield).
inline constexpr uint8_t kTileColour = 0x1A, kIconColour = 0x1C;

// A mark: the box of pixels an image covers, in its 72 x 56 frame, and its colour.
struct Mark {
  uint32_t left, top, width, height;
  uint8_t colour;
};
// Item icon i (item_icon_table's entries): a box of kIconColour inside the 23 x 23 pixels a
// slot of the tool list shows, one pixel wider with every icon number.
Mark icon_mark(uint32_t icon);
// Frame tile t (edge_tile_table's entries): the edges a bar along the cell's top or left side
// as long as the step between two cells, so that the pieces join; the corners a small square;
// the sword and shield pictures (14-18) an icon's box; the rest a single pixel.
Mark tile_mark(uint32_t tile);

// The menu graphics the initial load puts at initial_data_area: the two icon blocks, the font,
// and the save area after them.
std::vector<uint8_t> menu_graphics();

}  // namespace kit::game_disc
