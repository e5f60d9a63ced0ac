// The big jump the item gives: it goes the way the hero faces, rises through the four phases
// of the ordinary jump and then glides: its descent counts down from phase 9, with no fall
// while the phase is 4 or more.
#include "game/game_routines.h"
#include "game/hero/hero_steps.h"

namespace {
using namespace motion_record;

using hero::kActionInAir;
using hero::kActionStand;
constexpr int32_t kRisePhases = 4;
constexpr int32_t kGlidePhase = 9;  // the first descent frame's count

Record s() { return hero::sprite(); }
// +1 facing right, else -1: the way the big jump goes.
uint32_t facing_step() { return s().get(sprite_record::facing) == kFacingRight ? 1 : uint32_t(-1); }
}  // namespace

// init_big_jump(): D0 the action's first image.
ROUTINE(init_big_jump, 0x10DE6C, 0x10DEDE) {
  BEGIN(init_big_jump)
    COUNT(3);
    link(6, 0);
    push_long(kActionInAir);
    CALL_ADDR(go_find_hero_action_start, 0x10DE7A)
    // The jump's first image at once.
    COUNT(16);
    cpu.a[7] += 4;
    slot_frame_counter.at(0).set(0);
    cpu.d[0] = hero::image_of_entry(0);
    slot_image_pointer.at(0).set(cpu.d[0]);
    s().set(sprite_record::moved, 1);
    s().set(sprite_record::image_changed, 0);
    s().set(sprite_record::jumping_up, 1);
    s().set(sprite_record::jump_phase, 0);
    s().set(sprite_record::thrusting, 0);
    s().set(sprite_record::big_jump, 1);
    rest_count.set(0);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(init_big_jump, 0x10DE7A);

// big_jump_up(): D7 the row being risen.
ROUTINE(big_jump_up, 0x10DEDE, 0x10DFBA) {
  BEGIN(big_jump_up)
    COUNT(4);
    link(6, 0);
    movem_push(kD7);
    if (hero::phase() >= kRisePhases) GOTO(0x10DF32);
    COUNT(1);
    cpu.d[7] = 1;
  LABEL(0x10DEF0)
    COUNT(4);
    if (int32_t(cpu.d[7]) > hero::rows_of_phase()) GOTO(0x10DF32);
    COUNT(3);
    hero::push_hero_probe(hero::x(), hero::y() - 1);
    CALL_ADDR(get_sprite_block_start, 0x10DF0A)
    COUNT(3);
    cpu.a[7] += 12;
    if (!hero::motion().get(block_37_57_86)) GOTO(0x10DF1C);
    // A ceiling ends the rise.
    COUNT(3);
    hero::end_rise();
    GOTO(0x10DF32);
  LABEL(0x10DF1C)
    COUNT(5);
    hero::move_rows(-1);
    s().set(sprite_record::moved, 1);
    cpu.d[7] += 1;
    BACK_EDGE(0x10DEF0);
  LABEL(0x10DF32)
    COUNT(3);
    push_long(facing_step());
    CALL(jump_up_dir, 0x10DF48)
    // The glide starts at phase 9 however the rise ended.
    COUNT(3);
    cpu.a[7] += 4;
    if (s().get(sprite_record::jumping_up) != 1) GOTO(0x10DF8E);
    COUNT(4);
    s().set(sprite_record::jump_phase, uint32_t(hero::phase() + 1));
    if (hero::phase() != kRisePhases) GOTO(0x10DF9C);
    COUNT(2);
    hero::end_rise();
  LABEL(0x10DF8E)
    COUNT(1);
    s().set(sprite_record::jump_phase, uint32_t(kGlidePhase));
  LABEL(0x10DF9C)
    COUNT(5);
    s().set(sprite_record::image_changed, 0);
    rest_count.set(0);
    movem_pop(kD7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(big_jump_up, 0x10DEF0, 0x10DF0A, 0x10DF1C, 0x10DF32, 0x10DF48, 0x10DF8E, 0x10DF9C);

// big_jump_down(): D0 scratch.
ROUTINE(big_jump_down, 0x10DFBA, 0x10E05C) {
  BEGIN(big_jump_down)
    COUNT(5);
    link(6, 0);
    s().set(sprite_record::image_changed, 0);
    rest_count.set(0);
    push_long(facing_step());
    CALL(check_map_while_jump_descent, 0x10DFDA)
    // The count runs out at -1 unless a landing ended the descent first.
    COUNT(3);
    cpu.a[7] += 4;
    if (!s().get(sprite_record::jumping_down)) GOTO(0x10E004);
    COUNT(4);
    s().set(sprite_record::jump_phase, uint32_t(hero::phase() - 1));
    if (hero::phase() != -1) GOTO(0x10DFF8);
    COUNT(1);
    s().set(sprite_record::jumping_down, 0);
  LABEL(0x10DFF8)
    COUNT(2);
    if (s().get(sprite_record::jumping_down)) GOTO(0x10E054);
  LABEL(0x10E004)
    // Over: on open ground or a slope the ordinary motion takes the hero on; on listed
    // ground it stands.
    COUNT(4);
    s().set(sprite_record::big_jump, 0);
    hero::push_hero_probe(hero::x(), hero::y());
    CALL_ADDR(get_sprite_block_start, 0x10E022)
    COUNT(6);
    cpu.a[7] += 12;
    if (hero::motion().get(block_other) || hero::motion().get(block_37) || hero::motion().get(block_86))
      GOTO(0x10E054);
    COUNT(2);
    push_long(kActionStand);
    CALL_ADDR(go_find_hero_action_start, 0x10E042)
    COUNT(3);
    cpu.a[7] += 4;
    slot_frame_counter.at(0).set(0);
    s().set(sprite_record::moved, 1);
  LABEL(0x10E054)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(big_jump_down, 0x10DFDA, 0x10DFF8, 0x10E004, 0x10E022, 0x10E042, 0x10E054);
