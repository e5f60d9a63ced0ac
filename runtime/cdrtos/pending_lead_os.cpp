// Placeholder snapshot part until its owner lands: an empty record that restores nothing.
#include "runtime/core/snapshot_parts.h"

static char placeholder_os;
OsState* capture_os_state() { return reinterpret_cast<OsState*>(&placeholder_os); }
void free_os_state(OsState*) {}
int restore_os_state(const OsState* part) { return part ? 0 : -1; }
