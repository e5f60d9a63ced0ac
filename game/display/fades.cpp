// The six fades: each steps the image contribution factor of plane A, plane B or both through
// all 64 values, up from 0 or out from 63, whatever the planes showed before. No step waits for
// a line event; the fade is written within a small part of one field, and a field shown
// meanwhile shows the factor reached by then. Each plane is written in both of its line
// control tables, the first one first, so the factor holds whichever is shown.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint32_t kPlaneA = 0;
constexpr uint32_t kPlaneB = 1;
constexpr uint32_t kTop = 63;
constexpr uint32_t kIcfPlaneB = 0xDC000000;

// set_icf's three arguments, pushed last first; the call pops them.
void push_icf(uint32_t lct, uint32_t plane, uint32_t factor) {
  push_args({lct, plane, factor});
}
}  // namespace

// fade_up_plane_AB(): D7 the factor.
ROUTINE(fade_up_plane_AB, 0x102F70, 0x102FDC) {
  BEGIN(fade_up_plane_AB)
    COUNT(2);
    movem_push(kD7);
    cpu.d[7] = 0;
  LABEL(0x102F7A)
    COUNT(4);
    push_icf(lct_a0.get(), kPlaneA, cpu.d[7]);
    CALL_ADDR(set_icf_start, 0x102F88)
    COUNT(5);
    cpu.a[7] += 12;
    push_icf(lct_a1.get(), kPlaneA, cpu.d[7]);
    CALL_ADDR(set_icf_start, 0x102F9A)
    COUNT(5);
    cpu.a[7] += 12;
    push_icf(lct_b0.get(), kPlaneB, cpu.d[7]);
    CALL_ADDR(set_icf_start, 0x102FAC)
    COUNT(5);
    cpu.a[7] += 12;
    push_icf(lct_b1.get(), kPlaneB, cpu.d[7]);
    CALL_ADDR(set_icf_start, 0x102FBE)
    COUNT(4);
    cpu.a[7] += 12;
    cpu.d[7] += 1;
    if (int32_t(cpu.d[7]) <= int32_t(kTop)) BACK_EDGE(0x102F7A);
    COUNT(2);
    movem_pop(kD7);
    RTS();
  END
}
REGISTER_ROUTINE(fade_up_plane_AB, 0x102F7A, 0x102F88, 0x102F9A, 0x102FAC, 0x102FBE);

