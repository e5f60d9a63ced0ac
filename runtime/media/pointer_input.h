// The host's pointer input for one field: written by the host input once per field outside
// run-ahead passes, read by the field tick and the pointer driver, kept in snapshots.
#pragma once
#include <cstdint>

struct PointerInput {
  int32_t dx;       // motion this field, positive to the right
  int32_t dy;       // positive downwards
  int32_t button1;  // 0 or 1
  int32_t button2;
};
extern PointerInput pointer_input;
