// The intro module's OS-9 bindings: arguments into the call's registers, TRAP #0, and a set
// carry turned into -1 with bumper_errno = D1. Also the exits, the signal trampoline and the
// three stubs that lie among them.
//
// The nine framed bindings (LINK A5 and D1, D2, A0 saved below it) end in one shared tail
// that lies in bumper_os9_close's span, just before bumper_os9_readln:
//   0xE2792  BCC to 0xE279A          (the result as the binding left it)
//   0xE2794  MOVE.L D1,errno; MOVEQ #-1,D0
//   0xE279A  MOVEM.L -12(A5),D1/D2/A0; UNLK A5; RTS
// bumper_os9_close owns it and runs it there. A binding above it branches back to it: that
// branch may yield, so the binding yields into the owner's entry once the deadline has come
// and otherwise runs the tail in place. bumper_os9_open, below it, branches forward and
// just runs it in place. The two memory bindings share a tail of their own the same way:
// the restore at 0xE2B48 (owned by bumper_os9_sysmem_request) and the failure at 0xE2B5E
// (owned by bumper_os9_sysmem_return).
#include "intro/intro_steps.h"

namespace {
constexpr uint16_t kFrameSaved = regs_d(1, 2) | regs_a(0, 0);  // A0 at A5-4, D2 at A5-8, D1 at A5-12
constexpr uint16_t kAttachSaved = regs_a(1, 2);                 // below the frame's three
constexpr uint32_t kEndOfFile = 211;
constexpr uint32_t kBadSeekMode = 0xFFFFFFCBu;  // -53

// LINK A5,#0 and the MOVEM below the frame.
void frame_enter() {
  link_a5();
  movem_push(kFrameSaved);
}
// The shared tail's blocks, for a binding that runs them in place.
void tail_failure() {
  record_errno();
  fail_result();
}
void tail_restore() {
  cpu.d[1] = frame_slot(-12).get();
  cpu.d[2] = frame_slot(-8).get();
  cpu.a[0] = frame_slot(-4).get();
  unlk_a5();
}
// The memory bindings' restore: A2 from -4(A5).
void memory_restore() {
  cpu.a[2] = frame_slot(-4).get();
  unlk_a5();
}
// MOVE.W D1,D0 on a name in D0: its high word with the mode or type word of D1.
uint32_t name_with_word(uint32_t name, uint32_t word) { return (name & 0xFFFF0000u) | (word & 0xFFFF); }
}  // namespace

// ---- the framed bindings and their tail ----------------------------------------------------

// bumper_os9_open(name, mode): I$Open; D0 = the path number.
ROUTINE(bumper_os9_open, 0xE268A, 0xE26A0) {
  BEGIN(bumper_os9_open)
    COUNT(6);
    frame_enter();
    cpu.a[0] = cpu.d[0];
    cpu.d[0] = name_with_word(cpu.d[0], cpu.d[1]);
    cpu.d[2] = 0;
    TRAP0(0x84, 0xE269C)
    // Forward to the tail.
    COUNT(2);
    if (cpu.c) {
      COUNT(2);
      tail_failure();
    }
    COUNT(3);
    tail_restore();
    RTS();
  END
}
REGISTER_ROUTINE(bumper_os9_open, 0xE269C);

// bumper_os9_close(path): I$Close; D0 = the path number as given. Owns the shared tail.
ROUTINE(bumper_os9_close, 0xE26A0, 0xE27A4) {
  BEGIN(bumper_os9_close)
    COUNT(3);
    frame_enter();
    TRAP0(0x8F, 0xE26AC)
    COUNT(1);
  LABEL(0xE2792)
    COUNT(1);
    if (!cpu.c) GOTO(0xE279A);
  LABEL(0xE2794)
    COUNT(2);
    tail_failure();
  LABEL(0xE279A)
    COUNT(3);
    tail_restore();
    RTS();
  END
}
REGISTER_ROUTINE(bumper_os9_close, 0xE26AC, 0xE2792, 0xE2794, 0xE279A);

