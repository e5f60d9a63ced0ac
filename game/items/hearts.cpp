// The heart row, drawn straight into the sprite plane's display buffers. Lost hearts are not
// drawn as outlines: the row is cleared, then only the full hearts and at most one half heart
// are drawn again.
#include "game/common/steps.h"
#include "game/game_routines.h"
#include "game/items/item_steps.h"
#include "runtime/core/ops.h"

namespace {
constexpr uint32_t kFullHeart = 0, kHalfHeart = 1;
constexpr uint32_t kHeartArgBytes = 12;

// heart_columns indexed by a signed word, with no bound: play keeps life_hearts at 6 or less.
int32_t heart_column(uint32_t i) { return int32_t(read32(heart_columns.address(0) + 4 * uint32_t(int32_t(int16_t(i))))); }
using items::full_life;
using items::hero_damage;
}  // namespace

// draw_heart(kind, i, offset): A0 the heart's picture routine. The picture routine takes x, y,
// the buffer and the line table, and leaves them for the frame to drop.
ROUTINE(draw_heart, 0x11C1CA, 0x11C222) {
  BEGIN(draw_heart)
    COUNT(12);
    link(6, 0);
    push_long(line_offset_table.get());
    push_long(frame_arg(2) + plane_a_memory.get());
    push_long(op_asl_l(uint32_t(heart_line.get()), 2));
    push_long(op_asl_l(uint32_t(heart_column(frame_arg(1))), 2));
    cpu.a[0] = tool_image_routines.at(uint32_t(int32_t(int16_t(frame_arg(0))))).get();
    CALL_PTR(cpu.a[0], 0x11C21C)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(draw_heart, 0x11C21C);

// draw_life_hearts(offset): D7 the heart, D6 its half hearts, D5 the half hearts left.
ROUTINE(draw_life_hearts, 0x11C14A, 0x11C1CA) {
  BEGIN(draw_life_hearts)
    COUNT(8);
    link(6, 0);
    movem_push(regs_d(5, 7));
    cpu.d[5] = full_life() - hero_damage().get();
    cpu.d[6] = 0;
    cpu.d[7] = 0;
    GOTO(0x11C184);
  LABEL(0x11C16A)
    COUNT(4);
    push_args({kFullHeart, cpu.d[7], frame_arg(0)});
    CALL(draw_heart, 0x11C17C)
    COUNT(3);
    cpu.a[7] += kHeartArgBytes;
    cpu.d[7] += 1;
    cpu.d[6] += 2;
  LABEL(0x11C184)
    COUNT(4);
    if (int32_t(cpu.d[6]) < int32_t(cpu.d[5] - 1)) BACK_EDGE(0x11C16A);
    COUNT(3);
    if (cpu.d[6] != cpu.d[5] - 1) GOTO(0x11C1C0);
    COUNT(4);
    if (int32_t(cpu.d[6]) >= int32_t(full_life() - 1)) GOTO(0x11C1C0);
    // One half heart left.
    COUNT(4);
    push_args({kHalfHeart, cpu.d[7], frame_arg(0)});
    CALL(draw_heart, 0x11C1BC)
    COUNT(1);
    cpu.a[7] += kHeartArgBytes;
  LABEL(0x11C1C0)
    COUNT(3);
    movem_pop(regs_d(5, 7));
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(draw_life_hearts, 0x11C16A, 0x11C17C, 0x11C184, 0x11C1BC, 0x11C1C0);

// erase_life_hearts(offset): D7 the heart. clear_tool_area takes the cell in 4-unit form.
ROUTINE(erase_life_hearts, 0x11C222, 0x11C278) {
  BEGIN(erase_life_hearts)
    COUNT(5);
    link(6, 0);
    movem_push(kD7);
    cpu.d[7] = 0;
    GOTO(0x11C262);
  LABEL(0x11C232)
    COUNT(7);
    push_args({uint32_t(heart_column(cpu.d[7])), uint32_t(heart_line.get()),
               frame_arg(0) + plane_a_memory.get()});
    CALL_ADDR(clear_tool_area_start, 0x11C25A)
    COUNT(2);
    cpu.a[7] += kHeartArgBytes;
    cpu.d[7] += 1;
  LABEL(0x11C262)
    COUNT(3);
    if (int32_t(cpu.d[7]) < int32_t(life_hearts.get())) BACK_EDGE(0x11C232);
    COUNT(3);
    movem_pop(kD7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(erase_life_hearts, 0x11C232, 0x11C25A, 0x11C262);
