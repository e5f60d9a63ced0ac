// Helpers shared by the library's tests.
#pragma once
#include <cstdint>

#include "runtime/core/time_base.h"

namespace libtest {
// Makes the scheduler raise a deadline every `period` instructions from now on, so loops
// yield to the main loop again and again and must resume at their loop heads.
inline void yield_every(int64_t period) {
  timebase.field_period = period;
  timebase.next_field_time = timebase.counter + period;
  timebase.sector_period = kNoTime / 4;
  timebase.next_sector_time = kNoTime / 4;
  timebase.deadline = timebase.next_field_time;
}
}  // namespace libtest
