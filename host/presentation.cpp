#include "host/presentation.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/display_settings.h"
#include "host/message_text.h"
#include "host/host_input.h"
#include "host/hotkeys.h"
#include "host/platform.h"
#include "host/player_files.h"
#include "host/shell_port.h"
#include "runtime/core/entry_table.h"
#include "runtime/core/log.h"
#include "runtime/core/own_files.h"
#include "runtime/core/run_options.h"
#include "runtime/core/runahead.h"

uint64_t field_counter;
FramePacer frame_pacer = {-1.0, 0};

namespace {
int64_t clock_start;
int64_t clock_frequency = 1;
// A dump that cannot be written is named once: the others would fail alike, every few fields.
uint8_t said_dump_failed;

void put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  put16(p, v);
  put16(p + 2, v >> 16);
}
}  // namespace

void reset_presentation() {
  field_counter = 0;
  frame_pacer = {-1.0, 0};
  said_dump_failed = 0;
}

void start_clock() {
  clock_frequency = platform_counter_frequency();
  clock_start = platform_counter();
  platform_timer_resolution();
}

double seconds_since_start() { return double(platform_counter() - clock_start) / double(clock_frequency); }

void build_bmp_header(uint8_t out[kBmpHeaderSize], int width, int height) {
  std::memset(out, 0, kBmpHeaderSize);
  out[0] = 'B';
  out[1] = 'M';
  put32(out + 2, uint32_t(width) * uint32_t(height) * 4 + kBmpHeaderSize);
  put32(out + 10, kBmpHeaderSize);
  put32(out + 14, 40);
  put32(out + 18, uint32_t(width));
  put32(out + 22, uint32_t(-height));  // negative: rows top-down
  put16(out + 26, 1);
  put16(out + 28, 32);
}

bool write_frame_dump(const char* path, const uint32_t* pixels, int width, int height) {
  const size_t pixel_bytes = size_t(width) * size_t(height) * 4;
  std::vector<uint8_t> bmp(kBmpHeaderSize + pixel_bytes);
  build_bmp_header(bmp.data(), width, height);
  // The pixels are already B, G, R, X in memory on a little-endian host.
  std::memcpy(bmp.data() + kBmpHeaderSize, pixels, pixel_bytes);
  // Whole however the run ends, an older dump of that name kept when this one fails; not
  // pushed to the disk, which a dump of every field would wait on.
  const std::string why = replace_file_whole(path, bmp.data(), bmp.size(), false);
  if (why.empty()) return true;
  if (first_time(said_dump_failed))
    log_line(1, "frame dump '%s' not written: %s; later dumps that fail are not named",
             shown(path, kShownPath).c_str(), why.c_str());
  return false;
}

GdiBox gdi_box(int cw, int ch) {
  GdiBox b;
  int h = cw * 3 / 4;
  if (h > ch) {
    b.width = ch * 4 / 3;
    b.height = ch;
  } else {
    b.width = cw;
    b.height = h;
  }
  b.left = (cw - b.width) / 2;
  b.top = (ch - b.height) / 2;
  return b;
}

void pace_field() {
  FramePacer& p = frame_pacer;
  double now = seconds_since_start();
  // After a stall the schedule restarts instead of racing to catch up.
  if (p.deadline < 0 || now - p.deadline > 0.25) p.deadline = now;
  if (run_options.runahead && now - p.deadline > 1.0 / 120.0) {
    if (++p.late_count >= 2) {
      run_options.runahead = false;
      p.late_count = 0;
      log_line(1, "run-ahead disabled after repeated missed 60 Hz frame deadlines; press F6 to re-enable");
      set_status_text("Run-ahead OFF (slow frame pacing; F6 to enable)");
      update_window_title();
    }
  } else {
    p.late_count = 0;
  }
  p.deadline += 1.0 / 60.0;
  for (now = seconds_since_start(); now < p.deadline; now = seconds_since_start()) {
    double left = p.deadline - now;
    if (left > 0.002) platform_sleep_ms(int((left - 0.001) * 1000.0));
  }
}

bool field_picture_wanted() {
  if (run_options.dump_interval != 0 && (field_counter + 1) % run_options.dump_interval == 0) return true;
  if (hotkey_action_queued(kActionSaveSlot)) return true;
  if (!platform_window_exists()) return false;
  // A window needs every field's picture: the one a pass has shown already, or else this one.
  return !runahead_showed_coming_field();
}

void present_frame(const uint32_t* pixels, int width, int height) {
  const bool held = runahead_frame.presenting != 0;
  if (!held) {
    ++field_counter;
    if (pixels && run_options.dump_interval != 0 && field_counter % run_options.dump_interval == 0) {
      write_frame_dump(frame_dump_path(field_counter).c_str(), pixels, width, height);
    }
    if (run_options.frame_limit != 0 && field_counter >= run_options.frame_limit) {
      log_line(1, "reached %d fields, exiting", int(run_options.frame_limit));
      exit_program(0);
    }
  }
  // A field whose picture was not made leaves the window as it is: a run-ahead pass has
  // shown that field's picture already.
  if (pixels && platform_window_exists()) platform_show_frame(pixels, width, height);
  if (!held && !fast_forward && !run_options.headless) pace_field();
}
