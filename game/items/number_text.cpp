// The game's own number text: a field of `length` decimal characters, leading zeros blanked,
// digits counted by subtracting powers of ten from 100 down.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint16_t kSaved = regs_d(4, 7) | regs_a(3, 3);
constexpr uint32_t kFirstPower = 100, kWidest = 3, kTen = 10;
constexpr uint32_t kZero = '0', kBlank = ' ';

uint32_t position() { return cpu.a[3] + cpu.d[7]; }
}  // namespace

// my_sprintf(buffer, length, number): A3 the buffer, D4 the length, D5 what is left of the
// number, D6 the power of ten, D7 the position. D0 means nothing on return.
ROUTINE(my_sprintf, 0x11B26E, 0x11B2E0) {
  BEGIN(my_sprintf)
    COUNT(9);
    link(6, 0);
    movem_push(kSaved);
    cpu.a[3] = frame_arg(0);
    cpu.d[4] = frame_arg(1);
    cpu.d[5] = frame_arg(2);
    write8(cpu.a[3] + cpu.d[4], 0);
    cpu.d[6] = kFirstPower;
    cpu.d[7] = cpu.d[4];
  LABEL(0x11B28A)
    // A narrower field starts at a lower power.
    COUNT(3);
    if (int32_t(cpu.d[7]) >= int32_t(kWidest)) GOTO(0x11B29E);
    COUNT(3);
    cpu.d[0] = cpu.d[6];
    cpu.d[1] = kTen;
    CALL_ADDR(sdiv32_start, 0x11B298)
    COUNT(3);
    cpu.d[6] = cpu.d[0];
    cpu.d[7] += 1;
    BACK_EDGE(0x11B28A);
  LABEL(0x11B29E)
    COUNT(1);
    cpu.d[7] = 0;
  LABEL(0x11B2A0)
    COUNT(2);
    if (int32_t(cpu.d[7]) >= int32_t(cpu.d[4])) GOTO(0x11B2C8);
    COUNT(1);
    write8(position(), kZero);
  LABEL(0x11B2AA)
    // Past the third position the power is 0 and would be counted for ever: the position
    // stays 0 instead.
    COUNT(2);
    if (cpu.d[6] == 0) GOTO(0x11B2BA);
    COUNT(2);
    if (int32_t(cpu.d[6]) > int32_t(cpu.d[5])) GOTO(0x11B2BA);
    COUNT(3);
    cpu.d[5] -= cpu.d[6];
    write8(position(), read8(position()) + 1);
    BACK_EDGE(0x11B2AA);
  LABEL(0x11B2BA)
    COUNT(3);
    cpu.d[0] = cpu.d[6];
    cpu.d[1] = kTen;
    CALL_ADDR(sdiv32_start, 0x11B2C2)
    COUNT(3);
    cpu.d[6] = cpu.d[0];
    cpu.d[7] += 1;
    BACK_EDGE(0x11B2A0);
  LABEL(0x11B2C8)
    COUNT(1);
    cpu.d[7] = 0;
  LABEL(0x11B2CA)
    // Leading zeros become blanks; the last position always shows its digit.
    COUNT(4);
    if (int32_t(cpu.d[7]) >= int32_t(cpu.d[4] - 1)) GOTO(0x11B2D8);
    COUNT(2);
    if (read8(position()) != kZero) GOTO(0x11B2D8);
    COUNT(3);
    write8(position(), kBlank);
    cpu.d[7] += 1;
    BACK_EDGE(0x11B2CA);
  LABEL(0x11B2D8)
    COUNT(3);
    movem_pop(kSaved);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(my_sprintf, 0x11B28A, 0x11B298, 0x11B29E, 0x11B2A0, 0x11B2AA, 0x11B2BA, 0x11B2C2, 0x11B2C8,
                 0x11B2CA, 0x11B2D8);
