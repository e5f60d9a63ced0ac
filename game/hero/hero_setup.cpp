// The hero's set-up when a playfield starts, the choice of its action by code, and the two
// position setters. The hero's records are the globals of slot 0; its action table is rewritten
// at every start over image sequences that come with the module's data.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint32_t kActions = 15;
constexpr uint32_t kStartCount = 10;  // up_count and down_count: a jump or crouch may follow at once
constexpr int32_t kRightOffset = 8, kLeftOffset = 9, kHeight = 14;  // image corner from the foot point

// The table's codes and where each action's sequence lies in hero_action_sequences (bytes from
// its start); codes 4 and 5 share one sequence, 1 and 3 do not exist.
struct ActionRow {
  uint8_t code;
  uint8_t sequence;
};
constexpr ActionRow kActionRows[kActions] = {
    {0, 86}, {2, 76},  {4, 70},  {5, 70},  {6, 62},  {7, 54},  {8, 50}, {9, 40},
    {10, 32}, {11, 26}, {12, 20}, {13, 14}, {14, 8}, {15, 4}, {16, 0},
};

Record hero_position() { return hero_position_record.at(0); }
Record hero_sprite() { return hero_sprite_record.at(0); }
// A horizontal step moves the playfield and the screen position together.
void step_hero_x(uint32_t dx) {
  const Record pos = hero_position();
  pos.set(position_record::x, uint32_t(pos.get(position_record::x)) + dx);
  pos.set(position_record::screen_x, uint32_t(pos.get(position_record::screen_x)) + dx);
}
// One of the hero's 24 image pointers, the first entries of the slot tables.
uint32_t hero_image(uint32_t n) { return read32(image_pointer_tables.get() + 4 * n); }
}  // namespace

