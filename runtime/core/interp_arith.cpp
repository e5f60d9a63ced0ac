// Groups 8, 9, B, C and D: OR, SUB, CMP, EOR, AND, ADD with their address, extended and
// memory forms, MULU/MULS, DIVU/DIVS, ABCD/SBCD and EXG.
#include <utility>

#include "runtime/core/interp_internal.h"
#include "runtime/core/ops.h"

namespace interp_detail {
namespace {

// These serve as template arguments. In extended, OR and AND only mark the opcode group and select
// SBCD and ABCD.
enum AluOp { OR, AND, EOR, ADD, SUB, CMP };

// Computes the result and sets the flags in one step. ADD and SUB also set X, while CMP and the
// logical operations leave it. CMP returns dst unchanged.
template <int Op, int S>
inline uint32_t alu(uint32_t dst, uint32_t src) {
  if constexpr (Op == OR) {
    const uint32_t r = dst | src;
    flags_logic<S>(r);
    return r;
  } else if constexpr (Op == AND) {
    const uint32_t r = dst & src;
    flags_logic<S>(r);
    return r;
  } else if constexpr (Op == EOR) {
    const uint32_t r = dst ^ src;
    flags_logic<S>(r);
    return r;
  } else if constexpr (Op == ADD) {
    return flags_add<S>(dst, src);
  } else if constexpr (Op == SUB) {
    return flags_sub<S>(dst, src);
  } else {
    flags_cmp<S>(dst, src);
    return dst;
  }
}

// <ea>,Dn
template <int Op>
struct ToReg {
  // The nested template fixes Op and leaves size and mode open, which is the shape by_mode takes.
  template <int S, int M>
  struct H {
    [[gnu::flatten]] static void run(uint32_t op) {
      const uint32_t src = ea_read<S, M>(op & 7);
      const uint32_t dr = (op >> 9) & 7;
      const uint32_t r = alu<Op, S>(cpu.d[dr] & kMask<S>, src);
      if constexpr (Op != CMP) write_dreg<S>(dr, r);
    }
  };
};

// Dn,<ea>
template <int Op>
struct ToMem {
  template <int S, int M>
  struct H {
    [[gnu::flatten]] static void run(uint32_t op) {
      const uint32_t src = cpu.d[(op >> 9) & 7] & kMask<S>;
      const Rmw<S, M> ea(op & 7);
      ea.put(alu<Op, S>(ea.get(), src));
    }
  };
};

// ADDA, SUBA, CMPA: word sources sign-extended, all 32 bits of An.
template <int Op>
struct ToAddr {
  template <int S, int M>
  struct H {
    [[gnu::flatten]] static void run(uint32_t op) {
      uint32_t src = ea_read<S, M>(op & 7);
      if constexpr (S == 2) src = sext16(src);
      // The register is used after the source read, so with (An)+ on the same register the
      // operation works on the stepped value. ADD and SUB leave the flags alone; a word source of
      // 0x8000 adds 0xFFFF8000.
      uint32_t& a = cpu.a[(op >> 9) & 7];
      if constexpr (Op == ADD) a += src;
      else if constexpr (Op == SUB) a -= src;
      else flags_cmp<4>(a, src);
    }
  };
};

// ADDX, SUBX, ABCD, SBCD: register pairs, or -(Ay),-(Ax) with the source stepped and read first.
template <int Op, int S, bool Memory>
void extended(uint32_t op) {
  const uint32_t ry = op & 7, rx = (op >> 9) & 7;
  // X goes in as the carry, and the extend argument lets a nonzero result clear Z but never sets
  // it, so Z covers a whole multi-part number. For bytes, 0xFF + 0x00 with X set gives 0, sets C
  // and X, and leaves Z as it was.
  auto combine = [](uint32_t dst, uint32_t src) -> uint32_t {
    if constexpr (Op == ADD) return flags_add<S>(dst, src, cpu.x, true, true);
    else if constexpr (Op == SUB) return flags_sub<S>(dst, src, cpu.x, true, true);
    else if constexpr (Op == OR) return op_sbcd(dst, src);  // group 8
    else return op_abcd(dst, src);                          // group C
  };
  if constexpr (Memory) {
    // When both fields name the same register it steps twice: with A0 at 0x1000, a byte source
    // comes from 0xFFF and the destination is 0xFFE.
    const uint32_t src = rd<S>(ea_addr<S, PRE>(ry));
    const uint32_t at = ea_addr<S, PRE>(rx);
    wr<S>(at, combine(rd<S>(at), src));
  } else {
    write_dreg<S>(rx, combine(cpu.d[rx] & kMask<S>, cpu.d[ry] & kMask<S>));
  }
}

// The source is read and stepped first, so with one register in both fields the destination is the
// element after the source. M is unused and is there only to fit by_mode.
template <int S, int M>
struct Cmpm {
  [[gnu::flatten]] static void run(uint32_t op) {
    const uint32_t src = rd<S>(ea_addr<S, POST>(op & 7));
    const uint32_t dst = rd<S>(ea_addr<S, POST>((op >> 9) & 7));
    flags_cmp<S>(dst, src);
  }
};

template <int S, int M>
struct Mulu {
  [[gnu::flatten]] static void run(uint32_t op) {
    const uint32_t src = ea_read<2, M>(op & 7);
    uint32_t& d = cpu.d[(op >> 9) & 7];
    // The largest product, 0xFFFF * 0xFFFF = 0xFFFE0001, fits in 32 bits, so clearing V and C is
    // right.
    d = (d & 0xFFFF) * src;
    flags_logic<4>(d);
  }
};
template <int S, int M>
struct Muls {
  [[gnu::flatten]] static void run(uint32_t op) {
    const int32_t src = int16_t(ea_read<2, M>(op & 7));
    uint32_t& d = cpu.d[(op >> 9) & 7];
    // Both factors are sign-extended words: 0xFFFF times 2 gives 0xFFFFFFFE and sets N.
    d = uint32_t(int32_t(int16_t(d)) * src);
    flags_logic<4>(d);
  }
};
template <int S, int M>
struct Divu {
  [[gnu::flatten]] static void run(uint32_t op) {
    const uint32_t src = ea_read<2, M>(op & 7);
    if ((src & 0xFFFF) == 0) stopped_here();  // the division's report follows
    op_divu_w(int((op >> 9) & 7), src, interp_pc);
  }
};
template <int S, int M>
struct Divs {
  [[gnu::flatten]] static void run(uint32_t op) {
    const uint32_t src = ea_read<2, M>(op & 7);
    if ((src & 0xFFFF) == 0) stopped_here();  // the division's report follows
    op_divs_w(int((op >> 9) & 7), src, interp_pc);
  }
};

void exg_dd(uint32_t op) { std::swap(cpu.d[(op >> 9) & 7], cpu.d[op & 7]); }
void exg_aa(uint32_t op) { std::swap(cpu.a[(op >> 9) & 7], cpu.a[op & 7]); }
// Here the upper field names the data register and the lower one the address register: 0xC58B
// swaps D2 and A3.
void exg_da(uint32_t op) { std::swap(cpu.d[(op >> 9) & 7], cpu.a[op & 7]); }

template <int Op>
Handler ext_form(int bytes, bool memory) {
  if (bytes == 1) return memory ? extended<Op, 1, true> : extended<Op, 1, false>;
  if (bytes == 2) return memory ? extended<Op, 2, true> : extended<Op, 2, false>;
  return memory ? extended<Op, 4, true> : extended<Op, 4, false>;
}

template <int Op>
Handler alu_group(uint32_t op, int m) {
  // Opmodes 0-2 write to Dn and 4-6 to the effective address, with the size in the low two bits; 3
  // and 7 are the address forms. For example 0xD081 has opmode 2, a long ADD of D1 into D0.
  const uint32_t opmode = (op >> 6) & 7;
  const int bytes = bytes_of(int(opmode & 3));
  if (opmode == 3 || opmode == 7) {  // ADDA, SUBA, CMPA
    if constexpr (Op == ADD || Op == SUB || Op == CMP) {
      if (m < 0) return nullptr;
      return by_mode<ToAddr<Op>::template H>(opmode == 3 ? 2 : 4, m);
    }
    return nullptr;
  }
  if (opmode < 3) {
    // An address register is no source for byte operations or for OR and AND. A null handler makes
    // the opcode unsupported.
    if (m < 0 || (m == AN && (bytes == 1 || Op == OR || Op == AND))) return nullptr;
    return by_mode<ToReg<Op>::template H>(bytes, m);
  }
  // opmode 4-6
  if constexpr (Op == CMP) {
    // In group B, opmodes 4-6 hold no compare to memory: the address register mode encodes CMPM
    // and the other modes are EOR, which may also write a data register.
    if (m == AN) return by_mode<Cmpm>(bytes, AN);
    if (!is_data_alterable(m)) return nullptr;
    return by_mode<ToMem<EOR>::template H>(bytes, m);
  }
  if (m == DN || m == AN) {
    // Register modes in this direction encode ADDX and SUBX, where the address register mode means
    // the -(Ay),-(Ax) pair.
    if constexpr (Op == ADD || Op == SUB) return ext_form<Op>(bytes, m == AN);
    return nullptr;
  }
  if (!is_memory_alterable(m)) return nullptr;
  return by_mode<ToMem<Op>::template H>(bytes, m);
}

}  // namespace

Handler decode_arith(uint32_t op) {
  const uint32_t opmode = (op >> 6) & 7;
  const int m = mode_of((op >> 3) & 7, op & 7);
  switch (op >> 12) {
    case 0x8:
      if (opmode == 3 || opmode == 7) {
        if (!is_data(m)) return nullptr;
        return opmode == 3 ? by_mode<Divu>(2, m) : by_mode<Divs>(2, m);
      }
      // This has to come before alu_group, which refuses both register modes for OR in this
      // direction.
      if (opmode == 4 && (m == DN || m == AN)) return ext_form<OR>(1, m == AN);  // SBCD
      return alu_group<OR>(op, m);
    case 0x9: return alu_group<SUB>(op, m);
    case 0xB: return alu_group<CMP>(op, m);
    case 0xD: return alu_group<ADD>(op, m);
    default: break;  // 0xC
  }
  // EXG shares opmodes 5 and 6 with AND to memory, so it must be matched before the register modes
  // are rejected below.
  if ((op & 0xF1F8) == 0xC140) return exg_dd;
  if ((op & 0xF1F8) == 0xC148) return exg_aa;
  if ((op & 0xF1F8) == 0xC188) return exg_da;
  if (opmode == 3 || opmode == 7) {
    if (!is_data(m)) return nullptr;
    return opmode == 3 ? by_mode<Mulu>(2, m) : by_mode<Muls>(2, m);
  }
  if (opmode == 4 && (m == DN || m == AN)) return ext_form<AND>(1, m == AN);  // ABCD
  // After the tests above, only opmode 6 with a data register is still refused here.
  if (opmode > 4 && (m == DN || m == AN)) return nullptr;
  return alu_group<AND>(op, m);
}

}  // namespace interp_detail
