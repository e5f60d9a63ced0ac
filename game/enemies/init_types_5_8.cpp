// The set-up of the objects that change the collision map while they exist: the path riders
// (type 5) lay a row of floor for the hero, type 7 stands between two sloped columns and type 8
// clears the doors of the row above it. What they overwrite goes to the slot's save areas first.
#include "game/common/steps.h"
#include "game/enemies/setup_steps.h"
#include "game/game_routines.h"
#include "game/playfield/collision_map.h"

namespace {
using namespace enemy_setup;
namespace spr = sprite_record;
namespace rider = enemy_definition::type_5;
namespace stand = enemy_definition::type_7_8;

constexpr uint32_t kStandMark = 2;

// The rider's path lies one row above its feet.
constexpr uint32_t kPathRise = 1;
constexpr uint32_t kRiderPasses = 255;

// Type 7's columns slope away on either side.
constexpr uint32_t kLeftColumnCode = 37, kRightColumnCode = 86;

// The doors type 8 opens in its row.
constexpr uint32_t kDoorCodes[] = {94, 79, 84, 91, 89, 77};


// The common end of types 7 and 8: the macro, facing right, the image's place.
void stand_facing_right(uint32_t slot, Record s) {
  slot_frame_counter.at(slot).set(0);
  slot_macro_pointer.at(slot).set(macro_start(s.get(spr::move_7_8::macro_number)));
  slot_x.at(slot).set(uint32_t(x_of(slot) - kRightEdge));
  s.set(spr::move_7_8::image_offset, 0);
  s.set(spr::facing, uint32_t(kFacingRight));
  slot_y.at(slot).set(uint32_t(y_of(slot) - kImageTop));
}
}  // namespace

