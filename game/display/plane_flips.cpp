// Plane A's double buffer and the codings of both planes. Plane A's chain passes line 2 of
// the 4-line head, whose jump picks the picture table shown; a flip redirects that jump and
// toggles a selector (the game's own, or the disc players'), whatever the display call
// answers. The codings: run-length pictures give the start address once, at the first row;
// plain pictures one start per row, which reinit_lct_A writes.
#include "game/common/steps.h"
#include "game/display/display_program.h"
#include "game/game_routines.h"

using namespace display_program;

namespace {
constexpr uint32_t kPictureColumn = 0;
constexpr uint32_t kOneColumn = 1;
}  // namespace

// flip_A(): D0 the new selector.
ROUTINE(flip_A, 0x10286A, 0x1028C6) {
  BEGIN(flip_A)
    COUNT(2);
    if (plane_a_selector.get() == 0) GOTO(0x102896);
    COUNT(6);
    push_args({video_path.get(), lct_a_4.get(), kHeadLastLine, lct_a0.get(), 0});
    CALL_ADDR(dc_lct_to_lct_start, 0x102890)
    COUNT(2);
    cpu.a[7] += 20;
    GOTO(0x1028B8);
  LABEL(0x102896)
    COUNT(6);
    push_args({video_path.get(), lct_a_4.get(), kHeadLastLine, lct_a1.get(), 0});
    CALL_ADDR(dc_lct_to_lct_start, 0x1028B4)
    COUNT(1);
    cpu.a[7] += 20;
  LABEL(0x1028B8)
    COUNT(4);
    plane_a_selector.set(1 - plane_a_selector.get());
    set_d0(plane_a_selector.get());
    RTS();
  END
}
REGISTER_ROUTINE(flip_A, 0x102890, 0x102896, 0x1028B4, 0x1028B8);

// animation_flip_A(): D0 the new selector.
ROUTINE(animation_flip_A, 0x10356C, 0x1035D2) {
  BEGIN(animation_flip_A)
    COUNT(2);
    if (anim_a_selector.get() == 0) GOTO(0x103598);
    COUNT(6);
    push_args({video_path.get(), lct_a_4.get(), kHeadLastLine, lct_a0.get(), 0});
    CALL_ADDR(dc_lct_to_lct_start, 0x103592)
    COUNT(2);
    cpu.a[7] += 20;
    GOTO(0x1035BA);
  LABEL(0x103598)
    COUNT(6);
    push_args({video_path.get(), lct_a_4.get(), kHeadLastLine, lct_a1.get(), 0});
    CALL_ADDR(dc_lct_to_lct_start, 0x1035B6)
    COUNT(1);
    cpu.a[7] += 20;
  LABEL(0x1035BA)
    COUNT(4);
    anim_a_selector.set(1 - anim_a_selector.get());
    set_d0(anim_a_selector.get());
    RTS();
  END
}
REGISTER_ROUTINE(animation_flip_A, 0x103592, 0x103598, 0x1035B6, 0x1035BA);

// set_fctA_rl7(): D7 the row of the start array.
ROUTINE(set_fctA_rl7, 0x1033B4, 0x103476) {
  BEGIN(set_fctA_rl7)
    // The coding first: a field shown between the writes has the new coding, the old rows.
    COUNT(6);
    movem_push(kD7);
    push_args({video_path.get(), fct_a.get(), kParametersEntry, kRl7Parameters});
    CALL_ADDR(dc_write_fct_instr_start, 0x1033D6)
    COUNT(4);
    cpu.a[7] += 16;
    write32(line_starts_a.get(), display_start(plane_a_buffer0.get()));
    cpu.d[7] = 1;
  LABEL(0x1033F0)
    COUNT(5);
    write32(line_starts_a.get() + 4 * cpu.d[7], kNoOperation);
    cpu.d[7] += 1;
    if (cpu.d[7] < kPictureRows) BACK_EDGE(0x1033F0);
    COUNT(8);
    push_args({video_path.get(), lct_a0.get(), 0, kPictureColumn, kPictureRows, kOneColumn,
               line_starts_a.get()});
    CALL_ADDR(dc_write_lct_block_start, 0x103424)
    COUNT(10);
    cpu.a[7] += 28;
    write32(line_starts_a.get(), display_start(plane_a_buffer1.get()));
    push_args({video_path.get(), lct_a1.get(), 0, kPictureColumn, kPictureRows, kOneColumn,
               line_starts_a.get()});
    CALL_ADDR(dc_write_lct_block_start, 0x10345E)
    COUNT(3);
    cpu.a[7] += 28;
    movem_pop(kD7);
    RTS();
  END
}
REGISTER_ROUTINE(set_fctA_rl7, 0x1033D6, 0x1033F0, 0x103424, 0x10345E);

// set_fctA_clut7(): no registers kept across its calls.
ROUTINE(set_fctA_clut7, 0x103476, 0x1034AA) {
  BEGIN(set_fctA_clut7)
    COUNT(5);
    push_args({video_path.get(), fct_a.get(), kParametersEntry, kClut7Parameters});
    CALL_ADDR(dc_write_fct_instr_start, 0x103496)
    COUNT(2);
    cpu.a[7] += 16;
    CALL_ADDR(reinit_lct_A_start, 0x1034A0)
    COUNT(1);
    RTS();
  END
}
REGISTER_ROUTINE(set_fctA_clut7, 0x103496, 0x1034A0);

// set_fctB_rl7(): D7 the row of the start array.
ROUTINE(set_fctB_rl7, 0x1034AA, 0x10356C) {
  BEGIN(set_fctB_rl7)
    COUNT(6);
    movem_push(kD7);
    push_args({video_path.get(), fct_b.get(), kParametersEntry, kRl7Parameters});
    CALL_ADDR(dc_write_fct_instr_start, 0x1034CC)
    COUNT(4);
    cpu.a[7] += 16;
    write32(line_starts_b.get(), display_start(plane_b_buffer.get()));
    cpu.d[7] = 1;
  LABEL(0x1034E6)
    COUNT(5);
    write32(line_starts_b.get() + 4 * cpu.d[7], kNoOperation);
    cpu.d[7] += 1;
    if (cpu.d[7] < kPictureRows) BACK_EDGE(0x1034E6);
    COUNT(8);
    push_args({video_path.get(), lct_b0.get(), 0, kPictureColumn, kPictureRows, kOneColumn,
               line_starts_b.get()});
    CALL_ADDR(dc_write_lct_block_start, 0x10351A)
    COUNT(10);
    cpu.a[7] += 28;
    write32(line_starts_b.get(), display_start(plane_b_buffer1.get()));
    push_args({video_path.get(), lct_b1.get(), 0, kPictureColumn, kPictureRows, kOneColumn,
               line_starts_b.get()});
    CALL_ADDR(dc_write_lct_block_start, 0x103554)
    COUNT(3);
    cpu.a[7] += 28;
    movem_pop(kD7);
    RTS();
  END
}
REGISTER_ROUTINE(set_fctB_rl7, 0x1034CC, 0x1034E6, 0x10351A, 0x103554);
