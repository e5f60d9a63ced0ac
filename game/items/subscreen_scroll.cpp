// Sliding the inventory subscreen over the playfield and back. The subscreen lies in one
// plane-A buffer and the playfield in the other; each display line is told which buffer line
// to show through column 0 of plane A's line control table, written whole into the table not
// shown and chained in, one step of 8 lines per line event. The sound sinks as the subscreen
// comes on and rises again as it goes, except during the help demonstration, which keeps its
// own level until the subscreen has gone.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint32_t kDisplayAddress = 0x40000000;  // opcode 0x40: the line's picture starts here
constexpr uint32_t kLineBytes = 416;
constexpr int32_t kLines = 240;
constexpr int32_t kStep = 8;
constexpr uint32_t kOnLevel = 127, kFullSound = 0;
constexpr uint32_t kJoinLine = 2;  // the line of the 4-line table chained to the one shown
constexpr uint16_t kScrollSaved = regs_d(5, 7) | regs_a(2, 2);

uint32_t subscreen_arg() { return frame_arg(0); }
uint32_t playfield_arg() { return frame_arg(1); }
// The instruction for display line 0 that shows buffer line `line` of `buffer`; later lines
// add 416 each to the whole instruction.
uint32_t line_instruction(uint32_t buffer, uint32_t line) {
  return kDisplayAddress | ((buffer + line * kLineBytes) & 0xFFFFFF);
}
// Display line `n` of the array at A2.
void show(uint32_t n, uint32_t instruction) { write32(cpu.a[2] + 4 * n, instruction); }
// The table to write and show next.
uint32_t next_lct() { return plane_a_selector.get() == 1 ? lct_a0.get() : lct_a1.get(); }
// dc_write_lct_block's arguments: column 0 of all the table's rows, from the array at A2.
void push_column(uint32_t lct) { push_args({video_path.get(), lct, 0, 0, kLines, 1, cpu.a[2]}); }
// dc_lct_to_lct's: the 4-line table continues at the table's first line.
void push_join(uint32_t lct) { push_args({video_path.get(), lct_a_4.get(), kJoinLine, lct, 0}); }
}  // namespace

// scroll_on_subscreen(subscreen, playfield): A2 the line starts, D7 the boundary, D6 the
// line, then the table; D5 the instruction for the run's first line.
ROUTINE(scroll_on_subscreen, 0x11A3FA, 0x11A560) {
  BEGIN(scroll_on_subscreen)
    COUNT(7);
    link(6, 0);
    movem_push(kScrollSaved);
    cpu.a[2] = line_starts_a.get();
    cpu.d[5] = line_instruction(playfield_arg(), 0);
    cpu.d[6] = 0;
  LABEL(0x11A418)
    // Every line shows the playfield to begin with.
    COUNT(6);
    show(cpu.d[6], cpu.d[5] + kLineBytes * cpu.d[6]);
    cpu.d[6] += 1;
    if (int32_t(cpu.d[6]) < kLines) BACK_EDGE(0x11A418);
    COUNT(1);
    cpu.d[7] = 0;
  LABEL(0x11A432)
    COUNT(2);
    if (help_active.get() != 0) GOTO(0x11A450);
    COUNT(3);
    cpu.d[0] = cpu.d[7];
    cpu.d[1] = 2;
    CALL_ADDR(sdiv32_start, 0x11A440)
    COUNT(2);
    push_long(cpu.d[0]);
    CALL_ADDR(attenuation_start, 0x11A448)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x11A450)
    // The top k lines show the subscreen's bottom k lines; the rest keep the playfield.
    COUNT(4);
    cpu.d[5] = line_instruction(subscreen_arg(), uint32_t(kLines) - cpu.d[7]);
    cpu.d[6] = 0;
  LABEL(0x11A466)
    COUNT(2);
    if (int32_t(cpu.d[6]) >= int32_t(cpu.d[7])) GOTO(0x11A486);
    COUNT(5);
    show(cpu.d[6], cpu.d[5] + kLineBytes * cpu.d[6]);
    cpu.d[6] += 1;
    BACK_EDGE(0x11A466);
  LABEL(0x11A486)
    // Into the table not shown, chained in, flipped; then the next line event.
    COUNT(10);
    cpu.d[6] = next_lct();
    push_column(cpu.d[6]);
    CALL_ADDR(dc_write_lct_block_start, 0x11A4C4)
    COUNT(7);
    cpu.a[7] += 28;
    push_join(cpu.d[6]);
    CALL_ADDR(dc_lct_to_lct_start, 0x11A4EA)
    COUNT(4);
    cpu.a[7] += 20;
    plane_a_selector.set(1 - plane_a_selector.get());
    CALL_ADDR(wait_for_line_event_start, 0x11A500)
    COUNT(3);
    cpu.d[7] += kStep;
    if (int32_t(cpu.d[7]) < kLines) BACK_EDGE(0x11A432);
    COUNT(2);
    if (help_active.get() != 0) GOTO(0x11A51E);
    COUNT(2);
    push_long(kOnLevel);
    CALL_ADDR(attenuation_start, 0x11A518)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x11A51E)
    COUNT(3);
    movem_pop(kScrollSaved);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(scroll_on_subscreen, 0x11A418, 0x11A432, 0x11A440, 0x11A448, 0x11A450, 0x11A466, 0x11A486,
                 0x11A4C4, 0x11A4EA, 0x11A500, 0x11A518, 0x11A51E);

