/*
 * Carries out shifts, rotates, word divisions and decimal arithmetic on values passed in, leaving
 * the flags in the shared `cpu`. The shift routines bind a width and direction to the shift_rules
 * templates and can be called by name or through shift_op_table. The divisions store into a data
 * register themselves, while the decimal routines return a byte for the caller to store.
 */
#include "runtime/core/ops.h"

#include "runtime/core/cpu_state.h"
#include "runtime/core/entry_table.h"
#include "runtime/core/shift_rules.h"

using namespace shift_rules;

// A width other than 8 or 16 is handled as 32.
uint32_t op_asl_core(uint32_t value, uint32_t count, int width) {
  switch (width) {
    case 8: return asl<8>(value, count);
    case 16: return asl<16>(value, count);
    default: return asl<32>(value, count);
  }
}

uint32_t op_asr_b(uint32_t v, uint32_t k) { return asr<8>(v, k); }
uint32_t op_asr_w(uint32_t v, uint32_t k) { return asr<16>(v, k); }
uint32_t op_asr_l(uint32_t v, uint32_t k) { return asr<32>(v, k); }
uint32_t op_asl_b(uint32_t v, uint32_t k) { return op_asl_core(v, k, 8); }
uint32_t op_asl_w(uint32_t v, uint32_t k) { return op_asl_core(v, k, 16); }
uint32_t op_asl_l(uint32_t v, uint32_t k) { return op_asl_core(v, k, 32); }
uint32_t op_lsr_b(uint32_t v, uint32_t k) { return lsr<8>(v, k); }
uint32_t op_lsr_w(uint32_t v, uint32_t k) { return lsr<16>(v, k); }
uint32_t op_lsr_l(uint32_t v, uint32_t k) { return lsr<32>(v, k); }
uint32_t op_lsl_b(uint32_t v, uint32_t k) { return lsl<8>(v, k); }
uint32_t op_lsl_w(uint32_t v, uint32_t k) { return lsl<16>(v, k); }
uint32_t op_lsl_l(uint32_t v, uint32_t k) { return lsl<32>(v, k); }
uint32_t op_roxr_b(uint32_t v, uint32_t k) { return roxd<8, false>(v, k); }
uint32_t op_roxr_w(uint32_t v, uint32_t k) { return roxd<16, false>(v, k); }
uint32_t op_roxr_l(uint32_t v, uint32_t k) { return roxd<32, false>(v, k); }
uint32_t op_roxl_b(uint32_t v, uint32_t k) { return roxd<8, true>(v, k); }
uint32_t op_roxl_w(uint32_t v, uint32_t k) { return roxd<16, true>(v, k); }
uint32_t op_roxl_l(uint32_t v, uint32_t k) { return roxd<32, true>(v, k); }
uint32_t op_ror_b(uint32_t v, uint32_t k) { return ror<8>(v, k); }
uint32_t op_ror_w(uint32_t v, uint32_t k) { return ror<16>(v, k); }
uint32_t op_ror_l(uint32_t v, uint32_t k) { return ror<32>(v, k); }
uint32_t op_rol_b(uint32_t v, uint32_t k) { return rol<8>(v, k); }
uint32_t op_rol_w(uint32_t v, uint32_t k) { return rol<16>(v, k); }
uint32_t op_rol_l(uint32_t v, uint32_t k) { return rol<32>(v, k); }

// The order must match the index formula: a word LSL is (1 * 2 + 1) * 3 + 1 = 10, which is
// op_lsl_w.
const ShiftOp shift_op_table[24] = {
    op_asr_b,  op_asr_w,  op_asr_l,  op_asl_b,  op_asl_w,  op_asl_l,  op_lsr_b, op_lsr_w,
    op_lsr_l,  op_lsl_b,  op_lsl_w,  op_lsl_l,  op_roxr_b, op_roxr_w, op_roxr_l, op_roxl_b,
    op_roxl_w, op_roxl_l, op_ror_b,  op_ror_w,  op_ror_l,  op_rol_b,  op_rol_w, op_rol_l,
};

