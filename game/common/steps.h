// The 68000 steps every game and library routine is written with, each defined once here,
// with the instruction it stands for. Routines include this, the generated globals, the
// records and the routine list, and keep no private copies of these.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "game/globals.h"
#include "game/records.h"
#include "runtime/core/routine.h"

// ---- results -------------------------------------------------------------------------------

// MOVE.L <value>,D0 / MOVEQ #n,D0: D0 with the flags the move leaves (N, Z; V, C cleared).
inline void set_d0(uint32_t v) {
  cpu.d[0] = v;
  flags_logic<4>(v);
}
// MOVEQ #-1,D0: the failure result of a binding.
inline void minus_one() { set_d0(0xFFFFFFFFu); }
// MOVE.L D1,lib_errno: a failed call's error number, the whole of D1.
inline void store_errno() {
  lib_errno.set(cpu.d[1]);
  flags_logic<4>(cpu.d[1]);
}
// MOVE.L #code,lib_errno: an error number of the library's own.
inline void set_errno(uint32_t code) {
  lib_errno.set(code);
  flags_logic<4>(code);
}
// The flags a MOVE or TST of a long leaves, without moving it (a result already in place).
inline uint32_t tested(uint32_t v) {
  flags_logic<4>(v);
  return v;
}

// ---- arguments -----------------------------------------------------------------------------

// Stack argument n (0 = first) once a MOVEM of `mask` is pushed at entry, with no frame; and
// the address of its slot, for a routine that steps an argument in place.
inline uint32_t movem_arg_slot(int n, uint16_t mask) {
  return cpu.a[7] + 4 * uint32_t(__builtin_popcount(mask)) + 4 + 4 * uint32_t(n);
}
inline uint32_t movem_arg(int n, uint16_t mask) { return read32(movem_arg_slot(n, mask)); }
// Stack argument n pushed below `bytes` of saved registers or locals (no frame).
inline uint32_t stack_arg(int n, uint32_t bytes) { return read32(cpu.a[7] + bytes + 4 + 4 * uint32_t(n)); }

// A C call's arguments in C order, pushed last first (MOVE.L ...,-(A7) each), so the first
// lies lowest; returns the bytes pushed, for the ADDA after the call. Each argument is the
// long it is pushed as, signed or not, as push_long takes it.
struct PushedLong {
  uint32_t value;
  template <class T>
  constexpr PushedLong(T v) : value(uint32_t(v)) {}  // NOLINT: implicit on purpose
};
inline uint32_t push_args(std::initializer_list<PushedLong> args) {
  for (auto it = args.end(); it != args.begin();) push_long((--it)->value);
  return 4 * uint32_t(args.size());
}

// The address of a frame local, disp(A6): LEA disp(A6),An.
inline uint32_t frame_address(int32_t disp) { return cpu.a[6] + uint32_t(disp); }
// A frame local: disp(A6) after LINK A6.
template <int Width = 4, bool Signed = false>
inline MemView<Width, Signed> local(int32_t disp) {
  return {cpu.a[6] + uint32_t(disp)};
}

// ---- register masks of MOVEM ---------------------------------------------------------------

inline constexpr uint16_t kA3A4 = regs_a(3, 4);
inline constexpr uint16_t kD7 = regs_d(7, 7);
inline constexpr uint16_t kD6D7 = regs_d(6, 7);
inline constexpr uint16_t kD7A3 = regs_d(7, 7) | regs_a(3, 3);
inline constexpr uint16_t kD7A3A4 = regs_d(7, 7) | regs_a(3, 4);
inline constexpr uint16_t kD6D7A3 = regs_d(6, 7) | regs_a(3, 3);
inline constexpr uint16_t kD6D7A3A4 = regs_d(6, 7) | regs_a(3, 4);
// Every register a routine keeps for its caller: D2-D7 and A2-A6.
inline constexpr uint16_t kCalleeSaved = regs_d(2, 7) | regs_a(2, 6);
