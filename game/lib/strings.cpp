// String and character routines of the C library, and the module's own substring search.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
// The class table is indexed by a signed 16-bit value, so bytes 0x80-0xFF read below it.
uint32_t char_class(uint32_t index16) { return char_class_table.at(sext16(index16)).get(); }
// Bits of one class table byte; lib_toupper tests the first and lib_atoi the second.
constexpr uint32_t kClassLower = 0x04;
constexpr uint32_t kClassDigit = 0x08;
}  // namespace

// lib_toupper(c): c & 0xDF when the class table marks it lower case, else c.
ROUTINE(lib_toupper, 0x11E97C, 0x11E9A0) {
  BEGIN(lib_toupper)
    COUNT(7);
    push_long(cpu.d[7]);
    cpu.d[7] = movem_arg(0, kD7);
    cpu.a[0] = char_class_table.address();
    cpu.d[1] = char_class(cpu.d[7]);
    cpu.d[0] = cpu.d[7];
    if (cpu.d[1] & kClassLower) {
      COUNT(2);
      // The mask drops bit 5 and also everything above bit 7: 'a' (0x61) gives 0x41, and so does
      // 0x161 if its entry is marked. An unmarked value keeps all 32 bits.
      cpu.d[0] = cpu.d[7] & 0xDF;
    }
    COUNT(2);
    cpu.d[7] = pop_long();
    set_d0(cpu.d[0]);
    RTS();
  END
}
REGISTER_ROUTINE(lib_toupper);

// find_substring_pos(start, string, pattern): 1-based position of the pattern at or after
// start, or 0.
ROUTINE(find_substring_pos, 0x11EAFC, 0x11EB38) {
  BEGIN(find_substring_pos)
    COUNT(6);
    // The push, the argument reads and the pop must all name the same register mask, since the
    // saved registers lie between the stack pointer and the arguments.
    movem_push(kD7A3A4);
    cpu.d[7] = movem_arg(0, kD7A3A4);
    // Start counts from 1, so start 1 gives the first byte. It is not checked: a start beyond the
    // terminator's position would search from outside the string.
    cpu.a[3] = movem_arg(1, kD7A3A4) + cpu.d[7] - 1;
    cpu.a[4] = movem_arg(2, kD7A3A4);
  LABEL(0x11EB14)
    COUNT(2);
    // The end test comes before the match, so an empty pattern is found at start unless start is
    // at the terminator: in a six-character string start 3 gives 3 and start 7 gives 0.
    if (read8(cpu.a[3]) == 0) {
      COUNT(3);
      set_d0(0);
      movem_pop(kD7A3A4);
      RTS();
    }
    COUNT(3);
    push_long(cpu.a[4]);
    push_long(cpu.a[3]);
    CALL(prefix_match, 0x11EB20)
    COUNT(3);
    cpu.a[7] += 8;
    if (cpu.d[0] != 0) {
      COUNT(3);
      set_d0(cpu.d[7]);
      movem_pop(kD7A3A4);
      RTS();
    }
    COUNT(3);
    cpu.a[3] += 1;
    cpu.d[7] += 1;
    BACK_EDGE(0x11EB14);
  END
}
REGISTER_ROUTINE(find_substring_pos, 0x11EB14, 0x11EB20);

// prefix_match(string, prefix): 1 when string begins with prefix.
ROUTINE(prefix_match, 0x11EB38, 0x11EB5A) {
  BEGIN(prefix_match)
    COUNT(3);
    movem_push(kA3A4);
    cpu.a[3] = movem_arg(0, kA3A4);
    cpu.a[4] = movem_arg(1, kA3A4);
  LABEL(0x11EB46)
    COUNT(2);
    // Testing the prefix first makes an empty prefix match any string, and stops before the string
    // is read past the prefix's length.
    if (read8(cpu.a[4]) == 0) {
      COUNT(3);
      set_d0(1);
      movem_pop(kA3A4);
      RTS();
    }
    COUNT(2);
    // A string that ends early stops here without a check of its own, because its zero byte
    // differs from the nonzero prefix byte.
    if (read8(cpu.a[3]++) == read8(cpu.a[4]++)) BACK_EDGE(0x11EB46);
    COUNT(3);
    set_d0(0);
    movem_pop(kA3A4);
    RTS();
  END
}
REGISTER_ROUTINE(prefix_match, 0x11EB46);

