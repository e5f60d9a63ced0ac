// The shift and rotate rules as inline templates, so that the interpreter's handlers fold
// them in; ops.cpp gives them their out-of-line names for translated code.
#pragma once
#include <cstdint>

#include "runtime/core/cpu_state.h"

namespace shift_rules {

template <int W>
constexpr uint32_t wmask() { return W == 32 ? 0xFFFFFFFFu : (1u << W) - 1; }

template <int W>
inline void set_nz(uint32_t r) {
  cpu.n = (r >> (W - 1)) & 1;
  cpu.z = r == 0;
}

// A zero count: the operand is untouched, V and C cleared, X kept.
template <int W>
inline uint32_t zero_count(uint32_t v) {
  set_nz<W>(v);
  cpu.v = 0;
  cpu.c = 0;
  return v;
}

template <int W>
uint32_t asr(uint32_t value, uint32_t k) {
  const uint32_t v = value & wmask<W>();
  if (k == 0) return zero_count<W>(v);
  const uint32_t sign = (v >> (W - 1)) & 1;
  uint32_t r, c;
  if (k >= W) {
    r = sign ? wmask<W>() : 0;
    c = sign;
  } else {
    // Sign-extend to 32 bits, shift arithmetically, cut back to the width.
    const int32_t s = int32_t(v << (32 - W)) >> (32 - W);
    r = uint32_t(s >> k) & wmask<W>();
    c = (v >> (k - 1)) & 1;
  }
  cpu.c = cpu.x = uint8_t(c);
  cpu.v = 0;
  set_nz<W>(r);
  return r;
}

template <int W>
uint32_t lsl(uint32_t value, uint32_t k) {
  const uint32_t v = value & wmask<W>();
  if (k == 0) return zero_count<W>(v);
  uint32_t r, c;
  if (k < W) {
    r = (v << k) & wmask<W>();
    c = (v >> (W - k)) & 1;
  } else {
    r = 0;
    c = k == W ? (v & 1) : 0;
  }
  cpu.c = cpu.x = uint8_t(c);
  cpu.v = 0;
  set_nz<W>(r);
  return r;
}

template <int W>
uint32_t lsr(uint32_t value, uint32_t k) {
  const uint32_t v = value & wmask<W>();
  if (k == 0) return zero_count<W>(v);
  uint32_t r, c;
  if (k < W) {
    r = v >> k;
    c = (v >> (k - 1)) & 1;
  } else {
    r = 0;
    c = k == W ? (v >> (W - 1)) & 1 : 0;
  }
  cpu.c = cpu.x = uint8_t(c);
  cpu.v = 0;
  set_nz<W>(r);
  return r;
}

template <int W>
uint32_t rol(uint32_t value, uint32_t k) {
  const uint32_t v = value & wmask<W>();
  if (k == 0) return zero_count<W>(v);
  const uint32_t s = k % W;
  const uint32_t r = s ? ((v << s) | (v >> (W - s))) & wmask<W>() : v;
  cpu.c = r & 1;
  cpu.v = 0;
  set_nz<W>(r);
  return r;
}

template <int W>
uint32_t ror(uint32_t value, uint32_t k) {
  const uint32_t v = value & wmask<W>();
  if (k == 0) return zero_count<W>(v);
  const uint32_t s = k % W;
  const uint32_t r = s ? ((v >> s) | (v << (W - s))) & wmask<W>() : v;
  cpu.c = (r >> (W - 1)) & 1;
  cpu.v = 0;
  set_nz<W>(r);
  return r;
}

// Rotations through X work on the (W + 1)-bit value X:operand.
template <int W, bool Left>
uint32_t roxd(uint32_t value, uint32_t k) {
  const uint32_t v = value & wmask<W>();
  const uint32_t s = k % (W + 1);
  cpu.v = 0;
  if (s == 0) {
    cpu.c = cpu.x;
    set_nz<W>(v);
    return v;
  }
  const uint64_t m = (uint64_t(1) << (W + 1)) - 1;
  const uint64_t wide = uint64_t(cpu.x & 1) << W | v;
  const uint64_t rot = Left ? ((wide << s) | (wide >> (W + 1 - s))) & m : ((wide >> s) | (wide << (W + 1 - s))) & m;
  const uint32_t r = uint32_t(rot) & wmask<W>();
  cpu.c = cpu.x = uint8_t((rot >> W) & 1);
  set_nz<W>(r);
  return r;
}

template <int W>
uint32_t asl(uint32_t value, uint32_t k) {
  const uint32_t v = value & wmask<W>();
  if (k == 0) return zero_count<W>(v);
  uint32_t r, c, ov;
  if (k < W) {
    r = (v << k) & wmask<W>();
    c = (v >> (W - k)) & 1;
    // The top k + 1 bits must all agree, else the sign changed somewhere during the shift.
    const uint32_t top = v >> (W - k - 1);
    const uint32_t all = (uint32_t(2) << k) - 1;  // k + 1 ones (k <= 31)
    ov = top != 0 && top != all;
  } else {
    r = 0;
    c = k == W ? (v & 1) : 0;
    ov = v != 0;
  }
  cpu.c = cpu.x = uint8_t(c);
  cpu.v = uint8_t(ov);
  set_nz<W>(r);
  return r;
}

// Row = type * 2 + direction (type 0 AS, 1 LS, 2 ROX, 3 RO; direction 0 right, 1 left).
template <int Row, int W>
inline uint32_t by_row(uint32_t value, uint32_t count) {
  if constexpr (Row == 0) return asr<W>(value, count);
  else if constexpr (Row == 1) return asl<W>(value, count);
  else if constexpr (Row == 2) return lsr<W>(value, count);
  else if constexpr (Row == 3) return lsl<W>(value, count);
  else if constexpr (Row == 4) return roxd<W, false>(value, count);
  else if constexpr (Row == 5) return roxd<W, true>(value, count);
  else if constexpr (Row == 6) return ror<W>(value, count);
  else return rol<W>(value, count);
}

}  // namespace shift_rules
