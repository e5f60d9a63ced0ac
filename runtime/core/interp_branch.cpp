// Groups 5 and 6: ADDQ, SUBQ, Scc, DBcc, BRA, BSR and Bcc.
#include <array>
#include <utility>

#include "runtime/core/interp_internal.h"

namespace interp_detail {
namespace {

constexpr uint32_t quick_data(uint32_t op) {
  const uint32_t d = (op >> 9) & 7;
  return d ? d : 8;
}

template <int S, int M>
struct Addq {
  [[gnu::flatten]] static void run(uint32_t op) {
    if constexpr (M == AN) {
      cpu.a[op & 7] += quick_data(op);  // all 32 bits, no flags, whatever the size
    } else {
      const Rmw<S, M> ea(op & 7);
      ea.put(flags_add<S>(ea.get(), quick_data(op)));
    }
  }
};

template <int S, int M>
struct Subq {
  [[gnu::flatten]] static void run(uint32_t op) {
    if constexpr (M == AN) {
      cpu.a[op & 7] -= quick_data(op);
    } else {
      const Rmw<S, M> ea(op & 7);
      ea.put(flags_sub<S>(ea.get(), quick_data(op)));
    }
  }
};

// A branch step's result: the address to go on at, with bit 32 set when the branch was taken.
constexpr uint64_t taken(uint32_t target) { return uint64_t(1) << 32 | target; }
inline void finish(uint64_t step) {
  if (step >> 32) branch_to(uint32_t(step));
  else interp_pc = uint32_t(step);
}

// The condition as a compile-time constant, so that each handler folds its own test.
template <int CC>
inline bool cond() {
  return test_condition(CC);
}

template <int CC>
struct Cc {
  // Scc: the byte is written whatever the outcome.
  template <int S, int M>
  struct Set {
    [[gnu::flatten]] static void run(uint32_t op) { ea_write<1, M>(op & 7, cond<CC>() ? 0xFF : 0x00); }
  };

  [[gnu::flatten]] static uint64_t dbcc_step(uint32_t op, uint32_t next) {
    const uint32_t disp = sext16(read16(next));
    if (cond<CC>()) return next + 2;
    uint32_t& d = cpu.d[op & 7];
    const uint32_t n = (d - 1) & 0xFFFF;
    set_low16(d, n);
    if (n == 0xFFFF) return next + 2;
    return taken(next + disp);
  }

  [[gnu::flatten]] static uint64_t bcc_step(uint32_t op, uint32_t next) {
    uint32_t disp = sext8(op), after = next;
    if ((op & 0xFF) == 0) {
      disp = sext16(read16(next));
      after = next + 2;
    }
    if (cond<CC>()) return taken(next + disp);
    return after;
  }

  static void dbcc(uint32_t op) { finish(dbcc_step(op, interp_pc)); }

  [[gnu::flatten]] static void bcc(uint32_t op) {
    if constexpr (CC == 1) {  // BSR
      const uint32_t base = interp_pc;
      uint32_t disp = sext8(op);
      if ((op & 0xFF) == 0) disp = sext16(fetch16());
      interp_call(base + disp);
    } else {
      finish(bcc_step(op, interp_pc));
    }
  }
};

template <int CC>
Handler pick(uint32_t op) {
  if ((op >> 12) == 6) return Cc<CC>::bcc;
  const int m = mode_of((op >> 3) & 7, op & 7);
  if (m == AN) return Cc<CC>::dbcc;
  if (!is_data_alterable(m)) return nullptr;
  return by_mode<Cc<CC>::template Set>(1, m);
}

using Picker = Handler (*)(uint32_t);
constexpr Picker kPick[16] = {pick<0>, pick<1>, pick<2>,  pick<3>,  pick<4>,  pick<5>,  pick<6>,  pick<7>,
                              pick<8>, pick<9>, pick<10>, pick<11>, pick<12>, pick<13>, pick<14>, pick<15>};

template <int... CC>
constexpr std::array<BranchStep, 32> steps(std::integer_sequence<int, CC...>) {
  return {Cc<CC>::bcc_step..., Cc<CC>::dbcc_step...};
}

}  // namespace

// Index (opcode >> 8) & 0x1F: Bcc by condition, then DBcc by condition (BSR's entry unused).
const std::array<BranchStep, 32> branch_steps = steps(std::make_integer_sequence<int, 16>());

Handler decode_group5_6(uint32_t op) {
  const uint32_t cc = (op >> 8) & 15;
  if ((op >> 12) == 6) return kPick[cc](op);
  const uint32_t size = (op >> 6) & 3;
  if (size == 3) return kPick[cc](op);
  const int m = mode_of((op >> 3) & 7, op & 7);
  if (!is_alterable(m) || (m == AN && size == 0)) return nullptr;
  return (op & 0x100) ? by_mode<Subq>(bytes_of(int(size)), m) : by_mode<Addq>(bytes_of(int(size)), m);
}

}  // namespace interp_detail
