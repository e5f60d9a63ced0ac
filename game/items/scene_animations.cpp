// Which scene a touched, hit or removed sprite sets off, and the trade that goes with it:
// items given and taken, story flags, the requests for an extra heart, a life refill or two
// more sprites woken, and the character of slot 1 sent away. The scene is only requested
// here (current_anim); the playfield loop plays it and clears the requests.
#include "game/common/steps.h"
#include "game/game_routines.h"
#include "game/items/item_steps.h"

namespace {
constexpr uint32_t kTouch = 99;             // the cause of a touch or a removal; else a projectile type
constexpr uint32_t kBomb = 25;              // the thrown bomb: its scene waits for the blast
constexpr uint32_t kFirstFightingKind = 2;  // combat kinds 0 and 1 ignore projectiles
constexpr uint32_t kBombSceneDelay = 10;    // frames
constexpr int32_t kNoScene = -1;
constexpr uint32_t kCharacterSlot = 1;      // the one slot a trade sends away
constexpr uint32_t kWakePlace = 45;         // slots 4 and 5 wait there to be woken

// The low byte of the cause, 19(A6), as the routine compares it.
uint32_t cause() { return read8(frame_address(19)); }
using items::held_tested;
void give(uint32_t item) { item_quantities.at(item).set(1); }
void take(uint32_t item) { item_quantities.at(item).set(0); }
void scene(uint32_t n) { current_anim.set(n); }
// CMP.L #place,D7 and the branch past the row when it is another place.
bool place_is(uint32_t place) {
  COUNT(3);
  return cpu.d[7] == place;
}
// A row that only requests its scene and branches to the end.
void scene_alone(uint32_t n) {
  COUNT(2);
  scene(n);
}
// One long argument pushed for a call; off again after it.
void one_argument(uint32_t v) {
  COUNT(1);
  push_long(v);
}
void pop_argument() {
  COUNT(1);
  cpu.a[7] += 4;
}
}  // namespace

