// Group E: shifts and rotates of data registers and memory words, with the shared rules
// folded into each handler.
#include "runtime/core/interp_internal.h"
#include "runtime/core/shift_rules.h"

namespace interp_detail {
namespace {

// Register forms: Kind (AS, LS, ROX, RO) * 2 + direction picks the routine row.
template <int S, int Row>
struct ShiftReg {
  [[gnu::flatten]] static void run(uint32_t op) {
    const uint32_t field = (op >> 9) & 7;
    // A count field of 0 means 8. A count from a register is taken modulo 64, so 65 shifts by 1
    // and 64 by 0.
    const uint32_t count = (op & 0x20) ? (cpu.d[field] & 63) : (field ? field : 8);
    const uint32_t r = op & 7;
    // The count is read before the write, so one register can be both count and operand. Bits
    // above the operand size are kept.
    write_dreg<S>(r, shift_rules::by_row<Row, S * 8>(cpu.d[r] & kMask<S>, count));
  }
};

template <int Row, int M>
struct ShiftMem {
  [[gnu::flatten]] static void run(uint32_t op) {
    const Rmw<2, M> ea(op & 7);
    ea.put(shift_rules::by_row<Row, 16>(ea.get(), 1));
  }
};

template <int Row>
Handler shift_reg(int bytes) {
  return bytes == 1 ? ShiftReg<1, Row>::run : bytes == 2 ? ShiftReg<2, Row>::run : ShiftReg<4, Row>::run;
}

template <int Row>
struct MemRow {
  // by_mode needs a template over size and mode, so this adapter fixes Row and drops S; memory
  // shifts always work on words.
  template <int S, int M>
  struct Op : ShiftMem<Row, M> {};
};

template <int Row>
Handler shift_mem(int m) {
  return by_mode<MemRow<Row>::template Op>(2, m);
}

// Turns the run-time row into a template argument. Rows run from 0 to 7, so the default case is
// row 7.
template <template <int> class Pick, typename Arg>
Handler by_row(int row, Arg arg) {
  switch (row) {
    case 0: return Pick<0>::get(arg);
    case 1: return Pick<1>::get(arg);
    case 2: return Pick<2>::get(arg);
    case 3: return Pick<3>::get(arg);
    case 4: return Pick<4>::get(arg);
    case 5: return Pick<5>::get(arg);
    case 6: return Pick<6>::get(arg);
    default: return Pick<7>::get(arg);
  }
}
template <int Row>
struct PickReg {
  static Handler get(int bytes) { return shift_reg<Row>(bytes); }
};
template <int Row>
struct PickMem {
  static Handler get(int m) { return shift_mem<Row>(m); }
};

}  // namespace

Handler decode_shift(uint32_t op) {
  const uint32_t size = (op >> 6) & 3;
  const int dir = (op >> 8) & 1;
  if (size == 3) {
    if (op & 0x800) return nullptr;  // later processors' bit-field instructions
    const int m = mode_of((op >> 3) & 7, op & 7);
    if (!is_memory_alterable(m)) return nullptr;
    // Memory forms keep the type in bits 9 and 10, register forms in bits 3 and 4. Both 0xE3D0 and
    // 0xE349 give type 1, direction 1 and so row 3.
    const int type = (op >> 9) & 3;
    return by_row<PickMem>(type * 2 + dir, m);
  }
  const int type = (op >> 3) & 3;
  return by_row<PickReg>(type * 2 + dir, bytes_of(int(size)));
}

}  // namespace interp_detail
