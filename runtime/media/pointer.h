// The emulated CD-i pointer: a position in 768 x 480 and two buttons, moved once per field
// from the host's input.
#pragma once
#include <cstdint>

// Written by the host once per field (outside run-ahead passes), read by the field update.
struct PointerInput {
  int32_t dx, dy;           // motion this field, positive right and down
  int32_t button1, button2;  // 0 or non-zero
};
extern PointerInput pointer_input;

struct PointerState {
  int32_t x, y;
  int32_t signal;  // 0 = disarmed
  int32_t pid;
  int32_t last_button1, last_button2;
};
extern PointerState pointer_state;

constexpr uint32_t kSS_PT = 0x59;

// Start values: centre of the screen, no signal.
void reset_pointer();
// Moves and clamps the pointer and queues the pointer signal on motion or a button change.
void pointer_field_update();
