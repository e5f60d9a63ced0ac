// Packing of short strings into w-bit alphabet codes with an escape for other characters,
// and back. One continuous bit stream, most significant bit first.
//
// Registers: A0 source, A1 write (or read) byte, D2 destination start, D1 count (low byte),
// A2 alphabet, D6 width, D7 limit (pack) or mask (unpack), D4 free (or unread) bits of the
// current byte, D3 and D5 work, D0 the current character with the run flag in bit 31 and,
// when unpacking, the code-1 flag in bit 30.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint16_t kSaved = regs_d(3, 7) | regs_a(2, 2);
constexpr uint32_t kInRun = 0x80000000u, kCodeOne = 0x40000000u;

int32_t width() { return int8_t(cpu.d[6] & 0xFF); }
// The count runs in the low byte of D1; a low byte of 0 stands for 256 steps.
void count_down() { set_low8(cpu.d[1], cpu.d[1] - 1); }
bool count_done() { return (cpu.d[1] & 0xFF) == 0; }

// Places an n-bit field (1 <= n <= 8) at the highest free bits of the current byte.
void put_field(uint32_t v, int n) {
  const int free = int(cpu.d[4]);
  v &= (1u << n) - 1;
  if (n <= free) {
    write8(cpu.a[1], read8(cpu.a[1]) | v << (free - n));
    cpu.d[4] = uint32_t(free - n);
  } else {
    const int rest = n - free;
    write8(cpu.a[1], read8(cpu.a[1]) | v >> rest);
    cpu.a[1] += 1;
    write8(cpu.a[1], (v << (8 - rest)) & 0xFF);
    cpu.d[4] = uint32_t(8 - rest);
  }
  if (cpu.d[4] == 0) {
    cpu.a[1] += 1;
    write8(cpu.a[1], 0);
    cpu.d[4] = 8;
  }
}
// Sets the top bit of the 8-bit character sent last: the bit eight places back.
void mark_previous_character() {
  const uint32_t pos = (cpu.a[1] - cpu.d[2]) * 8 + (8 - cpu.d[4]) - 8;
  const uint32_t at = cpu.d[2] + pos / 8;
  write8(at, read8(at) | 0x80u >> (pos % 8));
}

// Reads an n-bit field (1 <= n <= 8); false when the byte count runs out on the way.
bool get_field(int n, uint32_t& v) {
  const int unread = int(cpu.d[4]);
  const uint32_t byte = read8(cpu.a[0]);
  if (n <= unread) {
    v = (byte >> (unread - n)) & ((1u << n) - 1);
    cpu.d[4] = uint32_t(unread - n);
    return true;
  }
  const int rest = n - unread;
  const uint32_t hi = byte & ((1u << unread) - 1);
  count_down();
  if (count_done()) return false;
  cpu.a[0] += 1;
  v = hi << rest | read8(cpu.a[0]) >> (8 - rest);
  cpu.d[4] = uint32_t(8 - rest);
  return true;
}
uint32_t unpack_set_d0() {
  cpu.d[0] = cpu.a[1] - read32(cpu.a[6] + 12);
  flags_logic<4>(cpu.d[0]);
  return cpu.d[0];
}
}  // namespace

