/*
 * Checks the shift, divide and decimal routines against independent models and tables of
 * hand-written results. Shifts are compared with a model that moves one bit per step, through
 * shift_op_table, so the table order is tested along with the arithmetic. The decimal routines are
 * compared with ordinary integer arithmetic over all pairs of two-digit operands. Each case resets
 * the global `cpu` and then sets the input flags, because the routines read and write their flags
 * there.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "runtime/core/cpu_state.h"
#include "runtime/core/ops.h"
#include "runtime/core/routine_harness.h"

namespace {

// One bit per step, the way the 68000 describes each shift; the routines must agree with it.
enum Family { AS, LS, ROX, RO };
// The expected result and flags after the last step; value has no bits above the operand's width.
struct ModelResult {
  uint32_t value;
  uint8_t x, c, v, n, z;
};

// Repeats a single-bit shift k times, so counts beyond the width need no special case. A word ASL
// of 1 by 17 pushes the 1 out on step 16 and a 0 on step 17, leaving X and C at 0 but V at 1.
ModelResult model_shift(Family f, bool left, int w, uint32_t value, uint32_t k, uint8_t x_in) {
  // Width 32 is handled apart because shifting a 32-bit value by 32 is undefined in C++.
  const uint32_t mask = w == 32 ? 0xFFFFFFFFu : (1u << w) - 1;
  const uint32_t msb = 1u << (w - 1);
  uint32_t v = value & mask;
  uint8_t x = x_in, c = 0, ov = 0;
  // With a count of zero the loop never runs, so this is what makes C equal X for ROX; the other
  // families end with C at 0.
  if (f == ROX) c = x;
  for (uint32_t i = 0; i < k; ++i) {
    const uint8_t out = left ? (v & msb) != 0 : (v & 1);
    const uint32_t before = v;
    if (left) {
      v = (v << 1) & mask;
      if (f == RO) v |= out;
      // The bit shifted in is X from before this step; x takes the outgoing bit only at the end of
      // the loop body.
      if (f == ROX) v |= x;
    } else {
      v >>= 1;
      // An arithmetic right shift copies the sign bit back in, so a negative operand fills with
      // ones.
      if (f == AS && (before & msb)) v |= msb;
      if (f == RO && out) v |= msb;
      if (f == ROX && x) v |= msb;
    }
    // V records a sign change at any step, not just between first and last value: byte 0xC0 by 2
    // goes to 0x80, then 0x00, and the second step sets it.
    if (f == AS && left && ((before ^ v) & msb)) ov = 1;
    c = out;
    // Plain rotates leave X as it came in.
    if (f != RO) x = out;
  }
  return {v, x, c, ov, uint8_t((v & msb) != 0), uint8_t(v == 0)};
}

// Runs one case through the table and the model. A failed ASSERT_TRUE leaves only this helper, so
// the caller's loops go on with the next case.
void expect_shift(Family f, bool left, int sz, uint32_t value, uint32_t k, uint8_t x_in) {
  const int w = 8 << sz;
  cpu = CpuState{};
  cpu.x = x_in;
  // Z and V start set, so a routine that forgets to clear them disagrees with the model.
  cpu.z = 1;
  cpu.v = 1;
  const ModelResult m = model_shift(f, left, w, value, k, x_in);
  const uint32_t r = shift_op_table[(int(f) * 2 + (left ? 1 : 0)) * 3 + sz](value, k);
  ASSERT_TRUE(r == m.value && cpu.x == m.x && cpu.c == m.c && cpu.v == m.v && cpu.n == m.n && cpu.z == m.z)
      << "family " << f << " left " << left << " width " << w << " value " << std::hex << value << " count "
      << std::dec << k << " x " << int(x_in) << ": got " << std::hex << r << " x" << int(cpu.x) << " c"
      << int(cpu.c) << " v" << int(cpu.v) << " n" << int(cpu.n) << " z" << int(cpu.z) << ", want " << m.value
      << " x" << int(m.x) << " c" << int(m.c) << " v" << int(m.v);
}

// Gives patterns around the sign bits of the three widths plus 300 random values, since trying
// each word or long would take too long.
std::vector<uint32_t> sample_values(int w) {
  std::vector<uint32_t> out;
  const uint32_t mask = w == 32 ? 0xFFFFFFFFu : (1u << w) - 1;
  for (uint32_t v : {0u, 1u, 0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 0x8000u, 0x7FFFu, 0x80u, 0x7Fu, 0x55555555u,
                     0xAAAAAAAAu, 0xC0000000u, 0x40000000u, 0xC000u, 0x4000u})
    out.push_back(v & mask);
  // The fixed seed makes a failing value come up again on the next run.
  std::mt19937 rng(1234);
  for (int i = 0; i < 300; ++i) out.push_back(rng() & mask);
  // Upper garbage bits must be ignored.
  out.push_back(0xDEAD0000u | 0x81u);
  return out;
}

}  // namespace

// Covers the byte operations completely: 8 operations, 256 values, 64 counts and both states of X
// make 262,144 cases.
TEST(ShiftOps, EveryByteEveryCountAgainstBitModel) {
  for (int f = 0; f < 4; ++f)
    for (int left = 0; left < 2; ++left)
      for (uint32_t v = 0; v < 256; ++v)
        for (uint32_t k = 0; k < 64; ++k)
          for (uint8_t x = 0; x < 2; ++x) expect_shift(Family(f), left, 0, v, k, x);
}

// Size 1 is word and 2 is long; 8 << sz turns them into widths of 16 and 32.
TEST(ShiftOps, WordAndLongSamplesAgainstBitModel) {
  for (int sz = 1; sz <= 2; ++sz) {
    const std::vector<uint32_t> values = sample_values(8 << sz);
    for (int f = 0; f < 4; ++f)
      for (int left = 0; left < 2; ++left)
        for (uint32_t v : values)
          for (uint32_t k = 0; k < 64; ++k)
            for (uint8_t x = 0; x < 2; ++x) expect_shift(Family(f), left, sz, v, k, x);
  }
}

// Spot-checks table slots by name, which the model comparison cannot do: it shows a wrong result
// but not which routine sits in a slot.
TEST(ShiftOps, TableOrderAndAslCore) {
  EXPECT_EQ(shift_op_table[0], op_asr_b);
  EXPECT_EQ(shift_op_table[5], op_asl_l);
  EXPECT_EQ(shift_op_table[9], op_lsl_b);
  EXPECT_EQ(shift_op_table[14], op_roxr_l);
  EXPECT_EQ(shift_op_table[18], op_ror_b);
  EXPECT_EQ(shift_op_table[23], op_rol_l);
  cpu = CpuState{};
  // The word's sign goes from 0 to 1 here, so V must be set as well.
  EXPECT_EQ(op_asl_core(0x4000, 1, 16), 0x8000u);
  EXPECT_EQ(cpu.v, 1);
}

// The 68000's shift corners, one row each (zero counts, counts of the width and beyond it,
// ASL's overflow, ROXL/ROXR through X): routine, value, count, X in -> result and flags.
TEST(ShiftOps, CountAndFlagCorners) {
  struct Row {
    ShiftOp op;
    uint32_t value, count;
    uint8_t x_in;
    uint32_t result;
    int x, c, v, n;  // -1: not checked
  };
  const Row rows[] = {
      {op_lsr_b, 0x80, 8, 0, 0, 1, 1, 0, 0},
      {op_lsr_b, 0x80, 9, 1, 0, 0, 0, 0, 0},
      {op_lsl_l, 0x00000001, 32, 0, 0, 1, 1, 0, 0},
      {op_asr_w, 0x8000, 20, 0, 0xFFFF, 1, 1, 0, 1},
      {op_asl_b, 0x40, 1, 1, 0x80, 0, 0, 1, 1},
      {op_asl_b, 0xC0, 2, 0, 0x00, 1, 1, 1, 0},
      {op_asl_b, 0xC0, 1, 0, 0x80, 1, 1, 0, 1},
      {op_asl_w, 0x0001, 16, 0, 0, 1, 1, 1, 0},
      {op_asl_w, 0x0001, 17, 1, 0, 0, 0, 1, 0},
      {op_asl_l, 0, 40, 1, 0, 0, 0, 0, 0},
      {op_asl_l, 0, 3, 1, 0, 0, 0, 0, 0},
      {op_lsr_w, 0xFFFF, 0, 1, 0xFFFF, 1, 0, 0, 1},   // zero count keeps X, clears C
      {op_ror_l, 0x1, 0, 0, 0x1, 0, 0, 0, 0},
      {op_roxl_b, 0x5A, 9, 1, 0x5A, 1, 1, 0, 0},      // a multiple of 9: X copied into C
      {op_roxr_w, 0x1234, 17, 1, 0x1234, 1, 1, 0, 0},
      {op_roxr_w, 0x1234, 0, 0, 0x1234, 0, 0, 0, 0},
      {op_rol_b, 0x81, 8, 0, 0x81, 0, 1, 0, 1},
      {op_ror_w, 0x0001, 16, 1, 0x0001, 1, 0, 0, 0},
      {op_roxl_l, 0x80000000, 1, 0, 0, 1, 1, 0, 0},
      {op_roxr_l, 0x00000001, 33, 0, 0x1, 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    cpu = CpuState{};
    cpu.x = r.x_in;
    // C starts set so that the rows expecting 0 prove it was cleared, the zero counts included.
    cpu.c = 1;
    EXPECT_EQ(r.op(r.value, r.count), r.result) << std::hex << r.value << " by " << std::dec << r.count;
    EXPECT_EQ(cpu.x, r.x) << std::hex << r.value << " by " << std::dec << r.count;
    EXPECT_EQ(cpu.c, r.c) << std::hex << r.value << " by " << std::dec << r.count;
    EXPECT_EQ(cpu.v, r.v) << std::hex << r.value << " by " << std::dec << r.count;
    EXPECT_EQ(cpu.n, r.n) << std::hex << r.value << " by " << std::dec << r.count;
  }
}

TEST(DivideOps, ResultsOverflowsAndFlags) {
  // reg_after holds the remainder in the high word and the quotient in the low word; in the rows
  // with v = 1 it equals the dividend, as an overflow must not change the register.
  struct Row {
    bool is_signed;
    uint32_t dividend, divisor;
    uint32_t reg_after;
    uint8_t n, z, v;
  };
  // 7 / -2 truncates to -3 with remainder 1, hence 0x0001FFFD. For unsigned division by 0xFFFF,
  // 0xFFFEFFFF is the largest dividend whose quotient still fits.
  const Row rows[] = {
      {true, uint32_t(-7), 2, 0xFFFFFFFD, 1, 0, 0},       // quotient -3, remainder -1
      {true, 7, uint32_t(-2) & 0xFFFF, 0x0001FFFD, 1, 0, 0},
      {true, 0x80000000, 0xFFFF, 0x80000000, 1, 0, 1},   // the one case C division traps on
      {true, 0x00010000, 1, 0x00010000, 1, 0, 1},         // quotient 65536 does not fit
      {true, uint32_t(-32768), 1, 0x00008000, 1, 0, 0},
      {true, 32768, 1, 32768, 1, 0, 1},
      {true, 5, 10, 0x00050000, 0, 1, 0},
      {true, 100, 0xABCD0007, 0x0002000E, 0, 0, 0},       // only the divisor's low word counts
      {false, 0x00010000, 1, 0x00010000, 1, 0, 1},
      {false, 0xFFFFFFFF, 0xFFFF, 0xFFFFFFFF, 1, 0, 1},
      {false, 0xFFFEFFFF, 0xFFFF, 0xFFFEFFFF, 1, 0, 0},  // remainder FFFE, quotient FFFF
      {false, 0xFFFE0001, 0xFFFF, 0x0000FFFF, 1, 0, 0},
      {false, 0x12345, 0x10, 0x00051234, 0, 0, 0},
      {false, 3, 7, 0x00030000, 0, 1, 0},
  };
  for (const Row& r : rows) {
    cpu = CpuState{};
    cpu.d[3] = r.dividend;
    // X and C both start set: a division clears C, overflow or not, and must leave X alone.
    cpu.x = 1;
    cpu.c = 1;
    if (r.is_signed)
      op_divs_w(3, r.divisor, 0x1000);
    else
      op_divu_w(3, r.divisor, 0x1000);
    EXPECT_EQ(cpu.d[3], r.reg_after) << std::hex << r.dividend << " / " << r.divisor;
    EXPECT_EQ(cpu.n, r.n) << std::hex << r.dividend << " / " << r.divisor;
    EXPECT_EQ(cpu.z, r.z) << std::hex << r.dividend << " / " << r.divisor;
    EXPECT_EQ(cpu.v, r.v) << std::hex << r.dividend << " / " << r.divisor;
    EXPECT_EQ(cpu.c, 0);
    EXPECT_EQ(cpu.x, 1);
  }
}

TEST(DivideOpsDeathTest, DivisionByZeroIsException5AfterTheInstruction) {
  harness::reset();
  cpu.d[1] = 1234;
  // The divisor's upper half is non-zero on purpose, as only its low word may decide. EXPECT_EXIT
  // runs the call in a child process, so the exit does not end the test run.
  EXPECT_EXIT(op_divs_w(1, 0xFFFF0000, 0x2004), testing::ExitedWithCode(1), "CPU exception 5 at 002004");
  EXPECT_EXIT(op_divu_w(1, 0, 0x30A6), testing::ExitedWithCode(1), "CPU exception 5 at 0030a6");
}

// For valid BCD operands both routines are decimal arithmetic modulo 100.
TEST(BcdOps, AllValidOperandsAgainstDecimalArithmetic) {
  // Puts the tens in the high digit: 47 becomes 4 * 16 + 7 = 0x47.
  auto bcd = [](int v) { return uint32_t(v / 10 * 16 + v % 10); };
  for (int a = 0; a < 100; ++a)
    for (int b = 0; b < 100; ++b)
      for (uint8_t x = 0; x < 2; ++x) {
        cpu = CpuState{};
        cpu.x = x;
        cpu.z = 1;
        const int sum = a + b + x;
        const uint32_t r = op_abcd(bcd(a), bcd(b));
        ASSERT_EQ(r, bcd(sum % 100)) << a << "+" << b << "+" << int(x);
        ASSERT_EQ(cpu.c, sum >= 100);
        ASSERT_EQ(cpu.x, cpu.c);
        // Z was set beforehand, so it survives a zero result and is cleared by the others.
        ASSERT_EQ(cpu.z, r == 0);
        ASSERT_EQ(cpu.n, r >> 7);

        cpu = CpuState{};
        cpu.x = x;
        cpu.z = 1;
        const int diff = a - b - x;
        const uint32_t d = op_sbcd(bcd(a), bcd(b));
        // Adding 100 keeps the left side of % from going negative: 0 - 99 - 1 is -100, which
        // becomes 0.
        ASSERT_EQ(d, bcd((diff + 100) % 100)) << a << "-" << b << "-" << int(x);
        ASSERT_EQ(cpu.c, diff < 0);
        ASSERT_EQ(cpu.x, cpu.c);
        ASSERT_EQ(cpu.z, d == 0);
      }
}

// Sets Z differently before each case to show that the routines can clear it but not set it.
TEST(BcdOps, CarryBorrowInvalidDigitsAndStickyZ) {
  cpu = CpuState{};
  cpu.z = 0;  // Z is never set by a zero result, only cleared by a non-zero one
  EXPECT_EQ(op_abcd(0x99, 0x01), 0x00u);
  EXPECT_EQ(cpu.c, 1);
  EXPECT_EQ(cpu.x, 1);
  EXPECT_EQ(cpu.z, 0);
  cpu = CpuState{};
  cpu.z = 1;
  EXPECT_EQ(op_sbcd(0x00, 0x01), 0x99u);
  EXPECT_EQ(cpu.c, 1);
  EXPECT_EQ(cpu.x, 1);
  EXPECT_EQ(cpu.z, 0);
  EXPECT_EQ(cpu.n, 1);
  // NBCD of 0 with X clear is 0 and no borrow.
  cpu = CpuState{};
  cpu.z = 1;
  EXPECT_EQ(op_sbcd(0, 0), 0u);
  EXPECT_EQ(cpu.c, 0);
  EXPECT_EQ(cpu.z, 1);
  // Invalid digits follow the adjustment steps: 0x0F + 0x01 = 0x16.
  cpu = CpuState{};
  EXPECT_EQ(op_abcd(0x0F, 0x01), 0x16u);
}
