// One video field: input, pointer, the display programs of both planes line by line,
// decoding and mixing, the display line signal, the cursor and the hand-over to the host.
#include <cstring>

#include "runtime/core/host_port.h"
#include "runtime/core/test_seams.h"
#include "runtime/media/pointer.h"
#include "runtime/media/video_state.h"

namespace {

struct PlaneProgram {
  int32_t lct;
  int32_t row;
};

PlaneProgram run_field_program(int plane, int32_t id) {
  if (id < 1 || id >= kFctSlots || !video.fct[id].in_use) return PlaneProgram{0, 0};
  const FctEntry& f = video.fct[id];
  for (int32_t i = 0; i < f.length; ++i) exec_display_instruction(plane, f.instructions[i]);
  return PlaneProgram{f.lct, f.start_row};
}

void run_line_row(int plane, PlaneProgram& prog) {
  if (prog.lct < 1 || prog.lct >= kLctSlots || !video.lct[prog.lct].in_use) return;
  const LctEntry& t = video.lct[prog.lct];
  int32_t r = prog.row, next_lct = prog.lct, next_row = r + 1;
  if (r >= 0 && r < t.rows) {
    const DisplayInstruction* row = t.cells + r * kLctColumns;
    for (int c = 0; c < kLctColumns; ++c) {
      DisplayInstruction w = row[c];
      if ((w >> 28) == 0x2) {
        next_lct = int32_t((w >> 12) & 0xFFF);
        next_row = int32_t(w & 0xFFF);
      } else {
        exec_display_instruction(plane, w);
      }
    }
  }
  prog.lct = next_lct;
  prog.row = next_row;
}

void send_line_signal() {
  LineSignal& s = video.line_signal;
  for (int32_t i = 0; i < video.display_signals; ++i) {
    if (s.countdown < 0) return;
    if (s.countdown == 0) {
      s.countdown = -1;
      media_queue_signal(s.pid, s.signal);
    } else {
      --s.countdown;
    }
  }
}

}  // namespace

void field_tick() {
  host_port.poll_input();
  pointer_field_update();
  // A picture nobody will see is not made; the display programs still run in full, and the
  // planes' addresses move on as decoding would move them.
  const bool wanted = host_port.picture_wanted();
  video.display_signals = 0;
  PlaneProgram a = run_field_program(0, video.selection.fct_a);
  PlaneProgram b = run_field_program(1, video.selection.fct_b);
  bool active = video.selection.fct_a > 0 || video.selection.fct_b > 0;
  for (int n = 0; n < kFrameHeight; ++n) {
    run_line_row(0, a);
    run_line_row(1, b);
    if (active && wanted) {
      decode_plane_packed(0);
      decode_plane_packed(1);
      mix_packed_line(n);
    } else if (active) {
      skip_plane_line(0);
      skip_plane_line(1);
    } else if (wanted) {
      std::memset(host_frame + n * kFrameWidth, 0, kFrameWidth * sizeof(uint32_t));
    }
  }
  send_line_signal();
  ++video.field_counter;
  if (wanted) draw_cursor();
  host_port.present_frame(wanted ? host_frame : nullptr, kFrameWidth, kFrameHeight);
}
