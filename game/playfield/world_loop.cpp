// The world map's loop: the graphics cursor follows the pointer over the map picture, the
// map scrolls when the cursor nears an edge, the label of the place under the cursor shows,
// the second button opens the main menu and the first chooses the place under the cursor.
// One pass runs per display field, paced by move_map's wait for the line event.
#include <algorithm>

#include "game/common/steps.h"
#include "game/game_routines.h"
#include "game/playfield/pointer_steps.h"

namespace {
// The frame: how many more frames a step survives once the pointer stops, per axis, and the
// two marks that the map scrolled or the cursor moved.
constexpr int32_t kHoldX = -4, kHoldY = -8, kScrolled = -12, kMoved = -16;
constexpr uint32_t kCycleGroups = 6;
constexpr int32_t kStep = 2;
constexpr int32_t kHoldFrames = 5;
// The colours cycled on the map go to plane B's field control table from entry 126 on.
constexpr uint32_t kCycleFctEntry = 126;

// One axis of the map: where the cursor pushes the map along, how far the map scrolls and
// where the cursor stops once it cannot.
struct Axis {
  int32_t push_low, push_high;   // the cursor holds here while the map scrolls
  int32_t scroll_max;            // the window's last position on the picture
  int32_t cursor_min, cursor_max;
};
constexpr Axis kAxisX{128, 256, 320, 20, 354};
constexpr Axis kAxisY{80, 160, 200, 20, 226};

int32_t s32(uint32_t v) { return int32_t(v); }

// The step of one axis: 2 toward the pointer's last move, held for 5 frames after it stops.
template <typename StepGlobal>
void axis_step(uint32_t input, uint32_t previous, MemView<4> hold, StepGlobal step) {
  if (input == previous) {
    COUNT(3);
    if (s32(hold.get()) <= 0) {
      COUNT(1);
      step.set(0);
    } else {
      COUNT(1);
      hold.set(hold.get() - 1);
    }
    return;
  }
  COUNT(5);
  hold.set(kHoldFrames);
  step.set(uint32_t(s32(input) > s32(previous) ? kStep : -kStep));
}

// The cursor moves by the step, or holds at its push line while the map scrolls under it.
template <typename CursorGlobal, typename ScrollGlobal>
void axis_move(const Axis& a, int32_t step, CursorGlobal cursor, ScrollGlobal scroll) {
  const int32_t c = s32(cursor.get()), s = s32(scroll.get());
  if (step == 0) {
    COUNT(2);
    return;
  }
  if (step < 0 && c <= a.push_low && s > 0) {
    COUNT(10);
    scroll.set(uint32_t(std::max(s + step, 0)));
    cursor.set(uint32_t(a.push_low));
    local(kScrolled).set(1);
  } else if (step > 0 && c >= a.push_high && s <= a.scroll_max - 1) {
    COUNT(10);
    scroll.set(uint32_t(std::min(s + step, a.scroll_max)));
    cursor.set(uint32_t(a.push_high));
    local(kScrolled).set(1);
  } else {
    // Only the side the step goes to is bounded: a cursor that a hotspot left outside
    // 20..354 (or 20..226) walks back in by the step, not in one jump.
    COUNT(9);
    cursor.set(uint32_t(step < 0 ? std::max(c + step, a.cursor_min) : std::min(c + step, a.cursor_max)));
    local(kMoved).set(1);
  }
}
}  // namespace

