// The intro module's memory fill and its unsigned 32-bit multiply and divide.
#include "intro/intro_steps.h"

namespace {
constexpr uint16_t kFillSaved = regs_d(2, 3) | regs_a(0, 1);
constexpr uint16_t kArithSaved = regs_d(2, 4);
}  // namespace

// bumper_fill16(dest, value, count): D1 the byte, then the word, then the long pattern; D2 the
// bytes left; D3 a counter; A0 the write position, A1 the end of the 32-byte blocks.
// Single bytes below 12, aligned longs below 96, else 32-byte blocks from the stretch's end.
ROUTINE(bumper_fill16, 0xE243E, 0xE24F4) {
  BEGIN(bumper_fill16)
    COUNT(7);
    link_a5();
    movem_push(kFillSaved);
    cpu.a[0] = cpu.d[0];
    cpu.d[2] = frame_param(3);
    cpu.d[3] = 12;
    if (cpu.d[2] >= 12) goto aligned;
    COUNT(1);
    goto bytes_test;
  LABEL(0xE2454)
    COUNT(1);
    write8(cpu.a[0]++, cpu.d[1]);
  bytes_test:
    COUNT(2);
    if (cpu.d[2]-- != 0) BACK_EDGE(0xE2454);
    COUNT(1);
    goto done;
  aligned:
    // The byte in both halves of the low word; then up to a multiple of 4.
    COUNT(6);
    set_low8(cpu.d[3], cpu.d[1]);
    set_low16(cpu.d[1], cpu.d[1] << 8);
    set_low8(cpu.d[1], cpu.d[3]);
    cpu.d[3] = cpu.a[0];
    if (cpu.d[3] & 1) {
      COUNT(2);
      write8(cpu.a[0]++, cpu.d[1]);
      cpu.d[2] -= 1;
    }
    COUNT(3);
    cpu.d[3] = cpu.a[0];
    if (cpu.d[3] & 2) {
      COUNT(2);
      write16(cpu.a[0], cpu.d[1]);
      cpu.a[0] += 2;
      cpu.d[2] -= 2;
    }
    // The word in both halves of the long.
    COUNT(6);
    set_low16(cpu.d[3], cpu.d[1]);
    cpu.d[1] = (cpu.d[1] << 16) | (cpu.d[1] & 0xFFFF);
    set_low16(cpu.d[1], cpu.d[3]);
    cpu.d[3] = 96;
    if (cpu.d[2] >= 96) goto blocks;
    COUNT(3);
    set_low16(cpu.d[3], cpu.d[2]);
    set_low16(cpu.d[3], op_lsr_w(cpu.d[3] & 0xFFFF, 2));
    goto longs_test;
  blocks:
    // The stretch of whole 32-byte blocks, filled from its end; A0 goes past it.
    COUNT(5);
    cpu.d[3] = cpu.d[2] & ~31u;
    cpu.a[1] = cpu.a[0] + cpu.d[3];
    cpu.a[0] = cpu.a[1];
    cpu.d[3] = op_lsr_l(cpu.d[3], 5);
  LABEL(0xE24A4)
    COUNT(10);
    for (int i = 0; i < 8; ++i) {
      cpu.a[1] -= 4;
      write32(cpu.a[1], cpu.d[1]);
    }
    cpu.d[3] -= 1;
    if (cpu.d[3] != 0) BACK_EDGE(0xE24A4);
    COUNT(4);
    set_low16(cpu.d[3], cpu.d[2] & 31);
    set_low16(cpu.d[3], op_lsr_w(cpu.d[3] & 0xFFFF, 2));
    goto longs_test;
  LABEL(0xE24C0)
    COUNT(1);
    write32(cpu.a[0], cpu.d[1]);
    cpu.a[0] += 4;
  longs_test:
    // DBRA on the low word.
    COUNT(1);
    set_low16(cpu.d[3], cpu.d[3] - 1);
    if ((cpu.d[3] & 0xFFFF) != 0xFFFF) BACK_EDGE(0xE24C0);
    // The last word and byte.
    COUNT(2);
    if (cpu.d[2] & 2) {
      COUNT(1);
      write16(cpu.a[0], cpu.d[1]);
      cpu.a[0] += 2;
    }
    COUNT(2);
    if (cpu.d[2] & 1) {
      COUNT(1);
      write8(cpu.a[0]++, cpu.d[1]);
    }
  done:
    COUNT(3);
    movem_pop(kFillSaved);
    unlk_a5();
    RTS();
  END
}
REGISTER_ROUTINE(bumper_fill16, 0xE2454, 0xE24A4, 0xE24C0);

