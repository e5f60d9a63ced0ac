// The main menu's per-field loop: the pointer moves the selection up and down the page and a
// button chooses; meanwhile the overworld music keeps going, the dimmer counts idle fields
// and, on the title menu, a long idle time starts the market demo. On the load and save pages
// the selection jumps over the slots that cannot be chosen.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint32_t kDemoIdlePasses = 1400;
constexpr uint32_t kDimmerIdlePasses = 54000;
constexpr uint32_t kDiscFailure = 3;
constexpr uint32_t kButtons = 0x3;
constexpr uint32_t kLastDirection = 8;
constexpr uint32_t kDirectionTable = 0x1087A6;  // nine words, in the module's code
constexpr uint32_t kDirectionBase = 0x1087A4;
constexpr uint32_t kQuitPage = 4;
constexpr uint32_t kMenuOptionWaits = 25;
constexpr uint16_t kD5toD7 = regs_d(5, 7);

uint32_t direction() { return stick_record.at(0).get(stick_record_fields::direction); }
bool idle_counts() { return market_demo.get() == 0; }
}  // namespace

// mmenu_loop(): D0 the wake flag, then the jump's target; the state is in the globals.
ROUTINE(mmenu_loop, 0x108692, 0x108888) {
  BEGIN(mmenu_loop)
    COUNT(1);
  LABEL(0x108696)
    COUNT(2);
    if (mmenu_done.get() != 0) GOTO(0x108880);
    COUNT(3);
    if (mmenu_request.get() != 0 || market_demo.get() != 0) GOTO(0x1086E2);
    COUNT(4);
    mmenu_idle_count.set(mmenu_idle_count.get() + 1);
    if (mmenu_idle_count.get() != kDemoIdlePasses) GOTO(0x1086E2);
    // The idle title menu hands over to the market demo, at once.
    COUNT(7);
    mkt_demo_stop_flag.set(0);
    market_demo.set(1);
    mkt_demo_new.set(1);
    mkt_demo_pos.set(demo_input_stream.address());
    mmenu_new_game.set(1);
    mmenu_done.set(1);
    GOTO(0x108880);
  LABEL(0x1086E2)
    COUNT(1);
    CALL_ADDR(wait_for_line_event_start, 0x1086E8)
    COUNT(4);
    if (play_ended_flag.get() == 0 || market_demo.get() != 0) GOTO(0x108702);
    COUNT(1);
    CALL_ADDR(play_overworld_music_start, 0x1086FE)
  LABEL(0x108702)
    COUNT(3);
    push_long(stick_record.address());
    CALL_ADDR(check_stick_start, 0x10870C)
    COUNT(3);
    cpu.a[7] += 4;
    if (mkt_demo_stop_flag.get() != 0) {
      // The player took the controls during the demo.
      COUNT(3);
      market_demo.set(0);
      mkt_demo_stop_flag.set(0);
      mmenu_idle_count.set(0);
    }
    // The dimmer: any movement or button wakes it.
    COUNT(3);
    cpu.d[0] = 1;
    if (direction() == 0) {
      COUNT(3);
      input_buttons.set(input_buttons.get() & kButtons);
      if (input_buttons.get() == 0) cpu.d[0] = 0;
    }
    COUNT(8);
    push_long(1);  // through sattenuation
    push_args({cpu.d[0], kDimmerIdlePasses, play_mode.get() == kDiscFailure ? 0 : 1,
               mmenu_request.get() == 0 ? 1 : 0});
    CALL_ADDR(screen_dimmer_start, 0x108758)
    COUNT(4);
    cpu.a[7] += 20;
    if (input_buttons.get() != 1 && input_buttons.get() != 2) GOTO(0x108788);
    // One button alone chooses; the pass ends there.
    COUNT(2);
    if (idle_counts()) mmenu_idle_count.set(0);
    CALL_ADDR(debounce_trig_start, 0x108776)
    COUNT(2);
    push_long(mmenu_option.get());
    CALL(mmenu_choice, 0x108780)
    COUNT(2);
    cpu.a[7] += 4;
    BACK_EDGE(0x108696);
  LABEL(0x108788)
    // The direction, through the module's table.
    COUNT(3);
    cpu.d[0] = direction();
    if (cpu.d[0] > kLastDirection) GOTO(0x108810);
    COUNT(3);
    JUMP(kDirectionBase + uint32_t(int16_t(read16(kDirectionTable + 2 * cpu.d[0]))));
  LABEL(0x1087B8)
    // Up, to the previous option.
    COUNT(3);
    if (idle_counts()) mmenu_idle_count.set(0);
    if (mmenu_option.get() == 0) GOTO(0x108810);
    COUNT(2);
    push_long(0xFFFFFFFF);
    CALL(can_save_restore, 0x1087D2)
    COUNT(3);
    cpu.a[7] += 4;
    if (cpu.d[0] == 0) GOTO(0x108810);
    COUNT(2);
    mmenu_option.set(mmenu_option.get() - 1);
    GOTO(0x108810);
  LABEL(0x1087E2)
    // Down, to the next option.
    COUNT(5);
    if (idle_counts()) mmenu_idle_count.set(0);
    if (int32_t(mmenu_option.get()) == int32_t(mmenu_option_count.get()) - 1) GOTO(0x108810);
    COUNT(2);
    push_long(1);
    CALL(can_save_restore, 0x1087FE)
    COUNT(3);
    cpu.a[7] += 4;
    if (cpu.d[0] == 0) GOTO(0x108810);
    COUNT(1);
    mmenu_option.set(mmenu_option.get() + 1);
  LABEL(0x108810)
    // After a disc failure, page 4 keeps its last option (back to the game) out of reach.
    COUNT(6);
    if (mmenu_page.get() == kQuitPage && play_mode.get() == kDiscFailure && mmenu_option.get() > 1)
      mmenu_option.set(1);
    COUNT(3);
    if (mmenu_option.get() == mmenu_highlighted.get()) GOTO(0x108878);
    // The new option is drawn highlighted first, then the old one normally.
    COUNT(3);
    push_long(mmenu_highlight_colour.get());
    push_long(mmenu_option.get());
    CALL(mmenu_highlight_option, 0x108846)
    COUNT(4);
    cpu.a[7] += 8;
    push_long(mmenu_option_colour.get());
    push_long(mmenu_highlighted.get());
    CALL(mmenu_highlight_option, 0x108860)
    COUNT(3);
    cpu.a[7] += 8;
    mmenu_highlighted.set(mmenu_option.get());
    CALL(wait_for_menu_option, 0x108872)
  LABEL(0x108878)
    COUNT(1);
    BACK_EDGE(0x108696);
  LABEL(0x108880)
    COUNT(1);
    RTS();
  END
}
REGISTER_ROUTINE(mmenu_loop, 0x108696, 0x1086E2, 0x1086E8, 0x1086FE, 0x108702, 0x10870C, 0x108758, 0x108776,
                 0x108780, 0x108788, 0x1087B8, 0x1087D2, 0x1087E2, 0x1087FE, 0x108810, 0x108846, 0x108860,
                 0x108872, 0x108878, 0x108880);

