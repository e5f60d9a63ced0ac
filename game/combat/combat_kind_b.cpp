// Melee walkers: once the hero is in their combat box they wait, turn to the hero and walk up
// beside it; with the hero in the attack box they strike, then back away for a while and come
// again. When the hero leaves the box on the ground they give up and walk off to a random
// point of their walking range. A section of check_enemy_combat: it keeps the frame's D7, A3
// and A4, and every path ends at the frame's end of slot.
#include "game/combat/enemy_combat_frame.h"
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
namespace kb = enemy_definition::kind_b;

using enemy_combat::box_address;
using enemy_combat::box_mode;
using enemy_combat::hero_in_the_air;
Record definition() { return enemy_combat::kind_definition(); }
Record sprite() { return enemy_combat::slot_sprite(); }
uint32_t state() { return enemy_combat::slot_state(); }
int32_t facing() { return definition().get(kb::facing); }
bool where_it_was() {
  return uint32_t(slot_x.at(cpu.d[7]).get()) == slot_previous_x.at(cpu.d[7]).get() &&
         uint32_t(slot_y.at(cpu.d[7]).get()) == slot_previous_y.at(cpu.d[7]).get();
}
// Towards the hero's x on the playfield; an equal x counts as right.
void face_the_hero() {
  const int32_t hero_x = int32_t(scroll_x.get() + uint32_t(slot_x.at(0).get()));
  definition().set(kb::facing, hero_x >= slot_x.at(cpu.d[7]).get() ? kFacingRight : kFacingLeft);
}
// get_abs_x's arguments for the point beside the hero: the box's near edge as the offset.
uint32_t push_approach_point() {
  const Record box{definition().address + enemy_definition::combat_box};
  const int32_t offset = facing() == kFacingLeft ? box.get(box_record::left) : box.get(box_record::right);
  return push_args({box_mode(), offset, slot_x.at(cpu.d[7]).get(), facing()});
}
}  // namespace