namespace {
// Sets the flags alone, so the dividend stays in its register; X is not touched.
inline void div_overflow() {
  cpu.v = 1;
  cpu.n = 1;
  cpu.z = 0;
  cpu.c = 0;
}
// Packs the remainder into the high word and the quotient into the low word; N and Z describe the
// 16-bit quotient, not the whole register.
inline void div_result(int reg, uint32_t quotient, uint32_t remainder) {
  cpu.d[reg] = (remainder & 0xFFFF) << 16 | (quotient & 0xFFFF);
  cpu.v = 0;
  cpu.c = 0;
  cpu.n = (quotient >> 15) & 1;
  cpu.z = (quotient & 0xFFFF) == 0;
}
}  // namespace

void op_divs_w(int reg, uint32_t divisor, uint32_t pc) {
  const int32_t d = int16_t(divisor);
  // The zero test comes after narrowing, so 0xFFFF0000 counts as zero. The report must not return,
  // for the division below would then divide by zero.
  if (d == 0) report_cpu_exception(5, pc);
  const int32_t dividend = int32_t(cpu.d[reg & 7]);
  // This quotient, 2^31, does not fit int32_t, and C++ leaves such a division undefined, so it is
  // caught before dividing.
  if (dividend == INT32_MIN && d == -1) return div_overflow();
  const int32_t q = dividend / d;  // truncates towards zero; the remainder takes the dividend's sign
  const int32_t r = dividend % d;
  if (q < -32768 || q > 32767) return div_overflow();
  div_result(reg & 7, uint32_t(q), uint32_t(r));
}

void op_divu_w(int reg, uint32_t divisor, uint32_t pc) {
  const uint32_t d = divisor & 0xFFFF;
  if (d == 0) report_cpu_exception(5, pc);
  const uint32_t dividend = cpu.d[reg & 7];
  const uint32_t q = dividend / d;
  if (q > 0xFFFF) return div_overflow();
  div_result(reg & 7, q, dividend % d);
}

// Adds the digits in binary, then corrects each one. For 0x47 + 0x38, low is 15 and the sum 0x7F;
// adding 6 gives 0x85.
uint32_t op_abcd(uint32_t destination, uint32_t source) {
  const uint32_t dst = destination & 0xFF, src = source & 0xFF;
  const uint32_t low = (dst & 0x0F) + (src & 0x0F) + (cpu.x & 1);
  uint32_t sum = (dst & 0xF0) + (src & 0xF0) + low;
  if (low > 9) sum += 6;
  // The test follows the low-digit correction: 0x99 + 0x01 gives 0x9A, then 0xA0, so it carries
  // and 0x60 more leaves 0x00.
  const bool carry = sum > 0x99;
  const uint32_t r = (carry ? sum + 0x60 : sum) & 0xFF;
  cpu.x = cpu.c = carry;
  if (r) cpu.z = 0;
  cpu.v = 0;
  cpu.n = (r >> 7) & 1;
  return r;
}

// Works on signed values so that a borrow shows as a negative number. For 0x42 - 0x17, low is -5
// and r is 0x2B; taking off 6 gives 0x25.
uint32_t op_sbcd(uint32_t destination, uint32_t source) {
  const int32_t dst = int32_t(destination & 0xFF), src = int32_t(source & 0xFF);
  const int32_t low = (dst & 0x0F) - (src & 0x0F) - (cpu.x & 1);
  int32_t r = (dst & 0xF0) - (src & 0xF0) + low;
  if (low < 0) r -= 6;
  const bool borrow = r < 0;
  const uint32_t out = uint32_t(borrow ? r - 0x60 : r) & 0xFF;
  cpu.x = cpu.c = borrow;
  // Z is left alone on a zero result, so a multi-byte chain ends with Z set only if it started set
  // and each byte was zero.
  if (out) cpu.z = 0;
  cpu.v = 0;
  cpu.n = (out >> 7) & 1;
  return out;
}
