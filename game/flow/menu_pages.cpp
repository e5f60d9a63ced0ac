// The main menu's opening, its pages and what each option does. One opening draws the panel
// rolled up, rolls it down with the start page, runs the loop until a choice closes it and
// rolls it away; its outcome is left in the result flags. The page bodies and their options
// are reached through the jump tables of the module's code.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint32_t kFontStride = 416;
constexpr uint32_t kTitleColour = 77;
constexpr uint32_t kPageTitleColour = 78;
constexpr uint32_t kOptionColour = 79;
constexpr uint32_t kHighlightColour = 82;
constexpr uint32_t kDisabledColour = 19;
constexpr uint32_t kDiscFailure = 3;
constexpr uint32_t kHelpOption = 5;
constexpr uint32_t kMainPage = 0, kLoadPage = 1, kSavePage = 2, kNewGamePage = 3, kOfferPage = 4;
constexpr uint32_t kQuitPage = 5, kWarningPage = 6;

// The jump tables in the module's code: target = base + the signed word.
constexpr uint32_t kPageTable = 0x10772C, kPageBase = 0x10772A;
constexpr uint32_t kMainTable = 0x107754, kMainBase = 0x107752;
constexpr uint32_t kLoadTable = 0x107802, kLoadBase = 0x107800;
constexpr uint32_t kSaveTable = 0x107856, kSaveBase = 0x107854;
constexpr uint32_t kNewGameTable = 0x1078E6, kNewGameBase = 0x1078E4;
constexpr uint32_t kOfferTable = 0x107922, kOfferBase = 0x107920;
constexpr uint32_t kQuitTable = 0x107982, kQuitBase = 0x107980;
constexpr uint32_t kWarningTable = 0x1079B6, kWarningBase = 0x1079B4;
constexpr uint32_t kClearTable = 0x107A30, kClearBase = 0x107A2E;

uint32_t switch_target(uint32_t table, uint32_t base, uint32_t index) {
  return base + uint32_t(int16_t(read16(table + 2 * index)));
}
// The option argument of mmenu_choice, after LINK A6.
int32_t option() { return int32_t(frame_arg(0)); }
bool disc_failure() { return play_mode.get() == kDiscFailure; }
void close_with(GlobalView<1, false, kGameBase> result) {
  mmenu_done.set(1);
  result.set(1);
}
}  // namespace

// mmenu_init(): no registers of its own; the menu's state is in the globals.
ROUTINE(mmenu_init, 0x107658, 0x107702) {
  BEGIN(mmenu_init)
    COUNT(8);
    mmenu_title.set(mmenu_normal_title.get());
    font_record.at(0).set(font_record_fields::font_stride, kFontStride);
    mmenu_title_colour.set(kTitleColour);
    mmenu_page_title_colour.set(kPageTitleColour);
    mmenu_option_colour.set(kOptionColour);
    mmenu_highlight_colour.set(kHighlightColour);
    mmenu_disabled_colour.set(kDisabledColour);
    if (save_space_full.get() == 0) GOTO(0x107696);
    // No save anywhere and no room for one: the warning page first.
    COUNT(4);
    mmenu_page.set(kWarningPage);
    mmenu_title.set(mmenu_warning_title.get());
    mmenu_title_colour.set(mmenu_page_title_colour.get());
    GOTO(0x1076A4);
  LABEL(0x107696)
    COUNT(3);
    mmenu_page.set(disc_failure() ? kOfferPage : kMainPage);
  LABEL(0x1076A4)
    // The result flags are left as they are: entering page 0 clears them.
    COUNT(3);
    mmenu_done.set(0);
    mmenu_saved.set(0);
    CALL(mmenu_initial_clear, 0x1076B0)
    COUNT(1);
    CALL(mmenu_initial_draw, 0x1076B4)
    COUNT(2);
    push_long(video_path.get());
    CALL_ADDR(gc_hide_start, 0x1076BE)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(mmenu_page.get());
    CALL(new_mmenu, 0x1076CA)
    COUNT(2);
    cpu.a[7] += 4;
    CALL_ADDR(debounce_trig_start, 0x1076D2)
    COUNT(2);
    mmenu_idle_count.set(0);
    CALL(mmenu_loop, 0x1076DC)
    COUNT(1);
    CALL(mmenu_scroll_up, 0x1076E0)
    COUNT(1);
    CALL_ADDR(debounce_stick_start, 0x1076E6)
    COUNT(1);
    RTS();
  END
}
REGISTER_ROUTINE(mmenu_init, 0x107696, 0x1076A4, 0x1076B0, 0x1076B4, 0x1076BE, 0x1076CA, 0x1076D2, 0x1076DC,
                 0x1076E0, 0x1076E6);

