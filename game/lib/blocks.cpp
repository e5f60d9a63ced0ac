// Block fill and block move of the C library, and the register-called block mover.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
// The tail of a 32-bit counted loop: DBRA D2 on the low word, then CLR.W D2, SUBQ.L #1,D2,
// BCC. True while the body runs again; D2 = 0 when the loop ends.
bool count_down_d2() {
  set_low16(cpu.d[2], cpu.d[2] - 1);
  if ((cpu.d[2] & 0xFFFF) != 0xFFFF) return true;
  COUNT(3);
  set_low16(cpu.d[2], 0);
  if (cpu.d[2] != 0) {
    cpu.d[2] -= 1;
    return true;
  }
  cpu.d[2] = 0;
  return false;
}
// Word and long moves read every source byte before writing the first destination byte.
void move_byte_up() { write8(cpu.a[0]++, read8(cpu.a[2]++)); }
void move_word_up() {
  write16(cpu.a[0], read16(cpu.a[2]));
  cpu.a[0] += 2;
  cpu.a[2] += 2;
}
void move_long_up() {
  write32(cpu.a[0], read32(cpu.a[2]));
  cpu.a[0] += 4;
  cpu.a[2] += 4;
}
void move_byte_down() { write8(--cpu.a[0], read8(--cpu.a[2])); }
void move_word_down() {
  cpu.a[0] -= 2;
  cpu.a[2] -= 2;
  write16(cpu.a[0], read16(cpu.a[2]));
}
void move_long_down() {
  cpu.a[0] -= 4;
  cpu.a[2] -= 4;
  write32(cpu.a[0], read32(cpu.a[2]));
}
// LSR.L #1,D2: the bit shifted out.
bool shift_count() {
  const bool out = cpu.d[2] & 1;
  cpu.d[2] >>= 1;
  cpu.c = cpu.x = out;
  return out;
}
// The alignment tests read the low bit of an address through the low word of D0.
bool odd(uint32_t address) {
  set_low16(cpu.d[0], address);
  return cpu.d[0] & 1;
}
}  // namespace

// lib_memset(destination, value, count) -> 0.
ROUTINE(lib_memset, 0x11F0A0, 0x11F0C6) {
  BEGIN(lib_memset)
    COUNT(7);
    movem_push(regs_d(6, 7) | regs_a(3, 3));
    cpu.a[3] = movem_arg(0, regs_d(6, 7) | regs_a(3, 3));
    set_low8(cpu.d[7], movem_arg(1, regs_d(6, 7) | regs_a(3, 3)));
    cpu.d[6] = movem_arg(2, regs_d(6, 7) | regs_a(3, 3));
    goto test;
  LABEL(0x11F0B6)
    COUNT(1);
    write8(cpu.a[3]++, cpu.d[7]);
  test:
    COUNT(4);
    cpu.d[0] = cpu.d[6];
    cpu.d[6] -= 1;
    flags_logic<4>(cpu.d[0]);
    if (cpu.d[0] != 0) BACK_EDGE(0x11F0B6);
    COUNT(2);
    movem_pop(regs_d(6, 7) | regs_a(3, 3));
    RTS();
  END
}
REGISTER_ROUTINE(lib_memset, 0x11F0B6);

// lib_memmove(destination, source, count): every register comes back unchanged.
ROUTINE(lib_memmove, 0x11F100, 0x11F120) {
  BEGIN(lib_memmove)
    COUNT(6);
    link(6, 0);
    movem_push(regs_d(0, 2) | regs_a(0, 2));
    cpu.a[0] = frame_arg(0);
    cpu.a[2] = frame_arg(1);
    cpu.d[2] = frame_arg(2);
    if (cpu.d[2] == 0) goto moved;
    COUNT(1);
    CALL(move_bytes, 0x11F118)
  moved:
    COUNT(3);
    movem_pop(regs_d(0, 2) | regs_a(0, 2));
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(lib_memmove, 0x11F118);

// A0 destination, A2 source, D2 count; overlapping blocks are safe.
ROUTINE(move_bytes, 0x11F120, 0x11F1B8) {
  BEGIN(move_bytes)
    COUNT(2);
    if (cpu.d[2] == 0) RTS();
    COUNT(2);
    if (cpu.a[0] > cpu.a[2]) GOTO(0x11F16C);
    COUNT(1);
    if (cpu.a[0] == cpu.a[2]) RTS();
    COUNT(3);
    if (odd(cpu.a[2])) {
      COUNT(2);
      move_byte_up();
      cpu.d[2] -= 1;
    }
    COUNT(3);
    if (odd(cpu.a[0])) {
      COUNT(1);
      goto up_bytes_test;
    }
    COUNT(2);
    if (!shift_count()) return move_bytes_resume1(move_bytes_resume1_start);  // BCC: branch into it
    COUNT(1);
    CALL(move_bytes_resume1, 0x11F144)
    COUNT(2);
    move_byte_up();
    RTS();
  LABEL(0x11F160)
    COUNT(2);
    move_byte_up();
    goto up_bytes_dbra;
  up_bytes_test:
    COUNT(1);
  up_bytes_dbra:
    if (count_down_d2()) BACK_EDGE(0x11F160);
    COUNT(1);
    RTS();
  LABEL(0x11F16C)
    // Backward: from just past both blocks downward.
    COUNT(5);
    cpu.a[0] += cpu.d[2];
    cpu.a[2] += cpu.d[2];
    if (odd(cpu.a[2])) {
      COUNT(2);
      move_byte_down();
      cpu.d[2] -= 1;
    }
    COUNT(3);
    if (odd(cpu.a[0])) {
      COUNT(1);
      goto down_bytes_test;
    }
    COUNT(2);
    if (!shift_count()) return move_bytes_resume2(move_bytes_resume2_start);
    COUNT(1);
    CALL(move_bytes_resume2, 0x11F18E)
    COUNT(2);
    move_byte_down();
    RTS();
  LABEL(0x11F1AA)
    COUNT(2);
    move_byte_down();
    goto down_bytes_dbra;
  down_bytes_test:
    COUNT(1);
  down_bytes_dbra:
    if (count_down_d2()) BACK_EDGE(0x11F1AA);
    COUNT(1);
    RTS();
  END
}
REGISTER_ROUTINE(move_bytes, 0x11F144, 0x11F160, 0x11F16C, 0x11F18E, 0x11F1AA);

// D2 = count in words: an optional word, then longs, ascending.
ROUTINE(move_bytes_resume1, 0x11F148, 0x11F160) {
  BEGIN(move_bytes_resume1)
    COUNT(2);
    if (shift_count()) {
      COUNT(1);
      move_word_up();
    }
    COUNT(2);  // BRA to the DBRA, DBRA
    goto dbra;
  LABEL(0x11F150)
    COUNT(2);
    move_long_up();
  dbra:
    if (count_down_d2()) BACK_EDGE(0x11F150);
    COUNT(1);
    RTS();
  END
}
REGISTER_ROUTINE(move_bytes_resume1, 0x11F150);

// The same downward: the top word first, then longs.
ROUTINE(move_bytes_resume2, 0x11F192, 0x11F1AA) {
  BEGIN(move_bytes_resume2)
    COUNT(2);
    if (shift_count()) {
      COUNT(1);
      move_word_down();
    }
    COUNT(2);
    goto dbra;
  LABEL(0x11F19A)
    COUNT(2);
    move_long_down();
  dbra:
    if (count_down_d2()) BACK_EDGE(0x11F19A);
    COUNT(1);
    RTS();
  END
}
REGISTER_ROUTINE(move_bytes_resume2, 0x11F19A);
