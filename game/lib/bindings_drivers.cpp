// The library's driver call bindings: set-status and get-status requests on device paths.
// No frame: the path is at 4(A7) and the second argument at 8(A7) before the MOVEM; blocks
// shared between neighbours read their arguments A7-relative past the same MOVEM.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint32_t kSetStt = 0x8E, kGetStt = 0x8D;

// D0 = path, D1 = second argument (when there is one), then the MOVEM.
void enter(uint16_t mask, bool second) {
  // The arguments are read before the MOVEM moves A7. With a second argument, D1 is loaded before
  // the push, so the saved D1 is that argument, and the caller finds it in D1 on return. Without
  // one, the caller's own D1 is saved.
  cpu.d[0] = entry_arg(0);
  if (second) cpu.d[1] = entry_arg(1);
  movem_push(mask);
}
// Replacing the low word alone leaves the high word of D1 as it was. A failing trap puts its error
// in the low word, so lib_errno can hold both: 0x70009 with error 0xBC stores 0x000700BC.
void code(uint32_t status) { set_low16(cpu.d[1], status); }
void low_word(int reg, uint32_t v) { set_low16(cpu.d[reg], v); }
// Two 16-bit values share one register, with higher bits dropped: 0x10064 and 0x20032 give
// 0x00640032.
uint32_t pair(uint32_t hi, uint32_t lo) { return (hi & 0xFFFF) << 16 | (lo & 0xFFFF); }

// A mask fixes the size of the saved block, so push, argument reads and pop must name the same
// one. A routine that joins a neighbour's block must have pushed the mask that block pops, even
// when it changes fewer registers.
constexpr uint16_t kCdfm = regs_d(1, 2) | regs_a(0, 0);
constexpr uint16_t kSmOut = regs_d(1, 4) | regs_a(0, 0);
constexpr uint16_t kSmCreate = regs_d(1, 4) | regs_a(0, 1);
constexpr uint16_t kD1D3 = regs_d(1, 3);
constexpr uint16_t kSmDesc = regs_d(1, 3) | regs_a(0, 0);
constexpr uint16_t kDcCreate = regs_d(1, 5);
constexpr uint16_t kDcLink = regs_d(1, 6);
constexpr uint16_t kDcBlock = regs_d(1, 7) | regs_a(0, 0);
constexpr uint16_t kGcShape = regs_d(1, 5) | regs_a(0, 0);
}  // namespace

// ---- CD file manager -----------------------------------------------------------------------

ROUTINE(cdfm_play, 0x11FCC0, 0x11FE5C) {
  // The blocks from 0x11FD62 on also serve cdfm_abort and cdfm_setstat_39, which arrive with the
  // kCdfm registers saved and the status code in D1.
  BEGIN(cdfm_play)
    COUNT(6);
    enter(kCdfm, true);
    cpu.a[0] = cpu.d[1];
    code(0x2D);
  LABEL(0x11FD62)
    COUNT(1);
    TRAP0(kSetStt, 0x11FD66)
    COUNT(1);
    if (cpu.c) GOTO(0x11FE48);
    COUNT(1);
    GOTO(0x11FE54);
  LABEL(0x11FE48)
    COUNT(4);
    // D1 still holds the error here; after the pop it would be the saved value. The -1 comes last,
    // so the flags describe it.
    store_errno();
    movem_pop(kCdfm);
    minus_one();
    RTS();
  LABEL(0x11FE54)
    COUNT(2);
    set_d0(0);
  LABEL(0x11FE58)
    COUNT(2);
    movem_pop(kCdfm);
    RTS();
  END
}
REGISTER_ROUTINE(cdfm_play, 0x11FD62, 0x11FD66, 0x11FE48, 0x11FE54, 0x11FE58);

ROUTINE(cdfm_abort, 0x11FCD6, 0x11FCE0) {
  BEGIN(cdfm_abort)
    COUNT(4);
    // There is no second argument, so A0 and the high word of D1 reach the trap as the caller left
    // them.
    enter(kCdfm, false);
    code(0x31);
    JUMP_INTO(cdfm_play, 0x11FD62);
  END
}
REGISTER_ROUTINE(cdfm_abort);

ROUTINE(cdfm_setstat_39, 0x11FD3A, 0x11FD44) {
  BEGIN(cdfm_setstat_39)
    COUNT(4);
    enter(kCdfm, false);
    code(0x39);
    JUMP_INTO(cdfm_play, 0x11FD62);
  END
}
REGISTER_ROUTINE(cdfm_setstat_39);

