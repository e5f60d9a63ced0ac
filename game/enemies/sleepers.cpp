// Sleepers: each frame, before the enemies move, a sleeping slot's wake test falls due by its
// timer, by the hero entering its wake box, or by the box and then the timer; the test itself
// wakes the enemy by its definition's chance or winds the timer up again.
#include "game/common/steps.h"
#include "game/enemies/setup_steps.h"
#include "game/game_routines.h"
#include "runtime/core/ops.h"

namespace {
namespace spr = sprite_record;
namespace def = enemy_definition;

constexpr uint32_t kFirstEnemy = 1;
using enemy_setup::kSlots;
constexpr uint32_t kTimed = 0, kBox = 1;

// A restarted enemy sleeps by the definition's second set of parameters.
bool second_set(Record sprite) { return sprite.get(spr::restarted) != 0; }
uint32_t sleep_mode(Record sprite, Record d) {
  return second_set(sprite) ? d.get(def::restart_sleep_mode) : d.get(def::sleep_mode);
}
uint32_t sleep_reload(Record sprite, Record d) {
  return second_set(sprite) ? d.get(def::restart_sleep_timer) : d.get(def::sleep_timer);
}

// Pushes check_combat_box's arguments for the slot's wake box; returns the bytes pushed.
uint32_t push_wake_box(uint32_t slot, Record sprite, Record d) {
  const bool second = second_set(sprite);
  return push_args({d.address + (second ? def::restart_wake_box : def::wake_box),
                    second ? d.get(def::restart_wake_box_kind) : d.get(def::wake_box_kind), slot, 0});
}
}  // namespace

// check_sleepers(): D7 the slot, A3 its sprite_record, A4 its enemy_definition.
ROUTINE(check_sleepers, 0x10F0A2, 0x10F3EC) {
  BEGIN(check_sleepers)
    COUNT(3);
    movem_push(kD7A3A4);
    cpu.d[7] = kFirstEnemy;
  LABEL(0x10F0AC)
    COUNT(2);
    if (int32_t(cpu.d[7]) >= int32_t(kSlots)) GOTO(0x10F3DC);
    COUNT(8);
    cpu.a[3] = sprite_records.at(cpu.d[7]).get();
    cpu.a[4] = enemy_setup::definition_of(cpu.d[7]).address;
    // The latch clears only once the hero is out of the box, awake or not.
    if (slot_sleeping.at(cpu.d[7]).get() == 0 && slot_active.at(cpu.d[7]).get() == 0) GOTO(0x10F120);
    COUNT(2);
    if (Record{cpu.a[3]}.get(spr::box_latch) == 0) GOTO(0x10F120);
    COUNT(6);
    push_wake_box(cpu.d[7], Record{cpu.a[3]}, Record{cpu.a[4]});
    CALL_ADDR(check_combat_box_start, 0x10F10E)
    COUNT(3);
    cpu.a[7] += 16;
    if (tested(cpu.d[0]) != 0) GOTO(0x10F3D0);
    COUNT(1);
    Record{cpu.a[3]}.set(spr::box_latch, 0);
  LABEL(0x10F120)
    COUNT(2);
    if (slot_sleeping.at(cpu.d[7]).get() == 0) GOTO(0x10F3D0);
    COUNT(4);
    cpu.d[0] = sleep_mode(Record{cpu.a[3]}, Record{cpu.a[4]});
    if (cpu.d[0] == kTimed) GOTO(0x10F170);
    COUNT(1);
    if (cpu.d[0] == kBox) GOTO(0x10F1C0);
    GOTO(0x10F230);
  LABEL(0x10F170)
    COUNT(3);
    Record{cpu.a[3]}.set(spr::sleep_timer, Record{cpu.a[3]}.get(spr::sleep_timer) - 1);
    if (Record{cpu.a[3]}.get(spr::sleep_timer) != 0) GOTO(0x10F3D0);
    COUNT(3);
    push_args({cpu.d[7], cpu.a[4]});
    CALL(wake_on_chance, 0x10F1A0)
    COUNT(1);
    cpu.a[7] += 8;
    GOTO(0x10F3D0);
  LABEL(0x10F1C0)
    COUNT(6);
    push_wake_box(cpu.d[7], Record{cpu.a[3]}, Record{cpu.a[4]});
    CALL_ADDR(check_combat_box_start, 0x10F1E0)
    COUNT(3);
    cpu.a[7] += 16;
    if (tested(cpu.d[0]) == 0) GOTO(0x10F3D0);
    COUNT(3);
    push_args({cpu.d[7], cpu.a[4]});
    CALL(wake_on_chance, 0x10F204)
    COUNT(2);
    cpu.a[7] += 8;
    Record{cpu.a[3]}.set(spr::box_latch, 1);
    GOTO(0x10F3D0);
  LABEL(0x10F230)
    // Box then timed: the first entry starts the timer, and leaving the box does not stop it.
    COUNT(2);
    if (Record{cpu.a[3]}.get(spr::box_triggered) != 0) GOTO(0x10F290);
    COUNT(6);
    push_wake_box(cpu.d[7], Record{cpu.a[3]}, Record{cpu.a[4]});
    CALL_ADDR(check_combat_box_start, 0x10F250)
    COUNT(3);
    cpu.a[7] += 16;
    if (tested(cpu.d[0]) == 0) GOTO(0x10F3D0);
    COUNT(1);
    Record{cpu.a[3]}.set(spr::box_triggered, 1);
    GOTO(0x10F3D0);
  LABEL(0x10F290)
    COUNT(2);
    if (Record{cpu.a[3]}.get(spr::sleep_timer) == 0) GOTO(0x10F2A4);
    COUNT(1);
    Record{cpu.a[3]}.set(spr::sleep_timer, Record{cpu.a[3]}.get(spr::sleep_timer) - 1);
  LABEL(0x10F2A4)
    COUNT(2);
    if (Record{cpu.a[3]}.get(spr::sleep_timer) != 0) GOTO(0x10F3D0);
    COUNT(3);
    push_args({cpu.d[7], cpu.a[4]});
    CALL(wake_on_chance, 0x10F2C0)
    COUNT(3);
    cpu.a[7] += 8;
    Record{cpu.a[3]}.set(spr::box_triggered, 0);
    Record{cpu.a[3]}.set(spr::box_latch, 1);
  LABEL(0x10F3D0)
    COUNT(2);
    cpu.d[7] += 1;
    BACK_EDGE(0x10F0AC);
  LABEL(0x10F3DC)
    COUNT(2);
    movem_pop(kD7A3A4);
    RTS();
  END
}
REGISTER_ROUTINE(check_sleepers, 0x10F0AC, 0x10F10E, 0x10F120, 0x10F170, 0x10F1A0, 0x10F1C0, 0x10F1E0, 0x10F204,
                 0x10F230, 0x10F250, 0x10F290, 0x10F2A4, 0x10F2C0, 0x10F3D0, 0x10F3DC);

