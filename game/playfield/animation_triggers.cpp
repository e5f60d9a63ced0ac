// What removed enemies set off: the item an enemy leaves, the experience flag its removal
// earns, and for a removal with the flash the scene animation that start_anim picks, with a
// cut-scene and its rewards when that queues one.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint32_t kFirstSlot = 1, kLastSlot = 20;
constexpr uint32_t kPlayfieldKind = 99;  // what the playfield passes start_anim
constexpr int32_t kMusicDeaths = 2;      // from this many deaths on the music stays off
uint32_t deaths() { return movem_arg(0, kD7A3); }
}  // namespace

// check_for_animations(deaths): D7 the slot, A3 its enemy definition.
ROUTINE(check_for_animations, 0x10C02A, 0x10C13E) {
  BEGIN(check_for_animations)
    COUNT(2);
    movem_push(kD7A3);
    cpu.d[7] = kFirstSlot;
  LABEL(0x10C032)
    COUNT(6);
    if (removed_flash.at(cpu.d[7]).get() == 0 && removed_noflash.at(cpu.d[7]).get() == 0) GOTO(0x10C106);
    COUNT(6);
    cpu.a[3] = enemy_definition_base.get() + (cpu.d[7] - 1) * enemy_definition::size;
    if (Record{cpu.a[3]}.get(enemy_definition::drop_kind) == 0) GOTO(0x10C07E);
    COUNT(6);
    push_args({Record{cpu.a[3]}.get(enemy_definition::drop_kind), slot_x.at(cpu.d[7]).get(),
               slot_y.at(cpu.d[7]).get()});
    CALL_ADDR(leave_item_start, 0x10C07A)
    COUNT(1);
    cpu.a[7] += 12;
  LABEL(0x10C07E)
    COUNT(4);
    {
      const uint32_t gate = Record{cpu.a[3]}.get(enemy_definition::gate_kind);
      if (gate != 1 && gate != 2) GOTO(0x10C09E);
    }
    COUNT(3);
    push_long(Record{cpu.a[3]}.get(enemy_definition::experience_flag));
    CALL_ADDR(mark_experience_start, 0x10C09A)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x10C09E)
    // Only a removal with the flash sets off a scene.
    COUNT(3);
    if (removed_noflash.at(cpu.d[7]).get() != 0) GOTO(0x10C106);
    COUNT(4);
    push_args({place_number.get(), cpu.d[7], kPlayfieldKind});
    CALL_ADDR(start_anim_start, 0x10C0BA)
    COUNT(3);
    cpu.a[7] += 12;
    if (int32_t(current_anim.get()) < 0) GOTO(0x10C106);
    COUNT(1);
    CALL_ADDR(stop_music_start, 0x10C0CA)
    COUNT(2);
    push_long(current_anim.get());
    CALL_ADDR(play_animation_start, 0x10C0D2)
    COUNT(4);
    cpu.a[7] += 4;
    current_anim.set(0xFFFFFFFFu);
    if (int32_t(deaths()) >= kMusicDeaths) GOTO(0x10C0EE);
    COUNT(2);
    push_long(current_music.get());
    CALL_ADDR(start_music_start, 0x10C0EA)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x10C0EE)
    COUNT(2);
    if (add_heart_flag.get() == 0) GOTO(0x10C0FA);
    COUNT(1);
    life_hearts.set(life_hearts.get() + 1);
  LABEL(0x10C0FA)
    COUNT(3);
    add_heart_flag.set(0);
    restore_life_flag.set(0);
    wake_slots_flag.set(0);
  LABEL(0x10C106)
    COUNT(3);
    cpu.d[7] += 1;
    if (int32_t(cpu.d[7]) <= int32_t(kLastSlot)) BACK_EDGE(0x10C032);
    COUNT(2);
    movem_pop(kD7A3);
    RTS();
  END
}
REGISTER_ROUTINE(check_for_animations, 0x10C032, 0x10C07A, 0x10C07E, 0x10C09A, 0x10C09E, 0x10C0BA, 0x10C0CA, 0x10C0D2, 0x10C0EA, 0x10C0EE, 0x10C0FA, 0x10C106);
