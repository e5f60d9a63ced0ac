// The main menu's actions: the menu opens, and what the player chose in it is carried out:
// the credits and the end, a new game, the overworld help, or the market demo that the idle
// title menu starts.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {

constexpr uint32_t kCentreX = 192, kCentreY = 120;  // pointer units, halved
constexpr uint32_t kNoItem = 99;

MemView<2> item(uint32_t n) { return item_quantities.at(n); }

// An item count raised to at least `floor` (unsigned words).
void at_least(uint32_t n, uint32_t floor) {
  if (item(n).get() < floor) item(n).set(floor);
}

// The items the help demonstration changes, kept for set_help_off.
void save_help_items() {
  const uint32_t at = help_saved_items.address();
  write16(at + 0, item(0).get());
  write16(at + 2, item(22).get());
  write16(at + 4, item(8).get());
  write16(at + 6, item(21).get());
  write16(at + 8, item(25).get());
  write16(at + 12, item(24).get());
  write16(at + 10, item(7).get());
  write16(at + 14, sext8(selected_item.get()));
}

// The demonstration's equipment.
void help_equipment() {
  selected_item.set(kNoItem);
  item(0).set(1);
  at_least(22, 3);
  at_least(8, 6);
  at_least(7, 3);
  at_least(21, 38);
  item(25).set(0);
  item(24).set(0);
}
}  // namespace

// do_mmenu_code(): nothing kept in registers; a nested visit lies on the stack.
ROUTINE(do_mmenu_code, 0x113BBE, 0x113DCA) {
  BEGIN(do_mmenu_code)
    CALL_ADDR(mmenu_init_start, 0x113BC2)
    COUNT(2);
    if (mmenu_quit.get() == 0) GOTO(0x113BE0);
    CALL_ADDR(roll_credits_start, 0x113BCE)
    COUNT(1);
    push_long(0);
    CALL_ADDR(quit_game_start, 0x113BD6)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x113DB8);
  LABEL(0x113BE0)
    COUNT(2);
    if (mmenu_new_game.get() == 0) GOTO(0x113C90);
    COUNT(1);
    push_long(0);  // the introduction of a new game
    CALL_ADDR(play_background_animation_start, 0x113BEC)
    COUNT(2);
    cpu.a[7] += 4;
    if (market_demo.get() != 0) GOTO(0x113C50);
    COUNT(4);
    mkt_demo_stop_flag.set(0);
    play_ended_flag.set(1);
    open_doors_flag.set(0);
    death_reprieve.set(0);
    CALL_ADDR(initial_item_quantity_start, 0x113C0E)
    CALL_ADDR(initial_areas_start, 0x113C14)
    COUNT(1);
    selected_item.set(kNoItem);
    CALL_ADDR(set_life_hearts_start, 0x113C20)
    COUNT(1);
    GOTO(0x113D80);
  LABEL(0x113C50)
    // The market demo: the menu once more, driven by the demo's recorded input, unless the
    // player already touched the controls.
    COUNT(2);
    if (mkt_demo_stop_flag.get() != 0) GOTO(0x113C70);
    CALL(do_mmenu_code, 0x113C5A)
    COUNT(2);
    if (mkt_demo_stop_flag.get() == 0) GOTO(0x113DB8);
  LABEL(0x113C70)
    CALL(set_mkt_demo_off, 0x113C74)
    COUNT(1);
    GOTO(0x113DB8);
  LABEL(0x113C90)
    COUNT(2);
    if (mmenu_help.get() == 0) GOTO(0x113D80);
    COUNT(6);
    help_active.set(1);
    help_script.set(help_input_stream.address());
    help_voice_list.set(help_voice_numbers.address());
    help_voice_wait.set(0);
    help_voice_hold.set(0);
    CALL_ADDR(set_life_hearts_start, 0x113CB0)
    COUNT(40);
    save_help_items();
    help_equipment();
    input_x.set(kCentreX);
    input_y.set(kCentreY);
    push_args({video_path.get(), input_x.get() * 2, input_y.get() * 2});
    CALL_ADDR(pt_set_position_start, 0x113D2A)
    COUNT(4);
    cpu.a[7] += 12;
    input_prev_x.set(kCentreX);
    input_prev_y.set(kCentreY);
    push_long(50);  // the help's opening sequence
    CALL_ADDR(play_animation_start, 0x113D3C)
    COUNT(2);
    cpu.a[7] += 4;
    if (cpu.d[0] != 0) GOTO(0x113D66);
    COUNT(2);
    mkt_demo_new.set(0);
    push_long(5);
    CALL(delayed_wait, 0x113D4A)
    COUNT(2);
    cpu.a[7] += 4;
    if (cpu.d[0] != 0) GOTO(0x113D66);
    // The help begins on the world map, which plays the script from its next pass.
    COUNT(3);
    input_buttons.set(0);
    help_voice_due.set(1);
    push_long(video_path.get());
    CALL_ADDR(gc_show_start, 0x113D5C)
    COUNT(2);
    cpu.a[7] += 4;
    RTS();
  LABEL(0x113D66)
    // Skipped: the help ends before it began, and the menu comes back with it selected.
    CALL(set_ov_help_off, 0x113D6A)
    COUNT(1);
    help_ended.set(1);
    CALL(do_mmenu_code, 0x113D74)
    COUNT(1);
    GOTO(0x113DB8);
  LABEL(0x113D80)
    COUNT(3);
    if (help_active.get() == 0 && market_demo.get() == 0) {
      // The first visit of a game: the world-map cursor of a new game starts there.
      COUNT(2);
      if (mmenu_request.get() == 0) {
        COUNT(2);
        world_prev_cursor_x.set(128);
        world_prev_cursor_y.set(60);
      }
      COUNT(1);
      mmenu_request.set(1);
    }
    COUNT(1);
    push_long(video_path.get());
    CALL_ADDR(gc_show_start, 0x113DAE)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x113DB8)
    // A market demo started in this visit brings the menu back once. The flag is taken as it is
    // read: left set, every later pass would open the menu again, and a game started from it
    // could never be played.
    COUNT(2);
    if (mkt_demo_new.get() != 0) {
      COUNT(1);
      mkt_demo_new.set(0);
      BACK_EDGE_START();
    }
    RTS();
  END
}
REGISTER_ROUTINE(do_mmenu_code, 0x113BC2, 0x113BCE, 0x113BD6, 0x113BE0, 0x113BEC, 0x113C0E, 0x113C14, 0x113C20,
                 0x113C50, 0x113C5A, 0x113C70, 0x113C74, 0x113C90, 0x113CB0, 0x113D2A, 0x113D3C, 0x113D4A,
                 0x113D5C, 0x113D66, 0x113D6A, 0x113D74, 0x113D80, 0x113DAE, 0x113DB8);