// scroll_off_subscreen(subscreen, playfield): A2 the line starts, D7 the boundary, D6 the
// line, then the table; D5 the instruction for the run's first line.
ROUTINE(scroll_off_subscreen, 0x11A560, 0x11A6E0) {
  BEGIN(scroll_off_subscreen)
    COUNT(5);
    link(6, 0);
    movem_push(kScrollSaved);
    cpu.a[2] = line_starts_a.get();
    cpu.d[7] = uint32_t(kLines);
  LABEL(0x11A572)
    COUNT(2);
    if (help_active.get() != 0) GOTO(0x11A590);
    COUNT(3);
    cpu.d[0] = cpu.d[7];
    cpu.d[1] = 2;
    CALL_ADDR(sdiv32_start, 0x11A580)
    COUNT(2);
    push_long(cpu.d[0]);
    CALL_ADDR(attenuation_start, 0x11A588)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x11A590)
    COUNT(4);
    cpu.d[5] = line_instruction(subscreen_arg(), uint32_t(kLines) - cpu.d[7]);
    cpu.d[6] = 0;
  LABEL(0x11A5A6)
    COUNT(2);
    if (int32_t(cpu.d[6]) >= int32_t(cpu.d[7])) GOTO(0x11A5C6);
    COUNT(5);
    show(cpu.d[6], cpu.d[5] + kLineBytes * cpu.d[6]);
    cpu.d[6] += 1;
    BACK_EDGE(0x11A5A6);
  LABEL(0x11A5C6)
    // Below the boundary each display line shows its own playfield line.
    COUNT(3);
    cpu.d[5] = line_instruction(playfield_arg(), cpu.d[7]);
    cpu.d[6] = cpu.d[7];
  LABEL(0x11A5DA)
    COUNT(2);
    if (int32_t(cpu.d[6]) >= kLines) GOTO(0x11A5FE);
    COUNT(6);
    show(cpu.d[6], cpu.d[5] + kLineBytes * (cpu.d[6] - cpu.d[7]));
    cpu.d[6] += 1;
    BACK_EDGE(0x11A5DA);
  LABEL(0x11A5FE)
    COUNT(10);
    cpu.d[6] = next_lct();
    push_column(cpu.d[6]);
    CALL_ADDR(dc_write_lct_block_start, 0x11A63C)
    COUNT(7);
    cpu.a[7] += 28;
    push_join(cpu.d[6]);
    CALL_ADDR(dc_lct_to_lct_start, 0x11A662)
    COUNT(4);
    cpu.a[7] += 20;
    plane_a_selector.set(1 - plane_a_selector.get());
    CALL_ADDR(wait_for_line_event_start, 0x11A678)
    COUNT(3);
    cpu.d[7] -= kStep;
    if (int32_t(cpu.d[7]) > 0) BACK_EDGE(0x11A572);
    // The subscreen's buffer is left empty and the sound at full level, help or not.
    COUNT(2);
    push_long(subscreen_arg());
    CALL_ADDR(clear_wide_buffer_start, 0x11A68E)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(kFullSound);
    CALL_ADDR(attenuation_start, 0x11A69A)
    COUNT(4);
    cpu.a[7] += 4;
    movem_pop(kScrollSaved);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(scroll_off_subscreen, 0x11A572, 0x11A580, 0x11A588, 0x11A590, 0x11A5A6, 0x11A5C6, 0x11A5DA,
                 0x11A5FE, 0x11A63C, 0x11A662, 0x11A678, 0x11A68E, 0x11A69A);
