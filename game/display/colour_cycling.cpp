// Colour cycling: the game keeps copies of the display instructions that load some colour
// registers, rotates the colours inside the copies group by group, and its loops write the
// copies into the planes' field control tables. The background has 16 instructions (colours
// 48-63 of plane B's second bank) in up to six groups; the sprites 32 (colours 32-63 of plane
// A's second bank) in up to four. The two cycle routines are hand-written and change only D0
// and D1; the registers they use besides are saved on the stack for the call.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint32_t kColourMask = 0x00FFFFFF;
constexpr uint32_t kOpcodeMask = 0xFF000000;
constexpr uint32_t kSaved = regs_d(2, 2) | regs_a(0, 0);

// One cycling's group tables (signed words) and its instruction table.
struct Cycling {
  uint32_t start, delay, counter, length;
  uint32_t table;
  uint32_t entries;
};
Cycling background() {
  return {bg_cycle_start.address(), bg_cycle_delay.address(), bg_cycle_counter.address(),
          bg_cycle_length.address(), cycle_instructions.address(), cycle_instructions.count};
}
Cycling sprites() {
  return {sprite_cycle_start.address(), sprite_cycle_delay.address(), sprite_cycle_counter.address(),
          sprite_cycle_length.address(), sprite_cycle_instructions.address(), sprite_cycle_instructions.count};
}
int32_t word_of(uint32_t table, uint32_t g) { return int16_t(read16(table + 2 * g)); }

// Steps group g's counter and tells whether the group rotates now. A group that is off
// (length below 2, delay 0, start 0, in that order) keeps its counter; so does one that does
// not fit its instruction table, so that no rotation writes outside it.
bool group_due(const Cycling& c, uint32_t g) {
  COUNT(3);
  const int32_t length = word_of(c.length, g);
  if (length < 2) return false;
  COUNT(2);
  if (word_of(c.delay, g) == 0) return false;
  COUNT(2);
  const int32_t start = word_of(c.start, g);
  if (start == 0) return false;
  COUNT(4);
  if (start < 1 || start + length - 1 > int32_t(c.entries)) return false;
  // The counter is a plain 16-bit word: 0 steps to 0xFFFF.
  COUNT(3);
  const uint32_t left = (read16(c.counter + 2 * g) - 1) & 0xFFFF;
  write16(c.counter + 2 * g, left);
  if (left != 0) return false;
  COUNT(2);
  write16(c.counter + 2 * g, read16(c.delay + 2 * g));
  return true;
}

// The rotation of group g, in three parts: A0 at the group's first entry, D0 its colour and
// D1 the entries still to move; one entry moved up (the loop body); the last colour into the
// first entry. Top bytes (opcode and register) stay.
void rotation_begin(const Cycling& c, uint32_t g) {
  COUNT(5);
  cpu.a[0] = c.table + 4 * uint32_t(word_of(c.start, g) - 1);
  cpu.d[0] = read32(cpu.a[0]) & kColourMask;
  cpu.d[1] = uint32_t(word_of(c.length, g) - 1);
}
void rotation_step() {
  COUNT(6);
  cpu.a[0] += 4;
  const uint32_t old = read32(cpu.a[0]);
  write32(cpu.a[0], (old & kOpcodeMask) | cpu.d[0]);
  cpu.d[0] = old & kColourMask;
  cpu.d[1] -= 1;
}
void rotation_end(const Cycling& c, uint32_t g) {
  COUNT(4);
  const uint32_t first = c.table + 4 * uint32_t(word_of(c.start, g) - 1);
  write32(first, (read32(first) & kOpcodeMask) | cpu.d[0]);
}
}  // namespace

// cycle_bg_colors(): D2 the group, A0 the entry, D0 the colour carried, D1 entries left.
ROUTINE(cycle_bg_colors, 0x1006A0, 0x10074C) {
  BEGIN(cycle_bg_colors)
    COUNT(2);
    movem_push(kSaved);
    cpu.d[2] = 0;
  LABEL(0x1006A8)
    if (!group_due(background(), cpu.d[2])) GOTO(0x100734);
    rotation_begin(background(), cpu.d[2]);
  LABEL(0x100708)
    rotation_step();
    if (cpu.d[1] != 0) BACK_EDGE(0x100708);
    rotation_end(background(), cpu.d[2]);
  LABEL(0x100734)
    COUNT(3);
    cpu.d[2] += 1;
    if (cpu.d[2] < bg_cycle_start.count) BACK_EDGE(0x1006A8);
    COUNT(2);
    movem_pop(kSaved);
    RTS();
  END
}
REGISTER_ROUTINE(cycle_bg_colors, 0x1006A8, 0x100708, 0x100734);

// cycle_sprite_colors(): D2 the group, A0 the entry, D0 the colour carried, D1 entries left.
ROUTINE(cycle_sprite_colors, 0x10074C, 0x1007F8) {
  BEGIN(cycle_sprite_colors)
    COUNT(2);
    movem_push(kSaved);
    cpu.d[2] = 0;
  LABEL(0x100754)
    if (!group_due(sprites(), cpu.d[2])) GOTO(0x1007E0);
    rotation_begin(sprites(), cpu.d[2]);
  LABEL(0x1007B4)
    rotation_step();
    if (cpu.d[1] != 0) BACK_EDGE(0x1007B4);
    rotation_end(sprites(), cpu.d[2]);
  LABEL(0x1007E0)
    COUNT(3);
    cpu.d[2] += 1;
    if (cpu.d[2] < sprite_cycle_start.count) BACK_EDGE(0x100754);
    COUNT(2);
    movem_pop(kSaved);
    RTS();
  END
}
REGISTER_ROUTINE(cycle_sprite_colors, 0x100754, 0x1007B4, 0x1007E0);

// read_sprite_cycle_colors2(): D0 the entry.
ROUTINE(read_sprite_cycle_colors2, 0x109794, 0x1097E6) {
  BEGIN(read_sprite_cycle_colors2)
    // From the colour program that the display set-up wrote into both field control tables:
    // byte 392 is its element 98, the load of colour 32 of plane A's second bank.
    COUNT(1);
    cpu.d[0] = 0;
  LABEL(0x10979C)
    COUNT(7);
    sprite_cycle_instructions.at(cpu.d[0]).set(read32(palette_instructions.get() + 392 + 4 * cpu.d[0]));
    cpu.d[0] += 1;
    if (cpu.d[0] < sprite_cycle_instructions.count) BACK_EDGE(0x10979C);
    COUNT(1);
    RTS();
  END
}
REGISTER_ROUTINE(read_sprite_cycle_colors2, 0x10979C);

// read_bg_cycle_colors(): D0 the entry, A0 its colour in the palette.
ROUTINE(read_bg_cycle_colors, 0x1097E6, 0x1098AE) {
  BEGIN(read_bg_cycle_colors)
    // Entry i loads colour 48 + i of plane B's second bank with the picture's colour 112 + i.
    COUNT(1);
    cpu.d[0] = 0;
  LABEL(0x1097EE)
    COUNT(14);
    cpu.a[0] = current_palette.address(3 * (112 + cpu.d[0]));
    cycle_instructions.at(cpu.d[0]).set((0x80 + 48 + cpu.d[0]) << 24 | read8(cpu.a[0]) << 16 |
                                        read8(cpu.a[0] + 1) << 8 | read8(cpu.a[0] + 2));
    cpu.d[0] += 1;
    if (cpu.d[0] < cycle_instructions.count) BACK_EDGE(0x1097EE);
    COUNT(1);
    RTS();
  END
}
REGISTER_ROUTINE(read_bg_cycle_colors, 0x1097EE);