// ---- sound maps and attenuation ------------------------------------------------------------

ROUTINE(sm_create, 0x11FE96, 0x11FEC6) {
  BEGIN(sm_create)
    COUNT(9);
    enter(kSmCreate, true);
    // Only the low words of D3 and D4 change; their high words keep the caller's bits.
    low_word(3, movem_arg(1, kSmCreate));
    low_word(4, movem_arg(2, kSmCreate));
    cpu.a[1] = movem_arg(3, kSmCreate);
    cpu.d[2] = 0;
    code(0x3B);
    TRAP0(kSetStt, 0x11FEB6)
    COUNT(1);
    if (cpu.c) GOTO(0x11FEC0);
    COUNT(1);
    // Runs on success alone; a failure leaves the caller's variable untouched.
    write32(cpu.a[1], cpu.a[0]);  // the buffer address; D0 keeps the id
  LABEL(0x11FEBA)
    COUNT(2);
    movem_pop(kSmCreate);
    RTS();
  LABEL(0x11FEC0)
    COUNT(3);
    cpu.d[0] = 0xFFFFFFFFu;
    store_errno();
    BACK_EDGE(0x11FEBA);
  END
}
REGISTER_ROUTINE(sm_create, 0x11FEB6, 0x11FEBA, 0x11FEC0);

ROUTINE(sm_output, 0x11FEC8, 0x11FEF4) {
  BEGIN(sm_output)
    COUNT(5);
    enter(kSmOut, true);
    cpu.d[2] = 1;
    cpu.a[0] = movem_arg(2, kSmOut);
  LABEL(0x11FEDA)
    // The id is the low word of the saved D1 (the second argument, or the caller's D1).
    COUNT(3);
    // D1 is the lowest register in the mask, so it lies at A7 after the push.
    low_word(3, read32(cpu.a[7]));
    code(0x3B);
    TRAP0(kSetStt, 0x11FEE4)
    COUNT(1);
    if (cpu.c) GOTO(0x11FEEE);
    COUNT(1);
    set_d0(0);
  LABEL(0x11FEE8)
    COUNT(2);
    movem_pop(kSmOut);
    RTS();
  LABEL(0x11FEEE)
    COUNT(3);
    cpu.d[0] = 0xFFFFFFFFu;
    store_errno();
    BACK_EDGE(0x11FEE8);
  END
}
REGISTER_ROUTINE(sm_output, 0x11FEDA, 0x11FEE4, 0x11FEE8, 0x11FEEE);

ROUTINE(sm_stop, 0x11FEF6, 0x11FF00) {
  BEGIN(sm_stop)
    COUNT(4);
    enter(kSmOut, false);
    cpu.d[2] = 2;
    // The branch may return 0x11FEDA to yield instead of going on. The block can resume there
    // because it needs nothing but the registers and the frame already on the stack.
    BRANCH_BACK_TO(sm_output, 0x11FEDA);
  END
}
REGISTER_ROUTINE(sm_stop);

// The descriptor address of a sound map, or 0 on failure.
ROUTINE(sm_descriptor_address, 0x11FF26, 0x11FF4E) {
  BEGIN(sm_descriptor_address)
    COUNT(7);
    enter(kSmDesc, true);
    cpu.d[2] = 0;
    low_word(3, cpu.d[1]);
    code(0x3B);
    TRAP0(kGetStt, 0x11FF3E)
    COUNT(1);
    if (cpu.c) GOTO(0x11FF48);
    COUNT(1);
    // The driver hands the address over in A0, and D0 must take it before the pop restores A0.
    set_d0(cpu.a[0]);
  LABEL(0x11FF42)
    COUNT(2);
    movem_pop(kSmDesc);
    RTS();
  LABEL(0x11FF48)
    COUNT(3);
    store_errno();
    // Failure gives 0 here instead of -1, and it is set after lib_errno is stored, so the flags
    // follow D0.
    set_d0(0);
    BACK_EDGE(0x11FF42);
  END
}
REGISTER_ROUTINE(sm_descriptor_address, 0x11FF3E, 0x11FF42, 0x11FF48);

