#pragma once
// The run-ahead pass that follows an event step of the outermost main loop.
void runahead_after_event_step();
