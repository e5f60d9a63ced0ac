// The enemies of a playfield made from the area's 20 definitions: whether each exists, the
// fields every enemy shares, asleep or awake, its sprite set and image tables, then the set-up
// of its type. reinit_sprite puts one slot back to its start for a restart.
#include "game/common/steps.h"
#include "game/enemies/setup_steps.h"
#include "game/game_routines.h"

namespace {
using namespace enemy_setup;
namespace def = enemy_definition;
namespace spr = sprite_record;

constexpr uint32_t kFirstEnemy = 1;
constexpr uint32_t kImages = loaded_block::entries;

constexpr uint32_t kHelpPlace = 17, kHelpHiddenSlots[] = {5, 10}, kHelpMarkedSlot = 8;
constexpr uint32_t kWakePlace = 45, kWakeFlags[] = {16, 17, 15}, kWokenSlots[] = {4, 5};

// main_init's computed jump: a signed word per type 1-8 in the module's code.
constexpr uint32_t kTypeBase = 0x1119EC;
constexpr uint32_t kTypeTable = 0x1119EE;
constexpr uint32_t kLastTypeIndex = 7;

// The sleep modes of a definition.
constexpr uint32_t kTimed = 0, kBox = 1, kBoxThenTimed = 2;

}  // namespace

// init_enemies(): D7 the slot, D6 the set entry then the image, A3 the definition, A4 the set's
// block.
ROUTINE(init_enemies, 0x111478, 0x11180A) {
  BEGIN(init_enemies)
    COUNT(4);
    movem_push(kD6D7A3A4);
    cpu.a[3] = enemy_definition_base.get();
    cpu.d[7] = kFirstEnemy;
  LABEL(0x111484)
    COUNT(2);
    if (int32_t(cpu.d[7]) >= int32_t(kSlots)) GOTO(0x1116F8);
    COUNT(2);
    if (definition_at(cpu.a[3]).get(def::presence) == 0) GOTO(0x1116E6);
    COUNT(4);
    if (!gated(definition_at(cpu.a[3]))) GOTO(0x1114C0);
    COUNT(3);
    push_long(definition_at(cpu.a[3]).get(def::experience_flag));
    CALL_ADDR(check_experience_start, 0x1114A6)
    // The flag answers its bit's value: only zero or not counts.
    COUNT(3);
    cpu.a[7] += 4;
    if (cpu.d[0] == 0) GOTO(0x1114C0);
    COUNT(3);
    slot_drawn.at(cpu.d[7]).set(0);
    slot_active.at(cpu.d[7]).set(0);
    GOTO(0x1116E6);
  LABEL(0x1114C0)
    // The fields every enemy shares.
    COUNT(16);
    {
      const Record d = definition_at(cpu.a[3]);
      const Record s = sprite_of(cpu.d[7]);
      s.set(spr::move_type, d.get(def::type));
      s.set(spr::set_key, uint32_t(d.get(def::set_key)));
      s.set(spr::draw_layer, d.get(def::layer));
      s.set(spr::delay, clamped_unsigned(d.get(def::delay)));
      s.set(spr::alternate_delay, 1);
      s.set(spr::sleep_timer, 0);
      s.set(spr::box_triggered, 0);
      s.set(spr::restart_count, d.get(def::restarts));
      s.set(spr::restarted, 0);
      s.set(spr::box_latch, 0);
      // Asleep or awake; a sleeper keeps the 0 in slot_active that init_sprites left.
      const uint32_t mode = d.get(def::sleep_mode);
      if ((mode == kTimed && d.get(def::sleep_timer) != 0) || mode == kBoxThenTimed) {
        COUNT(6);
        s.set(spr::sleep_timer, d.get(def::sleep_timer));
        slot_sleeping.at(cpu.d[7]).set(1);
      } else if (mode == kBox) {
        COUNT(5);
        slot_sleeping.at(cpu.d[7]).set(1);
      } else {
        COUNT(6);
        slot_active.at(cpu.d[7]).set(1);
        slot_drawn.at(cpu.d[7]).set(0);
      }
    }
    COUNT(1);
    cpu.d[6] = 0;
  LABEL(0x11157C)
    // The first of the four sprite sets whose key is the definition's.
    COUNT(3);
    if (int32_t(cpu.d[6]) >= int32_t(kSets)) GOTO(0x1115B0);
    COUNT(5);
    if (image_set_index.at(cpu.d[6]).get(image_set_entry::set_number) ==
        uint32_t(definition_at(cpu.a[3]).get(def::set_key)))
      GOTO(0x1115BE);
    COUNT(1);
    cpu.d[6] += 1;
    BACK_EDGE(0x11157C);
  LABEL(0x1115B0)
    // No set holds the key: the slot would draw through wild pointers and index the combat
    // tables by a set number past 4, so it stays out of play instead.
    COUNT(4);
    take_out_of_play(cpu.d[7]);
    GOTO(0x1116E6);
  LABEL(0x1115BE)
    COUNT(5);
    slot_set_number.at(cpu.d[7]).set(cpu.d[6] + 1);
    cpu.a[4] = image_set_index.at(cpu.d[6]).get(image_set_entry::block);
    cpu.d[6] = 0;
  LABEL(0x1115D2)
    COUNT(2);
    if (int32_t(cpu.d[6]) >= int32_t(kImages)) GOTO(0x111656);
    COUNT(14);
    {
      const Record block{cpu.a[4]};
      write32(image_entry(cpu.d[7], cpu.d[6]),
              cpu.a[4] + loaded_block::data + block.get(loaded_block::entry_offset(cpu.d[6])));
      const uint32_t clear = block.get(loaded_block::clear_word(cpu.d[6]));
      const uint32_t entry = cpu.d[7] * kImages + cpu.d[6];
      write8(enemy_list_area.get() + entry, clear >> 8);
      write8(enemy_list_area2.get() + entry, clear & 0xFF);
    }
    cpu.d[6] += 1;
    BACK_EDGE(0x1115D2);
  LABEL(0x111656)
    COUNT(3);
    push_args({cpu.d[7], cpu.a[3]});
    CALL(main_init, 0x111668)
    // Where the image shows first, so the playfield loop can clear it there.
    COUNT(12);
    cpu.a[7] += 8;
    slot_previous_image.at(cpu.d[7]).set(slot_image_index.at(cpu.d[7]).get());
    slot_previous_x.at(cpu.d[7]).set(slot_x.at(cpu.d[7]).get() - scroll_x.get());
    slot_previous_y.at(cpu.d[7]).set(slot_y.at(cpu.d[7]).get() - scroll_y.get());
  LABEL(0x1116E6)
    // The next record, whatever became of this slot.
    COUNT(3);
    cpu.a[3] += def::size;
    cpu.d[7] += 1;
    BACK_EDGE(0x111484);
  LABEL(0x1116F8)
    COUNT(4);
    if (help_active.get() == 0 || place_number.get() != kHelpPlace) GOTO(0x111762);
    COUNT(13);
    for (uint32_t slot : kHelpHiddenSlots) {
      slot_drawn.at(slot).set(0);
      slot_sleeping.at(slot).set(0);
      slot_active.at(slot).set(0);
    }
    write8(enemy_definition_base.get() + (kHelpMarkedSlot - 1) * def::size + def::combat_kind.offset, 1);
  LABEL(0x111762)
    COUNT(3);
    if (place_number.get() != kWakePlace) GOTO(0x1117FC);
    COUNT(2);
    push_long(kWakeFlags[0]);
    CALL_ADDR(check_experience_start, 0x111776)
    COUNT(3);
    cpu.a[7] += 4;
    if (cpu.d[0] == 0) GOTO(0x1117FC);
    COUNT(2);
    push_long(kWakeFlags[1]);
    CALL_ADDR(check_experience_start, 0x11178C)
    COUNT(3);
    cpu.a[7] += 4;
    if (cpu.d[0] == 0) GOTO(0x1117FC);
    COUNT(2);
    push_long(kWakeFlags[2]);
    CALL_ADDR(check_experience_start, 0x1117A2)
    COUNT(3);
    cpu.a[7] += 4;
    if (cpu.d[0] == 0) GOTO(0x1117FC);
    // Slots 4 and 5 in D7, each only if the loop wrote its records: not for no enemy, nor for
    // a gated one whose flag is marked (asked again as the loop asked it; no removal can have
    // marked it yet), nor for a key no sprite set holds.
    COUNT(1);
    cpu.d[7] = kWokenSlots[0];
  LABEL(0x1117AA)
    COUNT(2);
    if (cpu.d[7] > kWokenSlots[1]) GOTO(0x1117FC);
    COUNT(4);
    if (definition_of(cpu.d[7]).get(def::presence) == 0 || !gated(definition_of(cpu.d[7]))) GOTO(0x1117CA);
    COUNT(2);
    push_long(definition_of(cpu.d[7]).get(def::experience_flag));
    CALL_ADDR(check_experience_start, 0x1117C0)
    COUNT(3);
    cpu.a[7] += 4;
    if (cpu.d[0] != 0) GOTO(0x1117E0);
  LABEL(0x1117CA)
    COUNT(14);
    wake_slot(cpu.d[7]);
  LABEL(0x1117E0)
    COUNT(1);
    cpu.d[7] += 1;
    BACK_EDGE(0x1117AA);
  LABEL(0x1117FC)
    COUNT(2);
    movem_pop(kD6D7A3A4);
    RTS();
  END
}
REGISTER_ROUTINE(init_enemies, 0x111484, 0x1114A6, 0x1114C0, 0x11157C, 0x1115B0, 0x1115BE, 0x1115D2, 0x111656,
                 0x111668, 0x1116E6, 0x1116F8, 0x111762, 0x111776, 0x11178C, 0x1117A2, 0x1117AA, 0x1117C0, 0x1117CA,
                 0x1117E0, 0x1117FC);

