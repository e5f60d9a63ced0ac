// The world map on plane B: the window over the 704 x 440 map picture is a table of 240
// load-display-address words built in move_map's frame, written into the hidden one of
// plane B's two line control tables, which the head table then shows.
#include "game/common/steps.h"
#include "game/game_routines.h"
#include "game/playfield/line_tables.h"

using namespace line_tables;

namespace {
constexpr int32_t kWindowTable = -960;  // move_map's frame: 240 longs
}  // namespace

// init_map(): no registers.
ROUTINE(init_map, 0x113E0C, 0x113E2A) {
  BEGIN(init_map)
    COUNT(2);
    world_lct_select.set(1);  // the map always comes up in lct_b0
    CALL(move_map, 0x113E18)
    COUNT(1);
    RTS();
  END
}
REGISTER_ROUTINE(init_map, 0x113E18);

// move_map(): D7 lines left, D6 the instruction, A3 the entry; the window table in the frame.
ROUTINE(move_map, 0x113E2A, 0x113E9E) {
  BEGIN(move_map)
    COUNT(5);
    link(6, kWindowTable);
    movem_push(kD6D7A3);
    cpu.d[0] = world_scroll_y.get();
    cpu.d[1] = world_line_bytes;
    CALL_ADDR(mul32_start, 0x113E44)
    COUNT(6);
    cpu.d[6] = load_display_start(plane_b_buffer.get()) + cpu.d[0] + world_scroll_x.get();
    cpu.a[3] = frame_address(kWindowTable);
    cpu.d[7] = screen_lines;
  LABEL(0x113E5A)
    COUNT(5);
    write32(cpu.a[3], cpu.d[6]);
    cpu.a[3] += 4;
    cpu.d[6] += world_line_bytes;
    cpu.d[7] -= 1;
    if (cpu.d[7] != 0) BACK_EDGE(0x113E5A);
    // The flip starts right after a display line signal; this also paces the map loop.
    COUNT(1);
    CALL_ADDR(wait_for_line_event_start, 0x113E6E)
    COUNT(2);
    push_long(frame_address(kWindowTable));
    CALL(flip_world_lcts, 0x113E78)
    COUNT(4);
    cpu.a[7] += 4;
    movem_pop(kD6D7A3);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(move_map, 0x113E44, 0x113E5A, 0x113E6E, 0x113E78);

// flip_world_lcts(table): D7 the table written.
ROUTINE(flip_world_lcts, 0x113E9E, 0x113F46) {
  BEGIN(flip_world_lcts)
    COUNT(12);
    movem_push(kD7);
    cpu.d[7] = world_lct_select.get() == 1 ? lct_b0.get() : lct_b1.get();
    push_lct_block(cpu.d[7], movem_arg(0, kD7));
    CALL_ADDR(dc_write_lct_block_start, 0x113EF0)
    COUNT(7);
    cpu.a[7] += 28;
    push_head_join(lct_b_4.get(), cpu.d[7]);
    CALL_ADDR(dc_lct_to_lct_start, 0x113F20)
    COUNT(6);
    cpu.a[7] += 20;
    world_lct_select.set(1 - world_lct_select.get());
    set_d0(world_lct_select.get());
    movem_pop(kD7);
    RTS();
  END
}
REGISTER_ROUTINE(flip_world_lcts, 0x113EF0, 0x113F20);
