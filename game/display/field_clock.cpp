// The game's field clock and its plane controls: the wait for the next display line event
// (one per field), a plane's image contribution factor in one line control table, and the
// plane order in plane A's field control table.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
// Image contribution factor instructions: the opcode names the plane, bits 5-0 the factor.
constexpr uint32_t kIcfPlaneA = 0xDB;
constexpr uint32_t kIcfPlaneB = 0xDC;
constexpr uint32_t kFactorMask = 63;
constexpr uint32_t kIcfLine = 0;
constexpr uint32_t kIcfColumn = 1;
// Plane order: entry 5 of plane A's field control table.
constexpr uint32_t kPlaneOrderEntry = 5;
constexpr uint32_t kPlaneAInFront = 0xC2000000;
constexpr uint32_t kPlaneBInFront = 0xC2000001;
}  // namespace

// wait_for_line_event(): the flag polled until the handler sets it again.
ROUTINE(wait_for_line_event, 0x102524, 0x10254E) {
  BEGIN(wait_for_line_event)
    // An event that came before the call is dropped: the wait is for the next one.
    COUNT(1);
    line_event_flag.set(0);
  LABEL(0x10252A)
    COUNT(2);
    if (line_event_flag.get() == 0) BACK_EDGE(0x10252A);
    COUNT(2);
    set_d0(0);
    RTS();
  END
}
REGISTER_ROUTINE(wait_for_line_event, 0x10252A);

// set_icf(lct, plane, factor): D0 the opcode, then the instruction.
ROUTINE(set_icf, 0x1029CC, 0x102A10) {
  BEGIN(set_icf)
    COUNT(6);
    link(6, 0);
    cpu.d[0] = frame_arg(1) == 0 ? kIcfPlaneA : kIcfPlaneB;
    cpu.d[0] = cpu.d[0] << 24 | (frame_arg(2) & kFactorMask);
    COUNT(6);
    push_args({video_path.get(), frame_arg(0), kIcfLine, kIcfColumn, cpu.d[0]});
    CALL_ADDR(dc_write_lct_instr_start, 0x102A04)
    COUNT(3);
    cpu.a[7] += 20;
    tested(cpu.d[0]);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(set_icf, 0x102A04);

// plane_A_over_B(): no registers kept across the call.
ROUTINE(plane_A_over_B, 0x103354, 0x103384) {
  BEGIN(plane_A_over_B)
    COUNT(6);
    link(6, 0);
    push_args({video_path.get(), fct_a.get(), kPlaneOrderEntry, kPlaneAInFront});
    CALL_ADDR(dc_write_fct_instr_start, 0x103378)
    COUNT(3);
    cpu.a[7] += 16;
    tested(cpu.d[0]);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(plane_A_over_B, 0x103378);

// plane_B_over_A(): no registers kept across the call.
ROUTINE(plane_B_over_A, 0x103384, 0x1033B4) {
  BEGIN(plane_B_over_A)
    COUNT(6);
    link(6, 0);
    push_args({video_path.get(), fct_a.get(), kPlaneOrderEntry, kPlaneBInFront});
    CALL_ADDR(dc_write_fct_instr_start, 0x1033A8)
    COUNT(3);
    cpu.a[7] += 16;
    tested(cpu.d[0]);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(plane_B_over_A, 0x1033A8);
