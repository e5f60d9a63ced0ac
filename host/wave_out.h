// The host sound output: 44,100 Hz 16-bit stereo frames played through a fixed ring of
// twelve buffers that is polled, never waited on, and copied to the "--wav" dump.
#pragma once
#include <cstdint>

constexpr int kWaveBuffers = 12;
constexpr int kWaveBufferFrames = 1470;  // 1/30 s
constexpr int kWaveBufferBytes = kWaveBufferFrames * 4;

// Opens the device (nothing when headless); a failure is one log line and no sound.
void wave_open(int rate);
// Frames are interleaved signed 16-bit samples, left then right. They go to the dump and, as
// far as free buffers allow, to the device (frames that find the current buffer still
// playing are dropped). A run-ahead pass's port never brings its frames here.
void wave_submit(const int16_t* frames, int count);
// Stops the device, takes all its buffers back and fills from buffer 0 again.
void wave_reset();

// What each platform layer offers of its playback device.
struct WaveDevice {
  bool (*open)(int rate);
  // True when the device does not hold the buffer (never queued, or played to the end).
  bool (*buffer_done)(int index);
  // Hands a full buffer to the device.
  void (*queue)(int index, const uint8_t* data, int bytes);
  void (*reset)();
};
const WaveDevice* platform_wave_device();

// The output's state, visible to tests.
struct WaveOutput {
  const WaveDevice* device;  // null: no device
  int32_t current;
  int32_t fill;
  uint8_t buffers[kWaveBuffers][kWaveBufferBytes];
};
extern WaveOutput wave_output;
// Forgets the device without touching it; wave_open then opens `device` instead of the
// platform's (tests). Null means the platform's again.
void wave_use_device(const WaveDevice* device);
