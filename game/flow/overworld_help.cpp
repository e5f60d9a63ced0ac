// The overworld help: the script that moves the world-map pointer and presses its buttons,
// one step per pass of the world map, with its voice-over steps; the ends of the help and of
// the market demo; and a wait of some fields that any button cuts short.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {

constexpr uint32_t kCentreX = 192, kCentreY = 120;  // pointer units, halved
constexpr int32_t kMapTargetX = 100, kMapTargetY = 80;
constexpr uint32_t kSwitchTable = 0x113966, kSwitchBase = 0x113964;

MemView<2> item(uint32_t n) { return item_quantities.at(n); }

// One movement step of direction byte d. In the first pass of a move bit 0 moves y, as the
// script's first step does, not x.
void help_step(uint32_t d, bool first) {
  if (d & 8)
    input_y.set(input_y.get() - 1);
  else if (d & 4)
    input_y.set(input_y.get() + 1);
  if (d & 2)
    input_x.set(input_x.get() - 1);
  else if (d & 1)
    (first ? input_y : input_x).set((first ? input_y : input_x).get() + 1);
  input_buttons.set(d >> 5);  // bits 5-7: the buttons
}

// The pointer back at the centre of the screen, in pointer units and the device's.
void centre_pointer_args() {
  input_x.set(kCentreX);
  input_y.set(kCentreY);
  push_args({video_path.get(), input_x.get() * 2, input_y.get() * 2});
}
}  // namespace

// get_help_instruction(): D0 the delay count, D1 the script byte, A0 the script.
ROUTINE(get_help_instruction, 0x1137DA, 0x113A68) {
  BEGIN(get_help_instruction)
    CALL_ADDR(get_input_start, 0x1137DE)
    COUNT(2);
    if (cpu.d[0] == 0) GOTO(0x113802);
    // The player pressed a button: the help ends, and the menu offers it again.
    COUNT(3);
    help_step_byte.set(0);
    ov_help_repeat_count.set(0);
    CALL(set_ov_help_off, 0x1137F6)
    COUNT(2);
    help_ended.set(1);
    RTS();
  LABEL(0x113802)
    COUNT(2);
    if (help_voice_wait.get() == 0) GOTO(0x113842);
    COUNT(2);
    if (play_ended_flag.get() == 0) {
      COUNT(1);
      RTS();
    }
    COUNT(2);
    help_voice_wait.set(0);
    push_long(0);
    CALL_ADDR(attenuation_start, 0x113822)
    COUNT(3);
    cpu.a[7] += 4;
    if (help_voice_hold.get() == 0) help_voice_due.set(1);
    RTS();
  LABEL(0x113842)
    COUNT(3);
    help_voice_due.set(0);
    if (help_script.get() != help_input_stream.address()) GOTO(0x1138E0);
    {
      // The start phase: toward map position (100, 80), one unit per axis and pass.
      COUNT(16);
      const int32_t s = int32_t(world_cursor_x.get() + world_scroll_x.get());
      if (s < kMapTargetX)
        input_x.set(input_x.get() + 1);
      else if (s > kMapTargetX)
        input_x.set(input_x.get() - 1);
      else
        world_step_x.set(0);
      const int32_t t = int32_t(world_cursor_y.get() + world_scroll_y.get());
      if (t < kMapTargetY)
        input_y.set(input_y.get() + 1);
      else if (t > kMapTargetY)
        input_y.set(input_y.get() - 1);
      else
        world_step_y.set(0);
    }
    cpu.d[0] = 0;
  LABEL(0x1138A4)
    COUNT(2);
    if (cpu.d[0] != 1000) {
      COUNT(1);
      cpu.d[0] += 1;
      BACK_EDGE(0x1138A4);
    }
    COUNT(6);
    if (int32_t(world_cursor_x.get() + world_scroll_x.get()) == kMapTargetX &&
        int32_t(world_cursor_y.get() + world_scroll_y.get()) == kMapTargetY) {
      // There: the script's first byte is passed over.
      COUNT(4);
      help_script.set(help_script.get() + 1);
      help_step_byte.set(0);
      ov_help_repeat_count.set(0);
    }
    RTS();
  LABEL(0x1138E0)
    COUNT(3);
    ov_help_repeat_count.set(ov_help_repeat_count.get() - 1);
    if (int32_t(ov_help_repeat_count.get()) > 0) {
      COUNT(8);
      help_step(help_step_byte.get(), false);
      RTS();
    }
    COUNT(6);
    cpu.a[0] = help_script.get();
    cpu.d[1] = read8(cpu.a[0]);
    help_step_byte.set(cpu.d[1]);
    help_script.set(cpu.a[0] + 1);
    if (cpu.d[1] != 255) GOTO(0x11392C);
    // The end of the script; the help did not end by the player's hand.
    CALL(set_ov_help_off, 0x113920)
    COUNT(3);
    help_step_byte.set(0);
    ov_help_repeat_count.set(0);
    RTS();
  LABEL(0x11392C)
    COUNT(2);
    if ((cpu.d[1] & 0x80) == 0) GOTO(0x1139D0);
    COUNT(3);
    cpu.d[1] -= 128;
    if (cpu.d[1] > 2) {
      COUNT(1);
      RTS();
    }
    COUNT(3);
    JUMP(kSwitchBase + uint32_t(int32_t(int16_t(read16(kSwitchTable + 2 * cpu.d[1])))));
  LABEL(0x11396C)
    // The next voice-over: at once when no play runs, else after the current one.
    COUNT(2);
    if (play_ended_flag.get() == 0) GOTO(0x11398A);
    COUNT(2);
    help_voice_due.set(1);
    push_long(0);
    CALL_ADDR(attenuation_start, 0x11397E)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x11398E);
  LABEL(0x11398A)
    COUNT(1);
    help_voice_wait.set(1);
  LABEL(0x11398E)
    COUNT(4);
    help_step_byte.set(0);
    ov_help_repeat_count.set(0);
    input_buttons.set(0);
    RTS();
  LABEL(0x11399E)
    // The last voice-over: no other follows it.
    COUNT(2);
    if (play_ended_flag.get() == 0) GOTO(0x1139B6);
    COUNT(1);
    push_long(0);
    CALL_ADDR(attenuation_start, 0x1139AE)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x1139BA);
  LABEL(0x1139B6)
    COUNT(1);
    help_voice_wait.set(1);
  LABEL(0x1139BA)
    COUNT(2);
    help_voice_hold.set(1);
    RTS();
  LABEL(0x1139C0)
    // Voice-overs follow each other again.
    COUNT(3);
    help_voice_hold.set(0);
    help_voice_due.set(1);
    RTS();
  LABEL(0x1139D0)
    // A move: its count, its direction byte and its first step.
    COUNT(14);
    ov_help_repeat_count.set(cpu.d[1]);
    cpu.a[0] = help_script.get();
    help_step_byte.set(read8(cpu.a[0]));
    help_script.set(cpu.a[0] + 1);
    help_step(help_step_byte.get(), true);
    RTS();
  END
}
REGISTER_ROUTINE(get_help_instruction, 0x1137DE, 0x1137F6, 0x113802, 0x113822, 0x113842, 0x1138A4, 0x1138E0,
                 0x113920, 0x11392C, 0x11396C, 0x11397E, 0x11398A, 0x11398E, 0x11399E, 0x1139AE, 0x1139B6,
                 0x1139BA, 0x1139C0, 0x1139D0);

