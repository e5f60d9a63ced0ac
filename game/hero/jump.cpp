// The ordinary jump: a frame of the rise with its sideways part, and a frame of the descent,
// which the sword thrust and the big jump use too. Each probe looks at the hero's column (or
// the one beside it, x + dx) with x and y read afresh.
#include "game/game_routines.h"
#include "game/hero/hero_steps.h"

namespace {
using namespace motion_record;

constexpr uint16_t kD7A4 = regs_d(7, 7) | regs_a(4, 4);
using hero::kActionSideways;
using hero::kColumnA;
using hero::kColumnB;
using hero::kD5D6D7;
constexpr int32_t kRisePhases = 4;       // phases 0-3; the descent starts at the last
constexpr int32_t kWidePhases = 2;       // phases below this move two columns a frame

Record m() { return hero::motion(); }
Record s() { return hero::sprite(); }
int32_t dx() { return int32_t(cpu.d[7]); }

bool wall() { return m().get(block_37_57_86) != 0; }
// A slope the hero's way takes it: 37 going right, 86 going left. Falling straight down,
// both kinds catch the hero below it.
bool slope_beside() { return (dx() > 0 && m().get(block_37)) || (dx() < 0 && m().get(block_86)); }
bool slope_below() { return (dx() >= 0 && m().get(block_37)) || (dx() <= 0 && m().get(block_86)); }
// The blocks of one step up, as the walking step takes them.
bool one_step_up() {
  return m().get(block_14) || m().get(block_31) || m().get(block_8) || m().get(block_5) || m().get(block_12);
}
}  // namespace

