// The intro module's calling convention and the 68000 steps its routines share.
//
// The convention (every routine of the module):
// - The first argument comes in D0, the second in D1, both as longs. Further arguments are
//   longs pushed last first; once the callee has set up its frame (LINK A5,#0: push A5,
//   A5 = A7) the third is at 8(A5), the fourth at 12(A5), and so on. The caller pops them.
//   The result comes back in D0; routines that wrap a system call return -1 for a failure.
// - A5 is a frame pointer, never a data pointer: on return A7 = A5 and A5 is popped.
// - A6 is the data pointer, the process's data area + 0x8000, and no routine changes it.
//   The globals sit at negative offsets from it (intro/intro_globals.h, made from
//   intro/globals.table); the static data is the 1,480 bytes from A6-32768 up, and the stack
//   lies above it, growing down towards it.
// - D0 and D1 may be changed by any call. A C routine saves (MOVEM) every other register it
//   changes; the OS-9 bindings keep D1 as well, except bumper_os9_sysmem_request, which
//   leaves the error in D1 after a failure. kRoutineKept and kBindingKept are these sets, for
//   the register check of the tests.
// - The C routines of the module begin with bumper_stack_check (D0 = minus the stack bytes
//   they use) right after saving their registers; the library routines and bindings do not.
// - A call to a distant routine first loads the distance to the callee into A0, A1 or D0 and
//   calls relative to the PC through it. No callee reads that value, so it is not modelled:
//   the load is one more instruction in the caller's COUNT and nothing else.
// - Named C++ labels (goto out;) are for forward branches inside one block only; every jump
//   back goes through LABEL and BACK_EDGE, which yields (entry_check fails on a named label
//   placed before its goto).
#pragma once
#include <cstdint>

#include "intro/intro_globals.h"
#include "intro/intro_routines.h"
#include "runtime/core/ops.h"
#include "runtime/core/routine.h"

// ---- frames and arguments ------------------------------------------------------------------

// LINK A5,#disp and UNLK A5.
inline void link_a5(int32_t disp = 0) { link(5, disp); }
inline void unlk_a5() { unlk(5); }
// Argument n as the convention counts them (3 = the third, the first one on the stack), read
// from the frame: 8(A5) upward.
inline uint32_t frame_param(int n) { return read32(cpu.a[5] + 8 + 4 * uint32_t(n - 3)); }
// A slot of the frame: disp(A5).
template <int Width = 4, bool Signed = false>
inline MemView<Width, Signed> frame_slot(int32_t disp) {
  return {cpu.a[5] + uint32_t(disp)};
}

// ---- results and errors --------------------------------------------------------------------

// MOVE.L <value>,D0 / MOVEQ #n,D0: the result with the flags the move leaves.
inline void set_result(uint32_t v) {
  cpu.d[0] = v;
  flags_logic<4>(v);
}
// MOVEQ #-1,D0: a binding's failure.
inline void fail_result() { set_result(0xFFFFFFFFu); }
// MOVE.L D1,bumper_errno: a failed call's error, all of D1 (the caller's high word kept).
inline void record_errno() {
  bumper_errno.set(cpu.d[1]);
  flags_logic<4>(cpu.d[1]);
}

// ---- register sets -------------------------------------------------------------------------

// What a routine of the module leaves as it found it (bit 0 = D0 .. bit 15 = A7).
inline constexpr uint16_t kRoutineKept = regs_d(2, 7) | regs_a(0, 7);
// What a binding leaves as it found it: D1 too.
inline constexpr uint16_t kBindingKept = regs_d(1, 7) | regs_a(0, 7);
