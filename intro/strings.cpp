// The intro module's string routines and its text-to-number conversion. Bytes compare
// unsigned; the conversion classes characters by the module's class table.
#include "intro/intro_steps.h"

namespace {
constexpr uint16_t kA0A1 = regs_a(0, 1);
constexpr uint16_t kStrtolSaved = regs_d(2, 2) | regs_a(0, 0);
constexpr uint16_t kDigitsSaved = regs_d(2, 5) | regs_a(0, 1);
constexpr uint32_t kRangeError = 256;

// The class bits the conversion tests.
constexpr uint32_t kBlank = 0x10, kDigit = 0x08, kLetter = 0x06;
// The class byte of c, taken as a signed byte: 0x80-0xFF read below the table.
uint32_t char_class(uint32_t c) { return read8(bumper_char_class.address() + sext8(c)); }

// The sign of a comparison of two differing unsigned values: -1, or the positive result.
void order(uint32_t a, uint32_t b, uint32_t positive) { set_result(a < b ? 0xFFFFFFFFu : positive); }
}  // namespace

// bumper_strcmp(s1, s2): A0 s1, A1 s2; D0 and D1 the bytes or words compared. Words at equal
// parity (the byte after a NUL may be read), bytes at mixed parity.
ROUTINE(bumper_strcmp, 0xE193A, 0xE19AE) {
  BEGIN(bumper_strcmp)
    COUNT(6);
    movem_push(kA0A1);
    cpu.a[0] = cpu.d[0];
    cpu.a[1] = cpu.d[1];
    cpu.d[1] ^= cpu.d[0];
    if (cpu.d[1] & 1) GOTO(0xE1986);
    COUNT(2);
    if (cpu.a[0] & 1) {
      // Both odd: one byte first.
      COUNT(4);
      cpu.d[0] = read8(cpu.a[0]++);
      cpu.d[1] = read8(cpu.a[1]++);
      if (cpu.d[0] != cpu.d[1]) {
        COUNT(2);
        order(cpu.d[0], cpu.d[1], 1);
        goto out;
      }
      COUNT(1);
      if (cpu.d[0] == 0) goto equal;
    }
  LABEL(0xE1960)
    COUNT(4);
    cpu.d[0] = read16(cpu.a[0]);
    cpu.d[1] = read16(cpu.a[1]);
    cpu.a[0] += 2;
    cpu.a[1] += 2;
    if (cpu.d[0] != cpu.d[1]) {
      // The high bytes alike and 0: both strings ended there.
      COUNT(3);
      if ((cpu.d[0] >> 8) == (cpu.d[1] >> 8) && (cpu.d[0] >> 8) == 0) goto equal;
      COUNT(2);
      order(cpu.d[0], cpu.d[1], 1);
      goto out;
    }
    COUNT(2);
    if ((cpu.d[0] & 0xFF00) == 0) goto equal;
    COUNT(2);
    if ((cpu.d[0] & 0x00FF) == 0) goto equal;
    BACK_EDGE(0xE1960);
  LABEL(0xE1986)
    COUNT(4);
    cpu.d[0] = read8(cpu.a[0]++);
    cpu.d[1] = read8(cpu.a[1]++);
    if (cpu.d[0] != cpu.d[1]) {
      // The positive result is s1's byte + 1.
      COUNT(3);
      order(cpu.d[0], cpu.d[1], cpu.d[0] + 1);
      goto out;
    }
    COUNT(2);
    if (cpu.d[0] != 0) BACK_EDGE(0xE1986);
  equal:
    COUNT(1);
    set_result(0);
  out:
    COUNT(2);
    movem_pop(kA0A1);
    RTS();
  END
}
REGISTER_ROUTINE(bumper_strcmp, 0xE1960, 0xE1986);

// bumper_strlen(s): A0 the scan, four bytes a pass.
ROUTINE(bumper_strlen, 0xE19AE, 0xE19CC) {
  BEGIN(bumper_strlen)
    COUNT(2);
    push_long(cpu.a[0]);
    cpu.a[0] = cpu.d[0];
  LABEL(0xE19B2)
    for (int i = 0; i < 4; ++i) {
      COUNT(2);
      if (read8(cpu.a[0]++) == 0) goto found;
    }
    COUNT(1);
    BACK_EDGE(0xE19B2);
  found:
    // The address past the NUL, less the start and the NUL.
    COUNT(5);
    cpu.a[0] -= cpu.d[0];
    set_result(cpu.a[0] - 1);
    cpu.a[0] = pop_long();
    RTS();
  END
}
REGISTER_ROUTINE(bumper_strlen, 0xE19B2);

