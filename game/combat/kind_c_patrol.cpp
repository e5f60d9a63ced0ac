// Kind C's patrol: a watcher stands and tests its engagement box; a patroller walks towards
// the hero's side, turns only when it faces away from a hero far off, and follows the hero's
// level within its box. Either one engages when the hero enters the box.
#include "game/combat/kind_c_steps.h"

using namespace kind_c;

namespace {
constexpr int32_t kBand = 48;        // cells either side of the target before a turn
constexpr int32_t kBoxDy = 7;        // where check_box places a relative box below slot_y
constexpr uint32_t kChoiceRange = 100;
constexpr uint32_t kSecondFrom = 50;  // r = seed umod 100 of 50 or more picks the second attack

// Engaged: the attack run starts harmful, with its timer cleared.
void engage() {
  combat_state.at(cpu.d[7]).set(3);
  definition().set(def::timer, 0);
  attack_power.at(cpu.d[7]).set(1);
}
bool relative_box() { return definition().get(def::engage_box_mode) != 0; }
}  // namespace

// combat_kind_c_patrol: D7 the slot, A3 definition + 108, A4 combat_state; D0/D1 a callee's
// arguments and answer.
ROUTINE(combat_kind_c_patrol, 0x1060BC, 0x106844) {
  BEGIN(combat_kind_c_patrol)
    // The bought protection sends the enemy away, or back to its start; the frame goes on.
    COUNT(2);
    if (protection_flag.get() == 0) GOTO(0x106126);
    COUNT(2);
    if (word(def::departure_mode) <= 0) GOTO(0x106114);
    COUNT(7);
    combat_state.at(cpu.d[7]).set(4);
    push_animation(kDeparture);
    CALL_ADDR(set_alternate_macro_start, 0x1060FC)
    COUNT(3);
    cpu.a[7] += 20;
    push_long(cpu.d[7]);
    CALL_ADDR(do_alternate_macro_start, 0x106108)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x106126);
  LABEL(0x106114)
    COUNT(2);
    push_long(cpu.d[7]);
    CALL_ADDR(check_for_restart_start, 0x10611E)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x106126)
    COUNT(2);
    if (word(def::movement_mode) <= 1) GOTO(0x1062A0);
    COUNT(6);
    push_engage_box();
    CALL_ADDR(check_combat_box_start, 0x106156)
    COUNT(2);
    cpu.a[7] += 16;
    if (tested(cpu.d[0]) == 0) GOTO(0x10645C);
    // A patroller engages. Without an attack mode it only departs or restarts.
    COUNT(2);
    if (word(def::attack_mode) <= 0) GOTO(0x10632A);
    COUNT(5);
    engage();
    if (word(def::attack_mode) != 1) GOTO(0x1061DC);
    COUNT(1);
    GOTO(0x106380);
  LABEL(0x1061DC)
    // A turn-point attacker takes its first step at once.
    COUNT(6);
    begin_fine_step();
    CALL_ADDR(smod32_start, 0x106206)
    COUNT(6);
    end_fine_step();
    step_along_facing();
  LABEL(0x106228)
    // The new turn point, some random distance ahead. A range of -1 would leave nothing to
    // divide by: the distance is then the minimum alone.
    COUNT(1);
    CALL_ADDR(randomize_start, 0x10622E)
    COUNT(4);
    cpu.d[1] = uint32_t(int32_t(int16_t(uint16_t(word(def::turn_range) + 1))));
    if (cpu.d[1] == 0) GOTO(0x106250);
    COUNT(1);
    cpu.d[0] = random_seed.get();
    CALL_ADDR(umod32_start, 0x106248)
    COUNT(2);
    cpu.d[0] += uint32_t(word(def::turn_distance));
    GOTO(0x106254);
  LABEL(0x106250)
    COUNT(1);
    cpu.d[0] = uint32_t(word(def::turn_distance));
  LABEL(0x106254)
    COUNT(6);
    cpu.d[1] = uint32_t(own_x());
    definition().set(def::turn_point, word(def::facing) == kFacingRight ? cpu.d[1] + cpu.d[0] : cpu.d[1] - cpu.d[0]);
  LABEL(0x10626A)
    // The second attack animation.
    COUNT(5);
    push_animation(kAttack2);
    CALL_ADDR(set_alternate_macro_start, 0x106278)
    COUNT(3);
    cpu.a[7] += 20;
    push_long(cpu.d[7]);
    CALL_ADDR(do_alternate_macro_start, 0x106284)
    COUNT(2);
    cpu.a[7] += 4;
    JUMP(kEndOfSlot);
  LABEL(0x1062A0)
    // The watcher: only mode 1 watches; without an attack mode it never tests its box.
    COUNT(2);
    if (word(def::movement_mode) != 1) JUMP(kEndOfSlot);
    COUNT(2);
    if (word(def::attack_mode) == 0) GOTO(0x10631A);
    COUNT(6);
    push_engage_box();
    CALL_ADDR(check_combat_box_start, 0x1062D2)
    COUNT(2);
    cpu.a[7] += 16;
    if (tested(cpu.d[0]) == 0) GOTO(0x10631A);
    COUNT(5);
    engage();
    if (word(def::attack_mode) == 1) GOTO(0x1063E6);
    // Any other mode, negative ones too, attacks from where it stands.
    COUNT(1);
    BACK_EDGE(0x106228);
  LABEL(0x10631A)
    // Nothing to do once the running animation is over: depart, or restart.
    COUNT(2);
    if (animation_runs()) JUMP(kEndOfSlot);
  LABEL(0x10632A)
    COUNT(2);
    if (word(def::departure_mode) <= 0) GOTO(0x106366);
    COUNT(7);
    combat_state.at(cpu.d[7]).set(4);
    push_animation(kDeparture);
    CALL_ADDR(set_alternate_macro_start, 0x106344)
    COUNT(3);
    cpu.a[7] += 20;
    push_long(cpu.d[7]);
    CALL_ADDR(do_alternate_macro_start, 0x106350)
    COUNT(2);
    cpu.a[7] += 4;
    JUMP(kEndOfSlot);
  LABEL(0x106366)
    COUNT(2);
    push_long(cpu.d[7]);
    CALL_ADDR(check_for_restart_start, 0x106370)
    COUNT(2);
    cpu.a[7] += 4;
    JUMP(kEndOfSlot);
  LABEL(0x106380)
    // The patroller's choice: the second attack for seed umod 100 of 50 or more.
    COUNT(1);
    CALL_ADDR(randomize_start, 0x106386)
    COUNT(2);
    if (word(def::attack2_macro) == 0) GOTO(0x106410);
    COUNT(2);
    cpu.d[0] = random_seed.get();
    cpu.d[1] = kChoiceRange;
    CALL_ADDR(umod32_start, 0x10639C)
    COUNT(2);
    if (cpu.d[0] < kSecondFrom) GOTO(0x106410);
    COUNT(1);
    BACK_EDGE(0x10626A);
  LABEL(0x1063E6)
    // The watcher's choice: the seed's lowest bit, so it alternates from call to call.
    COUNT(1);
    CALL_ADDR(randomize_start, 0x1063EC)
    COUNT(2);
    if (word(def::attack2_macro) == 0) GOTO(0x106410);
    COUNT(2);
    if ((random_seed.get() & 1) != 0) GOTO(0x106410);
    COUNT(1);
    BACK_EDGE(0x10626A);
  LABEL(0x106410)
    // The first attack animation.
    COUNT(5);
    push_animation(kAttack1);
    CALL_ADDR(set_alternate_macro_start, 0x10641E)
    COUNT(3);
    cpu.a[7] += 20;
    push_long(cpu.d[7]);
    CALL_ADDR(do_alternate_macro_start, 0x10642A)
    COUNT(2);
    cpu.a[7] += 4;
    JUMP(kEndOfSlot);
  LABEL(0x10645C)
    // The patrol. Far off the band, an enemy facing away from the target turns to it.
    COUNT(6);
    cpu.d[0] = uint32_t(target_x());
    cpu.d[1] = uint32_t(own_x());
    if (int32_t(cpu.d[0]) - kBand <= int32_t(cpu.d[1]) && int32_t(cpu.d[0]) + kBand >= int32_t(cpu.d[1]))
      GOTO(0x106520);
    COUNT(4);
    if (word(def::facing) == kFacingLeft && int32_t(cpu.d[0]) > int32_t(cpu.d[1])) GOTO(0x1064D0);
    COUNT(3);
    if (word(def::facing) == kFacingRight && int32_t(cpu.d[0]) < int32_t(cpu.d[1])) GOTO(0x1064D0);
    COUNT(1);
    GOTO(0x106520);
  LABEL(0x1064D0)
    COUNT(9);
    face_target();
    push_animation(kWalk);
    CALL_ADDR(set_alternate_macro_start, 0x1064FA)
    COUNT(3);
    cpu.a[7] += 20;
    push_long(cpu.d[7]);
    CALL_ADDR(do_alternate_macro_start, 0x106506)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x106520)
    COUNT(2);
    if (animation_runs()) GOTO(0x106560);
    COUNT(5);
    push_animation(kWalk);
    CALL_ADDR(set_alternate_macro_start, 0x10653E)
    COUNT(3);
    cpu.a[7] += 20;
    push_long(cpu.d[7]);
    CALL_ADDR(do_alternate_macro_start, 0x10654A)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x106560)
    COUNT(6);
    begin_fine_step();
    CALL_ADDR(smod32_start, 0x10658A)
    COUNT(6);
    end_fine_step();
    step_along_facing();
    // The level is not taken while the hero jumps, so the enemy does not follow the jump.
    COUNT(3);
    if (hero_sprite_record.at(0).get(sprite_record::jumping_up) != 0 ||
        hero_sprite_record.at(0).get(sprite_record::jumping_down) != 0)
      GOTO(0x1065F0);
    COUNT(5);
    definition().set(def::level, target_level());
  LABEL(0x1065F0)
    // Down while the level lies below the box, up while it lies above: a relative box moves
    // with the enemy, an absolute one does not.
    COUNT(3);
    if (!relative_box()) GOTO(0x106640);
    COUNT(6);
    if (word(def::level) > word(def::engage_box_bottom) + own_y() + kBoxDy) GOTO(0x1066E0);
    COUNT(6);
    if (word(def::level) < word(def::engage_box_top) + own_y() + kBoxDy) GOTO(0x106780);
    COUNT(1);
    JUMP(kEndOfSlot);
  LABEL(0x106640)
    COUNT(3);
    if (word(def::engage_box_bottom) < word(def::level)) GOTO(0x1066E0);
    COUNT(3);
    if (word(def::engage_box_top) > word(def::level)) GOTO(0x106780);
    COUNT(1);
    JUMP(kEndOfSlot);
  LABEL(0x1066E0)
    COUNT(8);
    move_y(word(def::step));
    if (word(def::movement_mode) != 3) JUMP(kEndOfSlot);
    COUNT(5);
    push_animation(kWalk);
    CALL_ADDR(set_alternate_macro_start, 0x106752)
    COUNT(3);
    cpu.a[7] += 20;
    push_long(cpu.d[7]);
    CALL_ADDR(do_alternate_macro_start, 0x10675E)
    COUNT(2);
    cpu.a[7] += 4;
    JUMP(kEndOfSlot);
  LABEL(0x106780)
    COUNT(8);
    move_y(-word(def::step));
    JUMP(kEndOfSlot);
  END
}
REGISTER_ROUTINE(combat_kind_c_patrol, 0x1060FC, 0x106108, 0x106114, 0x10611E, 0x106126, 0x106156, 0x1061DC, 0x106206,
                 0x106228, 0x10622E, 0x106248, 0x106250, 0x106254, 0x10626A, 0x106278, 0x106284, 0x1062A0, 0x1062D2,
                 0x10631A, 0x10632A, 0x106344, 0x106350, 0x106366, 0x106370, 0x106380, 0x106386, 0x10639C, 0x1063E6,
                 0x1063EC, 0x106410, 0x10641E, 0x10642A, 0x10645C, 0x1064D0, 0x1064FA, 0x106506, 0x106520, 0x10653E,
                 0x10654A, 0x106560, 0x10658A, 0x1065F0, 0x106640, 0x1066E0, 0x106752, 0x10675E, 0x106780);
