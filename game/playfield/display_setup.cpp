// The playfield's display: its size from the module's width and height tables, the start
// view in the playfield line table and plane B's first line control table, the picture's
// colours, and the way back to the playfield or the world map after other displays.
#include "game/common/steps.h"
#include "game/game_routines.h"
#include "game/playfield/line_tables.h"

using namespace line_tables;

namespace {
int32_t sl(uint32_t v) { return int32_t(v); }
// MULS.W then EXT.L: a table byte times a constant, kept to 16 bits.
uint32_t screens_times(MemView<1, true> screens, int32_t size) {
  return uint32_t(int32_t(int16_t(screens.get() * size)));
}
}  // namespace

// init_playfield(): D7 the entry number, D6 the instruction, A3 the entry.
ROUTINE(init_playfield, 0x108FFC, 0x10907E) {
  BEGIN(init_playfield)
    COUNT(7);
    movem_push(kD6D7A3);
    cpu.d[6] = load_display_start(plane_b_buffer.get()) + pf_x_offset.get();
    cpu.a[3] = line_starts_b.get();
    cpu.d[7] = 0;
  // Every line of the picture, but no further than the table's room.
  LABEL(0x10901E)
    COUNT(4);
    if (!(sl(cpu.d[7]) < sl(pf_lines.get()) && cpu.d[7] < pf_entries)) GOTO(0x109034);
    COUNT(5);
    write32(cpu.a[3], cpu.d[6]);
    cpu.a[3] += 4;
    cpu.d[6] += pf_line_bytes.get();
    cpu.d[7] += 1;
    BACK_EDGE(0x10901E);
  LABEL(0x109034)
    COUNT(9);
    push_lct_block(lct_b0.get(), line_starts_b.get() + 4 * pf_y_offset.get());
    CALL_ADDR(dc_write_lct_block_start, 0x109070)
    COUNT(3);
    cpu.a[7] += 28;
    movem_pop(kD6D7A3);
    RTS();
  END
}
REGISTER_ROUTINE(init_playfield, 0x10901E, 0x109034, 0x109070);

// init_playfield_size(place): D0 and D1 the arithmetic operands.
ROUTINE(init_playfield_size, 0x10907E, 0x1091A6) {
  BEGIN(init_playfield_size)
    COUNT(13);
    pf_extra_screens.set(0);
    pf_max_x_offset.set(0);
    pf_max_y_offset.set(0);
    pf_horizontal.set(1);
    map_row_width.set(96);
    {
      // The place's low word indexes both tables, signed.
      const uint32_t place = uint32_t(int32_t(int16_t(entry_arg(0))));
      pf_line_bytes.set(screens_times(pf_width_table.at(place), 384));
      pf_lines.set(screens_times(pf_height_table.at(place), 240));
    }
    COUNT(2);
    if (sl(pf_line_bytes.get()) <= 384) GOTO(0x109110);
    COUNT(3);
    cpu.d[0] = pf_line_bytes.get();
    cpu.d[1] = 384;
    CALL_ADDR(sdiv32_start, 0x1090D0)
    COUNT(4);
    cpu.d[0] -= 1;
    pf_extra_screens.set(cpu.d[0]);
    cpu.d[1] = 384;
    CALL_ADDR(mul32_start, 0x1090E2)
    COUNT(4);
    pf_max_x_offset.set(cpu.d[0]);
    cpu.d[0] = pf_line_bytes.get();
    cpu.d[1] = 4;
    CALL_ADDR(sdiv32_start, 0x1090F8)
    COUNT(2);
    map_row_width.set(cpu.d[0]);
    pf_horizontal.set(1);
  LABEL(0x109110)
    COUNT(2);
    if (sl(pf_lines.get()) <= 240) GOTO(0x109168);
    COUNT(3);
    cpu.d[0] = pf_lines.get();
    cpu.d[1] = 240;
    CALL_ADDR(sdiv32_start, 0x109128)
    COUNT(4);
    cpu.d[0] -= 1;
    pf_extra_screens.set(cpu.d[0]);
    cpu.d[1] = 240;
    CALL_ADDR(mul32_start, 0x10913A)
    COUNT(2);
    pf_max_y_offset.set(cpu.d[0]);
    pf_horizontal.set(0);
  LABEL(0x109168)
    COUNT(3);
    cpu.d[0] = pf_lines.get();
    cpu.d[1] = 4;
    CALL_ADDR(sdiv32_start, 0x109180)
    COUNT(2);
    map_rows.set(cpu.d[0]);
    RTS();
  END
}
REGISTER_ROUTINE(init_playfield_size, 0x1090D0, 0x1090E2, 0x1090F8, 0x109110, 0x109128, 0x10913A,
                 0x109168, 0x109180);

