// The size of one animation frame as the logo play's keyed table gives it, in sectors. Each
// frame list has room for three sectors; a larger size (or a negative one, read unsigned)
// would let the file manager write past the list's buffer into the next list, so it is held
// to three, and the first time that happens it is logged.
#pragma once
#include <cstdint>

#include "runtime/core/log.h"

inline constexpr uint32_t kIntroFrameSectors = 3;

inline uint32_t intro_frame_size(uint32_t sectors) {
  if (sectors <= kIntroFrameSectors) return sectors;
  static bool logged = false;  // a note for the log only; nothing of the play depends on it
  if (!logged) {
    logged = true;
    log_line(1, "intro: a frame of %u sectors is held to %u", sectors, kIntroFrameSectors);
  }
  return kIntroFrameSectors;
}
