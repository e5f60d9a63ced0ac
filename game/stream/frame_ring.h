// What the two frame players (the cut-scenes and the title's animation) share: the ring of
// three play lists whose buffers lie in plane A's memory, one picture of 7 sectors each, and
// the way a finished picture is put on screen by its line-start address alone.
#pragma once
#include <cstdint>

#include "game/common/steps.h"
#include "game/stream/stream_steps.h"

namespace frame_ring {
inline constexpr uint32_t kLists = 3;
inline constexpr uint32_t kFrameSectors = 7;
inline constexpr uint32_t kFrameBytes = 0x3800;  // 7 sectors of 2,048 bytes
inline constexpr uint32_t kFrameSignal = 504;
inline constexpr uint32_t kPictureChannel = 1;   // data channel of the pictures
inline constexpr uint32_t kButtons = 3;          // the two pointer buttons

// Display start address instruction for a picture at `buffer`.
inline uint32_t line_start(uint32_t buffer) { return 0x40000000u | (buffer & 0xFFFFFFu); }
inline uint32_t frame_buffer(uint32_t i) { return plane_a_buffer0.get() + i * kFrameBytes; }
// The list after i in the ring.
inline uint32_t next_list(uint32_t i) { return rt_pcl.at(i + 1 == kLists ? 0 : i + 1).get(); }

// A list whose picture is on screen takes the stream again: not full, nothing delivered.
inline void rearm(uint32_t i) {
  const Record list{rt_pcl.at(i).get()};
  list.set(pcl::control, 0);
  list.set(pcl::count, 0);
}
}  // namespace frame_ring
