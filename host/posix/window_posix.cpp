// Linux runs without a window: only the clock is started.
#include "host/presentation.h"
#include "host/window.h"
#include "runtime/core/run_options.h"

int window_init() {
  start_clock();
  return run_options.headless ? 0 : -1;
}

void toggle_fullscreen() {}
