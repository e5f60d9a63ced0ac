// Condition-flag helpers shared by translated code and the interpreter.
#pragma once
#include <cstdint>

#include "runtime/core/cpu_state.h"

// Size in bytes: 1, 2 or 4.
constexpr uint32_t size_mask(int bytes) { return bytes == 1 ? 0xFFu : bytes == 2 ? 0xFFFFu : 0xFFFFFFFFu; }
constexpr uint32_t size_sign(int bytes) { return bytes == 1 ? 0x80u : bytes == 2 ? 0x8000u : 0x80000000u; }

// N and Z from a result, V and C cleared (MOVE, logical operations, TST, CLR...).
template <int Bytes>
inline void flags_logic(uint32_t result) {
  result &= size_mask(Bytes);
  cpu.n = (result & size_sign(Bytes)) != 0;
  cpu.z = result == 0;
  cpu.v = 0;
  cpu.c = 0;
}

// dst + src or dst - src with no carry in: the operands at the top of 32 bits, so that the
// host's own carry and overflow are the 68000's at every size.
template <int Bytes, bool Subtract>
inline uint32_t flags_plain(uint32_t dst, uint32_t src, bool set_x) {
  constexpr int shift = 32 - 8 * Bytes;
  const uint32_t a = dst << shift, b = src << shift;
  uint32_t r;
  int32_t signed_r;
  if constexpr (Subtract) {
    cpu.c = __builtin_sub_overflow(a, b, &r);
    cpu.v = __builtin_sub_overflow(int32_t(a), int32_t(b), &signed_r);
  } else {
    cpu.c = __builtin_add_overflow(a, b, &r);
    cpu.v = __builtin_add_overflow(int32_t(a), int32_t(b), &signed_r);
  }
  cpu.n = int32_t(r) < 0;
  cpu.z = r == 0;
  if (set_x) cpu.x = cpu.c;
  return r >> shift;
}

// dst + src + carry_in with all five flags (X only when set_x); ADDX-style Z when extend.
template <int Bytes>
inline uint32_t flags_add(uint32_t dst, uint32_t src, uint32_t carry_in = 0, bool set_x = true, bool extend = false) {
  if (carry_in == 0 && !extend) return flags_plain<Bytes, false>(dst, src, set_x);
  const uint32_t m = size_mask(Bytes), s = size_sign(Bytes);
  dst &= m;
  src &= m;
  uint64_t wide = uint64_t(dst) + src + carry_in;
  uint32_t r = uint32_t(wide) & m;
  cpu.c = ((src & dst) | (~r & (src | dst))) & s ? 1 : 0;
  cpu.v = ((src ^ r) & (dst ^ r) & s) ? 1 : 0;
  cpu.n = (r & s) != 0;
  if (extend) {
    if (r) cpu.z = 0;
  } else {
    cpu.z = r == 0;
  }
  if (set_x) cpu.x = cpu.c;
  return r;
}

// dst - src - borrow_in with all five flags (X only when set_x; CMP leaves it).
template <int Bytes>
inline uint32_t flags_sub(uint32_t dst, uint32_t src, uint32_t borrow_in = 0, bool set_x = true, bool extend = false) {
  if (borrow_in == 0 && !extend) return flags_plain<Bytes, true>(dst, src, set_x);
  const uint32_t m = size_mask(Bytes), s = size_sign(Bytes);
  dst &= m;
  src &= m;
  uint32_t r = (dst - src - borrow_in) & m;
  cpu.c = ((src & ~dst) | (r & ~dst) | (src & r)) & s ? 1 : 0;
  cpu.v = ((src ^ dst) & (r ^ dst) & s) ? 1 : 0;
  cpu.n = (r & s) != 0;
  if (extend) {
    if (r) cpu.z = 0;
  } else {
    cpu.z = r == 0;
  }
  if (set_x) cpu.x = cpu.c;
  return r;
}

template <int Bytes>
inline void flags_cmp(uint32_t dst, uint32_t src) {
  flags_sub<Bytes>(dst, src, 0, false);
}

// The 68000 condition codes 0-15 (T, F, HI, LS, CC, CS, NE, EQ, VC, VS, PL, MI, GE, LT, GT, LE).
inline bool test_condition(int cc) {
  switch (cc & 15) {
    case 0: return true;
    case 1: return false;
    case 2: return !cpu.c && !cpu.z;
    case 3: return cpu.c || cpu.z;
    case 4: return !cpu.c;
    case 5: return cpu.c;
    case 6: return !cpu.z;
    case 7: return cpu.z;
    case 8: return !cpu.v;
    case 9: return cpu.v;
    case 10: return !cpu.n;
    case 11: return cpu.n;
    case 12: return cpu.n == cpu.v;
    case 13: return cpu.n != cpu.v;
    case 14: return !cpu.z && cpu.n == cpu.v;
    default: return cpu.z || cpu.n != cpu.v;
  }
}

// Writes the low byte or word of a data register, keeping its upper bits.
inline void set_low8(uint32_t& reg, uint32_t v) { reg = (reg & 0xFFFFFF00u) | (v & 0xFFu); }
inline void set_low16(uint32_t& reg, uint32_t v) { reg = (reg & 0xFFFF0000u) | (v & 0xFFFFu); }
inline uint32_t sext8(uint32_t v) { return uint32_t(int32_t(int8_t(v))); }
inline uint32_t sext16(uint32_t v) { return uint32_t(int32_t(int16_t(v))); }