// fade_out_plane_AB(): D7 the factor; the frame's long plane B's current ICF instruction.
// Plane B keeps its factor until plane A falls below it, then follows plane A down.
ROUTINE(fade_out_plane_AB, 0x102FDC, 0x103076) {
  BEGIN(fade_out_plane_AB)
    // The long starts as plane B at full factor, so that a read that fails leaves a value
    // that lets plane B follow plane A from 62 on, never stale stack bytes.
    COUNT(5);
    link(6, -4);
    movem_push(kD7);
    local(-4).set(kIcfPlaneB | kTop);
    cpu.d[7] = kTop;
  LABEL(0x102FF2)
    COUNT(4);
    push_icf(lct_a0.get(), kPlaneA, cpu.d[7]);
    CALL_ADDR(set_icf_start, 0x103000)
    COUNT(5);
    cpu.a[7] += 12;
    push_icf(lct_a1.get(), kPlaneA, cpu.d[7]);
    CALL_ADDR(set_icf_start, 0x103012)
    COUNT(9);
    cpu.a[7] += 12;
    push_long(frame_address(-4));
    push_long(1);  // columns
    push_long(1);  // lines
    push_long(1);  // first column
    push_long(0);  // first line
    push_long(lct_b0.get());
    push_long(video_path.get());
    CALL_ADDR(dc_read_lct_block_start, 0x10302C)
    COUNT(5);
    cpu.a[7] += 28;
    if (int32_t(kIcfPlaneB | cpu.d[7]) >= int32_t(local(-4).get())) GOTO(0x10305E);
    COUNT(4);
    push_icf(lct_b0.get(), kPlaneB, cpu.d[7]);
    CALL_ADDR(set_icf_start, 0x103048)
    COUNT(5);
    cpu.a[7] += 12;
    push_icf(lct_b1.get(), kPlaneB, cpu.d[7]);
    CALL_ADDR(set_icf_start, 0x10305A)
    COUNT(1);
    cpu.a[7] += 12;
  LABEL(0x10305E)
    COUNT(2);
    cpu.d[7] -= 1;
    if (int32_t(cpu.d[7]) >= 0) BACK_EDGE(0x102FF2);
    COUNT(3);
    movem_pop(kD7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(fade_out_plane_AB, 0x102FF2, 0x103000, 0x103012, 0x10302C, 0x103048, 0x10305A, 0x10305E);

// fade_up_plane_B(): D7 the factor.
ROUTINE(fade_up_plane_B, 0x103076, 0x1030C4) {
  BEGIN(fade_up_plane_B)
    COUNT(2);
    movem_push(kD7);
    cpu.d[7] = 0;
  LABEL(0x103080)
    COUNT(4);
    push_icf(lct_b0.get(), kPlaneB, cpu.d[7]);
    CALL_ADDR(set_icf_start, 0x10308E)
    COUNT(5);
    cpu.a[7] += 12;
    push_icf(lct_b1.get(), kPlaneB, cpu.d[7]);
    CALL_ADDR(set_icf_start, 0x1030A0)
    COUNT(4);
    cpu.a[7] += 12;
    cpu.d[7] += 1;
    if (int32_t(cpu.d[7]) <= int32_t(kTop)) BACK_EDGE(0x103080);
    COUNT(2);
    movem_pop(kD7);
    RTS();
  END
}
REGISTER_ROUTINE(fade_up_plane_B, 0x103080, 0x10308E, 0x1030A0);

// fade_up_plane_A(): D7 the factor.
ROUTINE(fade_up_plane_A, 0x1030C4, 0x103112) {
  BEGIN(fade_up_plane_A)
    COUNT(2);
    movem_push(kD7);
    cpu.d[7] = 0;
  LABEL(0x1030CE)
    COUNT(4);
    push_icf(lct_a0.get(), kPlaneA, cpu.d[7]);
    CALL_ADDR(set_icf_start, 0x1030DC)
    COUNT(5);
    cpu.a[7] += 12;
    push_icf(lct_a1.get(), kPlaneA, cpu.d[7]);
    CALL_ADDR(set_icf_start, 0x1030EE)
    COUNT(4);
    cpu.a[7] += 12;
    cpu.d[7] += 1;
    if (int32_t(cpu.d[7]) <= int32_t(kTop)) BACK_EDGE(0x1030CE);
    COUNT(2);
    movem_pop(kD7);
    RTS();
  END
}
REGISTER_ROUTINE(fade_up_plane_A, 0x1030CE, 0x1030DC, 0x1030EE);

// fade_out_plane_A(): D7 the factor.
ROUTINE(fade_out_plane_A, 0x103112, 0x103160) {
  BEGIN(fade_out_plane_A)
    COUNT(2);
    movem_push(kD7);
    cpu.d[7] = kTop;
  LABEL(0x10311C)
    COUNT(4);
    push_icf(lct_a0.get(), kPlaneA, cpu.d[7]);
    CALL_ADDR(set_icf_start, 0x10312A)
    COUNT(5);
    cpu.a[7] += 12;
    push_icf(lct_a1.get(), kPlaneA, cpu.d[7]);
    CALL_ADDR(set_icf_start, 0x10313C)
    COUNT(4);
    cpu.a[7] += 12;
    cpu.d[7] -= 1;
    if (int32_t(cpu.d[7]) >= 0) BACK_EDGE(0x10311C);
    COUNT(2);
    movem_pop(kD7);
    RTS();
  END
}
REGISTER_ROUTINE(fade_out_plane_A, 0x10311C, 0x10312A, 0x10313C);

// fade_out_plane_B(): D7 the factor.
ROUTINE(fade_out_plane_B, 0x103160, 0x1031AE) {
  BEGIN(fade_out_plane_B)
    COUNT(2);
    movem_push(kD7);
    cpu.d[7] = kTop;
  LABEL(0x10316A)
    COUNT(4);
    push_icf(lct_b0.get(), kPlaneB, cpu.d[7]);
    CALL_ADDR(set_icf_start, 0x103178)
    COUNT(5);
    cpu.a[7] += 12;
    push_icf(lct_b1.get(), kPlaneB, cpu.d[7]);
    CALL_ADDR(set_icf_start, 0x10318A)
    COUNT(4);
    cpu.a[7] += 12;
    cpu.d[7] -= 1;
    if (int32_t(cpu.d[7]) >= 0) BACK_EDGE(0x10316A);
    COUNT(2);
    movem_pop(kD7);
    RTS();
  END
}
REGISTER_ROUTINE(fade_out_plane_B, 0x10316A, 0x103178, 0x10318A);