// bumper_strcopy(dest, source): A0 dest, A1 source, four bytes a pass up to and including
// the NUL; D0 = dest.
ROUTINE(bumper_strcopy, 0xE19CC, 0xE1A1C) {
  BEGIN(bumper_strcopy)
    COUNT(3);
    movem_push(kA0A1);
    cpu.a[0] = cpu.d[0];
    cpu.a[1] = cpu.d[1];
  LABEL(0xE19D4)
    for (int i = 0; i < 4; ++i) {
      COUNT(2);
      const uint32_t c = read8(cpu.a[1]++);
      write8(cpu.a[0]++, c);
      if (c == 0) goto done;
    }
    COUNT(1);
    BACK_EDGE(0xE19D4);
  done:
    COUNT(2);
    movem_pop(kA0A1);
    RTS();
  END
}
REGISTER_ROUTINE(bumper_strcopy, 0xE19D4);

// bumper_atoi(s): bumper_strtol(s, 0, 10), D1 kept.
ROUTINE(bumper_atoi, 0xE1A1C, 0xE1A3E) {
  BEGIN(bumper_atoi)
    COUNT(4);
    push_long(cpu.d[1]);
    cpu.d[1] = 0;
    push_long(10);
    CALL(bumper_strtol, 0xE1A2A)
    COUNT(3);
    cpu.a[7] += 4;
    cpu.d[1] = pop_long();
    RTS();
  END
}
REGISTER_ROUTINE(bumper_atoi, 0xE1A2A);

// bumper_strtol(s, end, base): A0 the position, D2 1 for a minus sign. The unsigned value
// from bumper_digits, then the range of a signed long.
ROUTINE(bumper_strtol, 0xE1A3E, 0xE1AE4) {
  BEGIN(bumper_strtol)
    COUNT(4);
    link_a5();
    movem_push(kStrtolSaved);
    cpu.a[0] = cpu.d[0];
    cpu.d[2] = 0;
  LABEL(0xE1A4A)
    COUNT(3);
    if (char_class(read8(cpu.a[0])) & kBlank) {
      COUNT(1);
      cpu.a[0] += 1;
      BACK_EDGE(0xE1A4A);
    }
    COUNT(2);
    if (read8(cpu.a[0]) == '+') {
      COUNT(1);
      cpu.a[0] += 1;
    } else {
      COUNT(2);
      if (read8(cpu.a[0]) == '-') {
        COUNT(2);
        cpu.a[0] += 1;
        cpu.d[2] = 1;
      }
    }
    COUNT(4);
    bumper_errno.set(0);
    cpu.d[0] = cpu.a[0];
    push_long(frame_param(3));
    CALL(bumper_digits, 0xE1A88)
    COUNT(3);
    cpu.a[7] += 4;
    if (bumper_errno.get() == kRangeError) goto range;
    COUNT(2);
    if (cpu.d[2] != 0) {
      COUNT(2);
      if (cpu.d[0] > 0x80000000u) goto range;
      COUNT(1);
      set_result(0 - cpu.d[0]);
      goto out;
    }
    COUNT(2);
    if (cpu.d[0] > 0x7FFFFFFFu) goto range;
    COUNT(1);
    goto out;
  range:
    COUNT(4);
    bumper_errno.set(kRangeError);
    set_result(cpu.d[2] != 0 ? 0x80000000u : 0x7FFFFFFFu);
  out:
    COUNT(3);
    movem_pop(kStrtolSaved);
    unlk_a5();
    RTS();
  END
}
REGISTER_ROUTINE(bumper_strtol, 0xE1A4A, 0xE1A88);

