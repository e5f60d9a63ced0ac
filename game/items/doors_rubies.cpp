// Doors and rubies. A door opens by the key rules, or always while open_doors_flag is set;
// a shut door puts up the locked sign straight on the page on show and waits for a press,
// and the playfield loop wipes it again later in that frame. Rubies are paid when there are
// enough; otherwise the rubies sign is asked for, which the playfield loop shows like the
// got sign. Both signs are fixed panels whatever their texts' lengths.
#include "game/common/steps.h"
#include "game/game_routines.h"
#include "game/items/sign_panel.h"

namespace {
using namespace sign_panel;
constexpr uint32_t kPageBytes = 99840, kPageStart = 32;
constexpr uint32_t kLockedLeft = 128, kLockedTop = 100, kLockedRight = 256, kLockedBottom = 138;
constexpr uint32_t kLockedX = 160, kLockedY = 104;
constexpr uint32_t kRubiesLeft = 128, kRubiesTop = 85, kRubiesRight = 260, kRubiesBottom = 150;
constexpr uint32_t kRubiesX1 = 142, kRubiesY1 = 90, kRubiesX2 = 158, kRubiesY2 = 115;
constexpr uint32_t kRubies = 21;  // the item whose count is the rubies
}  // namespace

// can_open_door(block, place): D0 the key's answer, then the result.
ROUTINE(can_open_door, 0x11C3A0, 0x11C40A) {
  BEGIN(can_open_door)
    COUNT(3);
    link(6, 0);
    if (tested(open_doors_flag.get()) == 0) GOTO(0x11C3B4);
    COUNT(3);
    set_d0(1);
    unlk(6);
    RTS();
  LABEL(0x11C3B4)
    COUNT(3);
    push_args({frame_arg(0), frame_arg(1)});
    CALL_ADDR(check_for_key_start, 0x11C3C4)
    // The key's answer is a byte.
    COUNT(3);
    cpu.a[7] += 8;
    if ((cpu.d[0] & 0xFF) == 0) GOTO(0x11C3D2);
    COUNT(3);
    set_d0(cpu.d[0] & 0xFF);
    unlk(6);
    RTS();
  LABEL(0x11C3D2)
    // Shut: the sign goes on the page on show, so it is seen without a flip.
    COUNT(3);
    cpu.d[0] = plane_a_selector.get();
    cpu.d[1] = kPageBytes;
    CALL_ADDR(mul32_start, 0x11C3E0)
    COUNT(3);
    push_long(cpu.d[0] + kPageStart);
    CALL(bring_up_locked_sign, 0x11C3EE)
    COUNT(2);
    cpu.a[7] += 4;
    CALL_ADDR(wait_for_button_press_music_start, 0x11C3F6)
    // The press that closed the sign is not the hero's action.
    COUNT(4);
    input_buttons.set(0);
    set_d0(0);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(can_open_door, 0x11C3B4, 0x11C3C4, 0x11C3D2, 0x11C3E0, 0x11C3EE, 0x11C3F6);

// bring_up_locked_sign(offset): D7 the page.
ROUTINE(bring_up_locked_sign, 0x11C40A, 0x11C474) {
  BEGIN(bring_up_locked_sign)
    COUNT(10);
    movem_push(kD7);
    cpu.d[7] = plane_a_memory.get() + movem_arg(0, kD7);
    push_args({cpu.d[7], kLockedLeft, kLockedTop, kLockedRight, kLockedBottom, kFill, kOutline});
    CALL_ADDR(draw_outlined_box_start, 0x11C436)
    COUNT(6);
    cpu.a[7] += kBoxArgBytes;
    push_args({kLockedX, kLockedY, locked_sign_text.address(), cpu.d[7]});
    CALL_ADDR(font_draw_start, 0x11C45A)
    COUNT(4);
    cpu.a[7] += kTextArgBytes;
    locked_sign_clear.set(0);
    movem_pop(kD7);
    RTS();
  END
}
REGISTER_ROUTINE(bring_up_locked_sign, 0x11C436, 0x11C45A);

// take_out_locked_sign(offset): no registers kept.
ROUTINE(take_out_locked_sign, 0x11C474, 0x11C4BE) {
  BEGIN(take_out_locked_sign)
    COUNT(9);
    push_args({plane_a_memory.get() + entry_arg(0), kLockedLeft, kLockedTop, kLockedRight, kLockedBottom, kWipe, kWipe});
    CALL_ADDR(draw_outlined_box_start, 0x11C4A8)
    COUNT(3);
    cpu.a[7] += kBoxArgBytes;
    locked_sign_clear.set(1);
    RTS();
  END
}
REGISTER_ROUTINE(take_out_locked_sign, 0x11C4A8);

// use_rubies(amount): D0 the count, then the result. The amount is signed, the count an
// unsigned word; the payment is a word subtraction.
ROUTINE(use_rubies, 0x11C4BE, 0x11C4F8) {
  BEGIN(use_rubies)
    COUNT(5);
    link(6, 0);
    cpu.d[0] = item_quantities.at(kRubies).get();
    if (int32_t(frame_arg(0)) > int32_t(cpu.d[0])) GOTO(0x11C4E8);
    COUNT(4);
    item_quantities.at(kRubies).set((cpu.d[0] - frame_arg(0)) & 0xFFFF);
    set_d0(1);
    unlk(6);
    RTS();
  LABEL(0x11C4E8)
    // Not enough: a request, not a count, so refusals in one frame show one sign.
    COUNT(4);
    rubies_sign_request.set(1);
    set_d0(0);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(use_rubies, 0x11C4E8);

// display_rubies_sign(offset): D7 the page.
ROUTINE(display_rubies_sign, 0x11C4F8, 0x11C574) {
  BEGIN(display_rubies_sign)
    COUNT(10);
    movem_push(kD7);
    cpu.d[7] = plane_a_memory.get() + movem_arg(0, kD7);
    push_args({cpu.d[7], kRubiesLeft, kRubiesTop, kRubiesRight, kRubiesBottom, kFill, kOutline});
    CALL_ADDR(draw_outlined_box_start, 0x11C526)
    COUNT(6);
    cpu.a[7] += kBoxArgBytes;
    push_args({kRubiesX1, kRubiesY1, rubies_sign_text_1.address(), cpu.d[7]});
    CALL_ADDR(font_draw_start, 0x11C546)
    COUNT(6);
    cpu.a[7] += kTextArgBytes;
    push_args({kRubiesX2, kRubiesY2, rubies_sign_text_2.address(), cpu.d[7]});
    CALL_ADDR(font_draw_start, 0x11C566)
    COUNT(3);
    cpu.a[7] += kTextArgBytes;
    movem_pop(kD7);
    RTS();
  END
}
REGISTER_ROUTINE(display_rubies_sign, 0x11C526, 0x11C546, 0x11C566);

// wait_rubies_sign(): no registers kept.
ROUTINE(wait_rubies_sign, 0x11C574, 0x11C5A4) {
  BEGIN(wait_rubies_sign)
    COUNT(3);
    rubies_sign_state.set(1);
    rubies_sign_request.set(0);
    CALL_ADDR(wait_for_button_press_music_start, 0x11C58E)
    COUNT(2);
    input_buttons.set(0);
    RTS();
  END
}
REGISTER_ROUTINE(wait_rubies_sign, 0x11C58E);

// take_out_rubies_sign(offset): no registers kept.
ROUTINE(take_out_rubies_sign, 0x11C5A4, 0x11C5EC) {
  BEGIN(take_out_rubies_sign)
    COUNT(9);
    push_args({plane_a_memory.get() + entry_arg(0), kRubiesLeft, kRubiesTop, kRubiesRight, kRubiesBottom, kWipe, kWipe});
    CALL_ADDR(draw_outlined_box_start, 0x11C5D6)
    COUNT(3);
    cpu.a[7] += kBoxArgBytes;
    rubies_sign_state.set(0);
    RTS();
  END
}
REGISTER_ROUTINE(take_out_rubies_sign, 0x11C5D6);
