// Alternate macros: a macro an enemy plays for a while in place of its own motion, started by
// chance from the walkers' and the macro enemies' own parameters or by the combat code, one
// macro word per step, for a number of passes.
#include "game/common/steps.h"
#include "game/enemies/setup_steps.h"
#include "game/game_routines.h"
#include "runtime/core/ops.h"

namespace {
namespace spr = sprite_record;

constexpr uint32_t kOwnDirection = 10;
using enemy_setup::kLeftImages;
using enemy_setup::kRightImages;
constexpr uint32_t kFreshStep = 255;  // the first step reads word 0

// The slot's own alternate-macro bytes: number, repeat, chance, direction, delay from here on.
// Move types 3 and 2 keep them at their own places; other types have none (0).
uint32_t own_parameters(Record sprite) {
  switch (sprite.get(spr::move_type)) {
    case 3: return sprite.address + spr::move_1_3::alt_macro_number.offset;
    case 2: return sprite.address + spr::move_2::alt_macro_number.offset;
    default: return 0;
  }
}
uint32_t signed_byte(uint32_t address) { return uint32_t(int32_t(int8_t(read8(address)))); }
constexpr uint32_t kNumber = 0, kRepeat = 1, kChance = 2, kDirection = 3, kDelay = 4;
}  // namespace

