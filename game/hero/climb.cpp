// A frame on a climbable column (code 48 or 25, chosen by the caller's arguments): up or down
// a block, three through the top section, off sideways onto a slope or by a jump, and the
// ends of the climb at the top and the bottom.
#include "game/game_routines.h"
#include "game/hero/hero_steps.h"

namespace {
using namespace motion_record;

constexpr uint16_t kD4D7A3A4 = regs_d(4, 7) | regs_a(3, 4);
using hero::kActionInAir;
using hero::kActionSideways;
using hero::kActionStand;
constexpr int32_t kHeadRows = 11;         // the head test: 11 rows above the feet
constexpr int32_t kTopStep = 3;           // rows a frame through the top section
constexpr uint32_t kTopPasses = 3;        // the most rows a frame down the top section
constexpr uint32_t kStepOffReach = 3;     // columns the step-off looks across
constexpr uint32_t kUpForJump = 10;       // up_count a jump needs
constexpr uint32_t kNeighbours = 7;
// The bottom test's neighbours, in the order they are read; never (0, -1) or (0, 0).
constexpr int32_t kNeighbour[kNeighbours][2] = {{0, 1}, {1, -1}, {1, 0}, {1, 1}, {-1, -1}, {-1, 0}, {-1, 1}};

Record s() { return hero::sprite(); }
Record stick() { return Record{cpu.a[3]}; }
// The climbed kind found by the latest probe: the long at found_flag.
bool found() { return read32(cpu.a[4]) != 0; }
int32_t side() { return int32_t(cpu.d[4]); }

// The climbing image advances on every second ordinary step.
void toggle_step() {
  s().set(sprite_record::image_changed, climb_toggle.get() == 0 ? 0 : 1);
  climb_toggle.set(1 - climb_toggle.get());
}
void end_climb() {
  s().set(sprite_record::climb_a, 0);
  s().set(sprite_record::climb_b, 0);
  s().set(sprite_record::facing, facing_before_climb.get());
}
}  // namespace

