// The hero's frame: the knockback first, then exactly one motion chosen from the hero's state
// flags and what lies under its feet, and last the animation step. Nothing is kept here
// between frames; the motions leave in the hero's records what the next frame chooses by.
#include "game/game_routines.h"
#include "game/hero/hero_steps.h"

namespace {
using namespace motion_record;

using hero::kActionInAir;
using hero::kActionStand;

constexpr uint32_t kActionWalk = 2, kActionCrouched = 9;
constexpr uint32_t kActionClimbA = 12, kActionTopA = 13, kActionClimbB = 11, kActionTopB = 14;
constexpr uint32_t kRestFrames = 5;       // frames without a motion before the resting image
constexpr uint32_t kFallFramesToAir = 3;  // falling or sliding frames before the in-air action
constexpr uint32_t kDropPasses = 3;
constexpr uint32_t kSlopeRight = 86, kSlopeLeft = 37;
constexpr int32_t kRightOffset = 8, kLeftOffset = 9;

Record s() { return hero::sprite(); }
Record m() { return hero::motion(); }
uint32_t stick() { return stick_record.address(); }
int32_t direction() { return stick_record.at(0).get(stick_record_fields::direction); }
uint32_t flag_address(Field<4, false> f) { return hero::motion().address + f.offset; }
// Something to stand on, after a probe.
bool support() {
  return m().get(block_floor) || m().get(block_37_57_86) || m().get(block_82) || m().get(block_25) ||
         m().get(block_48) || m().get(block_12);
}
void count_byte(Field<1, false> f) { s().set(f, s().get(f) + 1); }
void hero_faces(uint32_t facing) {
  s().set(sprite_record::facing, facing);
  slot_x.at(0).set(uint32_t(hero::position().get(position_record::screen_x) -
                            (facing == kFacingLeft ? kLeftOffset : kRightOffset)));
}
// A fall or slide counted; its third frame in a row turns into the in-air action, which the
// animation step then shows from its falling image.
bool third_fall_frame() {
  fall_count.set(fall_count.get() + 1);
  return fall_count.get() == kFallFramesToAir;
}
void show_entry(uint32_t n) { slot_image_pointer.at(0).set(hero::image_of_entry(n)); }
}  // namespace