// bumper_os9_readln(path, buffer, count): I$ReadLn; D0 = the bytes read, 0 at end of file
// (bumper_errno then untouched). The test of the error lies before the trap.
ROUTINE(bumper_os9_readln, 0xE27A4, 0xE27EE) {
  BEGIN(bumper_os9_readln)
    COUNT(5);
    frame_enter();
    cpu.a[0] = cpu.d[1];
    cpu.d[1] = frame_param(3);
    goto trap;
  LABEL(0xE27B6)
    COUNT(2);
    flags_cmp<2>(cpu.d[1], kEndOfFile);
    if (!cpu.z) {
      if (deadline_reached()) BRANCH_BACK_TO(bumper_os9_close, 0xE2794);
      COUNT(2);
      tail_failure();
      COUNT(3);
      tail_restore();
      RTS();
    }
    COUNT(2);
    set_result(0);
    if (deadline_reached()) BRANCH_BACK_TO(bumper_os9_close, 0xE279A);
    COUNT(3);
    tail_restore();
    RTS();
  trap:
    COUNT(1);
    TRAP0(0x8B, 0xE27C8)
    COUNT(1);
    if (cpu.c) BACK_EDGE(0xE27B6);
    COUNT(2);
    set_result(cpu.d[1]);
    if (deadline_reached()) BRANCH_BACK_TO(bumper_os9_close, 0xE279A);
    COUNT(3);
    tail_restore();
    RTS();
  END
}
REGISTER_ROUTINE(bumper_os9_readln, 0xE27B6, 0xE27C8);

// bumper_os9_seek(path, offset, mode): the base from the mode's low byte (0 the start, 1 the
// position, 2 the size, through I$GetStt), then I$Seek; D0 = the new position.
ROUTINE(bumper_os9_seek, 0xE27EE, 0xE287A) {
  BEGIN(bumper_os9_seek)
    COUNT(5);
    frame_enter();
    cpu.d[2] = frame_param(3);
    flags_logic<1>(cpu.d[2]);
    if ((cpu.d[2] & 0xFF) == 0) {
      COUNT(2);
      cpu.d[2] = 0;
      goto add;
    }
    COUNT(2);
    if ((cpu.d[2] & 0xFF) == 1) {
      COUNT(2);
      cpu.d[1] = 5;
      goto get_status;
    }
    COUNT(2);
    if ((cpu.d[2] & 0xFF) == 2) {
      COUNT(1);
      cpu.d[1] = 2;
      goto get_status;
    }
    // Any other mode: a failure without a system call.
    COUNT(2);
    cpu.d[1] = kBadSeekMode;
    if (deadline_reached()) BRANCH_BACK_TO(bumper_os9_close, 0xE2794);
    COUNT(2);
    tail_failure();
    COUNT(3);
    tail_restore();
    RTS();
  get_status:
    COUNT(1);
    TRAP0(0x8D, 0xE281E)
    COUNT(1);
    if (cpu.c) {
      if (deadline_reached()) BRANCH_BACK_TO(bumper_os9_close, 0xE2794);
      COUNT(2);
      tail_failure();
      COUNT(3);
      tail_restore();
      RTS();
    }
  add:
    // The offset, saved by the MOVEM at -12(A5).
    COUNT(3);
    cpu.d[2] += frame_slot(-12).get();
    cpu.d[1] = cpu.d[2];
    TRAP0(0x88, 0xE282C)
    COUNT(1);
    if (cpu.c) {
      if (deadline_reached()) BRANCH_BACK_TO(bumper_os9_close, 0xE2794);
      COUNT(2);
      tail_failure();
      COUNT(3);
      tail_restore();
      RTS();
    }
    COUNT(2);
    set_result(cpu.d[1]);
    if (deadline_reached()) BRANCH_BACK_TO(bumper_os9_close, 0xE279A);
    COUNT(3);
    tail_restore();
    RTS();
  END
}
REGISTER_ROUTINE(bumper_os9_seek, 0xE281E, 0xE282C);

// bumper_sleep_seconds(seconds): the 1/256-second form, D0 << 8 with bit 31, then the sleep.
ROUTINE(bumper_sleep_seconds, 0xE287A, 0xE2880) {
  BEGIN(bumper_sleep_seconds)
    COUNT(2);
    cpu.d[0] = op_lsl_l(cpu.d[0], 8);
    cpu.z = (cpu.d[0] & 0x80000000u) == 0;  // BSET #31,D0
    cpu.d[0] |= 0x80000000u;
    JUMP_INTO(bumper_os9_sleep, 0xE2880);
  END
}
REGISTER_ROUTINE(bumper_sleep_seconds);

// bumper_os9_sleep(ticks): F$Sleep; D0 = the ticks left.
ROUTINE(bumper_os9_sleep, 0xE2880, 0xE29A8) {
  BEGIN(bumper_os9_sleep)
    COUNT(3);
    frame_enter();
    TRAP0(0x0A, 0xE288C)
    COUNT(1);
    if (deadline_reached()) BRANCH_BACK_TO(bumper_os9_close, 0xE2792);
    COUNT(1);
    if (cpu.c) {
      COUNT(2);
      tail_failure();
    }
    COUNT(3);
    tail_restore();
    RTS();
  END
}
REGISTER_ROUTINE(bumper_os9_sleep, 0xE288C);

