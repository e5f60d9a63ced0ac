#include "host/shell_port.h"

#include <cstdio>
#include <cstdlib>

#include "host/fatal_box.h"
#include "host/host_input.h"
#include "host/hotkeys.h"
#include "host/message_text.h"
#include "host/platform.h"
#include "host/presentation.h"
#include "host/wav_dump.h"
#include "host/wave_out.h"
#include "runtime/cdrtos/paths.h"
#include "runtime/core/log.h"
#include "runtime/core/runahead.h"

void shell_after_event_step(bool outermost) {
  run_hotkey_actions();
  if (outermost) run_ahead_pass();
}

void exit_program(int status) {
  // The exit hook's work, done here so that a recording that fails at its last write still
  // makes the run a failure.
  finish_wav_dump();
  if (wav_dump.failed) {
    if (status == 0) status = 1;
    log_line(1, "the recording '%s' is incomplete; exiting with status %d", shown(wav_dump.name, kShownPath).c_str(),
             status);
  }
  std::exit(status);
}

namespace {
// The request in force: a stop signal that comes after the console's reader has gone takes its
// place.
int request_now(int request) {
  const int noted = platform_stop_request();
  return noted != 0 ? noted : request;
}

void say_stop(int request) {
  if (platform_console_gone_request(request)) log_line(1, "the console's reader has gone: stopping");
  else log_line(1, "stopped by %s", platform_stop_name(request));
}
}  // namespace

void stop_program(int request) {
  // The files first: a line can wait on a console that nobody reads, until the stop's alarm
  // ends the run at once. A run ended by its signal passes no exit hook, so the saves are
  // settled here.
  finish_wav_dump();
  end_nvram_files();
  request = request_now(request);
  say_stop(request);
  if (wav_dump.failed)
    log_line(1, "the recording '%s' is incomplete", shown(wav_dump.name, kShownPath).c_str());
  std::fflush(nullptr);
  // One that came while those lines were written takes over too: it is named, and ends the run.
  if (const int now = request_now(request); now != request) {
    say_stop(now);
    std::fflush(nullptr);
    request = now;
  }
  platform_end_by_stop(request);
}

HostPort shell_host_port() {
  return HostPort{poll_input,
                  field_picture_wanted,
                  present_frame,
                  wave_open,
                  wave_submit,
                  wave_reset,
                  shell_after_event_step,
                  run_ahead_pass_in_sleep,
                  shell_fatal_box,
                  exit_program,
                  host_input_block_size,
                  save_host_input_block,
                  load_host_input_block,
                  platform_note_console_gone};
}