ROUTINE(lib_strlen, 0x11EB5A, 0x11EB74) {
  BEGIN(lib_strlen)
    COUNT(3);
    movem_push(kA3A4);
    cpu.a[3] = movem_arg(0, kA3A4);
    cpu.a[4] = cpu.a[3];
  LABEL(0x11EB64)
    COUNT(2);
    if (read8(cpu.a[3]++) != 0) BACK_EDGE(0x11EB64);
    COUNT(5);
    // A3 has passed the terminator: for "abc" it is start + 4, and 4 - 1 gives 3.
    set_d0(cpu.a[3] - cpu.a[4] - 1);
    movem_pop(kA3A4);
    RTS();
  END
}
REGISTER_ROUTINE(lib_strlen, 0x11EB64);

ROUTINE(lib_strcpy, 0x11EB74, 0x11EB92) {
  BEGIN(lib_strcpy)
    COUNT(2);
    movem_push(kA3A4);
    cpu.a[3] = movem_arg(0, kA3A4);
  // The copy loop: the source pointer steps in its argument slot.
  LABEL(0x11EB7E)
    COUNT(4);
    cpu.a[4] = movem_arg(1, kA3A4);
    write32(movem_arg_slot(1, kA3A4), cpu.a[4] + 1);
    {
      const uint32_t c = read8(cpu.a[4]);
      write8(cpu.a[3]++, c);
      if (c != 0) BACK_EDGE(0x11EB7E);
    }
    COUNT(3);
    set_d0(movem_arg(0, kA3A4));
    movem_pop(kA3A4);
    RTS();
  END
}
REGISTER_ROUTINE(lib_strcpy, 0x11EB7E);

ROUTINE(lib_strcat, 0x11EB92, 0x11EBB8) {
  BEGIN(lib_strcat)
    COUNT(2);
    movem_push(kA3A4);
    cpu.a[3] = movem_arg(0, kA3A4);
  LABEL(0x11EB9C)
    COUNT(2);
    if (read8(cpu.a[3]++) != 0) BACK_EDGE(0x11EB9C);
    COUNT(1);
    // The scan went one past the terminator; stepping back makes the first copied byte overwrite
    // it, or the result would end at the old length.
    cpu.a[3] -= 1;
  // The copy loop: the source pointer steps in its argument slot.
  LABEL(0x11EBA4)
    COUNT(4);
    cpu.a[4] = movem_arg(1, kA3A4);
    write32(movem_arg_slot(1, kA3A4), cpu.a[4] + 1);
    {
      const uint32_t c = read8(cpu.a[4]);
      write8(cpu.a[3]++, c);
      if (c != 0) BACK_EDGE(0x11EBA4);
    }
    COUNT(3);
    set_d0(movem_arg(0, kA3A4));
    movem_pop(kA3A4);
    RTS();
  END
}
REGISTER_ROUTINE(lib_strcat, 0x11EB9C, 0x11EBA4);

// lib_strcmp: the difference of the first unequal bytes, each taken as signed.
ROUTINE(lib_strcmp, 0x11EBB8, 0x11EBEC) {
  BEGIN(lib_strcmp)
    COUNT(3);
    movem_push(kA3A4);
    cpu.a[3] = movem_arg(0, kA3A4);
    cpu.a[4] = movem_arg(1, kA3A4);
  LABEL(0x11EBC6)
    COUNT(4);
    set_low8(cpu.d[0], read8(cpu.a[3]++));
    set_low8(cpu.d[1], read8(cpu.a[4]++));
    if ((cpu.d[0] & 0xFF) == (cpu.d[1] & 0xFF)) {
      COUNT(2);
      if ((cpu.d[0] & 0xFF) != 0) BACK_EDGE(0x11EBC6);
      COUNT(3);
      set_d0(0);
      movem_pop(kA3A4);
      RTS();
    }
    COUNT(7);
    // Widened with sign: byte 0xE9 against 'e' gives -23 - 101 = -124, so bytes from 0x80 up sort
    // below ASCII.
    cpu.d[0] = sext8(cpu.d[0]);
    cpu.d[1] = sext8(cpu.d[1]);
    cpu.d[0] = flags_sub<4>(cpu.d[0], cpu.d[1]);
    movem_pop(kA3A4);
    RTS();
  END
}
REGISTER_ROUTINE(lib_strcmp, 0x11EBC6);