// bumper_os9_getsys(offset, size): F$SetSys as a read; D0 = the value (D2 of the call).
ROUTINE(bumper_os9_getsys, 0xE29A8, 0xE2A08) {
  BEGIN(bumper_os9_getsys)
    COUNT(4);
    frame_enter();
    cpu.d[1] |= 0x80000000u;
    TRAP0(0x27, 0xE29B8)
    COUNT(1);
    if (cpu.c) {
      if (deadline_reached()) BRANCH_BACK_TO(bumper_os9_close, 0xE2794);
      COUNT(2);
      tail_failure();
      COUNT(3);
      tail_restore();
      RTS();
    }
    COUNT(2);
    set_result(cpu.d[2]);
    if (deadline_reached()) BRANCH_BACK_TO(bumper_os9_close, 0xE279A);
    COUNT(3);
    tail_restore();
    RTS();
  END
}
REGISTER_ROUTINE(bumper_os9_getsys, 0xE29B8);

// bumper_os9_attach_module(name, type): attach by name (A1 and A2 kept as well); D0 = the
// module's header.
ROUTINE(bumper_os9_attach_module, 0xE2A08, 0xE2A54) {
  BEGIN(bumper_os9_attach_module)
    COUNT(6);
    frame_enter();
    movem_push(kAttachSaved);
    cpu.a[0] = cpu.d[0];
    cpu.d[0] = name_with_word(cpu.d[0], cpu.d[1]);
    TRAP0(0x00, 0xE2A1C)
    COUNT(1);
    if (!cpu.c) {
      COUNT(1);
      set_result(cpu.a[2]);
    }
    COUNT(2);
    movem_pop(kAttachSaved);  // the carry survives it
    if (deadline_reached()) BRANCH_BACK_TO(bumper_os9_close, 0xE2792);
    COUNT(1);
    if (cpu.c) {
      COUNT(2);
      tail_failure();
    }
    COUNT(3);
    tail_restore();
    RTS();
  END
}
REGISTER_ROUTINE(bumper_os9_attach_module, 0xE2A1C);

// bumper_os9_unload(name, type): F$UnLoad; D0 = the value loaded for the call.
ROUTINE(bumper_os9_unload, 0xE2A54, 0xE2B36) {
  BEGIN(bumper_os9_unload)
    COUNT(5);
    frame_enter();
    cpu.a[0] = cpu.d[0];
    cpu.d[0] = name_with_word(cpu.d[0], cpu.d[1]);
    TRAP0(0x1D, 0xE2A64)
    COUNT(1);
    if (deadline_reached()) BRANCH_BACK_TO(bumper_os9_close, 0xE2792);
    COUNT(1);
    if (cpu.c) {
      COUNT(2);
      tail_failure();
    }
    COUNT(3);
    tail_restore();
    RTS();
  END
}
REGISTER_ROUTINE(bumper_os9_unload, 0xE2A64);

// bumper_os9_intercept(handler): records the C handler and installs the trampoline (none for
// 0) with F$Icpt; D0 as given.
ROUTINE(bumper_os9_intercept, 0xE2B66, 0xE2B82) {
  BEGIN(bumper_os9_intercept)
    COUNT(5);
    frame_enter();
    bumper_signal_function.set(cpu.d[0]);
    cpu.a[0] = cpu.d[0];
    if (cpu.a[0] != 0) {
      COUNT(1);
      cpu.a[0] = bumper_signal_trampoline_start;
    }
    COUNT(1);
    TRAP0(0x09, 0xE2B7E)
    COUNT(1);
    if (deadline_reached()) BRANCH_BACK_TO(bumper_os9_close, 0xE2792);
    COUNT(1);
    if (cpu.c) {
      COUNT(2);
      tail_failure();
    }
    COUNT(3);
    tail_restore();
    RTS();
  END
}
REGISTER_ROUTINE(bumper_os9_intercept, 0xE2B7E);

// ---- the memory bindings -------------------------------------------------------------------

// bumper_os9_sysmem_request(bytes): F$SRqMem; D0 = the block, bumper_granted_size = the
// bytes granted. After a failure D1 keeps the error.
ROUTINE(bumper_os9_sysmem_request, 0xE2B36, 0xE2B50) {
  BEGIN(bumper_os9_sysmem_request)
    COUNT(3);
    link_a5();
    push_long(cpu.a[2]);
    TRAP0(0x28, 0xE2B40)
    COUNT(1);
    if (cpu.c) {
      // Forward to the failure block at 0xE2B5E, which branches back to the restore.
      COUNT(3);
      record_errno();
      fail_result();
      BACK_EDGE(0xE2B48);
    }
    COUNT(2);
    bumper_granted_size.set(cpu.d[0]);
    set_result(cpu.a[2]);
  LABEL(0xE2B48)
    COUNT(3);
    memory_restore();
    RTS();
  END
}
REGISTER_ROUTINE(bumper_os9_sysmem_request, 0xE2B40, 0xE2B48);

