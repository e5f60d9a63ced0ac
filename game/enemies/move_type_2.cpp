// Move type 2: the slot's macro is its whole motion, one word per call; after a number of
// passes the enemy may turn back and may break into an alternate macro by chance.
#include "game/common/steps.h"
#include "game/enemies/setup_steps.h"
#include "game/game_routines.h"

namespace {
namespace spr = sprite_record;
namespace m2 = sprite_record::move_2;

constexpr uint32_t kTurnsBack = 10;
}  // namespace

// move_type_2(slot): D7 the index at which the end mark was met (0: word 0), D0 the slot then
// the result, D1 the macro word then the facing, A0 the sprite_record.
ROUTINE(move_type_2, 0x11076A, 0x1108FC) {
  BEGIN(move_type_2)
    COUNT(7);
    link(6, 0);
    movem_push(kD7);
    cpu.d[0] = frame_arg(0) & 0xFFFF;
    slot_frame_counter.at(cpu.d[0]).set(slot_frame_counter.at(cpu.d[0]).get() + 1);
  LABEL(0x110788)
    COUNT(6);
    cpu.d[0] = frame_arg(0) & 0xFFFF;
    cpu.d[1] = read16(slot_macro_pointer.at(cpu.d[0]).get() + 2 * slot_frame_counter.at(cpu.d[0]).get());
    if (cpu.d[1] != macro_word::pass_end) GOTO(0x1108C4);
    // An end mark at word 0 is a macro with no words: this pass is counted and the call ends,
    // where the loop would otherwise turn for ever.
    COUNT(8);
    cpu.d[7] = slot_frame_counter.at(cpu.d[0]).get();
    slot_frame_counter.at(cpu.d[0]).set(0);
    cpu.a[0] = sprite_records.at(cpu.d[0]).get();
    Record{cpu.a[0]}.set(m2::passes_left, Record{cpu.a[0]}.get(m2::passes_left) - 1);
    if (Record{cpu.a[0]}.get(m2::passes_left) == 0) GOTO(0x110810);
    COUNT(2);
    if (cpu.d[7] == 0) GOTO(0x1108F4);
    BACK_EDGE(0x110788);
  LABEL(0x110810)
    COUNT(12);
    {
      const Record s{cpu.a[0]};
      cpu.d[1] = uint32_t(s.get(spr::facing));  // the facing before any turn
      s.set(m2::passes_left, s.get(m2::passes));
      if (s.get(m2::macro_direction) == kTurnsBack) {
        const int32_t x = Record{position_records.at(cpu.d[0]).get()}.get(position_record::x);
        if (s.get(spr::facing) == kFacingRight) {
          s.set(spr::facing, kFacingLeft);
          s.set(m2::image_offset, enemy_setup::kLeftImages);
          slot_x.at(cpu.d[0]).set(uint32_t(x - enemy_setup::kLeftEdge));
        } else {
          s.set(spr::facing, kFacingRight);
          s.set(m2::image_offset, enemy_setup::kRightImages);
          slot_x.at(cpu.d[0]).set(uint32_t(x - enemy_setup::kRightEdge));
        }
      }
    }
    push_args({frame_arg(0), cpu.d[1]});
    CALL(check_for_alternate_macro, 0x1108A2)
    COUNT(3);
    cpu.a[7] += 8;
    if (tested(cpu.d[0]) != 0) GOTO(0x1108EC);
    COUNT(2);
    if (cpu.d[7] == 0) GOTO(0x1108F4);
    BACK_EDGE(0x110788);
  LABEL(0x1108C4)
    COUNT(6);
    cpu.a[0] = sprite_records.at(cpu.d[0]).get();
    push_args({frame_arg(0), uint32_t(Record{cpu.a[0]}.get(m2::image_offset)), cpu.d[1]});
    CALL_ADDR(get_new_macro_image_start, 0x1108E0)
    COUNT(2);
    cpu.a[7] += 12;
    GOTO(0x1108F4);
  LABEL(0x1108EC)
    COUNT(1);
    set_d0(1);
    GOTO(0x1108FA);
  LABEL(0x1108F4)
    COUNT(1);
    set_d0(0);
  LABEL(0x1108FA)
    COUNT(3);
    movem_pop(kD7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(move_type_2, 0x110788, 0x110810, 0x1108A2, 0x1108C4, 0x1108E0, 0x1108EC, 0x1108F4, 0x1108FA);