// pack_symbols(source, destination, count, alphabet, width) -> packed length.
ROUTINE(pack_symbols, 0x104C66, 0x104DC6) {
  BEGIN(pack_symbols)
    COUNT(8);
    link(6, 0);
    movem_push(kSaved);
    cpu.a[0] = frame_arg(0);
    cpu.a[1] = frame_arg(1);
    cpu.d[1] = frame_arg(2);
    cpu.a[2] = frame_arg(3);
    cpu.d[6] = frame_arg(4);
    if (cpu.a[0] == 0 || cpu.a[1] == 0) GOTO(0x104DBC);
    COUNT(3);
    // Widths the stream cannot carry write nothing (below 2 as well as above 7).
    if (int32_t(cpu.d[1]) <= 0 || width() > 7 || width() < 2) {
      COUNT(1);
      cpu.d[0] = 1;
      GOTO(0x104DBC);
    }
    COUNT(7);
    cpu.d[7] = (0xFFu >> (8 - width())) - 1;
    cpu.d[2] = cpu.a[1];
    cpu.d[4] = 8;
    write8(cpu.a[1], 0);
    cpu.d[0] = 0;
  LABEL(0x104C92)
    // The next character.
    COUNT(4);
    set_low8(cpu.d[0], read8(cpu.a[0]++));
    cpu.d[3] = 0;
  LABEL(0x104CBA)
    // Alphabet entry D3.
    COUNT(4);
    if (read8(cpu.a[2] + cpu.d[3]) == (cpu.d[0] & 0xFF)) {
      COUNT(4);
      put_field(cpu.d[3] + 2, width());
      cpu.d[0] &= ~kInRun;
      GOTO(0x104D9E);
    }
    COUNT(3);
    if (int8_t(cpu.d[3] + 3) < int8_t(cpu.d[7])) {
      cpu.d[3] += 1;
      BACK_EDGE(0x104CBA);
    }
    COUNT(3);
    if (cpu.d[0] & 0x80) {
      COUNT(5);
      put_field(1, width());
      put_field(cpu.d[0], 8);
      cpu.d[0] &= ~kInRun;
    } else if (!(cpu.d[0] & kInRun)) {
      COUNT(6);
      put_field(0, width());
      put_field(cpu.d[0], 8);
      cpu.d[0] |= kInRun;
    } else {
      COUNT(6);
      mark_previous_character();
      put_field(cpu.d[0], 8);
    }
  LABEL(0x104D9E)
    COUNT(2);
    count_down();
    if (!count_done()) BACK_EDGE(0x104C92);
    COUNT(4);
    cpu.d[0] = cpu.a[1] - cpu.d[2] + 1;
    flags_logic<4>(cpu.d[0]);
  LABEL(0x104DBC)
    COUNT(3);
    cpu.a[7] = cpu.a[6] - 24;
    movem_pop(kSaved);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(pack_symbols, 0x104C92, 0x104CBA, 0x104D9E, 0x104DBC);

// unpack_symbols(source, destination, count, alphabet, width) -> characters written.
ROUTINE(unpack_symbols, 0x104DC6, 0x104F42) {
  BEGIN(unpack_symbols)
    COUNT(8);
    link(6, 0);
    movem_push(kSaved);
    cpu.a[0] = frame_arg(0);
    cpu.a[1] = frame_arg(1);
    cpu.d[1] = frame_arg(2);
    cpu.a[2] = frame_arg(3);
    cpu.d[6] = frame_arg(4);
    if (cpu.a[0] == 0 || cpu.a[1] == 0) GOTO(0x104F38);
    COUNT(3);
    if (int32_t(cpu.d[1]) <= 0 || width() > 7 || width() < 2) {
      COUNT(1);
      cpu.d[0] = 0;
      GOTO(0x104F38);
    }
    COUNT(4);
    cpu.d[7] = 0xFFu >> (8 - width());
    cpu.d[4] = 8;
    cpu.d[0] = 0;
  LABEL(0x104DF2)
    // The next field.
    COUNT(3);
    if (cpu.d[4] == 0) {
      COUNT(3);
      count_down();
      if (count_done()) GOTO(0x104F34);
      cpu.a[0] += 1;
      cpu.d[4] = 8;
    }
    COUNT(4);
    if (!get_field(width(), cpu.d[5])) GOTO(0x104F34);
    if (cpu.d[0] & kInRun) {
      // The upper bits of a raw character; the rest follows.
      COUNT(4);
      if (!get_field(8 - width(), cpu.d[3])) GOTO(0x104F34);
      set_low8(cpu.d[0], cpu.d[5] << (8 - width()) | cpu.d[3]);
      cpu.d[0] &= ~kCodeOne;
      GOTO(0x104F0A);
    }
    COUNT(2);
    if (cpu.d[5] >= 2) {
      COUNT(4);
      write8(cpu.a[1]++, read8(cpu.a[2] + cpu.d[5] - 2));
      cpu.d[0] &= ~kInRun;
      BACK_EDGE(0x104DF2);
    }
    COUNT(4);
    if (!get_field(8, cpu.d[3])) GOTO(0x104F34);
    set_low8(cpu.d[0], cpu.d[3]);
    if (cpu.d[5] == 1) cpu.d[0] |= kCodeOne; else cpu.d[0] &= ~kCodeOne;
  LABEL(0x104F0A)
    COUNT(4);
    if (cpu.d[0] & kCodeOne) {
      write8(cpu.a[1]++, cpu.d[0]);
      cpu.d[0] &= ~(kInRun | kCodeOne);
    } else if (cpu.d[0] & 0x80) {
      write8(cpu.a[1]++, cpu.d[0] & 0x7F);
      cpu.d[0] |= kInRun;
    } else {
      write8(cpu.a[1]++, cpu.d[0]);
      cpu.d[0] &= ~kInRun;
    }
    COUNT(1);
    BACK_EDGE(0x104DF2);
  LABEL(0x104F34)
    COUNT(1);
    unpack_set_d0();
  LABEL(0x104F38)
    COUNT(3);
    cpu.a[7] = cpu.a[6] - 24;
    movem_pop(kSaved);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(unpack_symbols, 0x104DF2, 0x104F0A, 0x104F34, 0x104F38);