ROUTINE(sc_attenuate, 0x11FF7A, 0x11FFA2) {
  BEGIN(sc_attenuate)
    COUNT(7);
    enter(kD1D3, true);
    cpu.d[2] = 0;
    // The whole 32 bits must be copied before code() overwrites the low word of D1.
    cpu.d[3] = cpu.d[1];
    code(0x3D);
    TRAP0(kSetStt, 0x11FF92)
    COUNT(1);
    if (cpu.c) GOTO(0x11FF98);
    COUNT(2);
    set_d0(0);
    GOTO(0x11FF9E);
  LABEL(0x11FF98)
    COUNT(2);
    cpu.d[0] = 0xFFFFFFFFu;
    store_errno();
  LABEL(0x11FF9E)
    COUNT(2);
    movem_pop(kD1D3);
    RTS();
  END
}
REGISTER_ROUTINE(sc_attenuate, 0x11FF92, 0x11FF98, 0x11FF9E);

// ---- display control -----------------------------------------------------------------------

ROUTINE(dc_create_fct, 0x11FFA4, 0x11FFD2) {
  BEGIN(dc_create_fct)
    COUNT(4);
    enter(kDcCreate, true);
    cpu.d[2] = 0;
  LABEL(0x11FFB2)
    COUNT(5);
    // dc_create_lct joins here with its own function number in D2, so these loads must leave D2
    // alone.
    low_word(3, movem_arg(1, kDcCreate));
    low_word(4, movem_arg(2, kDcCreate));
    low_word(5, movem_arg(3, kDcCreate));
    code(0x56);
    TRAP0(kSetStt, 0x11FFC4)
    COUNT(1);
    // On success D0 keeps what the driver returned, which is the result of the call, so it is not
    // cleared as in the neighbours that return 0.
    if (cpu.c) GOTO(0x11FFCC);
  LABEL(0x11FFC6)
    COUNT(2);
    movem_pop(kDcCreate);
    RTS();
  LABEL(0x11FFCC)
    COUNT(3);
    cpu.d[0] = 0xFFFFFFFFu;
    store_errno();
    BACK_EDGE(0x11FFC6);
  END
}
REGISTER_ROUTINE(dc_create_fct, 0x11FFB2, 0x11FFC4, 0x11FFC6, 0x11FFCC);

ROUTINE(dc_create_lct, 0x11FFD4, 0x11FFE0) {
  BEGIN(dc_create_lct)
    COUNT(5);
    enter(kDcCreate, true);
    cpu.d[2] = 6;
    BRANCH_BACK_TO(dc_create_fct, 0x11FFB2);
  END
}
REGISTER_ROUTINE(dc_create_lct);

// The trap and exit that dc_fn15 and dc_fn19 share lie below both of them.
ROUTINE(dc_fn_tail, 0x120012, 0x12002C) {
  // This block has no entry sequence: whoever branches here must have saved kD1D3 and loaded D0
  // and D2. dc_fn15 enters at the top, dc_fn19 only at the failure exit 0x120026.
  BEGIN(dc_fn_tail)
    COUNT(3);
    low_word(3, movem_arg(1, kD1D3));
    code(0x56);
    TRAP0(kSetStt, 0x12001C)
    COUNT(1);
    if (cpu.c) GOTO(0x120026);
    COUNT(1);
    set_d0(0);
  LABEL(0x120020)
    COUNT(2);
    movem_pop(kD1D3);
    RTS();
  LABEL(0x120026)
    COUNT(3);
    cpu.d[0] = 0xFFFFFFFFu;
    store_errno();
    BACK_EDGE(0x120020);
  END
}
REGISTER_ROUTINE(dc_fn_tail, 0x12001C, 0x120020, 0x120026);

ROUTINE(dc_fn15, 0x12004A, 0x120056) {
  BEGIN(dc_fn15)
    COUNT(5);
    enter(kD1D3, true);
    cpu.d[2] = 15;
    BRANCH_BACK_TO(dc_fn_tail, 0x120012);
  END
}
REGISTER_ROUTINE(dc_fn15);

ROUTINE(dc_fn19, 0x12005A, 0x120078) {
  BEGIN(dc_fn19)
    COUNT(7);
    enter(kD1D3, true);
    cpu.d[2] = 19;
    low_word(3, cpu.d[1]);
    code(0x56);
    TRAP0(kSetStt, 0x120072)
    COUNT(1);
    // dc_fn19 makes its own trap and borrows only the failure exit, which pops the same mask. On
    // success D0 stays as the driver left it.
    if (cpu.c) BRANCH_BACK_TO(dc_fn_tail, 0x120026);
  LABEL(0x120074)
    COUNT(2);
    movem_pop(kD1D3);
    RTS();
  END
}
REGISTER_ROUTINE(dc_fn19, 0x120072, 0x120074);

