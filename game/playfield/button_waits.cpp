// Waits on the pointer's buttons: one press swallowed, the buttons let go before a new
// reading, and the sign's wait for a press that keeps the music going and feeds the dimmer.
// The polling loops call the pointer once per pass; the runtime moves the pointer only at
// field ticks, which come while a loop yields at its back edge.
#include "game/common/steps.h"
#include "game/game_routines.h"
#include "game/playfield/pointer_steps.h"

namespace {
// The frame of every wait: the buttons, x and y of the last pointer read.
constexpr int32_t kButtons = -4, kX = -8, kY = -12;
// wait_for_button_press_music's reference position.
constexpr int32_t kRefX = -16, kRefY = -20;

void push_local_read() { push_pointer_read(frame_address(kButtons), frame_address(kX), frame_address(kY)); }
}  // namespace

// get_input(): D0 the result. Frame: the read.
ROUTINE(get_input, 0x10BCBC, 0x10BD18) {
  BEGIN(get_input)
    COUNT(6);
    link(6, -12);
    push_local_read();
    CALL_ADDR(pt_status_start, 0x10BCD8)
    COUNT(4);
    cpu.a[7] += kPointerReadBytes;
    if ((local(kButtons).get() & kButtonBits) != 0) GOTO(0x10BCEA);
    COUNT(3);
    set_d0(0);
    unlk(6);
    RTS();
  LABEL(0x10BCEA)
    // A button is down: wait for both to be let go.
    COUNT(5);
    push_local_read();
    CALL_ADDR(pt_status_start, 0x10BCFE)
    COUNT(4);
    cpu.a[7] += kPointerReadBytes;
    if ((local(kButtons).get() & kButtonBits) != 0) BACK_EDGE(0x10BCEA);
    COUNT(3);
    set_d0(1);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(get_input, 0x10BCD8, 0x10BCEA, 0x10BCFE);

// debounce_trig(): waits until no button is down, then takes the pointer's position as the
// last reading, so that the next check_stick counts no move. Frame: the read.
ROUTINE(debounce_trig, 0x10BD18, 0x10BD8E) {
  BEGIN(debounce_trig)
    COUNT(1);
    link(6, -12);
  LABEL(0x10BD1C)
    COUNT(5);
    push_local_read();
    CALL_ADDR(pt_status_start, 0x10BD32)
    COUNT(4);
    cpu.a[7] += kPointerReadBytes;
    local(kButtons).set(local(kButtons).get() & kButtonBits);
    if (local(kButtons).get() != 0) BACK_EDGE(0x10BD1C);
    COUNT(5);
    push_pointer_read(frame_address(kButtons), input_x.address(), input_y.address());
    CALL_ADDR(pt_status_start, 0x10BD5A)
    COUNT(13);
    cpu.a[7] += kPointerReadBytes;
    input_x.set(halved(input_x.get()));
    input_y.set(halved(input_y.get()));
    input_prev_x.set(input_x.get());
    input_prev_y.set(input_y.get());
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(debounce_trig, 0x10BD1C, 0x10BD32, 0x10BD5A);

// debounce_trig_music(): waits until no button is down, restarting the music whenever its
// play has ended outside the help demonstration. Frame: the read.
ROUTINE(debounce_trig_music, 0x10BD8E, 0x10BDE4) {
  BEGIN(debounce_trig_music)
    COUNT(1);
    link(6, -12);
  LABEL(0x10BD92)
    COUNT(5);
    push_local_read();
    CALL_ADDR(pt_status_start, 0x10BDA8)
    COUNT(5);
    cpu.a[7] += kPointerReadBytes;
    local(kButtons).set(local(kButtons).get() & kButtonBits);
    if (local(kButtons).get() == 0) GOTO(0x10BDDE);
    COUNT(2);
    if (play_ended_flag.get() == 0) GOTO(0x10BDDA);
    COUNT(2);
    if (help_active.get() != 0) GOTO(0x10BDDA);
    COUNT(1);
    CALL_ADDR(restart_music_start, 0x10BDD6)
  LABEL(0x10BDDA)
    COUNT(1);
    BACK_EDGE(0x10BD92);
  LABEL(0x10BDDE)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(debounce_trig_music, 0x10BD92, 0x10BDA8, 0x10BDD6, 0x10BDDA, 0x10BDDE);

// wait_for_button_press_music(): D0 the activity for the dimmer. Frame: the read and the
// reference position it is compared with. During the help demonstration a press breaks
// off the demonstration instead.
ROUTINE(wait_for_button_press_music, 0x10BE8A, 0x10BF94) {
  BEGIN(wait_for_button_press_music)
    COUNT(3);
    link(6, -20);
    if (help_active.get() == 0) GOTO(0x10BEBE);
    COUNT(2);
    push_long(200);
    CALL_ADDR(delayed_wait_start, 0x10BE9E)
    COUNT(3);
    cpu.a[7] += 4;
    if (cpu.d[0] == 0) GOTO(0x10BF8E);
    COUNT(3);
    help_script.set(help_stream_stop.address());
    help_ended.set(1);
    playfield_stop_flag.set(1);
    GOTO(0x10BF8E);
  LABEL(0x10BEBE)
    COUNT(1);
    CALL(debounce_trig_music, 0x10BEC2)
    COUNT(5);
    push_local_read();
    CALL_ADDR(pt_status_start, 0x10BED6)
    COUNT(3);
    cpu.a[7] += kPointerReadBytes;
    local(kRefX).set(local(kX).get());
    local(kRefY).set(local(kY).get());
  LABEL(0x10BEE2)
    COUNT(1);
    CALL_ADDR(wait_for_line_event_start, 0x10BEE6)
    COUNT(5);
    push_local_read();
    CALL_ADDR(pt_status_start, 0x10BEFA)
    COUNT(8);
    cpu.a[7] += kPointerReadBytes;
    local(kButtons).set(local(kButtons).get() & kButtonBits);
    cpu.d[0] = (local(kX).get() != local(kRefX).get() || local(kY).get() != local(kRefY).get() ||
                local(kButtons).get() != 0)
                   ? 1
                   : 0;
    COUNT(7);
    push_args({cpu.d[0], 54000, dark_room.get() != 0 ? 2 : 1, 1, 0});
    CALL_ADDR(screen_dimmer_start, 0x10BF3A)
    COUNT(5);
    cpu.a[7] += 20;
    local(kRefX).set(local(kX).get());
    local(kRefY).set(local(kY).get());
    if (local(kButtons).get() == 0) GOTO(0x10BF6C);
    COUNT(1);
    CALL(debounce_trig_music, 0x10BF68)
    COUNT(1);
    GOTO(0x10BF8E);
  LABEL(0x10BF6C)
    COUNT(2);
    if (play_ended_flag.get() == 0) GOTO(0x10BF7C);
    COUNT(1);
    CALL_ADDR(restart_music_start, 0x10BF78)
  LABEL(0x10BF7C)
    COUNT(1);
    BACK_EDGE(0x10BEE2);
  LABEL(0x10BF8E)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(wait_for_button_press_music, 0x10BE9E, 0x10BEBE, 0x10BEC2, 0x10BED6, 0x10BEE2, 0x10BEE6, 0x10BEFA,
                 0x10BF3A, 0x10BF68, 0x10BF6C, 0x10BF78, 0x10BF7C, 0x10BF8E);
