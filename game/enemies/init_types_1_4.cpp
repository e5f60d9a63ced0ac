// The set-up of the walkers (types 1 and 3), the macro enemies of type 2 and the landing
// enemies of type 4: their parameters from the definition, facing, place and first image.
#include "game/common/steps.h"
#include "game/enemies/setup_steps.h"
#include "game/game_routines.h"

namespace {
using namespace enemy_setup;
namespace spr = sprite_record;
namespace walker = enemy_definition::type_1_3;
namespace macro_enemy = enemy_definition::type_2;

constexpr uint32_t kWalkLeftRecord = 0, kWalkRightRecord = 1;  // the slot's two action_records

constexpr uint32_t kHelpPlace = 18, kHelpSlot = 1, kHelpChance = 10;

Record action_of(uint32_t slot, uint32_t k) { return {slot_action_records.address(slot) + k * action_record::size}; }
}  // namespace

// init_type_1(slot, definition): D7 the slot, A3 the definition, A2 the sprite_record.
ROUTINE(init_type_1, 0x111A66, 0x111B3C) {
  BEGIN(init_type_1)
    COUNT(22);
    link(6, 0);
    movem_push(kD7A3 | regs_a(2, 2));
    cpu.d[7] = frame_arg(0);
    cpu.a[3] = frame_arg(1);
    cpu.a[2] = sprite_of(cpu.d[7]).address;
    {
      const Record d = definition_at(cpu.a[3]);
      const Record s{cpu.a[2]};
      s.set(spr::facing, uint32_t(d.get(walker::facing)));
      s.set(spr::move_1_3::walk_left_x, uint32_t(d.get(walker::left_turn_x)));
      s.set(spr::move_1_3::walk_right_x, uint32_t(d.get(walker::right_turn_x)));
      // A 16-bit product: only its low word is kept.
      s.set(spr::move_1_3::turn_chance, (uint32_t(d.get(walker::turn_chance)) * 10) & 0xFFFF);
      s.set(spr::move_1_3::walk_target_x, uint32_t(s.get(spr::facing) == kFacingLeft ? s.get(spr::move_1_3::walk_left_x)
                                                                               : s.get(spr::move_1_3::walk_right_x)));
    }
    push_long(cpu.d[7]);
    CALL(init_1_or_4, 0x111B2A)
    COUNT(4);
    cpu.a[7] += 4;
    movem_pop(kD7A3 | regs_a(2, 2));
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(init_type_1, 0x111B2A);

// init_1_or_4(slot): D0 the slot, A0 the sprite_record, A1 the current sequence, D1 the first
// image.
ROUTINE(init_1_or_4, 0x111B3C, 0x111CC2) {
  BEGIN(init_1_or_4)
    COUNT(16);
    link(6, 0);
    cpu.d[0] = frame_arg(0);
    cpu.a[0] = sprite_of(cpu.d[0]).address;
    action_of(cpu.d[0], kWalkLeftRecord).set(action_record::action_code, kWalkLeftAction);
    action_of(cpu.d[0], kWalkLeftRecord).set(action_record::image_sequence, walker_sequence_left.address());
    action_of(cpu.d[0], kWalkRightRecord).set(action_record::action_code, kWalkRightAction);
    action_of(cpu.d[0], kWalkRightRecord).set(action_record::image_sequence, walker_sequence_right.address());
    // Only facing 2 walks right; any other value is placed and animated as facing left.
    if (Record{cpu.a[0]}.get(spr::facing) == kFacingRight) {
      COUNT(6);
      slot_x.at(cpu.d[0]).set(uint32_t(x_of(cpu.d[0]) - kRightEdge));
      slot_action_index.at(cpu.d[0]).set(kWalkRightRecord);
    } else {
      COUNT(6);
      slot_x.at(cpu.d[0]).set(uint32_t(x_of(cpu.d[0]) - kLeftEdge));
      slot_action_index.at(cpu.d[0]).set(kWalkLeftRecord);
    }
    COUNT(16);
    cpu.a[1] = action_of(cpu.d[0], slot_action_index.at(cpu.d[0]).get()).get(action_record::image_sequence);
    cpu.d[1] = uint32_t(int32_t(int16_t(read16(cpu.a[1] + 2 * slot_frame_counter.at(cpu.d[0]).get()))));
    point_at_image(cpu.d[0], cpu.d[1]);
    slot_image_index.at(cpu.d[0]).set(cpu.d[1]);
    slot_y.at(cpu.d[0]).set(uint32_t(y_of(cpu.d[0]) - kImageTop));
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(init_1_or_4);

// init_type_3(slot, definition): D7 the slot, A3 the definition, A2 the sprite_record.
ROUTINE(init_type_3, 0x111CC2, 0x111E14) {
  BEGIN(init_type_3)
    COUNT(8);
    link(6, 0);
    movem_push(kD7A3 | regs_a(2, 2));
    cpu.d[7] = frame_arg(0);
    cpu.a[3] = frame_arg(1);
    push_args({cpu.d[7], cpu.a[3]});
    CALL(init_type_1, 0x111CDC)
    // The walker's own alternate macro.
    COUNT(24);
    cpu.a[7] += 8;
    cpu.a[2] = sprite_of(cpu.d[7]).address;
    {
      const Record d = definition_at(cpu.a[3]);
      const Record s{cpu.a[2]};
      s.set(spr::move_1_3::alt_chance, d.get(walker::alt_chance));
      s.set(spr::move_1_3::alt_macro_number, d.get(walker::alt_macro_number));
      s.set(spr::move_1_3::alt_repeat, d.get(walker::alt_repeat));
      s.set(spr::move_1_3::alt_direction, normalised_direction(d.at(walker::alt_direction)));
      s.set(spr::move_1_3::alt_delay, clamped_signed(d.get(walker::alt_delay)));
    }
    COUNT(6);
    if (help_active.get() == 0 || place_number.get() != kHelpPlace || cpu.d[7] != kHelpSlot) GOTO(0x111E06);
    // The help's walker turns where it starts and always plays its alternate macro.
    COUNT(8);
    {
      const Record s{cpu.a[2]};
      const uint32_t start = uint32_t(definition_at(cpu.a[3]).get(enemy_definition::start_x));
      s.set(spr::move_1_3::walk_left_x, start);
      s.set(spr::move_1_3::walk_right_x, start);
      s.set(spr::move_1_3::walk_target_x, start);
      s.set(spr::move_1_3::alt_chance, kHelpChance);
    }
  LABEL(0x111E06)
    COUNT(3);
    movem_pop(kD7A3 | regs_a(2, 2));
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(init_type_3, 0x111CDC, 0x111E06);

// init_type_2(slot, definition): D7 the slot, A3 the definition, A2 the sprite_record, D0 the
// image.
ROUTINE(init_type_2, 0x111E14, 0x1120CA) {
  BEGIN(init_type_2)
    COUNT(10);
    link(6, 0);
    movem_push(kD7A3 | regs_a(2, 2));
    cpu.d[7] = frame_arg(0);
    cpu.a[3] = frame_arg(1);
    cpu.a[2] = sprite_of(cpu.d[7]).address;
    {
      // No macro, a macro past the table, or no passes: the slot stays out of play.
      const Record d = definition_at(cpu.a[3]);
      if (playable_macro(d.get(macro_enemy::macro_number)) && d.get(macro_enemy::passes) != 0) GOTO(0x111E50);
    }
    COUNT(4);
    take_out_of_play(cpu.d[7]);
    GOTO(0x1120BC);
  LABEL(0x111E50)
    COUNT(40);
    {
      const Record d = definition_at(cpu.a[3]);
      const Record s{cpu.a[2]};
      s.set(spr::move_2::macro_number, d.get(macro_enemy::macro_number));
      s.set(spr::move_2::passes, d.get(macro_enemy::passes));
      s.set(spr::move_2::passes_left, d.get(macro_enemy::passes));
      s.set(spr::move_2::macro_direction, normalised_direction(d.at(macro_enemy::macro_direction)));
      s.set(spr::move_2::alt_macro_number, d.get(macro_enemy::alt_macro_number));
      s.set(spr::move_2::alt_delay, clamped_signed(d.get(macro_enemy::alt_delay)));
      s.set(spr::move_2::alt_repeat, d.get(macro_enemy::alt_repeat));
      s.set(spr::move_2::alt_chance, d.get(macro_enemy::alt_chance));
      s.set(spr::move_2::alt_direction, normalised_direction(d.at(macro_enemy::alt_direction)));
      slot_frame_counter.at(cpu.d[7]).set(0);
      slot_macro_pointer.at(cpu.d[7]).set(macro_table.at(d.get(macro_enemy::macro_number) - 1).get());
      if (s.get(spr::move_2::macro_direction) == uint32_t(kFacingLeft)) {
        COUNT(6);
        slot_x.at(cpu.d[7]).set(uint32_t(x_of(cpu.d[7]) - kLeftEdge));
        s.set(spr::move_2::image_offset, kLeftImages);
        s.set(spr::facing, uint32_t(kFacingLeft));
      } else {
        COUNT(6);
        slot_x.at(cpu.d[7]).set(uint32_t(x_of(cpu.d[7]) - kRightEdge));
        s.set(spr::move_2::image_offset, 0);
        s.set(spr::facing, uint32_t(kFacingRight));
      }
      slot_y.at(cpu.d[7]).set(uint32_t(y_of(cpu.d[7]) - kImageTop));
    }
    COUNT(2);
    push_long(cpu.d[7]);
    CALL_ADDR(get_image_number_start, 0x112070)
    COUNT(10);
    cpu.a[7] += 4;
    point_at_image(cpu.d[7], cpu.d[0]);
    push_long(cpu.d[7]);
    CALL_ADDR(get_image_number_start, 0x1120AA)
    COUNT(3);
    cpu.a[7] += 4;
    slot_image_index.at(cpu.d[7]).set(cpu.d[0]);
  LABEL(0x1120BC)
    COUNT(3);
    movem_pop(kD7A3 | regs_a(2, 2));
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(init_type_2, 0x111E50, 0x112070, 0x1120AA, 0x1120BC);

// init_type_4(slot, definition): D7 the slot, A3 the definition, A2 the sprite_record.
ROUTINE(init_type_4, 0x1120CA, 0x112178) {
  BEGIN(init_type_4)
    COUNT(16);
    link(6, 0);
    movem_push(kD7A3 | regs_a(2, 2));
    cpu.d[7] = frame_arg(0);
    cpu.a[3] = frame_arg(1);
    cpu.a[2] = sprite_of(cpu.d[7]).address;
    {
      const Record s{cpu.a[2]};
      s.set(spr::move_4::pattern, definition_at(cpu.a[3]).get(enemy_definition::type_4::pattern));
      s.set(spr::move_4::pattern_mask, 1);
      // Bit 0 of the pattern is the first landing's facing.
      s.set(spr::facing,
            uint32_t((s.get(spr::move_4::pattern) & s.get(spr::move_4::pattern_mask)) != 0 ? kFacingLeft : kFacingRight));
    }
    push_long(cpu.d[7]);
    CALL(init_1_or_4, 0x11215A)
    COUNT(6);
    cpu.a[7] += 4;
    {
      const Record s{cpu.a[2]};
      s.set(spr::move_4::pattern_mask, (s.get(spr::move_4::pattern_mask) << 1) & 0xFFFF);
    }
    movem_pop(kD7A3 | regs_a(2, 2));
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(init_type_4, 0x11215A);
