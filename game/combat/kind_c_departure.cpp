// Kind C's departure, its last state: mode 1 restarts once the departure animation is over;
// mode 2 and above fly off in the facing and restart once off the screen. Only the restart
// takes an enemy out of this state.
#include "game/combat/kind_c_steps.h"

using namespace kind_c;

namespace {
// The band that counts as on the screen, both ends included, from scroll_x.
constexpr int32_t kScreenLeft = -9, kScreenRight = 87;
}  // namespace

// combat_kind_c_departure: D7 the slot, A3 definition + 108, A4 combat_state; D0/D1 a callee's
// arguments and answer.
ROUTINE(combat_kind_c_departure, 0x106BDA, 0x106D08) {
  BEGIN(combat_kind_c_departure)
    COUNT(3);
    if (word(def::departure_mode) != 1) GOTO(0x106C0A);
    COUNT(2);
    if (animation_runs()) JUMP(kEndOfSlot);
    COUNT(2);
    push_long(cpu.d[7]);
    CALL_ADDR(check_for_restart_start, 0x106BFC)
    COUNT(2);
    cpu.a[7] += 4;
    JUMP(kEndOfSlot);
  LABEL(0x106C0A)
    COUNT(2);
    if (word(def::departure_mode) < 2) JUMP(kEndOfSlot);
    COUNT(2);
    if (animation_runs()) GOTO(0x106C5A);
    COUNT(5);
    push_animation(kDeparture);
    CALL_ADDR(set_alternate_macro_start, 0x106C3A)
    COUNT(3);
    cpu.a[7] += 20;
    push_long(cpu.d[7]);
    CALL_ADDR(do_alternate_macro_start, 0x106C46)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x106C5A)
    COUNT(6);
    begin_fine_step();
    CALL_ADDR(smod32_start, 0x106C84)
    COUNT(14);
    end_fine_step();
    step_along_facing();
    cpu.d[0] = scroll_x.get();
    if (int32_t(cpu.d[0]) + kScreenLeft <= own_x() && int32_t(cpu.d[0]) + kScreenRight >= own_x())
      JUMP(kEndOfSlot);
    COUNT(2);
    push_long(cpu.d[7]);
    CALL_ADDR(check_for_restart_start, 0x106CF6)
    COUNT(2);
    cpu.a[7] += 4;
    JUMP(kEndOfSlot);
  END
}
REGISTER_ROUTINE(combat_kind_c_departure, 0x106BFC, 0x106C0A, 0x106C3A, 0x106C46, 0x106C5A, 0x106C84, 0x106CF6);
