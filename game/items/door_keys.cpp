// Which key opens which locked door. A door is a block code of the collision map; the same
// kind of door stands in several places, each with its own key (an experience flag set when
// the key was picked up). A pair of place and code matches at most one rule, so at most one
// flag is asked per call, and a code that no rule names never needs a key.
#include "game/common/steps.h"
#include "game/game_routines.h"
#include "game/items/item_steps.h"

namespace {
constexpr uint32_t kSharedKeyPlace = 53;  // two kinds of door there share one key
constexpr uint32_t kSharedKeyDoorA = 91, kSharedKeyDoorB = 89;
constexpr uint32_t kSharedKey = 146;

// CMP.L of the place in D6, then of the code in D7 (whole longs): the door of one rule.
bool door_is(uint32_t place, uint32_t code) {
  COUNT(3);
  if (cpu.d[6] != place) return false;
  COUNT(3);
  return cpu.d[7] == code;
}
// A key is an experience flag, asked of check_experience.
void ask_for_key(uint32_t key) { items::ask_for_flag(key); }
bool key_held() { return items::flag_marked(); }
}  // namespace

// check_for_key(block code, place): D7 the block code, D6 the place, D0 the answer.
ROUTINE(check_for_key, 0x1007F8, 0x100A70) {
  BEGIN(check_for_key)
    COUNT(4);
    link(6, 0);
    movem_push(kD6D7);
    cpu.d[7] = frame_arg(0);
    cpu.d[6] = frame_arg(1);
    // The rules in the game's order: place, door code, the key it asks for.
  LABEL(0x100808)
    if (!door_is(23, 89)) GOTO(0x100826);
    ask_for_key(129);
    CALL_ADDR(check_experience_start, 0x10081E)
    if (!key_held()) GOTO(0x100A2E);
  LABEL(0x100826)
    if (!door_is(14, 79)) GOTO(0x100844);
    ask_for_key(130);
    CALL_ADDR(check_experience_start, 0x10083C)
    if (!key_held()) GOTO(0x100A2E);
  LABEL(0x100844)
    if (!door_is(30, 79)) GOTO(0x100862);
    ask_for_key(131);
    CALL_ADDR(check_experience_start, 0x10085A)
    if (!key_held()) GOTO(0x100A2E);
  LABEL(0x100862)
    if (!door_is(0, 84)) GOTO(0x100880);
    ask_for_key(132);
    CALL_ADDR(check_experience_start, 0x100878)
    if (!key_held()) GOTO(0x100A2E);
  LABEL(0x100880)
    if (!door_is(47, 84)) GOTO(0x10089E);
    ask_for_key(133);
    CALL_ADDR(check_experience_start, 0x100896)
    if (!key_held()) GOTO(0x100A2E);
  LABEL(0x10089E)
    if (!door_is(17, 84)) GOTO(0x1008BC);
    ask_for_key(134);
    CALL_ADDR(check_experience_start, 0x1008B4)
    if (!key_held()) GOTO(0x100A2E);
  LABEL(0x1008BC)
    if (!door_is(54, 79)) GOTO(0x1008DA);
    ask_for_key(135);
    CALL_ADDR(check_experience_start, 0x1008D2)
    if (!key_held()) GOTO(0x100A2E);
  LABEL(0x1008DA)
    if (!door_is(68, 79)) GOTO(0x1008F8);
    ask_for_key(136);
    CALL_ADDR(check_experience_start, 0x1008F0)
    if (!key_held()) GOTO(0x100A2E);
  LABEL(0x1008F8)
    if (!door_is(23, 77)) GOTO(0x100916);
    ask_for_key(137);
    CALL_ADDR(check_experience_start, 0x10090E)
    if (!key_held()) GOTO(0x100A2E);
  LABEL(0x100916)
    if (!door_is(39, 79)) GOTO(0x100934);
    ask_for_key(138);
    CALL_ADDR(check_experience_start, 0x10092C)
    if (!key_held()) GOTO(0x100A2E);
  LABEL(0x100934)
    if (!door_is(7, 79)) GOTO(0x100952);
    ask_for_key(139);
    CALL_ADDR(check_experience_start, 0x10094A)
    if (!key_held()) GOTO(0x100A2E);
  LABEL(0x100952)
    if (!door_is(8, 79)) GOTO(0x100970);
    ask_for_key(140);
    CALL_ADDR(check_experience_start, 0x100968)
    if (!key_held()) GOTO(0x100A2E);
  LABEL(0x100970)
    if (!door_is(52, 79)) GOTO(0x10098E);
    ask_for_key(141);
    CALL_ADDR(check_experience_start, 0x100986)
    if (!key_held()) GOTO(0x100A2E);
  LABEL(0x10098E)
    if (!door_is(56, 84)) GOTO(0x1009AC);
    ask_for_key(142);
    CALL_ADDR(check_experience_start, 0x1009A4)
    if (!key_held()) GOTO(0x100A2E);
  LABEL(0x1009AC)
    if (!door_is(70, 79)) GOTO(0x1009CA);
    ask_for_key(143);
    CALL_ADDR(check_experience_start, 0x1009C2)
    if (!key_held()) GOTO(0x100A2E);
  LABEL(0x1009CA)
    if (!door_is(71, 84)) GOTO(0x1009E8);
    ask_for_key(144);
    CALL_ADDR(check_experience_start, 0x1009E0)
    if (!key_held()) GOTO(0x100A2E);
  LABEL(0x1009E8)
    if (!door_is(74, 79)) GOTO(0x100A06);
    ask_for_key(145);
    CALL_ADDR(check_experience_start, 0x1009FE)
    if (!key_held()) GOTO(0x100A2E);
  LABEL(0x100A06)
    // The two doors of the shared key: one test, one question.
    COUNT(3);
    if (cpu.d[6] != kSharedKeyPlace) GOTO(0x100A2A);
    COUNT(3);
    if (cpu.d[7] == kSharedKeyDoorA) GOTO(0x100A16);
    COUNT(3);
    if (cpu.d[7] != kSharedKeyDoorB) GOTO(0x100A2A);
  LABEL(0x100A16)
    ask_for_key(kSharedKey);
    CALL_ADDR(check_experience_start, 0x100A22)
    if (!key_held()) GOTO(0x100A2E);
  LABEL(0x100A2A)
    COUNT(2);
    set_d0(1);
    GOTO(0x100A30);
  LABEL(0x100A2E)
    COUNT(1);
    set_d0(0);
  LABEL(0x100A30)
    COUNT(3);
    movem_pop(kD6D7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(check_for_key, 0x100808, 0x10081E, 0x100826, 0x10083C, 0x100844, 0x10085A, 0x100862,
                 0x100878, 0x100880, 0x100896, 0x10089E, 0x1008B4, 0x1008BC, 0x1008D2, 0x1008DA, 0x1008F0,
                 0x1008F8, 0x10090E, 0x100916, 0x10092C, 0x100934, 0x10094A, 0x100952, 0x100968, 0x100970,
                 0x100986, 0x10098E, 0x1009A4, 0x1009AC, 0x1009C2, 0x1009CA, 0x1009E0, 0x1009E8, 0x1009FE,
                 0x100A06, 0x100A16, 0x100A22, 0x100A2A, 0x100A2E, 0x100A30);
