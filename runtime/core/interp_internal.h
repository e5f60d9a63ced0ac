// Inside the interpreter: operand access specialised by size and addressing mode, shared by
// the instruction handlers. Handlers are chosen once per opcode word into a 64K table.
#pragma once
#include <array>
#include <cstdint>

#include "runtime/core/cpu_state.h"
#include "runtime/core/entry_table.h"
#include "runtime/core/flags.h"
#include "runtime/core/interp.h"
#include "runtime/core/memory.h"
#include "runtime/core/time_base.h"

namespace interp_detail {

using Handler = void (*)(uint32_t op);

// Addressing modes with mode 7 spread out by register.
enum Mode : int { DN, AN, IND, POST, PRE, D16, IDX, ABSW, ABSL, PCD, PCX, IMM, kModes };
// -1 for mode 7 with register 5 to 7.
constexpr int mode_of(uint32_t mode, uint32_t reg) { return mode < 7 ? int(mode) : reg <= 4 ? int(7 + reg) : -1; }
constexpr bool is_data(int m) { return m >= 0 && m != AN; }
constexpr bool is_memory(int m) { return m >= IND; }
constexpr bool is_alterable(int m) { return m >= 0 && m <= ABSL; }
constexpr bool is_data_alterable(int m) { return is_alterable(m) && m != AN; }
constexpr bool is_memory_alterable(int m) { return m >= IND && m <= ABSL; }
constexpr bool is_control(int m) { return m == IND || (m >= D16 && m <= PCX); }

// Interpreter-only mode, copied at the start of each run.
extern bool only_mode;

[[noreturn]] void unsupported(uint32_t op);

// The instruction that reaches out of the interpreter (a call, a trap or a fault) now running.
extern uint32_t instruction_at;
// Before a fault's report: the report's pc names the instruction that stopped, not the
// address the main loop last dispatched.
inline void stopped_here() { cpu.pc = instruction_at; }

inline uint32_t fetch16() {
  const uint32_t v = read16(interp_pc);
  interp_pc += 2;
  return v;
}
inline uint32_t fetch32() {
  const uint32_t v = read32(interp_pc);
  interp_pc += 4;
  return v;
}

template <int S> constexpr uint32_t kMask = S == 1 ? 0xFFu : S == 2 ? 0xFFFFu : 0xFFFFFFFFu;
template <int S> constexpr uint32_t kSign = S == 1 ? 0x80u : S == 2 ? 0x8000u : 0x80000000u;
// Size in bytes from the common 2-bit size field (0 byte, 1 word, 2 long).
constexpr int bytes_of(int size_field) { return 1 << size_field; }

template <int S>
inline uint32_t rd(uint32_t a) {
  if constexpr (S == 1) return read8(a);
  else if constexpr (S == 2) return read16(a);
  else return read32(a);
}
template <int S>
inline void wr(uint32_t a, uint32_t v) {
  if constexpr (S == 1) write8(a, v);
  else if constexpr (S == 2) write16(a, v);
  else write32(a, v);
}

inline uint32_t index_ea(uint32_t base) {
  const uint32_t ext = fetch16();
  const uint32_t r = ext >> 12;
  uint32_t idx = r < 8 ? cpu.d[r] : cpu.a[r - 8];
  if (!(ext & 0x800)) idx = sext16(idx);
  return base + idx + sext8(ext);
}

// The address of a memory operand; (An)+ and -(An) step An here, once (by 2 for A7 bytes).
template <int S, int M>
inline uint32_t ea_addr(uint32_t r) {
  constexpr uint32_t step = S;
  if constexpr (M == IND) return cpu.a[r];
  else if constexpr (M == POST) {
    const uint32_t a = cpu.a[r];
    cpu.a[r] += (S == 1 && r == 7) ? 2 : step;
    return a;
  } else if constexpr (M == PRE) {
    cpu.a[r] -= (S == 1 && r == 7) ? 2 : step;
    return cpu.a[r];
  } else if constexpr (M == D16) {
    return cpu.a[r] + sext16(fetch16());
  } else if constexpr (M == IDX) {
    return index_ea(cpu.a[r]);
  } else if constexpr (M == ABSW) {
    return sext16(fetch16());
  } else if constexpr (M == ABSL) {
    return fetch32();
  } else if constexpr (M == PCD) {
    const uint32_t base = interp_pc;
    return base + sext16(fetch16());
  } else if constexpr (M == PCX) {
    return index_ea(interp_pc);
  } else {
    return 0;  // registers and immediates have no address
  }
}

template <int S, int M>
inline uint32_t ea_read(uint32_t r) {
  if constexpr (M == DN) return cpu.d[r] & kMask<S>;
  else if constexpr (M == AN) return cpu.a[r] & kMask<S>;
  else if constexpr (M == IMM) {
    if constexpr (S == 4) return fetch32();
    else return fetch16() & kMask<S>;
  } else return rd<S>(ea_addr<S, M>(r));
}

// Writes a whole operand (data registers keep their upper bits; word writes to an address
// register are sign-extended).
template <int S>
inline void write_dreg(uint32_t r, uint32_t v) {
  if constexpr (S == 1) set_low8(cpu.d[r], v);
  else if constexpr (S == 2) set_low16(cpu.d[r], v);
  else cpu.d[r] = v;
}

template <int S, int M>
inline void ea_write(uint32_t r, uint32_t v) {
  if constexpr (M == DN) write_dreg<S>(r, v);
  else if constexpr (M == AN) cpu.a[r] = S == 2 ? sext16(v) : v;
  else if constexpr (M == IMM || M == PCD || M == PCX) return;  // never installed
  else wr<S>(ea_addr<S, M>(r), v);
}

// Read-modify-write of one operand: the address is taken once.
template <int S, int M>
struct Rmw {
  uint32_t r, addr;
  explicit Rmw(uint32_t reg) : r(reg), addr(0) {
    if constexpr (M != DN && M != AN) addr = ea_addr<S, M>(reg);
  }
  uint32_t get() const {
    if constexpr (M == DN) return cpu.d[r] & kMask<S>;
    else if constexpr (M == AN) return cpu.a[r];
    else return rd<S>(addr);
  }
  void put(uint32_t v) const {
    if constexpr (M == DN) write_dreg<S>(r, v);
    else if constexpr (M == AN) cpu.a[r] = v;
    else wr<S>(addr, v);
  }
};

// A taken branch that counts for the yield test.
inline void branch_to(uint32_t target) {
  interp_branch = 1;
  interp_pc = target;
  if (!only_mode && in_translated_range(target)) interp_leave = 1;
}

// Bcc (not BSR) and DBcc as the run loop takes them, with the PC in its own register: from
// the opcode and the address after it, the address to go on at, bit 32 set when taken.
using BranchStep = uint64_t (*)(uint32_t op, uint32_t next);
extern const std::array<BranchStep, 32> branch_steps;  // index (opcode >> 8) & 0x1F

// Table builders: each group file supplies a decoder returning the handler for an opcode,
// or nullptr when the opcode is not performed.
Handler decode_group0(uint32_t op);
Handler decode_move(uint32_t op);   // groups 1-3 and 7
Handler decode_group4(uint32_t op);
Handler decode_group5_6(uint32_t op);
Handler decode_arith(uint32_t op);  // groups 8, 9, B, C, D
Handler decode_shift(uint32_t op);  // group E

// Expands a class template Op<S, M> into the 12 mode handlers of size S.
#define VSK_MODES(Op, S)                                                                     \
  {                                                                                          \
    Op<S, 0>::run, Op<S, 1>::run, Op<S, 2>::run, Op<S, 3>::run, Op<S, 4>::run, Op<S, 5>::run, \
        Op<S, 6>::run, Op<S, 7>::run, Op<S, 8>::run, Op<S, 9>::run, Op<S, 10>::run,          \
        Op<S, 11>::run                                                                       \
  }

// by_mode<Op>(size_bytes, mode): the handler of one instantiation.
template <template <int, int> class Op>
Handler by_mode(int bytes, int m) {
  static constexpr Handler b[kModes] = VSK_MODES(Op, 1);
  static constexpr Handler w[kModes] = VSK_MODES(Op, 2);
  static constexpr Handler l[kModes] = VSK_MODES(Op, 4);
  return bytes == 1 ? b[m] : bytes == 2 ? w[m] : l[m];
}

}  // namespace interp_detail