// start_anim(place, slot, cause): D7 the place, D6 the slot, A0 the slot's enemy definition.
ROUTINE(start_anim, 0x100A70, 0x100FB0) {
  BEGIN(start_anim)
    COUNT(6);
    link(6, 0);
    movem_push(kD6D7);
    cpu.d[7] = frame_arg(0);
    cpu.d[6] = frame_arg(1);
    if (cause() == kTouch) GOTO(0x100A94);
    COUNT(6);
    cpu.a[0] = enemy_definition_base.get() + (cpu.d[6] - 1) * enemy_definition::size;
    if (Record{cpu.a[0]}.get(enemy_definition::combat_kind) < kFirstFightingKind) GOTO(0x100F86);
  LABEL(0x100A94)
    COUNT(4);
    if (slot_active.at(cpu.d[6]).get() != 0) GOTO(0x100C00);
    // A removed slot. In place 45, the last of slots 1-3 gone while 2, 3 and 4 are
    // all out wakes slots 4 and 5.
    if (!place_is(kWakePlace)) GOTO(0x100AE0);
    COUNT(3);
    if (cpu.d[6] == 1) GOTO(0x100AC4);
    COUNT(3);
    if (cpu.d[6] == 2) GOTO(0x100AC4);
    COUNT(3);
    if (cpu.d[6] != 3) GOTO(0x100AE0);
  LABEL(0x100AC4)
    COUNT(6);
    if (slot_active.at(2).get() != 0 || slot_active.at(3).get() != 0 || slot_active.at(4).get() != 0)
      GOTO(0x100AE0);
    COUNT(3);
    scene(29);
    wake_slots_flag.set(1);
    GOTO(0x100F86);
  LABEL(0x100AE0)
    // Only the removal of slot 1 sets off a scene; none of these waits for a bomb.
    COUNT(3);
    if (cpu.d[6] != kCharacterSlot) GOTO(0x100F86);
    if (!place_is(28)) GOTO(0x100AF8);
    scene_alone(13);
    GOTO(0x100F86);
  LABEL(0x100AF8)
    if (!place_is(39)) GOTO(0x100B2C);
    one_argument(160);
    CALL_ADDR(check_experience_start, 0x100B0C)
    pop_argument();
    COUNT(2);
    if (tested(cpu.d[0]) != 0) GOTO(0x100B26);
    one_argument(160);
    CALL_ADDR(mark_experience_start, 0x100B1E)
    pop_argument();
    COUNT(2);
    add_heart_flag.set(1);
    restore_life_flag.set(1);
  LABEL(0x100B26)
    scene_alone(22);
    GOTO(0x100F86);
  LABEL(0x100B2C)
    if (!place_is(8)) GOTO(0x100B48);
    COUNT(1);
    scene(32);
    one_argument(32);
    CALL_ADDR(mark_experience_start, 0x100B42)
    pop_argument();
    COUNT(1);
    GOTO(0x100F86);
  LABEL(0x100B48)
    if (!place_is(59)) GOTO(0x100B96);
    one_argument(161);
    CALL_ADDR(check_experience_start, 0x100B5C)
    pop_argument();
    COUNT(2);
    if (tested(cpu.d[0]) != 0) GOTO(0x100B76);
    one_argument(161);
    CALL_ADDR(mark_experience_start, 0x100B6E)
    pop_argument();
    COUNT(2);
    add_heart_flag.set(1);
    restore_life_flag.set(1);
  LABEL(0x100B76)
    COUNT(1);
    scene(36);
    one_argument(33);
    CALL_ADDR(mark_experience_start, 0x100B84)
    pop_argument();
    one_argument(34);
    CALL_ADDR(mark_experience_start, 0x100B90)
    pop_argument();
    COUNT(1);
    GOTO(0x100F86);
  LABEL(0x100B96)
    if (!place_is(66)) GOTO(0x100BB2);
    COUNT(1);
    scene(40);
    one_argument(35);
    CALL_ADDR(mark_experience_start, 0x100BAC)
    pop_argument();
    COUNT(1);
    GOTO(0x100F86);
  LABEL(0x100BB2)
    if (!place_is(74)) GOTO(0x100BE6);
    COUNT(1);
    scene(44);
    one_argument(23);
    CALL_ADDR(mark_experience_start, 0x100BC8)
    pop_argument();
    one_argument(33);
    CALL_ADDR(mark_experience_start, 0x100BD4)
    pop_argument();
    one_argument(34);
    CALL_ADDR(mark_experience_start, 0x100BE0)
    pop_argument();
    COUNT(1);
    GOTO(0x100F86);
  LABEL(0x100BE6)
    // A story step without a scene.
    if (!place_is(73)) GOTO(0x100F86);
    one_argument(36);
    CALL_ADDR(mark_experience_start, 0x100BFA)
    pop_argument();
    COUNT(1);
    GOTO(0x100F86);

  LABEL(0x100C00)
    // A live slot: a touch, or a hit by a projectile that counts. The places are tested in
    // this order and the first equal one acts.
    COUNT(3);
    if (cpu.d[6] != kCharacterSlot) GOTO(0x100EE6);
    if (!place_is(24)) GOTO(0x100C18);
    scene_alone(45);
    GOTO(0x100F74);
  LABEL(0x100C18)
    if (!place_is(37)) GOTO(0x100C28);
    scene_alone(6);
    GOTO(0x100F74);
  LABEL(0x100C28)
    if (!place_is(4)) GOTO(0x100C38);
    scene_alone(31);
    GOTO(0x100F74);
  LABEL(0x100C38)
    if (!place_is(50)) GOTO(0x100C48);
    scene_alone(34);
    GOTO(0x100F74);
  LABEL(0x100C48)
    if (!place_is(55)) GOTO(0x100C58);
    scene_alone(35);
    GOTO(0x100F74);
  LABEL(0x100C58)
    if (!place_is(64)) GOTO(0x100C68);
    scene_alone(39);
    GOTO(0x100F74);
  LABEL(0x100C68)
    if (!place_is(68)) GOTO(0x100C78);
    scene_alone(42);
    GOTO(0x100F74);
  LABEL(0x100C78)
    if (!place_is(18)) GOTO(0x100C88);
    scene_alone(2);
    GOTO(0x100F74);
  LABEL(0x100C88)
    if (!place_is(60)) GOTO(0x100CA4);
    COUNT(1);
    scene(37);
    one_argument(kCharacterSlot);
    CALL_ADDR(kill_sprite_noflash_start, 0x100C9E)
    pop_argument();
    COUNT(1);
    GOTO(0x100F74);
  LABEL(0x100CA4)
    if (!place_is(57)) GOTO(0x100CCC);
    COUNT(1);
    scene(38);
    one_argument(kCharacterSlot);
    CALL_ADDR(kill_sprite_noflash_start, 0x100CBA)
    pop_argument();
    one_argument(24);
    CALL_ADDR(mark_experience_start, 0x100CC6)
    pop_argument();
    COUNT(1);
    GOTO(0x100F74);
  LABEL(0x100CCC)
    if (!place_is(9)) GOTO(0x100CEA);
    COUNT(1);
    scene(33);
    one_argument(kCharacterSlot);
    CALL_ADDR(kill_sprite_noflash_start, 0x100CE2)
    pop_argument();
    COUNT(2);
    give(12);
    GOTO(0x100F74);
  LABEL(0x100CEA)
    if (!place_is(22)) GOTO(0x100D2E);
    if (!held_tested(16)) GOTO(0x100D18);
    COUNT(5);
    scene(8);
    take(18);
    take(16);
    give(5);
    one_argument(kCharacterSlot);
    CALL_ADDR(kill_sprite_noflash_start, 0x100D12)
    pop_argument();
    COUNT(1);
    GOTO(0x100F74);
  LABEL(0x100D18)
    if (held_tested(18)) GOTO(0x100D28);
    COUNT(3);
    give(18);
    scene(7);
    GOTO(0x100F74);
  LABEL(0x100D28)
    scene_alone(4);
    GOTO(0x100F74);
  LABEL(0x100D2E)
    if (!place_is(16)) GOTO(0x100D54);
    if (held_tested(6)) GOTO(0x100D44);
    if (!held_tested(3)) GOTO(0x100D4A);
  LABEL(0x100D44)
    scene_alone(5);
    GOTO(0x100F74);
  LABEL(0x100D4A)
    COUNT(3);
    give(6);
    scene(11);
    GOTO(0x100F74);
  LABEL(0x100D54)
    if (!place_is(21)) GOTO(0x100D66);
    COUNT(3);
    scene(26);
    give(13);
    GOTO(0x100F74);
  LABEL(0x100D66)
    if (!place_is(32)) GOTO(0x100D98);
    if (!held_tested(19)) GOTO(0x100D92);
    COUNT(4);
    give(4);
    take(19);
    scene(10);
    one_argument(kCharacterSlot);
    CALL_ADDR(kill_sprite_noflash_start, 0x100D8C)
    pop_argument();
    COUNT(1);
    GOTO(0x100F74);
  LABEL(0x100D92)
    scene_alone(9);
    GOTO(0x100F74);
  LABEL(0x100D98)
    if (!place_is(29)) GOTO(0x100DC8);
    if (!held_tested(17)) GOTO(0x100DB6);
    COUNT(5);
    give(24);
    take(17);
    restore_life_flag.set(1);
    scene(28);
    GOTO(0x100F74);
  LABEL(0x100DB6)
    if (!held_tested(24)) GOTO(0x100DC2);
    scene_alone(48);
    GOTO(0x100F74);
  LABEL(0x100DC2)
    scene_alone(27);
    GOTO(0x100F74);
  LABEL(0x100DC8)
    if (!place_is(13)) GOTO(0x100DE4);
    COUNT(1);
    scene(15);
    one_argument(kCharacterSlot);
    CALL_ADDR(kill_sprite_noflash_start, 0x100DDE)
    pop_argument();
    COUNT(1);
    GOTO(0x100F74);
  LABEL(0x100DE4)
    if (!place_is(36)) GOTO(0x100E12);
    if (!held_tested(15)) GOTO(0x100E00);
    COUNT(4);
    scene(17);
    take(15);
    give(9);
    GOTO(0x100F74);
  LABEL(0x100E00)
    if (!held_tested(9)) GOTO(0x100E0C);
    scene_alone(47);
    GOTO(0x100F74);
  LABEL(0x100E0C)
    scene_alone(16);
    GOTO(0x100F74);
  LABEL(0x100E12)
    if (!place_is(75)) GOTO(0x100E22);
    scene_alone(55);
    GOTO(0x100F74);
  LABEL(0x100E22)
    if (!place_is(38)) GOTO(0x100E4A);
    COUNT(1);
    scene(20);
    one_argument(kCharacterSlot);
    CALL_ADDR(kill_sprite_noflash_start, 0x100E38)
    pop_argument();
    one_argument(31);
    CALL_ADDR(mark_experience_start, 0x100E44)
    pop_argument();
    COUNT(1);
    GOTO(0x100F74);
  LABEL(0x100E4A)
    if (!place_is(40)) GOTO(0x100E5A);
    scene_alone(23);
    GOTO(0x100F74);
  LABEL(0x100E5A)
    if (!place_is(12)) GOTO(0x100E90);
    one_argument(6);
    CALL_ADDR(check_experience_start, 0x100E6E)
    pop_argument();
    COUNT(2);
    if (tested(cpu.d[0]) == 0) GOTO(0x100E7C);
    scene_alone(46);
    GOTO(0x100E80);
  LABEL(0x100E7C)
    COUNT(1);
    scene(14);
  LABEL(0x100E80)
    COUNT(1);
    CALL(get_water_of_life, 0x100E8A)
    COUNT(2);
    restore_life_flag.set(1);
    GOTO(0x100F74);
  LABEL(0x100E90)
    if (!place_is(63)) GOTO(0x100EB2);
    COUNT(3);
    scene(41);
    give(2);
    one_argument(kCharacterSlot);
    CALL_ADDR(kill_sprite_noflash_start, 0x100EAC)
    pop_argument();
    COUNT(1);
    GOTO(0x100F74);
  LABEL(0x100EB2)
    if (!place_is(42)) GOTO(0x100F74);
    if (!held_tested(14)) GOTO(0x100EE0);
    COUNT(5);
    give(3);
    take(14);
    take(6);
    scene(19);
    one_argument(kCharacterSlot);
    CALL_ADDR(kill_sprite_noflash_start, 0x100EDA)
    pop_argument();
    COUNT(1);
    GOTO(0x100F74);
  LABEL(0x100EE0)
    scene_alone(18);
    GOTO(0x100F74);

  LABEL(0x100EE6)
    // Slots 4 and 5 of place 45 give a heart the first time, water every time.
    if (!place_is(kWakePlace)) GOTO(0x100F4C);
    COUNT(3);
    if (cpu.d[6] == 4) GOTO(0x100F02);
    COUNT(3);
    if (cpu.d[6] != 5) GOTO(0x100F4C);
  LABEL(0x100F02)
    one_argument(159);
    CALL_ADDR(check_experience_start, 0x100F0C)
    pop_argument();
    COUNT(2);
    if (tested(cpu.d[0]) == 0) GOTO(0x100F28);
    COUNT(1);
    CALL(get_water_of_life, 0x100F1E)
    COUNT(3);
    restore_life_flag.set(1);
    scene(49);
    GOTO(0x100F74);
  LABEL(0x100F28)
    one_argument(159);
    CALL_ADDR(mark_experience_start, 0x100F32)
    pop_argument();
    COUNT(2);
    add_heart_flag.set(1);
    CALL(get_water_of_life, 0x100F40)
    COUNT(4);
    restore_life_flag.set(1);
    give(16);
    scene(30);
    GOTO(0x100F74);
  LABEL(0x100F4C)
    // Slot 2 in place 40 sends the character of slot 1 away, not itself.
    COUNT(3);
    if (cpu.d[6] != 2) GOTO(0x100F74);
    if (!place_is(40)) GOTO(0x100F74);
    COUNT(3);
    scene(24);
    give(1);
    one_argument(kCharacterSlot);
    CALL_ADDR(kill_sprite_noflash_start, 0x100F72)
    pop_argument();

  LABEL(0x100F74)
    // Whatever scene is waiting, chosen now or earlier, waits for the bomb's blast.
    COUNT(3);
    if (int32_t(current_anim.get()) == kNoScene) GOTO(0x100F86);
    COUNT(2);
    if (cause() != kBomb) GOTO(0x100F86);
    COUNT(1);
    anim_delay.set(kBombSceneDelay);
  LABEL(0x100F86)
    COUNT(3);
    movem_pop(kD6D7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(start_anim, 0x100A94, 0x100AC4, 0x100AE0, 0x100AF8, 0x100B0C, 0x100B1E, 0x100B26, 0x100B2C,
                 0x100B42, 0x100B48, 0x100B5C, 0x100B6E, 0x100B76, 0x100B84, 0x100B90, 0x100B96, 0x100BAC,
                 0x100BB2, 0x100BC8, 0x100BD4, 0x100BE0, 0x100BE6, 0x100BFA, 0x100C00, 0x100C18, 0x100C28,
                 0x100C38, 0x100C48, 0x100C58, 0x100C68, 0x100C78, 0x100C88, 0x100C9E, 0x100CA4, 0x100CBA,
                 0x100CC6, 0x100CCC, 0x100CE2, 0x100CEA, 0x100D12, 0x100D18, 0x100D28, 0x100D2E, 0x100D44,
                 0x100D4A, 0x100D54, 0x100D66, 0x100D8C, 0x100D92, 0x100D98, 0x100DB6, 0x100DC2, 0x100DC8,
                 0x100DDE, 0x100DE4, 0x100E00, 0x100E0C, 0x100E12, 0x100E22, 0x100E38, 0x100E44, 0x100E4A,
                 0x100E5A, 0x100E6E, 0x100E7C, 0x100E80, 0x100E8A, 0x100E90, 0x100EAC, 0x100EB2, 0x100EDA,
                 0x100EE0, 0x100EE6, 0x100F02, 0x100F0C, 0x100F1E, 0x100F28, 0x100F32, 0x100F40, 0x100F4C,
                 0x100F72, 0x100F74, 0x100F86);

// start_boss_first_anim(place): D0 the place. The opening scene of four boss places; in
// place 45 the lantern goes out and the display takes its unlit brightness.
ROUTINE(start_boss_first_anim, 0x100FB0, 0x101022) {
  BEGIN(start_boss_first_anim)
    COUNT(4);
    link(6, 0);
    if (slot_active.at(1).get() == 0) GOTO(0x10100C);
    COUNT(3);
    cpu.d[0] = frame_arg(0);
    if (cpu.d[0] != 28) GOTO(0x100FCC);
    scene_alone(12);
    GOTO(0x10100C);
  LABEL(0x100FCC)
    COUNT(2);
    if (cpu.d[0] != 39) GOTO(0x100FD8);
    scene_alone(21);
    GOTO(0x10100C);
  LABEL(0x100FD8)
    COUNT(2);
    if (cpu.d[0] != 74) GOTO(0x100FE4);
    scene_alone(43);
    GOTO(0x10100C);
  LABEL(0x100FE4)
    COUNT(2);
    if (cpu.d[0] != kWakePlace) GOTO(0x10100C);
    COUNT(2);
    scene(25);
    CALL_ADDR(blow_out_lantern_start, 0x100FF6)
    COUNT(1);
    CALL_ADDR(dim_lantern_start, 0x101000)
    COUNT(1);
    CALL_ADDR(lantern_brightness_start, 0x10100A)
  LABEL(0x10100C)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(start_boss_first_anim, 0x100FCC, 0x100FD8, 0x100FE4, 0x100FF6, 0x101000, 0x10100A, 0x10100C);
