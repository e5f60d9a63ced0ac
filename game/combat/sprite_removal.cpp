// A slot's part in combat begins and ends here: taken out of play with or without the
// removal flash, brought back while its restart count lasts, and every slot's combat state
// cleared when play on a playfield begins.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint32_t kSlots = 21;  // 0 the hero, 1-20 the enemies
}  // namespace

// check_for_restart(slot): D0 the slot, D1 the restart count, A0 the sprite_record.
ROUTINE(check_for_restart, 0x104F4E, 0x104FDE) {
  BEGIN(check_for_restart)
    COUNT(8);
    link(6, 0);
    cpu.d[0] = frame_arg(0);
    cpu.a[0] = sprite_records.at(cpu.d[0]).get();
    cpu.d[1] = Record{cpu.a[0]}.get(sprite_record::restart_count);
    if (cpu.d[1] != 1) GOTO(0x104F7E);
    // The last appearance is over: the slot stays out, its state as it was.
    COUNT(4);
    Record{cpu.a[0]}.set(sprite_record::restart_count, 0);
    slot_active.at(cpu.d[0]).set(0);
    GOTO(0x104FD8);
  LABEL(0x104F7E)
    // 0 restarts without end; a larger count is one appearance fewer.
    COUNT(3);
    if (cpu.d[1] != 0) Record{cpu.a[0]}.set(sprite_record::restart_count, cpu.d[1] - 1);
    COUNT(5);
    combat_state.at(cpu.d[0]).set(0);
    push_long(cpu.d[0]);
    CALL_ADDR(reinit_sprite_start, 0x104FD4)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x104FD8)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(check_for_restart, 0x104F7E, 0x104FD4, 0x104FD8);

// init_combat(): D0 the slot.
ROUTINE(init_combat, 0x10506C, 0x1050E0) {
  BEGIN(init_combat)
    COUNT(1);
    cpu.d[0] = 1;
  LABEL(0x10506E)
    COUNT(8);
    combat_state.at(cpu.d[0]).set(0);
    removed_flash.at(cpu.d[0]).set(0);
    damage_counters.at(cpu.d[0]).set(0);
    attack_power.at(cpu.d[0]).set(0);
    knockback_count.at(cpu.d[0]).set(0);
    cpu.d[0] += 1;
    if (int32_t(cpu.d[0]) < int32_t(kSlots)) BACK_EDGE(0x10506E);
    // The hero keeps the damage taken on the playfields before.
    COUNT(6);
    combat_state.at(0).set(0);
    removed_flash.at(0).set(0);
    attack_power.at(0).set(0);
    knockback_count.at(0).set(0);
    enemy_freeze_timer.set(0);
    CALL_ADDR(init_enemy_projectiles_start, 0x1050C8)
    COUNT(1);
    RTS();
  END
}
REGISTER_ROUTINE(init_combat, 0x10506E, 0x1050C8);

// kill_sprite(slot): D0 the slot.
ROUTINE(kill_sprite, 0x1050E0, 0x105122) {
  BEGIN(kill_sprite)
    COUNT(7);
    link(6, 0);
    cpu.d[0] = frame_arg(0);
    slot_active.at(cpu.d[0]).set(0);
    removed_flash.at(cpu.d[0]).set(1);
    if (cpu.d[0] != 0) GOTO(0x10511C);
    COUNT(1);
    hero_killed.set(1);
  LABEL(0x10511C)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(kill_sprite, 0x10511C);

// kill_sprite_noflash(slot): D0 the slot.
ROUTINE(kill_sprite_noflash, 0x105122, 0x105162) {
  BEGIN(kill_sprite_noflash)
    COUNT(7);
    link(6, 0);
    cpu.d[0] = frame_arg(0);
    slot_active.at(cpu.d[0]).set(0);
    removed_noflash.at(cpu.d[0]).set(1);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(kill_sprite_noflash);
