// The instruction steps every binding ends with: the -1 result, the error store and the D0
// result with the flags their MOVEs leave, and a backward branch that can yield.
#pragma once
#include "game/lib/lib_routines.h"

inline void minus_one() {  // MOVEQ #-1,D0
  cpu.d[0] = 0xFFFFFFFFu;
  flags_logic<4>(cpu.d[0]);
}
inline void store_errno() {  // MOVE.L D1,lib_errno
  lib_errno.set(cpu.d[1]);
  flags_logic<4>(cpu.d[1]);
}
inline void set_d0(uint32_t v) {  // MOVE.L / MOVEQ into D0
  cpu.d[0] = v;
  flags_logic<4>(v);
}
// A taken backward branch into code of this or another routine: yield there when the
// deadline has come, else go on in place.
#define BRANCH_BACK_TO(addr, continue_expr) \
  do {                                     \
    if (deadline_reached()) {              \
      timebase.event_flag = 1;             \
      return (addr);                       \
    }                                      \
    return (continue_expr);                \
  } while (0)
