// Shared set-up of the audio tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/cdrtos/os_memory.h"
#include "runtime/core/host_port.h"
#include "runtime/core/routine_harness.h"
#include "runtime/core/run_options.h"
#include "runtime/core/test_seams.h"
#include "runtime/core/time_base.h"
#include "runtime/media/audio.h"
#include "runtime/media/audio_state.h"

namespace audio_test {

struct Signal {
  int32_t pid, signal;
};
inline std::vector<Signal> signals;

// Every sample the audio output handed to the host port, interleaved left and right.
inline std::vector<int16_t> submitted;

// A fresh machine and audio state; the host port keeps what is submitted, and signals are
// recorded.
inline void reset() {
  harness::reset();
  init_free_list();  // system memory, as os_init sets it up before the audio driver
  submitted.clear();
  host_port.sound_submit = [](const int16_t* frames, int count) {
    submitted.insert(submitted.end(), frames, frames + 2 * count);
  };
  audio_init();
  signals.clear();
  media_queue_signal = [](int32_t pid, int32_t sig) { signals.push_back({pid, sig}); };
}

// A raw sector whose 18 groups all hold one 8-bit byte value (filter 0, range 0).
inline std::vector<uint8_t> sector(int coding, uint8_t value) {
  std::vector<uint8_t> s(2352, 0);
  s[19] = uint8_t(coding);
  for (int g = 0; g < 18; ++g) std::memset(&s[24 + g * 128 + 16], value, 112);
  return s;
}

inline void set_time_for_sample(int64_t sample) {
  // The first virtual time whose output position is `sample`.
  timebase.counter = (sample * kUnitsPerSecond + kOutputRate - 1) / kOutputRate;
}

}  // namespace audio_test
