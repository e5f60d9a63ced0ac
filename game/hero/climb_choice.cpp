// The stick pushed up or down on the ground: a climb when a column of 48 or 25 goes on in that
// direction (the hero is first walked onto it from an approach block beside it), else a jump
// going up or a crouch going down.
#include "game/game_routines.h"
#include "game/hero/hero_steps.h"

namespace {
using namespace motion_record;
using namespace hero;

constexpr uint32_t kReady = 10;  // frames up_count and down_count need

bool climbing() {
  const Record s = hero::sprite();
  return s.get(sprite_record::climb_a) != 0 || s.get(sprite_record::climb_b) != 0;
}
bool on_column() {
  const Record m = hero::motion();
  return m.get(block_48) != 0 || m.get(block_25) != 0;
}
// The start of a climb either way: facing right, the image on the column, rows moved.
void start_climb(int32_t rows) {
  const Record s = hero::sprite();
  facing_before_climb.set(uint32_t(s.get(sprite_record::facing)));
  s.set(sprite_record::facing, kFacingRight);
  slot_x.at(0).set(uint32_t(hero::position().get(position_record::screen_x) - 8));
  slot_frame_counter.at(0).set(0);
  hero::move_rows(rows);
  s.set(sprite_record::moved, 1);
}
}  // namespace