// move_tovi(): D7 the drop pass, D0 the block code read or the direction.
ROUTINE(move_tovi, 0x10C13E, 0x10C718) {
  BEGIN(move_tovi)
    COUNT(6);
    link(6, 0);
    movem_push(kD7);
    count_byte(sprite_record::up_count);
    count_byte(sprite_record::down_count);
    s().set(sprite_record::moved, 0);
    // The push runs first; the motion below is chosen on the same frame.
    CALL_ADDR(handle_knockback_start, 0x10C15C)
    COUNT(2);
    if (!s().get(sprite_record::rope_state)) GOTO(0x10C16E);
    COUNT(1);
    CALL(using_rope, 0x10C16A)
    GOTO(0x10C670);
  LABEL(0x10C16E)
    COUNT(2);
    if (!s().get(sprite_record::big_jump)) GOTO(0x10C19A);
    COUNT(2);
    if (!s().get(sprite_record::jumping_up)) GOTO(0x10C184);
    COUNT(1);
    CALL_ADDR(big_jump_up_start, 0x10C180)
    GOTO(0x10C670);
  LABEL(0x10C184)
    COUNT(2);
    if (!s().get(sprite_record::jumping_down)) GOTO(0x10C19A);
    COUNT(1);
    CALL_ADDR(big_jump_down_start, 0x10C196)
    GOTO(0x10C670);
  LABEL(0x10C19A)
    // Frames without the rope or a big jump are counted; the fifth in a row without a motion
    // shows the resting image, whatever the stick says.
    COUNT(3);
    rest_count.set(rest_count.get() + 1);
    if (rest_count.get() != kRestFrames) GOTO(0x10C1F6);
    COUNT(2);
    if (!s().get(sprite_record::crouching)) GOTO(0x10C1CA);
    COUNT(2);
    push_long(kActionCrouched);
    CALL_ADDR(go_find_hero_action_start, 0x10C1BA)
    COUNT(2);
    cpu.a[7] += 4;
    s().set(sprite_record::image_changed, 0);
    GOTO(0x10C1D6);
  LABEL(0x10C1CA)
    COUNT(2);
    push_long(kActionStand);
    CALL_ADDR(go_find_hero_action_start, 0x10C1D0)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x10C1D6)
    COUNT(6);
    slot_frame_counter.at(0).set(0);
    show_entry(0);
    GOTO(0x10C670);
  LABEL(0x10C1F6)
    COUNT(2);
    if (!s().get(sprite_record::thrusting)) GOTO(0x10C216);
    COUNT(2);
    rest_count.set(0);
    CALL(sword_thrust, 0x10C208)
    // The thrust chose its entry: the animation step shows it without advancing.
    COUNT(2);
    s().set(sprite_record::moved, 1);
    s().set(sprite_record::image_changed, 0);
    GOTO(0x10C670);
  LABEL(0x10C216)
    COUNT(2);
    if (!s().get(sprite_record::jumping_up)) GOTO(0x10C250);
    COUNT(4);
    s().set(sprite_record::image_changed, 0);
    rest_count.set(0);
    push_long(stick());
    CALL_ADDR(fix_jump_stick_start, 0x10C234)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(stick());
    CALL_ADDR(jump_up_start, 0x10C246)
    COUNT(1);
    cpu.a[7] += 4;
    GOTO(0x10C670);
  LABEL(0x10C250)
    COUNT(2);
    if (!s().get(sprite_record::jumping_down)) GOTO(0x10C37C);
    // The descent, steered by the stick as the jump steering leaves it.
    COUNT(4);
    s().set(sprite_record::image_changed, 0);
    rest_count.set(0);
    push_long(stick());
    CALL_ADDR(fix_jump_stick_start, 0x10C26E)
    COUNT(4);
    cpu.a[7] += 4;
    stick_record.at(0).set(stick_record_fields::direction,
                           uint32_t(stick_record.at(0).get(stick_record_fields::jump_direction)));
    cpu.d[0] = uint32_t(direction());
    if (int32_t(cpu.d[0]) == hero::kDirectionRight || int32_t(cpu.d[0]) == hero::kDirectionUpRight) GOTO(0x10C2A0);
    COUNT(2);
    if (int32_t(cpu.d[0]) == hero::kDirectionLeft || int32_t(cpu.d[0]) == hero::kDirectionUpLeft) GOTO(0x10C2C0);
    COUNT(1);
    push_long(0);
    CALL_ADDR(check_map_while_jump_descent_start, 0x10C29A)
    COUNT(1);
    cpu.a[7] += 4;
    GOTO(0x10C2E6);
  LABEL(0x10C2A0)
    COUNT(4);
    hero_faces(kFacingRight);
    push_long(1);
    CALL_ADDR(check_map_while_jump_descent_start, 0x10C2BA)
    COUNT(1);
    cpu.a[7] += 4;
    GOTO(0x10C2E6);
  LABEL(0x10C2C0)
    COUNT(4);
    hero_faces(kFacingLeft);
    push_long(uint32_t(-1));
    CALL_ADDR(check_map_while_jump_descent_start, 0x10C2E0)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x10C2E6)
    // The phase counts down; past 0 the descent is over.
    COUNT(2);
    if (!s().get(sprite_record::jumping_down)) GOTO(0x10C306);
    COUNT(3);
    s().set(sprite_record::jump_phase, uint32_t(hero::phase() - 1));
    if (hero::phase() == -1) s().set(sprite_record::jumping_down, 0);
  LABEL(0x10C306)
    COUNT(2);
    if (s().get(sprite_record::jumping_down)) GOTO(0x10C670);
    COUNT(3);
    hero::push_hero_probe(hero::x(), hero::y());
    CALL_ADDR(get_sprite_block_start, 0x10C31C)
    // Landed on a block the probe knows, and no slope: standing.
    COUNT(4);
    cpu.a[7] += 12;
    if (m().get(block_other) || m().get(block_37) || m().get(block_86)) GOTO(0x10C670);
    COUNT(2);
    push_long(kActionStand);
    CALL_ADDR(go_find_hero_action_start, 0x10C34A)
    COUNT(3);
    cpu.a[7] += 4;
    slot_frame_counter.at(0).set(0);
    s().set(sprite_record::moved, 1);
    GOTO(0x10C670);
  LABEL(0x10C37C)
    COUNT(2);
    if (!s().get(sprite_record::climb_a)) GOTO(0x10C3A8);
    COUNT(5);
    push_args({kActionClimbA, kActionTopA, flag_address(block_48), stick()});
    CALL_ADDR(climb_start, 0x10C398)
    COUNT(2);
    cpu.a[7] += 16;
    rest_count.set(0);
    GOTO(0x10C670);
  LABEL(0x10C3A8)
    COUNT(2);
    if (!s().get(sprite_record::climb_b)) GOTO(0x10C3D4);
    COUNT(5);
    push_args({kActionClimbB, kActionTopB, flag_address(block_25), stick()});
    CALL_ADDR(climb_start, 0x10C3C4)
    COUNT(2);
    cpu.a[7] += 16;
    rest_count.set(0);
    GOTO(0x10C670);
  LABEL(0x10C3D4)
    // On the ground, or nothing under the feet.
    COUNT(3);
    hero::push_hero_probe(hero::x(), hero::y());
    CALL_ADDR(get_sprite_block_start, 0x10C3E4)
    COUNT(8);
    cpu.a[7] += 12;
    if (support()) GOTO(0x10C45A);
    // Falling: up to three blocks this frame, stopping at the first pass that finds ground.
    COUNT(3);
    if (!third_fall_frame()) GOTO(0x10C414);
    COUNT(2);
    push_long(kActionInAir);
    CALL_ADDR(go_find_hero_action_start, 0x10C40A)
    COUNT(2);
    cpu.a[7] += 4;
    slot_frame_counter.at(0).set(1);
  LABEL(0x10C414)
    COUNT(1);
    cpu.d[7] = 0;
  LABEL(0x10C416)
    COUNT(3);
    hero::push_hero_probe(hero::x(), hero::y());
    CALL_ADDR(get_sprite_block_start, 0x10C426)
    COUNT(8);
    cpu.a[7] += 12;
    if (!support()) hero::move_rows(1);
    COUNT(2);
    cpu.d[7] += 1;
    if (cpu.d[7] < kDropPasses) BACK_EDGE(0x10C416);
    COUNT(3);
    s().set(sprite_record::moved, 1);
    s().set(sprite_record::image_changed, 0);
    rest_count.set(0);
    GOTO(0x10C670);
  LABEL(0x10C45A)
    // A slope under the feet slides the hero; sliding counts as falling.
    COUNT(3);
    push_args({hero::x(), hero::y()});
    CALL_ADDR(old_get_sprite_block_start, 0x10C46A)
    COUNT(3);
    cpu.a[7] += 8;
    if (cpu.d[0] != kSlopeRight) GOTO(0x10C4B0);
    COUNT(2);
    if (!third_fall_frame()) GOTO(0x10C494);
    COUNT(2);
    push_long(kActionInAir);
    CALL_ADDR(go_find_hero_action_start, 0x10C48A)
    COUNT(2);
    cpu.a[7] += 4;
    slot_frame_counter.at(0).set(1);
  LABEL(0x10C494)
    COUNT(2);
    push_args({1u, flag_address(block_86)});
    CALL_ADDR(slide_start, 0x10C4A2)
    COUNT(2);
    cpu.a[7] += 8;
    rest_count.set(0);
    GOTO(0x10C670);
  LABEL(0x10C4B0)
    COUNT(3);
    push_args({hero::x(), hero::y()});
    CALL_ADDR(old_get_sprite_block_start, 0x10C4C0)
    COUNT(3);
    cpu.a[7] += 8;
    if (cpu.d[0] != kSlopeLeft) GOTO(0x10C506);
    COUNT(2);
    if (!third_fall_frame()) GOTO(0x10C4EA);
    COUNT(2);
    push_long(kActionInAir);
    CALL_ADDR(go_find_hero_action_start, 0x10C4E0)
    COUNT(2);
    cpu.a[7] += 4;
    slot_frame_counter.at(0).set(1);
  LABEL(0x10C4EA)
    COUNT(2);
    push_args({uint32_t(-1), flag_address(block_37)});
    CALL_ADDR(slide_start, 0x10C4F8)
    COUNT(2);
    cpu.a[7] += 8;
    rest_count.set(0);
    GOTO(0x10C670);
  LABEL(0x10C506)
    COUNT(2);
    if (!s().get(sprite_record::crouching)) GOTO(0x10C5A8);
    // Crouched: a downward stick tries the downward move first, and when that leaves the
    // hero crouched a sideways part of it still crawls on this frame.
    COUNT(3);
    if (!hero::downward(direction())) GOTO(0x10C53E);
    COUNT(2);
    s().set(sprite_record::crouching, 0);
    push_long(stick());
    CALL_ADDR(check_which_downward_motion_start, 0x10C52C)
    COUNT(3);
    cpu.a[7] += 4;
    if (!s().get(sprite_record::crouching)) stick_record.at(0).set(stick_record_fields::direction, 0);
  LABEL(0x10C53E)
    COUNT(3);
    cpu.d[0] = uint32_t(direction());
    if (int32_t(cpu.d[0]) == hero::kDirectionRight || int32_t(cpu.d[0]) == hero::kDirectionDownRight) GOTO(0x10C552);
    COUNT(2);
    if (int32_t(cpu.d[0]) == hero::kDirectionLeft || int32_t(cpu.d[0]) == hero::kDirectionDownLeft) GOTO(0x10C56C);
    COUNT(2);
    if (hero::upward(int32_t(cpu.d[0]))) GOTO(0x10C586);
    GOTO(0x10C670);
  LABEL(0x10C552)
    COUNT(2);
    push_long(kActionCrouched);
    CALL_ADDR(go_find_hero_action_start, 0x10C558)
    COUNT(4);
    cpu.a[7] += 4;
    hero_faces(kFacingRight);
    push_long(1);
    CALL_ADDR(check_map_while_walking_start, 0x10C566)
    COUNT(1);
    cpu.a[7] += 4;
    GOTO(0x10C670);
  LABEL(0x10C56C)
    COUNT(2);
    push_long(kActionCrouched);
    CALL_ADDR(go_find_hero_action_start, 0x10C572)
    COUNT(4);
    cpu.a[7] += 4;
    hero_faces(kFacingLeft);
    push_long(uint32_t(-1));
    CALL_ADDR(check_map_while_walking_start, 0x10C580)
    COUNT(1);
    cpu.a[7] += 4;
    GOTO(0x10C670);
  LABEL(0x10C586)
    // Standing up.
    COUNT(2);
    push_long(kActionStand);
    CALL_ADDR(go_find_hero_action_start, 0x10C58C)
    COUNT(5);
    cpu.a[7] += 4;
    slot_frame_counter.at(0).set(0);
    s().set(sprite_record::up_count, 0);
    s().set(sprite_record::crouching, 0);
    s().set(sprite_record::moved, 1);
    GOTO(0x10C670);
  LABEL(0x10C5A8)
    // Standing: the stick walks, or asks for an upward or a downward move.
    COUNT(5);
    s().set(sprite_record::jumping_down, 0);
    fall_count.set(0);
    cpu.d[0] = uint32_t(direction());
    if (int32_t(cpu.d[0]) == hero::kDirectionRight) GOTO(0x10C5CA);
    COUNT(2);
    if (int32_t(cpu.d[0]) == hero::kDirectionLeft) GOTO(0x10C5EA);
    COUNT(2);
    if (hero::upward(int32_t(cpu.d[0]))) GOTO(0x10C60A);
    COUNT(2);
    if (hero::downward(int32_t(cpu.d[0]))) GOTO(0x10C61C);
    GOTO(0x10C670);
  LABEL(0x10C5CA)
    COUNT(4);
    hero_faces(kFacingRight);
    push_long(kActionWalk);
    CALL_ADDR(go_find_hero_action_start, 0x10C5D6)
    COUNT(2);
    cpu.a[7] += 4;
    push_long(1);
    CALL_ADDR(check_map_while_walking_start, 0x10C5E4)
    COUNT(1);
    cpu.a[7] += 4;
    GOTO(0x10C670);
  LABEL(0x10C5EA)
    COUNT(4);
    hero_faces(kFacingLeft);
    push_long(kActionWalk);
    CALL_ADDR(go_find_hero_action_start, 0x10C5F6)
    COUNT(2);
    cpu.a[7] += 4;
    push_long(uint32_t(-1));
    CALL_ADDR(check_map_while_walking_start, 0x10C604)
    COUNT(1);
    cpu.a[7] += 4;
    GOTO(0x10C670);
  LABEL(0x10C60A)
    COUNT(2);
    push_long(stick());
    CALL_ADDR(check_which_upward_motion_start, 0x10C616)
    COUNT(1);
    cpu.a[7] += 4;
    GOTO(0x10C670);
  LABEL(0x10C61C)
    COUNT(2);
    push_long(stick());
    CALL_ADDR(check_which_downward_motion_start, 0x10C628)
    COUNT(3);
    cpu.a[7] += 4;
    if (!s().get(sprite_record::crouching)) GOTO(0x10C66A);
    COUNT(2);
    push_long(kActionCrouched);
    CALL_ADDR(go_find_hero_action_start, 0x10C63C)
    COUNT(4);
    cpu.a[7] += 4;
    slot_frame_counter.at(0).set(0);
    s().set(sprite_record::moved, 1);
    s().set(sprite_record::image_changed, 0);
  LABEL(0x10C66A)
    COUNT(1);
    rest_count.set(0);
  LABEL(0x10C670)
    // The animation step: advance unless the action has just started, wrap at the end
    // marker, show the entry.
    COUNT(2);
    if (!s().get(sprite_record::moved)) GOTO(0x10C6C4);
    COUNT(4);
    if (s().get(sprite_record::image_changed)) slot_frame_counter.at(0).set(slot_frame_counter.at(0).get() + 1);
    s().set(sprite_record::image_changed, 1);
    {
      const Record action = hero_action_table.at(slot_action_index.at(0).get());
      cpu.a[0] = action.get(action_record::image_sequence) + 2 * slot_frame_counter.at(0).get();
    }
    COUNT(3);
    if (read16(cpu.a[0]) == image_sequence::end) slot_frame_counter.at(0).set(0);
    COUNT(4);
    show_entry(slot_frame_counter.at(0).get());
  LABEL(0x10C6C4)
    // While the probe's exit mark stands, it holds the code of the block above the feet
    // instead, read through the slot-0 record pointers.
    COUNT(3);
    cpu.a[0] = motion_records.at(0).get();
    if (Record{cpu.a[0]}.get(block_12) == 0) GOTO(0x10C70C);
    COUNT(4);
    cpu.a[1] = position_records.at(0).get();
    push_args({Record{cpu.a[1]}.get(position_record::x), Record{cpu.a[1]}.get(position_record::y) - 1});
    CALL_ADDR(old_get_sprite_block_start, 0x10C6FC)
    COUNT(3);
    cpu.a[7] += 8;
    Record{motion_records.at(0).get()}.set(block_12, cpu.d[0] & 0xFF);
  LABEL(0x10C70C)
    COUNT(3);
    movem_pop(kD7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(move_tovi, 0x10C15C, 0x10C16A, 0x10C16E, 0x10C180, 0x10C184, 0x10C196, 0x10C19A, 0x10C1BA,
                 0x10C1CA, 0x10C1D0, 0x10C1D6, 0x10C1F6, 0x10C208, 0x10C216, 0x10C234, 0x10C246, 0x10C250,
                 0x10C26E, 0x10C29A, 0x10C2A0, 0x10C2BA, 0x10C2C0, 0x10C2E0, 0x10C2E6, 0x10C306, 0x10C31C,
                 0x10C34A, 0x10C37C, 0x10C398, 0x10C3A8, 0x10C3C4, 0x10C3D4, 0x10C3E4, 0x10C40A, 0x10C414,
                 0x10C416, 0x10C426, 0x10C45A, 0x10C46A, 0x10C48A, 0x10C494, 0x10C4A2, 0x10C4B0, 0x10C4C0,
                 0x10C4E0, 0x10C4EA, 0x10C4F8, 0x10C506, 0x10C52C, 0x10C53E, 0x10C552, 0x10C558, 0x10C566,
                 0x10C56C, 0x10C572, 0x10C580, 0x10C586, 0x10C58C, 0x10C5A8, 0x10C5CA, 0x10C5D6, 0x10C5E4,
                 0x10C5EA, 0x10C5F6, 0x10C604, 0x10C60A, 0x10C616, 0x10C61C, 0x10C628, 0x10C63C, 0x10C66A,
                 0x10C670, 0x10C6C4, 0x10C6FC, 0x10C70C);
