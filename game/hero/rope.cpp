// The rope: thrown straight up from firm ground, it rises three rows a frame until it catches
// on a hook row or reaches the top of the view; caught, the hero climbs it and over the top,
// missed, it falls back. One rope is spent only on a catch.
#include "game/game_routines.h"
#include "game/hero/hero_steps.h"

namespace {
using namespace motion_record;

using hero::kActionClimbDownB;
using hero::kActionClimbUpB;
using hero::kActionStand;
using hero::kColumnA;
using hero::kColumnB;

constexpr uint32_t kActionThrow = 15;
constexpr uint32_t kRopeItem = 8;
constexpr int32_t kRopeBelowFeet = 10;  // the rope's lowest row above the feet
constexpr int32_t kHeadRow = 11;        // the head, counted from the feet
constexpr int32_t kRowsPerFrame = 3;
constexpr int32_t kRightOffset = 8;
constexpr uint32_t kHook = 28;

enum RopeState : uint32_t { kIdle = 0, kRising = 1, kCaught = 2, kFalling = 3, kClimbing = 4, kOverTop = 5, kDone = 6 };
constexpr uint32_t kLastState = kDone;
// The handlers' switch: displacements from the base, one word per state, in the module's code.
constexpr uint32_t kSwitchBase = 0x10E9DA;
constexpr uint32_t kSwitchTable = 0x10E9DC;

Record s() { return hero::sprite(); }
Record m() { return hero::motion(); }
int32_t top() { return int32_t(rope_top.get()); }
int32_t base() { return int32_t(rope_base.get()); }
void set_state(uint32_t state) { s().set(sprite_record::rope_state, state); }
// The hero and the rope's foot move up together.
void climb_rows(int32_t rows) {
  hero::move_rows(-rows);
  rope_base.set(uint32_t(base() - rows));
}
// The codes along a hook's row that lead the rope to it: the climbable ones and those beside
// climbable columns.
bool leads_to_hook(uint32_t code) {
  return code == 48 || code == 14 || code == 31 || code == 8 || code == 5 || code == 25;
}
}  // namespace