ROUTINE(lib_strncpy, 0x11EBEC, 0x11EC1E) {
  BEGIN(lib_strncpy)
    COUNT(5);
    movem_push(kD7A3A4);
    cpu.a[3] = movem_arg(0, kD7A3A4);
    cpu.a[4] = movem_arg(1, kD7A3A4);
    cpu.d[7] = movem_arg(2, kD7A3A4);
  LABEL(0x11EBFC)
    COUNT(3);
    // Counted down before the test, so a count of 0 or -1 writes nothing.
    cpu.d[7] -= 1;
    if (int32_t(cpu.d[7]) >= 0) {
      COUNT(3);
      const uint32_t c = read8(cpu.a[4]++);
      write8(cpu.a[3]++, c);
      // A copied zero falls through to the padding with D7 bytes left: "ab" with count 5 leaves 2
      // to pad. When the count runs out first, D7 is already negative, nothing is padded and the
      // copy has no terminator.
      if (c != 0) BACK_EDGE(0x11EBFC);
    }
  LABEL(0x11EC0A)
    COUNT(3);
    cpu.d[7] -= 1;
    if (int32_t(cpu.d[7]) >= 0) {
      COUNT(2);
      write8(cpu.a[3]++, 0);
      BACK_EDGE(0x11EC0A);
    }
    COUNT(3);
    set_d0(movem_arg(0, kD7A3A4));
    movem_pop(kD7A3A4);
    RTS();
  END
}
REGISTER_ROUTINE(lib_strncpy, 0x11EBFC, 0x11EC0A);

ROUTINE(lib_strchr, 0x11EC1E, 0x11EC3E) {
  BEGIN(lib_strchr)
    COUNT(4);
    movem_push(kD7A3);
    cpu.a[3] = movem_arg(0, kD7A3);
    cpu.d[7] = movem_arg(1, kD7A3);
  LABEL(0x11EC2A)
    COUNT(2);
    // Compared before the end test, so a search for 0 returns the terminator's address. Only the
    // low byte of the argument counts.
    if (read8(cpu.a[3]) == (cpu.d[7] & 0xFF)) {
      COUNT(3);
      set_d0(cpu.a[3]);
      movem_pop(kD7A3);
      RTS();
    }
    COUNT(2);
    if (read8(cpu.a[3]++) != 0) BACK_EDGE(0x11EC2A);
    COUNT(3);
    set_d0(0);
    movem_pop(kD7A3);
    RTS();
  END
}
REGISTER_ROUTINE(lib_strchr, 0x11EC2A);

// lib_atoi: blanks and tabs, an optional sign, digits by the class table.
// D7 value, D6 negate flag, D5 current byte, A3 cursor.
ROUTINE(lib_atoi, 0x11EC3E, 0x11EC98) {
  BEGIN(lib_atoi)
    COUNT(4);
    movem_push(regs_d(5, 7) | regs_a(3, 3));
    cpu.a[3] = movem_arg(0, regs_d(5, 7) | regs_a(3, 3));
    cpu.d[7] = 0;
    cpu.d[6] = 0;
  LABEL(0x11EC48)
    COUNT(3);
    cpu.d[5] = read8(cpu.a[3]++);
    // Only blank and tab are skipped; a newline ends the number, so "\n5" gives 0.
    if (cpu.d[5] == 32 || cpu.d[5] == 9) BACK_EDGE(0x11EC48);
    COUNT(2);
    if (cpu.d[5] == 45) {
      COUNT(1);
      cpu.d[6] = 1;
    }
    COUNT(2);
    // At most one sign is consumed; a second one is not a digit and leaves the value 0.
    if (cpu.d[5] == 45 || cpu.d[5] == 43) {
      COUNT(1);
      cpu.d[5] = read8(cpu.a[3]++);
    }
    COUNT(1);
    cpu.a[0] = char_class_table.address();
  LABEL(0x11EC74)
    COUNT(4);
    // Sign extension sends byte 0xB8 to entry -0x48, below the table's start.
    cpu.d[1] = char_class(sext8(cpu.d[5]));
    if (cpu.d[1] & kClassDigit) {
      COUNT(6);
      // D5 is added as an unsigned byte, and the value wraps modulo 2^32 without an overflow
      // check: "2147483648" becomes 0x80000000.
      cpu.d[7] = cpu.d[7] * 10 + cpu.d[5] - 48;
      cpu.d[5] = read8(cpu.a[3]++);
      BACK_EDGE(0x11EC74);
    }
    COUNT(2);
    cpu.d[0] = cpu.d[7];
    if (cpu.d[6]) {
      COUNT(1);
      cpu.d[0] = 0u - cpu.d[0];
    }
    COUNT(2);
    set_d0(cpu.d[0]);
    movem_pop(regs_d(5, 7) | regs_a(3, 3));
    RTS();
  END
}
REGISTER_ROUTINE(lib_atoi, 0x11EC48, 0x11EC74);
