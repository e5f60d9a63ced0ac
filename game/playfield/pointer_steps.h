// The pointer as the game's input routines read it: the arguments of a pointer read, the
// halving of device units, and the box the pointer is held in so that its motion never runs
// out at an edge of the device's range.
#pragma once
#include <cstdint>

#include "game/common/steps.h"
#include "runtime/core/ops.h"

// The pushes of pt_status(video_path, buttons, x, y), last argument first, and the bytes to
// pop after the call.
inline void push_pointer_read(uint32_t buttons, uint32_t x, uint32_t y) {
  push_long(y);
  push_long(x);
  push_long(buttons);
  push_long(video_path.get());
}
inline constexpr uint32_t kPointerReadBytes = 16;

// The two buttons of a read (bit 0 the first, bit 1 the second).
inline constexpr uint32_t kButtonBits = 3;

// ASR.L #1: device units to the game's halved screen units.
inline uint32_t halved(uint32_t device_units) { return op_asr_l(device_units, 1); }

// The pointer is brought back to the centre once it leaves [20, 364] x [20, 220] (halved
// units; the edges themselves are inside).
inline bool outside_pointer_box(uint32_t x, uint32_t y) {
  const int32_t sx = int32_t(x), sy = int32_t(y);
  return sx > 364 || sx < 20 || sy > 220 || sy < 20;
}
inline constexpr uint32_t kCentreX = 192, kCentreY = 120;
// The pushes of pt_set_position(video_path, 384, 240): the centre in device units.
inline void push_pointer_centre() {
  push_long(kCentreY * 2);
  push_long(kCentreX * 2);
  push_long(video_path.get());
}
inline constexpr uint32_t kPointerMoveBytes = 12;
