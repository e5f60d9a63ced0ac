// Whether a permanent tool stays off the playfield it is placed on: the hero already has
// what it gives (its key experience, or one of the items it stands for), or it is not due
// yet (the gate experience that an enemy's drop marks is still clear). Reads state only.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint32_t kShield = 27;  // the item word after the 27 items
bool held(uint32_t item) { return item_quantities.at(item).get() != 0; }
}  // namespace

// check_if_have_tool(id): D7 the id, compared as a whole long; D0 the flags asked, then the answer.
ROUTINE(check_if_have_tool, 0x1012D2, 0x101704) {
  BEGIN(check_if_have_tool)
    COUNT(3);
    link(6, 0);
    movem_push(kD7);
    cpu.d[7] = frame_arg(0);
  // One row per id, in the game's order: the door keys 0-17, the gated tools 18 and 26, then
  // the found items. A row that decides nothing walks on through the rest, none of which
  // can match. check_experience answers the flag's bit: only zero or not counts.
    COUNT(2);
    if (cpu.d[7] != 0) GOTO(0x1012F6);
    COUNT(2);
    push_long(129);
    CALL_ADDR(check_experience_start, 0x1012EE)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) != 0) GOTO(0x1016AE);
  LABEL(0x1012F6)
    COUNT(2);
    if (cpu.d[7] != 1) GOTO(0x101322);
    COUNT(2);
    push_long(130);
    CALL_ADDR(check_experience_start, 0x101308)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) != 0) GOTO(0x1016AE);
    COUNT(2);
    push_long(164);
    CALL_ADDR(check_experience_start, 0x10131A)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) == 0) GOTO(0x1016AE);
  LABEL(0x101322)
    COUNT(2);
    if (cpu.d[7] != 2) GOTO(0x10133C);
    COUNT(2);
    push_long(131);
    CALL_ADDR(check_experience_start, 0x101334)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) != 0) GOTO(0x1016AE);
  LABEL(0x10133C)
    COUNT(2);
    if (cpu.d[7] != 3) GOTO(0x101356);
    COUNT(2);
    push_long(132);
    CALL_ADDR(check_experience_start, 0x10134E)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) != 0) GOTO(0x1016AE);
  LABEL(0x101356)
    COUNT(2);
    if (cpu.d[7] != 4) GOTO(0x101370);
    COUNT(2);
    push_long(133);
    CALL_ADDR(check_experience_start, 0x101368)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) != 0) GOTO(0x1016AE);
  LABEL(0x101370)
    COUNT(2);
    if (cpu.d[7] != 5) GOTO(0x10139C);
    COUNT(2);
    push_long(134);
    CALL_ADDR(check_experience_start, 0x101382)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) != 0) GOTO(0x1016AE);
    COUNT(2);
    push_long(165);
    CALL_ADDR(check_experience_start, 0x101394)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) == 0) GOTO(0x1016AE);
  LABEL(0x10139C)
    COUNT(2);
    if (cpu.d[7] != 6) GOTO(0x1013B6);
    COUNT(2);
    push_long(135);
    CALL_ADDR(check_experience_start, 0x1013AE)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) != 0) GOTO(0x1016AE);
  LABEL(0x1013B6)
    COUNT(2);
    if (cpu.d[7] != 7) GOTO(0x1013E2);
    COUNT(2);
    push_long(136);
    CALL_ADDR(check_experience_start, 0x1013C8)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) != 0) GOTO(0x1016AE);
    COUNT(2);
    push_long(166);
    CALL_ADDR(check_experience_start, 0x1013DA)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) == 0) GOTO(0x1016AE);
  LABEL(0x1013E2)
    COUNT(2);
    if (cpu.d[7] != 8) GOTO(0x10140E);
    COUNT(2);
    push_long(137);
    CALL_ADDR(check_experience_start, 0x1013F4)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) != 0) GOTO(0x1016AE);
    COUNT(2);
    push_long(167);
    CALL_ADDR(check_experience_start, 0x101406)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) == 0) GOTO(0x1016AE);
  LABEL(0x10140E)
    COUNT(2);
    if (cpu.d[7] != 9) GOTO(0x10143A);
    COUNT(2);
    push_long(138);
    CALL_ADDR(check_experience_start, 0x101420)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) != 0) GOTO(0x1016AE);
    COUNT(2);
    push_long(168);
    CALL_ADDR(check_experience_start, 0x101432)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) == 0) GOTO(0x1016AE);
  LABEL(0x10143A)
    COUNT(2);
    if (cpu.d[7] != 10) GOTO(0x101466);
    COUNT(2);
    push_long(139);
    CALL_ADDR(check_experience_start, 0x10144C)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) != 0) GOTO(0x1016AE);
    COUNT(2);
    push_long(169);
    CALL_ADDR(check_experience_start, 0x10145E)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) == 0) GOTO(0x1016AE);
  LABEL(0x101466)
    COUNT(2);
    if (cpu.d[7] != 11) GOTO(0x101492);
    COUNT(2);
    push_long(140);
    CALL_ADDR(check_experience_start, 0x101478)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) != 0) GOTO(0x1016AE);
    COUNT(2);
    push_long(170);
    CALL_ADDR(check_experience_start, 0x10148A)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) == 0) GOTO(0x1016AE);
  LABEL(0x101492)
    COUNT(2);
    if (cpu.d[7] != 12) GOTO(0x1014BE);
    COUNT(2);
    push_long(141);
    CALL_ADDR(check_experience_start, 0x1014A4)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) != 0) GOTO(0x1016AE);
    COUNT(2);
    push_long(171);
    CALL_ADDR(check_experience_start, 0x1014B6)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) == 0) GOTO(0x1016AE);
  LABEL(0x1014BE)
    COUNT(2);
    if (cpu.d[7] != 13) GOTO(0x1014EA);
    COUNT(2);
    push_long(142);
    CALL_ADDR(check_experience_start, 0x1014D0)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) != 0) GOTO(0x1016AE);
    COUNT(2);
    push_long(172);
    CALL_ADDR(check_experience_start, 0x1014E2)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) == 0) GOTO(0x1016AE);
  LABEL(0x1014EA)
    COUNT(2);
    if (cpu.d[7] != 14) GOTO(0x101516);
    COUNT(2);
    push_long(143);
    CALL_ADDR(check_experience_start, 0x1014FC)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) != 0) GOTO(0x1016AE);
    COUNT(2);
    push_long(173);
    CALL_ADDR(check_experience_start, 0x10150E)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) == 0) GOTO(0x1016AE);
  LABEL(0x101516)
    COUNT(2);
    if (cpu.d[7] != 15) GOTO(0x101542);
    COUNT(2);
    push_long(144);
    CALL_ADDR(check_experience_start, 0x101528)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) != 0) GOTO(0x1016AE);
    COUNT(2);
    push_long(174);
    CALL_ADDR(check_experience_start, 0x10153A)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) == 0) GOTO(0x1016AE);
  LABEL(0x101542)
    COUNT(2);
    if (cpu.d[7] != 16) GOTO(0x10156E);
    COUNT(2);
    push_long(145);
    CALL_ADDR(check_experience_start, 0x101554)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) != 0) GOTO(0x1016AE);
    COUNT(2);
    push_long(175);
    CALL_ADDR(check_experience_start, 0x101566)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) == 0) GOTO(0x1016AE);
  LABEL(0x10156E)
    COUNT(2);
    if (cpu.d[7] != 17) GOTO(0x10159A);
    COUNT(2);
    push_long(146);
    CALL_ADDR(check_experience_start, 0x101580)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) != 0) GOTO(0x1016AE);
    COUNT(2);
    push_long(176);
    CALL_ADDR(check_experience_start, 0x101592)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) == 0) GOTO(0x1016AE);
  LABEL(0x10159A)
    // The tools guarded by an enemy: only the gate counts, never whether they were taken.
    COUNT(2);
    if (cpu.d[7] != 18) GOTO(0x1015B4);
    COUNT(2);
    push_long(177);
    CALL_ADDR(check_experience_start, 0x1015AC)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) == 0) GOTO(0x1016AE);
  LABEL(0x1015B4)
    COUNT(2);
    if (cpu.d[7] != 26) GOTO(0x1015CE);
    COUNT(2);
    push_long(178);
    CALL_ADDR(check_experience_start, 0x1015C6)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) == 0) GOTO(0x1016AE);
  LABEL(0x1015CE)
    // The found items: held once any of the items they stand for is non-zero.
    COUNT(2);
    if (cpu.d[7] != 52) GOTO(0x1015F8);
    COUNT(2);
    if (held(17)) GOTO(0x1016AE);
    COUNT(2);
    if (held(24)) GOTO(0x1016AE);
    COUNT(2);
    push_long(162);
    CALL_ADDR(check_experience_start, 0x1015F0)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) == 0) GOTO(0x1016AE);
  LABEL(0x1015F8)
    COUNT(2);
    if (cpu.d[7] != 53) GOTO(0x101618);
    COUNT(2);
    if (held(0)) GOTO(0x1016AE);
    COUNT(2);
    if (held(1)) GOTO(0x1016AE);
    COUNT(2);
    if (held(2)) GOTO(0x1016AE);
  LABEL(0x101618)
    COUNT(2);
    if (cpu.d[7] != 48) GOTO(0x101628);
    COUNT(2);
    if (held(kShield)) GOTO(0x1016AE);
  LABEL(0x101628)
    COUNT(2);
    if (cpu.d[7] != 49) GOTO(0x101640);
    COUNT(2);
    if (held(19)) GOTO(0x1016AE);
    COUNT(2);
    if (held(4)) GOTO(0x1016AE);
  LABEL(0x101640)
    COUNT(2);
    if (cpu.d[7] != 50) GOTO(0x101658);
    COUNT(2);
    if (held(14)) GOTO(0x1016AE);
    COUNT(2);
    if (held(3)) GOTO(0x1016AE);
  LABEL(0x101658)
    COUNT(2);
    if (cpu.d[7] != 51) GOTO(0x101670);
    COUNT(2);
    if (held(15)) GOTO(0x1016AE);
    COUNT(2);
    if (held(9)) GOTO(0x1016AE);
  LABEL(0x101670)
    COUNT(2);
    if (cpu.d[7] != 47) GOTO(0x101688);
    COUNT(2);
    if (held(25)) GOTO(0x1016AE);
    COUNT(2);
    if (held(24)) GOTO(0x1016AE);
  LABEL(0x101688)
    // The last row, so the walk ends in it: without item 10 its gate decides.
    COUNT(2);
    if (cpu.d[7] != 54) GOTO(0x1016AA);
    COUNT(2);
    if (held(10)) GOTO(0x1016AE);
    COUNT(2);
    push_long(163);
    CALL_ADDR(check_experience_start, 0x1016A2)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) == 0) GOTO(0x1016AE);
  LABEL(0x1016AA)
    COUNT(2);
    set_d0(0);
    GOTO(0x1016B0);
  LABEL(0x1016AE)
    COUNT(1);
    set_d0(1);
  LABEL(0x1016B0)
    COUNT(3);
    movem_pop(kD7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(check_if_have_tool, 0x1012EE, 0x1012F6, 0x101308, 0x10131A, 0x101322, 0x101334, 0x10133C,
                 0x10134E, 0x101356, 0x101368, 0x101370, 0x101382, 0x101394, 0x10139C, 0x1013AE, 0x1013B6,
                 0x1013C8, 0x1013DA, 0x1013E2, 0x1013F4, 0x101406, 0x10140E, 0x101420, 0x101432, 0x10143A,
                 0x10144C, 0x10145E, 0x101466, 0x101478, 0x10148A, 0x101492, 0x1014A4, 0x1014B6, 0x1014BE,
                 0x1014D0, 0x1014E2, 0x1014EA, 0x1014FC, 0x10150E, 0x101516, 0x101528, 0x10153A, 0x101542,
                 0x101554, 0x101566, 0x10156E, 0x101580, 0x101592, 0x10159A, 0x1015AC, 0x1015B4, 0x1015C6,
                 0x1015CE, 0x1015F0, 0x1015F8, 0x101618, 0x101628, 0x101640, 0x101658, 0x101670, 0x101688,
                 0x1016A2, 0x1016AA, 0x1016AE, 0x1016B0);
