// The toolkit every translated routine is written with.
//
// A routine is one native function `uint32_t name(uint32_t entry)` whose body is a switch on
// the entry address. Every place control can come in from outside (the start, loop heads,
// return addresses after calls and traps, computed-jump targets) is a `case` of that switch,
// written through LABEL, CALL, TRAP0 and friends below. Because C++ refuses to jump to a case
// label past an initialised local, state that must survive a call or a back-edge cannot be
// kept in a C++ local by mistake: it lives in `cpu`, on the emulated stack or in memory.
// Temporaries that end before the next entry are fine inside their own braces.
//
//   ROUTINE(copy_string, 0x10456E, 0x104574) {
//     BEGIN(copy_string)
//     LABEL(0x10456E)
//       COUNT(3);
//       ...
//       if (...) BACK_EDGE(0x10456E);
//       RTS();
//     END
//   }
//   REGISTER_ROUTINE(copy_string);
//
// Counting: COUNT(n) adds a block's 68000 instruction count when the block begins; a call or
// trap is one instruction of the block that holds it.
#pragma once
#include <cstdint>

#include "runtime/core/cpu_state.h"
#include "runtime/core/entry_table.h"
#include "runtime/core/flags.h"
#include "runtime/core/log.h"
#include "runtime/core/memory.h"
#include "runtime/core/module_map.h"
#include "runtime/core/test_seams.h"
#include "runtime/core/time_base.h"

inline void push_long(uint32_t v) {
  cpu.a[7] -= 4;
  write32(cpu.a[7], v);
}
inline uint32_t pop_long() {
  uint32_t v = read32(cpu.a[7]);
  cpu.a[7] += 4;
  return v;
}
inline void push_word(uint32_t v) {
  cpu.a[7] -= 2;
  write16(cpu.a[7], v);
}
inline uint32_t pop_word() {
  uint32_t v = read16(cpu.a[7]);
  cpu.a[7] += 2;
  return v;
}
// Stack argument n (0 = first) at routine entry, before anything is pushed: 4(A7) upward.
inline uint32_t entry_arg(int n) { return read32(cpu.a[7] + 4 + 4 * uint32_t(n)); }
// Stack argument n after LINK A6: 8(A6) upward.
inline uint32_t frame_arg(int n) { return read32(cpu.a[6] + 8 + 4 * uint32_t(n)); }

// LINK An,#disp and UNLK An.
inline void link(int an, int32_t disp) {
  push_long(cpu.a[an]);
  cpu.a[an] = cpu.a[7];
  cpu.a[7] += uint32_t(disp);
}
inline void unlk(int an) {
  cpu.a[7] = cpu.a[an];
  cpu.a[an] = pop_long();
}

// MOVEM.L list,-(A7) and MOVEM.L (A7)+,list with the ordinary mask (bit 0 = D0 .. bit 15 = A7).
// Registers go to falling addresses from A7 down to D0, so D0 ends lowest.
inline uint32_t& reg_by_index(int i) { return i < 8 ? cpu.d[i] : cpu.a[i - 8]; }
inline void movem_push(uint16_t mask) {
  uint32_t sp = cpu.a[7];
  for (int i = 15; i >= 0; --i)
    if (mask & (1u << i)) {
      sp -= 4;
      write32(sp, reg_by_index(i));
    }
  cpu.a[7] = sp;
}
inline void movem_pop(uint16_t mask) {
  uint32_t sp = cpu.a[7];
  for (int i = 0; i < 16; ++i)
    if (mask & (1u << i)) {
      reg_by_index(i) = read32(sp);
      sp += 4;
    }
  cpu.a[7] = sp;
}
constexpr uint16_t regs_d(int from, int to) {
  uint16_t m = 0;
  for (int i = from; i <= to; ++i) m |= uint16_t(1u << i);
  return m;
}
constexpr uint16_t regs_a(int from, int to) { return uint16_t(regs_d(from, to) << 8); }

// ---- the routine frame ----------------------------------------------------------------

// Declares a routine: its native function and the constant name##_start.
#define DECLARE_ROUTINE(name, start)    \
  uint32_t name(uint32_t entry);        \
  inline constexpr uint32_t name##_start = (start)

