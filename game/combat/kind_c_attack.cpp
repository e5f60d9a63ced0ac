// Kind C's attack run. An attack in place waits for its animation to end; an attack with a
// turn point charges on, alternating its two animations while the hero stays in the box and
// climbing once it has passed a hero outside it. Then back to the patrol while repeats are
// left, else away.
#include "game/combat/kind_c_steps.h"

using namespace kind_c;

namespace {
constexpr int32_t kPassed = 9;  // cells beyond the target before the enemy climbs
}  // namespace

// combat_kind_c_attack: D7 the slot, A3 definition + 108, A4 combat_state; D0/D1 a callee's
// arguments and answer.
ROUTINE(combat_kind_c_attack, 0x106844, 0x106BDA) {
  BEGIN(combat_kind_c_attack)
    COUNT(3);
    if (word(def::attack_mode) != 1) GOTO(0x106922);
    COUNT(2);
    if (animation_runs()) JUMP(kEndOfSlot);
    COUNT(2);
    if (word(def::repeats_left) <= 0) GOTO(0x1068B6);
  LABEL(0x106866)
    // Back to the patrol, one repeat fewer, re-aimed at the target. The remainder and
    // attack_power stay as they are.
    COUNT(16);
    combat_state.at(cpu.d[7]).set(2);
    definition().set(def::repeats_left, uint32_t(word(def::repeats_left) - 1));
    definition().set(def::level, target_level());
    face_target();
    push_animation(kWalk);
    CALL_ADDR(set_alternate_macro_start, 0x10689C)
    COUNT(3);
    cpu.a[7] += 20;
    push_long(cpu.d[7]);
    CALL_ADDR(do_alternate_macro_start, 0x1068A8)
    COUNT(2);
    cpu.a[7] += 4;
    JUMP(kEndOfSlot);
  LABEL(0x1068B6)
    // Away: depart with the departure animation, or back to the start.
    COUNT(2);
    if (word(def::departure_mode) <= 0) GOTO(0x106904);
    COUNT(7);
    combat_state.at(cpu.d[7]).set(4);
    push_animation(kDeparture);
    CALL_ADDR(set_alternate_macro_start, 0x1068E4)
    COUNT(3);
    cpu.a[7] += 20;
    push_long(cpu.d[7]);
    CALL_ADDR(do_alternate_macro_start, 0x1068F0)
    COUNT(2);
    cpu.a[7] += 4;
    JUMP(kEndOfSlot);
  LABEL(0x106904)
    COUNT(2);
    push_long(cpu.d[7]);
    CALL_ADDR(check_for_restart_start, 0x10690E)
    COUNT(2);
    cpu.a[7] += 4;
    JUMP(kEndOfSlot);
  LABEL(0x106922)
    COUNT(6);
    begin_fine_step();
    CALL_ADDR(smod32_start, 0x10694C)
    COUNT(8);
    end_fine_step();
    push_engage_box();
    CALL_ADDR(check_combat_box_start, 0x106972)
    COUNT(2);
    cpu.a[7] += 16;
    if (tested(cpu.d[0]) != 0) GOTO(0x106A2A);
    // The hero is out of the box: every new animation is the first, and with no repeats left
    // the run is over.
    COUNT(3);
    definition().set(def::timer, 0);
    if (word(def::repeats_left) == 0) BACK_EDGE(0x1068B6);
    // Past the target by more than its margin, the enemy climbs, never to row 0 or above.
    COUNT(4);
    if (word(def::step) >= own_y()) GOTO(0x106A2A);
    COUNT(4);
    cpu.d[0] = uint32_t(target_x());
    if (word(def::facing) == kFacingLeft && int32_t(cpu.d[0]) - kPassed > own_x()) GOTO(0x106A10);
    COUNT(4);
    if (word(def::facing) == kFacingRight && int32_t(cpu.d[0]) + kPassed < own_x()) GOTO(0x106A10);
    COUNT(1);
    GOTO(0x106A2A);
  LABEL(0x106A10)
    COUNT(6);
    move_y(-word(def::step));
  LABEL(0x106A2A)
    // The two attack animations in turn, chosen by the timer.
    COUNT(2);
    if (animation_runs()) GOTO(0x106AE0);
    COUNT(2);
    if (word(def::timer) != 0) GOTO(0x106A90);
    COUNT(5);
    push_animation(kAttack1);
    CALL_ADDR(set_alternate_macro_start, 0x106A5C)
    COUNT(3);
    cpu.a[7] += 20;
    push_long(cpu.d[7]);
    CALL_ADDR(do_alternate_macro_start, 0x106A68)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x106ABE);
  LABEL(0x106A90)
    COUNT(5);
    push_animation(kAttack2);
    CALL_ADDR(set_alternate_macro_start, 0x106AA8)
    COUNT(3);
    cpu.a[7] += 20;
    push_long(cpu.d[7]);
    CALL_ADDR(do_alternate_macro_start, 0x106AB4)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x106ABE)
    COUNT(4);
    definition().set(def::timer, word(def::timer) == 0 ? 1 : 0);
  LABEL(0x106AE0)
    COUNT(8);
    step_along_facing();
    // Past the turn point the enemy patrols again, but only while repeats are left.
    COUNT(2);
    if (word(def::repeats_left) <= 0) JUMP(kEndOfSlot);
    COUNT(4);
    if (word(def::facing) == kFacingRight && word(def::turn_point) < own_x()) BACK_EDGE(0x106866);
    COUNT(4);
    if (word(def::facing) == kFacingLeft && word(def::turn_point) > own_x()) BACK_EDGE(0x106866);
    COUNT(1);
    JUMP(kEndOfSlot);
  END
}
REGISTER_ROUTINE(combat_kind_c_attack, 0x106866, 0x10689C, 0x1068A8, 0x1068B6, 0x1068E4, 0x1068F0, 0x106904,
                 0x10690E, 0x106922, 0x10694C, 0x106972, 0x106A10, 0x106A2A, 0x106A5C, 0x106A68, 0x106A90,
                 0x106AA8, 0x106AB4, 0x106ABE, 0x106AE0);