// combat_kind_b: D7 the slot, A3 the definition + 108, A4 combat_state; D0 answers and
// operands, D1 the divisor or factor; A0 the sprite_record.
ROUTINE(combat_kind_b, 0x105B20, 0x105F02) {
  BEGIN(combat_kind_b)
    // More damage than hit points takes it out with the flash.
    COUNT(5);
    cpu.d[0] = damage_counters.at(cpu.d[7]).get();
    if (int32_t(cpu.d[0]) <= definition().get(kb::hit_points)) GOTO(0x105B44);
    COUNT(2);
    push_long(cpu.d[7]);
    CALL_ADDR(kill_sprite_start, 0x105B3A)
    COUNT(2);
    cpu.a[7] += 4;
    JUMP(enemy_combat::kEndOfSlot);
  LABEL(0x105B44)
    COUNT(7);
    cpu.a[0] = sprite().address;
    push_args({box_address(), box_mode(), cpu.d[7],
               Record{cpu.a[0]}.get(sprite_record::facing)});
    CALL_ADDR(check_combat_box_start, 0x105B5E)
    COUNT(3);
    cpu.a[7] += 16;
    if (tested(cpu.d[0]) == 0) GOTO(0x105B80);
    COUNT(2);
    if (state() != 0) GOTO(0x105BF6);
    COUNT(3);
    combat_state.at(cpu.d[7]).set(1);
    definition().set(kb::counter, uint32_t(definition().get(kb::first_delay)));
    GOTO(0x105BF6);
  LABEL(0x105B80)
    // Out of the box: it gives up only once the hero is back on the ground.
    COUNT(4);
    if (state() == 0 || hero_in_the_air()) GOTO(0x105BF6);
    COUNT(1);
    CALL_ADDR(randomize_start, 0x105BA0)
    // The new target is read from the seed itself, not from randomize's answer.
    COUNT(5);
    cpu.a[0] = sprite().address;
    cpu.d[1] = uint32_t(Record{cpu.a[0]}.get(sprite_record::move_1_3::walk_right_x) -
                        Record{cpu.a[0]}.get(sprite_record::move_1_3::walk_left_x));
    cpu.d[0] = 0;
    // A range of nothing would divide by zero: the lowest x is the target then.
    if (cpu.d[1] == 0) GOTO(0x105BC6);
    COUNT(1);
    cpu.d[0] = random_seed.get();
    CALL_ADDR(umod32_start, 0x105BC0)
  LABEL(0x105BC6)
    COUNT(5);
    cpu.a[0] = sprite().address;
    cpu.d[0] += uint32_t(Record{cpu.a[0]}.get(sprite_record::move_1_3::walk_left_x));
    push_args({cpu.d[7], cpu.d[0]});
    CALL_ADDR(set_walker_start, 0x105BD8)
    COUNT(3);
    cpu.a[7] += 8;
    if (sprite().get(sprite_record::alternate_active) == 0) GOTO(0x105BF0);
    // A strike still running is broken off.
    COUNT(2);
    push_long(cpu.d[7]);
    CALL_ADDR(end_alternate_macro_start, 0x105BEA)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x105BF0)
    COUNT(1);
    combat_state.at(cpu.d[7]).set(0);
  LABEL(0x105BF6)
    COUNT(3);
    if (state() == 1) GOTO(0x105C10);
    COUNT(2);
    if (state() == 2) GOTO(0x105C64);
    COUNT(1);
    JUMP(enemy_combat::kEndOfSlot);
  LABEL(0x105C10)
    // Waiting out the delay, then turning to the hero and setting off.
    COUNT(2);
    if (definition().get(kb::counter) <= 0) GOTO(0x105C24);
    COUNT(2);
    definition().set(kb::counter, uint32_t(definition().get(kb::counter) - 1));
    JUMP(enemy_combat::kEndOfSlot);
  LABEL(0x105C24)
    COUNT(12);
    face_the_hero();
    combat_state.at(cpu.d[7]).set(2);
    push_approach_point();
    CALL_ADDR(get_abs_x_start, 0x105C4A)
    COUNT(4);
    cpu.a[7] += 16;
    push_args({cpu.d[7], cpu.d[0]});
    CALL_ADDR(set_walker_start, 0x105C5C)
    COUNT(2);
    cpu.a[7] += 8;
    JUMP(enemy_combat::kEndOfSlot);
  LABEL(0x105C64)
    // Fighting: nothing while the strike runs; its harm ends with it.
    COUNT(3);
    if (sprite().get(sprite_record::alternate_active) != 0) JUMP(enemy_combat::kEndOfSlot);
    COUNT(3);
    attack_power.at(cpu.d[7]).set(0);
    if (definition().get(kb::counter) <= 0) GOTO(0x105D00);
    // Backing off, away from the hero: one step, or two when its walk has already moved it
    // this frame.
    COUNT(6);
    definition().set(kb::counter, uint32_t(definition().get(kb::counter) - 1));
    if (where_it_was()) GOTO(0x105CB8);
    COUNT(3);
    push_args({cpu.d[7], facing() == kFacingRight ? -1 : 1, 1});
    CALL_ADDR(move_1_block_start, 0x105CB4)
    COUNT(1);
    cpu.a[7] += 12;
  LABEL(0x105CB8)
    COUNT(3);
    push_args({cpu.d[7], facing() == kFacingRight ? -1 : 1, 1});
    CALL_ADDR(move_1_block_start, 0x105CC8)
    COUNT(6);
    cpu.a[7] += 12;
    // Stuck where it stands: the back-off ends next frame.
    if (where_it_was() && sprite().get(sprite_record::alternate_active) == 0 && definition().get(kb::counter) > 0)
      definition().set(kb::counter, 1);
    JUMP(enemy_combat::kEndOfSlot);
  LABEL(0x105D00)
    // Coming up to the hero again, and striking once the hero is in the attack box.
    COUNT(11);
    face_the_hero();
    push_approach_point();
    CALL_ADDR(get_abs_x_start, 0x105D40)
    COUNT(4);
    cpu.a[7] += 16;
    push_args({cpu.d[7], cpu.d[0]});
    CALL_ADDR(set_walker_start, 0x105D52)
    COUNT(6);
    cpu.a[7] += 8;
    push_args({definition().address + enemy_definition::second_box, definition().get(enemy_definition::second_box_mode), cpu.d[7], facing()});
    CALL_ADDR(check_combat_box_start, 0x105D70)
    COUNT(3);
    cpu.a[7] += 16;
    if (tested(cpu.d[0]) == 0) JUMP(enemy_combat::kEndOfSlot);
    // The knockback's sign follows the facing.
    COUNT(5);
    attack_power.at(cpu.d[7]).set(definition().get(kb::strike_power));
    cpu.d[0] = facing() == kFacingLeft ? 0xFFFFFFFFu : 1u;
    cpu.d[1] = uint32_t(definition().get(kb::knockback));
    CALL_ADDR(mul32_start, 0x105DA0)
    COUNT(9);
    knockback_count.at(cpu.d[7]).set(cpu.d[0]);
    definition().set(kb::counter, uint32_t(definition().get(kb::back_off_time)));
    push_args({cpu.d[7], definition().get(kb::strike_macro), definition().get(kb::strike_repeat), facing(),
               definition().get(kb::strike_delay)});
    CALL_ADDR(set_alternate_macro_start, 0x105DE0)
    COUNT(3);
    cpu.a[7] += 20;
    push_long(cpu.d[7]);
    CALL_ADDR(do_alternate_macro_start, 0x105DEA)
    COUNT(2);
    cpu.a[7] += 4;
    JUMP(enemy_combat::kEndOfSlot);
  END
}
REGISTER_ROUTINE(combat_kind_b, 0x105B3A, 0x105B44, 0x105B5E, 0x105B80, 0x105BA0, 0x105BC0, 0x105BC6, 0x105BD8,
                 0x105BEA, 0x105BF0, 0x105BF6, 0x105C10, 0x105C24, 0x105C4A, 0x105C5C, 0x105C64, 0x105CB4,
                 0x105CB8, 0x105CC8, 0x105D00, 0x105D40, 0x105D52, 0x105D70, 0x105DA0, 0x105DE0, 0x105DEA);
