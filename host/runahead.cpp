#include "host/runahead.h"

// Run-ahead arrives with save states.
void runahead_after_event_step() {}