// init_type_5(slot, definition): D7 the slot, A3 the definition, A2 the sprite_record.
ROUTINE(init_type_5, 0x112178, 0x112346) {
  BEGIN(init_type_5)
    COUNT(10);
    link(6, 0);
    movem_push(kD7A3 | regs_a(2, 2));
    cpu.d[7] = frame_arg(0);
    cpu.a[3] = frame_arg(1);
    cpu.a[2] = sprite_of(cpu.d[7]).address;
    if (playable_macro(definition_at(cpu.a[3]).get(rider::default_macro))) GOTO(0x1121B4);
    COUNT(4);
    take_out_of_play(cpu.d[7]);
    GOTO(0x112338);
  LABEL(0x1121B4)
    COUNT(30);
    {
      const Record d = definition_at(cpu.a[3]);
      const Record s{cpu.a[2]};
      s.set(spr::facing, uint32_t(d.get(rider::facing)));
      s.set(spr::move_5::set_up_byte, (d.get(rider::set_up_value) * 10) & 0xFF);
      s.set(spr::move_5::passes_left, kRiderPasses);
      s.set(spr::move_5::current_macro, d.get(rider::default_macro));
      s.set(spr::move_5::chance_countdown, d.get(rider::chance_interval));
      d.set(rider::chance_macro_delay, clamped_unsigned(d.get(rider::chance_macro_delay)));
      d.set(rider::delay, clamped_unsigned(d.get(rider::delay)));
    }
    COUNT(2);
    if (Record{cpu.a[2]}.get(spr::facing) != kFacingRight) GOTO(0x1122CA);
    COUNT(12);
    {
      const Record s{cpu.a[2]};
      s.set(spr::move_5::turn_x, uint32_t(definition_at(cpu.a[3]).get(rider::right_turn_x)));
      slot_x.at(cpu.d[7]).set(uint32_t(x_of(cpu.d[7]) - kRightEdge));
      s.set(spr::move_5::image_offset, 0);
    }
    push_args({cpu.d[7], definition_at(cpu.a[3]).get(rider::default_macro), kPathLeftOfRight, kPathRise, kPathBlocks});
    CALL(init_5_or_6, 0x1122C0)
    COUNT(2);
    cpu.a[7] += 20;
    GOTO(0x112338);
  LABEL(0x1122CA)
    COUNT(12);
    {
      const Record s{cpu.a[2]};
      s.set(spr::move_5::turn_x, uint32_t(definition_at(cpu.a[3]).get(rider::left_turn_x)));
      slot_x.at(cpu.d[7]).set(uint32_t(x_of(cpu.d[7]) - kLeftEdge));
      s.set(spr::move_5::image_offset, kLeftImages);
    }
    push_args({cpu.d[7], definition_at(cpu.a[3]).get(rider::default_macro), kPathLeftOfLeft, kPathRise, kPathBlocks});
    CALL(init_5_or_6, 0x112334)
    COUNT(1);
    cpu.a[7] += 20;
  LABEL(0x112338)
    COUNT(3);
    movem_pop(kD7A3 | regs_a(2, 2));
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(init_type_5, 0x1121B4, 0x1122C0, 0x1122CA, 0x112334, 0x112338);

// init_5_or_6(slot, macro, dx, dy, count): D7 the slot, D6 the path's first column, D5 its row,
// D4 the count, A3 the slot's save area, D0 the image.
ROUTINE(init_5_or_6, 0x112346, 0x1124BA) {
  BEGIN(init_5_or_6)
    COUNT(14);
    link(6, 0);
    movem_push(regs_d(4, 7) | regs_a(3, 3));
    cpu.d[7] = frame_arg(0);
    cpu.d[6] = uint32_t(x_of(cpu.d[7])) - frame_arg(2);
    cpu.d[5] = uint32_t(y_of(cpu.d[7])) - frame_arg(3);
    cpu.d[4] = frame_arg(4);
    cpu.a[3] = save_area(cpu.d[7]);
    push_args({cpu.d[6], cpu.d[5], cpu.d[4], cpu.a[3], kPathCode});
    CALL_ADDR(write_sprite_blocks_start, 0x112392)
    // The place goes with the bytes, so they are put back where they were taken even after
    // the rider has moved on.
    COUNT(6);
    cpu.a[7] += 20;
    write16(cpu.a[3] + kPathColumn, cpu.d[6]);
    write16(cpu.a[3] + kPathRow, cpu.d[5]);
    if (slot_sleeping.at(cpu.d[7]).get() == 0) GOTO(0x1123E2);
    // A sleeper's path is laid only when it moves: the map as it was, the bytes kept.
    COUNT(5);
    push_args({cpu.d[6], cpu.d[5], cpu.d[4], cpu.a[3]});
    CALL_ADDR(restore_sprite_blocks_start, 0x1123DC)
    COUNT(1);
    cpu.a[7] += 16;
  LABEL(0x1123E2)
    COUNT(12);
    slot_y.at(cpu.d[7]).set(uint32_t(y_of(cpu.d[7]) - kImageTop));
    slot_frame_counter.at(cpu.d[7]).set(0);
    slot_macro_pointer.at(cpu.d[7]).set(read32(macro_table.address() + 4 * (frame_arg(1) - 1)));
    push_long(cpu.d[7]);
    CALL_ADDR(get_image_number_start, 0x112462)
    COUNT(10);
    cpu.a[7] += 4;
    point_at_image(cpu.d[7], cpu.d[0]);
    push_long(cpu.d[7]);
    CALL_ADDR(get_image_number_start, 0x11249C)
    COUNT(6);
    cpu.a[7] += 4;
    slot_image_index.at(cpu.d[7]).set(cpu.d[0]);
    movem_pop(regs_d(4, 7) | regs_a(3, 3));
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(init_5_or_6, 0x112392, 0x1123DC, 0x1123E2, 0x112462, 0x11249C);

// init_type_7(slot, definition): D7 the slot, A3 the definition, A2 the sprite_record, D0 the
// image.
ROUTINE(init_type_7, 0x1124BA, 0x1126B8) {
  BEGIN(init_type_7)
    COUNT(10);
    link(6, 0);
    movem_push(kD7A3 | regs_a(2, 2));
    cpu.d[7] = frame_arg(0);
    cpu.a[3] = frame_arg(1);
    cpu.a[2] = sprite_of(cpu.d[7]).address;
    if (playable_macro(definition_at(cpu.a[3]).get(stand::macro_number))) GOTO(0x1124F6);
    COUNT(4);
    take_out_of_play(cpu.d[7]);
    GOTO(0x1126AA);
  LABEL(0x1124F6)
    COUNT(14);
    {
      const Record d = definition_at(cpu.a[3]);
      const Record s{cpu.a[2]};
      s.set(spr::move_7_8::macro_number, d.get(stand::macro_number));
      d.set(stand::set_up_mark, kStandMark);
      s.set(spr::move_7_8::set_up_mark, d.get(stand::set_up_mark));
    }
    push_args({uint32_t(x_of(cpu.d[7])) - kColumnSide, uint32_t(y_of(cpu.d[7])) - kColumnRise, kColumnBlocks,
               save_area(cpu.d[7]), kLeftColumnCode});
    CALL_ADDR(write_vert_blocks_start, 0x11258E)
    COUNT(12);
    cpu.a[7] += 20;
    push_args({uint32_t(x_of(cpu.d[7])) + kColumnSide, uint32_t(y_of(cpu.d[7])) - kColumnRise, kColumnBlocks,
               save_area2(cpu.d[7]), kRightColumnCode});
    CALL_ADDR(write_vert_blocks_start, 0x1125F0)
    COUNT(24);
    cpu.a[7] += 20;
    stand_facing_right(cpu.d[7], Record{cpu.a[2]});
    push_long(cpu.d[7]);
    CALL_ADDR(get_image_number_start, 0x112662)
    COUNT(10);
    cpu.a[7] += 4;
    point_at_image(cpu.d[7], cpu.d[0]);
    push_long(cpu.d[7]);
    CALL_ADDR(get_image_number_start, 0x11269C)
    COUNT(3);
    cpu.a[7] += 4;
    slot_image_index.at(cpu.d[7]).set(cpu.d[0]);
  LABEL(0x1126AA)
    COUNT(3);
    movem_pop(kD7A3 | regs_a(2, 2));
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(init_type_7, 0x1124F6, 0x11258E, 0x1125F0, 0x112662, 0x11269C, 0x1126AA);

// init_type_8(slot, definition): D7 the slot, A3 the definition, A2 the sprite_record, D6 the
// row's first block index, D5 the block, A4 the save area; D0 and D1 the product's operands,
// then the image.
ROUTINE(init_type_8, 0x1126B8, 0x1128EC) {
  BEGIN(init_type_8)
    COUNT(10);
    link(6, 0);
    movem_push(regs_d(5, 7) | regs_a(2, 4));
    cpu.d[7] = frame_arg(0);
    cpu.a[3] = frame_arg(1);
    cpu.a[2] = sprite_of(cpu.d[7]).address;
    if (playable_macro(definition_at(cpu.a[3]).get(stand::macro_number))) GOTO(0x1126F4);
    COUNT(4);
    take_out_of_play(cpu.d[7]);
    GOTO(0x1128DE);
  LABEL(0x1126F4)
    COUNT(14);
    {
      const Record d = definition_at(cpu.a[3]);
      const Record s{cpu.a[2]};
      s.set(spr::move_7_8::macro_number, d.get(stand::macro_number));
      d.set(stand::set_up_mark, kStandMark);
      s.set(spr::move_7_8::set_up_mark, d.get(stand::set_up_mark));
    }
    cpu.d[0] = uint32_t(y_of(cpu.d[7])) - 1;
    cpu.d[1] = map_row_width.get();
    CALL_ADDR(mul32_start, 0x112746)
    COUNT(6);
    cpu.d[6] = cpu.d[0] + uint32_t(x_of(cpu.d[7])) - kDoorLeft;
    cpu.a[4] = save_area(cpu.d[7]);
    cpu.d[5] = 0;
  LABEL(0x112766)
    COUNT(2);
    if (int32_t(cpu.d[5]) >= int32_t(kDoorBlocks)) GOTO(0x112846);
    // Every block is saved; only the doors are opened. Off the map reads as wall.
    COUNT(6);
    {
      const uint32_t code = collision::read_block(cpu.d[6] + cpu.d[5]);
      write8(cpu.a[4] + cpu.d[5], code);
      for (uint32_t door : kDoorCodes) {
        COUNT(2);
        if (code == door) {
          COUNT(3);
          collision::write_block(cpu.d[6] + cpu.d[5], 0);
          break;
        }
      }
    }
    COUNT(2);
    cpu.d[5] += 1;
    BACK_EDGE(0x112766);
  LABEL(0x112846)
    COUNT(24);
    stand_facing_right(cpu.d[7], Record{cpu.a[2]});
    push_long(cpu.d[7]);
    CALL_ADDR(get_image_number_start, 0x112890)
    COUNT(10);
    cpu.a[7] += 4;
    point_at_image(cpu.d[7], cpu.d[0]);
    push_long(cpu.d[7]);
    CALL_ADDR(get_image_number_start, 0x1128CA)
    COUNT(3);
    cpu.a[7] += 4;
    slot_image_index.at(cpu.d[7]).set(cpu.d[0]);
  LABEL(0x1128DE)
    COUNT(3);
    movem_pop(regs_d(5, 7) | regs_a(2, 4));
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(init_type_8, 0x1126F4, 0x112746, 0x112766, 0x112846, 0x112890, 0x1128CA, 0x1128DE);
