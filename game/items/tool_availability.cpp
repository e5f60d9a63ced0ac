// Whether a permanent tool stays off the playfield it is placed on: the hero already has
// what it gives (its key experience, or one of the items it stands for), or it is not due
// yet (the gate experience that an enemy's drop marks is still clear). Reads state only.
#include "game/common/steps.h"
#include "game/game_routines.h"
#include "game/items/item_steps.h"

namespace {
constexpr uint32_t kShield = 27;  // the item word after the 27 items
using items::ask_for_flag;
using items::flag_marked;
using items::held_tested;

// CMP.L #id,D7: the row of one id.
bool id_is(uint32_t id) {
  COUNT(2);
  return cpu.d[7] == id;
}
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
    if (!id_is(0)) GOTO(0x1012F6);
    ask_for_flag(129);
    CALL_ADDR(check_experience_start, 0x1012EE)
    if (flag_marked()) GOTO(0x1016AE);
  LABEL(0x1012F6)
    if (!id_is(1)) GOTO(0x101322);
    ask_for_flag(130);
    CALL_ADDR(check_experience_start, 0x101308)
    if (flag_marked()) GOTO(0x1016AE);
    ask_for_flag(164);
    CALL_ADDR(check_experience_start, 0x10131A)
    if (!flag_marked()) GOTO(0x1016AE);
  LABEL(0x101322)
    if (!id_is(2)) GOTO(0x10133C);
    ask_for_flag(131);
    CALL_ADDR(check_experience_start, 0x101334)
    if (flag_marked()) GOTO(0x1016AE);
  LABEL(0x10133C)
    if (!id_is(3)) GOTO(0x101356);
    ask_for_flag(132);
    CALL_ADDR(check_experience_start, 0x10134E)
    if (flag_marked()) GOTO(0x1016AE);
  LABEL(0x101356)
    if (!id_is(4)) GOTO(0x101370);
    ask_for_flag(133);
    CALL_ADDR(check_experience_start, 0x101368)
    if (flag_marked()) GOTO(0x1016AE);
  LABEL(0x101370)
    if (!id_is(5)) GOTO(0x10139C);
    ask_for_flag(134);
    CALL_ADDR(check_experience_start, 0x101382)
    if (flag_marked()) GOTO(0x1016AE);
    ask_for_flag(165);
    CALL_ADDR(check_experience_start, 0x101394)
    if (!flag_marked()) GOTO(0x1016AE);
  LABEL(0x10139C)
    if (!id_is(6)) GOTO(0x1013B6);
    ask_for_flag(135);
    CALL_ADDR(check_experience_start, 0x1013AE)
    if (flag_marked()) GOTO(0x1016AE);
  LABEL(0x1013B6)
    if (!id_is(7)) GOTO(0x1013E2);
    ask_for_flag(136);
    CALL_ADDR(check_experience_start, 0x1013C8)
    if (flag_marked()) GOTO(0x1016AE);
    ask_for_flag(166);
    CALL_ADDR(check_experience_start, 0x1013DA)
    if (!flag_marked()) GOTO(0x1016AE);
  LABEL(0x1013E2)
    if (!id_is(8)) GOTO(0x10140E);
    ask_for_flag(137);
    CALL_ADDR(check_experience_start, 0x1013F4)
    if (flag_marked()) GOTO(0x1016AE);
    ask_for_flag(167);
    CALL_ADDR(check_experience_start, 0x101406)
    if (!flag_marked()) GOTO(0x1016AE);
  LABEL(0x10140E)
    if (!id_is(9)) GOTO(0x10143A);
    ask_for_flag(138);
    CALL_ADDR(check_experience_start, 0x101420)
    if (flag_marked()) GOTO(0x1016AE);
    ask_for_flag(168);
    CALL_ADDR(check_experience_start, 0x101432)
    if (!flag_marked()) GOTO(0x1016AE);
  LABEL(0x10143A)
    if (!id_is(10)) GOTO(0x101466);
    ask_for_flag(139);
    CALL_ADDR(check_experience_start, 0x10144C)
    if (flag_marked()) GOTO(0x1016AE);
    ask_for_flag(169);
    CALL_ADDR(check_experience_start, 0x10145E)
    if (!flag_marked()) GOTO(0x1016AE);
  LABEL(0x101466)
    if (!id_is(11)) GOTO(0x101492);
    ask_for_flag(140);
    CALL_ADDR(check_experience_start, 0x101478)
    if (flag_marked()) GOTO(0x1016AE);
    ask_for_flag(170);
    CALL_ADDR(check_experience_start, 0x10148A)
    if (!flag_marked()) GOTO(0x1016AE);
  LABEL(0x101492)
    if (!id_is(12)) GOTO(0x1014BE);
    ask_for_flag(141);
    CALL_ADDR(check_experience_start, 0x1014A4)
    if (flag_marked()) GOTO(0x1016AE);
    ask_for_flag(171);
    CALL_ADDR(check_experience_start, 0x1014B6)
    if (!flag_marked()) GOTO(0x1016AE);
  LABEL(0x1014BE)
    if (!id_is(13)) GOTO(0x1014EA);
    ask_for_flag(142);
    CALL_ADDR(check_experience_start, 0x1014D0)
    if (flag_marked()) GOTO(0x1016AE);
    ask_for_flag(172);
    CALL_ADDR(check_experience_start, 0x1014E2)
    if (!flag_marked()) GOTO(0x1016AE);
  LABEL(0x1014EA)
    if (!id_is(14)) GOTO(0x101516);
    ask_for_flag(143);
    CALL_ADDR(check_experience_start, 0x1014FC)
    if (flag_marked()) GOTO(0x1016AE);
    ask_for_flag(173);
    CALL_ADDR(check_experience_start, 0x10150E)
    if (!flag_marked()) GOTO(0x1016AE);
  LABEL(0x101516)
    if (!id_is(15)) GOTO(0x101542);
    ask_for_flag(144);
    CALL_ADDR(check_experience_start, 0x101528)
    if (flag_marked()) GOTO(0x1016AE);
    ask_for_flag(174);
    CALL_ADDR(check_experience_start, 0x10153A)
    if (!flag_marked()) GOTO(0x1016AE);
  LABEL(0x101542)
    if (!id_is(16)) GOTO(0x10156E);
    ask_for_flag(145);
    CALL_ADDR(check_experience_start, 0x101554)
    if (flag_marked()) GOTO(0x1016AE);
    ask_for_flag(175);
    CALL_ADDR(check_experience_start, 0x101566)
    if (!flag_marked()) GOTO(0x1016AE);
  LABEL(0x10156E)
    if (!id_is(17)) GOTO(0x10159A);
    ask_for_flag(146);
    CALL_ADDR(check_experience_start, 0x101580)
    if (flag_marked()) GOTO(0x1016AE);
    ask_for_flag(176);
    CALL_ADDR(check_experience_start, 0x101592)
    if (!flag_marked()) GOTO(0x1016AE);
  LABEL(0x10159A)
    // The tools guarded by an enemy: only the gate counts, never whether they were taken.
    if (!id_is(18)) GOTO(0x1015B4);
    ask_for_flag(177);
    CALL_ADDR(check_experience_start, 0x1015AC)
    if (!flag_marked()) GOTO(0x1016AE);
  LABEL(0x1015B4)
    if (!id_is(26)) GOTO(0x1015CE);
    ask_for_flag(178);
    CALL_ADDR(check_experience_start, 0x1015C6)
    if (!flag_marked()) GOTO(0x1016AE);
  LABEL(0x1015CE)
    // The found items: held once any of the items they stand for is non-zero.
    if (!id_is(52)) GOTO(0x1015F8);
    if (held_tested(17)) GOTO(0x1016AE);
    if (held_tested(24)) GOTO(0x1016AE);
    ask_for_flag(162);
    CALL_ADDR(check_experience_start, 0x1015F0)
    if (!flag_marked()) GOTO(0x1016AE);
  LABEL(0x1015F8)
    if (!id_is(53)) GOTO(0x101618);
    if (held_tested(0)) GOTO(0x1016AE);
    if (held_tested(1)) GOTO(0x1016AE);
    if (held_tested(2)) GOTO(0x1016AE);
  LABEL(0x101618)
    if (!id_is(48)) GOTO(0x101628);
    if (held_tested(kShield)) GOTO(0x1016AE);
  LABEL(0x101628)
    if (!id_is(49)) GOTO(0x101640);
    if (held_tested(19)) GOTO(0x1016AE);
    if (held_tested(4)) GOTO(0x1016AE);
  LABEL(0x101640)
    if (!id_is(50)) GOTO(0x101658);
    if (held_tested(14)) GOTO(0x1016AE);
    if (held_tested(3)) GOTO(0x1016AE);
  LABEL(0x101658)
    if (!id_is(51)) GOTO(0x101670);
    if (held_tested(15)) GOTO(0x1016AE);
    if (held_tested(9)) GOTO(0x1016AE);
  LABEL(0x101670)
    if (!id_is(47)) GOTO(0x101688);
    if (held_tested(25)) GOTO(0x1016AE);
    if (held_tested(24)) GOTO(0x1016AE);
  LABEL(0x101688)
    // The last row, so the walk ends in it: without item 10 its gate decides.
    if (!id_is(54)) GOTO(0x1016AA);
    if (held_tested(10)) GOTO(0x1016AE);
    ask_for_flag(163);
    CALL_ADDR(check_experience_start, 0x1016A2)
    if (!flag_marked()) GOTO(0x1016AE);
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
