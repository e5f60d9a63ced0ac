// Linux runs headless: a silent sink that takes every buffer and is done with it at once.
#include "host/wave_out.h"

namespace {
bool sink_open(int) { return true; }
bool sink_done(int) { return true; }
void sink_queue(int, const uint8_t*, int) {}
void sink_reset() {}
const WaveDevice sink = {sink_open, sink_done, sink_queue, sink_reset};
}  // namespace

const WaveDevice* platform_wave_device() { return &sink; }
