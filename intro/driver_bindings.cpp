// The intro module's CD-i driver bindings: real-time play on the disc file, display control
// and the pointer on the video path, and the colour-memory request. Each saves the registers
// it loads, makes one system call and gives 0 (or the value wanted), or -1 with
// bumper_errno = D1; every register but D0 comes back as it was.
//
// Two call sequences lie before the bindings that use them, so those reach them by a branch
// back (which may yield once the registers are loaded):
//   0xE1700 (in bumper_cdfm_abort's span)     the get-status of bumper_cdfm_position;
//   0xE1780 (in bumper_cdfm_position's span)  the SS_DC set-status of the three display
//                                             writes, whose failure branches back again to
//                                             the restore at 0xE178C.
// bumper_cdfm_play runs on into bumper_cdfm_abort's call at 0xE1642. The pointer and
// colour-memory bindings branch back from their failure blocks to their restores as well.
#include "intro/intro_steps.h"

namespace {
constexpr uint32_t kSetStt = 0x8E, kGetStt = 0x8D, kColourMem = 0x5C;
constexpr uint32_t kSsPlay = 0x2D, kSsAbort = 0x31, kSsPosition = 5, kSsDc = 0x56, kSsPt = 0x59;
constexpr uint32_t kDcWriteFctBlock = 2, kDcWriteFctInstr = 4, kDcWriteLctInstr = 10, kPtSignal = 1;

constexpr uint16_t kCdfmSaved = regs_d(1, 1) | regs_a(0, 0);
constexpr uint16_t kPositionSaved = regs_d(1, 2);
constexpr uint16_t kDcSaved = regs_d(1, 6) | regs_a(0, 0);
constexpr uint16_t kPtStatusSaved = regs_d(1, 2) | regs_a(0, 0);
constexpr uint16_t kPtSignalSaved = regs_d(1, 3);
constexpr uint16_t kColourSaved = regs_d(1, 1) | regs_a(2, 2);

// Argument n (3 = the first on the stack) once `mask` is saved below the return address.
uint32_t saved_arg(int n, uint16_t mask) {
  return read32(cpu.a[7] + 4 * uint32_t(__builtin_popcount(mask)) + 4 + 4 * uint32_t(n - 3));
}
// The saved D1, lowest in every set here but the colour binding's.
uint32_t saved_d1() { return read32(cpu.a[7]); }
// MOVE.L D1,bumper_errno; MOVEQ #-1,D0.
void failure() {
  record_errno();
  fail_result();
}
}  // namespace

// ---- real-time play ------------------------------------------------------------------------

// bumper_cdfm_play(path, pcb): A0 the PCB, D1.w SS_Play; the call is bumper_cdfm_abort's.
ROUTINE(bumper_cdfm_play, 0xE162E, 0xE163A) {
  BEGIN(bumper_cdfm_play)
    COUNT(4);
    movem_push(kCdfmSaved);
    cpu.a[0] = cpu.d[1];
    set_low16(cpu.d[1], kSsPlay);
    JUMP_INTO(bumper_cdfm_abort, 0xE1642);
  END
}
REGISTER_ROUTINE(bumper_cdfm_play);

// bumper_cdfm_abort(path): D1.w SS_Abort. Its span also holds bumper_cdfm_position's call.
ROUTINE(bumper_cdfm_abort, 0xE163A, 0xE1736) {
  BEGIN(bumper_cdfm_abort)
    COUNT(2);
    movem_push(kCdfmSaved);
    set_low16(cpu.d[1], kSsAbort);
  LABEL(0xE1642)
    // A successful play or abort may deliver a queued signal before the trap comes back.
    COUNT(1);
    TRAP0(kSetStt, 0xE1646)
    COUNT(1);
    if (!cpu.c) goto done;
    COUNT(3);
    failure();
    goto restore;
  done:
    COUNT(1);
    set_result(0);
  restore:
    COUNT(2);
    movem_pop(kCdfmSaved);
    RTS();
  LABEL(0xE1700)
    // bumper_cdfm_position's get-status: D0 = the position it gives in D2.
    COUNT(1);
    TRAP0(kGetStt, 0xE1704)
    COUNT(1);
    if (!cpu.c) goto position;
    COUNT(3);
    failure();
    goto position_restore;
  position:
    COUNT(1);
    set_result(cpu.d[2]);
  position_restore:
    COUNT(2);
    movem_pop(kPositionSaved);
    RTS();
  END
}
REGISTER_ROUTINE(bumper_cdfm_abort, 0xE1642, 0xE1646, 0xE1700, 0xE1704);

