// The rope in plane A's pages: each of its rows drawn by the playfield's rope picture, and
// cleared again three rows further up, since the rope may have risen that much since it was
// drawn. Rows at or above the view's first row are left alone.
#include "game/game_routines.h"
#include "game/common/steps.h"

namespace {
constexpr uint32_t kRopePicture = 9;  // the tool picture that draws one row of the rope
constexpr int32_t kRiseSinceDrawn = 3;
constexpr uint32_t kPixelsPerBlock = 4;
// The picture routine comes with the playfield's data and keeps only D4, D7 and A3-A6: the
// entry saves the rest of what the caller keeps, and the row loop lives in D4 and D7.
constexpr uint16_t kKept = regs_d(2, 7) | regs_a(2, 2);

bool no_rope() { return hero_sprite_record.at(0).get(sprite_record::rope_state) == 0; }
int32_t view_row(uint32_t r) { return int32_t(r) - int32_t(scroll_y.get()); }
}  // namespace

// draw_rope(offset): D7 the row, D4 the pixel column.
ROUTINE(draw_rope, 0x10ED0E, 0x10ED78) {
  BEGIN(draw_rope)
    COUNT(4);
    link(6, 0);
    movem_push(kKept);
    if (no_rope()) GOTO(0x10ED6C);
    COUNT(4);
    cpu.d[4] = kPixelsPerBlock * (rope_x.get() - scroll_x.get());
    cpu.d[7] = rope_base.get();
  LABEL(0x10ED2A)
    COUNT(3);
    if (int32_t(cpu.d[7]) < int32_t(rope_top.get())) GOTO(0x10ED6C);
    COUNT(3);
    if (view_row(cpu.d[7]) <= 0) GOTO(0x10ED66);
    COUNT(6);
    push_args({cpu.d[4], kPixelsPerBlock * uint32_t(view_row(cpu.d[7])), plane_a_memory.get() + frame_arg(0),
               line_offset_table.get()});
    CALL_PTR(tool_image_routines.at(kRopePicture).get(), 0x10ED60)
    COUNT(1);
    cpu.a[7] += 16;
  LABEL(0x10ED66)
    COUNT(2);
    cpu.d[7] -= 1;
    BACK_EDGE(0x10ED2A);
  LABEL(0x10ED6C)
    COUNT(3);
    movem_pop(kKept);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(draw_rope, 0x10ED2A, 0x10ED60, 0x10ED66, 0x10ED6C);

// erase_rope(offset): D7 the row, D6 the block column.
ROUTINE(erase_rope, 0x10ED78, 0x10EDDA) {
  BEGIN(erase_rope)
    COUNT(4);
    link(6, 0);
    movem_push(kD6D7);
    if (no_rope()) GOTO(0x10EDCE);
    COUNT(3);
    cpu.d[6] = rope_x.get() - scroll_x.get();
    cpu.d[7] = rope_base.get();
  LABEL(0x10ED94)
    COUNT(4);
    if (int32_t(cpu.d[7]) < int32_t(rope_top.get()) - kRiseSinceDrawn) GOTO(0x10EDCE);
    COUNT(3);
    if (view_row(cpu.d[7]) <= 0) GOTO(0x10EDC8);
    COUNT(5);
    push_args({cpu.d[6], uint32_t(view_row(cpu.d[7])), plane_a_memory.get() + frame_arg(0)});
    CALL_ADDR(clear_rope_area_start, 0x10EDC2)
    COUNT(1);
    cpu.a[7] += 12;
  LABEL(0x10EDC8)
    COUNT(2);
    cpu.d[7] -= 1;
    BACK_EDGE(0x10ED94);
  LABEL(0x10EDCE)
    COUNT(3);
    movem_pop(kD6D7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(erase_rope, 0x10ED94, 0x10EDC2, 0x10EDC8, 0x10EDCE);
