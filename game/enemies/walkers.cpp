// Walkers (move types 1 and 3): one block per motion step between two turning columns,
// turning at the turning point, at walls and where the combat code points them, drawing the
// next turning point by the slot's turn chance, stepping down and falling where the ground
// drops.
#include "game/common/steps.h"
#include "game/enemies/setup_steps.h"
#include "game/game_routines.h"

namespace {
using namespace enemy_setup;
namespace spr = sprite_record;
namespace walk = sprite_record::move_1_3;

constexpr uint32_t kActionRecords = 2;              // each slot's own


// Facing, image column and the freshly started action's first image: the turn's record part.
void turn_to(uint32_t slot, uint32_t facing, int32_t x_offset) {
  slot_x.at(slot).set(uint32_t(x_of(slot) - x_offset));
  sprite_of(slot).set(spr::image_changed, 0);
  sprite_of(slot).set(spr::facing, facing);
}
// Whether the probe found a block a walker stands on or climbs.
bool stands(Record m) {
  return m.get(motion_record::block_1_28_74) || m.get(motion_record::block_37_57_86) || m.get(motion_record::block_14) ||
         m.get(motion_record::block_31) || m.get(motion_record::block_8) || m.get(motion_record::block_5) ||
         m.get(motion_record::block_48) || m.get(motion_record::block_25);
}
}  // namespace

