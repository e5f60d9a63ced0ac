#pragma once
#include <cstdint>

// The run-ahead pass that follows an event step of the outermost main loop.
void runahead_after_event_step();
// Passes run since start (the benchmark and the tests count them).
extern uint64_t runahead_pass_count;