// scroll_world(): D7 the colour-cycling group in the set-up, D0 the pass's activity, then the
// result. Frame: x_hold, y_hold, scrolled, moved. It returns only when a place is chosen.
ROUTINE(scroll_world, 0x113328, 0x1137DA) {
  BEGIN(scroll_world)
    COUNT(20);
    link(6, -16);
    movem_push(kD7);
    local(kHoldX).set(0);
    local(kHoldY).set(0);
    local(kScrolled).set(0);
    local(kMoved).set(0);
    input_buttons.set(0);
    world_step_y.set(0);
    world_step_x.set(0);
    world_cursor_x.set(world_prev_cursor_x.get());
    world_cursor_y.set(world_prev_cursor_y.get());
    input_x.set(kCentreX);
    input_y.set(kCentreY);
    input_prev_x.set(input_x.get());
    input_prev_y.set(input_y.get());
    push_args({video_path.get(), input_x.get() * 2, input_y.get() * 2});
    CALL_ADDR(pt_set_position_start, 0x113392)
    COUNT(7);
    cpu.a[7] += kPointerMoveBytes;
    push_args({video_path.get(), world_cursor_x.get() * 2, world_cursor_y.get() * 2});
    CALL_ADDR(gc_set_position_start, 0x1133AE)
    COUNT(3);
    cpu.a[7] += 12;
    push_long(video_path.get());
    CALL_ADDR(gc_show_start, 0x1133BA)
    COUNT(3);
    cpu.a[7] += 4;
    bg_cycling_on.set(1);
    cpu.d[7] = 0;
  LABEL(0x1133C8)
    // The map's own colour-cycling groups.
    COUNT(10);
    bg_cycle_start.at(cpu.d[7]).set(world_cycle_first.at(cpu.d[7]).get());
    bg_cycle_length.at(cpu.d[7]).set(world_cycle_length.at(cpu.d[7]).get());
    bg_cycle_delay.at(cpu.d[7]).set(world_cycle_delay.at(cpu.d[7]).get());
    bg_cycle_counter.at(cpu.d[7]).set(world_cycle_delay.at(cpu.d[7]).get());
    cpu.d[7] += 1;
    if (s32(cpu.d[7]) < s32(kCycleGroups)) BACK_EDGE(0x1133C8);
    COUNT(1);
    CALL_ADDR(read_bg_cycle_colors_start, 0x113412)
    COUNT(1);
    CALL_ADDR(init_map_start, 0x113416)
    COUNT(4);
    current_hotspot.set(uint32_t(-1));
    // A help demonstration broken off by the user shows no label.
    if (help_active.get() == 0) GOTO(0x11342E);
    COUNT(3);
    if (help_script.get() == help_stream_stop.address()) GOTO(0x11343E);
  LABEL(0x11342E)
    COUNT(1);
    CALL_ADDR(check_world_hotspots_start, 0x113432)

  // ---- one pass per field ----
  LABEL(0x11343E)
    COUNT(2);
    if (help_active.get() != 0) GOTO(0x113490);
    COUNT(2);
    if (play_ended_flag.get() == 0) GOTO(0x113450);
    // The music's play has ended: it starts again.
    COUNT(1);
    CALL_ADDR(play_overworld_music_start, 0x11344C)
  LABEL(0x113450)
    COUNT(5);
    push_pointer_read(input_buttons.address(), input_x.address(), input_y.address());
    CALL_ADDR(pt_status_start, 0x113462)
    COUNT(8);
    cpu.a[7] += kPointerReadBytes;
    input_x.set(halved(input_x.get()));
    input_y.set(halved(input_y.get()));
    input_buttons.set(input_buttons.get() & kButtonBits);
    GOTO(0x1134C4);
  LABEL(0x113490)
    // The help demonstration moves the cursor instead, and starts its voice-overs in turn.
    COUNT(2);
    if (play_ended_flag.get() == 0) GOTO(0x1134BC);
    COUNT(2);
    if (help_voice_due.get() == 0) GOTO(0x1134BC);
    COUNT(5);
    cpu.a[0] = help_voice_list.get();
    cpu.d[0] = read8(cpu.a[0]);
    help_voice_list.set(cpu.a[0] + 1);
    push_long(cpu.d[0]);
    CALL_ADDR(start_voice_over_start, 0x1134B6)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x1134BC)
    COUNT(1);
    CALL_ADDR(get_help_instruction_start, 0x1134C0)
  LABEL(0x1134C4)
    // The idle dimmer.
    COUNT(12);
    cpu.d[0] = input_x.get() == input_prev_x.get() && input_y.get() == input_prev_y.get() && input_buttons.get() == 0 ? 0 : 1;
    push_args({cpu.d[0], 54000, 1, 1, 1});
    CALL_ADDR(screen_dimmer_start, 0x1134E8)
    COUNT(4);
    cpu.a[7] += 20;
    if (input_buttons.get() != 1) GOTO(0x113540);
    COUNT(2);
    if (current_hotspot.get() == -1) GOTO(0x113540);
    // The first button on a hotspot chooses its place.
    COUNT(1);
    CALL_ADDR(init_map_start, 0x113500)
    COUNT(12);
    world_prev_cursor_x.set(world_cursor_x.get());
    world_prev_cursor_y.set(world_cursor_y.get());
    world_prev_scroll_x.set(world_scroll_x.get());
    world_prev_scroll_y.set(world_scroll_y.get());
    set_d0(world_hotspots.at(uint32_t(current_hotspot.get()) & 0xFFFF).get(hotspot_record::place));
    movem_pop(kD7);
    unlk(6);
    RTS();
  LABEL(0x113540)
    // The second button opens the main menu, off a hotspot or on one.
    COUNT(3);
    if (input_buttons.get() != 2) GOTO(0x113578);
    COUNT(2);
    if (current_hotspot.get() == -1) GOTO(0x113556);
    COUNT(1);
    CALL_ADDR(noshow_label_start, 0x113552)
  LABEL(0x113556)
    COUNT(1);
    CALL_ADDR(do_mmenu_code_start, 0x11355A)
    COUNT(2);
    current_hotspot.set(uint32_t(-1));
    CALL_ADDR(check_world_hotspots_start, 0x113570)
  LABEL(0x113578)
    // The steps, then the moves of the cursor and the map.
    axis_step(input_x.get(), input_prev_x.get(), local(kHoldX), world_step_x);
    axis_step(input_y.get(), input_prev_y.get(), local(kHoldY), world_step_y);
    axis_move(kAxisX, s32(world_step_x.get()), world_cursor_x, world_scroll_x);
    axis_move(kAxisY, s32(world_step_y.get()), world_cursor_y, world_scroll_y);
    // Until the cursor or the map has moved, and whenever the pointer leaves its box, the
    // pointer goes back to the centre.
    COUNT(4);
    if (local(kScrolled).get() != 0 || local(kMoved).get() != 0) {
      COUNT(8);
      if (!outside_pointer_box(input_x.get(), input_y.get())) GOTO(0x113738);
    }
    COUNT(6);
    input_x.set(kCentreX);
    input_y.set(kCentreY);
    push_pointer_centre();
    CALL_ADDR(pt_set_position_start, 0x113730)
    COUNT(1);
    cpu.a[7] += kPointerMoveBytes;
  LABEL(0x113738)
    COUNT(1);
    CALL_ADDR(check_world_hotspots_start, 0x11373C)
    COUNT(9);
    local(kScrolled).set(1);
    local(kMoved).set(1);
    push_args({video_path.get(), world_cursor_x.get() * 2, world_cursor_y.get() * 2});
    CALL_ADDR(gc_set_position_start, 0x11376A)
    COUNT(3);
    cpu.a[7] += 12;
    if (local(kScrolled).get() == 0) GOTO(0x113778);
    COUNT(1);
    CALL_ADDR(move_map_start, 0x113774)
  LABEL(0x113778)
    COUNT(3);
    input_prev_x.set(input_x.get());
    input_prev_y.set(input_y.get());
    CALL_ADDR(cycle_bg_colors_start, 0x11378E)
    COUNT(6);
    push_args({video_path.get(), fct_b.get(), kCycleFctEntry, cycle_instructions.count,
               cycle_instructions.address()});
    CALL_ADDR(dc_write_fct_block_start, 0x1137B0)
    COUNT(2);
    cpu.a[7] += 20;
    BACK_EDGE(0x11343E);
  END
}
REGISTER_ROUTINE(scroll_world, 0x113392, 0x1133AE, 0x1133BA, 0x1133C8, 0x113412, 0x113416, 0x11342E, 0x113432,
                 0x11343E, 0x11344C, 0x113450, 0x113462, 0x113490, 0x1134B6, 0x1134BC, 0x1134C0, 0x1134C4,
                 0x1134E8, 0x113500, 0x113540, 0x113552, 0x113556, 0x11355A, 0x113570, 0x113578, 0x113730,
                 0x113738, 0x11373C, 0x11376A, 0x113774, 0x113778, 0x11378E, 0x1137B0);