// check_for_climb(dir): D7 dir, D6 the walk's step, D5 x where the walk began.
ROUTINE(check_for_climb, 0x10D7EA, 0x10D930) {
  BEGIN(check_for_climb)
    COUNT(6);
    link(6, 0);
    movem_push(kD5D6D7);
    cpu.d[7] = frame_arg(0);
    hero::push_hero_probe(hero::x(), hero::y());
    CALL_ADDR(get_sprite_block_start, 0x10D804)
    COUNT(3);
    cpu.a[7] += 12;
    if (!hero::motion().get(block_48)) GOTO(0x10D83A);
    COUNT(4);
    push_args({hero::x(), hero::y() + int32_t(cpu.d[7])});
    CALL_ADDR(old_get_sprite_block_start, 0x10D826)
    COUNT(3);
    cpu.a[7] += 8;
    if (cpu.d[0] != kColumnA) GOTO(0x10D83A);
    COUNT(2);
    hero::sprite().set(sprite_record::climb_a, 1);
    GOTO(0x10D922);
  LABEL(0x10D83A)
    COUNT(2);
    if (!hero::motion().get(block_25)) GOTO(0x10D868);
    COUNT(4);
    push_args({hero::x(), hero::y() + int32_t(cpu.d[7])});
    CALL_ADDR(old_get_sprite_block_start, 0x10D856)
    COUNT(3);
    cpu.a[7] += 8;
    if (cpu.d[0] != kColumnB) GOTO(0x10D868);
    COUNT(2);
    hero::sprite().set(sprite_record::climb_b, 1);
    GOTO(0x10D922);
  LABEL(0x10D868)
    // The approach blocks, each for one direction: 8 and 14 lie left of a column, 5 and 31
    // right of it.
    COUNT(10);
    {
      const Record m = hero::motion();
      const int32_t dir = int32_t(cpu.d[7]);
      if ((dir == 1 && m.get(block_8)) || (dir == -1 && m.get(block_14))) cpu.d[6] = 1;
      else if ((dir == 1 && m.get(block_5)) || (dir == -1 && m.get(block_31))) cpu.d[6] = uint32_t(-1);
      else GOTO(0x10D922);
    }
    COUNT(1);
    cpu.d[5] = uint32_t(hero::x());
  LABEL(0x10D8B0)
    // The walk over the row to the column, through walls; it gives up at the row's end and
    // puts the hero back where it began, with no climb.
    COUNT(3);
    if (on_column()) GOTO(0x10D8F0);
    COUNT(8);
    hero::move_columns(int32_t(cpu.d[6]));
    if (hero::x() < 0 || hero::x() >= int32_t(map_row_width.get())) GOTO(0x10D910);
    COUNT(3);
    hero::push_hero_probe(hero::x(), hero::y());
    CALL_ADDR(get_sprite_block_start, 0x10D8E4)
    COUNT(1);
    cpu.a[7] += 12;
    BACK_EDGE(0x10D8B0);
  LABEL(0x10D8F0)
    COUNT(4);
    if (hero::motion().get(block_48)) hero::sprite().set(sprite_record::climb_a, 1);
    if (hero::motion().get(block_25)) hero::sprite().set(sprite_record::climb_b, 1);
    GOTO(0x10D922);
  LABEL(0x10D910)
    COUNT(3);
    hero::move_columns(int32_t(cpu.d[5]) - hero::x());
  LABEL(0x10D922)
    COUNT(3);
    movem_pop(kD5D6D7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(check_for_climb, 0x10D804, 0x10D826, 0x10D83A, 0x10D856, 0x10D868, 0x10D8B0, 0x10D8E4,
                 0x10D8F0, 0x10D910, 0x10D922);

// check_which_upward_motion(stick): A4 the stick record.
ROUTINE(check_which_upward_motion, 0x10D642, 0x10D73A) {
  BEGIN(check_which_upward_motion)
    COUNT(5);
    link(6, 0);
    movem_push(kA4);
    cpu.a[4] = frame_arg(0);
    push_long(uint32_t(-1));
    CALL(check_for_climb, 0x10D654)
    COUNT(3);
    cpu.a[7] += 4;
    if (climbing()) GOTO(0x10D6D2);
    // No column above: a jump, unless the head is under a wall or the hero has just landed.
    COUNT(4);
    hero::push_hero_probe(hero::x(), hero::y() - 1);
    CALL_ADDR(get_sprite_block_start, 0x10D67C)
    COUNT(3);
    cpu.a[7] += 12;
    if (hero::motion().get(block_37_57_86)) GOTO(0x10D730);
    COUNT(2);
    if (hero::sprite().get(sprite_record::up_count) < kReady) GOTO(0x10D730);
    COUNT(3);
    hero::sprite().set(sprite_record::up_count, kReady);
    push_long(kActionInAir);
    CALL_ADDR(go_find_hero_action_start, 0x10D69A)
    COUNT(12);
    cpu.a[7] += 4;
    {
      const Record s = hero::sprite();
      const Record stick{cpu.a[4]};
      slot_frame_counter.at(0).set(0);
      s.set(sprite_record::moved, 1);
      s.set(sprite_record::image_changed, 0);
      s.set(sprite_record::jumping_up, 1);
      s.set(sprite_record::jump_phase, 0);
      stick.set(stick_record_fields::jump_direction, uint32_t(stick.get(stick_record_fields::direction)));
      stick.set(stick_record_fields::steer_direction, uint32_t(stick.get(stick_record_fields::direction)));
    }
    GOTO(0x10D730);
  LABEL(0x10D6D2)
    // Both kinds at once: the later choice, 11, stands.
    COUNT(2);
    if (!hero::sprite().get(sprite_record::climb_a)) GOTO(0x10D6EA);
    COUNT(2);
    push_long(kActionClimbUpA);
    CALL_ADDR(go_find_hero_action_start, 0x10D6E6)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x10D6EA)
    COUNT(2);
    if (!hero::sprite().get(sprite_record::climb_b)) GOTO(0x10D702);
    COUNT(2);
    push_long(kActionClimbUpB);
    CALL_ADDR(go_find_hero_action_start, 0x10D6FE)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x10D702)
    COUNT(12);
    Record{cpu.a[4]}.set(stick_record_fields::jump_direction, 0);
    start_climb(-1);
  LABEL(0x10D730)
    COUNT(3);
    movem_pop(kA4);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(check_which_upward_motion, 0x10D654, 0x10D67C, 0x10D69A, 0x10D6D2, 0x10D6E6, 0x10D6EA,
                 0x10D6FE, 0x10D702, 0x10D730);

// check_which_downward_motion(stick): A4 the stick record.
ROUTINE(check_which_downward_motion, 0x10D73A, 0x10D7EA) {
  BEGIN(check_which_downward_motion)
    COUNT(5);
    link(6, 0);
    movem_push(kA4);
    cpu.a[4] = frame_arg(0);
    push_long(1);
    CALL(check_for_climb, 0x10D74C)
    COUNT(3);
    cpu.a[7] += 4;
    if (climbing()) GOTO(0x10D778);
    // No column below: a crouch, once the hero has stood long enough.
    COUNT(2);
    if (hero::sprite().get(sprite_record::down_count) < kReady) GOTO(0x10D7E0);
    COUNT(2);
    hero::sprite().set(sprite_record::crouching, 1);
    hero::sprite().set(sprite_record::down_count, kReady);
    GOTO(0x10D7E0);
  LABEL(0x10D778)
    // Both kinds at once: the later choice, 14, stands.
    COUNT(2);
    if (!hero::sprite().get(sprite_record::climb_a)) GOTO(0x10D790);
    COUNT(2);
    push_long(kActionClimbDownA);
    CALL_ADDR(go_find_hero_action_start, 0x10D78C)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x10D790)
    COUNT(2);
    if (!hero::sprite().get(sprite_record::climb_b)) GOTO(0x10D7A8);
    COUNT(2);
    push_long(kActionClimbDownB);
    CALL_ADDR(go_find_hero_action_start, 0x10D7A4)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x10D7A8)
    COUNT(12);
    start_climb(3);
    Record{cpu.a[4]}.set(stick_record_fields::jump_direction, kDirectionDown);
  LABEL(0x10D7E0)
    COUNT(3);
    movem_pop(kA4);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(check_which_downward_motion, 0x10D74C, 0x10D778, 0x10D78C, 0x10D790, 0x10D7A4, 0x10D7A8,
                 0x10D7E0);