// init_tovi(x, y): D0 the image pointer or table entry, A0 the hero's image block.
ROUTINE(init_tovi, 0x10E6B8, 0x10E8A0) {
  BEGIN(init_tovi)
    COUNT(24);
    link(6, 0);
    {
      const Record pos = hero_position();
      pos.set(position_record::screen_x, frame_arg(0) - scroll_x.get());
      pos.set(position_record::screen_y, frame_arg(1) - scroll_y.get());
      pos.set(position_record::x, frame_arg(0));
      pos.set(position_record::y, frame_arg(1));
      slot_x.at(0).set(uint32_t(pos.get(position_record::screen_x) - kRightOffset));
      slot_y.at(0).set(uint32_t(pos.get(position_record::screen_y) - kHeight));
      slot_previous_x.at(0).set(slot_x.at(0).get());
      slot_previous_y.at(0).set(slot_y.at(0).get());
      slot_active.at(0).set(1);
      slot_drawn.at(0).set(1);
      // jump_phase and big_jump carry over from the last playfield.
      const Record s = hero_sprite();
      s.set(sprite_record::set_key, 0);
      s.set(sprite_record::jumping_up, 0);
      s.set(sprite_record::jumping_down, 0);
      s.set(sprite_record::up_count, kStartCount);
      s.set(sprite_record::thrusting, 0);
      s.set(sprite_record::crouching, 0);
      s.set(sprite_record::down_count, kStartCount);
      s.set(sprite_record::climb_a, 0);
      s.set(sprite_record::climb_b, 0);
      s.set(sprite_record::moved, 0);
      s.set(sprite_record::facing, kFacingRight);
      s.set(sprite_record::image_changed, 1);
      s.set(sprite_record::lunge, 0);
      s.set(sprite_record::riding, 0);
      s.set(sprite_record::rope_state, 0);
      hero_motion_record.at(0).set(motion_record::block_12, 0);
    }
    COUNT(1);
    cpu.d[0] = 0;
  LABEL(0x10E76A)
    // The 24 image pointers from the offsets of the hero's image block.
    COUNT(9);
    cpu.a[0] = hero_image_area.get();
    write32(image_pointer_tables.get() + 4 * cpu.d[0],
            cpu.a[0] + hero_image_layout::data + uint32_t(Record{cpu.a[0]}.get(hero_image_layout::image_offset(cpu.d[0]))));
    cpu.d[0] += 1;
    if (int32_t(cpu.d[0]) < int32_t(hero_image_layout::images)) BACK_EDGE(0x10E76A);
    // The table, code byte and sequence of each entry; byte +1 is left alone.
    COUNT(2 * kActions);
    for (uint32_t i = 0; i < kActions; ++i) {
      const Record entry = hero_action_table.at(i);
      entry.set(action_record::action_code, kActionRows[i].code);
      entry.set(action_record::image_sequence, hero_action_sequences.address() + kActionRows[i].sequence);
    }
    COUNT(1);
    cpu.d[0] = 0;
  LABEL(0x10E836)
    COUNT(4);
    if (hero_action_table.at(cpu.d[0]).get(action_record::action_code) == 0) GOTO(0x10E852);
    COUNT(3);
    cpu.d[0] += 1;
    if (int32_t(cpu.d[0]) < int32_t(kActions)) BACK_EDGE(0x10E836);
  LABEL(0x10E852)
    // The standing action's first image shows at once.
    COUNT(9);
    {
      const uint32_t sequence = hero_action_table.at(cpu.d[0]).get(action_record::image_sequence);
      slot_image_pointer.at(0).set(hero_image(read16(sequence)));
    }
    set_d0(cpu.d[0]);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(init_tovi, 0x10E76A, 0x10E836, 0x10E852);

// go_find_hero_action(code): D0 the entry, D1 the code's low byte.
ROUTINE(go_find_hero_action, 0x10EDDA, 0x10EE24) {
  BEGIN(go_find_hero_action)
    COUNT(4);
    link(6, 0);
    cpu.d[1] = frame_arg(0) & 0xFF;
    cpu.d[0] = 0;
  LABEL(0x10EDE8)
    // A code no entry holds leaves 15, one past the table.
    COUNT(2);
    if (int32_t(cpu.d[0]) >= int32_t(kActions)) GOTO(0x10EE16);
    COUNT(4);
    if (hero_action_table.at(cpu.d[0]).get(action_record::action_code) == cpu.d[1]) GOTO(0x10EE16);
    COUNT(1);
    cpu.d[0] += 1;
    BACK_EDGE(0x10EDE8);
  LABEL(0x10EE16)
    COUNT(3);
    slot_action_index.at(0).set(cpu.d[0]);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(go_find_hero_action, 0x10EDE8, 0x10EE16);

// set_tovi_position(dx): D0 dx. The facing, and so the image's offset, stay.
ROUTINE(set_tovi_position, 0x10EE24, 0x10EE5C) {
  BEGIN(set_tovi_position)
    COUNT(9);
    link(6, 0);
    cpu.d[0] = frame_arg(0);
    step_hero_x(cpu.d[0]);
    slot_x.at(0).set(uint32_t(slot_x.at(0).get()) + cpu.d[0]);
    hero_sprite().set(sprite_record::moved, 1);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(set_tovi_position);

// set_tovi_position_and_dir(dx): D0 dx. A step of 0 faces right.
ROUTINE(set_tovi_position_and_dir, 0x10EE5C, 0x10EE9C) {
  BEGIN(set_tovi_position_and_dir)
    COUNT(9);
    link(6, 0);
    cpu.d[0] = frame_arg(0);
    step_hero_x(cpu.d[0]);
    hero_sprite().set(sprite_record::moved, 1);
    COUNT(4);
    {
      const bool left = int32_t(cpu.d[0]) < 0;
      hero_sprite().set(sprite_record::facing, left ? kFacingLeft : kFacingRight);
      slot_x.at(0).set(uint32_t(hero_position().get(position_record::screen_x) - (left ? kLeftOffset : kRightOffset)));
    }
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(set_tovi_position_and_dir);
