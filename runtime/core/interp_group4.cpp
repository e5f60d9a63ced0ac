// Group 4: the miscellaneous instructions (unary operations, status register moves, MOVEM,
// LEA/PEA, LINK/UNLK, JSR/JMP/RTS/RTR, TRAP #0, CHK, TAS, ILLEGAL).
#include "runtime/core/interp_internal.h"
#include "runtime/core/ops.h"
#include "runtime/core/test_seams.h"

namespace interp_detail {
namespace {

// Decodes group 4 and performs its instructions on the shared cpu state, interp_pc and memory.
// decode_group4 splits on bit 8, then on bits 8 to 11 and the size field, and checks the
// addressing mode before by_mode indexes its tables with it. Operand handlers are templates over
// size and mode, while fixed forms such as RTS are plain functions. Control leaves through
// interp_call, interp_jump or branch_to, and faults call stopped_here before reporting.
enum Unary { NEGX, CLR, NEG, NOT, TST, NBCD, TAS };

template <int Kind>
struct Un {
  template <int S, int M>
  struct H {
    [[gnu::flatten]] static void run(uint32_t op) {
      if constexpr (Kind == TST) {
        flags_logic<S>(ea_read<S, M>(op & 7));
      } else if constexpr (Kind == CLR) {
        // CLR stores without reading the operand first, and X keeps its value.
        ea_write<S, M>(op & 7, 0);
        cpu.n = 0;
        cpu.z = 1;
        cpu.v = 0;
        cpu.c = 0;
      } else {
        const Rmw<S, M> ea(op & 7);
        const uint32_t v = ea.get();
        // X is the borrow in: a byte of 1 with X set gives 0 - 1 - 1 = 0xFE.
        if constexpr (Kind == NEGX) ea.put(flags_sub<S>(0, v, cpu.x, true, true));
        else if constexpr (Kind == NEG) ea.put(flags_sub<S>(0, v));
        else if constexpr (Kind == NOT) {
          flags_logic<S>(~v);
          ea.put(~v);
        } else if constexpr (Kind == NBCD) {
          ea.put(op_sbcd(0, v));
        } else {  // TAS: N and Z from the byte before bit 7 is set
          flags_logic<1>(v);
          ea.put(v | 0x80);
        }
      }
    }
  };
};

template <int S, int M>
struct MoveFromSr {
  [[gnu::flatten]] static void run(uint32_t op) { ea_write<2, M>(op & 7, sr_word()); }
};
template <int S, int M>
struct MoveToCcr {
  [[gnu::flatten]] static void run(uint32_t op) { set_ccr_byte(ea_read<2, M>(op & 7)); }
};
template <int S, int M>
struct MoveToSr {
  [[gnu::flatten]] static void run(uint32_t op) { set_sr_word(ea_read<2, M>(op & 7)); }
};

template <int S, int M>
struct Lea {
  [[gnu::flatten]] static void run(uint32_t op) { cpu.a[(op >> 9) & 7] = ea_addr<4, M>(op & 7); }
};
template <int S, int M>
struct Pea {
  [[gnu::flatten]] static void run(uint32_t op) {
    // The address is worked out before the push moves A7, so PEA 4(A7) uses the old stack pointer.
    const uint32_t a = ea_addr<4, M>(op & 7);
    cpu.a[7] -= 4;
    write32(cpu.a[7], a);
  }
};
template <int S, int M>
struct Jsr {
  // ea_addr consumes the extension words first, so interp_pc is already the return address when
  // the call is made.
  [[gnu::flatten]] static void run(uint32_t op) { interp_call(ea_addr<4, M>(op & 7)); }
};
template <int S, int M>
struct Jmp {
  [[gnu::flatten]] static void run(uint32_t op) {
    const uint32_t t = ea_addr<4, M>(op & 7);
    // Only PC-relative jumps count as branches for the yield test.
    if constexpr (M == PCD || M == PCX) branch_to(t);
    else interp_jump(t);
  }
};

template <int S, int M>
struct Chk {
  [[gnu::flatten]] static void run(uint32_t op) {
    const int32_t bound = int16_t(ea_read<2, M>(op & 7));
    const int32_t v = int16_t(cpu.d[(op >> 9) & 7]);
    // Both sides are signed words: 5 against a bound of 3 traps, and so does 0xFFFF, which is -1.
    // A value equal to the bound passes.
    if (v < 0 || v > bound) {
      stopped_here();
      // The reported address is the one after the instruction and its extension words, unlike
      // ILLEGAL, which reports its own.
      report_cpu_exception(6, interp_pc);
    }
  }
};

// Numbers 0 to 7 are D0 to D7 and 8 to 15 are A0 to A7, the bit order of an unreversed MOVEM list.
inline uint32_t& reg16(int i) { return i < 8 ? cpu.d[i] : cpu.a[i - 8]; }

// MOVEM registers to memory. With -(An) the list is reversed (bit 0 = A7) and registers go
// to falling addresses; stores use An's value from before the instruction.
template <int S, int M>
struct MovemStore {
  [[gnu::flatten]] static void run(uint32_t op) {
    // The register list comes before the operand's own extension words, so it must be fetched
    // ahead of ea_addr.
    const uint32_t list = fetch16();
    const uint32_t r = op & 7;
    if constexpr (M == PRE) {
      uint32_t at = cpu.a[r];
      for (int i = 0; i < 16; ++i)
        if (list & (1u << i)) {
          at -= S;
          // With A7 = 0x4000, list 0x8001 and long size, bit 0 stores A7 at 0x3FFC and bit 15
          // stores D0 at 0x3FF8. A7 itself changes only after the loop.
          wr<S>(at, reg16(15 - i));
        }
      cpu.a[r] = at;
    } else {
      uint32_t at = ea_addr<S, M>(r);
      for (int i = 0; i < 16; ++i)
        if (list & (1u << i)) {
          wr<S>(at, reg16(i));
          at += S;
        }
    }
  }
};

// MOVEM memory to registers; words are sign-extended into data and address registers alike.
template <int S, int M>
struct MovemLoad {
  [[gnu::flatten]] static void run(uint32_t op) {
    const uint32_t list = fetch16();
    const uint32_t r = op & 7;
    // (An)+ bypasses ea_addr, which would step An by one operand instead of by the whole list.
    uint32_t at = M == POST ? cpu.a[r] : ea_addr<S, M>(r);
    for (int i = 0; i < 16; ++i)
      if (list & (1u << i)) {
        reg16(i) = S == 2 ? sext16(rd<2>(at)) : rd<4>(at);
        at += S;
      }
    // Written last, so if An is itself in the list, the stepped address replaces the value just
    // loaded into it.
    if constexpr (M == POST) cpu.a[r] = at;
  }
};

void swap_op(uint32_t op) {
  uint32_t& d = cpu.d[op & 7];
  d = d >> 16 | d << 16;
  flags_logic<4>(d);
}
void ext_w(uint32_t op) {
  uint32_t& d = cpu.d[op & 7];
  // Only the low word changes: 0x12345680 becomes 0x1234FF80.
  set_low16(d, sext8(d));
  flags_logic<2>(d);
}
void ext_l(uint32_t op) {
  uint32_t& d = cpu.d[op & 7];
  d = sext16(d);
  flags_logic<4>(d);
}
void illegal(uint32_t) {
  stopped_here();
  report_cpu_exception(4, interp_pc - 2);
}
void nop(uint32_t) {}
void rts(uint32_t) {
  const uint32_t t = read32(cpu.a[7]);
  cpu.a[7] += 4;
  interp_jump(t);
}
void rtr(uint32_t) {
  // The frame is six bytes: a word holding the CCR, then the long return address at A7 + 2.
  set_ccr_byte(read16(cpu.a[7]));
  const uint32_t t = read32(cpu.a[7] + 2);
  cpu.a[7] += 6;
  interp_jump(t);
}
void trap0(uint32_t) {
  const uint32_t code = fetch16();
  // The code word has been fetched, so the handler receives the address after it. Returning that
  // same address continues the run; another address becomes the new PC and makes the run leave.
  const uint32_t r = trap0_handler(code, interp_pc);
  if (r != interp_pc) {
    interp_pc = r;
    interp_leave = 1;
  }
}
// LINK A7 pushes A7's value from before the push, as the 68000 does.
void link_op(uint32_t op) {
  const uint32_t r = op & 7;
  const uint32_t disp = sext16(fetch16());
  const uint32_t old = cpu.a[r];
  cpu.a[7] -= 4;
  write32(cpu.a[7], old);
  // With A7 = 0x4000 and displacement -8, the old An goes to 0x3FFC, An becomes 0x3FFC and A7 ends
  // at 0x3FF4.
  cpu.a[r] = cpu.a[7];
  cpu.a[7] += disp;
}
void unlk_op(uint32_t op) {
  const uint32_t r = op & 7;
  cpu.a[7] = cpu.a[r];
  const uint32_t v = read32(cpu.a[7]);
  cpu.a[7] += 4;
  // An is set after A7 is stepped, so UNLK A7 leaves the popped value in A7.
  cpu.a[r] = v;
}

template <int Kind>
Handler unary(int bytes, int m) {
  return by_mode<Un<Kind>::template H>(bytes, m);
}

}  // namespace

Handler decode_group4(uint32_t op) {
  const int m = mode_of((op >> 3) & 7, op & 7);
  const uint32_t size = (op >> 6) & 3;
  if (op & 0x100) {
    if (size == 3) return is_control(m) ? by_mode<Lea>(4, m) : nullptr;
    if (size == 2) return is_data(m) ? by_mode<Chk>(2, m) : nullptr;
    return nullptr;
  }
  switch ((op >> 8) & 0xF) {
    case 0x0:
      if (!is_data_alterable(m)) return nullptr;
      return size == 3 ? by_mode<MoveFromSr>(2, m) : unary<NEGX>(bytes_of(int(size)), m);
    case 0x2:
      if (size == 3 || !is_data_alterable(m)) return nullptr;
      return unary<CLR>(bytes_of(int(size)), m);
    case 0x4:
      // Size 3 is a move to the CCR, whose operand is a source, so PC-relative and immediate modes
      // are allowed too.
      if (size == 3) return is_data(m) ? by_mode<MoveToCcr>(2, m) : nullptr;
      return is_data_alterable(m) ? unary<NEG>(bytes_of(int(size)), m) : nullptr;
    case 0x6:
      if (size == 3) return is_data(m) ? by_mode<MoveToSr>(2, m) : nullptr;
      return is_data_alterable(m) ? unary<NOT>(bytes_of(int(size)), m) : nullptr;
    case 0x8:
      if (size == 0) return is_data_alterable(m) ? unary<NBCD>(1, m) : nullptr;
      // Register mode turns the PEA and MOVEM encodings into SWAP and EXT, so it must be tested
      // before them.
      if (m == DN) return size == 1 ? swap_op : size == 2 ? ext_w : ext_l;
      if (size == 1) return is_control(m) ? by_mode<Pea>(4, m) : nullptr;
      // A store cannot target PC-relative operands, though is_control admits them.
      if (!(is_control(m) || m == PRE) || m == PCD || m == PCX) return nullptr;
      return by_mode<MovemStore>(size == 2 ? 2 : 4, m);
    case 0xA:
      // This word would decode as TAS with an immediate operand and be refused below, so it is
      // matched first.
      if ((op & 0xFFFF) == 0x4AFC) return illegal;
      if (!is_data_alterable(m)) return nullptr;
      return size == 3 ? unary<TAS>(1, m) : unary<TST>(bytes_of(int(size)), m);
    case 0xC:
      if (size < 2) return nullptr;
      if (!(is_control(m) || m == POST)) return nullptr;
      return by_mode<MovemLoad>(size == 2 ? 2 : 4, m);
    case 0xE:
      if (size == 2) return is_control(m) ? by_mode<Jsr>(4, m) : nullptr;
      if (size == 3) return is_control(m) ? by_mode<Jmp>(4, m) : nullptr;
      if (size == 0) return nullptr;
      switch (op & 0x3F) {
        case 0x00: return trap0;  // 0x4E40
        case 0x10: case 0x11: case 0x12: case 0x13: case 0x14: case 0x15: case 0x16: case 0x17:
          return link_op;
        case 0x18: case 0x19: case 0x1A: case 0x1B: case 0x1C: case 0x1D: case 0x1E: case 0x1F:
          return unlk_op;
        case 0x31: return nop;
        case 0x35: return rts;
        case 0x37: return rtr;
        default: return nullptr;
      }
    default: return nullptr;
  }
}

}  // namespace interp_detail