// mmenu_choice(option): D7 the save slot; D0 the page, then the jump's target.
ROUTINE(mmenu_choice, 0x107702, 0x107A08) {
  BEGIN(mmenu_choice)
    COUNT(5);
    link(6, 0);
    movem_push(kD7);
    cpu.d[0] = mmenu_page.get();
    if (cpu.d[0] > kWarningPage) GOTO(0x1079F4);
    COUNT(4);
    JUMP(switch_target(kPageTable, kPageBase, cpu.d[0]));

  LABEL(0x10773A)
    // Page 0, the main page.
    COUNT(4);
    if (option() < 0 || option() > 5) GOTO(0x1079F4);
    COUNT(4);
    JUMP(switch_target(kMainTable, kMainBase, uint32_t(option())));
  LABEL(0x107760)
    // A new game on the title menu; back to the game in a game.
    COUNT(4);
    if (mmenu_request.get() == 0) mmenu_new_game.set(1);
    mmenu_done.set(1);
    GOTO(0x1079F4);
  LABEL(0x107776)
    COUNT(2);
    push_long(kLoadPage);
    CALL(new_mmenu, 0x10777E)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x1079F4);
  LABEL(0x107784)
    COUNT(2);
    push_long(kSavePage);
    CALL(new_mmenu, 0x10778C)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x1079F4);
  LABEL(0x107792)
    COUNT(2);
    push_long(kNewGamePage);
    CALL(new_mmenu, 0x10779A)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x1079F4);
  LABEL(0x1077A0)
    // Quit: the offer to save comes only in a game, before any save in this opening, and
    // only while a slot can be saved into.
    COUNT(2);
    if (mmenu_saved.get() != 0) GOTO(0x1077CA);
    COUNT(2);
    if (mmenu_request.get() == 0) GOTO(0x1077CA);
    COUNT(6);
    if (save_slot_usable.at(0).get() != 0 || save_slot_usable.at(1).get() != 0 ||
        save_slot_usable.at(2).get() != 0)
      GOTO(0x1077BA);
    COUNT(1);
    GOTO(0x1077CA);
  LABEL(0x1077BA)
    COUNT(2);
    push_long(kOfferPage);
    CALL(new_mmenu, 0x1077C2)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x1079F4);
  LABEL(0x1077CA)
    COUNT(2);
    push_long(kQuitPage);
    CALL(new_mmenu, 0x1077D2)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x1079F4);
  LABEL(0x1077DA)
    COUNT(3);
    close_with(mmenu_help);
    GOTO(0x1079F4);

  LABEL(0x1077EA)
    // Page 1, loading a slot.
    COUNT(4);
    if (option() < 0 || option() > 3) GOTO(0x1079F4);
    COUNT(4);
    JUMP(switch_target(kLoadTable, kLoadBase, uint32_t(option())));
  LABEL(0x10780A)
    COUNT(3);
    cpu.d[7] = uint32_t(option() + 1);
    GOTO(0x10781A);
  LABEL(0x107810)
    COUNT(2);
    push_long(kMainPage);
    CALL(new_mmenu, 0x107816)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x1079F4);
  LABEL(0x10781A)
    COUNT(2);
    push_long(cpu.d[7]);
    CALL_ADDR(load_game_from_NVR_start, 0x107820)
    // A load that failed changes nothing of the game: the load page again.
    COUNT(3);
    cpu.a[7] += 4;
    if (cpu.d[0] != 0) GOTO(0x107830);
    COUNT(1);
    mmenu_done.set(1);
    CALL_ADDR(set_life_hearts_start, 0x107828)
    COUNT(2);
    lantern_light_time.set(0);
    GOTO(0x1079F4);
  LABEL(0x107830)
    COUNT(2);
    push_long(kLoadPage);
    CALL(new_mmenu, 0x107836)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x1079F4);

  LABEL(0x10783E)
    // Page 2, saving into a slot.
    COUNT(4);
    if (option() < 0 || option() > 3) GOTO(0x1079F4);
    COUNT(4);
    JUMP(switch_target(kSaveTable, kSaveBase, uint32_t(option())));
  LABEL(0x10785E)
    COUNT(3);
    cpu.d[7] = uint32_t(option() + 1);
    GOTO(0x107878);
  LABEL(0x107864)
    // Back; after a disc failure every way out ends the program.
    COUNT(2);
    if (!disc_failure()) GOTO(0x10786E);
    COUNT(2);
    push_long(0);
    CALL_ADDR(quit_game_start, 0x10786C)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x10786E)
    COUNT(2);
    push_long(kMainPage);
    CALL(new_mmenu, 0x107872)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x1079F4);
  LABEL(0x107878)
    COUNT(2);
    push_long(cpu.d[7]);
    CALL_ADDR(save_game_to_NVR_start, 0x10787E)
    // A save that failed counts as none: no quitting, no closing, the save page again.
    COUNT(3);
    cpu.a[7] += 4;
    if (cpu.d[0] != 0) GOTO(0x1078BA);
    COUNT(2);
    if (!disc_failure()) GOTO(0x107892);
    COUNT(2);
    push_long(0);
    CALL_ADDR(quit_game_start, 0x107890)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x107892)
    COUNT(3);
    mmenu_saved.set(1);
    if (mmenu_save_and_quit.get() == 0) GOTO(0x1078A6);
    COUNT(3);
    close_with(mmenu_quit);
    GOTO(0x1079F4);
  LABEL(0x1078A6)
    COUNT(2);
    push_long(kMainPage);
    CALL(new_mmenu, 0x1078AE)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x1079F4);
  LABEL(0x1078BA)
    COUNT(2);
    push_long(kSavePage);
    CALL(new_mmenu, 0x1078C2)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x1079F4);

  LABEL(0x1078CC)
    // Page 3, the new-game confirmation.
    COUNT(4);
    if (option() < 0 || option() > 1) GOTO(0x1079F4);
    COUNT(4);
    JUMP(switch_target(kNewGameTable, kNewGameBase, uint32_t(option())));
  LABEL(0x1078EA)
    COUNT(3);
    close_with(mmenu_new_game);
    GOTO(0x1079F4);
  LABEL(0x1078FA)
    COUNT(2);
    push_long(kMainPage);
    CALL(new_mmenu, 0x107900)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x1079F4);

  LABEL(0x107908)
    // Page 4, the offer to save before quitting.
    COUNT(4);
    if (option() < 0 || option() > 2) GOTO(0x1079F4);
    COUNT(4);
    JUMP(switch_target(kOfferTable, kOfferBase, uint32_t(option())));
  LABEL(0x107928)
    COUNT(3);
    mmenu_save_and_quit.set(1);
    push_long(kSavePage);
    CALL(new_mmenu, 0x107936)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x1079F4);
  LABEL(0x10793C)
    COUNT(2);
    if (!disc_failure()) GOTO(0x10794E);
    COUNT(2);
    push_long(0);
    CALL_ADDR(quit_game_start, 0x10794C)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x10794E)
    COUNT(3);
    close_with(mmenu_quit);
    GOTO(0x1079F4);
  LABEL(0x10795E)
    COUNT(2);
    push_long(kMainPage);
    CALL(new_mmenu, 0x107964)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x1079F4);

  LABEL(0x10796C)
    // Page 5, the quit confirmation.
    COUNT(4);
    if (option() < 0 || option() > 1) GOTO(0x1079F4);
    COUNT(4);
    JUMP(switch_target(kQuitTable, kQuitBase, uint32_t(option())));
  LABEL(0x107986)
    COUNT(3);
    close_with(mmenu_quit);
    GOTO(0x1079F4);
  LABEL(0x107994)
    COUNT(2);
    push_long(kMainPage);
    CALL(new_mmenu, 0x10799A)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x1079F4);

  LABEL(0x1079A0)
    // Page 6, the save-space warning.
    COUNT(4);
    if (option() < 0 || option() > 1) GOTO(0x1079F4);
    COUNT(4);
    JUMP(switch_target(kWarningTable, kWarningBase, uint32_t(option())));
  LABEL(0x1079BA)
    // On to the menu: the panel rolls away and comes back with the usual title.
    COUNT(4);
    save_space_full.set(0);
    mmenu_title.set(mmenu_normal_title.get());
    mmenu_title_colour.set(kTitleColour);
    CALL(mmenu_scroll_up, 0x1079CE)
    COUNT(1);
    CALL(mmenu_initial_clear, 0x1079D2)
    COUNT(1);
    CALL(mmenu_initial_draw, 0x1079D6)
    COUNT(2);
    push_long(kMainPage);
    CALL(new_mmenu, 0x1079DC)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x1079F4);
  LABEL(0x1079E2)
    COUNT(3);
    close_with(mmenu_quit);
  LABEL(0x1079F4)
    COUNT(3);
    movem_pop(kD7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(mmenu_choice, 0x10773A, 0x107760, 0x107776, 0x10777E, 0x107784, 0x10778C, 0x107792, 0x10779A,
                 0x1077A0, 0x1077BA, 0x1077C2, 0x1077CA, 0x1077D2, 0x1077DA, 0x1077EA, 0x10780A, 0x107810,
                 0x107816, 0x10781A, 0x107820, 0x107828, 0x107830, 0x107836, 0x10783E, 0x10785E, 0x107864,
                 0x10786C, 0x10786E, 0x107872, 0x107878, 0x10787E, 0x107890, 0x107892, 0x1078A6, 0x1078AE,
                 0x1078BA, 0x1078C2, 0x1078CC, 0x1078EA, 0x1078FA, 0x107900, 0x107908, 0x107928, 0x107936,
                 0x10793C, 0x10794C, 0x10794E, 0x10795E, 0x107964, 0x10796C, 0x107986, 0x107994, 0x10799A,
                 0x1079A0, 0x1079BA, 0x1079CE, 0x1079D2, 0x1079D6, 0x1079DC, 0x1079E2, 0x1079F4);

// new_mmenu(page): D0 the page, then the jump's target; the page is the argument's low byte.
ROUTINE(new_mmenu, 0x107A08, 0x107AB0) {
  BEGIN(new_mmenu)
    COUNT(5);
    link(6, 0);
    cpu.d[0] = frame_arg(0) & 0xFF;
    if (cpu.d[0] > kMainPage) GOTO(0x107A3E);
    COUNT(3);
    JUMP(switch_target(kClearTable, kClearBase, cpu.d[0]));
  LABEL(0x107A32)
    // Entering the main page clears the results of earlier choices.
    COUNT(4);
    mmenu_save_and_quit.set(0);
    mmenu_quit.set(0);
    mmenu_help.set(0);
    mmenu_new_game.set(0);
  LABEL(0x107A3E)
    COUNT(8);
    mmenu_page.set(frame_arg(0) & 0xFF);
    mmenu_option_count.set(mmenu_page_sizes.at(mmenu_page.get()).get());
    if (help_ended.get() != 0) {
      // Back from the help: its option is selected, once.
      COUNT(2);
      mmenu_option.set(kHelpOption);
      help_ended.set(0);
    } else {
      COUNT(1);
      mmenu_option.set(0);
    }
    mmenu_highlighted.set(0);
    if (mmenu_shown.get() == 0 || mmenu_full.get() == 0) GOTO(0x107A78);
    COUNT(1);
    CALL(mmenu_scroll_up_intermediate, 0x107A76)
  LABEL(0x107A78)
    COUNT(1);
    CALL(mmenu_clear_area, 0x107A7C)
    COUNT(1);
    CALL(mmenu_redraw, 0x107A80)
    COUNT(2);
    if (mmenu_shown.get() != 0) GOTO(0x107A8E);
    COUNT(1);
    CALL(mmenu_scroll_down, 0x107A8C)
  LABEL(0x107A8E)
    COUNT(2);
    if (mmenu_full.get() != 0) GOTO(0x107A9C);
    COUNT(1);
    CALL(mmenu_scroll_down_intermediate, 0x107A9A)
  LABEL(0x107A9C)
    COUNT(1);
    CALL_ADDR(debounce_stick_start, 0x107AA2)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(new_mmenu, 0x107A32, 0x107A3E, 0x107A76, 0x107A78, 0x107A7C, 0x107A80, 0x107A8C, 0x107A8E,
                 0x107A9A, 0x107A9C, 0x107AA2);
