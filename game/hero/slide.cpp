// One frame of a slide down a slope: up to two steps, each sideways, diagonally down or
// straight down, until the hero reaches ground that holds it.
#include "game/game_routines.h"
#include "game/hero/hero_steps.h"

namespace {
using namespace motion_record;

using hero::kActionStand;
using hero::kColumnA;
using hero::kColumnB;

constexpr uint32_t kStepsPerFrame = 2;

// Ground the slide can step onto: a floor, a column, a rise or an exit, or the slope's own
// code (the long at A4, a field of the hero's motion_record).
bool holds() {
  const Record m = hero::motion();
  return m.get(block_floor) || m.get(block_48) || m.get(block_25) || m.get(block_82) || m.get(block_12) ||
         read32(cpu.a[4]) != 0;
}
int32_t dx() { return int32_t(cpu.d[7]); }
}  // namespace

// slide(dx, slope_flag): D7 dx, A4 slope_flag, D6 the steps made, A3 the hero's motion_record.
ROUTINE(slide, 0x10E05C, 0x10E1FC) {
  BEGIN(slide)
    COUNT(6);
    link(6, 0);
    movem_push(kD6D7A3A4);
    cpu.d[7] = frame_arg(0);
    cpu.a[4] = frame_arg(1);
    cpu.a[3] = hero::motion().address;
    cpu.d[6] = 0;
  LABEL(0x10E07A)
    COUNT(4);
    hero::push_probe(hero::x() + dx(), hero::y(), cpu.a[3]);
    CALL_ADDR(get_sprite_block_start, 0x10E092)
    COUNT(3);
    cpu.a[7] += 12;
    if (!holds()) GOTO(0x10E0B2);
    COUNT(1);
    push_long(cpu.d[7]);
    CALL_ADDR(set_tovi_position_start, 0x10E0A8)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x10E150);
  LABEL(0x10E0B2)
    COUNT(4);
    hero::push_probe(hero::x() + dx(), hero::y() + 1, cpu.a[3]);
    CALL_ADDR(get_sprite_block_start, 0x10E0CA)
    COUNT(3);
    cpu.a[7] += 12;
    if (!holds()) GOTO(0x10E0F2);
    COUNT(1);
    push_long(cpu.d[7]);
    CALL_ADDR(set_tovi_position_start, 0x10E0E0)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x10E13C);
  LABEL(0x10E0F2)
    // The cell under the hero: straight down while the slope goes on below, else down and
    // across.
    COUNT(4);
    hero::push_probe(hero::x(), hero::y() + 1, cpu.a[3]);
    CALL_ADDR(get_sprite_block_start, 0x10E10A)
    COUNT(3);
    cpu.a[7] += 12;
    if (read32(cpu.a[4]) != 0) GOTO(0x10E13C);
    COUNT(1);
    push_long(cpu.d[7]);
    CALL_ADDR(set_tovi_position_start, 0x10E138)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x10E13C)
    COUNT(4);
    hero::move_rows(1);
  LABEL(0x10E150)
    // What the last probe found decides whether the slide goes on.
    COUNT(4);
    hero::sprite().set(sprite_record::image_changed, 0);
    if (hero::motion().get(block_floor) || hero::motion().get(block_12)) GOTO(0x10E1D6);
    COUNT(2);
    if (!hero::motion().get(block_48)) GOTO(0x10E184);
    COUNT(3);
    push_args({hero::x(), hero::y() + 1});
    CALL_ADDR(old_get_sprite_block_start, 0x10E16A)
    COUNT(3);
    cpu.a[7] += 8;
    if (cpu.d[0] != kColumnA) GOTO(0x10E1D6);
    COUNT(3);
    push_args({hero::x(), hero::y() - 1});
    CALL_ADDR(old_get_sprite_block_start, 0x10E17A)
    COUNT(3);
    cpu.a[7] += 8;
    if (cpu.d[0] != kColumnA) GOTO(0x10E1D6);
    GOTO(0x10E1C4);
  LABEL(0x10E184)
    COUNT(2);
    if (!hero::motion().get(block_25)) GOTO(0x10E1C4);
    COUNT(3);
    push_args({hero::x(), hero::y() + 1});
    CALL_ADDR(old_get_sprite_block_start, 0x10E19A)
    COUNT(3);
    cpu.a[7] += 8;
    if (cpu.d[0] != kColumnB) GOTO(0x10E1D6);
    COUNT(3);
    push_args({hero::x(), hero::y() - 1});
    CALL_ADDR(old_get_sprite_block_start, 0x10E1AA)
    COUNT(3);
    cpu.a[7] += 8;
    if (cpu.d[0] != kColumnB) GOTO(0x10E1D6);
  LABEL(0x10E1C4)
    COUNT(3);
    cpu.d[6] += 1;
    if (cpu.d[6] < kStepsPerFrame) BACK_EDGE(0x10E07A);
    GOTO(0x10E1F0);
  LABEL(0x10E1D6)
    // The slide ends: standing, unless a thrust runs and keeps its own action.
    COUNT(2);
    if (hero::sprite().get(sprite_record::thrusting)) GOTO(0x10E1F0);
    COUNT(2);
    push_long(kActionStand);
    CALL_ADDR(go_find_hero_action_start, 0x10E1E8)
    COUNT(2);
    cpu.a[7] += 4;
    slot_frame_counter.at(0).set(0);
  LABEL(0x10E1F0)
    COUNT(3);
    movem_pop(kD6D7A3A4);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(slide, 0x10E07A, 0x10E092, 0x10E0A8, 0x10E0B2, 0x10E0CA, 0x10E0E0, 0x10E0F2, 0x10E10A,
                 0x10E138, 0x10E13C, 0x10E150, 0x10E16A, 0x10E17A, 0x10E184, 0x10E19A, 0x10E1AA, 0x10E1C4,
                 0x10E1D6, 0x10E1E8, 0x10E1F0);
