// Rolling the menu panel over the picture. The panel stays where it was drawn in the first
// plane-A buffer; each display line is told which buffer line to show through column 0 of
// plane A's line control table, rebuilt for every step into the table not shown and flipped
// in after the next line event. The full rolls bring plane A in front and back and move the
// sound with them; the rolls to the title and back leave both alone.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint32_t kLineBytes = 416;
constexpr uint32_t kDisplayAddress = 0x40000000;
constexpr int32_t kLastLine = 239;
constexpr int32_t kPanelBottom = 222;  // the bottom edge's last buffer line
constexpr int32_t kBottomBand = 11;    // buffer lines 212 to 222
constexpr int32_t kBodyTop = 28;       // the last line of the top band
constexpr int32_t kTopBand = 16;       // buffer lines 13 to 28
constexpr int32_t kStep = 3;
constexpr uint32_t kOpenLevel = 127;
constexpr uint32_t kSilent = 255;
constexpr uint32_t kFullSound = 0;
constexpr uint16_t kScrollSaved = regs_d(4, 7) | regs_a(2, 2);
constexpr uint16_t kD5toD7 = regs_d(5, 7);

// The position at which only the panel's title shows.
int32_t title_position() { return int32_t(font_record.at(0).get(font_record_fields::font_height)) + 35; }
// Display line `line` of the mapping in the array at A2.
void show(uint32_t line, uint32_t instruction) { write32(cpu.a[2] + 4 * line, instruction); }

void push_icf(uint32_t lct, uint32_t plane, uint32_t factor) {
  push_args({lct, plane, factor});
}
}  // namespace

// scroll_position(position): A2 the array, D5 the instruction for buffer line 0, D4 the
// position (at most 222), D7 the display line, D6 the band's count, then the table written.
ROUTINE(scroll_position, 0x107B74, 0x107D38) {
  BEGIN(scroll_position)
    COUNT(6);
    movem_push(kScrollSaved);
    cpu.a[2] = line_starts_a.get();
    cpu.d[5] = kDisplayAddress | (plane_a_buffer0.get() & 0xFFFFFF);
    cpu.d[7] = uint32_t(kLastLine);
  LABEL(0x107B8E)
    // Below the panel's lowest place: nothing of it.
    COUNT(4);
    show(cpu.d[7], cpu.d[5]);
    cpu.d[7] -= 1;
    if (int32_t(cpu.d[7]) > kPanelBottom) BACK_EDGE(0x107B8E);
    COUNT(5);
    cpu.d[4] = movem_arg(0, kScrollSaved);
    if (int32_t(cpu.d[4]) > kPanelBottom) cpu.d[4] = uint32_t(kPanelBottom);
    cpu.d[7] = uint32_t(kPanelBottom);
    GOTO(0x107BBA);
  LABEL(0x107BB2)
    COUNT(2);
    show(cpu.d[7], cpu.d[5]);
    cpu.d[7] -= 1;
  LABEL(0x107BBA)
    // The fill stops at display line 0 whatever the position, so that a position below 0
    // (an empty screen) never writes before the array.
    COUNT(3);
    if (int32_t(cpu.d[7]) > int32_t(cpu.d[4]) && int32_t(cpu.d[7]) >= 0) BACK_EDGE(0x107BB2);
    COUNT(2);
    cpu.d[7] = cpu.d[4];
    cpu.d[6] = 0;
  LABEL(0x107BC8)
    // The bottom edge, its last line on the position's display line; never on line 0.
    COUNT(4);
    if (int32_t(cpu.d[6]) >= kBottomBand || int32_t(cpu.d[7]) <= 0) GOTO(0x107BF0);
    COUNT(6);
    show(cpu.d[7], cpu.d[5] + kLineBytes * uint32_t(kPanelBottom - int32_t(cpu.d[6])));
    cpu.d[7] -= 1;
    cpu.d[6] += 1;
    BACK_EDGE(0x107BC8);
  LABEL(0x107BF0)
    // The body, in place.
    COUNT(2);
    if (int32_t(cpu.d[7]) <= kBodyTop) GOTO(0x107C14);
    COUNT(5);
    show(cpu.d[7], cpu.d[5] + kLineBytes * cpu.d[7]);
    cpu.d[7] -= 1;
    BACK_EDGE(0x107BF0);
  LABEL(0x107C14)
    COUNT(1);
    cpu.d[6] = uint32_t(kTopBand - 1);
  LABEL(0x107C1A)
    // The top edge upwards from its last line, falling off the top when the position is small.
    COUNT(4);
    if (int32_t(cpu.d[6]) < 0 || int32_t(cpu.d[7]) < 0) GOTO(0x107C4A);
    COUNT(6);
    show(cpu.d[7], cpu.d[5] + kLineBytes * (13 + cpu.d[6]));
    cpu.d[7] -= 1;
    cpu.d[6] -= 1;
    BACK_EDGE(0x107C1A);
  LABEL(0x107C4A)
    COUNT(2);
    if (int32_t(cpu.d[7]) < 0) GOTO(0x107C64);
    COUNT(3);
    show(cpu.d[7], cpu.d[5]);
    cpu.d[7] -= 1;
    BACK_EDGE(0x107C4A);
  LABEL(0x107C64)
    // Handed over right after a line event, into the table not shown, then flipped in.
    COUNT(1);
    CALL_ADDR(wait_for_line_event_start, 0x107C6A)
    COUNT(3);
    cpu.d[6] = plane_a_selector.get() == 1 ? lct_a0.get() : lct_a1.get();
    COUNT(8);
    push_long(cpu.a[2]);
    push_long(1);    // columns
    push_long(240);  // rows
    push_long(0);    // first column
    push_long(0);    // first row
    push_long(cpu.d[6]);
    push_long(video_path.get());
    CALL_ADDR(dc_write_lct_block_start, 0x107CB2)
    COUNT(7);
    cpu.a[7] += 28;
    push_args({video_path.get(), lct_a_4.get(), 2, cpu.d[6], 0});
    CALL_ADDR(dc_lct_to_lct_start, 0x107CE2)
    COUNT(2);
    cpu.a[7] += 20;
    CALL_ADDR(flip_A_start, 0x107CEA)
    COUNT(2);
    movem_pop(kScrollSaved);
    RTS();
  END
}
REGISTER_ROUTINE(scroll_position, 0x107B8E, 0x107BB2, 0x107BBA, 0x107BC8, 0x107BF0, 0x107C14, 0x107C1A, 0x107C4A,
                 0x107C64, 0x107C6A, 0x107CB2, 0x107CE2, 0x107CEA);

