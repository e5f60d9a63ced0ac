// Plane B's picture is placed line by line by load-display-address instructions; these are
// the sizes of the tables that hold them, the instruction itself, and the argument lists of
// the two display-control calls that show a rewritten table.
#pragma once
#include <cstdint>

#include "game/common/steps.h"

namespace line_tables {
inline constexpr uint32_t screen_lines = 240;      // display lines per field
inline constexpr uint32_t pf_entries = 720;        // room in line_starts_b: three screens high
inline constexpr uint32_t plane_a_line_bytes = 416;
inline constexpr uint32_t plane_a_page_offset = 32;  // the first page after plane A's header
inline constexpr uint32_t world_line_bytes = 704;  // the world map picture's line length

// Load display start address: opcode 0x40 over a 24-bit address.
constexpr uint32_t load_display_start(uint32_t address) { return 0x40000000u | (address & 0xFFFFFFu); }

// The arguments of dc_write_lct_block(video_path, lct, 0, 0, 240, 1, buffer): column 0 of
// lines 0-239; 28 bytes.
inline void push_lct_block(uint32_t lct, uint32_t buffer) {
  push_long(buffer);
  push_long(1);
  push_long(screen_lines);
  push_long(0);
  push_long(0);
  push_long(lct);
  push_long(video_path.get());
}
// The arguments of dc_lct_to_lct(video_path, head, 2, lct, 0): the head table's line 2 goes
// on into line 0 of lct; 20 bytes.
inline void push_head_join(uint32_t head, uint32_t lct) {
  push_long(0);
  push_long(lct);
  push_long(2);
  push_long(head);
  push_long(video_path.get());
}
}  // namespace line_tables
