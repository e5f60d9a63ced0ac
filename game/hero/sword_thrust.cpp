// The sword thrust: its start, one frame of it, its end, and the break-off. A thrust runs for
// as many frames as its action's sequence has images; made in the air it carries the jump on
// itself, and on the ground the image steps forward on its first frame and back on the next.
#include "game/game_routines.h"
#include "game/hero/hero_steps.h"

namespace {
using namespace motion_record;

using hero::kActionInAir;
using hero::kActionStand;

constexpr uint32_t kActionThrust = 6, kActionAirThrust = 7, kActionCrouched = 9, kActionCrouchedThrust = 10;
constexpr int32_t kRisePhases = 4;  // phases 0-3; the descent starts at the last
constexpr uint32_t kDropPasses = 3;
constexpr int32_t kLungeBlocks = 4;
// The stepped image, 18 blocks wide, must stay on the 94-block screen.
constexpr int32_t kImageWidth = 18, kScreenWidth = 94, kLeftLimit = 5;

Record m() { return hero::motion(); }
Record s() { return hero::sprite(); }
bool on_slope() { return m().get(block_37) || m().get(block_86); }
// A slope or open air (or any block the probe does not name) under the feet.
bool loose_footing() { return on_slope() || m().get(block_other); }
uint32_t slope_flag_86() { return hero::motion().address + block_86.offset; }
uint32_t slope_flag_37() { return hero::motion().address + block_37.offset; }
int32_t image_x() { return slot_x.at(0).get(); }
void step_image(int32_t dx) { slot_x.at(0).set(uint32_t(image_x() + dx)); }
bool facing_right() { return uint32_t(s().get(sprite_record::facing)) == kFacingRight; }
// The forward step taken back: the image returns to where the facing puts it.
void take_step_back() { step_image(facing_right() ? -kLungeBlocks : kLungeBlocks); }
void show_current_entry() { slot_image_pointer.at(0).set(hero::image_of_entry(slot_frame_counter.at(0).get())); }
}  // namespace

// init_sword_thrust(): D0 the result.
ROUTINE(init_sword_thrust, 0x10C906, 0x10C9D0) {
  BEGIN(init_sword_thrust)
    COUNT(8);
    link(6, 0);
    if (s().get(sprite_record::thrusting) || s().get(sprite_record::climb_a) || s().get(sprite_record::climb_b) ||
        s().get(sprite_record::rope_state)) {
      COUNT(1);
      set_d0(0);
      GOTO(0x10C9CC);
    }
    COUNT(12);
    rest_count.set(0);
    attack_power.at(0).set(1);
    s().set(sprite_record::image_changed, 0);
    s().set(sprite_record::thrusting, 1);
    s().set(sprite_record::lunge, 1);
    lunge_shifted.set(0);
    // A rider's image is drawn where the rider carries it: no step forward.
    if (s().get(sprite_record::riding)) s().set(sprite_record::lunge, 0);
    hero::push_hero_probe(hero::x(), hero::y());
    CALL_ADDR(get_sprite_block_start, 0x10C962)
    COUNT(8);
    cpu.a[7] += 12;
    if (s().get(sprite_record::jumping_up) || s().get(sprite_record::jumping_down) || loose_footing()) {
      COUNT(3);
      push_long(kActionAirThrust);
      CALL_ADDR(go_find_hero_action_start, 0x10C992)
      COUNT(2);
      cpu.a[7] += 4;
      s().set(sprite_record::lunge, 0);
      GOTO(0x10C9BE);
    }
    COUNT(2);
    push_long(s().get(sprite_record::crouching) ? kActionCrouchedThrust : kActionThrust);
    CALL_ADDR(go_find_hero_action_start, 0x10C9B8)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x10C9BE)
    COUNT(3);
    slot_frame_counter.at(0).set(0);
    set_d0(1);
  LABEL(0x10C9CC)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(init_sword_thrust, 0x10C962, 0x10C992, 0x10C9B8, 0x10C9BE, 0x10C9CC);