// mmenu_scroll_down(): D7 the position.
ROUTINE(mmenu_scroll_down, 0x107D38, 0x107DC6) {
  BEGIN(mmenu_scroll_down)
    COUNT(3);
    movem_push(kD7);
    push_long(0);
    CALL(scroll_position, 0x107D42)
    COUNT(2);
    cpu.a[7] += 4;
    CALL_ADDR(plane_A_over_B_start, 0x107D4A)
    COUNT(1);
    cpu.d[7] = 0;
  LABEL(0x107D4E)
    // In a game the sound sinks with the roll, unless the help has set it already.
    COUNT(4);
    if (mmenu_request.get() == 0 || help_sound_dimmed.get() != 0) GOTO(0x107D70);
    COUNT(3);
    push_long(uint32_t(int32_t(cpu.d[7]) / 2));
    CALL_ADDR(sattenuation_start, 0x107D6A)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x107D70)
    COUNT(2);
    push_long(cpu.d[7]);
    CALL(scroll_position, 0x107D76)
    COUNT(3);
    cpu.a[7] += 4;
    cpu.d[7] += kStep;
    if (int32_t(cpu.d[7]) <= kLastLine) BACK_EDGE(0x107D4E);
    COUNT(2);
    push_long(uint32_t(kLastLine));
    CALL(scroll_position, 0x107D8A)
    COUNT(6);
    cpu.a[7] += 4;
    help_sound_dimmed.set(0);
    mmenu_shown.set(1);
    mmenu_full.set(1);
    if (mmenu_request.get() == 0) GOTO(0x107DBA);
    COUNT(2);
    push_long(kOpenLevel);
    CALL_ADDR(sattenuation_start, 0x107DB4)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x107DBA)
    COUNT(2);
    movem_pop(kD7);
    RTS();
  END
}
REGISTER_ROUTINE(mmenu_scroll_down, 0x107D42, 0x107D4A, 0x107D4E, 0x107D6A, 0x107D70, 0x107D76, 0x107D8A,
                 0x107DB4, 0x107DBA);

