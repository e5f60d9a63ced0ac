// The constants of the disc code's real-time transfers, and the steps it shares.
#pragma once
#include <cstdint>

#include "game/common/steps.h"

namespace stream {
inline constexpr uint32_t kPcbSignal = 501;   // every transfer's control-block signal
inline constexpr uint32_t kLoadSignal = 503;  // a load's list became full: a failed load
inline constexpr uint32_t kListSectors = 255;
inline constexpr uint32_t kSectorBytes = 2048;
inline constexpr uint32_t kFailed = 0xFFFFFFFFu;
inline constexpr uint32_t kDiscFailure = 3;   // play_mode after the third failed attempt
inline constexpr uint32_t kPcbArgs = 32;  // set_pcb's eight longs
inline constexpr uint32_t kPclArgs = 40;  // set_pcl's ten

// set_pcl(list, 0, 0, 0, 503, 0, buffer, 255, 0, 0): a load's list.
inline uint32_t push_load_pcl(uint32_t list, uint32_t buffer) {
  return push_args({list, 0, 0, 0, kLoadSignal, 0, buffer, kListSectors, 0, 0});
}

// A play that cannot start sends no signal at all: record it as the signal handler records
// a failed play (MOVEQ #1,D1 and two stores), so that the wait for it ends.
inline void flag_failed_start() {
  cpu.d[1] = 1;
  play_error_flag.set(cpu.d[1]);
  play_ended_flag.set(cpu.d[1]);
}
}  // namespace stream
