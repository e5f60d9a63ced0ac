// The library's OS-9 system-call bindings: C arguments from the stack into the call's
// registers, TRAP #0, then carry set -> -1 with lib_errno = D1.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
// Runs 68000 library code on the shared cpu registers and emulated memory. The routines hold no
// state in C++ locals, so a run can leave at a trap or a backward branch and resume at one of the
// registered addresses. The first group of bindings restores registers in exit blocks of its own.
// The later group starts with frame_enter and ends in frame_binding_exit, in some cases by way of
// blocks inside os9_read or os9_attach_module. The block entered decides whether D0, D1, A2 or 0
// becomes the result. Between the groups stand the signal trampoline that os9_intercept installs
// and two stubs.
constexpr uint16_t kFrameSaved = regs_d(1, 2) | regs_a(0, 0);  // A0 at A6-4, D2 at A6-8, D1 at A6-12

// LINK A6,#0 and the MOVEM below the frame.
void frame_enter() {
  // The three saved registers land at fixed offsets below A6, and frame_binding_exit reads them
  // back by those offsets. A routine may therefore jump to that exit only after it has come
  // through here.
  link(6, 0);
  movem_push(kFrameSaved);
}

}  // namespace

// ---- bindings with their own exits ---------------------------------------------------------

ROUTINE(os9_sysmem_request, 0x11F0C6, 0x11F0EC) {
  // Returns the block address that the trap leaves in A2 and writes the granted size through the
  // second argument. No frame is linked, so both arguments are fetched before the pushes move the
  // stack pointer. D1 is overwritten and not restored.
  BEGIN(os9_sysmem_request)
    COUNT(4);
    cpu.d[0] = entry_arg(0);
    cpu.d[1] = entry_arg(1);
    push_long(cpu.a[2]);
    push_long(cpu.a[0]);
    TRAP0(0x28, 0x11F0D6)
    COUNT(1);
    if (cpu.c) GOTO(0x11F0E4);
    COUNT(3);
    // D1 still holds the caller's size address, because the trap replaces it only on failure.
    cpu.a[0] = cpu.d[1];
    write32(cpu.a[0], cpu.d[0]);  // the granted size
    set_d0(cpu.a[2]);
  LABEL(0x11F0DE)
    COUNT(2);
    // The pops run in the reverse order of the pushes, and success and failure both leave through
    // here.
    cpu.a[0] = pop_long();
    cpu.a[2] = pop_long();
    RTS();
  LABEL(0x11F0E4)
    COUNT(3);
    // D0 is free to be overwritten at this point because the error number is in D1.
    cpu.d[0] = 0xFFFFFFFFu;
    store_errno();
    BACK_EDGE(0x11F0DE);
  END
}
// The addresses listed are the points where the routine can be entered again: behind the trap and
// at its two labels.
REGISTER_ROUTINE(os9_sysmem_request, 0x11F0D6, 0x11F0DE, 0x11F0E4);

// A failure is not looked at.
ROUTINE(os9_sysmem_return, 0x11F0EC, 0x11F100) {
  // The result is D0 as the trap leaves it, so handing back 1024 bytes gives 1024 even when the
  // trap fails, and lib_errno keeps its old value.
  BEGIN(os9_sysmem_return)
    COUNT(5);
    cpu.d[0] = entry_arg(0);
    cpu.d[1] = entry_arg(1);
    push_long(cpu.a[2]);
    // The trap takes the block address in A2, so the caller's A2 has to be on the stack before
    // this.
    cpu.a[2] = cpu.d[1];
    TRAP0(0x29, 0x11F0FC)
    COUNT(2);
    cpu.a[2] = pop_long();
    RTS();
  END
}
REGISTER_ROUTINE(os9_sysmem_return, 0x11F0FC);

// Uses the same trap as os9_alarm_cycle, with D1 choosing the operation: 0 here, 2 there. Success
// gives 0 and not the alarm id that is still in D0.
ROUTINE(os9_alarm_delete, 0x11F31A, 0x11F33A) {
  BEGIN(os9_alarm_delete)
    COUNT(5);
    link(6, 0);
    push_long(cpu.d[1]);
    cpu.d[0] = frame_arg(0);
    cpu.d[1] = 0;
    TRAP0(0x56, 0x11F32A)
    COUNT(1);
    if (cpu.c) GOTO(0x11F334);
    COUNT(1);
    set_d0(0);
  LABEL(0x11F32E)
    COUNT(3);
    cpu.d[1] = pop_long();
    // The flags on return describe the restored D1, not the result in D0.
    flags_logic<4>(cpu.d[1]);
    unlk(6);
    RTS();
  LABEL(0x11F334)
    COUNT(3);
    // D1 has to reach lib_errno before the exit block pops the caller's D1 over it.
    store_errno();
    minus_one();
    BACK_EDGE(0x11F32E);
  END
}
REGISTER_ROUTINE(os9_alarm_delete, 0x11F32A, 0x11F32E, 0x11F334);