// mmenu_scroll_up(): D7 the position, D6 the divisor of the fade-out, D5 the factor.
ROUTINE(mmenu_scroll_up, 0x107DC6, 0x107F04) {
  BEGIN(mmenu_scroll_up)
    COUNT(5);
    movem_push(kD5toD7);
    cpu.d[6] = attenuation_level.get() != 0 ? 2 : 1;
    CALL_ADDR(plane_A_over_B_start, 0x107DDE)
    COUNT(1);
    cpu.d[7] = uint32_t(kLastLine);
  LABEL(0x107DE2)
    COUNT(2);
    if (mmenu_quit.get() == 0) GOTO(0x107E62);
    // Quitting: both planes fade to black with the roll, and the sound out.
    COUNT(5);
    cpu.d[5] = uint32_t(int32_t(cpu.d[7]) * 63 / kLastLine);
    push_icf(lct_a0.get(), 0, cpu.d[5]);
    CALL_ADDR(set_icf_start, 0x107E0A)
    COUNT(5);
    cpu.a[7] += 12;
    push_icf(lct_a1.get(), 0, cpu.d[5]);
    CALL_ADDR(set_icf_start, 0x107E1E)
    COUNT(5);
    cpu.a[7] += 12;
    push_icf(lct_b0.get(), 1, cpu.d[5]);
    CALL_ADDR(set_icf_start, 0x107E32)
    COUNT(5);
    cpu.a[7] += 12;
    push_icf(lct_b1.get(), 1, cpu.d[5]);
    CALL_ADDR(set_icf_start, 0x107E46)
    COUNT(5);
    cpu.a[7] += 12;
    push_long(kSilent - uint32_t(int32_t(cpu.d[7]) / int32_t(cpu.d[6])));
    CALL_ADDR(sattenuation_start, 0x107E5A)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x107EA0);
  LABEL(0x107E62)
    COUNT(4);
    if (mmenu_help.get() == 0 && mmenu_new_game.get() == 0) GOTO(0x107E86);
    COUNT(5);
    push_long(kSilent - uint32_t(int32_t(cpu.d[7]) / int32_t(cpu.d[6])));
    CALL_ADDR(sattenuation_start, 0x107E80)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x107EA0);
  LABEL(0x107E86)
    // Back to the game: the sound comes up with the roll.
    COUNT(2);
    if (mmenu_request.get() == 0) GOTO(0x107EA0);
    COUNT(3);
    push_long(uint32_t(int32_t(cpu.d[7]) / 2));
    CALL_ADDR(sattenuation_start, 0x107E9A)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x107EA0)
    COUNT(2);
    push_long(cpu.d[7]);
    CALL(scroll_position, 0x107EA6)
    COUNT(3);
    cpu.a[7] += 4;
    cpu.d[7] -= kStep;
    if (int32_t(cpu.d[7]) >= 0) BACK_EDGE(0x107DE2);
    COUNT(2);
    push_long(0);
    CALL(scroll_position, 0x107EB8)
    COUNT(1);
    cpu.a[7] += 4;
    CALL_ADDR(plane_B_over_A_start, 0x107EC0)
    COUNT(4);
    mmenu_shown.set(0);
    if (mmenu_quit.get() == 0 && mmenu_new_game.get() == 0 && mmenu_help.get() == 0) GOTO(0x107EEA);
    COUNT(2);
    push_long(kSilent);
    CALL_ADDR(sattenuation_start, 0x107EE2)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x107EF8);
  LABEL(0x107EEA)
    COUNT(2);
    push_long(kFullSound);
    CALL_ADDR(sattenuation_start, 0x107EF2)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x107EF8)
    COUNT(2);
    movem_pop(kD5toD7);
    RTS();
  END
}
REGISTER_ROUTINE(mmenu_scroll_up, 0x107DDE, 0x107DE2, 0x107E0A, 0x107E1E, 0x107E32, 0x107E46, 0x107E5A, 0x107E62,
                 0x107E80, 0x107E86, 0x107E9A, 0x107EA0, 0x107EA6, 0x107EB8, 0x107EC0, 0x107EE2, 0x107EEA,
                 0x107EF2, 0x107EF8);

// mmenu_scroll_down_intermediate(): D7 the position.
ROUTINE(mmenu_scroll_down_intermediate, 0x107F04, 0x107F64) {
  BEGIN(mmenu_scroll_down_intermediate)
    COUNT(4);
    movem_push(kD7);
    cpu.d[7] = uint32_t(title_position());
    GOTO(0x107F24);
  LABEL(0x107F14)
    COUNT(2);
    push_long(cpu.d[7]);
    CALL(scroll_position, 0x107F1A)
    COUNT(2);
    cpu.a[7] += 4;
    cpu.d[7] += kStep;
  LABEL(0x107F24)
    COUNT(2);
    if (int32_t(cpu.d[7]) <= kLastLine) BACK_EDGE(0x107F14);
    COUNT(2);
    push_long(uint32_t(kLastLine));
    CALL(scroll_position, 0x107F34)
    COUNT(4);
    cpu.a[7] += 4;
    mmenu_full.set(1);
    movem_pop(kD7);
    RTS();
  END
}
REGISTER_ROUTINE(mmenu_scroll_down_intermediate, 0x107F14, 0x107F1A, 0x107F24, 0x107F34);

// mmenu_scroll_up_intermediate(): D7 the position. The title's position is measured again at
// every step.
ROUTINE(mmenu_scroll_up_intermediate, 0x107F64, 0x107FB4) {
  BEGIN(mmenu_scroll_up_intermediate)
    COUNT(2);
    movem_push(kD7);
    cpu.d[7] = uint32_t(kLastLine);
  LABEL(0x107F6C)
    COUNT(4);
    if (int32_t(cpu.d[7]) < title_position()) GOTO(0x107F9A);
    COUNT(2);
    push_long(cpu.d[7]);
    CALL(scroll_position, 0x107F86)
    COUNT(3);
    cpu.a[7] += 4;
    cpu.d[7] -= kStep;
    BACK_EDGE(0x107F6C);
  LABEL(0x107F9A)
    COUNT(3);
    mmenu_full.set(0);
    movem_pop(kD7);
    RTS();
  END
}
REGISTER_ROUTINE(mmenu_scroll_up_intermediate, 0x107F6C, 0x107F86, 0x107F9A);
