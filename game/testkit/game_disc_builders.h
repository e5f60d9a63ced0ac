// The builders of the scenario disc's rooms that the rooms of its additions share with those of
// the default disc (defined in game_disc_harness.cpp): a room's enemy head, the walker's image
// set and masks, a palette record, the area blocks and the tool imagery, data split into
// sectors, the first phase of a one-screen room's playfield record and its music track, and a
// place on the world map.
//
//   uint32_t s = builders::room_phase_1(world, room, enemies, environment, map);
//   s = builders::walker_images(world, s);   // the first record ends here
//   ... the area's data, the second record
#pragma once
#include <cstdint>
#include <vector>

#include "game/testkit/disc_script.h"
#include "game/testkit/game_disc.h"

namespace kit::game_disc::builders {

using Bytes = std::vector<uint8_t>;
void enemy_head(Bytes& b, size_t d, uint32_t type, uint32_t set, int32_t x, int32_t y);
Bytes walker_image_set();
Bytes walker_masks();
Bytes palette_record(uint8_t seed);
Bytes area_blocks();
Bytes tool_imagery();
uint32_t data_sectors(FileScript& file, uint32_t first, uint8_t channel, const Bytes& bytes);
// A picture routine of the image routines' contract, called as (x, y, page, line table), that
// puts a box of `colour` at `left` and `top` of its frame (at most 128 lines high).
Bytes box_picture(uint8_t colour, uint32_t left, uint32_t top, uint32_t width, uint32_t height);

// The colour cycles every room has: three cycles of six colours, from 1, 11 and 21.
Bytes colour_cycles();
// Phase 1 of a one-screen room's playfield record, from sector 201 + 192 × room: the enemies,
// the environment, the colour cycles, the collision map, the picture and the palette, ended by
// the trigger sector. Gives the sector after it.
uint32_t room_phase_1(FileScript& world, uint32_t room, const Bytes& enemies, const Bytes& environment,
                      const Bytes& map);
// The walker's image set and masks from sector s, to the first record's end; gives the sector
// after them.
uint32_t walker_images(FileScript& world, uint32_t s);
// A room's music: track n, channel n % 8 of the block of eight tracks n / 8, its sector k
// room_music_sector(n, k), one sector in eight, the last ending the record.
void room_track(FileScript& music, uint32_t room);

// A hotspot on the world map, with its label in the labels buffer's slot and its area open from
// the start, that gives the place p.number.
void hotspot_on_map(const Place& p, uint32_t hotspot);
// A place on the world map: its hotspot, and its place record with the hero at the entry.
void place_on_map(const Place& p, uint32_t hotspot);

}  // namespace kit::game_disc::builders