// move_types_1_and_3(slot, parity): D7 the facing from before a turn, D0 results, A0 the
// sprite_record.
ROUTINE(move_types_1_and_3, 0x10F89E, 0x10FBE6) {
  BEGIN(move_types_1_and_3)
    COUNT(8);
    link(6, 0);
    movem_push(kD7);
    cpu.a[0] = sprite_of(slot_arg(0)).address;
    Record{cpu.a[0]}.set(spr::image_changed, 1);
    if (int16_t(Record{cpu.a[0]}.get(walk::walk_left_x)) != int16_t(Record{cpu.a[0]}.get(walk::walk_right_x)))
      GOTO(0x10F900);
    // No room to walk: a type 3 may still break into its alternate macro.
    COUNT(2);
    if (Record{cpu.a[0]}.get(spr::move_type) != 3) GOTO(0x10FBD4);
    COUNT(3);
    push_args({frame_arg(0), Record{cpu.a[0]}.get(spr::facing)});
    CALL(check_for_alternate_macro, 0x10F8E6)
    COUNT(2);
    cpu.a[7] += 8;
    if (tested(cpu.d[0]) != 0) GOTO(0x10FBCC);
    GOTO(0x10FBD4);
  LABEL(0x10F900)
    COUNT(4);
    cpu.a[0] = sprite_of(slot_arg(0)).address;
    if (int32_t(Record{cpu.a[0]}.get(walk::walk_target_x)) != x_of(slot_arg(0))) GOTO(0x10FA90);
    COUNT(3);
    cpu.d[7] = uint32_t(Record{cpu.a[0]}.get(spr::facing));
    if (cpu.d[7] != kFacingRight) GOTO(0x10F9A0);
    COUNT(8);
    turn_to(slot_arg(0), kFacingLeft, kLeftEdge);
    push_args({frame_arg(0), kWalkLeftAction});
    CALL(go_find_action, 0x10F93E)
    COUNT(4);
    cpu.a[7] += 8;
    cpu.a[0] = sprite_of(slot_arg(0)).address;
    if (int32_t(Record{cpu.a[0]}.get(walk::walk_left_x)) != x_of(slot_arg(0))) GOTO(0x10F970);
    COUNT(2);
    Record{cpu.a[0]}.set(walk::walk_target_x, uint32_t(Record{cpu.a[0]}.get(walk::walk_left_x)));
    GOTO(0x10FA40);
  LABEL(0x10F970)
    COUNT(3);
    push_args({frame_arg(0), kFacingLeft});
    CALL(get_random_bound, 0x10F980)
    COUNT(1);
    cpu.a[7] += 8;
    GOTO(0x10FA40);
  LABEL(0x10F9A0)
    COUNT(8);
    turn_to(slot_arg(0), kFacingRight, kRightEdge);
    push_args({frame_arg(0), kWalkRightAction});
    CALL(go_find_action, 0x10F9D4)
    COUNT(4);
    cpu.a[7] += 8;
    cpu.a[0] = sprite_of(slot_arg(0)).address;
    if (int32_t(Record{cpu.a[0]}.get(walk::walk_right_x)) != x_of(slot_arg(0))) GOTO(0x10FA10);
    COUNT(2);
    Record{cpu.a[0]}.set(walk::walk_target_x, uint32_t(Record{cpu.a[0]}.get(walk::walk_right_x)));
    GOTO(0x10FA40);
  LABEL(0x10FA10)
    COUNT(3);
    push_args({frame_arg(0), kFacingRight});
    CALL(get_random_bound, 0x10FA20)
    COUNT(1);
    cpu.a[7] += 8;
  LABEL(0x10FA40)
    COUNT(4);
    cpu.a[0] = sprite_of(slot_arg(0)).address;
    if (int32_t(Record{cpu.a[0]}.get(walk::walk_target_x)) == x_of(slot_arg(0))) GOTO(0x10FBD4);
    COUNT(2);
    if (Record{cpu.a[0]}.get(spr::move_type) != 3) GOTO(0x10FA90);
    // The chance takes the facing from before the turn, the walker itself already turned.
    COUNT(3);
    push_args({frame_arg(0), cpu.d[7]});
    CALL(check_for_alternate_macro, 0x10FA70)
    COUNT(2);
    cpu.a[7] += 8;
    if (tested(cpu.d[0]) != 0) GOTO(0x10FBCC);
  LABEL(0x10FA90)
    COUNT(4);
    cpu.a[0] = sprite_of(slot_arg(0)).address;
    Record{cpu.a[0]}.set(spr::image_changed, 1);
    if (uint32_t(Record{cpu.a[0]}.get(spr::facing)) != kFacingRight) GOTO(0x10FB10);
    COUNT(4);
    push_args({frame_arg(0), 1, 0});
    CALL_ADDR(move_1_block_start, 0x10FAC0)
    COUNT(6);
    cpu.a[7] += 12;
    push_args({kFacingLeft, kLeftEdge, kWalkLeftAction, -1, frame_arg(0)});
    CALL(finish_move, 0x10FAE8)
    COUNT(1);
    cpu.a[7] += 20;
    GOTO(0x10FBA0);
  LABEL(0x10FB10)
    COUNT(2);
    if (uint32_t(Record{cpu.a[0]}.get(spr::facing)) != kFacingLeft) GOTO(0x10FBA0);
    COUNT(4);
    push_args({frame_arg(0), -1, 0});
    CALL_ADDR(move_1_block_start, 0x10FB40)
    COUNT(6);
    cpu.a[7] += 12;
    push_args({kFacingRight, kRightEdge, kWalkRightAction, 1, frame_arg(0)});
    CALL(finish_move, 0x10FB68)
    COUNT(1);
    cpu.a[7] += 20;
  LABEL(0x10FBA0)
    // With a delay of 1 the image advances on every second step only.
    COUNT(4);
    cpu.a[0] = sprite_of(slot_arg(0)).address;
    if (Record{cpu.a[0]}.get(spr::image_changed) != 0 && frame_arg(1) == 0)
      Record{cpu.a[0]}.set(spr::image_changed, 0);
    GOTO(0x10FBD4);
  LABEL(0x10FBCC)
    COUNT(1);
    set_d0(1);
    GOTO(0x10FBDA);
  LABEL(0x10FBD4)
    COUNT(1);
    set_d0(0);
  LABEL(0x10FBDA)
    COUNT(3);
    movem_pop(kD7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(move_types_1_and_3, 0x10F8E6, 0x10F900, 0x10F93E, 0x10F970, 0x10F980, 0x10F9A0, 0x10F9D4, 0x10FA10,
                 0x10FA20, 0x10FA40, 0x10FA70, 0x10FA90, 0x10FAC0, 0x10FAE8, 0x10FB10, 0x10FB40, 0x10FB68, 0x10FBA0,
                 0x10FBCC, 0x10FBD4, 0x10FBDA);

// finish_move(new_facing, x_offset, action_code, back_dx, slot): A0 the position_record, A1
// the motion_record.
ROUTINE(finish_move, 0x10FBE6, 0x10FDF6) {
  BEGIN(finish_move)
    COUNT(6);
    link(6, 0);
    cpu.a[1] = motion_of(slot_arg(4)).address;
    if (Record{cpu.a[1]}.get(motion_record::block_37_57_86) == 0) GOTO(0x10FC40);
    // A wall: turn about, keeping the turning point.
    COUNT(10);
    turn_to(slot_arg(4), frame_arg(0), int32_t(frame_arg(1)));
    push_args({frame_arg(4), frame_arg(2)});
    CALL(go_find_action, 0x10FC30)
    COUNT(1);
    cpu.a[7] += 8;
    GOTO(0x10FDEE);
  LABEL(0x10FC40)
    COUNT(4);
    cpu.a[0] = position_of(slot_arg(4)).address;
    if (last_row() >= y_of(slot_arg(4))) GOTO(0x10FCA0);
    // Past the last row: the step is undone.
    COUNT(12);
    {
      const Record p{cpu.a[0]};
      const uint32_t slot = slot_arg(4);
      p.set(position_record::y, uint32_t(last_row()));
      slot_y.at(slot).set(slot_y.at(slot).get() - 1);
      p.set(position_record::x, uint32_t(p.get(position_record::x)) + frame_arg(3));
      slot_x.at(slot).set(slot_x.at(slot).get() + frame_arg(3));
    }
    GOTO(0x10FDEE);
  LABEL(0x10FCA0)
    COUNT(4);
    push_args({x_of(slot_arg(4)), y_of(slot_arg(4))});
    CALL_ADDR(old_get_sprite_block_start, 0x10FCC0)
    COUNT(2);
    cpu.a[7] += 8;
    if (cpu.d[0] != 0) GOTO(0x10FDEE);
  LABEL(0x10FCD0)
    // Falling: the first test reads move_1_block's last probe.
    COUNT(4);
    if (y_of(slot_arg(4)) >= last_row()) GOTO(0x10FDEE);
    COUNT(10);
    cpu.a[1] = motion_of(slot_arg(4)).address;
    if (stands(Record{cpu.a[1]})) GOTO(0x10FDEE);
    COUNT(8);
    {
      const uint32_t slot = slot_arg(4);
      position_of(slot).set(position_record::y, uint32_t(y_of(slot) + 1));
      slot_y.at(slot).set(slot_y.at(slot).get() + 1);
    }
    push_args({x_of(slot_arg(4)), y_of(slot_arg(4)), cpu.a[1]});
    CALL_ADDR(get_sprite_block_start, 0x10FDD8)
    COUNT(2);
    cpu.a[7] += 12;
    BACK_EDGE(0x10FCD0);
  LABEL(0x10FDEE)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(finish_move, 0x10FC30, 0x10FC40, 0x10FCA0, 0x10FCC0, 0x10FCD0, 0x10FDD8, 0x10FDEE);

// set_walker(slot, target_x): A0 the sprite_record.
ROUTINE(set_walker, 0x10FDF6, 0x10FF0E) {
  BEGIN(set_walker)
    COUNT(6);
    link(6, 0);
    cpu.a[0] = sprite_of(slot_arg(0)).address;
    if (int32_t(frame_arg(1)) >= x_of(slot_arg(0)) || uint32_t(Record{cpu.a[0]}.get(spr::facing)) != kFacingRight)
      GOTO(0x10FE60);
    COUNT(8);
    turn_to(slot_arg(0), kFacingLeft, kLeftEdge);
    push_args({frame_arg(0), kWalkLeftAction});
    CALL(go_find_action, 0x10FE50)
    COUNT(1);
    cpu.a[7] += 8;
    GOTO(0x10FEE0);
  LABEL(0x10FE60)
    COUNT(4);
    if (int32_t(frame_arg(1)) < x_of(slot_arg(0)) || uint32_t(Record{cpu.a[0]}.get(spr::facing)) != kFacingLeft)
      GOTO(0x10FEE0);
    COUNT(8);
    turn_to(slot_arg(0), kFacingRight, kRightEdge);
    push_args({frame_arg(0), kWalkRightAction});
    CALL(go_find_action, 0x10FED0)
    COUNT(1);
    cpu.a[7] += 8;
  LABEL(0x10FEE0)
    COUNT(3);
    sprite_of(slot_arg(0)).set(walk::walk_target_x, frame_arg(1) & 0xFFFF);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(set_walker, 0x10FE50, 0x10FE60, 0x10FED0, 0x10FEE0);

// go_find_action(slot, code): D0 the code byte read, D1 the record's index, A0 the slot's
// action_records.
ROUTINE(go_find_action, 0x112AD6, 0x112B30) {
  BEGIN(go_find_action)
    COUNT(5);
    link(6, 0);
    cpu.a[0] = slot_action_records.address(slot_arg(0));
    cpu.d[1] = 0;
  LABEL(0x112AE8)
    // Only the slot's own two records: past them lie the next slot's.
    COUNT(2);
    if (cpu.d[1] >= kActionRecords) GOTO(0x112B2A);
    COUNT(5);
    cpu.d[0] = Record{cpu.a[0] + action_record::size * cpu.d[1]}.get(action_record::action_code);
    if (cpu.d[0] == frame_arg(1)) GOTO(0x112B18);
    COUNT(1);
    cpu.d[1] += 1;
    BACK_EDGE(0x112AE8);
  LABEL(0x112B18)
    COUNT(2);
    slot_action_index.at(slot_arg(0)).set(cpu.d[1]);
  LABEL(0x112B2A)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(go_find_action, 0x112AE8, 0x112B18, 0x112B2A);

// get_random_bound(slot, turn_direction): D7 the distance to the bound, D6 the random number,
// D0 and D1 the division's operands and result, A0 the sprite_record.
ROUTINE(get_random_bound, 0x112CB8, 0x112E56) {
  BEGIN(get_random_bound)
    COUNT(7);
    link(6, 0);
    movem_push(kD6D7);
    cpu.a[0] = sprite_of(slot_arg(0)).address;
    if (Record{cpu.a[0]}.get(walk::turn_chance) != 0) GOTO(0x112CE0);
    COUNT(3);
    Record{cpu.a[0]}.set(walk::walk_target_x, uint32_t(frame_arg(1) == kFacingLeft ? Record{cpu.a[0]}.get(walk::walk_left_x)
                                                                             : Record{cpu.a[0]}.get(walk::walk_right_x)));
    GOTO(0x112D40);
  LABEL(0x112CE0)
    COUNT(5);
    cpu.d[7] = frame_arg(1) == kFacingLeft
                   ? uint32_t(x_of(slot_arg(0)) - int32_t(Record{cpu.a[0]}.get(walk::walk_left_x)))
                   : uint32_t(int32_t(Record{cpu.a[0]}.get(walk::walk_right_x)) - x_of(slot_arg(0)));
    CALL_ADDR(randomize_start, 0x112CF0)
    COUNT(5);
    cpu.d[6] = cpu.d[0];
    cpu.d[0] = cpu.d[7] * 100;
    cpu.d[1] = uint32_t(int32_t(sprite_of(slot_arg(0)).get(walk::turn_chance)));
    CALL_ADDR(sdiv32_start, 0x112D00)
    // A chance above 100 times the distance leaves no quotient: the bound itself.
    COUNT(2);
    if (cpu.d[0] == 0) GOTO(0x112D20);
    COUNT(2);
    cpu.d[1] = cpu.d[0];
    cpu.d[0] = cpu.d[6];
    CALL_ADDR(smod32_start, 0x112D10)
    COUNT(2);
    if (int32_t(cpu.d[7]) > int32_t(cpu.d[0])) GOTO(0x112D24);
  LABEL(0x112D20)
    COUNT(1);
    cpu.d[0] = 0;
  LABEL(0x112D24)
    COUNT(6);
    cpu.a[0] = sprite_of(slot_arg(0)).address;
    Record{cpu.a[0]}.set(walk::walk_target_x,
                         frame_arg(1) == kFacingLeft ? uint32_t(Record{cpu.a[0]}.get(walk::walk_left_x)) + cpu.d[0]
                                               : uint32_t(Record{cpu.a[0]}.get(walk::walk_right_x)) - cpu.d[0]);
  LABEL(0x112D40)
    COUNT(3);
    movem_pop(kD6D7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(get_random_bound, 0x112CE0, 0x112CF0, 0x112D00, 0x112D10, 0x112D20, 0x112D24, 0x112D40);