ROUTINE(dc_fct_to_lct, 0x12007A, 0x1200AA) {
  BEGIN(dc_fct_to_lct)
    COUNT(4);
    // kDcLink saves D6, which this routine does not change, because dc_lct_to_lct and
    // dc_write_lct_instr load D6 and leave through this exit.
    enter(kDcLink, true);
    cpu.d[2] = 12;
  LABEL(0x120088)
    COUNT(1);
    // The fourth argument goes in whole. dc_line_signal and dc_execute join just below, at
    // 0x12008C, so D5 keeps the caller's value for them.
    cpu.d[5] = movem_arg(3, kDcLink);
  LABEL(0x12008C)
    COUNT(4);
    low_word(3, movem_arg(1, kDcLink));
    low_word(4, movem_arg(2, kDcLink));
    code(0x56);
    TRAP0(kSetStt, 0x12009A)
    COUNT(1);
    if (cpu.c) GOTO(0x1200A4);
    COUNT(1);
    set_d0(0);
  LABEL(0x12009E)
    COUNT(2);
    movem_pop(kDcLink);
    RTS();
  LABEL(0x1200A4)
    COUNT(3);
    cpu.d[0] = 0xFFFFFFFFu;
    store_errno();
    BACK_EDGE(0x12009E);
  END
}
REGISTER_ROUTINE(dc_fct_to_lct, 0x120088, 0x12008C, 0x12009A, 0x12009E, 0x1200A4);

ROUTINE(dc_lct_to_lct, 0x1200AC, 0x1200C0) {
  BEGIN(dc_lct_to_lct)
    COUNT(6);
    enter(kDcLink, true);
    cpu.d[2] = 13;
    // Just the low word here, while dc_write_lct_instr passes all 32 bits in D6.
    low_word(6, movem_arg(4, kDcLink));
    BRANCH_BACK_TO(dc_fct_to_lct, 0x120088);
  END
}
REGISTER_ROUTINE(dc_lct_to_lct);

ROUTINE(dc_write_lct_instr, 0x1200C0, 0x1200D4) {
  BEGIN(dc_write_lct_instr)
    COUNT(6);
    enter(kDcLink, true);
    cpu.d[2] = 10;
    cpu.d[6] = movem_arg(4, kDcLink);
    BRANCH_BACK_TO(dc_fct_to_lct, 0x120088);
  END
}
REGISTER_ROUTINE(dc_write_lct_instr);

ROUTINE(dc_write_fct_instr, 0x1200D4, 0x1200E4) {
  BEGIN(dc_write_fct_instr)
    COUNT(5);
    enter(kDcLink, true);
    cpu.d[2] = 4;
    BRANCH_BACK_TO(dc_fct_to_lct, 0x120088);
  END
}
REGISTER_ROUTINE(dc_write_fct_instr);

ROUTINE(dc_line_signal, 0x1200E4, 0x1200F4) {
  BEGIN(dc_line_signal)
    COUNT(5);
    enter(kDcLink, true);
    cpu.d[2] = 17;
    // Joining at 0x12008C skips the D5 load, as this call has no fourth argument; at 0x120088 the
    // load would take whatever lies further up the stack.
    BRANCH_BACK_TO(dc_fct_to_lct, 0x12008C);
  END
}
REGISTER_ROUTINE(dc_line_signal);

ROUTINE(dc_execute, 0x1200F4, 0x120104) {
  BEGIN(dc_execute)
    COUNT(5);
    enter(kDcLink, true);
    cpu.d[2] = 14;
    BRANCH_BACK_TO(dc_fct_to_lct, 0x12008C);
  END
}
REGISTER_ROUTINE(dc_execute);