// Defines a routine with its span [start, end); the body follows in braces.
#define ROUTINE(name, start, end)                       \
  inline constexpr uint32_t name##_start_def = (start); \
  inline constexpr uint32_t name##_end = (end);         \
  static_assert(name##_start_def == name##_start);      \
  uint32_t name(uint32_t entry)

// Registers the routine's entry addresses (start first, then the rest) beside its code.
#define REGISTER_ROUTINE(name, ...) \
  static const RoutineRegistration name##_registration_{#name, name##_start, name##_end, name, {__VA_ARGS__}}

#define BEGIN(name)                                  \
  constexpr uint32_t routine_start_ = name##_start;  \
  if (routine_entry_watch) [[unlikely]]              \
    routine_entry_watch(routine_start_, entry);      \
  switch (entry) {                                   \
    default:                                         \
      report_bad_entry(entry, routine_start_);       \
    case routine_start_:                             \
    at_start_:

#define END                                                                         \
  }                                                                                 \
  fatal_error("translated routine %06x ran past its end (entry %06x)", routine_start_, entry);

// An entry inside the routine (loop head, shared block, computed-jump target). GOTO jumps
// to it in place.
#define LABEL(addr) \
  case addr:        \
  at_##addr:
#define GOTO(addr) goto at_##addr

#define COUNT(n) (timebase.counter += (n))

// A taken backward branch to the loop head at addr: yield to the main loop once the
// deadline has come, else loop in place.
#define BACK_EDGE(addr)                  \
  do {                                   \
    if (deadline_reached()) {            \
      timebase.event_flag = 1;           \
      return (addr);                     \
    }                                    \
    goto at_##addr;                      \
  } while (0)
// The same for a loop head that is the routine's start.
#define BACK_EDGE_START()                \
  do {                                   \
    if (deadline_reached()) {            \
      timebase.event_flag = 1;           \
      return routine_start_;             \
    }                                    \
    goto at_start_;                      \
  } while (0)

// The call protocol: push the return address, run the callee natively, go on in place when
// it comes back to the return address, else pass its result up to the main loop. The A5
// check is decided at compile time from the group table; the call instruction is taken to
// be the four bytes before the return address (BSR.W or JSR d16(PC)).
#define VSK_CALL_(invoke, target, ret)                                             \
  do {                                                                             \
    if constexpr (a5_check_needed(routine_start_, (target)))                       \
      if (cpu.a[5] != expected_a5) report_a5_changed(uint32_t(ret) - 4);           \
    push_long(ret);                                                                \
    const uint32_t next_ = (invoke);                                               \
    if (next_ != uint32_t(ret)) return next_;                                      \
  } while (0);                                                                     \
  case ret:

// JSR/BSR to a translated routine declared with DECLARE_ROUTINE.
#define CALL(callee, ret) VSK_CALL_(callee(callee##_start), callee##_start, ret)
// JSR/BSR to a fixed address whose routine lives elsewhere (through the entry table).
#define CALL_ADDR(target, ret) VSK_CALL_(call_m68k(target), target, ret)
// JSR through a register or memory operand: no A5 check.
#define CALL_PTR(target_expr, ret)                       \
  do {                                                   \
    push_long(ret);                                      \
    const uint32_t next_ = call_m68k(target_expr);       \
    if (next_ != uint32_t(ret)) return next_;            \
  } while (0);                                           \
  case ret:
// A call that is the routine's last instruction: its result goes up unexamined.
#define TAIL_CALL(callee, ret)                                                     \
  do {                                                                             \
    if constexpr (a5_check_needed(routine_start_, callee##_start))                 \
      if (cpu.a[5] != expected_a5) report_a5_changed(uint32_t(ret) - 4);           \
    push_long(ret);                                                                \
    return callee(callee##_start);                                                 \
  } while (0)
#define TAIL_CALL_ADDR(target, ret)                                                \
  do {                                                                             \
    if constexpr (a5_check_needed(routine_start_, (target)))                       \
      if (cpu.a[5] != expected_a5) report_a5_changed(uint32_t(ret) - 4);           \
    push_long(ret);                                                                \
    return call_m68k(target);                                                      \
  } while (0)

// TRAP #0 with its call code word; next is the address after the code word. The trap goes
// to trap0_handler (the system-call dispatcher), as the interpreter's TRAP #0 does.
#define TRAP0(code, next)                                   \
  do {                                                      \
    const uint32_t next_ = trap0_handler((code), (next));   \
    if (next_ != uint32_t(next)) return next_;              \
  } while (0);                                              \
  case next:
#define TAIL_TRAP0(code, next) return trap0_handler((code), (next))

#define RTS() return pop_long()
// JMP to an address outside the routine: the main loop takes it from there.
#define JUMP(target) return (target)

// A forward branch or jump into a block of another routine (a block several routines share
// is a LABEL of the routine whose span holds it): that routine goes on from there.
#define JUMP_INTO(owner, addr) return owner(addr)
// A taken backward branch into a block of another routine: it yields there once the
// deadline has come, like BACK_EDGE, else that routine goes on from there.
#define BRANCH_BACK_TO(owner, addr)      \
  do {                                   \
    if (deadline_reached()) {            \
      timebase.event_flag = 1;           \
      return (addr);                     \
    }                                    \
    return owner(addr);                  \
  } while (0)