// bumper_os9_sysmem_return(bytes, block): F$SRtMem; D0 as given.
ROUTINE(bumper_os9_sysmem_return, 0xE2B50, 0xE2B66) {
  BEGIN(bumper_os9_sysmem_return)
    COUNT(4);
    link_a5();
    push_long(cpu.a[2]);
    cpu.a[2] = cpu.d[1];
    TRAP0(0x29, 0xE2B5C)
    COUNT(1);
    if (!cpu.c) goto restore;
  LABEL(0xE2B5E)
    COUNT(3);
    record_errno();
    fail_result();
  restore:
    if (deadline_reached()) BRANCH_BACK_TO(bumper_os9_sysmem_request, 0xE2B48);
    COUNT(3);
    memory_restore();
    RTS();
  END
}
REGISTER_ROUTINE(bumper_os9_sysmem_return, 0xE2B5C, 0xE2B5E);

// ---- signals -------------------------------------------------------------------------------

// bumper_signal_trampoline(): entered by the signal delivery with D1 = the signal: the C
// handler with the signal as its first argument, then F$RTE. Never returns to a caller.
ROUTINE(bumper_signal_trampoline, 0xE2B82, 0xE2B8E) {
  BEGIN(bumper_signal_trampoline)
    COUNT(3);
    cpu.d[0] = cpu.d[1];
    cpu.a[0] = bumper_signal_function.get();
    CALL_PTR(cpu.a[0], 0xE2B8A)
    COUNT(1);
    TAIL_TRAP0(0x1E, 0xE2B8E);
  END
}
REGISTER_ROUTINE(bumper_signal_trampoline, 0xE2B8A);

// bumper_os9_sigmask(level): F$SigMask with D1 = the level; D0 = 0. Saves only D1. A queued
// signal may be delivered, and handled, before the trap comes back.
ROUTINE(bumper_os9_sigmask, 0xE2B8E, 0xE2BC6) {
  BEGIN(bumper_os9_sigmask)
    COUNT(5);
    link_a5();
    push_long(cpu.d[1]);
    cpu.d[1] = cpu.d[0];
    set_result(0);
    TRAP0(0x57, 0xE2B9C)
    COUNT(1);
    if (cpu.c) goto failed;
    COUNT(1);
    set_result(0);
  LABEL(0xE2BA0)
    COUNT(3);
    cpu.d[1] = frame_slot(-4).get();
    unlk_a5();
    RTS();
  failed:
    COUNT(3);
    record_errno();
    fail_result();
    BACK_EDGE(0xE2BA0);
  END
}
REGISTER_ROUTINE(bumper_os9_sigmask, 0xE2B9C, 0xE2BA0);

// ---- exits and stubs -----------------------------------------------------------------------

// bumper_exit(status): a frame that is never removed, the two clean-up stubs, F$Exit.
ROUTINE(bumper_exit, 0xE2BC6, 0xE2BDC) {
  BEGIN(bumper_exit)
    COUNT(3);
    link_a5();
    cpu.d[1] = cpu.d[0];
    CALL(bumper_return_stub1, 0xE2BD0)
    COUNT(1);
    CALL(bumper_return_stub2, 0xE2BD4)
    COUNT(1);
    TAIL_TRAP0(0x06, 0xE2BD8);
  END
}
REGISTER_ROUTINE(bumper_exit, 0xE2BD0, 0xE2BD4);

// bumper_exit_now(status): F$Exit at once.
ROUTINE(bumper_exit_now, 0xE2BDC, 0xE2BE6) {
  BEGIN(bumper_exit_now)
    COUNT(2);
    cpu.d[1] = cpu.d[0];
    TAIL_TRAP0(0x06, 0xE2BE2);
  END
}
REGISTER_ROUTINE(bumper_exit_now);

// ORI #1,CCR and RTS: the carry set, the other flags kept.
ROUTINE(bumper_error_return_stub, 0xE2BE6, 0xE2BEC) {
  BEGIN(bumper_error_return_stub)
    COUNT(2);
    cpu.c = 1;
    RTS();
  END
}
REGISTER_ROUTINE(bumper_error_return_stub);

ROUTINE(bumper_return_stub1, 0xE2BEC, 0xE2BEE) {
  BEGIN(bumper_return_stub1)
    COUNT(1);
    RTS();
  END
}
REGISTER_ROUTINE(bumper_return_stub1);

ROUTINE(bumper_return_stub2, 0xE2BEE, 0xE2BF0) {
  BEGIN(bumper_return_stub2)
    COUNT(1);
    RTS();
  END
}
REGISTER_ROUTINE(bumper_return_stub2);