ROUTINE(dc_read_lct_block, 0x120104, 0x120140) {
  BEGIN(dc_read_lct_block)
    COUNT(4);
    enter(kDcBlock, true);
    cpu.d[2] = 7;
  LABEL(0x120112)
    COUNT(3);
    // Entry for the seven-argument calls: D6, D7 and A0 come from the fifth to the seventh
    // argument. dc_write_fct_block has five and joins below, at 0x12011E.
    low_word(6, movem_arg(4, kDcBlock));
    low_word(7, movem_arg(5, kDcBlock));
    cpu.a[0] = movem_arg(6, kDcBlock);
  LABEL(0x12011E)
    COUNT(5);
    low_word(3, movem_arg(1, kDcBlock));
    low_word(4, movem_arg(2, kDcBlock));
    low_word(5, movem_arg(3, kDcBlock));
    code(0x56);
    TRAP0(kSetStt, 0x120130)
    COUNT(1);
    if (cpu.c) GOTO(0x12013A);
    COUNT(1);
    set_d0(0);
  LABEL(0x120134)
    COUNT(2);
    movem_pop(kDcBlock);
    RTS();
  LABEL(0x12013A)
    COUNT(3);
    cpu.d[0] = 0xFFFFFFFFu;
    store_errno();
    BACK_EDGE(0x120134);
  END
}
REGISTER_ROUTINE(dc_read_lct_block, 0x120112, 0x12011E, 0x120130, 0x120134, 0x12013A);

ROUTINE(dc_write_lct_block, 0x120162, 0x12016E) {
  BEGIN(dc_write_lct_block)
    COUNT(5);
    enter(kDcBlock, true);
    cpu.d[2] = 28;
    BRANCH_BACK_TO(dc_read_lct_block, 0x120112);
  END
}
REGISTER_ROUTINE(dc_write_lct_block);

ROUTINE(dc_write_fct_block, 0x120186, 0x120196) {
  BEGIN(dc_write_fct_block)
    COUNT(6);
    enter(kDcBlock, true);
    cpu.d[2] = 2;
    // A0 comes from the fifth argument, and the branch must skip 0x120112, which would reload A0
    // from the seventh.
    cpu.a[0] = movem_arg(4, kDcBlock);
    BRANCH_BACK_TO(dc_read_lct_block, 0x12011E);
  END
}
REGISTER_ROUTINE(dc_write_fct_block);

// ---- pointer ---------------------------------------------------------------------------------

ROUTINE(pt_status, 0x1201AE, 0x1201EE) {
  BEGIN(pt_status)
    COUNT(6);
    enter(kCdfm, true);
    set_low16(cpu.d[2], 0);
    // A full move, so unlike code() it clears the high word. D1 held the first output address,
    // which stays within reach as the saved D1.
    cpu.d[1] = 0x59;
    TRAP0(kGetStt, 0x1201C2)
    COUNT(1);
    if (cpu.c) GOTO(0x1201E8);
    COUNT(12);
    // The three results must be stored before D0 is cleared and D1 restored. D1 packs x high and y
    // low, both signed: 0x0005FFFB gives x 5 and y -5.
    write32(read32(cpu.a[7]), cpu.d[0] & 0xFFFF);  // buttons, through the saved second argument
    write32(movem_arg(3, kCdfm), sext16(cpu.d[1]));      // y
    write32(movem_arg(2, kCdfm), sext16(cpu.d[1] >> 16));  // x
    set_d0(0);
  LABEL(0x1201E2)
    COUNT(2);
    movem_pop(kCdfm);
    RTS();
  LABEL(0x1201E8)
    COUNT(3);
    store_errno();
    minus_one();
    BACK_EDGE(0x1201E2);
  END
}
REGISTER_ROUTINE(pt_status, 0x1201C2, 0x1201E2, 0x1201E8);

ROUTINE(pt_set_position, 0x1201F0, 0x12021E) {
  BEGIN(pt_set_position)
    COUNT(4);
    enter(kD1D3, true);
    cpu.d[2] = 3;
  LABEL(0x1201FE)
    COUNT(5);
    // pt_fn4 shares the code from 0x1201FE on, so its two arguments are packed the same way.
    cpu.d[3] = pair(movem_arg(1, kD1D3), movem_arg(2, kD1D3));
    code(0x59);
    TRAP0(kSetStt, 0x12020E)
    COUNT(1);
    if (cpu.c) GOTO(0x120218);
    COUNT(1);
    set_d0(0);
  LABEL(0x120212)
    COUNT(2);
    movem_pop(kD1D3);
    RTS();
  LABEL(0x120218)
    COUNT(3);
    store_errno();
    minus_one();
    BACK_EDGE(0x120212);
  END
}
REGISTER_ROUTINE(pt_set_position, 0x1201FE, 0x12020E, 0x120212, 0x120218);

ROUTINE(pt_fn4, 0x120220, 0x12022C) {
  BEGIN(pt_fn4)
    COUNT(5);
    enter(kD1D3, true);
    cpu.d[2] = 4;
    BRANCH_BACK_TO(pt_set_position, 0x1201FE);
  END
}
REGISTER_ROUTINE(pt_fn4);

