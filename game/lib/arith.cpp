// The compiler's 32-bit multiply and divide routines (operands in D0 and D1).
#include "game/common/steps.h"
#include "game/game_routines.h"
#include "runtime/core/ops.h"

namespace {
// MOVE.L (A7)+,D2 before each return: its flags are what the caller finds.
void pop_d2() {
  cpu.d[2] = pop_long();
  flags_logic<4>(cpu.d[2]);
}
}  // namespace

// Dividend D1, divisor D2 -> quotient D1, remainder D0.
ROUTINE(udiv32_core, 0x1045AA, 0x1045EA) {
  BEGIN(udiv32_core)
    COUNT(2);  // CMPI.L #$FFFF,D2; BHI
    // DIVU divides 32 bits by 16 and leaves the quotient in the low word and the remainder in the
    // high word, so a divisor of up to 0xFFFF needs two of them. Zero takes this branch too, and
    // the first DIVU raises the exception.
    if (cpu.d[2] <= 0xFFFF) {
      COUNT(10);
      cpu.a[1] = sext16(cpu.d[1]);
      {
        const uint32_t n = cpu.d[1];
        cpu.d[0] = n >> 16;  // high half first
        op_divu_w(0, cpu.d[2], 0x1045B8);
        const uint32_t q_hi = cpu.d[0] & 0xFFFF;
        // The first remainder stays in the high word and the low half of n joins it. It is below
        // the divisor, so the second quotient fits 16 bits. For 0x12345678 / 3, 0x1234 gives 0x611
        // remainder 1, then 0x15678 gives 0x7228, together 0x06117228.
        cpu.d[0] = (cpu.d[0] & 0xFFFF0000u) | (n & 0xFFFF);
        op_divu_w(0, cpu.d[2], 0x1045C0);
        cpu.d[1] = q_hi << 16 | (cpu.d[0] & 0xFFFF);
        cpu.d[0] >>= 16;
      }
      RTS();
    }
    COUNT(7);
    // The divisor is above 0xFFFF, so the dividend's high half is already a valid partial
    // remainder and only sixteen quotient bits are open. A1 takes the divisor because the low word
    // of D2 becomes the counter, from 15 until it wraps to 0xFFFF.
    cpu.a[1] = cpu.d[2];
    cpu.d[0] = cpu.d[1] >> 16;
    cpu.d[1] <<= 16;
    set_low16(cpu.d[2], 15);
  LABEL(0x1045D8)
    // One restoring step: shift (r, s) left as one 64-bit value, subtract when it fits.
    COUNT(5);
    cpu.d[0] = cpu.d[0] << 1 | cpu.d[1] >> 31;
    cpu.d[1] <<= 1;
    if (cpu.d[0] >= cpu.a[1]) {
      COUNT(2);
      cpu.d[0] -= cpu.a[1];
      cpu.d[1] += 1;
    }
    set_low16(cpu.d[2], cpu.d[2] - 1);
    if ((cpu.d[2] & 0xFFFF) != 0xFFFF) BACK_EDGE(0x1045D8);
    COUNT(1);
    RTS();
  END
}
REGISTER_ROUTINE(udiv32_core, 0x1045D8);

ROUTINE(mul32, 0x1045EA, 0x10460E) {
  BEGIN(mul32)
    COUNT(14);
    push_long(cpu.d[2]);
    {
      const uint32_t a = cpu.d[0], b = cpu.d[1];
      const uint32_t lo = (a & 0xFFFF) * (b & 0xFFFF);
      // The product of the two high halves would land above bit 31, so it is left out. The result
      // holds modulo 2^32 for signed and unsigned operands alike.
      const uint32_t cross = (a >> 16) * (b & 0xFFFF) + (a & 0xFFFF) * (b >> 16);
      cpu.d[0] = lo + (cross << 16);
      cpu.a[0] = cpu.d[0];
      cpu.d[1] = a << 16 | a >> 16;
    }
    pop_d2();
    RTS();
  END
}
REGISTER_ROUTINE(mul32);

ROUTINE(umod32, 0x10460E, 0x10461C) {
  BEGIN(umod32)
    COUNT(4);
    push_long(cpu.d[2]);
    cpu.d[2] = cpu.d[1];
    cpu.d[1] = cpu.d[0];
    CALL(udiv32_core, 0x104618)
    COUNT(2);
    pop_d2();
    RTS();
  END
}
REGISTER_ROUTINE(umod32, 0x104618);

ROUTINE(udiv32, 0x10461C, 0x10462C) {
  BEGIN(udiv32)
    COUNT(4);
    push_long(cpu.d[2]);
    cpu.d[2] = cpu.d[1];
    cpu.d[1] = cpu.d[0];
    CALL(udiv32_core, 0x104626)
    COUNT(3);
    // The quotient moves before the pop, so the final flags still come from D2.
    cpu.d[0] = cpu.d[1];
    pop_d2();
    RTS();
  END
}
REGISTER_ROUTINE(udiv32, 0x104626);

ROUTINE(smod32, 0x10462C, 0x104652) {
  BEGIN(smod32)
    COUNT(6);
    push_long(cpu.d[2]);
    cpu.d[2] = cpu.d[1];
    if (int32_t(cpu.d[2]) < 0) {
      COUNT(1);
      cpu.d[2] = 0u - cpu.d[2];
    }
    cpu.d[1] = cpu.d[0];
    cpu.a[0] = 0;
    if (int32_t(cpu.d[1]) < 0) {
      COUNT(2);
      // A0 remembers the dividend's sign, which alone decides the remainder's: -7 by 2 gives 1,
      // negated to -1. The core leaves A0 alone.
      cpu.a[0] = 0xFFFFFFFFu;
      cpu.d[1] = 0u - cpu.d[1];
    }
    CALL(udiv32_core, 0x104648)
    COUNT(3);
    if (cpu.a[0] != 0) {
      COUNT(1);
      cpu.d[0] = 0u - cpu.d[0];
    }
    pop_d2();
    RTS();
  END
}
REGISTER_ROUTINE(smod32, 0x104648);

ROUTINE(sdiv32, 0x104652, 0x104676) {
  BEGIN(sdiv32)
    COUNT(7);
    push_long(cpu.d[2]);
    cpu.d[2] = cpu.d[1];
    cpu.a[0] = 0;
    if (int32_t(cpu.d[2]) < 0) {
      COUNT(2);
      // Each negative operand flips A0, so two of them cancel. INT32_MIN by -1 divides 0x80000000
      // by 1 and stays 0x80000000, with no negation.
      cpu.a[0] = ~cpu.a[0];
      cpu.d[2] = 0u - cpu.d[2];
    }
    cpu.d[1] = cpu.d[0];
    if (int32_t(cpu.d[1]) < 0) {
      COUNT(2);
      cpu.a[0] = ~cpu.a[0];
      cpu.d[1] = 0u - cpu.d[1];
    }
    CALL(udiv32_core, 0x104670)
    COUNT(4);
    if (cpu.a[0] != 0) {
      COUNT(1);
      cpu.d[1] = 0u - cpu.d[1];
    }
    cpu.d[0] = cpu.d[1];
    pop_d2();
    RTS();
  END
}
REGISTER_ROUTINE(sdiv32, 0x104670);