// convert_palette(): no registers; the result is install_palette's.
ROUTINE(convert_palette, 0x1091A6, 0x1091D0) {
  BEGIN(convert_palette)
    COUNT(4);
    push_args({fct_b.get(), current_palette.address(), clut_block_b.address()});
    CALL(install_palette, 0x1091BE)
    COUNT(2);
    cpu.a[7] += 12;
    RTS();
  END
}
REGISTER_ROUTINE(convert_palette, 0x1091BE);

// back_on_overworld(): no registers.
ROUTINE(back_on_overworld, 0x1091D0, 0x1091FC) {
  BEGIN(back_on_overworld)
    COUNT(1);
    CALL_ADDR(fade_up_plane_AB_start, 0x1091D6)
    COUNT(1);
    CALL_ADDR(wait_for_line_event_start, 0x1091DC)
    COUNT(1);
    CALL(move_map, 0x1091E2)
    COUNT(1);
    CALL_ADDR(wait_for_line_event_start, 0x1091E8)
    COUNT(1);
    RTS();
  END
}
REGISTER_ROUTINE(back_on_overworld, 0x1091D6, 0x1091DC, 0x1091E2, 0x1091E8);

namespace {
// set_icf(lct, plane, value), pushed last argument first; 12 bytes.
void push_icf(uint32_t lct, uint32_t plane, uint32_t value) {
  push_args({lct, plane, value});
}
}  // namespace

// back_on_playfield(): D7 the contribution step.
ROUTINE(back_on_playfield, 0x1091FC, 0x10928A) {
  BEGIN(back_on_playfield)
    COUNT(2);
    movem_push(kD7);
    CALL(reinit_lct_A, 0x109204)
    COUNT(1);
    CALL(reinit_lct_B, 0x10920A)
    COUNT(2);
    if (dark_room.get() != 0) GOTO(0x10921C);
    COUNT(1);
    CALL_ADDR(fade_up_plane_AB_start, 0x109216)
    COUNT(1);
    GOTO(0x109284);
  // A dark room: plane A comes up fully, plane B only as far as the lantern lights it.
  LABEL(0x10921C)
    COUNT(1);
    CALL_ADDR(dim_lantern_start, 0x109222)
    COUNT(1);
    cpu.d[7] = 0;
  LABEL(0x109224)
    COUNT(4);
    push_icf(lct_a0.get(), 0, cpu.d[7]);
    CALL_ADDR(set_icf_start, 0x109232)
    COUNT(5);
    cpu.a[7] += 12;
    push_icf(lct_a1.get(), 0, cpu.d[7]);
    CALL_ADDR(set_icf_start, 0x109242)
    COUNT(3);
    cpu.a[7] += 12;
    if (sl(cpu.d[7]) > lantern_brightness_level.get()) GOTO(0x109278);
    COUNT(4);
    push_icf(lct_b0.get(), 1, cpu.d[7]);
    CALL_ADDR(set_icf_start, 0x10925E)
    COUNT(5);
    cpu.a[7] += 12;
    push_icf(lct_b1.get(), 1, cpu.d[7]);
    CALL_ADDR(set_icf_start, 0x10926E)
    COUNT(1);
    cpu.a[7] += 12;
  LABEL(0x109278)
    COUNT(3);
    cpu.d[7] += 1;
    if (sl(cpu.d[7]) <= 63) BACK_EDGE(0x109224);
  LABEL(0x109284)
    COUNT(2);
    movem_pop(kD7);
    RTS();
  END
}
REGISTER_ROUTINE(back_on_playfield, 0x109204, 0x10920A, 0x109216, 0x10921C, 0x109222, 0x109224,
                 0x109232, 0x109242, 0x10925E, 0x10926E, 0x109278, 0x109284);
