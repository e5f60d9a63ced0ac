// The power glove: the playfield flashes in inverted grey, then every enemy close to the hero
// that the glove can hurt takes a heavy blow. The playfield loop runs the sequence; these are
// its flash and its blow.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint32_t kColours = 64;          // per bank of plane B's colour registers
constexpr uint32_t kFirstBankLong = 1;     // clut_block_b longs 1-64 and 66-129
constexpr uint32_t kSecondBankLong = 66;
constexpr uint32_t kFirstBankEntry = 13;   // their entries in plane B's FCT
constexpr uint32_t kSecondBankEntry = 78;
constexpr uint32_t kLoadColour = 0x80;     // the instruction loading colour register n is 0x80 + n
constexpr uint32_t kFctBlockArgBytes = 20;

constexpr uint32_t kFirstEnemy = 1, kLastEnemy = 20;
constexpr uint32_t kGloveKind = 104;       // the vulnerability kind of the glove
constexpr int32_t kReachX = 16, kReachY = 10;
constexpr uint32_t kBlow = 200;
constexpr uint16_t kD3toD7 = regs_d(3, 7);

// red + green + blue of colour n of current_palette.
uint32_t colour_sum(uint32_t n) {
  const uint32_t at = current_palette.address(3 * n);
  return read8(at) + read8(at + 1) + read8(at + 2);
}
// The instruction that loads register n with the grey of 255 - the mean.
uint32_t inverted_grey(uint32_t n, uint32_t mean) {
  const uint32_t g = 255 - mean;
  return (kLoadColour + n) << 24 | g << 16 | g << 8 | g;
}
int32_t d(int n) { return int32_t(cpu.d[n]); }
}  // namespace

// power_glove_effect(): D7 the colour register; D0, D1 udiv32's dividend and divisor.
ROUTINE(power_glove_effect, 0x10A77E, 0x10A91A) {
  BEGIN(power_glove_effect)
    COUNT(3);
    link(6, 0);
    movem_push(kD7);
    cpu.d[7] = 0;
  LABEL(0x10A78A)
    COUNT(2);
    if (cpu.d[7] >= kColours) GOTO(0x10A7F4);
    COUNT(14);
    cpu.d[0] = colour_sum(cpu.d[7]);
    cpu.d[1] = 3;
    CALL_ADDR(udiv32_start, 0x10A7C0)
    COUNT(13);
    clut_block_b.at(kFirstBankLong + cpu.d[7]).set(inverted_grey(cpu.d[7], cpu.d[0]));
    cpu.d[7] += 1;
    BACK_EDGE(0x10A78A);
  LABEL(0x10A7F4)
    // The upper 64 colours go to the same 64 registers of the second bank.
    COUNT(1);
    cpu.d[7] = 0;
  LABEL(0x10A7F6)
    COUNT(2);
    if (cpu.d[7] >= kColours) GOTO(0x10A866);
    COUNT(15);
    cpu.d[0] = colour_sum(kColours + cpu.d[7]);
    cpu.d[1] = 3;
    CALL_ADDR(udiv32_start, 0x10A82E)
    COUNT(13);
    clut_block_b.at(kSecondBankLong + cpu.d[7]).set(inverted_grey(cpu.d[7], cpu.d[0]));
    cpu.d[7] += 1;
    BACK_EDGE(0x10A7F6);
  LABEL(0x10A866)
    COUNT(6);
    push_args({video_path.get(), fct_b.get(), kFirstBankEntry, kColours, clut_block_b.address(kFirstBankLong)});
    CALL_ADDR(dc_write_fct_block_start, 0x10A8A0)
    COUNT(7);
    cpu.a[7] += kFctBlockArgBytes;
    push_args({video_path.get(), fct_b.get(), kSecondBankEntry, kColours, clut_block_b.address(kSecondBankLong)});
    CALL_ADDR(dc_write_fct_block_start, 0x10A8DA)
    COUNT(4);
    cpu.a[7] += kFctBlockArgBytes;
    movem_pop(kD7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(power_glove_effect, 0x10A78A, 0x10A7C0, 0x10A7F4, 0x10A7F6, 0x10A82E, 0x10A866, 0x10A8A0,
                 0x10A8DA);

// power_glove_blast(): D7 the slot; the box in playfield blocks: D6 left, D5 right, D4 top,
// D3 bottom.
ROUTINE(power_glove_blast, 0x10A6AE, 0x10A77E) {
  BEGIN(power_glove_blast)
    COUNT(14);
    link(6, 0);
    movem_push(kD3toD7);
    cpu.d[6] = uint32_t(slot_x.at(0).get() + int32_t(scroll_x.get()) - kReachX);
    cpu.d[5] = uint32_t(slot_x.at(0).get() + int32_t(scroll_x.get()) + kReachX);
    cpu.d[4] = uint32_t(slot_y.at(0).get() + int32_t(scroll_y.get()) - kReachY);
    cpu.d[3] = uint32_t(slot_y.at(0).get() + int32_t(scroll_y.get()) + kReachY);
    cpu.d[7] = kFirstEnemy;
  LABEL(0x10A6E4)
    COUNT(2);
    if (cpu.d[7] > kLastEnemy) GOTO(0x10A772);
    COUNT(3);
    if (slot_active.at(cpu.d[7]).get() == 0) GOTO(0x10A76C);
    COUNT(3);
    push_args({cpu.d[7], kGloveKind});
    CALL_ADDR(check_vulnerablility_start, 0x10A70A)
    // The box's edges belong to it.
    COUNT(3);
    cpu.a[7] += 8;
    if (tested(cpu.d[0]) == 0) GOTO(0x10A76C);
    COUNT(16);
    if (slot_x.at(cpu.d[7]).get() < d(6) || slot_x.at(cpu.d[7]).get() > d(5) || slot_y.at(cpu.d[7]).get() < d(4) ||
        slot_y.at(cpu.d[7]).get() > d(3))
      GOTO(0x10A76C);
    COUNT(4);
    damage_counters.at(cpu.d[7]).set(damage_counters.at(cpu.d[7]).get() + kBlow);
  LABEL(0x10A76C)
    COUNT(2);
    cpu.d[7] += 1;
    BACK_EDGE(0x10A6E4);
  LABEL(0x10A772)
    COUNT(3);
    movem_pop(kD3toD7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(power_glove_blast, 0x10A6E4, 0x10A70A, 0x10A76C, 0x10A772);
