/*
 * Checks the 32-bit multiply and divide routines by loading D0 and D1, calling an entry address
 * through the harness and comparing the registers afterwards. Fixed cases pick the edges of both
 * division paths and the sign rules, and a pseudo-random run compares with the host's own
 * arithmetic. The last two tests cover yielding inside the division loop and division by zero. The
 * machine state is global, so each test resets the harness first.
 */
#include <gtest/gtest.h>

#include "game/common/steps.h"
#include "game/game_routines.h"
#include "game/lib/lib_test_util.h"
#include "runtime/core/routine_harness.h"

namespace {
struct ArithResult {
  uint32_t d0, d1, a0;
};
ArithResult run(uint32_t entry, uint32_t d0, uint32_t d1) {
  cpu.d[0] = d0;
  cpu.d[1] = d1;
  // D2 gets a recognisable pattern because the routines use it for their own work and must restore
  // it.
  cpu.d[2] = 0xD2D2D2D2;
  cpu.a[0] = 0xA0A0A0A0;
  const uint32_t sp = cpu.a[7];
  harness::call(entry);
  EXPECT_EQ(cpu.pc, harness::kSentinel);
  EXPECT_EQ(cpu.d[2], 0xD2D2D2D2u) << "D2 is preserved";
  EXPECT_EQ(cpu.a[7], sp);
  return {cpu.d[0], cpu.d[1], cpu.a[0]};
}
}  // namespace

TEST(Arith, Multiply) {
  harness::reset();
  struct Case { uint32_t a, b, p; } cases[] = {
      {0x10000, 0x10000, 0}, {0xFFFFFFFF, 0xFFFFFFFF, 1}, {uint32_t(-3), 7, uint32_t(-21)},
      {0x12345678, 0x9ABCDEF0, uint32_t(0x12345678u * 0x9ABCDEF0u)}, {0, 5, 0},
  };
  for (const Case& c : cases) {
    ArithResult r = run(mul32_start, c.a, c.b);
    EXPECT_EQ(r.d0, c.p) << std::hex << c.a << " " << c.b;
    EXPECT_EQ(r.a0, c.p);
    EXPECT_EQ(r.d1, c.a << 16 | c.a >> 16);
  }
}

TEST(Arith, UnsignedDivisionOnBothPaths) {
  harness::reset();
  struct Case { uint32_t n, d, q, r; } cases[] = {
      {0xFFFFFFFF, 0x10000, 0xFFFF, 0xFFFF},    // bit-serial
      {0xFFFFFFFF, 0x80000001, 1, 0x7FFFFFFE},  // bit-serial
      {0x12345678, 3, 0x06117228, 0},           // 16-bit path, quotient above 16 bits
      {0xFFFFFFFF, 0xFFFF, 0x10001, 0},
      {5, 7, 0, 5},
      {0xDEADBEEF, 0x12345, 0xDEADBEEFu / 0x12345, 0xDEADBEEFu % 0x12345},
  };
  for (const Case& c : cases) {
    ArithResult q = run(udiv32_start, c.n, c.d);
    EXPECT_EQ(q.d0, c.q) << std::hex << c.n << " / " << c.d;
    EXPECT_EQ(q.d1, c.q);
    ArithResult m = run(umod32_start, c.n, c.d);
    EXPECT_EQ(m.d0, c.r) << std::hex << c.n << " % " << c.d;
    EXPECT_EQ(m.d1, c.q);
  }
}

TEST(Arith, SignedDivisionAndRemainder) {
  harness::reset();
  // qa0 and ra0 are the sign flags left in A0: the quotient's is set when the signs differ, the
  // remainder's when the dividend is negative.
  struct Case { int32_t n, d, q, r; uint32_t qa0, ra0; } cases[] = {
      {-7, 2, -3, -1, ~0u, ~0u},  {7, -2, -3, 1, ~0u, 0},     {-7, -2, 3, -1, 0, ~0u},
      {7, 2, 3, 1, 0, 0},         {INT32_MIN, -1, INT32_MIN, 0, 0, ~0u},
      {-100000, 70000, -1, -30000, ~0u, ~0u},
  };
  for (const Case& c : cases) {
    ArithResult q = run(sdiv32_start, uint32_t(c.n), uint32_t(c.d));
    EXPECT_EQ(int32_t(q.d0), c.q) << c.n << " / " << c.d;
    EXPECT_EQ(q.a0, c.qa0);
    ArithResult m = run(smod32_start, uint32_t(c.n), uint32_t(c.d));
    EXPECT_EQ(int32_t(m.d0), c.r) << c.n << " % " << c.d;
    EXPECT_EQ(m.a0, c.ra0);
  }
}

TEST(Arith, RandomAgainstHostArithmetic) {
  harness::reset();
  uint32_t s = 12345;
  // The low bits of such a generator repeat quickly, so the halves are swapped before use.
  auto next = [&] { s = s * 1103515245u + 12345u; return (s >> 16) | (s << 16); };
  for (int i = 0; i < 300; ++i) {
    // The shift of 0 to 31 gives divisors of many sizes, so both division paths get their share.
    uint32_t n = next(), d = next() >> (next() % 32);
    if (d == 0) d = 1;
    EXPECT_EQ(run(udiv32_start, n, d).d0, n / d);
    EXPECT_EQ(run(umod32_start, n, d).d0, n % d);
    // This quotient overflows int32_t, which is undefined on the host in C++; the signed table has
    // the case instead.
    if (!(int32_t(n) == INT32_MIN && int32_t(d) == -1)) {
      EXPECT_EQ(int32_t(run(sdiv32_start, n, d).d0), int32_t(n) / int32_t(d));
      EXPECT_EQ(int32_t(run(smod32_start, n, d).d0), int32_t(n) % int32_t(d));
    }
  }
}

TEST(Arith, BitSerialLoopYieldsAndResumes) {
  harness::reset();
  libtest::yield_every(7);  // several yields inside the sixteen steps
  cpu.d[0] = 0xFFFFFFFF;
  cpu.d[1] = 0x10000;
  EXPECT_EQ(harness::call(udiv32_start), 0xFFFFu);
  // Sixteen steps at 5 counts each make 80 before any subtraction is counted.
  EXPECT_GT(timebase.counter, 16 * 5);
}

TEST(ArithDeath, ZeroDivisorIsTheCpuException) {
  harness::reset();
  cpu.d[0] = 10;
  cpu.d[1] = 0;
  // Zero is not above 0xFFFF, so the first DIVU of the 16-bit path meets it. The exception ends
  // the process, which gtest therefore runs as a child.
  EXPECT_EXIT(harness::call(udiv32_start), testing::ExitedWithCode(1), "CPU exception 5 at 1045b8");
}