// ---- graphics cursor -------------------------------------------------------------------------

ROUTINE(gc_set_blink, 0x120230, 0x120298) {
  BEGIN(gc_set_blink)
    COUNT(5);
    enter(kD1D3, true);
    cpu.d[2] = 6;
  LABEL(0x12024E)
    COUNT(4);
    // gc_set_position joins here to have its arguments packed. gc_show, gc_hide, gc_set_colour and
    // gc_set_origin join after it, at 0x120280, where D3 is taken as it is.
    cpu.d[3] = pair(movem_arg(1, kD1D3), movem_arg(2, kD1D3));
    GOTO(0x120280);
  LABEL(0x120280)
    COUNT(2);
    code(0x52);
    TRAP0(kSetStt, 0x120288)
    COUNT(1);
    if (cpu.c) GOTO(0x120292);
    COUNT(1);
    set_d0(0);
  LABEL(0x12028C)
    COUNT(2);
    movem_pop(kD1D3);
    RTS();
  LABEL(0x120292)
    COUNT(3);
    store_errno();
    minus_one();
    BACK_EDGE(0x12028C);
  END
}
REGISTER_ROUTINE(gc_set_blink, 0x12024E, 0x120280, 0x120288, 0x12028C, 0x120292);

ROUTINE(gc_set_position, 0x120240, 0x12024E) {
  BEGIN(gc_set_position)
    COUNT(4);
    enter(kD1D3, true);
    cpu.d[2] = 0;
    JUMP_INTO(gc_set_blink, 0x12024E);
  END
}
REGISTER_ROUTINE(gc_set_position);

ROUTINE(gc_show, 0x120258, 0x120264) {
  BEGIN(gc_show)
    COUNT(4);
    // D3 goes to the trap with the caller's value, since this call has nothing to put there.
    enter(kD1D3, false);
    cpu.d[2] = 1;
    JUMP_INTO(gc_set_blink, 0x120280);
  END
}
REGISTER_ROUTINE(gc_show);

ROUTINE(gc_hide, 0x120264, 0x120270) {
  BEGIN(gc_hide)
    COUNT(4);
    enter(kD1D3, false);
    cpu.d[2] = 2;
    JUMP_INTO(gc_set_blink, 0x120280);
  END
}
REGISTER_ROUTINE(gc_hide);

ROUTINE(gc_set_colour, 0x120270, 0x120280) {
  BEGIN(gc_set_colour)
    COUNT(5);
    enter(kD1D3, true);
    cpu.d[2] = 4;
    // D3 takes the full argument before the shared block puts the status code in the low word of
    // D1.
    cpu.d[3] = cpu.d[1];
    JUMP_INTO(gc_set_blink, 0x120280);
  END
}
REGISTER_ROUTINE(gc_set_colour);

ROUTINE(gc_set_shape, 0x12029A, 0x1202DA) {
  BEGIN(gc_set_shape)
    COUNT(14);
    enter(kGcShape, true);
    cpu.d[2] = 3;
    cpu.d[3] = pair(movem_arg(1, kGcShape), movem_arg(2, kGcShape));
    // The next two values are packed like the first two: 16 and 18 give 0x00100012.
    cpu.d[4] = pair(movem_arg(3, kGcShape), movem_arg(4, kGcShape));
    low_word(5, movem_arg(5, kGcShape));
    cpu.a[0] = movem_arg(6, kGcShape);
    code(0x52);
    TRAP0(kSetStt, 0x1202CA)
    COUNT(1);
    if (cpu.c) GOTO(0x1202D4);
    COUNT(1);
    set_d0(0);
  LABEL(0x1202CE)
    COUNT(2);
    movem_pop(kGcShape);
    RTS();
  LABEL(0x1202D4)
    COUNT(3);
    store_errno();
    minus_one();
    BACK_EDGE(0x1202CE);
  END
}
REGISTER_ROUTINE(gc_set_shape, 0x1202CA, 0x1202CE, 0x1202D4);

ROUTINE(gc_set_origin, 0x1202DC, 0x1202EE) {
  BEGIN(gc_set_origin)
    COUNT(6);
    enter(kD1D3, true);
    cpu.d[2] = 5;
    // The caller has already packed this argument, so 0x00100020 is copied whole instead of being
    // built by pair().
    cpu.d[3] = cpu.d[1];
    BRANCH_BACK_TO(gc_set_blink, 0x120280);
  END
}
REGISTER_ROUTINE(gc_set_origin);
