// The head of kind C, run for every live kind-C enemy in every frame: the kill test, the
// freeze that the ruby-powered thrust brings, the bread taking the hero's place for the rest
// of the slot, and the dispatch on the combat state. Idle and alert are handled here, and the
// alert's end starts the patrol; the later states are sections of their own. A section of
// check_enemy_combat: it keeps the frame's D7, A3 and A4, and every path ends at the frame's
// end of slot, which puts the hero's position and the protection byte back.
#include "game/combat/enemy_combat_frame.h"
#include "game/combat/kind_c_steps.h"
#include "game/common/steps.h"
#include "game/game_routines.h"

using namespace kind_c;

namespace {
// The state switch: base + the module table's signed word, states 0-4.
constexpr uint32_t kStateBase = 0x105F9A, kStateTable = 0x105F9C;
constexpr uint32_t kLastState = 4;
constexpr uint32_t kIdle = 0x105FA6, kAlert = 0x105FB4;
// The bread stands where the hero's reference point would, less these.
constexpr int32_t kBreadDx = 5, kBreadDy = -3;

using enemy_combat::box_address;
using enemy_combat::box_mode;
using enemy_combat::hero_in_the_air;
uint32_t state() { return enemy_combat::slot_state(); }
}  // namespace

// combat_kind_c: D7 the slot, A3 the definition + 108, A4 combat_state; D0 the damage, the
// state, the switch target, the answers; A0 the sprite_record.
ROUTINE(combat_kind_c, 0x105F02, 0x1060BC) {
  BEGIN(combat_kind_c)
    COUNT(5);
    cpu.d[0] = damage_counters.at(cpu.d[7]).get();
    if (int32_t(cpu.d[0]) <= definition().get(def::hit_points)) GOTO(0x105F24);
    COUNT(2);
    push_long(cpu.d[7]);
    CALL_ADDR(kill_sprite_start, 0x105F1C)
    COUNT(2);
    cpu.a[7] += 4;
    JUMP(enemy_combat::kEndOfSlot);
  LABEL(0x105F24)
    // Frozen: harmless, and everything else as it was.
    COUNT(2);
    if (enemy_freeze_timer.get() == 0) GOTO(0x105F38);
    COUNT(2);
    attack_power.at(cpu.d[7]).set(0);
    JUMP(enemy_combat::kEndOfSlot);
  LABEL(0x105F38)
    // Bread on the playfield is followed in the hero's place, protection or not.
    COUNT(2);
    if (bread_timer.get() == 0) GOTO(0x105F7A);
    COUNT(9);
    protection_flag.set(0);
    slot_x.at(0).set(uint32_t(bread_x.get()) - (scroll_x.get() + kBreadDx));
    slot_y.at(0).set(uint32_t(bread_y.get()) - (scroll_y.get() + kBreadDy));
    if (definition().get(def::engage_box_mode) == 0) GOTO(0x105F7A);
    COUNT(3);
    {
      const Record box{definition().address + def::engage_box};
      slot_y.at(0).set(uint32_t(slot_y.at(0).get() + box.get(box_record::top) - int32_t(kReferenceDy)));
    }
  LABEL(0x105F7A)
    COUNT(6);
    cpu.d[0] = state();
    if (cpu.d[0] > kLastState) JUMP(enemy_combat::kEndOfSlot);
    // A word that names neither case here goes on as a jump: the later states' sections.
    COUNT(4);
    cpu.d[0] = kStateBase + sext16(read16(kStateTable + 2 * cpu.d[0]));
    if (cpu.d[0] == kIdle) GOTO(0x105FA6);
    if (cpu.d[0] == kAlert) GOTO(0x105FB4);
    JUMP(cpu.d[0]);
  LABEL(0x105FA6)
    COUNT(3);
    combat_state.at(cpu.d[7]).set(1);
    definition().set(def::timer, uint32_t(definition().get(def::alert_delay)));
    JUMP(enemy_combat::kEndOfSlot);
  LABEL(0x105FB4)
    // The alert box uses the alternate-macro byte as its facing, so it is never mirrored.
    COUNT(2);
    if (definition().get(def::alert_box_use) <= 0) GOTO(0x105FF0);
    COUNT(7);
    cpu.a[0] = sprite().address;
    push_args({box_address(), box_mode(), cpu.d[7],
               Record{cpu.a[0]}.get(sprite_record::alternate_active)});
    CALL_ADDR(check_combat_box_start, 0x105FDC)
    COUNT(3);
    cpu.a[7] += 16;
    if (tested(cpu.d[0]) != 0 || bread_timer.get() != 0) GOTO(0x105FF0);
    // Out of the box the delay starts again, but holds while the hero is in the air.
    COUNT(3);
    if (!hero_in_the_air()) definition().set(def::timer, uint32_t(definition().get(def::alert_delay)));
    GOTO(0x106010);
  LABEL(0x105FF0)
    COUNT(4);
    if (definition().get(def::timer) > 0) definition().set(def::timer, uint32_t(definition().get(def::timer) - 1));
    COUNT(2);
    if (definition().get(def::timer) == 0) combat_state.at(cpu.d[7]).set(2);
  LABEL(0x106010)
    COUNT(2);
    if (state() != 2) JUMP(enemy_combat::kEndOfSlot);
    // The patrol starts at the hero's level, facing the hero (an equal x counts as right).
    COUNT(20);
    definition().set(def::level, target_level());
    face_target();
    definition().set(def::repeats_left, uint32_t(definition().get(def::patrol_repeats)));
    definition().set(def::remainder, 0);
    push_animation(kWalk);
    CALL_ADDR(set_alternate_macro_start, 0x10607C)
    COUNT(3);
    cpu.a[7] += 20;
    push_long(cpu.d[7]);
    CALL_ADDR(do_alternate_macro_start, 0x106086)
    COUNT(3);
    cpu.a[7] += 4;
    if (definition().get(def::attack_mode) == 0) attack_power.at(cpu.d[7]).set(1);
    JUMP(enemy_combat::kEndOfSlot);
  END
}
REGISTER_ROUTINE(combat_kind_c, 0x105F1C, 0x105F24, 0x105F38, 0x105F7A, 0x105FA6, 0x105FB4, 0x105FDC, 0x105FF0,
                 0x106010, 0x10607C, 0x106086);
