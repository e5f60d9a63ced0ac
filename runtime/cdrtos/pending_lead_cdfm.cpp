// Placeholder snapshot part until its owner lands: an empty record that restores nothing.
#include "runtime/core/snapshot_parts.h"

static char placeholder_cdfm;
CdfmState* capture_cdfm_state() { return reinterpret_cast<CdfmState*>(&placeholder_cdfm); }
void free_cdfm_state(CdfmState*) {}
int restore_cdfm_state(const CdfmState* part) { return part ? 0 : -1; }
