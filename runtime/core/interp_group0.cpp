// Group 0: the immediate operations (with their CCR and SR forms), the bit operations and
// MOVEP.
#include "runtime/core/interp_internal.h"

namespace interp_detail {
namespace {

// Turns a group 0 opcode into the function that performs it. decode_group0 settles operation, size
// and addressing mode at decode time, so a handler only takes register numbers from op. Handlers
// start with interp_pc just past the opcode word and fetch extension words as they go, so those
// calls must stay in instruction order. Each mode test in the decoder also turns away mode -1,
// which by_mode would otherwise use as a table index.
enum ImmOp { ORI, ANDI, SUBI, ADDI, EORI, CMPI };

template <int Op>
struct Imm {
  template <int S, int M>
  struct H {
    [[gnu::flatten]] static void run(uint32_t op) {
      const uint32_t src = ea_read<S, IMM>(0);  // the immediate comes before the operand's words
      // The constructor takes the address once, so (An)+ and -(An) step a single time for the read
      // and the write. CMPI never calls put.
      const Rmw<S, M> ea(op & 7);
      const uint32_t dst = ea.get();
      if constexpr (Op == ORI) {
        ea.put(dst | src);
        flags_logic<S>(dst | src);
      } else if constexpr (Op == ANDI) {
        ea.put(dst & src);
        flags_logic<S>(dst & src);
      } else if constexpr (Op == EORI) {
        ea.put(dst ^ src);
        flags_logic<S>(dst ^ src);
      } else if constexpr (Op == SUBI) {
        ea.put(flags_sub<S>(dst, src));
      } else if constexpr (Op == ADDI) {
        ea.put(flags_add<S>(dst, src));
      } else {
        flags_cmp<S>(dst, src);
      }
    }
  };
};

void ori_ccr(uint32_t) { set_ccr_byte(ccr_byte() | (fetch16() & 0xFF)); }
// No 0xFF mask is needed here: AND cannot set a bit that ccr_byte() lacks.
void andi_ccr(uint32_t) { set_ccr_byte(ccr_byte() & fetch16()); }
void eori_ccr(uint32_t) { set_ccr_byte(ccr_byte() ^ (fetch16() & 0xFF)); }
void ori_sr(uint32_t) { set_sr_word(sr_word() | fetch16()); }
void andi_sr(uint32_t) { set_sr_word(sr_word() & fetch16()); }
void eori_sr(uint32_t) { set_sr_word(sr_word() ^ fetch16()); }

// Bit operations: Kind 0 BTST, 1 BCHG, 2 BCLR, 3 BSET; Static takes the bit number from an
// extension word, else from a data register. Modulo 32 on a register, 8 in memory.
template <int Kind, bool Static>
struct Bit {
  template <int S, int M>
  struct H {
    [[gnu::flatten]] static void run(uint32_t op) {
      // The bit-number word precedes any address words, so it must be fetched before ea_read or
      // Rmw runs.
      const uint32_t number = Static ? fetch16() : cpu.d[(op >> 9) & 7];
      if constexpr (M == DN) {
        uint32_t& d = cpu.d[op & 7];
        // Number 42 selects bit 10 here (42 & 31), but bit 2 of a memory byte (42 & 7).
        const uint32_t bit = 1u << (number & 31);
        // Z describes the bit as it was, so the test comes before the change.
        cpu.z = (d & bit) == 0;
        if constexpr (Kind == 1) d ^= bit;
        if constexpr (Kind == 2) d &= ~bit;
        if constexpr (Kind == 3) d |= bit;
      } else {
        const uint32_t bit = 1u << (number & 7);
        if constexpr (Kind == 0) {
          // BTST Dn also allows an immediate operand, which ea_read can fetch; Rmw would read
          // address 0 for it.
          cpu.z = (ea_read<1, M>(op & 7) & bit) == 0;
        } else {
          const Rmw<1, M> ea(op & 7);
          const uint32_t v = ea.get();
          cpu.z = (v & bit) == 0;
          ea.put(Kind == 1 ? v ^ bit : Kind == 2 ? v & ~bit : v | bit);
        }
      }
    }
  };
};

template <bool Static>
Handler bit_op(int kind, int m) {
  switch (kind) {
    case 0: return by_mode<Bit<0, Static>::template H>(1, m);
    case 1: return by_mode<Bit<1, Static>::template H>(1, m);
    case 2: return by_mode<Bit<2, Static>::template H>(1, m);
    default: return by_mode<Bit<3, Static>::template H>(1, m);
  }
}

// MOVEP: alternate bytes at d16(Ay), high byte first.
template <bool Long, bool ToMemory>
void movep(uint32_t op) {
  const uint32_t at = cpu.a[op & 7] + sext16(fetch16());
  uint32_t& d = cpu.d[(op >> 9) & 7];
  constexpr int n = Long ? 4 : 2;
  if constexpr (ToMemory) {
    // The long form of 0x11223344 puts 11, 22, 33 and 44 at offsets 0, 2, 4 and 6.
    for (int i = 0; i < n; ++i) write8(at + 2 * uint32_t(i), d >> (8 * (n - 1 - i)));
  } else {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | read8(at + 2 * uint32_t(i));
    if constexpr (Long) d = v;
    else set_low16(d, v);
  }
}

template <int Op>
Handler imm_op(int bytes, int m) {
  return by_mode<Imm<Op>::template H>(bytes, m);
}

}  // namespace

Handler decode_group0(uint32_t op) {
  const int m = mode_of((op >> 3) & 7, op & 7);
  if (op & 0x100) {
    // An is no operand for a bit operation, so this encoding means MOVEP.
    if (m == AN) {
      switch ((op >> 6) & 3) {
        case 0: return movep<false, false>;
        case 1: return movep<true, false>;
        case 2: return movep<false, true>;
        default: return movep<true, true>;
      }
    }
    const int kind = (op >> 6) & 3;
    // BTST writes nothing, so it may also take PC-relative and immediate operands.
    if (kind == 0 ? !is_data(m) : !is_data_alterable(m)) return nullptr;
    return bit_op<false>(kind, m);
  }
  const uint32_t which = (op >> 9) & 7;
  const uint32_t size = (op >> 6) & 3;
  if (which == 4) {
    const int kind = int(size);
    if (kind == 0 ? (!is_data(m) || m == IMM) : !is_data_alterable(m)) return nullptr;
    return bit_op<true>(kind, m);
  }
  if (which == 7) return nullptr;
  // These words encode an immediate destination, which the data-alterable test below refuses, so
  // they must be matched first.
  switch (op & 0xFFFF) {
    case 0x003C: return ori_ccr;
    case 0x007C: return ori_sr;
    case 0x023C: return andi_ccr;
    case 0x027C: return andi_sr;
    case 0x0A3C: return eori_ccr;
    case 0x0A7C: return eori_sr;
    default: break;
  }
  if (size == 3 || !is_data_alterable(m)) return nullptr;
  const int bytes = bytes_of(int(size));
  switch (which) {
    case 0: return imm_op<ORI>(bytes, m);
    case 1: return imm_op<ANDI>(bytes, m);
    case 2: return imm_op<SUBI>(bytes, m);
    case 3: return imm_op<ADDI>(bytes, m);
    case 5: return imm_op<EORI>(bytes, m);
    default: return imm_op<CMPI>(bytes, m);
  }
}

}  // namespace interp_detail