// wake_on_chance(slot, definition): D0 the random number then the remainder, D1 the chance
// then 100 / chance, A0 the sprite_record, A1 the definition.
ROUTINE(wake_on_chance, 0x10F3EC, 0x10F4BA) {
  BEGIN(wake_on_chance)
    COUNT(8);
    link(6, 0);
    cpu.a[0] = sprite_records.at(frame_arg(0)).get();
    cpu.a[1] = frame_arg(1);
    cpu.d[1] = second_set(Record{cpu.a[0]}) ? Record{cpu.a[1]}.get(def::restart_wake_chance)
                                             : Record{cpu.a[1]}.get(def::wake_chance);
    if (cpu.d[1] == 0) GOTO(0x10F4A0);
    COUNT(1);
    CALL_ADDR(randomize_start, 0x10F42E)
    COUNT(8);
    cpu.a[0] = sprite_records.at(frame_arg(0)).get();
    cpu.a[1] = frame_arg(1);
    cpu.d[1] = 100;
    op_divs_w(1, second_set(Record{cpu.a[0]}) ? Record{cpu.a[1]}.get(def::restart_wake_chance)
                                              : Record{cpu.a[1]}.get(def::wake_chance),
              0x10F450);
    cpu.d[1] = uint32_t(int32_t(int16_t(cpu.d[1])));
    // A chance above 100 leaves no quotient to divide by: it wakes as surely as 10 does.
    if (cpu.d[1] == 0) GOTO(0x10F474);
    CALL_ADDR(smod32_start, 0x10F466)
    COUNT(2);
    if (int32_t(cpu.d[0]) >= 10) GOTO(0x10F4A0);
  LABEL(0x10F474)
    COUNT(4);
    slot_sleeping.at(frame_arg(0)).set(0);
    slot_active.at(frame_arg(0)).set(1);
    GOTO(0x10F4B6);
  LABEL(0x10F4A0)
    COUNT(6);
    cpu.a[0] = sprite_records.at(frame_arg(0)).get();
    Record{cpu.a[0]}.set(spr::sleep_timer, sleep_reload(Record{cpu.a[0]}, Record{frame_arg(1)}));
  LABEL(0x10F4B6)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(wake_on_chance, 0x10F42E, 0x10F466, 0x10F474, 0x10F4A0, 0x10F4B6);
