// Placeholder until the process table lands.
#include "runtime/cdrtos/process.h"

void queue_signal(int32_t, int32_t) {}
int deliver_signal() { return 0; }
int32_t current_pid() { return 1; }
