// The 256 progress flags: flag n is bit n mod 8 of byte n / 8 of experiences. The byte and
// the bit come from the library's signed division and remainder, so a number outside 0-255
// lands wherever that arithmetic puts it; the game never passes one.
#include "game/common/steps.h"
#include "game/game_routines.h"
#include "runtime/core/ops.h"

namespace {
constexpr uint32_t kBitsPerByte = 8;
constexpr uint32_t kFirstAreaFlag = 95, kAreaFlagsEnd = 127;  // 95-126 belong to the place

// The flag's byte: the quotient in D7 is a signed word index (OR.B/AND.B/MOVE.B d(A5,D7.W)).
uint32_t flag_byte() { return experiences.address() + uint32_t(int16_t(cpu.d[7])); }
// MOVEQ #1,D6; LSL.L D0,D6: the mask from the remainder in D0 (the count taken modulo 64).
void mask_from_remainder() { cpu.d[6] = op_lsl_l(1, cpu.d[0] & 63); }
}  // namespace

// mark_experience(n): D7 the byte index, D6 the mask. Returns the mask.
ROUTINE(mark_experience, 0x11C278, 0x11C2C0) {
  BEGIN(mark_experience)
    COUNT(5);
    link(6, 0);
    movem_push(kD6D7);
    cpu.d[0] = frame_arg(0);
    cpu.d[1] = kBitsPerByte;
    CALL_ADDR(sdiv32_start, 0x11C28A)
    COUNT(4);
    cpu.d[7] = cpu.d[0];
    cpu.d[0] = frame_arg(0);
    cpu.d[1] = kBitsPerByte;
    CALL_ADDR(smod32_start, 0x11C296)
    COUNT(7);
    mask_from_remainder();
    write8(flag_byte(), read8(flag_byte()) | (cpu.d[6] & 0xFF));
    set_d0(cpu.d[6]);
    movem_pop(kD6D7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(mark_experience, 0x11C28A, 0x11C296);

// unmark_experience(n): D7 the byte index, D6 the mask. Returns the mask's complement.
ROUTINE(unmark_experience, 0x11C2C0, 0x11C30C) {
  BEGIN(unmark_experience)
    COUNT(5);
    link(6, 0);
    movem_push(kD6D7);
    cpu.d[0] = frame_arg(0);
    cpu.d[1] = kBitsPerByte;
    CALL_ADDR(sdiv32_start, 0x11C2D2)
    COUNT(4);
    cpu.d[7] = cpu.d[0];
    cpu.d[0] = frame_arg(0);
    cpu.d[1] = kBitsPerByte;
    CALL_ADDR(smod32_start, 0x11C2DE)
    COUNT(8);
    mask_from_remainder();
    set_d0(~cpu.d[6]);
    write8(flag_byte(), read8(flag_byte()) & (cpu.d[0] & 0xFF));
    movem_pop(kD6D7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(unmark_experience, 0x11C2D2, 0x11C2DE);

// check_experience(n): D7 the byte index, D6 the mask. Returns the byte ANDed with the mask:
// the bit's own value when the flag is set.
ROUTINE(check_experience, 0x11C30C, 0x11C35C) {
  BEGIN(check_experience)
    COUNT(5);
    link(6, 0);
    movem_push(kD6D7);
    cpu.d[0] = frame_arg(0);
    cpu.d[1] = kBitsPerByte;
    CALL_ADDR(sdiv32_start, 0x11C31E)
    COUNT(4);
    cpu.d[7] = cpu.d[0];
    cpu.d[0] = frame_arg(0);
    cpu.d[1] = kBitsPerByte;
    CALL_ADDR(smod32_start, 0x11C32A)
    COUNT(8);
    mask_from_remainder();
    set_d0(read8(flag_byte()) & cpu.d[6]);
    movem_pop(kD6D7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(check_experience, 0x11C31E, 0x11C32A);

// clear_area_experiences(): D7 the flag. Only a place entered from the world map starts its
// per-place flags afresh; a move between its playfields keeps them.
ROUTINE(clear_area_experiences, 0x11C35C, 0x11C3A0) {
  BEGIN(clear_area_experiences)
    COUNT(4);
    link(6, 0);
    push_long(cpu.d[7]);
    if (entered_from_map.get() == 0) GOTO(0x11C37C);
    COUNT(1);
    cpu.d[7] = kFirstAreaFlag;
  LABEL(0x11C36A)
    COUNT(2);
    push_long(cpu.d[7]);
    CALL(unmark_experience, 0x11C370)
    COUNT(4);
    cpu.a[7] += 4;
    cpu.d[7] += 1;
    if (int32_t(cpu.d[7]) < int32_t(kAreaFlagsEnd)) BACK_EDGE(0x11C36A);
  LABEL(0x11C37C)
    COUNT(3);
    cpu.d[7] = pop_long();
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(clear_area_experiences, 0x11C36A, 0x11C370, 0x11C37C);