// bumper_mul32(a, b): the 64-bit product from four 16 x 16-bit products; D0 the low half,
// D1 the high half. D2 = low(a) x high(b), D3 = high(a), then high x high, D4 = high(b).
ROUTINE(bumper_mul32, 0xE24F4, 0xE2566) {
  BEGIN(bumper_mul32)
    COUNT(11);
    movem_push(kArithSaved);
    cpu.d[2] = cpu.d[0];
    cpu.d[3] = cpu.d[0] >> 16;
    cpu.d[4] = cpu.d[1] >> 16;
    cpu.d[0] = (cpu.d[0] & 0xFFFF) * (cpu.d[1] & 0xFFFF);
    cpu.d[2] = (cpu.d[2] & 0xFFFF) * cpu.d[4];
    cpu.d[1] = cpu.d[3] * (cpu.d[1] & 0xFFFF);
    cpu.d[3] = cpu.d[3] * cpu.d[4];
    // The two middle products, with their carry into the high half.
    COUNT(2);
    cpu.d[1] = flags_add<4>(cpu.d[1], cpu.d[2]);
    if (cpu.c) {
      COUNT(1);
      cpu.d[3] += 0x10000;
    }
    // Their low half into the low long, its carry and their high half into the high long.
    COUNT(9);
    cpu.d[2] = cpu.d[1] << 16;
    cpu.d[0] = flags_add<4>(cpu.d[0], cpu.d[2]);
    cpu.d[3] += cpu.c;
    cpu.d[3] += cpu.d[1] >> 16;
    cpu.d[1] = cpu.d[3];
    movem_pop(kArithSaved);
    RTS();
  END
}
REGISTER_ROUTINE(bumper_mul32);

// bumper_div32(n, d): D0 the dividend, then the partial remainder; D1 the divisor; D2 the
// shifted divisor; D3 the quotient's bits so far (bit 0: the last step left a non-negative
// remainder); D4 the shift count. D0 = quotient, D1 = remainder.
ROUTINE(bumper_div32, 0xE2566, 0xE25EA) {
  BEGIN(bumper_div32)
    COUNT(2);
    if (cpu.d[1] == 0) {
      // DIVS.W by zero: the processor's zero-divide exception.
      COUNT(1);
      op_divs_w(0, cpu.d[1], 0xE256C);
    }
    COUNT(3);
    movem_push(kArithSaved);
    if (cpu.d[1] == 1) {
      COUNT(1);
      cpu.d[1] = 0;
      goto done;
    }
    COUNT(2);
    if (cpu.d[0] <= cpu.d[1]) {
      COUNT(3);
      if (cpu.d[0] == cpu.d[1]) {
        cpu.d[0] = 1;
        cpu.d[1] = 0;
      } else {
        cpu.d[1] = cpu.d[0];
        cpu.d[0] = 0;
      }
      goto done;
    }
    COUNT(2);
    if (cpu.d[1] & 0x80000000u) {
      COUNT(3);
      cpu.d[1] = cpu.d[0] - cpu.d[1];
      cpu.d[0] = 1;
      goto done;
    }
    COUNT(4);
    cpu.d[2] = cpu.d[1] - 1;
    cpu.d[2] &= cpu.d[1];
    if (cpu.d[2] != 0) goto general;
    // A power of two: its bit's place by shifting a copy right until the bit falls out.
    COUNT(2);
    cpu.d[2] = cpu.d[1];
    cpu.d[4] = 0;
  LABEL(0xE25A0)
    COUNT(2);
    cpu.d[2] = op_lsr_l(cpu.d[2], 1);
    if (!cpu.c) {
      COUNT(2);
      cpu.d[4] += 1;
      BACK_EDGE(0xE25A0);
    }
    COUNT(5);
    cpu.d[1] = (cpu.d[1] - 1) & cpu.d[0];
    cpu.d[0] = op_lsr_l(cpu.d[0], cpu.d[4]);
    goto done;
  general:
    COUNT(2);
    cpu.d[2] = cpu.d[1];
    cpu.d[4] = 0;
  LABEL(0xE25C0)
    // The divisor shifted up to the dividend, or to its top bit.
    COUNT(2);
    if (cpu.d[2] < cpu.d[0]) {
      COUNT(2);
      if ((cpu.d[2] & 0x80000000u) == 0) {
        COUNT(3);
        cpu.d[2] = op_asl_l(cpu.d[2], 1);
        cpu.d[4] += 1;
        BACK_EDGE(0xE25C0);
      }
    }
    COUNT(2);
    if (cpu.d[2] > cpu.d[0]) {
      COUNT(2);
      cpu.d[2] = op_lsr_l(cpu.d[2], 1);
      cpu.d[4] -= 1;
    }
    // The first subtraction always goes: the shifted divisor is not above the dividend.
    COUNT(4);
    cpu.d[0] -= cpu.d[2];
    cpu.d[3] = 1;
    if (cpu.d[4] == 0) goto remainder;
  LABEL(0xE25DA)
    // One quotient bit per place: subtract after a good step, add after a failed one.
    COUNT(6);
    cpu.d[2] = op_lsr_l(cpu.d[2], 1);
    {
      bool good;
      if (cpu.d[3] & 1) {
        good = cpu.d[0] >= cpu.d[2];  // no borrow
        cpu.d[0] -= cpu.d[2];
      } else {
        good = uint64_t(cpu.d[0]) + cpu.d[2] > 0xFFFFFFFFu;  // a carry out: back at or above 0
        cpu.d[0] += cpu.d[2];
      }
      cpu.d[3] = (cpu.d[3] << 1) | (good ? 1 : 0);
    }
    cpu.d[4] -= 1;
    if (cpu.d[4] != 0) BACK_EDGE(0xE25DA);
  remainder:
    // A last failed subtraction undone.
    COUNT(2);
    if ((cpu.d[3] & 1) == 0) {
      COUNT(1);
      cpu.d[0] += cpu.d[1];
    }
    COUNT(2);
    cpu.d[1] = cpu.d[0];
    cpu.d[0] = cpu.d[3];
  done:
    COUNT(2);
    movem_pop(kArithSaved);
    RTS();
  END
}
REGISTER_ROUTINE(bumper_div32, 0xE25A0, 0xE25C0, 0xE25DA);
