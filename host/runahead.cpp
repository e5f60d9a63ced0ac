#include "host/runahead.h"

#include "host/savestate.h"
#include "runtime/core/entry_table.h"
#include "runtime/core/log.h"
#include "runtime/core/run_options.h"

uint64_t runahead_pass_count;

// One field ahead: snapshot, run to the end of the next field with input, sound and pacing
// off, keep that field's picture, go back and show the kept picture at once.
void runahead_after_event_step() {
  if (!run_options.runahead || in_runahead_pass()) return;
  Snapshot* s = take_runahead_snapshot();
  if (!s) {
    run_options.runahead = false;
    log_line(1, "run-ahead disabled: could not allocate a runtime snapshot");
    return;
  }
  ++runahead_pass_count;
  set_runahead_pass(1);
  runahead_stop_flag = 0;
  run_loop(&runahead_stop_flag);
  runahead_stop_flag = 0;  // read by a sleep, which must not see it outside a pass
  if (restore_snapshot(s) != 0) fatal_error("failed to restore runtime state after run-ahead");
  set_runahead_pass(0);
  free_snapshot(s);
  present_runahead_frame(768, 240);
}
