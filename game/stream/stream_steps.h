// Steps the disc code shares: pushing a C call's arguments, and the constants of its
// real-time transfers.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "game/common/steps.h"

// The arguments of a call in C order; they are pushed last first, so the first lies lowest.
// Returns the bytes pushed, for the caller's ADDA after the call.
inline uint32_t push_args(std::initializer_list<uint32_t> args) {
  for (auto it = args.end(); it != args.begin();) push_long(*--it);
  return 4 * uint32_t(args.size());
}

namespace stream {
inline constexpr uint32_t kPcbSignal = 501;   // every transfer's control-block signal
inline constexpr uint32_t kLoadSignal = 503;  // a load's list became full: a failed load
inline constexpr uint32_t kListSectors = 255;
inline constexpr uint32_t kSectorBytes = 2048;
inline constexpr uint32_t kFailed = 0xFFFFFFFFu;
inline constexpr uint32_t kDiscFailure = 3;   // play_mode after the third failed attempt
}  // namespace stream
