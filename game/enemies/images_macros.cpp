// Which image a slot shows: a step through its action's image sequence, one macro word (an
// image and a small move), the image a slot shows now, and the table of macros built once from
// the macro block of the initial data.
#include "game/common/steps.h"
#include "game/enemies/setup_steps.h"
#include "game/game_routines.h"

namespace {

// Image n of a slot's 24, from the slot's image pointer table.
uint32_t image_pointer(uint32_t slot, uint32_t n) {
  return read32(image_pointer_tables.get() + (slot * sprite_area_layout::image_pointers_per_slot + n) * 4);
}
// The image sequence of the slot's current action_record (of its two).
uint32_t current_sequence(uint32_t slot) {
  return Record{slot_action_records.address(slot) + action_record::size * slot_action_index.at(slot).get()}.get(
      action_record::image_sequence);
}
// The signed image number at entry `counter` of a sequence.
uint32_t sequence_image(uint32_t sequence, uint32_t counter) {
  return uint32_t(int32_t(int16_t(read16(sequence + 2 * counter))));
}
}  // namespace

// get_new_image(slot): D0 the slot, D1 the frame counter, A0 the sprite_record, A1 the sequence.
ROUTINE(get_new_image, 0x10F4BA, 0x10F5EC) {
  BEGIN(get_new_image)
    COUNT(7);
    link(6, 0);
    cpu.d[0] = frame_arg(0);
    cpu.a[0] = sprite_records.at(cpu.d[0]).get();
    if (Record{cpu.a[0]}.get(sprite_record::image_changed) == 0) GOTO(0x10F4F0);
    COUNT(3);
    slot_frame_counter.at(cpu.d[0]).set(slot_frame_counter.at(cpu.d[0]).get() + 1);
  LABEL(0x10F4F0)
    // The end mark is tested once, on the entry reached: 999 is replaced by entry 0 at once.
    COUNT(12);
    Record{cpu.a[0]}.set(sprite_record::image_changed, 1);
    cpu.a[1] = current_sequence(cpu.d[0]);
    cpu.d[1] = slot_frame_counter.at(cpu.d[0]).get();
    if (read16(cpu.a[1] + 2 * cpu.d[1]) != image_sequence::end) GOTO(0x10F576);
    COUNT(2);
    cpu.d[1] = 0;
    slot_frame_counter.at(cpu.d[0]).set(0);
  LABEL(0x10F576)
    COUNT(14);
    cpu.d[1] = sequence_image(cpu.a[1], cpu.d[1]);
    slot_image_pointer.at(cpu.d[0]).set(image_pointer(cpu.d[0], cpu.d[1]));
    slot_image_index.at(cpu.d[0]).set(cpu.d[1]);
    set_d0(cpu.d[1]);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(get_new_image, 0x10F4F0, 0x10F576);

// get_new_macro_image(slot, facing, word): D0 the step, D1 the facing offset's low byte, A0 the
// position_record.
ROUTINE(get_new_macro_image, 0x10F5EC, 0x10F6F0) {
  BEGIN(get_new_macro_image)
    COUNT(14);
    link(6, 0);
    cpu.d[1] = frame_arg(1) & 0xFF;
    cpu.a[0] = position_records.at(frame_arg(0)).get();
    {
      const uint32_t slot = frame_arg(0);
      const uint32_t word = frame_arg(2) & 0xFFFF;
      const uint32_t n = (word & macro_word::image_offset_mask) + cpu.d[1];
      slot_image_pointer.at(slot).set(image_pointer(slot, n));
      slot_image_index.at(slot).set(n);
    }
    COUNT(8);
    cpu.d[0] = (frame_arg(2) >> macro_word::dx_shift) & macro_word::step_mask;
    if (frame_arg(2) & macro_word::x_negative) cpu.d[0] = 0u - cpu.d[0];
    // Any other facing mirrors the x step; the y step is the same either way.
    if (cpu.d[1] != 0) cpu.d[0] = 0u - cpu.d[0];
    {
      const Record pos{cpu.a[0]};
      pos.set(position_record::x, uint32_t(pos.get(position_record::x)) + cpu.d[0]);
      slot_x.at(frame_arg(0)).set(uint32_t(slot_x.at(frame_arg(0)).get()) + cpu.d[0]);
      COUNT(10);
      cpu.d[0] = (frame_arg(2) >> macro_word::dy_shift) & macro_word::step_mask;
      if (frame_arg(2) & macro_word::y_negative) cpu.d[0] = 0u - cpu.d[0];
      pos.set(position_record::y, uint32_t(pos.get(position_record::y)) + cpu.d[0]);
      slot_y.at(frame_arg(0)).set(uint32_t(slot_y.at(frame_arg(0)).get()) + cpu.d[0]);
    }
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(get_new_macro_image);

// get_image_number(slot): D0 the slot then the image, D1 the macro's image offset, A0 the
// sprite_record, A1 the macro or sequence.
ROUTINE(get_image_number, 0x10F6F0, 0x10F89E) {
  BEGIN(get_image_number)
    COUNT(7);
    link(6, 0);
    cpu.d[0] = frame_arg(0);
    cpu.a[0] = sprite_records.at(cpu.d[0]).get();
    if (Record{cpu.a[0]}.get(sprite_record::alternate_active) == 0) GOTO(0x10F73A);
    // An alternate macro's image, whatever the move type.
    COUNT(10);
    cpu.a[1] = alt_macro_pointer.at(cpu.d[0]).get();
    set_d0((read16(cpu.a[1] + 2 * alt_step.at(cpu.d[0]).get()) & macro_word::image_offset_mask) +
           alt_image_offset.at(cpu.d[0]).get());
    GOTO(0x10F896);
  LABEL(0x10F73A)
    COUNT(2);
    if (cpu.d[0] != 0) GOTO(0x10F76A);
    // The hero plays its own table's sequences.
    COUNT(8);
    cpu.a[1] = hero_action_table.at(slot_action_index.at(0).get()).get(action_record::image_sequence);
    set_d0(sequence_image(cpu.a[1], slot_frame_counter.at(0).get()));
    GOTO(0x10F896);
  LABEL(0x10F76A)
    COUNT(10);
    cpu.a[1] = slot_macro_pointer.at(cpu.d[0]).get();
    cpu.d[1] = read16(cpu.a[1] + 2 * slot_frame_counter.at(cpu.d[0]).get()) & macro_word::image_offset_mask;
    cpu.d[0] = Record{cpu.a[0]}.get(sprite_record::move_type);
    if (cpu.d[0] == 2) {
      COUNT(3);
      set_d0(cpu.d[1] + uint32_t(Record{cpu.a[0]}.get(sprite_record::move_2::image_offset)));
      GOTO(0x10F896);
    }
    COUNT(2);
    if (cpu.d[0] == 5) {
      COUNT(3);
      set_d0(cpu.d[1] + Record{cpu.a[0]}.get(sprite_record::move_5::image_offset));
      GOTO(0x10F896);
    }
    COUNT(4);
    if (cpu.d[0] == 7 || cpu.d[0] == 8) {
      COUNT(3);
      set_d0(cpu.d[1] + Record{cpu.a[0]}.get(sprite_record::move_7_8::image_offset));
      GOTO(0x10F896);
    }
    cpu.d[0] = frame_arg(0);
    // Sequence-driven slots: the entry the counter stands on, not advanced.
    COUNT(10);
    cpu.a[1] = current_sequence(cpu.d[0]);
    set_d0(sequence_image(cpu.a[1], slot_frame_counter.at(cpu.d[0]).get()));
  LABEL(0x10F896)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(get_image_number, 0x10F73A, 0x10F76A, 0x10F896);

// init_sprite_macros(): D0 the entry, D1 the count, A0 the macro block, A1 its word data.
ROUTINE(init_sprite_macros, 0x1128EC, 0x112966) {
  BEGIN(init_sprite_macros)
    COUNT(1);
    cpu.d[0] = 0;
  LABEL(0x1128EE)
    COUNT(4);
    macro_table.at(cpu.d[0]).set(0);
    cpu.d[0] += 1;
    if (int32_t(cpu.d[0]) < int32_t(enemy_setup::kMacros)) BACK_EDGE(0x1128EE);
    COUNT(6);
    cpu.a[0] = macro_block.get();
    cpu.a[1] = cpu.a[0] + Record{cpu.a[0]}.get(macro_block_layout::data_offset);
    cpu.d[1] = uint32_t(Record{cpu.a[0]}.get(macro_block_layout::count));
    // A count above the table's size would run on into the area pointers after it.
    if (int32_t(cpu.d[1]) > int32_t(enemy_setup::kMacros)) cpu.d[1] = enemy_setup::kMacros;
    cpu.d[0] = 0;
  LABEL(0x11291C)
    COUNT(2);
    if (int32_t(cpu.d[0]) >= int32_t(cpu.d[1])) GOTO(0x112960);
    COUNT(7);
    macro_table.at(cpu.d[0]).set(cpu.a[1] + 2 * Record{cpu.a[0]}.get(macro_block_layout::offset(cpu.d[0])));
    cpu.d[0] += 1;
    BACK_EDGE(0x11291C);
  LABEL(0x112960)
    COUNT(1);
    RTS();
  END
}
REGISTER_ROUTINE(init_sprite_macros, 0x1128EE, 0x11291C, 0x112960);