// climb(climb_action, top_action, found_flag, stick): D7 climb_action, D6 top_action,
// A4 found_flag, A3 stick, D5 the pass or distance, D4 the side stepped to (+1 or -1).
ROUTINE(climb, 0x10E1FC, 0x10E66E) {
  BEGIN(climb)
    COUNT(9);
    link(6, 0);
    movem_push(kD4D7A3A4);
    cpu.d[7] = frame_arg(0) & 0xFF;
    cpu.d[6] = frame_arg(1) & 0xFF;
    cpu.a[4] = frame_arg(2);
    cpu.a[3] = frame_arg(3);
    // A jump direction held over (8 once the head passed the top) keeps the climb going.
    if (stick().get(stick_record_fields::jump_direction) != 0)
      stick().set(stick_record_fields::direction, uint32_t(stick().get(stick_record_fields::jump_direction)));
    COUNT(8);
    cpu.d[0] = stick().get(stick_record_fields::direction);
    if (hero::upward(int32_t(cpu.d[0]))) GOTO(0x10E25A);
    if (hero::downward(int32_t(cpu.d[0]))) GOTO(0x10E3A4);
    cpu.d[4] = 1;
    if (cpu.d[0] == hero::kDirectionRight) GOTO(0x10E558);
    cpu.d[4] = uint32_t(-1);
    if (cpu.d[0] == hero::kDirectionLeft) GOTO(0x10E558);
    GOTO(0x10E660);
  LABEL(0x10E25A)
    // Up: a 12 above the feet is a plain step with no animation and no end test.
    COUNT(3);
    hero::push_hero_probe(hero::x(), hero::y() - 1);
    CALL_ADDR(get_sprite_block_start, 0x10E270)
    COUNT(3);
    cpu.a[7] += 12;
    if (!hero::motion().get(block_12)) GOTO(0x10E286);
    COUNT(2);
    hero::move_rows(-1);
    GOTO(0x10E660);
  LABEL(0x10E286)
    COUNT(2);
    if (!found()) GOTO(0x10E660);
    COUNT(3);
    hero::push_hero_probe(hero::x(), hero::y() - kHeadRows);
    CALL_ADDR(get_sprite_block_start, 0x10E2A2)
    COUNT(3);
    cpu.a[7] += 12;
    if (!found()) GOTO(0x10E2CA);
    COUNT(8);
    hero::move_rows(-1);
    s().set(sprite_record::moved, 1);
    toggle_step();
    GOTO(0x10E33C);
  LABEL(0x10E2CA)
    // The head is over the top: three rows a frame, the top action on the first such frame.
    COUNT(4);
    hero::move_rows(-kTopStep);
    if (hero::current_action_code() != cpu.d[7]) GOTO(0x10E324);
    COUNT(2);
    push_long(cpu.d[6]);
    CALL_ADDR(go_find_hero_action_start, 0x10E2F4)
    COUNT(4);
    cpu.a[7] += 4;
    slot_frame_counter.at(0).set(0);
    stick().set(stick_record_fields::jump_direction, hero::kDirectionUp);
    GOTO(0x10E330);
  LABEL(0x10E324)
    COUNT(1);
    s().set(sprite_record::image_changed, 1);
  LABEL(0x10E330)
    COUNT(1);
    s().set(sprite_record::moved, 1);
  LABEL(0x10E33C)
    COUNT(3);
    hero::push_hero_probe(hero::x(), hero::y() - 1);
    CALL_ADDR(get_sprite_block_start, 0x10E352)
    COUNT(3);
    cpu.a[7] += 12;
    if (found()) GOTO(0x10E660);
    // The top: standing on it with the facing from before the climb.
    COUNT(6);
    end_climb();
    s().set(sprite_record::up_count, 0);
    push_long(kActionStand);
    CALL_ADDR(go_find_hero_action_start, 0x10E394)
    COUNT(2);
    cpu.a[7] += 4;
    slot_frame_counter.at(0).set(0);
    GOTO(0x10E660);
  LABEL(0x10E3A4)
    // Down.
    COUNT(3);
    hero::push_hero_probe(hero::x(), hero::y() + 1);
    CALL_ADDR(get_sprite_block_start, 0x10E3BA)
    COUNT(3);
    cpu.a[7] += 12;
    if (!hero::motion().get(block_12)) GOTO(0x10E3D0);
    COUNT(2);
    hero::move_rows(1);
    GOTO(0x10E660);
  LABEL(0x10E3D0)
    COUNT(2);
    if (!found()) GOTO(0x10E4A0);
    COUNT(3);
    hero::push_hero_probe(hero::x(), hero::y() - kHeadRows);
    CALL_ADDR(get_sprite_block_start, 0x10E3EC)
    COUNT(3);
    cpu.a[7] += 12;
    if (!found()) GOTO(0x10E444);
    COUNT(2);
    push_long(cpu.d[7]);
    CALL_ADDR(go_find_hero_action_start, 0x10E404)
    COUNT(10);
    cpu.a[7] += 4;
    hero::move_rows(1);
    stick().set(stick_record_fields::jump_direction, 0);
    toggle_step();
    s().set(sprite_record::moved, 1);
    GOTO(0x10E4A0);
  LABEL(0x10E444)
    // Down the top section: one to three rows, while the block below is of the column.
    COUNT(1);
    cpu.d[5] = 0;
  LABEL(0x10E448)
    COUNT(4);
    hero::move_rows(1);
    hero::push_hero_probe(hero::x(), hero::y() + 1);
    CALL_ADDR(get_sprite_block_start, 0x10E460)
    COUNT(3);
    cpu.a[7] += 12;
    if (!found()) GOTO(0x10E47C);
    COUNT(2);
    cpu.d[5] += 1;
    if (cpu.d[5] < kTopPasses) BACK_EDGE(0x10E448);
  LABEL(0x10E47C)
    COUNT(6);
    s().set(sprite_record::image_changed, 1);
    climb_toggle.set(1 - climb_toggle.get());
    s().set(sprite_record::moved, 1);
  LABEL(0x10E4A0)
    COUNT(3);
    hero::push_hero_probe(hero::x(), hero::y() + 1);
    CALL_ADDR(get_sprite_block_start, 0x10E4B6)
    COUNT(3);
    cpu.a[7] += 12;
    if (found()) GOTO(0x10E660);
    // The bottom: any non-zero neighbour is ground to stand on; none is open air.
    COUNT(1);
    cpu.d[5] = 0;
  LABEL(0x10E4C4)
    COUNT(4);
    push_args({hero::x() + kNeighbour[cpu.d[5]][0], hero::y() + kNeighbour[cpu.d[5]][1]});
    CALL_ADDR(old_get_sprite_block_start, 0x10E4DA)
    COUNT(3);
    cpu.a[7] += 8;
    if (cpu.d[0] != 0) GOTO(0x10E504);
    COUNT(2);
    cpu.d[5] += 1;
    if (cpu.d[5] < kNeighbours) BACK_EDGE(0x10E4C4);
    COUNT(3);
    hero::move_rows(1);
    end_climb();
    GOTO(0x10E660);
  LABEL(0x10E504)
    COUNT(4);
    end_climb();
    push_long(kActionStand);
    CALL_ADDR(go_find_hero_action_start, 0x10E51C)
    COUNT(3);
    cpu.a[7] += 4;
    slot_frame_counter.at(0).set(0);
    s().set(sprite_record::down_count, 0);
    GOTO(0x10E660);
  LABEL(0x10E558)
    // Off sideways: onto the slope of that side within three columns, unless a wall comes
    // first; with nothing there, a jump off.
    COUNT(1);
    cpu.d[5] = 1;
  LABEL(0x10E55C)
    COUNT(4);
    hero::push_hero_probe(hero::x() + side() * int32_t(cpu.d[5]), hero::y() - 1);
    CALL_ADDR(get_sprite_block_start, 0x10E57A)
    COUNT(4);
    cpu.a[7] += 12;
    if (hero::motion().get(side() > 0 ? block_37 : block_86) == 0) GOTO(0x10E5D4);
    COUNT(3);
    hero::move_rows(-1);
    push_long(uint32_t(side() * int32_t(cpu.d[5])));
    CALL_ADDR(set_tovi_position_and_dir_start, 0x10E5A0)
    COUNT(4);
    cpu.a[7] += 4;
    s().set(sprite_record::climb_a, 0);
    s().set(sprite_record::climb_b, 0);
    push_long(kActionInAir);
    CALL_ADDR(go_find_hero_action_start, 0x10E5C2)
    COUNT(2);
    cpu.a[7] += 4;
    slot_frame_counter.at(0).set(1);
    GOTO(0x10E660);
  LABEL(0x10E5D4)
    COUNT(2);
    if (hero::motion().get(block_37_57_86)) GOTO(0x10E660);
    COUNT(2);
    cpu.d[5] += 1;
    if (cpu.d[5] <= kStepOffReach) BACK_EDGE(0x10E55C);
    COUNT(1);
    CALL(jump_off, 0x10E5F2)
    COUNT(5);
    stick().set(stick_record_fields::jump_direction, uint32_t(stick().get(stick_record_fields::direction)));
    stick().set(stick_record_fields::steer_direction, uint32_t(stick().get(stick_record_fields::direction)));
    push_long(uint32_t(side() * int32_t(kStepOffReach)));
    CALL_ADDR(set_tovi_position_and_dir_start, 0x10E618)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x10E660)
    COUNT(3);
    movem_pop(kD4D7A3A4);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(climb, 0x10E25A, 0x10E270, 0x10E286, 0x10E2A2, 0x10E2CA, 0x10E2F4, 0x10E324, 0x10E330,
                 0x10E33C, 0x10E352, 0x10E394, 0x10E3A4, 0x10E3BA, 0x10E3D0, 0x10E3EC, 0x10E404, 0x10E444,
                 0x10E448, 0x10E460, 0x10E47C, 0x10E4A0, 0x10E4B6, 0x10E4C4, 0x10E4DA, 0x10E504, 0x10E51C,
                 0x10E558, 0x10E55C, 0x10E57A, 0x10E5A0, 0x10E5C2, 0x10E5D4, 0x10E5F2, 0x10E618, 0x10E660);

// jump_off(): no registers kept.
ROUTINE(jump_off, 0x10E66E, 0x10E6B8) {
  BEGIN(jump_off)
    COUNT(3);
    link(6, 0);
    s().set(sprite_record::up_count, kUpForJump);
    push_long(kActionSideways);
    CALL_ADDR(go_find_hero_action_start, 0x10E682)
    COUNT(12);
    cpu.a[7] += 4;
    s().set(sprite_record::image_changed, 0);
    s().set(sprite_record::jumping_up, 1);
    s().set(sprite_record::jump_phase, 0);
    slot_frame_counter.at(0).set(0);
    hero::move_rows(-1);
    s().set(sprite_record::climb_a, 0);
    s().set(sprite_record::climb_b, 0);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(jump_off, 0x10E682);