// bumper_cdfm_position(path): D1.w 5, back to the get-status before it. Its span holds the
// display writes' call sequence.
ROUTINE(bumper_cdfm_position, 0xE1736, 0xE17BC) {
  BEGIN(bumper_cdfm_position)
    COUNT(3);
    movem_push(kPositionSaved);
    set_low16(cpu.d[1], kSsPosition);
    BRANCH_BACK_TO(bumper_cdfm_abort, 0xE1700);
  LABEL(0xE1780)
    // SS_DC with the function in D2 and its arguments in D3-D6 and A0, loaded by the caller.
    COUNT(2);
    set_low16(cpu.d[1], kSsDc);
    TRAP0(kSetStt, 0xE1786)
    COUNT(1);
    if (cpu.c) GOTO(0xE1792);
    COUNT(1);
    set_result(0);
  LABEL(0xE178C)
    COUNT(2);
    movem_pop(kDcSaved);
    RTS();
  LABEL(0xE1792)
    COUNT(3);
    failure();
    BACK_EDGE(0xE178C);
  END
}
REGISTER_ROUTINE(bumper_cdfm_position, 0xE1780, 0xE1786, 0xE178C, 0xE1792);

// ---- display control -----------------------------------------------------------------------

// bumper_dc_write_lct_instr(path, lct, line, column, instruction): D2 10, D3.w the LCT,
// D4.w the line, D5 the column, D6 the instruction.
ROUTINE(bumper_dc_write_lct_instr, 0xE17BC, 0xE17C8) {
  BEGIN(bumper_dc_write_lct_instr)
    COUNT(7);
    movem_push(kDcSaved);
    cpu.d[2] = kDcWriteLctInstr;
    set_low16(cpu.d[3], cpu.d[1]);
    set_low16(cpu.d[4], saved_arg(3, kDcSaved));
    cpu.d[5] = saved_arg(4, kDcSaved);
    cpu.d[6] = saved_arg(5, kDcSaved);
    BRANCH_BACK_TO(bumper_cdfm_position, 0xE1780);
  END
}
REGISTER_ROUTINE(bumper_dc_write_lct_instr);

// bumper_dc_write_fct_instr(path, fct, index, instruction): D2 4, D3.w the FCT, D4.w the
// index, D5 the instruction.
ROUTINE(bumper_dc_write_fct_instr, 0xE17C8, 0xE183A) {
  BEGIN(bumper_dc_write_fct_instr)
    COUNT(6);
    movem_push(kDcSaved);
    cpu.d[2] = kDcWriteFctInstr;
    set_low16(cpu.d[3], cpu.d[1]);
    set_low16(cpu.d[4], saved_arg(3, kDcSaved));
    cpu.d[5] = saved_arg(4, kDcSaved);
    BRANCH_BACK_TO(bumper_cdfm_position, 0xE1780);
  END
}
REGISTER_ROUTINE(bumper_dc_write_fct_instr);