// reinit_sprite(slot): D7 the slot, A3 the definition, D0 and D1 the product's operands.
ROUTINE(reinit_sprite, 0x11180A, 0x11193E) {
  BEGIN(reinit_sprite)
    COUNT(6);
    link(6, 0);
    movem_push(kD7A3);
    cpu.d[7] = frame_arg(0);
    cpu.d[0] = cpu.d[7] - 1;
    cpu.d[1] = def::size;
    CALL_ADDR(mul32_start, 0x11181C)
    // Only what a restart changes; set key, layer, delay, restart count, images and the
    // previous drawing stay from the first set-up.
    COUNT(14);
    cpu.a[3] = enemy_definition_base.get() + cpu.d[0];
    {
      const Record d = definition_at(cpu.a[3]);
      const Record s = sprite_of(cpu.d[7]);
      s.set(spr::restarted, 1);
      s.set(spr::sleep_timer, 0);
      s.set(spr::box_triggered, 0);
      const uint32_t mode = d.get(def::restart_sleep_mode);
      if (mode == kTimed && d.get(def::restart_sleep_timer) != 0) {
        COUNT(8);
        s.set(spr::sleep_timer, d.get(def::restart_sleep_timer));
        slot_sleeping.at(cpu.d[7]).set(1);
        slot_active.at(cpu.d[7]).set(0);
        s.set(spr::box_latch, 0);
      } else if (mode == kBox) {
        COUNT(6);
        slot_sleeping.at(cpu.d[7]).set(1);
        slot_active.at(cpu.d[7]).set(0);
      } else if (mode == kBoxThenTimed) {
        COUNT(8);
        s.set(spr::sleep_timer, d.get(def::restart_sleep_timer));
        slot_sleeping.at(cpu.d[7]).set(1);
        slot_active.at(cpu.d[7]).set(0);
      } else {
        // Awake; slot_sleeping stays as it was.
        COUNT(4);
        slot_active.at(cpu.d[7]).set(1);
      }
    }
    COUNT(3);
    push_args({cpu.d[7], cpu.a[3]});
    CALL(main_init, 0x11192E)
    COUNT(4);
    cpu.a[7] += 8;
    movem_pop(kD7A3);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(reinit_sprite, 0x11181C, 0x11192E);

// main_init(slot, definition): D7 the slot, A3 the definition, D0 the type's table index then
// the jump target.
ROUTINE(main_init, 0x11193E, 0x111A66) {
  BEGIN(main_init)
    COUNT(20);
    link(6, 0);
    movem_push(kD7A3);
    cpu.d[7] = frame_arg(0);
    cpu.a[3] = frame_arg(1);
    {
      // The slot tables take the slot's low word.
      const uint32_t slot = cpu.d[7] & 0xFFFF;
      const Record d = definition_at(cpu.a[3]);
      const Record s = sprite_of(slot);
      const Record pos = position_of(slot);
      damage_counters.at(slot).set(0);
      pos.set(position_record::x, uint32_t(d.get(def::start_x)));
      pos.set(position_record::y, uint32_t(d.get(def::start_y)));
      s.set(spr::delay_count, s.get(spr::delay));
      s.set(spr::alternate_active, 0);
      slot_frame_counter.at(slot).set(0);
      s.set(spr::image_changed, 1);
    }
    // Type 0 and 129-255 give a negative index, 9-128 one past the table: no type routine.
    COUNT(4);
    cpu.d[0] = (definition_at(cpu.a[3]).get(def::type) - 1) & 0xFF;
    if (cpu.d[0] > kLastTypeIndex) GOTO(0x111A50);
    COUNT(4);
    cpu.d[0] = kTypeBase + uint32_t(int16_t(read16(kTypeTable + 2 * cpu.d[0])));
    if (cpu.d[0] == 0x1119FE) GOTO(0x1119FE);
    if (cpu.d[0] == 0x111A0A) GOTO(0x111A0A);
    if (cpu.d[0] == 0x111A16) GOTO(0x111A16);
    if (cpu.d[0] == 0x111A22) GOTO(0x111A22);
    if (cpu.d[0] == 0x111A2E) GOTO(0x111A2E);
    if (cpu.d[0] == 0x111A3A) GOTO(0x111A3A);
    if (cpu.d[0] == 0x111A46) GOTO(0x111A46);
    if (cpu.d[0] == 0x111A50) GOTO(0x111A50);
    JUMP(cpu.d[0]);
  LABEL(0x1119FE)
    COUNT(3);
    push_args({cpu.d[7], cpu.a[3]});
    CALL(init_type_1, 0x111A06)
    COUNT(2);
    cpu.a[7] += 8;
    GOTO(0x111A50);
  LABEL(0x111A0A)
    COUNT(3);
    push_args({cpu.d[7], cpu.a[3]});
    CALL(init_type_2, 0x111A12)
    COUNT(2);
    cpu.a[7] += 8;
    GOTO(0x111A50);
  LABEL(0x111A16)
    COUNT(3);
    push_args({cpu.d[7], cpu.a[3]});
    CALL(init_type_3, 0x111A1E)
    COUNT(2);
    cpu.a[7] += 8;
    GOTO(0x111A50);
  LABEL(0x111A22)
    COUNT(3);
    push_args({cpu.d[7], cpu.a[3]});
    CALL(init_type_4, 0x111A2A)
    COUNT(2);
    cpu.a[7] += 8;
    GOTO(0x111A50);
  LABEL(0x111A2E)
    COUNT(3);
    push_args({cpu.d[7], cpu.a[3]});
    CALL(init_type_5, 0x111A36)
    COUNT(2);
    cpu.a[7] += 8;
    GOTO(0x111A50);
  LABEL(0x111A3A)
    COUNT(3);
    push_args({cpu.d[7], cpu.a[3]});
    CALL(init_type_7, 0x111A42)
    COUNT(2);
    cpu.a[7] += 8;
    GOTO(0x111A50);
  LABEL(0x111A46)
    COUNT(3);
    push_args({cpu.d[7], cpu.a[3]});
    CALL(init_type_8, 0x111A4E)
    COUNT(1);
    cpu.a[7] += 8;
  LABEL(0x111A50)
    COUNT(3);
    movem_pop(kD7A3);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(main_init, 0x1119FE, 0x111A06, 0x111A0A, 0x111A12, 0x111A16, 0x111A1E, 0x111A22, 0x111A2A,
                 0x111A2E, 0x111A36, 0x111A3A, 0x111A42, 0x111A46, 0x111A4E, 0x111A50);