// check_map_while_jump_descent(dx): D7 dx, D6 the rows fallen, D5 the column code tested.
ROUTINE(check_map_while_jump_descent, 0x10D930, 0x10DCE8) {
  BEGIN(check_map_while_jump_descent)
    COUNT(6);
    link(6, 0);
    movem_push(kD5D6D7);
    cpu.d[7] = frame_arg(0);
    hero::push_hero_probe(hero::x() + dx(), hero::y() - 1);
    CALL_ADDR(get_sprite_block_start, 0x10D94C)
    // Ahead, one row up: a slope to land on, a wall, a stair or a step up.
    COUNT(3);
    cpu.a[7] += 12;
    if (m().get(block_82)) GOTO(0x10DCA0);
    COUNT(4);
    if (slope_beside()) GOTO(0x10DC70);
    COUNT(2);
    if (wall()) GOTO(0x10DCCC);
    COUNT(2);
    if (!m().get(block_1_28_74)) GOTO(0x10D9D0);
  LABEL(0x10D99A)
    // A stair: climbed in this frame as far as it goes; above the map the probe reads a wall.
    COUNT(4);
    hero::move_rows(-1);
    hero::push_hero_probe(hero::x() + dx(), hero::y() - 1);
    CALL_ADDR(get_sprite_block_start, 0x10D9BA)
    COUNT(3);
    cpu.a[7] += 12;
    if (m().get(block_1_28_74)) BACK_EDGE(0x10D99A);
    COUNT(2);
    s().set(sprite_record::jumping_down, 0);
    GOTO(0x10DBF2);
  LABEL(0x10D9D0)
    COUNT(6);
    if (!one_step_up()) GOTO(0x10DA0A);
    COUNT(5);
    hero::move_rows(-1);
    s().set(sprite_record::jumping_down, 0);
    GOTO(0x10DBF2);
  LABEL(0x10DA0A)
    // Ahead at the hero's row: ground here lands the hero where it is.
    COUNT(4);
    hero::push_hero_probe(hero::x() + dx(), hero::y());
    CALL_ADDR(get_sprite_block_start, 0x10DA22)
    COUNT(3);
    cpu.a[7] += 12;
    if (m().get(block_82)) GOTO(0x10DCA0);
    COUNT(4);
    if (slope_beside()) GOTO(0x10DC80);
    COUNT(2);
    if (wall()) GOTO(0x10DCCC);
    COUNT(4);
    if (m().get(block_floor) || m().get(block_12)) GOTO(0x10DBEA);
    COUNT(2);
    cpu.d[5] = kColumnA;
    if (m().get(block_48)) GOTO(0x10DA70);
    COUNT(2);
    cpu.d[5] = kColumnB;
    if (!m().get(block_25)) GOTO(0x10DAF0);
  LABEL(0x10DA70)
    // A column's top or bottom cell lands the hero; a cell inside it (the same code above
    // and below) does not.
    COUNT(3);
    push_args({hero::x() + dx(), hero::y() + 1});
    CALL_ADDR(old_get_sprite_block_start, 0x10DA86)
    COUNT(3);
    cpu.a[7] += 8;
    if (cpu.d[0] != cpu.d[5]) GOTO(0x10DBEA);
    COUNT(3);
    push_args({hero::x() + dx(), hero::y() - 1});
    CALL_ADDR(old_get_sprite_block_start, 0x10DA9A)
    COUNT(3);
    cpu.a[7] += 8;
    if (cpu.d[0] != cpu.d[5]) GOTO(0x10DBEA);
  LABEL(0x10DAF0)
    // From phase 4 on (the big jump's long glide) there is no fall, only the step.
    COUNT(3);
    if (hero::phase() >= kRisePhases) GOTO(0x10DBF2);
    COUNT(1);
    cpu.d[6] = 1;
  LABEL(0x10DAFE)
    COUNT(4);
    if (int32_t(cpu.d[6]) > hero::rows_of_phase()) GOTO(0x10DBF2);
    COUNT(4);
    hero::push_hero_probe(hero::x() + dx(), hero::y() + 1);
    CALL_ADDR(get_sprite_block_start, 0x10DB18)
    // One row down: doors and open blocks are fallen through.
    COUNT(3);
    cpu.a[7] += 12;
    if (m().get(block_82)) GOTO(0x10DCA0);
    COUNT(4);
    if (slope_below()) GOTO(0x10DC64);
    COUNT(2);
    if (!wall()) GOTO(0x10DB40);
    COUNT(2);
    s().set(sprite_record::jumping_down, 0);
    GOTO(0x10DCCC);
  LABEL(0x10DB40)
    COUNT(6);
    hero::move_rows(1);
    if (m().get(block_floor) || m().get(block_12)) GOTO(0x10DBEA);
    COUNT(2);
    cpu.d[5] = kColumnA;
    if (m().get(block_48)) GOTO(0x10DB70);
    COUNT(2);
    cpu.d[5] = kColumnB;
    if (!m().get(block_25)) GOTO(0x10DBE0);
  LABEL(0x10DB70)
    COUNT(3);
    push_args({hero::x() + dx(), hero::y() + 1});
    CALL_ADDR(old_get_sprite_block_start, 0x10DB8C)
    COUNT(3);
    cpu.a[7] += 8;
    if (cpu.d[0] != cpu.d[5]) GOTO(0x10DBEA);
    COUNT(3);
    push_args({hero::x() + dx(), hero::y() - 1});
    CALL_ADDR(old_get_sprite_block_start, 0x10DBA0)
    COUNT(3);
    cpu.a[7] += 8;
    if (cpu.d[0] != cpu.d[5]) GOTO(0x10DBEA);
  LABEL(0x10DBE0)
    COUNT(2);
    cpu.d[6] += 1;
    BACK_EDGE(0x10DAFE);
  LABEL(0x10DBEA)
    // Landed.
    COUNT(1);
    s().set(sprite_record::jumping_down, 0);
  LABEL(0x10DBF2)
    // The sideways step, unless the last probe found a wall; in the last frame of an open
    // descent a second column when the way ahead is open at both rows.
    COUNT(2);
    if (wall()) GOTO(0x10DCCC);
    COUNT(2);
    push_long(cpu.d[7]);
    CALL_ADDR(set_tovi_position_start, 0x10DC06)
    COUNT(4);
    cpu.a[7] += 4;
    if (hero::phase() > 0 || s().get(sprite_record::jumping_down) != 1) GOTO(0x10DCCC);
    COUNT(4);
    hero::push_hero_probe(hero::x() + dx(), hero::y() - 1);
    CALL_ADDR(get_sprite_block_start, 0x10DC24)
    COUNT(3);
    cpu.a[7] += 12;
    if (!m().get(block_other)) GOTO(0x10DCCC);
    COUNT(4);
    hero::push_hero_probe(hero::x() + dx(), hero::y());
    CALL_ADDR(get_sprite_block_start, 0x10DC3E)
    COUNT(6);
    cpu.a[7] += 12;
    if (wall() || m().get(block_77_94) || m().get(block_48) || m().get(block_25)) GOTO(0x10DCCC);
    COUNT(2);
    push_long(cpu.d[7]);
    CALL_ADDR(set_tovi_position_start, 0x10DC5A)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x10DCCC);
  LABEL(0x10DC64)
    // Caught by a slope: one row down, up or none, and one column across.
    COUNT(3);
    hero::move_rows(1);
    GOTO(0x10DC80);
  LABEL(0x10DC70)
    COUNT(3);
    hero::move_rows(-1);
  LABEL(0x10DC80)
    COUNT(3);
    s().set(sprite_record::jumping_down, 0);
    push_long(cpu.d[7]);
    CALL_ADDR(set_tovi_position_start, 0x10DC94)
    COUNT(3);
    cpu.a[7] += 4;
    s().set(sprite_record::image_changed, 0);
    GOTO(0x10DCCC);
  LABEL(0x10DCA0)
    // A halt block: the frame ends here, rows fallen so far kept.
    COUNT(1);
    s().set(sprite_record::moved, 0);
  LABEL(0x10DCCC)
    COUNT(3);
    movem_pop(kD5D6D7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(check_map_while_jump_descent, 0x10D94C, 0x10D99A, 0x10D9BA, 0x10D9D0, 0x10DA0A, 0x10DA22,
                 0x10DA70, 0x10DA86, 0x10DA9A, 0x10DAF0, 0x10DAFE, 0x10DB18, 0x10DB40, 0x10DB70, 0x10DB8C,
                 0x10DBA0, 0x10DBE0, 0x10DBEA, 0x10DBF2, 0x10DC06, 0x10DC24, 0x10DC3E, 0x10DC5A, 0x10DC64,
                 0x10DC70, 0x10DC80, 0x10DC94, 0x10DCA0, 0x10DCCC);

// jump_up(stick): A4 the stick_record, D7 the row being risen.
ROUTINE(jump_up, 0x10DCE8, 0x10DDBA) {
  BEGIN(jump_up)
    COUNT(6);
    link(6, 0);
    movem_push(kD7A4);
    cpu.a[4] = frame_arg(0);
    Record{cpu.a[4]}.set(stick_record_fields::direction,
                         uint32_t(Record{cpu.a[4]}.get(stick_record_fields::jump_direction)));
    cpu.d[7] = 1;
  LABEL(0x10DD00)
    COUNT(4);
    if (int32_t(cpu.d[7]) > hero::rows_of_phase()) GOTO(0x10DD4A);
    COUNT(3);
    hero::push_hero_probe(hero::x(), hero::y() - 1);
    CALL_ADDR(get_sprite_block_start, 0x10DD1A)
    COUNT(3);
    cpu.a[7] += 12;
    if (!wall()) GOTO(0x10DD30);
    // A wall overhead ends the rise in this frame.
    COUNT(3);
    hero::end_rise();
    GOTO(0x10DD4A);
  LABEL(0x10DD30)
    COUNT(5);
    hero::move_rows(-1);
    s().set(sprite_record::moved, 1);
    cpu.d[7] += 1;
    BACK_EDGE(0x10DD00);
  LABEL(0x10DD4A)
    // Sideways by the stick, tested 2, 1, 6, 7.
    COUNT(3);
    cpu.d[0] = Record{cpu.a[4]}.get(stick_record_fields::direction);
    if (cpu.d[0] == hero::kDirectionRight || cpu.d[0] == hero::kDirectionUpRight) GOTO(0x10DD62);
    COUNT(2);
    if (cpu.d[0] == hero::kDirectionLeft || cpu.d[0] == hero::kDirectionUpLeft) GOTO(0x10DD72);
    GOTO(0x10DD82);
  LABEL(0x10DD62)
    COUNT(2);
    push_long(1);
    CALL(jump_up_dir, 0x10DD6A)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x10DD82);
  LABEL(0x10DD72)
    COUNT(2);
    push_long(uint32_t(-1));
    CALL(jump_up_dir, 0x10DD7A)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x10DD82)
    // The next phase; past the last the rise is over and the descent starts at phase 3.
    COUNT(3);
    if (s().get(sprite_record::jumping_up) != 1) GOTO(0x10DDAE);
    COUNT(4);
    s().set(sprite_record::jump_phase, uint32_t(hero::phase() + 1));
    if (hero::phase() != kRisePhases) GOTO(0x10DDAE);
    COUNT(4);
    hero::end_rise();
    s().set(sprite_record::jump_phase, uint32_t(kRisePhases - 1));
  LABEL(0x10DDAE)
    COUNT(3);
    movem_pop(kD7A4);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(jump_up, 0x10DD00, 0x10DD1A, 0x10DD30, 0x10DD4A, 0x10DD62, 0x10DD6A, 0x10DD72, 0x10DD7A,
                 0x10DD82, 0x10DDAE);

