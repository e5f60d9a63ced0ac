// The output stream: the playing sound map or else the streamed ring, through the
// attenuation matrix, staged and handed to the host once per field.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "runtime/core/host_port.h"
#include "runtime/core/log.h"
#include "runtime/core/runahead.h"
#include "runtime/core/time_base.h"
#include "runtime/media/audio.h"
#include "runtime/media/audio_state.h"

AttenuationMatrix attenuation_matrix = {0, 255, 0, 255};
AudioOutput audio_output;

int64_t audio_now() { return timebase.counter * kOutputRate / kUnitsPerSecond; }

namespace {
double gain(int32_t db) { return db >= 128 ? 0.0 : std::pow(10.0, -db / 20.0); }
int16_t clamp16(double v) {
  int64_t i = int64_t(v);  // truncation toward zero
  return int16_t(i < -32768 ? -32768 : i > 32767 ? 32767 : i);
}
}  // namespace

void render_audio(int64_t target) {
  AudioOutput& out = audio_output;
  if (target <= out.rendered) return;
  // A run-ahead pass is never heard and is undone when it ends: its output clock moves on,
  // but it makes no frame and takes none from the streamed ring.
  if (in_runahead_pass()) {
    out.rendered = target;
    return;
  }
  const double ll = gain(attenuation_matrix.left_to_left), lr = gain(attenuation_matrix.left_to_right);
  const double rr = gain(attenuation_matrix.right_to_right), rl = gain(attenuation_matrix.right_to_left);
  const Voice& v = playing_voice;
  AudioRing& ring = audio_ring;
  for (int64_t q = out.rendered; q < target; ++q) {
    int32_t l = 0, r = 0;
    if (v.active && v.decoded && q >= v.start && q < v.start + v.frames) {
      const StereoFrame& f = v.decoded[q - v.start];
      l = f.left;
      r = f.right;
    } else if (ring.frames && ring.read != ring.write && q >= ring.stream_start) {
      l = ring.frames[ring.read].left;
      r = ring.frames[ring.read].right;
      ring.read = (ring.read + 1) % ring.size;
    }
    if (out.staged < kStagingFrames) {
      out.staging[out.staged].left = clamp16(l * ll + r * rl);
      out.staging[out.staged].right = clamp16(l * lr + r * rr);
      ++out.staged;
    }
  }
  out.rendered = target;
}

void audio_field_output() {
  sound_map_end_event();
  AudioRing& ring = audio_ring;
  if (ring.frames && ring.size > 0) {
    int32_t backlog = (ring.write - ring.read + ring.size) % ring.size;
    if (backlog > kRingBacklog) ring.read = (ring.read + backlog - kRingBacklog) % ring.size;
  }
  // While the game may still start the next map of its chain from the last one's end signal,
  // the output waits at that end (for one field at most), so that the map can follow without a
  // gap; the next field renders the held span from whatever plays by then.
  if (!sound_map_follows_now()) render_audio(audio_now());
  host_port.sound_submit(&audio_output.staging[0].left, audio_output.staged);
  audio_output.staged = 0;
}

void audio_init() {
  std::free(playing_voice.decoded);
  std::free(queued_voice.decoded);
  playing_voice = Voice{};
  queued_voice = Voice{};
  std::memset(sound_maps, 0, sizeof sound_maps);
  sm_decoder = DecoderState{};
  sm_chain.end = -1;
  attenuation_matrix = AttenuationMatrix{0, 255, 0, 255};
  audio_output.rendered = audio_now();
  audio_output.staged = 0;

  StereoFrame* frames = audio_ring.frames;
  if (!frames || audio_ring.size != kRingFrames) {
    std::free(frames);
    frames = static_cast<StereoFrame*>(std::calloc(kRingFrames, sizeof(StereoFrame)));
    if (!frames) fatal_error("cannot allocate the streamed-audio ring");
  } else {
    std::memset(frames, 0, size_t(kRingFrames) * sizeof(StereoFrame));
  }
  ring_shadow = nullptr;  // the ring was cleared or made anew
  audio_ring = AudioRing{};
  audio_ring.frames = frames;
  audio_ring.size = kRingFrames;

  scheduler_hooks.sound_map_end_time = sound_map_end_time;
  scheduler_hooks.sound_map_end_event = sound_map_end_event;
  scheduler_hooks.audio_field_output = audio_field_output;
  host_port.sound_open(kOutputRate);
}
