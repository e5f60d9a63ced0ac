// Move type 4: a fixed course. The enemy walks the way it faces, falls at most three rows a
// step, takes its next facing from its pattern at each landing, and at block 74 starts the
// course again or leaves play.
#include "game/common/steps.h"
#include "game/enemies/setup_steps.h"
#include "game/game_routines.h"

namespace {
using namespace enemy_setup;
namespace spr = sprite_record;
namespace m4 = sprite_record::move_4;

constexpr uint32_t kMostRows = 3;      // fallen in one motion step
constexpr uint32_t kCourseEnd = 74;    // the block that ends the course

// Ground to land on, in the order the fall tests it.
bool lands(Record m) {
  return m.get(motion_record::block_floor) || m.get(motion_record::block_37_57_86) || m.get(motion_record::block_48) ||
         m.get(motion_record::block_25);
}
uint32_t push_probe(uint32_t slot) { return push_args({x_of(slot), y_of(slot), motion_of(slot).address}); }
}  // namespace

// move_type_4(slot, parity): D7 falling, D6 the rows fallen then the step's undo, D0 results,
// A0 the sprite_record.
ROUTINE(move_type_4, 0x10FF0E, 0x110336) {
  BEGIN(move_type_4)
    COUNT(8);
    link(6, 0);
    movem_push(kD6D7);
    cpu.d[7] = 0;
    push_probe(slot_arg());
    CALL_ADDR(get_sprite_block_start, 0x10FF3A)
    COUNT(3);
    cpu.a[7] += 12;
    if (motion_of(slot_arg()).get(motion_record::block_other) == 0) GOTO(0x110110);
    COUNT(1);
    cpu.d[6] = 0;
  LABEL(0x10FF60)
    COUNT(6);
    if (!(last_row() > y_of(slot_arg())) || lands(motion_of(slot_arg()))) GOTO(0x10FFE0);
    COUNT(8);
    position_of(slot_arg()).set(position_record::y, uint32_t(y_of(slot_arg()) + 1));
    slot_y.at(slot_arg()).set(slot_y.at(slot_arg()).get() + 1);
    push_probe(slot_arg());
    CALL_ADDR(get_sprite_block_start, 0x10FFC0)
    COUNT(4);
    cpu.a[7] += 12;
    cpu.d[6] += 1;
    if (cpu.d[6] < kMostRows) BACK_EDGE(0x10FF60);
  LABEL(0x10FFE0)
    COUNT(4);
    if (lands(motion_of(slot_arg()))) GOTO(0x10FFF0);
    COUNT(1);
    cpu.d[7] = 1;
    GOTO(0x1100A0);
  LABEL(0x10FFF0)
    // A landing turns the enemy by the pattern's next bit; past bit 15 it faces right.
    COUNT(6);
    cpu.a[0] = sprite_of(slot_arg()).address;
    if ((Record{cpu.a[0]}.get(m4::pattern) & Record{cpu.a[0]}.get(m4::pattern_mask) & 0xFFFF) == 0) GOTO(0x110040);
    COUNT(6);
    slot_x.at(slot_arg()).set(uint32_t(x_of(slot_arg()) - kLeftEdge));
    Record{cpu.a[0]}.set(spr::facing, kFacingLeft);
    push_args({frame_arg(0), kWalkLeftAction});
    CALL(go_find_action, 0x110030)
    COUNT(1);
    cpu.a[7] += 8;
    GOTO(0x110080);
  LABEL(0x110040)
    COUNT(6);
    slot_x.at(slot_arg()).set(uint32_t(x_of(slot_arg()) - kRightEdge));
    Record{cpu.a[0]}.set(spr::facing, kFacingRight);
    push_args({frame_arg(0), kWalkRightAction});
    CALL(go_find_action, 0x110070)
    COUNT(1);
    cpu.a[7] += 8;
  LABEL(0x110080)
    COUNT(5);
    slot_frame_counter.at(slot_arg()).set(0);
    cpu.a[0] = sprite_of(slot_arg()).address;
    Record{cpu.a[0]}.set(m4::pattern_mask, (Record{cpu.a[0]}.get(m4::pattern_mask) << 1) & 0xFFFF);
  LABEL(0x1100A0)
    COUNT(3);
    sprite_of(slot_arg()).set(spr::image_changed, 0);
    GOTO(0x110180);
  LABEL(0x110110)
    // A walking step; a wall refuses it and the enemy waits there, facing it.
    COUNT(5);
    if (uint32_t(sprite_of(slot_arg()).get(spr::facing)) == kFacingRight) {
      COUNT(1);
      cpu.d[6] = uint32_t(-1);
    } else {
      COUNT(1);
      cpu.d[6] = 1;
    }
    push_args({frame_arg(0), 0u - cpu.d[6], 0});
    CALL_ADDR(move_1_block_start, 0x110150)
    COUNT(4);
    cpu.a[7] += 12;
    if (!(last_row() < y_of(slot_arg()))) GOTO(0x110180);
    // Below the last row: taken back.
    COUNT(12);
    {
      const uint32_t slot = slot_arg();
      position_of(slot).set(position_record::y, uint32_t(last_row()));
      slot_y.at(slot).set(uint32_t(last_row() - 14));
      position_of(slot).set(position_record::x, uint32_t(x_of(slot)) + cpu.d[6]);
      slot_x.at(slot).set(slot_x.at(slot).get() + cpu.d[6]);
    }
  LABEL(0x110180)
    COUNT(4);
    push_args({x_of(slot_arg()), y_of(slot_arg())});
    CALL_ADDR(old_get_sprite_block_start, 0x1101A0)
    COUNT(3);
    cpu.a[7] += 8;
    if (cpu.d[0] != kCourseEnd) GOTO(0x110240);
    COUNT(3);
    cpu.a[0] = sprite_of(slot_arg()).address;
    if (Record{cpu.a[0]}.get(spr::restart_count) == 0) GOTO(0x1101E0);
    COUNT(3);
    Record{cpu.a[0]}.set(spr::restart_count, Record{cpu.a[0]}.get(spr::restart_count) - 1);
    if (Record{cpu.a[0]}.get(spr::restart_count) != 0) GOTO(0x1101E0);
    COUNT(2);
    slot_active.at(slot_arg()).set(0);
    GOTO(0x110300);
  LABEL(0x1101E0)
    COUNT(2);
    push_long(frame_arg(0));
    CALL_ADDR(reinit_sprite_start, 0x1101F0)
    COUNT(1);
    cpu.a[7] += 4;
    GOTO(0x110300);
  LABEL(0x110240)
    COUNT(6);
    cpu.a[0] = sprite_of(slot_arg()).address;
    if (Record{cpu.a[0]}.get(spr::image_changed) != 0 && frame_arg(1) == 0)
      Record{cpu.a[0]}.set(spr::image_changed, 0);
    COUNT(2);
    if (Record{cpu.a[0]}.get(spr::delay) < 2) GOTO(0x110310);
    COUNT(2);
    if (cpu.d[7] == 0) Record{cpu.a[0]}.set(spr::image_changed, 1);
    GOTO(0x110310);
  LABEL(0x110300)
    COUNT(1);
    set_d0(1);
    GOTO(0x110316);
  LABEL(0x110310)
    COUNT(1);
    set_d0(0);
  LABEL(0x110316)
    COUNT(3);
    movem_pop(kD6D7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(move_type_4, 0x10FF3A, 0x10FF60, 0x10FFC0, 0x10FFE0, 0x10FFF0, 0x110030, 0x110040, 0x110070,
                 0x110080, 0x1100A0, 0x110110, 0x110150, 0x110180, 0x1101A0, 0x1101E0, 0x1101F0, 0x110240, 0x110300,
                 0x110310, 0x110316);
