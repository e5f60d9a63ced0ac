// What the benchmarks that run the player in a child process share: the clock and the
// stand-in window.
#pragma once
#include <cstdint>
#include <ctime>

namespace bench {

inline double now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The stand-in window: it reads each frame whole, as an upload to the screen would.
inline volatile uint32_t frame_sink;
inline void read_frame(const uint32_t* pixels, int width, int height) {
  uint32_t sum = 0;
  for (int i = 0; i < width * height; ++i) sum += pixels[i];
  frame_sink = sum;
}

}  // namespace bench
