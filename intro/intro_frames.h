// The size of one animation frame as the logo play's keyed table gives it, in sectors. Each
// frame list has room for three sectors; a larger size (or a negative one, read unsigned)
// would let the file manager write past the list's buffer into the next list, so it is held
// to three. The set-up logs it (a few lists, once per play); the signal handler, which reads
// a size per frame, holds it silently.
#pragma once
#include <cstdint>

#include "runtime/core/log.h"

inline constexpr uint32_t kIntroFrameSectors = 3;

inline uint32_t intro_frame_size(uint32_t sectors) {
  return sectors <= kIntroFrameSectors ? sectors : kIntroFrameSectors;
}

inline uint32_t intro_frame_size_noted(uint32_t sectors) {
  if (sectors > kIntroFrameSectors)
    log_line(1, "intro: a frame of %u sectors is held to %u", sectors, kIntroFrameSectors);
  return intro_frame_size(sectors);
}
