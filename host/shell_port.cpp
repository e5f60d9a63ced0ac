#include "host/shell_port.h"

#include "host/host_input.h"
#include "host/hotkeys.h"
#include "host/platform.h"
#include "host/presentation.h"
#include "host/wave_out.h"
#include "runtime/core/runahead.h"

void shell_after_event_step(bool outermost) {
  run_hotkey_actions();
  if (outermost) run_ahead_pass();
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
                  platform_fatal_box,
                  host_input_block_size,
                  save_host_input_block,
                  load_host_input_block};
}