// set_ov_help_off(): no registers kept.
ROUTINE(set_ov_help_off, 0x113A68, 0x113AF4) {
  BEGIN(set_ov_help_off)
    COUNT(2);
    push_long(255);
    CALL_ADDR(attenuation_start, 0x113A70)
    COUNT(1);
    cpu.a[7] += 4;
    CALL_ADDR(abort_rtrs_start, 0x113A78)
    CALL(set_help_off, 0x113A7C)
    COUNT(9);
    input_buttons.set(2);  // button 2 held: the map opens the menu
    centre_pointer_args();
    CALL_ADDR(pt_set_position_start, 0x113AA6)
    COUNT(6);
    cpu.a[7] += 12;
    input_prev_x.set(kCentreX);
    input_prev_y.set(kCentreY);
    help_sound_dimmed.set(1);
    push_long(mmenu_request.get() != 0 ? 127 : 0);
    CALL_ADDR(sattenuation_start, 0x113AD8)
    COUNT(1);
    cpu.a[7] += 4;
    CALL_ADDR(play_overworld_music_start, 0x113AE0)
    COUNT(1);
    RTS();
  END
}
REGISTER_ROUTINE(set_ov_help_off, 0x113A70, 0x113A78, 0x113A7C, 0x113AA6, 0x113AD8, 0x113AE0);

// set_help_off(): A0 the saved words.
ROUTINE(set_help_off, 0x113AF4, 0x113B50) {
  BEGIN(set_help_off)
    COUNT(13);
    help_active.set(0);
    help_voice_hold.set(0);
    cpu.a[0] = help_saved_items.address();
    item(0).set(read16(cpu.a[0] + 0));
    item(22).set(read16(cpu.a[0] + 2));
    item(8).set(read16(cpu.a[0] + 4));
    item(21).set(read16(cpu.a[0] + 6));
    item(25).set(read16(cpu.a[0] + 8));
    item(24).set(read16(cpu.a[0] + 12));
    item(7).set(read16(cpu.a[0] + 10));
    selected_item.set(read8(cpu.a[0] + 15));  // the low byte of the word at +14
    market_demo.set(0);
    RTS();
  END
}
REGISTER_ROUTINE(set_help_off);

// set_mkt_demo_off(): no registers kept.
ROUTINE(set_mkt_demo_off, 0x113B50, 0x113B7C) {
  BEGIN(set_mkt_demo_off)
    COUNT(2);
    market_demo.set(0);
    push_long(127);
    CALL_ADDR(sattenuation_start, 0x113B5E)
    COUNT(1);
    cpu.a[7] += 4;
    CALL_ADDR(play_overworld_music_start, 0x113B68)
    COUNT(1);
    RTS();
  END
}
REGISTER_ROUTINE(set_mkt_demo_off, 0x113B5E, 0x113B68);

// delayed_wait(n): D7 the fields waited.
ROUTINE(delayed_wait, 0x113B7C, 0x113BBE) {
  BEGIN(delayed_wait)
    COUNT(4);
    link(6, 0);
    movem_push(kD7);
    cpu.d[7] = 0;
  LABEL(0x113B88)
    COUNT(2);
    if (int32_t(cpu.d[7]) >= int32_t(frame_arg(0))) GOTO(0x113BB0);
    CALL_ADDR(wait_for_line_event_start, 0x113B92)
    CALL_ADDR(get_input_start, 0x113B98)
    COUNT(2);
    if (cpu.d[0] != 0) {
      COUNT(1);
      set_d0(1);
      GOTO(0x113BB4);
    }
    COUNT(2);
    cpu.d[7] += 1;
    BACK_EDGE(0x113B88);
  LABEL(0x113BB0)
    COUNT(1);
    set_d0(0);
  LABEL(0x113BB4)
    COUNT(3);
    movem_pop(kD7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(delayed_wait, 0x113B88, 0x113B92, 0x113B98, 0x113BB0, 0x113BB4);