// bumper_digits(s, end, base): A0 the position, A1 the end holder, D2 the base, D3 the value,
// D4 1 for a minus sign, D5 the digit.
ROUTINE(bumper_digits, 0xE1AE4, 0xE1C70) {
  BEGIN(bumper_digits)
    COUNT(5);
    link_a5();
    movem_push(kDigitsSaved);
    cpu.a[0] = cpu.d[0];
    cpu.a[1] = cpu.d[1];
    cpu.d[2] = frame_param(3);
  LABEL(0xE1AF2)
    COUNT(3);
    if (char_class(read8(cpu.a[0])) & kBlank) {
      COUNT(1);
      cpu.a[0] += 1;
      BACK_EDGE(0xE1AF2);
    }
    COUNT(1);
    if (cpu.a[1] != 0) {
      COUNT(1);
      write32(cpu.a[1], cpu.a[0]);
    }
    // Base 1, or above 35: no value.
    COUNT(4);
    if (cpu.d[2] == 1 || cpu.d[2] > 35) goto zero;
    COUNT(3);
    cpu.d[4] = 0;
    if (read8(cpu.a[0]) == '+') {
      COUNT(1);
      cpu.a[0] += 1;
    } else {
      COUNT(2);
      if (read8(cpu.a[0]) == '-') {
        COUNT(2);
        cpu.a[0] += 1;
        cpu.d[4] = 1;
      }
    }
    // A leading 0: "0x" for base 0 or 16 (anything else refuses it), else octal for base 0.
    COUNT(2);
    if (read8(cpu.a[0]) == '0') {
      COUNT(3);
      if (read8(cpu.a[0] + 1) == 'x' || read8(cpu.a[0] + 1) == 'X') {
        COUNT(4);
        if (cpu.d[2] != 0 && cpu.d[2] != 16) goto zero;
        cpu.d[2] = 16;
        cpu.a[0] += 2;
      } else {
        COUNT(1);
        if (cpu.d[2] == 0) {
          COUNT(2);
          cpu.d[2] = 8;
          cpu.a[0] += 1;
        }
      }
    }
    COUNT(2);
    if (cpu.d[2] == 0) {
      COUNT(1);
      cpu.d[2] = 10;
    }
    COUNT(1);
    cpu.d[3] = 0;
  LABEL(0xE1B6A)
    {
      COUNT(3);
      const uint32_t c = sext8(read8(cpu.a[0]));
      const uint32_t cls = char_class(c);
      if (cpu.d[2] <= 10) {
        COUNT(2);
        if (!(cls & kDigit)) goto end;
        COUNT(3);
        cpu.d[5] = c - 0x30;
      } else {
        COUNT(2);
        if (cls & kDigit) {
          COUNT(2);
          cpu.d[5] = c - 0x30;
          goto test_digit;  // below the base by the class alone
        }
        COUNT(2);
        if (!(cls & kLetter)) goto end;
        COUNT(4);
        cpu.d[5] = (c & 0xDF) - 55;
      }
      if (cpu.d[5] >= cpu.d[2]) goto end;
    }
  test_digit:
    // Overflow unless value <= (0xFFFFFFFF - digit) / base.
    COUNT(5);
    cpu.d[0] = 0xFFFFFFFFu - cpu.d[5];
    cpu.d[1] = cpu.d[2];
    CALL_ADDR(bumper_div32_start, 0xE1BA6)
    COUNT(2);
    if (cpu.d[3] > cpu.d[0]) {
      COUNT(4);
      bumper_errno.set(kRangeError);
      cpu.d[3] = 0xFFFFFFFFu;
      cpu.a[0] += 1;
      BACK_EDGE(0xE1B6A);
    }
    COUNT(4);
    cpu.d[0] = cpu.d[3];
    cpu.d[1] = cpu.d[2];
    CALL_ADDR(bumper_mul32_start, 0xE1BC2)
    COUNT(4);
    cpu.d[3] = cpu.d[0] + cpu.d[5];
    cpu.a[0] += 1;
    BACK_EDGE(0xE1B6A);
  end:
    COUNT(2);
    if (cpu.a[1] != 0) {
      COUNT(1);
      write32(cpu.a[1], cpu.a[0]);
    }
    COUNT(2);
    if (cpu.d[4] != 0) {
      COUNT(1);
      cpu.d[3] = 0 - cpu.d[3];
    }
    COUNT(2);
    set_result(cpu.d[3]);
    goto out;
  zero:
    COUNT(1);
    set_result(0);
  out:
    COUNT(3);
    movem_pop(kDigitsSaved);
    unlk_a5();
    RTS();
  END
}
REGISTER_ROUTINE(bumper_digits, 0xE1AF2, 0xE1B6A, 0xE1BA6, 0xE1BC2);