// jump_up_dir(dx): D7 dx, D6 the columns still to move.
ROUTINE(jump_up_dir, 0x10DDBA, 0x10DE6C) {
  BEGIN(jump_up_dir)
    COUNT(5);
    link(6, 0);
    movem_push(kD6D7);
    cpu.d[7] = frame_arg(0);
    // The sideways action, also when the rise has already ended in this frame.
    push_long(kActionSideways);
    CALL_ADDR(go_find_hero_action_start, 0x10DDCE)
    COUNT(4);
    cpu.a[7] += 4;
    cpu.d[6] = hero::phase() < kWidePhases ? 2 : 1;
  LABEL(0x10DDDE)
    COUNT(3);
    if (cpu.d[6] == 0 || s().get(sprite_record::jumping_up) != 1) GOTO(0x10DE60);
    COUNT(4);
    hero::push_hero_probe(hero::x() + dx(), hero::y());
    CALL_ADDR(get_sprite_block_start, 0x10DDF8)
    COUNT(4);
    cpu.a[7] += 12;
    if (!slope_beside()) GOTO(0x10DE26);
    // A slope the hero's way: onto it, and the jump is over without a descent.
    COUNT(2);
    push_long(cpu.d[7]);
    CALL_ADDR(set_tovi_position_start, 0x10DE0C)
    COUNT(5);
    cpu.a[7] += 4;
    s().set(sprite_record::jumping_up, 0);
    s().set(sprite_record::big_jump, 0);
    slot_frame_counter.at(0).set(1);
    GOTO(0x10DE60);
  LABEL(0x10DE26)
    COUNT(2);
    if (!wall()) GOTO(0x10DE38);
    COUNT(3);
    hero::end_rise();
    GOTO(0x10DE60);
  LABEL(0x10DE38)
    COUNT(2);
    push_long(cpu.d[7]);
    CALL_ADDR(set_tovi_position_and_dir_start, 0x10DE44)
    COUNT(3);
    cpu.a[7] += 4;
    cpu.d[6] -= 1;
    BACK_EDGE(0x10DDDE);
  LABEL(0x10DE60)
    COUNT(3);
    movem_pop(kD6D7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(jump_up_dir, 0x10DDCE, 0x10DDDE, 0x10DDF8, 0x10DE0C, 0x10DE26, 0x10DE38, 0x10DE44, 0x10DE60);