// can_save_restore(step): D6 the step, D7 how far the search looks, D5 the option looked at.
// Result 1 when the selection may move; on the load and save pages it has then been moved
// over the slots that cannot be chosen, so that the caller's own step lands on one that can.
ROUTINE(can_save_restore, 0x108888, 0x108984) {
  BEGIN(can_save_restore)
    COUNT(6);
    link(6, 0);
    movem_push(kD5toD7);
    cpu.d[6] = uint32_t(int32_t(int8_t(frame_arg(0) & 0xFF)));
    if (mmenu_page.get() == 2) GOTO(0x1088B4);
    COUNT(2);
    if (mmenu_page.get() == 1) GOTO(0x1088B4);
    COUNT(2);
    set_d0(1);
    GOTO(0x108976);
  LABEL(0x1088B4)
    COUNT(1);
    cpu.d[7] = 1;
  LABEL(0x1088B8)
    COUNT(6);
    cpu.d[5] = mmenu_option.get() + cpu.d[6] * cpu.d[7];
    if (int32_t(cpu.d[5]) < 0) GOTO(0x108970);
    COUNT(3);
    if (int32_t(cpu.d[5]) >= int32_t(mmenu_option_count.get())) GOTO(0x108970);
    COUNT(3);
    if (mmenu_page.get() == 2) {
      COUNT(2);
      if (save_slot_usable.at(cpu.d[5]).get() != 0) GOTO(0x108950);
    } else if (mmenu_page.get() == 1) {
      COUNT(2);
      if (save_slot_empty.at(cpu.d[5]).get() == 0) GOTO(0x108950);
    }
    COUNT(2);
    cpu.d[7] += 1;
    BACK_EDGE(0x1088B8);
  LABEL(0x108950)
    COUNT(5);
    mmenu_option.set(mmenu_option.get() + cpu.d[6] * (cpu.d[7] - 1));
    set_d0(1);
    GOTO(0x108976);
  LABEL(0x108970)
    COUNT(1);
    set_d0(0);
  LABEL(0x108976)
    COUNT(3);
    movem_pop(kD5toD7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(can_save_restore, 0x1088B4, 0x1088B8, 0x108950, 0x108970, 0x108976);

// wait_for_menu_option(): D7 the waits made. The movement made meanwhile is read and
// dropped, which sets the pace of a held direction.
ROUTINE(wait_for_menu_option, 0x108984, 0x108A14) {
  BEGIN(wait_for_menu_option)
    COUNT(2);
    movem_push(kD7);
    cpu.d[7] = 0;
  LABEL(0x10898A)
    COUNT(1);
    CALL_ADDR(wait_for_line_event_start, 0x108990)
    COUNT(3);
    cpu.d[7] += 1;
    if (int32_t(cpu.d[7]) < int32_t(kMenuOptionWaits)) BACK_EDGE(0x10898A);
    COUNT(2);
    push_long(stick_record.address());
    CALL_ADDR(check_stick_start, 0x1089A6)
    COUNT(3);
    cpu.a[7] += 4;
    movem_pop(kD7);
    RTS();
  END
}
REGISTER_ROUTINE(wait_for_menu_option, 0x10898A, 0x108990, 0x1089A6);
