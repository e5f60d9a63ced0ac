// The got sign, which names the permanent item just picked up, and the clean-disc sign shown
// after a failed disc read: framed panels with text in the font, drawn into one of plane A's
// two pages, given as its offset from plane_a_memory. The playfield loop shows the got sign
// over two frames: drawn into the page being drawn, waited on once that page is on show, and
// wiped from it in the next frame.
#include "game/common/steps.h"
#include "game/game_routines.h"
#include "game/items/sign_panel.h"
#include "runtime/core/ops.h"

namespace {
using namespace sign_panel;
// An item's entry of item_name_table: the addresses of its two texts, drawn on one line.
constexpr uint32_t kEntryShift = 3;  // 8 bytes per item
constexpr uint32_t kFirstText = 0, kSecondText = 4;
// The got sign: centred on x 192 over rows 100-138, 20 pixels before the first text, 4
// between the texts and about 20 after the second.
constexpr uint32_t kCentre = 192, kTop = 100, kBottom = 138, kTextY = 104;
constexpr uint32_t kLead = 20, kGap = 4, kMargins = 44;
// The clean-disc sign.
constexpr uint32_t kCleanLeft = 128, kCleanTop = 85, kCleanRight = 274, kCleanBottom = 150;
constexpr uint32_t kCleanX1 = 144, kCleanY1 = 90, kCleanX2 = 156, kCleanY2 = 115;

constexpr uint16_t kGotSaved = regs_d(5, 7) | regs_a(3, 3);
}  // namespace

// tell_what_got(item): the frame only. A second request before the sign is shown only
// names another item.
ROUTINE(tell_what_got, 0x11B06C, 0x11B090) {
  BEGIN(tell_what_got)
    COUNT(5);
    link(6, 0);
    got_sign_request.set(1);
    got_item.set(frame_arg(0));
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(tell_what_got);

// display_got_sign(offset): D7 the page, A3 the item's entry, D6 and D5 its texts' widths.
ROUTINE(display_got_sign, 0x11B090, 0x11B17E) {
  BEGIN(display_got_sign)
    COUNT(11);
    movem_push(kGotSaved);
    cpu.d[7] = plane_a_memory.get() + movem_arg(0, kGotSaved);
    // The item is the low word of got_item; its entry is indexed by a signed word.
    cpu.d[0] = uint32_t(int32_t(int16_t(got_item.get())));
    cpu.d[0] = op_asl_l(cpu.d[0], kEntryShift);
    cpu.a[3] = item_name_table.address() + uint32_t(int32_t(int16_t(cpu.d[0])));
    push_long(read32(cpu.a[3] + kFirstText));
    CALL_ADDR(font_string_width_start, 0x11B0C0)
    COUNT(4);
    cpu.a[7] += 4;
    cpu.d[6] = cpu.d[0];
    push_long(read32(cpu.a[3] + kSecondText));
    CALL_ADDR(font_string_width_start, 0x11B0D0)
    COUNT(6);
    cpu.a[7] += 4;
    cpu.d[5] = cpu.d[0];
    cpu.d[0] = cpu.d[6] + cpu.d[5] + kMargins;
    cpu.d[1] = 2;
    CALL_ADDR(sdiv32_start, 0x11B0E8)
    COUNT(13);
    got_sign_right.set(kCentre + cpu.d[0]);
    got_sign_left.set(kCentre - cpu.d[0]);
    push_args({cpu.d[7], got_sign_left.get(), kTop, got_sign_right.get(), kBottom, kFill, kOutline});
    CALL_ADDR(draw_outlined_box_start, 0x11B12A)
    COUNT(8);
    cpu.a[7] += kBoxArgBytes;
    push_args({got_sign_left.get() + kLead, kTextY, read32(cpu.a[3] + kFirstText), cpu.d[7]});
    CALL_ADDR(font_draw_start, 0x11B14C)
    COUNT(9);
    cpu.a[7] += kTextArgBytes;
    push_args({got_sign_left.get() + cpu.d[6] + kLead + kGap, kTextY, read32(cpu.a[3] + kSecondText), cpu.d[7]});
    CALL_ADDR(font_draw_start, 0x11B16E)
    COUNT(3);
    cpu.a[7] += kTextArgBytes;
    movem_pop(kGotSaved);
    RTS();
  END
}
REGISTER_ROUTINE(display_got_sign, 0x11B0C0, 0x11B0D0, 0x11B0E8, 0x11B12A, 0x11B14C, 0x11B16E);

// wait_got_sign(): no registers kept. The buttons are cleared after the press, so that the
// press that closed the sign is not taken as the hero's action.
ROUTINE(wait_got_sign, 0x11B17E, 0x11B1AA) {
  BEGIN(wait_got_sign)
    COUNT(3);
    got_sign_state.set(1);
    got_sign_request.set(0);
    CALL_ADDR(wait_for_button_press_music_start, 0x11B196)
    COUNT(2);
    input_buttons.set(0);
    RTS();
  END
}
REGISTER_ROUTINE(wait_got_sign, 0x11B196);

// take_out_got_sign(offset): no registers kept. It wipes the rectangle the last display drew.
ROUTINE(take_out_got_sign, 0x11B1AA, 0x11B1EE) {
  BEGIN(take_out_got_sign)
    COUNT(9);
    push_args({plane_a_memory.get() + entry_arg(0), got_sign_left.get(), kTop, got_sign_right.get(), kBottom, kWipe,
               kWipe});
    CALL_ADDR(draw_outlined_box_start, 0x11B1DA)
    COUNT(3);
    cpu.a[7] += kBoxArgBytes;
    got_sign_state.set(0);
    RTS();
  END
}
REGISTER_ROUTINE(take_out_got_sign, 0x11B1DA);

// display_clean_disc_sign(offset): D7 the page. It has no take-out of its own.
ROUTINE(display_clean_disc_sign, 0x11B1EE, 0x11B26E) {
  BEGIN(display_clean_disc_sign)
    COUNT(10);
    movem_push(kD7);
    cpu.d[7] = plane_a_memory.get() + movem_arg(0, kD7);
    push_args({cpu.d[7], kCleanLeft, kCleanTop, kCleanRight, kCleanBottom, kFill, kOutline});
    CALL_ADDR(draw_outlined_box_start, 0x11B21C)
    COUNT(6);
    cpu.a[7] += kBoxArgBytes;
    push_args({kCleanX1, kCleanY1, clean_disc_text_1.address(), cpu.d[7]});
    CALL_ADDR(font_draw_start, 0x11B23C)
    COUNT(6);
    cpu.a[7] += kTextArgBytes;
    push_args({kCleanX2, kCleanY2, clean_disc_text_2.address(), cpu.d[7]});
    CALL_ADDR(font_draw_start, 0x11B25C)
    COUNT(3);
    cpu.a[7] += kTextArgBytes;
    movem_pop(kD7);
    RTS();
  END
}
REGISTER_ROUTINE(display_clean_disc_sign, 0x11B21C, 0x11B23C, 0x11B25C);
