// One run of a slot image (the 72 x 56 run-length pictures of sprites and icons), as the
// drawing routines' run loops take it: the stream at A0, the destination at A1, the row's
// pixels left in the low word of D1, the control byte left in D0; D4 the running colour of a
// flash drawing. Control 0x80-0xFF skips c - 0x80 pixels, 0x00-0x7F copies the c + 1 bytes
// that follow. Each charges the instructions of its run.
#pragma once
#include <cstdint>

#include "game/common/steps.h"

namespace slot_runs {

inline constexpr uint32_t kFrameWidth = 72;
inline constexpr uint32_t kFrameRows = 56;

// MOVE.B (A0)+,D0 and the test of bit 7: the run's length in pixels, and whether it is opaque.
inline uint32_t take_control(bool& opaque) {
  const uint32_t c = read8(cpu.a[0]);
  cpu.a[0] += 1;
  set_low8(cpu.d[0], c);
  opaque = (c & 0x80) == 0;
  return opaque ? c + 1 : c - 0x80;
}
// SUB.W Dn,D1: what is left of the row.
inline void count_off(uint32_t pixels) { set_low16(cpu.d[1], cpu.d[1] - pixels); }
// The loop test at a run's end: the row goes on while its count is above 0.
inline bool row_goes_on() { return int16_t(cpu.d[1]) > 0; }

// Pixels in stored order, left to right.
inline void plain_run() {
  bool opaque;
  const uint32_t n = take_control(opaque);
  if (!opaque) {
    COUNT(5);
    cpu.a[1] += n;
  } else {
    COUNT(4 + 2 * n);
    for (uint32_t i = 0; i < n; ++i) write8(cpu.a[1] + i, read8(cpu.a[0] + i));
    cpu.a[0] += n;
    cpu.a[1] += n;
  }
  count_off(n);
}

// Mirrored: A1 walks left; each byte is written after the step, so stored pixel k of a row
// lands in frame column 71 - k.
inline void mirrored_run() {
  bool opaque;
  const uint32_t n = take_control(opaque);
  if (!opaque) {
    COUNT(5);
    cpu.a[1] -= n;
  } else {
    COUNT(4 + 2 * n);
    for (uint32_t i = 0; i < n; ++i) write8(cpu.a[1] - 1 - i, read8(cpu.a[0] + i));
    cpu.a[0] += n;
    cpu.a[1] -= n;
  }
  count_off(n);
}

// The flash colour after one pixel: ADDQ.L #1,D4 then ANDI.B #7,D4 (the upper bytes keep
// counting).
inline void next_flash_colour() {
  const uint32_t v = cpu.d[4] + 1;
  cpu.d[4] = (v & 0xFFFFFF00u) | (v & 7u);
}

// Flash: every opaque pixel gets the low byte of D4, the image's own byte is passed over.
inline void flash_run(bool mirrored) {
  bool opaque;
  const uint32_t n = take_control(opaque);
  if (!opaque) {
    COUNT(5);
    cpu.a[1] += mirrored ? 0u - n : n;
  } else {
    COUNT(4 + 5 * n);
    for (uint32_t i = 0; i < n; ++i) {
      if (mirrored) cpu.a[1] -= 1;
      write8(cpu.a[1], cpu.d[4]);
      if (!mirrored) cpu.a[1] += 1;
      next_flash_colour();
    }
    cpu.a[0] += n;
  }
  count_off(n);
}

}  // namespace slot_runs
