#include "runtime/core/runahead.h"

#include <cstdlib>
#include <cstring>

#include "runtime/core/cpu_state.h"
#include "runtime/core/entry_table.h"
#include "runtime/core/host_port.h"
#include "runtime/core/log.h"
#include "runtime/core/machine_snapshot.h"
#include "runtime/core/run_options.h"
#include "runtime/core/snapshot_parts.h"
#include "runtime/core/time_base.h"

RunAheadFrame runahead_frame = {nullptr, 0, 0, 0, -1};
int32_t runahead_pass;
volatile int runahead_stop_flag;
uint64_t runahead_pass_count;

namespace {
HostPort live_port;

bool yes() { return true; }

constexpr int kFrameWidth = 768, kFrameHeight = 240;
// The live frame, put aside while a pass draws into the kept one.
uint32_t* live_frame;
bool frame_swapped;

void present_in_pass(const uint32_t* pixels, int width, int height) {
  if (pixels == runahead_frame.pixels && width == kFrameWidth && height == kFrameHeight)
    runahead_frame.captured = 1;  // drawn in place
  else if (pixels)
    capture_runahead_frame(pixels, width, height);
  runahead_stop_flag = 1;
}

// The kept frame, at least one field's size; false when it cannot be had.
bool frame_for_pass() {
  const uint64_t n = uint64_t(kFrameWidth) * kFrameHeight;
  if (runahead_frame.capacity >= n) return true;
  void* grown = std::realloc(runahead_frame.pixels, n * 4);
  if (!grown) return false;
  runahead_frame.pixels = static_cast<uint32_t*>(grown);
  runahead_frame.capacity = n;
  return true;
}

// The host as a pass sees it: silent, except that a fatal report still shows its box and
// the host's snapshot block still comes and goes with the machine.
HostPort pass_port(const HostPort& live) {
  HostPort p = silent_host_port();
  p.picture_wanted = yes;  // the pass's picture is the one shown
  p.present_frame = present_in_pass;
  p.fatal_box = live.fatal_box;
  p.snapshot_block_size = live.snapshot_block_size;
  p.save_snapshot_block = live.save_snapshot_block;
  p.load_snapshot_block = live.load_snapshot_block;
  return p;
}
}  // namespace

void set_runahead_pass(int flag) {
  if (flag && !runahead_pass) {
    live_port = host_port;
    host_port = pass_port(live_port);
    log_held = 1;  // the live run says it all again when it gets there
    // The pass's field draws straight into the kept frame and leaves the live one alone.
    frame_swapped = frame_for_pass();
    if (frame_swapped) live_frame = swap_video_frame(runahead_frame.pixels);
  } else if (!flag && runahead_pass) {
    host_port = live_port;
    log_held = 0;
    if (frame_swapped) swap_video_frame(live_frame);
    frame_swapped = false;
    live_frame = nullptr;
  }
  runahead_pass = flag ? 1 : 0;
  if (runahead_pass) runahead_frame.captured = 0;
}

namespace {
// The ends of the last two fields before which the outermost process slept, latest first.
int64_t slept_before[2] = {-1, -1};

// One pass for the field due now; rest, when given, is the F$Sleep in progress, run first.
void pass(uint32_t (*rest)(uint32_t), uint32_t pc) {
  const int64_t field = timebase.next_field_time;
  Snapshot* s = frame_for_pass() ? take_runahead_snapshot() : nullptr;
  if (!s) {
    run_options.runahead = false;
    log_line(1, "run-ahead disabled: could not allocate a runtime snapshot");
    return;
  }
  ++runahead_pass_count;
  set_runahead_pass(1);
  runahead_stop_flag = 0;
  if (rest) cpu.pc = rest(pc);
  if (!runahead_stop_flag) run_loop(&runahead_stop_flag);
  runahead_stop_flag = 0;  // read by a sleep, which must not see it outside a pass
  // Restored while the pass's port is in place: the sound output goes on undisturbed.
  if (restore_snapshot(s) != 0) fatal_error("failed to restore runtime state after run-ahead");
  set_runahead_pass(0);
  free_snapshot(s);
  runahead_frame.shown_for = present_runahead_frame(768, 240) ? field : -1;
}

bool pass_due() {
  return run_options.runahead && !runahead_pass && runahead_frame.shown_for != timebase.next_field_time;
}
}  // namespace

void run_ahead_pass() {
  if (!pass_due()) return;
  const int64_t field = timebase.next_field_time, period = timebase.field_period;
  if (slept_before[0] == field - period && slept_before[1] == field - 2 * period) return;
  pass(nullptr, 0);
}

void run_ahead_pass_in_sleep(uint32_t (*rest)(uint32_t), uint32_t pc) {
  const int64_t field = timebase.next_field_time;
  if (slept_before[0] != field) {
    slept_before[1] = slept_before[0];
    slept_before[0] = field;
  }
  if (pass_due()) pass(rest, pc);
}

void runahead_machine_changed() {
  runahead_frame.shown_for = -1;
  slept_before[0] = slept_before[1] = -1;  // the expectation came from the run before
}

// The field tick runs with the next one already scheduled.
bool runahead_showed_coming_field() {
  return runahead_frame.shown_for >= 0 && runahead_frame.shown_for == timebase.next_field_time - timebase.field_period;
}

void capture_runahead_frame(const uint32_t* pixels, int width, int height) {
  uint64_t n = uint64_t(uint32_t(width)) * uint32_t(height);
  if (n > runahead_frame.capacity) {
    void* grown = std::realloc(runahead_frame.pixels, n * 4);
    if (!grown) {
      // A failure of the pass itself: this line is not one the live run repeats.
      const int32_t held = log_held;
      log_held = 0;
      log_line(1, "run-ahead frame allocation failed");
      log_held = held;
      return;
    }
    runahead_frame.pixels = static_cast<uint32_t*>(grown);
    runahead_frame.capacity = n;
  }
  std::memcpy(runahead_frame.pixels, pixels, n * 4);
  runahead_frame.captured = 1;
}

bool present_runahead_frame(int width, int height) {
  if (!runahead_frame.captured || !runahead_frame.pixels) return false;
  if (runahead_frame.capacity < uint64_t(uint32_t(width)) * uint32_t(height)) return false;
  runahead_frame.presenting = 1;
  host_port.present_frame(runahead_frame.pixels, width, height);
  runahead_frame.presenting = 0;
  return true;
}
