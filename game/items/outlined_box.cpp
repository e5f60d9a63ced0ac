// The framed panel of the signs and the subscreen: a double outline two pixels thick and a
// filled inside. With both colours 0 it wipes the panel again.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint16_t kSaved = regs_d(3, 7);
constexpr int32_t kKeptBuffer = -4;  // the caller's draw_buffer
constexpr uint32_t kRunBytes = 20;   // one draw_line call's arguments
constexpr uint32_t kOutlineRuns = 8;

uint32_t fill_colour() { return frame_arg(5); }
uint32_t outline_colour() { return frame_arg(6); }

// One run of the outline from (x1, y1) to (x2, y2), its arguments pushed for draw_line.
void push_run(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2) {
  push_args({x1, y1, x2, y2, outline_colour()});
}
// Every edge one pixel inwards.
void step_in() {
  cpu.d[7] += 1;
  cpu.d[6] += 1;
  cpu.d[5] -= 1;
  cpu.d[4] -= 1;
}
}  // namespace

// draw_outlined_box(buffer, left, top, right, bottom, fill, outline): D7 left, D6 top, D5
// right, D4 bottom (each moved inwards as the outline is drawn), D3 the row filled; the frame
// keeps the caller's draw_buffer.
ROUTINE(draw_outlined_box, 0x11AC12, 0x11AD0A) {
  BEGIN(draw_outlined_box)
    COUNT(10);
    link(6, kKeptBuffer);
    movem_push(kSaved);
    local(kKeptBuffer).set(draw_buffer.get());
    draw_buffer.set(frame_arg(0));
    cpu.d[7] = frame_arg(1);
    cpu.d[6] = frame_arg(2);
    cpu.d[5] = frame_arg(3);
    cpu.d[4] = frame_arg(4);
    // Top, right, bottom and left; all eight runs' arguments stay pushed until the last.
    push_run(cpu.d[7], cpu.d[6], cpu.d[5], cpu.d[6]);
    CALL_ADDR(draw_line_start, 0x11AC46)
    COUNT(6);
    push_run(cpu.d[5], cpu.d[6], cpu.d[5], cpu.d[4]);
    CALL_ADDR(draw_line_start, 0x11AC56)
    COUNT(6);
    push_run(cpu.d[5], cpu.d[4], cpu.d[7], cpu.d[4]);
    CALL_ADDR(draw_line_start, 0x11AC66)
    COUNT(6);
    push_run(cpu.d[7], cpu.d[4], cpu.d[7], cpu.d[6]);
    CALL_ADDR(draw_line_start, 0x11AC76)
    // The same one pixel inwards.
    COUNT(10);
    step_in();
    push_run(cpu.d[7], cpu.d[6], cpu.d[5], cpu.d[6]);
    CALL_ADDR(draw_line_start, 0x11AC8E)
    COUNT(6);
    push_run(cpu.d[5], cpu.d[6], cpu.d[5], cpu.d[4]);
    CALL_ADDR(draw_line_start, 0x11AC9E)
    COUNT(6);
    push_run(cpu.d[5], cpu.d[4], cpu.d[7], cpu.d[4]);
    CALL_ADDR(draw_line_start, 0x11ACAE)
    COUNT(6);
    push_run(cpu.d[7], cpu.d[4], cpu.d[7], cpu.d[6]);
    CALL_ADDR(draw_line_start, 0x11ACBE)
    COUNT(6);
    cpu.a[7] += kOutlineRuns * kRunBytes;
    step_in();
    cpu.d[3] = cpu.d[6];
  LABEL(0x11ACCC)
    // The inside, one row per line; nothing when the box is under 5 pixels high.
    COUNT(2);
    if (int32_t(cpu.d[3]) > int32_t(cpu.d[4])) GOTO(0x11ACE8);
    COUNT(6);
    push_args({cpu.d[7], cpu.d[3], cpu.d[5], cpu.d[3], fill_colour()});
    CALL_ADDR(draw_line_start, 0x11ACE0)
    COUNT(3);
    cpu.a[7] += kRunBytes;
    cpu.d[3] += 1;
    BACK_EDGE(0x11ACCC);
  LABEL(0x11ACE8)
    COUNT(4);
    draw_buffer.set(local(kKeptBuffer).get());
    movem_pop(kSaved);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(draw_outlined_box, 0x11AC46, 0x11AC56, 0x11AC66, 0x11AC76, 0x11AC8E, 0x11AC9E, 0x11ACAE,
                 0x11ACBE, 0x11ACCC, 0x11ACE0, 0x11ACE8);