// The trap and exit of os9_alarm_cycle lie just below its start; the start branches back.
ROUTINE(os9_alarm_cycle_tail, 0x11F350, 0x11F368) {
  // Relies on the frame that os9_alarm_cycle has built, with the first argument in D0, 2 in D1 and
  // the second argument in D3.
  BEGIN(os9_alarm_cycle_tail)
    COUNT(3);
    // Only the low word moves: 0x123401F4 puts 0x01F4 into D2 and leaves D2's upper half as the
    // caller had it. D0 is then free to be cleared for the trap.
    set_low16(cpu.d[2], cpu.d[0]);
    cpu.d[0] = 0;
    TRAP0(0x56, 0x11F358)
    COUNT(1);
    // On success D0 already holds the alarm id and goes back unchanged.
    if (!cpu.c) GOTO(0x11F360);
    COUNT(2);
    store_errno();
    minus_one();
  LABEL(0x11F360)
    COUNT(3);
    // The four saved registers D1 to D4 take 16 bytes, so this offset must follow the register
    // mask pushed by os9_alarm_cycle.
    cpu.a[7] = cpu.a[6] - 16;
    movem_pop(regs_d(1, 4));
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(os9_alarm_cycle_tail, 0x11F358, 0x11F360);

// Loads the registers and builds the frame; the trap, the error handling and the return all happen
// in os9_alarm_cycle_tail, whose exit undoes this frame.
ROUTINE(os9_alarm_cycle, 0x11F368, 0x11F3B2) {
  BEGIN(os9_alarm_cycle)
    COUNT(7);
    link(6, 0);
    movem_push(regs_d(1, 4));
    cpu.d[0] = frame_arg(0);
    cpu.d[1] = 2;
    cpu.d[3] = frame_arg(1);
    BRANCH_BACK_TO(os9_alarm_cycle_tail, 0x11F350);
  END
}
REGISTER_ROUTINE(os9_alarm_cycle);

// Closes every stream, then ends the process; does not come back.
ROUTINE(os9_exit, 0x11F3B2, 0x11F3DC) {
  // The status waits on the stack while the two calls run, since they may change D0, and is popped
  // into D1, where the trap expects it. The frame is not unlinked because control does not return.
  BEGIN(os9_exit)
    COUNT(4);
    link(6, 0);
    cpu.d[0] = frame_arg(0);
    push_long(cpu.d[0]);
    CALL(return_stub, 0x11F3C0)
    COUNT(1);
    CALL(close_all_streams, 0x11F3C4)
    COUNT(2);
    cpu.d[1] = pop_long();
  LABEL(0x11F3D4)
    COUNT(1);
    TAIL_TRAP0(0x06, 0x11F3D8);
  END
}
REGISTER_ROUTINE(os9_exit, 0x11F3C0, 0x11F3C4, 0x11F3D4);

// Ends the process without closing anything.
ROUTINE(os9_exit_now, 0x11F3CE, 0x11F3D4) {
  BEGIN(os9_exit_now)
    COUNT(2);
    // The shared trap block takes the status from D1. Entering there skips the stream closing that
    // os9_exit does first.
    cpu.d[0] = cpu.d[1] = entry_arg(0);
    JUMP_INTO(os9_exit, 0x11F3D4);
  END
}
REGISTER_ROUTINE(os9_exit_now);

// Returns the block address from A2 and also records it in lib_colour_block. A failed request
// leaves that global as it was.
ROUTINE(os9_colour_mem_request, 0x11F3DC, 0x11F408) {
  BEGIN(os9_colour_mem_request)
    COUNT(5);
    link(6, 0);
    movem_push(regs_d(1, 1) | regs_a(2, 2));
    cpu.d[0] = frame_arg(0);
    cpu.d[1] = frame_arg(1);
    TRAP0(0x5C, 0x11F3F0)
    COUNT(1);
    if (cpu.c) GOTO(0x11F400);
    COUNT(2);
    lib_colour_block.set(cpu.a[2]);
    set_d0(cpu.a[2]);
  LABEL(0x11F3F8)
    COUNT(3);
    // D1 and A2 are the two saved registers, 8 bytes in all. A2 can be restored here because its
    // result has already been copied to D0.
    cpu.a[7] = cpu.a[6] - 8;
    movem_pop(regs_d(1, 1) | regs_a(2, 2));
    unlk(6);
    RTS();
  LABEL(0x11F400)
    COUNT(3);
    cpu.d[0] = 0xFFFFFFFFu;
    store_errno();
    BACK_EDGE(0x11F3F8);
  END
}
REGISTER_ROUTINE(os9_colour_mem_request, 0x11F3F0, 0x11F3F8, 0x11F400);

// Returns the module address from A2. A0 to A2 and D1 are saved around the trap, which makes the
// 16 bytes that the exit steps back over.
ROUTINE(os9_load, 0x11F408, 0x11F43A) {
  BEGIN(os9_load)
    COUNT(9);
    link(6, 0);
    movem_push(regs_d(1, 1) | regs_a(0, 2));
    cpu.a[0] = frame_arg(0);
    // Bit 7 of the mode byte is forced on, and the upper 24 bits remain from the name address:
    // name 0x00129000 with mode 5 gives 0x00129085.
    cpu.d[0] = (cpu.a[0] & 0xFFFFFF00u) | ((frame_arg(1) & 0xFF) | 0x80);
    cpu.d[1] = frame_arg(2);
    TRAP0(0x01, 0x11F428)
    COUNT(1);
    if (cpu.c) GOTO(0x11F434);
    COUNT(1);
    set_d0(cpu.a[2]);
  LABEL(0x11F42C)
    COUNT(3);
    cpu.a[7] = cpu.a[6] - 16;
    movem_pop(regs_d(1, 1) | regs_a(0, 2));
    unlk(6);
    RTS();
  LABEL(0x11F434)
    COUNT(3);
    cpu.d[0] = 0xFFFFFFFFu;
    store_errno();
    BACK_EDGE(0x11F42C);
  END
}
REGISTER_ROUTINE(os9_load, 0x11F428, 0x11F42C, 0x11F434);

// Works like os9_sysmem_request, but the granted size goes to heap_granted_size instead of to a
// caller's address. Its exit and error blocks also serve heap_sysmem_return.
ROUTINE(heap_sysmem_request, 0x11F72A, 0x11F766) {
  BEGIN(heap_sysmem_request)
    COUNT(4);
    link(6, 0);
    push_long(cpu.a[2]);
    cpu.d[0] = frame_arg(0);
    TRAP0(0x28, 0x11F738)
    COUNT(1);
    if (cpu.c) GOTO(0x11F75E);
    COUNT(2);
    heap_granted_size.set(cpu.d[0]);
    set_d0(cpu.a[2]);
  LABEL(0x11F740)
    COUNT(3);
    // A2 is fetched by its offset from A6, so this exit fits any frame whose first push after the
    // link was A2.
    cpu.a[2] = local(-4).get();
    unlk(6);
    RTS();
  LABEL(0x11F75E)
    COUNT(3);
    cpu.d[0] = 0xFFFFFFFFu;
    store_errno();
    BACK_EDGE(0x11F740);
  END
}
REGISTER_ROUTINE(heap_sysmem_request, 0x11F738, 0x11F740, 0x11F75E);

// Builds the same frame as heap_sysmem_request and finishes in its blocks. Success returns D0 as
// the trap leaves it, the size that was passed in.
ROUTINE(heap_sysmem_return, 0x11F748, 0x11F75E) {
  BEGIN(heap_sysmem_return)
    COUNT(6);
    link(6, 0);
    push_long(cpu.a[2]);
    cpu.d[0] = frame_arg(0);
    // The copy in D1 shows up in a failure: the error number replaces only the low word, so block
    // 0x50000 with error 0xCF leaves lib_errno at 0x000500CF.
    cpu.d[1] = cpu.a[2] = frame_arg(1);
    TRAP0(0x29, 0x11F75C)
    COUNT(1);
    if (!cpu.c) BRANCH_BACK_TO(heap_sysmem_request, 0x11F740);
    JUMP_INTO(heap_sysmem_request, 0x11F75E);
  END
}
REGISTER_ROUTINE(heap_sysmem_return, 0x11F75C);

// Passes its argument in D1 with D0 cleared, and returns 0 on success whatever the trap leaves in
// D0.
ROUTINE(os9_sigmask, 0x11F8D6, 0x11F8F8) {
  BEGIN(os9_sigmask)
    COUNT(6);
    link(6, 0);
    push_long(cpu.d[1]);
    cpu.d[0] = 0;
    cpu.d[1] = frame_arg(0);
    TRAP0(0x57, 0x11F8E8)
    COUNT(1);
    if (cpu.c) GOTO(0x11F8F2);
    COUNT(1);
    set_d0(0);
  LABEL(0x11F8EC)
    COUNT(3);
    cpu.d[1] = pop_long();
    flags_logic<4>(cpu.d[1]);
    unlk(6);
    RTS();
  LABEL(0x11F8F2)
    COUNT(3);
    store_errno();
    minus_one();
    BACK_EDGE(0x11F8EC);
  END
}
REGISTER_ROUTINE(os9_sigmask, 0x11F8E8, 0x11F8EC, 0x11F8F2);

// Takes a format and four addresses. The trap's D0 to D3 are stored through the addresses in
// order, and nothing is written on failure. The addresses are used untested, so the caller must
// supply all four.
ROUTINE(os9_time, 0x11FA38, 0x11FA76) {
  BEGIN(os9_time)
    COUNT(6);
    link(6, 0);
    movem_push(regs_d(1, 3) | regs_a(0, 1));
    cpu.d[0] = frame_arg(0);
    cpu.d[1] = frame_arg(1);
    cpu.d[2] = 0;
    TRAP0(0x15, 0x11FA4E)
    COUNT(1);
    if (cpu.c) GOTO(0x11FA70);
  LABEL(0x11FA50)
    COUNT(9);
    // The arguments are read again through A6, which still works after the trap has replaced the
    // registers they were loaded into.
    write32(frame_arg(1), cpu.d[0]);
    write32(frame_arg(2), cpu.d[1]);
    // This field is 16 bits wide, so a D2 of 0xFFFF0033 stores 0x0033.
    write16(frame_arg(3), cpu.d[2]);
    write32(frame_arg(4), cpu.d[3]);
  LABEL(0x11FA66)
    COUNT(1);
    set_d0(0);
  LABEL(0x11FA68)
    COUNT(3);
    // Five saved registers, D1 to D3 with A0 and A1, make 20 bytes.
    cpu.a[7] = cpu.a[6] - 20;
    movem_pop(regs_d(1, 3) | regs_a(0, 1));
    unlk(6);
    RTS();
  LABEL(0x11FA70)
    COUNT(3);
    cpu.d[0] = 0xFFFFFFFFu;
    store_errno();
    BACK_EDGE(0x11FA68);
  END
}
REGISTER_ROUTINE(os9_time, 0x11FA4E, 0x11FA50, 0x11FA66, 0x11FA68, 0x11FA70);

// ---- routines that are no bindings ---------------------------------------------------------

// Entered by signal delivery: D1 = signal, A6 = the data pointer given to F$Icpt.
ROUTINE(signal_trampoline, 0x11F55E, 0x11F56E) {
  BEGIN(signal_trampoline)
    COUNT(4);
    // The handler is ordinary library code that finds its data through A5, while the signal
    // arrives with that pointer in A6.
    cpu.a[5] = cpu.a[6];
    push_long(cpu.d[1]);
    cpu.a[0] = lib_signal_handler.get();
    CALL_PTR(cpu.a[0], 0x11F568)
    COUNT(2);
    // Drops the pushed signal number. The returning trap needs the stack exactly as it was at
    // delivery.
    cpu.a[7] += 4;
    TAIL_TRAP0(0x1E, 0x11F56C);
  END
}
REGISTER_ROUTINE(signal_trampoline, 0x11F568);

// Does nothing but return; os9_exit calls it before closing the streams.
ROUTINE(return_stub, 0x11F8D4, 0x11F8D6) {
  BEGIN(return_stub)
    COUNT(1);
    RTS();
  END
}
REGISTER_ROUTINE(return_stub);

ROUTINE(error_return_stub, 0x11FAA2, 0x11FAA8) {
  BEGIN(error_return_stub)
    COUNT(2);
    // Sets carry alone and leaves the other condition codes as they were.
    cpu.c = 1;
    RTS();
  END
}
REGISTER_ROUTINE(error_return_stub);

// ---- frame bindings with the shared exit ---------------------------------------------------

// The exit the frame bindings share, entered at one of its blocks: at 0x11F994 the result is
// D0 as left, at 0x11F99E it is 0; either way a set carry makes it -1 with lib_errno.
ROUTINE(frame_binding_exit, 0x11F994, 0x11F9AC) {
  // Any register saved beyond D1, D2 and A0 must be restored before jumping here, because this
  // exit does not know about it.
  BEGIN(frame_binding_exit)
    COUNT(1);
    if (!cpu.c) GOTO(0x11F9A2);
  LABEL(0x11F996)
    COUNT(3);
    // All 32 bits of D1 are stored. The trap sets only the low word, so a count of 0x10000 with
    // error 0xC9 is kept as 0x000100C9. Entering here directly skips the carry test, for callers
    // that already know they failed.
    lib_errno.set(cpu.d[1]);
    minus_one();
    GOTO(0x11F9A2);
  LABEL(0x11F99E)
    COUNT(1);
    if (cpu.c) BACK_EDGE(0x11F996);
  LABEL(0x11F9A0)
    COUNT(1);
    set_d0(0);
  LABEL(0x11F9A2)
    COUNT(3);
    // Restored by offset and not by popping, and only after lib_errno has taken the error number
    // out of D1.
    cpu.d[1] = local(-12).get();
    cpu.d[2] = local(-8).get();
    cpu.a[0] = local(-4).get();
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(frame_binding_exit, 0x11F996, 0x11F99E, 0x11F9A0, 0x11F9A2);

// Returns the path number that the trap leaves in D0.
ROUTINE(os9_open, 0x11F1DE, 0x11F1FC) {
  BEGIN(os9_open)
    COUNT(8);
    frame_enter();
    cpu.a[0] = frame_arg(0);
    cpu.d[1] = frame_arg(1);
    // Only the low word is the mode; the upper half stays from the name address. Name 0x12349000
    // with mode 0x10001 gives 0x12340001, while D1 keeps the whole 0x10001.
    cpu.d[0] = (cpu.a[0] & 0xFFFF0000u) | (cpu.d[1] & 0xFFFF);
    cpu.d[2] = 0;
    TRAP0(0x84, 0x11F1F8)
    COUNT(1);
    JUMP_INTO(frame_binding_exit, 0x11F994);
  END
}
REGISTER_ROUTINE(os9_open, 0x11F1F8);

// Success returns the path number itself, still in D0, so callers must compare with -1 and not
// with 0.
ROUTINE(os9_close, 0x11F1FC, 0x11F20E) {
  BEGIN(os9_close)
    COUNT(4);
    frame_enter();
    cpu.d[0] = frame_arg(0);
    TRAP0(0x8F, 0x11F20C)
    COUNT(1);
    JUMP_INTO(frame_binding_exit, 0x11F994);
  END
}
REGISTER_ROUTINE(os9_close, 0x11F20C);

ROUTINE(os9_create, 0x11F250, 0x11F272) {
  BEGIN(os9_create)
    COUNT(9);
    frame_enter();
    cpu.a[0] = frame_arg(0);
    cpu.d[0] = (cpu.a[0] & 0xFFFF0000u) | (frame_arg(1) & 0xFFFF);
    cpu.d[1] = frame_arg(2);
    cpu.d[2] = frame_arg(3);
    TRAP0(0x83, 0x11F270)
    COUNT(1);
    JUMP_INTO(frame_binding_exit, 0x11F994);
  END
}
REGISTER_ROUTINE(os9_create, 0x11F270);

// Leaves through the block that gives 0, since D0 would otherwise return the 2 loaded for the
// trap. D1 is not loaded, so after a failure the upper half of lib_errno comes from the caller's
// D1.
ROUTINE(os9_delete, 0x11F2EE, 0x11F306) {
  BEGIN(os9_delete)
    COUNT(6);
    frame_enter();
    cpu.a[0] = frame_arg(0);
    cpu.d[0] = 2;
    TRAP0(0x87, 0x11F302)
    COUNT(1);
    JUMP_INTO(frame_binding_exit, 0x11F99E);
  END
}
REGISTER_ROUTINE(os9_delete, 0x11F302);

ROUTINE(os9_get_id, 0x11F478, 0x11F486) {
  BEGIN(os9_get_id)
    COUNT(3);
    frame_enter();
    TRAP0(0x0C, 0x11F484)
    COUNT(1);
    JUMP_INTO(frame_binding_exit, 0x11F994);
  END
}
REGISTER_ROUTINE(os9_get_id, 0x11F484);

// Installs the handler behind the library's trampoline (or removes it for 0).
ROUTINE(os9_intercept, 0x11F538, 0x11F55E) {
  BEGIN(os9_intercept)
    COUNT(6);
    frame_enter();
    cpu.d[0] = frame_arg(0);
    // Stored before the trap, so that a signal arriving as soon as the trap has taken effect finds
    // its handler. The system itself is given the trampoline's address.
    lib_signal_handler.set(cpu.d[0]);
    cpu.a[0] = signal_trampoline_start;
    if (cpu.d[0] != 0) GOTO(0x11F550);
    COUNT(1);
    cpu.a[0] = 0;
  LABEL(0x11F550)
    COUNT(3);
    // The trap takes the data pointer in A6, which is also the frame pointer. It must be popped
    // back before the shared exit, which finds the saved registers through A6.
    push_long(cpu.a[6]);
    cpu.a[6] = cpu.a[5];
    TRAP0(0x09, 0x11F558)
    COUNT(2);
    cpu.a[6] = pop_long();
    JUMP_INTO(frame_binding_exit, 0x11F994);
  END
}
REGISTER_ROUTINE(os9_intercept, 0x11F550, 0x11F558);

// os9_read holds the end-of-file test and the byte-count result that the others share.
ROUTINE(os9_read, 0x11F56E, 0x11F5B6) {
  BEGIN(os9_read)
    COUNT(7);
    frame_enter();
    cpu.d[0] = frame_arg(0);
    cpu.a[0] = frame_arg(1);
    cpu.d[1] = frame_arg(2);
    TRAP0(0x89, 0x11F588)
    COUNT(1);
    if (!cpu.c) GOTO(0x11F5B2);
  LABEL(0x11F58A)
    COUNT(2);
    // Compares the low word only, since the upper half of D1 may still hold part of the count:
    // 0x000100D3 is end of file too.
    flags_cmp<2>(cpu.d[1], 211);
    // The compare has replaced carry, and an error of 216 against 211 leaves it clear. The jump
    // therefore goes past the exit's carry test.
    if (!cpu.z) JUMP_INTO(frame_binding_exit, 0x11F996);
    COUNT(1);
    // Equal values leave carry clear, which is what makes the block at 0x11F99E return 0.
    JUMP_INTO(frame_binding_exit, 0x11F99E);  // end of file: 0, lib_errno untouched
  LABEL(0x11F5B2)
    COUNT(2);
    set_d0(cpu.d[1]);
    JUMP_INTO(frame_binding_exit, 0x11F994);
  END
}
REGISTER_ROUTINE(os9_read, 0x11F588, 0x11F58A, 0x11F5B2);

// Differs from os9_read in its trap code alone; both outcomes continue in os9_read's blocks, which
// works because the frames are identical.
ROUTINE(os9_readln, 0x11F596, 0x11F5B2) {
  BEGIN(os9_readln)
    COUNT(7);
    frame_enter();
    cpu.d[0] = frame_arg(0);
    cpu.a[0] = frame_arg(1);
    cpu.d[1] = frame_arg(2);
    TRAP0(0x8B, 0x11F5B0)
    COUNT(1);
    if (cpu.c) BRANCH_BACK_TO(os9_read, 0x11F58A);
    JUMP_INTO(os9_read, 0x11F5B2);
  END
}
REGISTER_ROUTINE(os9_readln, 0x11F5B0);

// Shares the byte-count result of os9_read but not its end-of-file test, so error 211 gives -1
// here.
ROUTINE(os9_write, 0x11F5B8, 0x11F5D8) {
  BEGIN(os9_write)
    COUNT(7);
    frame_enter();
    cpu.d[0] = frame_arg(0);
    cpu.a[0] = frame_arg(1);
    cpu.d[1] = frame_arg(2);
    TRAP0(0x8A, 0x11F5D2)
    COUNT(1);
    if (!cpu.c) BRANCH_BACK_TO(os9_read, 0x11F5B2);
    COUNT(1);
    JUMP_INTO(frame_binding_exit, 0x11F996);
  END
}
REGISTER_ROUTINE(os9_write, 0x11F5D2);

// Follows os9_write step for step with trap 0x8C.
ROUTINE(os9_writeln, 0x11F5D8, 0x11F5F8) {
  BEGIN(os9_writeln)
    COUNT(7);
    frame_enter();
    cpu.d[0] = frame_arg(0);
    cpu.a[0] = frame_arg(1);
    cpu.d[1] = frame_arg(2);
    TRAP0(0x8C, 0x11F5F2)
    COUNT(1);
    if (!cpu.c) BRANCH_BACK_TO(os9_read, 0x11F5B2);
    COUNT(1);
    JUMP_INTO(frame_binding_exit, 0x11F996);
  END
}
REGISTER_ROUTINE(os9_writeln, 0x11F5F2);

// os9_seek(path, offset, whence): whence 1 and 2 ask the position or size first.
ROUTINE(os9_seek, 0x11F5F8, 0x11F646) {
  BEGIN(os9_seek)
    COUNT(5);
    frame_enter();
    cpu.d[0] = frame_arg(0);
    // Only the low byte is replaced and tested, so a whence of 0x101 acts as 1.
    set_low8(cpu.d[1], frame_arg(2));
    if ((cpu.d[1] & 0xFF) == 0) GOTO(0x11F634);
    COUNT(2);
    if ((cpu.d[1] & 0xFF) == 1) GOTO(0x11F62A);
    COUNT(2);
    if ((cpu.d[1] & 0xFF) == 2) GOTO(0x11F620);
    COUNT(1);
    // An unknown whence fails with 203 without any trap being made.
    cpu.d[1] = 203;
  LABEL(0x11F61C)
    COUNT(1);
    JUMP_INTO(frame_binding_exit, 0x11F996);
  LABEL(0x11F620)
    COUNT(2);
    cpu.d[1] = 2;  // SS_Size
    TRAP0(0x8D, 0x11F626)
    COUNT(1);
    // The trap returns the size in D2, and D0 must still hold the path for the seek that follows.
    if (!cpu.c) GOTO(0x11F636);
    COUNT(1);
    BACK_EDGE(0x11F61C);
  LABEL(0x11F62A)
    COUNT(2);
    cpu.d[1] = 5;  // SS_Pos
    TRAP0(0x8D, 0x11F630)
    COUNT(1);
    if (!cpu.c) GOTO(0x11F636);
    COUNT(1);
    BACK_EDGE(0x11F61C);
  LABEL(0x11F634)
    COUNT(1);
    cpu.d[2] = 0;
  LABEL(0x11F636)
    COUNT(3);
    // Adds the offset to the base with 32-bit wraparound, so a size of 50 and an offset of -4 give
    // 46. Whence 0 arrives with a base of 0.
    cpu.d[2] += frame_arg(1);
    cpu.d[1] = cpu.d[2];
    TRAP0(0x88, 0x11F640)
    COUNT(1);
    if (cpu.c) BACK_EDGE(0x11F61C);
    COUNT(2);
    // D1 still holds the position that was asked for, and that becomes the result.
    set_d0(cpu.d[1]);
    JUMP_INTO(frame_binding_exit, 0x11F994);
  END
}
REGISTER_ROUTINE(os9_seek, 0x11F61C, 0x11F620, 0x11F626, 0x11F62A, 0x11F630, 0x11F634, 0x11F636, 0x11F640);

// os9_attach_module keeps A1 and A2 above the usual three, and holds the result block
// that os9_load_2 shares.
ROUTINE(os9_attach_module, 0x11F766, 0x11F78E) {
  BEGIN(os9_attach_module)
    COUNT(8);
    frame_enter();
    movem_push(regs_a(1, 2));
    cpu.a[0] = frame_arg(0);
    cpu.d[1] = frame_arg(1);
    cpu.d[0] = (cpu.a[0] & 0xFFFF0000u) | (cpu.d[1] & 0xFFFF);
    TRAP0(0x00, 0x11F782)
    COUNT(1);
    // os9_load_2 enters here after its own trap. On failure the A2 copy is skipped and carry must
    // last through the register pops, because the shared exit tests it.
    if (cpu.c) GOTO(0x11F786);
    COUNT(1);
    set_d0(cpu.a[2]);
  LABEL(0x11F786)
    COUNT(2);
    movem_pop(regs_a(1, 2));
    JUMP_INTO(frame_binding_exit, 0x11F994);
  END
}
REGISTER_ROUTINE(os9_attach_module, 0x11F782, 0x11F786);

// Unlike os9_load, it passes the mode as a full word without forcing bit 7.
ROUTINE(os9_load_2, 0x11F78E, 0x11F7AC) {
  BEGIN(os9_load_2)
    COUNT(8);
    frame_enter();
    movem_push(regs_a(1, 2));
    cpu.a[0] = frame_arg(0);
    cpu.d[1] = frame_arg(1);
    cpu.d[0] = (cpu.a[0] & 0xFFFF0000u) | (cpu.d[1] & 0xFFFF);
    TRAP0(0x01, 0x11F7AA)
    COUNT(1);
    BRANCH_BACK_TO(os9_attach_module, 0x11F782);
  END
}
REGISTER_ROUTINE(os9_load_2, 0x11F7AA);

ROUTINE(os9_detach_module, 0x11F7AC, 0x11F7C4) {
  BEGIN(os9_detach_module)
    COUNT(6);
    frame_enter();
    push_long(cpu.a[2]);
    // The module address goes into both registers; the D0 copy becomes the result on success.
    cpu.d[0] = cpu.a[2] = frame_arg(0);
    TRAP0(0x02, 0x11F7C0)
    COUNT(2);
    cpu.a[2] = pop_long();
    JUMP_INTO(frame_binding_exit, 0x11F994);
  END
}
REGISTER_ROUTINE(os9_detach_module, 0x11F7C0);

// Success returns the process id, which is still in D0.
ROUTINE(os9_send, 0x11F7E2, 0x11F7F8) {
  BEGIN(os9_send)
    COUNT(5);
    frame_enter();
    cpu.d[0] = frame_arg(0);
    cpu.d[1] = frame_arg(1);
    TRAP0(0x08, 0x11F7F6)
    COUNT(1);
    JUMP_INTO(frame_binding_exit, 0x11F994);
  END
}
REGISTER_ROUTINE(os9_send, 0x11F7F6);

// os9_wait(status address or 0): the child's exit status as an int at the address.
ROUTINE(os9_wait, 0x11F7FA, 0x11F820) {
  BEGIN(os9_wait)
    COUNT(6);
    frame_enter();
    cpu.d[0] = 0;
    cpu.a[0] = frame_arg(0);
    TRAP0(0x04, 0x11F80E)
    COUNT(1);
    if (cpu.c) JUMP_INTO(frame_binding_exit, 0x11F996);
    COUNT(2);
    // The shared exit tests carry, so it has to be clear on both success paths.
    cpu.c = 0;
    if (cpu.a[0] == 0) JUMP_INTO(frame_binding_exit, 0x11F994);
    COUNT(3);
    // The 16-bit status is widened with a zero upper half: a D1 of 0xABCD1234 stores 0x00001234.
    write16(cpu.a[0], 0);
    write16(cpu.a[0] + 2, cpu.d[1]);
    flags_logic<2>(cpu.d[1]);
    JUMP_INTO(frame_binding_exit, 0x11F994);
  END
}
REGISTER_ROUTINE(os9_wait, 0x11F80E);

// Called through a code pointer by exec_module only.
ROUTINE(os9_fork_chain, 0x11F868, 0x11F8D0) {
  BEGIN(os9_fork_chain)
    COUNT(7 + 10 + 1 + 3 + 1);
    frame_enter();
    movem_push(regs_d(3, 5) | regs_a(1, 1));  // A1 at A6-16 down to D3 at A6-28
    cpu.a[0] = frame_arg(0);
    cpu.d[2] = frame_arg(1);
    cpu.a[1] = frame_arg(2);
    // Packs two 16-bit arguments into one register, the fifth above the fourth: 0x8001 and 0x0101
    // give 0x80010101.
    cpu.d[0] = (frame_arg(4) & 0xFFFF) << 16 | (frame_arg(3) & 0xFFFF);
    cpu.d[1] = frame_arg(5);
    cpu.d[4] = frame_arg(6);
    cpu.d[3] = frame_arg(7);
    cpu.d[5] = 2;
    TRAP0(0x03, 0x11F8C6)
    COUNT(1);
    // These four registers are unknown to the shared exit and go back first; carry from the trap
    // must survive the pops.
    movem_pop(regs_d(3, 5) | regs_a(1, 1));
    COUNT(2);
    JUMP_INTO(frame_binding_exit, 0x11F994);
  END
}
REGISTER_ROUTINE(os9_fork_chain, 0x11F8C6);

// os9_getstat(code, path, third): SS_Opt, SS_Ready, SS_Size, SS_Pos and SS_EOF only.
ROUTINE(os9_getstat, 0x11F8FA, 0x11F962) {
  BEGIN(os9_getstat)
    COUNT(7);
    frame_enter();
    cpu.d[1] = frame_arg(0);
    cpu.d[0] = frame_arg(1);
    // Zero is tested on all 32 bits but the other codes on the low byte, so 0x100 matches none of
    // them and fails with 208.
    if (cpu.d[1] == 0) GOTO(0x11F956);
    COUNT(2);
    if ((cpu.d[1] & 0xFF) == 1) GOTO(0x11F948);
    COUNT(2);
    if ((cpu.d[1] & 0xFF) == 6) GOTO(0x11F95A);
    COUNT(2);
    if ((cpu.d[1] & 0xFF) == 2) GOTO(0x11F936);
    COUNT(2);
    if ((cpu.d[1] & 0xFF) == 5) GOTO(0x11F936);
    COUNT(3);
    cpu.d[1] = 208;
    JUMP_INTO(frame_binding_exit, 0x11F996);
  LABEL(0x11F936)
    COUNT(1);
    TRAP0(0x8D, 0x11F93A)
    COUNT(1);
    if (cpu.c) JUMP_INTO(frame_binding_exit, 0x11F996);
    COUNT(3);
    cpu.a[0] = frame_arg(2);
    // Size and position arrive in D2 and go to the third argument's address; the result is then 0.
    write32(cpu.a[0], cpu.d[2]);
    flags_logic<4>(cpu.d[2]);
    JUMP_INTO(frame_binding_exit, 0x11F99E);
  LABEL(0x11F948)
    COUNT(1);
    TRAP0(0x8D, 0x11F94C)
    COUNT(1);
    if (cpu.c) JUMP_INTO(frame_binding_exit, 0x11F996);
    COUNT(2);
    set_d0(cpu.d[1]);
    JUMP_INTO(frame_binding_exit, 0x11F994);
  LABEL(0x11F956)
    COUNT(1);
    // Code 0 needs the buffer address in A0 and then shares the trap with code 6. Both return the
    // path number on success, so for code 6 end of file appears as -1 with 211 in lib_errno.
    cpu.a[0] = frame_arg(2);
  LABEL(0x11F95A)
    COUNT(1);
    TRAP0(0x8D, 0x11F95E)
    COUNT(1);
    JUMP_INTO(frame_binding_exit, 0x11F994);
  END
}
REGISTER_ROUTINE(os9_getstat, 0x11F936, 0x11F93A, 0x11F948, 0x11F94C, 0x11F956, 0x11F95A, 0x11F95E);
