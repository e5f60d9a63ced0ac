// What the rest of the runtime uses of the process table and signals.
#pragma once
#include <cstdint>

void queue_signal(int32_t pid, int32_t signal);
// Offers the current process its oldest queued signal; 1 when one was delivered.
int deliver_signal();
// The current process's pid, 1 when there is no current process.
int32_t current_pid();
