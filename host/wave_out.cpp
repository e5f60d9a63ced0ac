/*
 * Turns interleaved stereo samples into little-endian bytes and plays them through a ring of
 * buffers. Opening picks the device, submitting fills the current buffer and queues it once full,
 * and a reset starts the ring over.
 */
#include "host/wave_out.h"

#include <cstring>

#include "host/wav_dump.h"
#include "runtime/core/log.h"
#include "runtime/core/run_options.h"

WaveOutput wave_output;

namespace {
const WaveDevice* chosen_device;
}

void wave_use_device(const WaveDevice* device) {
  chosen_device = device;
  wave_output.device = nullptr;
  wave_output.current = 0;
  wave_output.fill = 0;
}

void wave_open(int rate) {
  // Cleared first, so that a headless run or a failed open leaves no device and later calls skip
  // playback.
  wave_output.device = nullptr;
  wave_output.current = 0;
  wave_output.fill = 0;
  if (run_options.headless) return;
  const WaveDevice* device = chosen_device ? chosen_device : platform_wave_device();
  if (!device || !device->open(rate)) {
    log_line(1, "waveOutOpen failed; audio disabled");
    return;
  }
  wave_output.device = device;
}

void wave_submit(const int16_t* frames, int count) {
  // Ahead of the device check, so that a run without sound still records.
  wav_dump_append(frames, count);
  WaveOutput& w = wave_output;
  if (!w.device || count <= 0 || !frames) return;
  while (count > 0) {
    if (!w.device->buffer_done(w.current)) return;  // still playing: the rest is dropped
    int n = kWaveBufferFrames - w.fill;
    if (count < n) n = count;
    uint8_t* out = w.buffers[w.current] + size_t(w.fill) * 4;
    // Samples go out little-endian whatever the host order.
    for (int i = 0; i < n * 2; ++i) {
      uint16_t v = uint16_t(frames[i]);
      out[2 * i] = uint8_t(v);
      out[2 * i + 1] = uint8_t(v >> 8);
    }
    frames += n * 2;
    w.fill += n;
    count -= n;
    // From an empty ring, 3000 frames queue buffers 0 and 1 and leave 60 in buffer 2, unqueued
    // until later frames fill it.
    if (w.fill == kWaveBufferFrames) {
      w.device->queue(w.current, w.buffers[w.current], kWaveBufferBytes);
      w.current = (w.current + 1) % kWaveBuffers;
      w.fill = 0;
    }
  }
}

void wave_reset() {
  if (!wave_output.device) return;
  wave_output.device->reset();
  wave_output.current = 0;
  wave_output.fill = 0;
}