// sword_thrust(): D7 the row being risen, then the drop pass; D6 scratch.
ROUTINE(sword_thrust, 0x10C9D0, 0x10CC78) {
  BEGIN(sword_thrust)
    COUNT(6);
    link(6, 0);
    movem_push(kD6D7);
    hero::push_hero_probe(hero::x(), hero::y());
    CALL_ADDR(get_sprite_block_start, 0x10C9EA)
    COUNT(5);
    cpu.a[7] += 12;
    if (loose_footing()) s().set(sprite_record::lunge, 0);
    COUNT(2);
    if (!s().get(sprite_record::jumping_up)) GOTO(0x10CA6A);
    // The rise, by the rows of the phase; a phase below 0 takes the first entry.
    COUNT(1);
    cpu.d[7] = 1;
  LABEL(0x10CA02)
    COUNT(4);
    if (int32_t(cpu.d[7]) > hero::rows_of_phase()) GOTO(0x10CA46);
    COUNT(3);
    hero::push_hero_probe(hero::x(), hero::y() - 1);
    CALL_ADDR(get_sprite_block_start, 0x10CA1C)
    COUNT(3);
    cpu.a[7] += 12;
    if (m().get(block_37_57_86)) {
      // The head hits something: the descent starts; the thrust keeps its own frame count.
      COUNT(2);
      s().set(sprite_record::jumping_up, 0);
      s().set(sprite_record::jumping_down, 1);
      GOTO(0x10CA46);
    }
    COUNT(4);
    hero::move_rows(-1);
    cpu.d[7] += 1;
    BACK_EDGE(0x10CA02);
  LABEL(0x10CA46)
    COUNT(2);
    if (!s().get(sprite_record::jumping_up)) GOTO(0x10CB36);
    COUNT(4);
    s().set(sprite_record::jump_phase, uint32_t(hero::phase() + 1));
    if (hero::phase() != kRisePhases) GOTO(0x10CB36);
    COUNT(3);
    s().set(sprite_record::jumping_up, 0);
    s().set(sprite_record::jumping_down, 1);
    s().set(sprite_record::jump_phase, uint32_t(kRisePhases - 1));
    GOTO(0x10CB36);
  LABEL(0x10CA6A)
    COUNT(2);
    if (!s().get(sprite_record::jumping_down)) GOTO(0x10CAD8);
    // The descent, straight down.
    COUNT(1);
    push_long(0);
    CALL_ADDR(check_map_while_jump_descent_start, 0x10CA7C)
    COUNT(3);
    cpu.a[7] += 4;
    if (!s().get(sprite_record::jumping_down)) GOTO(0x10CA9A);
    COUNT(3);
    s().set(sprite_record::jump_phase, uint32_t(hero::phase() - 1));
    if (hero::phase() == -1) s().set(sprite_record::jumping_down, 0);
  LABEL(0x10CA9A)
    COUNT(2);
    if (s().get(sprite_record::jumping_down)) GOTO(0x10CB36);
    COUNT(3);
    hero::push_hero_probe(hero::x(), hero::y());
    CALL_ADDR(get_sprite_block_start, 0x10CAAE)
    COUNT(3);
    cpu.a[7] += 12;
    if (on_slope()) GOTO(0x10CB36);
    // Landed on level ground: the standing thrust goes on at the same frame.
    COUNT(2);
    push_long(kActionThrust);
    CALL_ADDR(go_find_hero_action_start, 0x10CAC6)
    COUNT(4);
    cpu.a[7] += 4;
    show_current_entry();
    lunge_shifted.set(0);
    GOTO(0x10CB36);
  LABEL(0x10CAD8)
    // On the ground: the image steps forward on the first frame, back on the second.
    COUNT(3);
    if (slot_frame_counter.at(0).get() != 0) GOTO(0x10CB1A);
    COUNT(3);
    lunge_shifted.set(0);
    if (!s().get(sprite_record::lunge)) GOTO(0x10CB36);
    COUNT(4);
    if (facing_right()) {
      if (image_x() + kImageWidth < kScreenWidth) {
        COUNT(2);
        step_image(kLungeBlocks);
        lunge_shifted.set(1);
      }
    } else if (image_x() > kLeftLimit) {
      COUNT(2);
      step_image(-kLungeBlocks);
      lunge_shifted.set(1);
    }
    GOTO(0x10CB36);
  LABEL(0x10CB1A)
    COUNT(3);
    if (slot_frame_counter.at(0).get() != 1 || lunge_shifted.get() == 0) GOTO(0x10CB36);
    COUNT(3);
    take_step_back();
  LABEL(0x10CB36)
    // Standing footing: a slope slides the hero, open air and doors let it drop.
    COUNT(4);
    if (s().get(sprite_record::jumping_up) || s().get(sprite_record::jumping_down) || s().get(sprite_record::riding))
      GOTO(0x10CC44);
    COUNT(3);
    hero::push_hero_probe(hero::x(), hero::y());
    CALL_ADDR(get_sprite_block_start, 0x10CB5A)
    COUNT(3);
    cpu.a[7] += 12;
    if (m().get(block_86)) GOTO(0x10CB80);
    COUNT(2);
    if (m().get(block_37)) GOTO(0x10CB98);
    COUNT(1);
    cpu.d[7] = 0;
  LABEL(0x10CB6E)
    COUNT(3);
    hero::push_hero_probe(hero::x(), hero::y());
    CALL_ADDR(get_sprite_block_start, 0x10CB7A)
    COUNT(3);
    cpu.a[7] += 12;
    if (m().get(block_86)) GOTO(0x10CB80);
    COUNT(2);
    if (m().get(block_37)) GOTO(0x10CB98);
    COUNT(3);
    if (m().get(block_other) || m().get(block_77_94)) hero::move_rows(1);
    COUNT(3);
    cpu.d[7] += 1;
    if (cpu.d[7] < kDropPasses) BACK_EDGE(0x10CB6E);
    GOTO(0x10CC44);
  LABEL(0x10CB80)
    COUNT(2);
    push_args({1u, slope_flag_86()});
    CALL_ADDR(slide_start, 0x10CB8E)
    COUNT(2);
    cpu.a[7] += 8;
    GOTO(0x10CC44);
  LABEL(0x10CB98)
    COUNT(2);
    push_args({uint32_t(-1), slope_flag_37()});
    CALL_ADDR(slide_start, 0x10CBA6)
    COUNT(1);
    cpu.a[7] += 8;
  LABEL(0x10CC44)
    // The thrust's own frame count; its sequence's end marker ends it.
    COUNT(6);
    slot_frame_counter.at(0).set(slot_frame_counter.at(0).get() + 1);
    {
      const Record action = hero_action_table.at(slot_action_index.at(0).get());
      cpu.a[0] = action.get(action_record::image_sequence) + 2 * slot_frame_counter.at(0).get();
    }
    if (read16(cpu.a[0]) != image_sequence::end) GOTO(0x10CC6C);
    COUNT(1);
    CALL(end_thrust, 0x10CC6A)
  LABEL(0x10CC6C)
    COUNT(3);
    movem_pop(kD6D7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(sword_thrust, 0x10C9EA, 0x10CA02, 0x10CA1C, 0x10CA46, 0x10CA6A, 0x10CA7C, 0x10CA9A, 0x10CAAE,
                 0x10CAC6, 0x10CAD8, 0x10CB1A, 0x10CB36, 0x10CB5A, 0x10CB6E, 0x10CB7A, 0x10CB80, 0x10CB8E,
                 0x10CB98, 0x10CBA6, 0x10CC44, 0x10CC6A, 0x10CC6C);

// end_thrust(): D0 scratch.
ROUTINE(end_thrust, 0x10CC78, 0x10CD32) {
  BEGIN(end_thrust)
    COUNT(6);
    link(6, 0);
    slot_frame_counter.at(0).set(0);
    s().set(sprite_record::thrusting, 0);
    fall_count.set(0);
    hero::push_hero_probe(hero::x(), hero::y());
    CALL_ADDR(get_sprite_block_start, 0x10CC9A)
    COUNT(3);
    cpu.a[7] += 12;
    if (s().get(sprite_record::crouching)) {
      COUNT(1);
      cpu.d[0] = kActionCrouched;
      GOTO(0x10CD0E);
    }
    COUNT(2);
    if (s().get(sprite_record::jumping_up)) {
      COUNT(1);
      cpu.d[0] = kActionInAir;
      GOTO(0x10CD0E);
    }
    COUNT(4);
    if (s().get(sprite_record::jumping_down) || loose_footing()) {
      // Falling: the in-air action from its falling image.
      COUNT(2);
      slot_frame_counter.at(0).set(1);
      cpu.d[0] = kActionInAir;
      GOTO(0x10CD0E);
    }
    COUNT(1);
    cpu.d[0] = kActionStand;
  LABEL(0x10CD0E)
    COUNT(2);
    push_long(cpu.d[0]);
    CALL_ADDR(go_find_hero_action_start, 0x10CD16)
    COUNT(5);
    cpu.a[7] += 4;
    show_current_entry();
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(end_thrust, 0x10CC9A, 0x10CD0E, 0x10CD16);

// end_thrust_after_anim(): D0 the current action's code.
ROUTINE(end_thrust_after_anim, 0x10CD32, 0x10CDB8) {
  BEGIN(end_thrust_after_anim)
    COUNT(6);
    link(6, 0);
    cpu.d[0] = hero::current_action_code();
    if (cpu.d[0] != kActionAirThrust && cpu.d[0] != kActionCrouchedThrust && cpu.d[0] != kActionThrust)
      GOTO(0x10CDB2);
    COUNT(4);
    if (slot_frame_counter.at(0).get() == 1 && lunge_shifted.get() != 0) take_step_back();
    COUNT(1);
    CALL(end_thrust, 0x10CDB0)
  LABEL(0x10CDB2)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(end_thrust_after_anim, 0x10CDB0, 0x10CDB2);