// check_for_alternate_macro(slot, direction): D0 the random number, then results; D1 the
// quotient; A0 the slot's own parameters.
ROUTINE(check_for_alternate_macro, 0x110336, 0x11059A) {
  BEGIN(check_for_alternate_macro)
    COUNT(6);
    link(6, 0);
    cpu.a[0] = own_parameters(Record{sprite_records.at(frame_arg(0)).get()});
    if (cpu.a[0] == 0) GOTO(0x110590);
    COUNT(4);
    if (read8(cpu.a[0] + kNumber) == 0) GOTO(0x110590);
    if (read8(cpu.a[0] + kChance) == 0) GOTO(0x110590);
    COUNT(2);
    if (int32_t(signed_byte(cpu.a[0] + kChance)) >= 10) GOTO(0x110430);
    COUNT(1);
    CALL_ADDR(randomize_start, 0x1103C6)
    COUNT(6);
    cpu.a[0] = own_parameters(Record{sprite_records.at(frame_arg(0)).get()});
    cpu.d[1] = 100;
    op_divs_w(1, signed_byte(cpu.a[0] + kChance), 0x1103E4);
    cpu.d[1] = uint32_t(int32_t(int16_t(cpu.d[1])));
    // A chance of -101 or below leaves no quotient: the macro starts, as with 10 or more.
    if (cpu.d[1] == 0) GOTO(0x110430);
    CALL_ADDR(smod32_start, 0x1103FA)
    COUNT(2);
    if (int32_t(cpu.d[0]) >= 10) GOTO(0x110590);
  LABEL(0x110430)
    COUNT(14);
    cpu.a[0] = own_parameters(Record{sprite_records.at(frame_arg(0)).get()});
    cpu.d[1] = signed_byte(cpu.a[0] + kDirection);
    if (cpu.d[1] == kOwnDirection) cpu.d[1] = frame_arg(1);
    push_args({frame_arg(0), signed_byte(cpu.a[0] + kNumber), signed_byte(cpu.a[0] + kRepeat), cpu.d[1],
               signed_byte(cpu.a[0] + kDelay)});
    CALL(set_alternate_macro, 0x110524)
    COUNT(3);
    cpu.a[7] += 20;
    if (tested(cpu.d[0]) != 0) GOTO(0x110590);
    COUNT(2);
    push_long(frame_arg(0));
    CALL(do_alternate_macro, 0x110560)
    COUNT(3);
    cpu.a[7] += 4;
    set_d0(1);
    GOTO(0x110594);
  LABEL(0x110590)
    COUNT(1);
    set_d0(0);
  LABEL(0x110594)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(check_for_alternate_macro, 0x1103C6, 0x1103FA, 0x110430, 0x110524, 0x110560, 0x110590,
                 0x110594);

// set_alternate_macro(slot, number, repeat, direction, delay): D0 the slot then the result, D1
// the direction then the delay, A0 the sprite_record.
ROUTINE(set_alternate_macro, 0x11059A, 0x110682) {
  BEGIN(set_alternate_macro)
    COUNT(6);
    link(6, 0);
    cpu.d[0] = frame_arg(0);
    if (frame_arg(2) == 0) GOTO(0x110676);
    // A number past the table would read the globals around it: refused like an empty entry.
    COUNT(4);
    if (!enemy_setup::playable_macro(frame_arg(1))) {
      COUNT(2);
      alt_macro_pointer.at(cpu.d[0]).set(0);
      GOTO(0x110676);
    }
    COUNT(4);
    alt_macro_pointer.at(cpu.d[0]).set(macro_table.at(frame_arg(1) - 1).get());
    if (alt_macro_pointer.at(cpu.d[0]).get() == 0) GOTO(0x110676);
    COUNT(8);
    cpu.a[0] = sprite_records.at(cpu.d[0]).get();
    alt_step.at(cpu.d[0]).set(kFreshStep);
    alt_repeat_count.at(cpu.d[0]).set(frame_arg(2) & 0xFF);
    cpu.d[1] = frame_arg(3);
    if (cpu.d[1] == kOwnDirection) cpu.d[1] = uint32_t(Record{cpu.a[0]}.get(spr::facing));
    COUNT(4);
    if (cpu.d[1] == kFacingRight) alt_image_offset.at(cpu.d[0]).set(kRightImages);
    if (cpu.d[1] == kFacingLeft) alt_image_offset.at(cpu.d[0]).set(kLeftImages);
    COUNT(10);
    Record{cpu.a[0]}.set(spr::alternate_active, 1);
    cpu.d[1] = frame_arg(4);
    if (int32_t(cpu.d[1]) < 1) cpu.d[1] = 1;
    if (int32_t(cpu.d[1]) >= 9) cpu.d[1] = 8;
    Record{cpu.a[0]}.set(spr::alternate_delay, cpu.d[1]);
    Record{cpu.a[0]}.set(spr::delay_count, cpu.d[1]);
    set_d0(0);
    GOTO(0x11067C);
  LABEL(0x110676)
    COUNT(1);
    set_d0(1);
  LABEL(0x11067C)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(set_alternate_macro, 0x110676, 0x11067C);

// do_alternate_macro(slot): D0 the slot, D1 the macro word.
ROUTINE(do_alternate_macro, 0x110682, 0x110710) {
  BEGIN(do_alternate_macro)
    COUNT(5);
    link(6, 0);
    cpu.d[0] = frame_arg(0);
    // Nothing set up (a refused set-up the combat code plays regardless): no word to play.
    if (alt_macro_pointer.at(cpu.d[0]).get() == 0) GOTO(0x11070A);
    COUNT(2);
    alt_step.at(cpu.d[0]).set((alt_step.at(cpu.d[0]).get() + 1) & 0xFF);
  LABEL(0x11069A)
    COUNT(6);
    cpu.d[0] = frame_arg(0);
    cpu.d[1] = read16(alt_macro_pointer.at(cpu.d[0]).get() + 2 * alt_step.at(cpu.d[0]).get());
    if (cpu.d[1] != macro_word::pass_end) GOTO(0x1106EA);
    COUNT(4);
    alt_repeat_count.at(cpu.d[0]).set((alt_repeat_count.at(cpu.d[0]).get() - 1) & 0xFF);
    if (alt_repeat_count.at(cpu.d[0]).get() != 0) {
      COUNT(2);
      alt_step.at(cpu.d[0]).set(0);
      BACK_EDGE(0x11069A);
    }
    COUNT(2);
    push_long(cpu.d[0]);
    CALL(end_alternate_macro, 0x1106DE)
    COUNT(1);
    cpu.a[7] += 4;
    GOTO(0x11070A);
  LABEL(0x1106EA)
    COUNT(4);
    push_args({cpu.d[0], alt_image_offset.at(cpu.d[0]).get(), cpu.d[1]});
    CALL_ADDR(get_new_macro_image_start, 0x110704)
    COUNT(1);
    cpu.a[7] += 12;
  LABEL(0x11070A)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(do_alternate_macro, 0x11069A, 0x1106DE, 0x1106EA, 0x110704, 0x11070A);

// end_alternate_macro(slot): A0 the sprite_record.
ROUTINE(end_alternate_macro, 0x110710, 0x11076A) {
  BEGIN(end_alternate_macro)
    COUNT(7);
    link(6, 0);
    cpu.a[0] = sprite_records.at(frame_arg(0)).get();
    // The position, the image and the alternate tables keep what the macro left.
    Record{cpu.a[0]}.set(spr::alternate_active, 0);
    Record{cpu.a[0]}.set(spr::delay_count, 1);
    Record{cpu.a[0]}.set(spr::image_changed, 0);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(end_alternate_macro);