// init_rope(): D0 scratch.
ROUTINE(init_rope, 0x10E8A0, 0x10E9B8) {
  BEGIN(init_rope)
    COUNT(4);
    link(6, 0);
    hero::push_hero_probe(hero::x(), hero::y());
    CALL_ADDR(get_sprite_block_start, 0x10E8BA)
    // Firm ground only: nothing from open air, a slope or a code-82 block.
    COUNT(7);
    cpu.a[7] += 12;
    if (!m().get(block_floor) && !m().get(block_37_57_86) && !m().get(block_12) && !m().get(block_25) &&
        !m().get(block_48))
      GOTO(0x10E9B2);
    COUNT(4);
    if (m().get(block_82) || m().get(block_86) || m().get(block_37)) GOTO(0x10E9B2);
    // Of a climbable column only its top block allows a throw.
    COUNT(2);
    if (!m().get(block_25)) GOTO(0x10E8EC);
    COUNT(3);
    push_args({hero::x(), hero::y() - 1});
    CALL_ADDR(old_get_sprite_block_start, 0x10E8E0)
    COUNT(3);
    cpu.a[7] += 8;
    if (cpu.d[0] == kColumnB) GOTO(0x10E9B2);
  LABEL(0x10E8EC)
    COUNT(2);
    if (!m().get(block_48)) GOTO(0x10E91A);
    COUNT(3);
    push_args({hero::x(), hero::y() - 1});
    CALL_ADDR(old_get_sprite_block_start, 0x10E908)
    COUNT(3);
    cpu.a[7] += 8;
    if (cpu.d[0] == kColumnA) GOTO(0x10E9B2);
  LABEL(0x10E91A)
    COUNT(14);
    set_state(kRising);
    rope_x.set(uint32_t(hero::x()));
    rope_base.set(uint32_t(hero::y() - kRopeBelowFeet));
    rope_top.set(rope_base.get());
    facing_before_climb.set(uint32_t(s().get(sprite_record::facing)));
    s().set(sprite_record::facing, kFacingRight);
    slot_x.at(0).set(uint32_t(hero::position().get(position_record::screen_x) - kRightOffset));
    s().set(sprite_record::thrusting, 0);
    push_long(kActionThrow);
    CALL_ADDR(go_find_hero_action_start, 0x10E976)
    // The throw's first image shows at once.
    COUNT(10);
    cpu.a[7] += 4;
    slot_frame_counter.at(0).set(0);
    slot_image_pointer.at(0).set(hero::image_of_entry(0));
    s().set(sprite_record::moved, 1);
    s().set(sprite_record::image_changed, 0);
  LABEL(0x10E9B2)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(init_rope, 0x10E8BA, 0x10E8E0, 0x10E8EC, 0x10E908, 0x10E91A, 0x10E976, 0x10E9B2);

// using_rope(): D0 the state, then the handler's address.
ROUTINE(using_rope, 0x10E9B8, 0x10EC26) {
  BEGIN(using_rope)
    COUNT(4);
    link(6, 0);
    cpu.d[0] = s().get(sprite_record::rope_state);
    if (cpu.d[0] > kLastState) GOTO(0x10EC10);
    // The computed jump: a displacement that names none of the handlers goes to the dispatcher
    // as the next address to run.
    COUNT(3);
    cpu.d[0] = kSwitchBase + uint32_t(int16_t(read16(kSwitchTable + 2 * cpu.d[0])));
    if (cpu.d[0] == 0x10EC10) GOTO(0x10EC10);
    if (cpu.d[0] == 0x10E9EE) GOTO(0x10E9EE);
    if (cpu.d[0] == 0x10EA5C) GOTO(0x10EA5C);
    if (cpu.d[0] == 0x10EA80) GOTO(0x10EA80);
    if (cpu.d[0] == 0x10EB34) GOTO(0x10EB34);
    if (cpu.d[0] == 0x10EBA4) GOTO(0x10EBA4);
    if (cpu.d[0] == 0x10EC0C) GOTO(0x10EC0C);
    JUMP(cpu.d[0]);
  LABEL(0x10E9EE)
    // Rising: at the top of the view it will fall back, unless one of the three rows passed
    // this frame holds, the lowest first.
    COUNT(6);
    rope_top.set(uint32_t(top() - kRowsPerFrame));
    if (top() <= int32_t(scroll_y.get()) + 1) {
      COUNT(2);
      rope_top.set(scroll_y.get() + 1);
      set_state(kFalling);
    }
    COUNT(3);
    push_args({rope_x.get(), uint32_t(top() + 2)});
    CALL(check_for_rope_path, 0x10EA1C)
    COUNT(3);
    cpu.a[7] += 8;
    if (tested(cpu.d[0]) == 0) GOTO(0x10EA2E);
    COUNT(1);
    rope_top.set(uint32_t(top() + 2));
    GOTO(0x10EC10);
  LABEL(0x10EA2E)
    COUNT(3);
    push_args({rope_x.get(), uint32_t(top() + 1)});
    CALL(check_for_rope_path, 0x10EA3C)
    COUNT(3);
    cpu.a[7] += 8;
    if (tested(cpu.d[0]) == 0) GOTO(0x10EA4A);
    COUNT(1);
    rope_top.set(uint32_t(top() + 1));
    GOTO(0x10EC10);
  LABEL(0x10EA4A)
    COUNT(3);
    push_args({rope_x.get(), rope_top.get()});
    CALL(check_for_rope_path, 0x10EA56)
    COUNT(2);
    cpu.a[7] += 8;
    GOTO(0x10EC10);
  LABEL(0x10EA5C)
    // Caught: one rope spent, and the hero starts up it.
    COUNT(3);
    item_quantities.at(kRopeItem).set(item_quantities.at(kRopeItem).get() - 1);
    push_long(kActionClimbUpB);
    CALL_ADDR(go_find_hero_action_start, 0x10EA6C)
    COUNT(5);
    cpu.a[7] += 4;
    slot_frame_counter.at(0).set(0);
    set_state(kClimbing);
    s().set(sprite_record::moved, 1);
    GOTO(0x10EC10);
  LABEL(0x10EA80)
    // Falling back to its foot, three rows a frame; then the hero stands as it faced before.
    COUNT(3);
    if (top() >= base()) GOTO(0x10EAB0);
    COUNT(4);
    rope_top.set(uint32_t(top() + kRowsPerFrame));
    if (top() < base()) GOTO(0x10EC10);
    COUNT(1);
    rope_top.set(rope_base.get());
  LABEL(0x10EAB0)
    COUNT(4);
    set_state(kDone);
    s().set(sprite_record::facing, facing_before_climb.get());
    push_long(kActionStand);
    CALL_ADDR(go_find_hero_action_start, 0x10EAC8)
    COUNT(8);
    cpu.a[7] += 4;
    slot_frame_counter.at(0).set(0);
    slot_image_pointer.at(0).set(hero::image_of_entry(0));
    GOTO(0x10EC10);
  LABEL(0x10EB34)
    // Climbing a row a frame until the head reaches the top; the picture steps every second row.
    COUNT(4);
    if (hero::y() - kHeadRow <= top()) GOTO(0x10EB78);
    COUNT(12);
    climb_rows(1);
    s().set(sprite_record::image_changed, rope_toggle.get() == 0 ? 0 : 1);
    rope_toggle.set(1 - rope_toggle.get());
    s().set(sprite_record::moved, 1);
    GOTO(0x10EC10);
  LABEL(0x10EB78)
    COUNT(9);
    climb_rows(kRowsPerFrame);
    set_state(kOverTop);
    push_long(kActionClimbDownB);
    CALL_ADDR(go_find_hero_action_start, 0x10EB96)
    COUNT(4);
    cpu.a[7] += 4;
    slot_frame_counter.at(0).set(0);
    s().set(sprite_record::moved, 1);
    GOTO(0x10EC10);
  LABEL(0x10EBA4)
    // Over the top: up to three rows a frame until the feet stand on the hook's row.
    COUNT(3);
    if (hero::y() <= top()) GOTO(0x10EBDA);
    COUNT(8);
    cpu.d[0] = uint32_t(hero::y() - top());
    climb_rows(int32_t(cpu.d[0]) >= kRowsPerFrame ? kRowsPerFrame : int32_t(cpu.d[0]));
    s().set(sprite_record::moved, 1);
    GOTO(0x10EC10);
  LABEL(0x10EBDA)
    COUNT(4);
    set_state(kDone);
    s().set(sprite_record::facing, facing_before_climb.get());
    push_long(kActionStand);
    CALL_ADDR(go_find_hero_action_start, 0x10EBF2)
    COUNT(4);
    cpu.a[7] += 4;
    slot_frame_counter.at(0).set(0);
    s().set(sprite_record::moved, 1);
    GOTO(0x10EC10);
  LABEL(0x10EC0C)
    // Done: the next frame is an ordinary one.
    COUNT(1);
    set_state(kIdle);
  LABEL(0x10EC10)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(using_rope, 0x10E9EE, 0x10EA1C, 0x10EA2E, 0x10EA3C, 0x10EA4A, 0x10EA56, 0x10EA5C, 0x10EA6C,
                 0x10EA80, 0x10EAB0, 0x10EAC8, 0x10EB34, 0x10EB78, 0x10EB96, 0x10EBA4, 0x10EBDA, 0x10EBF2,
                 0x10EC0C, 0x10EC10);

// check_for_rope_path(x, y): D7 the column read, D0 its code. The scans have no bound of their
// own: off the map the probe reads a wall, which ends them.
ROUTINE(check_for_rope_path, 0x10EC26, 0x10ED0E) {
  BEGIN(check_for_rope_path)
    COUNT(5);
    link(6, 0);
    movem_push(kD7);
    cpu.d[7] = frame_arg(0);
    push_args({cpu.d[7], frame_arg(1)});
    CALL_ADDR(old_get_sprite_block_start, 0x10EC40)
    COUNT(4);
    cpu.a[7] += 8;
    if (cpu.d[0] == kHook) GOTO(0x10ECF4);
    COUNT(2);
    if (!leads_to_hook(cpu.d[0])) GOTO(0x10ECFE);
    COUNT(1);
    cpu.d[7] = frame_arg(0) - 1;
  LABEL(0x10EC78)
    // Leftwards along the row.
    COUNT(3);
    push_args({cpu.d[7], frame_arg(1)});
    CALL_ADDR(old_get_sprite_block_start, 0x10EC84)
    COUNT(4);
    cpu.a[7] += 8;
    if (cpu.d[0] == kHook) GOTO(0x10ECF4);
    COUNT(2);
    if (!leads_to_hook(cpu.d[0])) GOTO(0x10ECB2);
    COUNT(1);
    cpu.d[7] -= 1;
    BACK_EDGE(0x10EC78);
  LABEL(0x10ECB2)
    COUNT(1);
    cpu.d[7] = frame_arg(0) + 1;
  LABEL(0x10ECB8)
    // Rightwards.
    COUNT(3);
    push_args({cpu.d[7], frame_arg(1)});
    CALL_ADDR(old_get_sprite_block_start, 0x10ECC4)
    COUNT(4);
    cpu.a[7] += 8;
    if (cpu.d[0] == kHook) GOTO(0x10ECF4);
    COUNT(2);
    if (!leads_to_hook(cpu.d[0])) GOTO(0x10ECFE);
    COUNT(1);
    cpu.d[7] += 1;
    BACK_EDGE(0x10ECB8);
  LABEL(0x10ECF4)
    COUNT(2);
    set_state(kCaught);
    set_d0(1);
    GOTO(0x10ED02);
  LABEL(0x10ECFE)
    COUNT(1);
    set_d0(0);
  LABEL(0x10ED02)
    COUNT(3);
    movem_pop(kD7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(check_for_rope_path, 0x10EC40, 0x10EC78, 0x10EC84, 0x10ECB2, 0x10ECB8, 0x10ECC4, 0x10ECF4,
                 0x10ECFE, 0x10ED02);