// bumper_dc_write_fct_block(path, fct, first, count, buffer): D2 2, D3.w the FCT, D4.w the
// first index, D5.w the count, A0 the buffer.
ROUTINE(bumper_dc_write_fct_block, 0xE183A, 0xE1850) {
  BEGIN(bumper_dc_write_fct_block)
    COUNT(7);
    movem_push(kDcSaved);
    cpu.d[2] = kDcWriteFctBlock;
    set_low16(cpu.d[3], cpu.d[1]);
    set_low16(cpu.d[4], saved_arg(3, kDcSaved));
    set_low16(cpu.d[5], saved_arg(4, kDcSaved));
    cpu.a[0] = saved_arg(5, kDcSaved);
    BRANCH_BACK_TO(bumper_cdfm_position, 0xE1780);
  END
}
REGISTER_ROUTINE(bumper_dc_write_fct_block);

// ---- the pointer ---------------------------------------------------------------------------

// bumper_pt_status(path, &buttons, &x, &y): SS_PT get-status with D1 = 0x59, D2.w = 0. Only
// a success writes the three longs: the buttons zero-extended, x and y sign-extended.
ROUTINE(bumper_pt_status, 0xE1850, 0xE1890) {
  BEGIN(bumper_pt_status)
    COUNT(4);
    movem_push(kPtStatusSaved);
    cpu.d[1] = kSsPt;
    set_low16(cpu.d[2], 0);
    TRAP0(kGetStt, 0xE185E)
    COUNT(1);
    if (cpu.c) GOTO(0xE1884);
    COUNT(10);
    cpu.a[0] = saved_d1();
    write32(cpu.a[0], cpu.d[0] & 0xFFFF);
    cpu.a[0] = saved_arg(3, kPtStatusSaved);
    write32(cpu.a[0], sext16(cpu.d[1] >> 16));
    cpu.a[0] = saved_arg(4, kPtStatusSaved);
    write32(cpu.a[0], sext16(cpu.d[1]));
    set_result(0);
  LABEL(0xE187E)
    COUNT(2);
    movem_pop(kPtStatusSaved);
    RTS();
  LABEL(0xE1884)
    COUNT(3);
    failure();
    BACK_EDGE(0xE187E);
  END
}
REGISTER_ROUTINE(bumper_pt_status, 0xE185E, 0xE187E, 0xE1884);

// bumper_pt_signal(path, signal): SS_PT set-status 1, D3 the signal.
ROUTINE(bumper_pt_signal, 0xE1890, 0xE18BA) {
  BEGIN(bumper_pt_signal)
    COUNT(5);
    movem_push(kPtSignalSaved);
    cpu.d[3] = cpu.d[1];
    set_low16(cpu.d[1], kSsPt);
    cpu.d[2] = kPtSignal;
    TRAP0(kSetStt, 0xE18A0)
    COUNT(1);
    if (cpu.c) GOTO(0xE18AC);
    COUNT(1);
    set_result(0);
  LABEL(0xE18A6)
    COUNT(2);
    movem_pop(kPtSignalSaved);
    RTS();
  LABEL(0xE18AC)
    COUNT(3);
    failure();
    BACK_EDGE(0xE18A6);
  END
}
REGISTER_ROUTINE(bumper_pt_signal, 0xE18A0, 0xE18A6, 0xE18AC);

// ---- colour memory -------------------------------------------------------------------------

// bumper_colour_mem_request(bytes, type): F$SRqCMem; D0 = the block (A2 of the call).
ROUTINE(bumper_colour_mem_request, 0xE18BA, 0xE193A) {
  BEGIN(bumper_colour_mem_request)
    COUNT(2);
    movem_push(kColourSaved);
    TRAP0(kColourMem, 0xE18C2)
    COUNT(1);
    if (cpu.c) GOTO(0xE18CE);
    COUNT(1);
    set_result(cpu.a[2]);
  LABEL(0xE18C8)
    COUNT(2);
    movem_pop(kColourSaved);
    RTS();
  LABEL(0xE18CE)
    COUNT(3);
    failure();
    BACK_EDGE(0xE18C8);
  END
}
REGISTER_ROUTINE(bumper_colour_mem_request, 0xE18C2, 0xE18C8, 0xE18CE);
