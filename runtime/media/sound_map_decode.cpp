// Whole sound maps decoded and resampled to 44,100 Hz when they start.
#include <cstdlib>
#include <new>
#include <vector>

#include "runtime/core/log.h"
#include "runtime/core/memory.h"
#include "runtime/core/runahead.h"
#include "runtime/core/time_base.h"
#include "runtime/media/adpcm.h"
#include "runtime/media/audio_state.h"

DecoderState sm_decoder;

void sm_decode(Voice& voice, int id, int cont) {
  if (!cont) sm_decoder = DecoderState{};
  std::free(voice.decoded);
  voice.decoded = nullptr;
  voice.frames = 0;
  if (id < 1 || id >= kSoundMapSlots || !sound_maps[id].in_use) return;
  const SoundMapEntry& map = sound_maps[id];
  const int coding = map.coding;
  const int32_t groups = voice.groups;
  const int64_t n_max = int64_t(groups) * group_frames(coding);
  const int32_t rate = coding_rate(coding);
  // A run-ahead pass never hears the map and is undone when it ends; it needs only the
  // map's length, which sets when the map ends (every group gives the same frame count).
  if (in_runahead_pass()) {
    voice.frames = int32_t(n_max * kOutputRate / rate);
    return;
  }
  uint32_t ck = 0;

  std::vector<int16_t> left, right;
  try {
    left.resize(size_t(n_max));
    right.resize(size_t(n_max));
  } catch (const std::bad_alloc&) {
    log_line(1, "sound map %d too large to decode; it plays silent", id);
    return;
  }
  int64_t n = 0;
  uint8_t group[kGroupBytes];
  for (int32_t g = 0; g < groups; ++g) {
    // Each group is copied out of emulated memory; the copy stays inside the block.
    mem_copy_out(group, voice.buffer + uint32_t(g) * kGroupBytes, kGroupBytes);
    if (LogLevel >= 2)
      for (uint8_t b : group) ck = ck * 31 + b;
    n += decode_sound_group(group, coding, sm_decoder, left.data() + n, right.data() + n);
  }

  const int64_t frames = n * kOutputRate / rate;
  StereoFrame* out = static_cast<StereoFrame*>(std::malloc(size_t(frames + 1) * sizeof(StereoFrame)));
  if (!out) {
    log_line(1, "sound map %d too large to decode; it plays silent", id);
    return;
  }
  // Interpolate between the current and the next sample inside the map.
  for (int64_t i = 0; i < frames; ++i) {
    double p = double(i) * rate / kOutputRate;
    int64_t k = int64_t(p);
    int64_t k1 = k + 1 < n ? k + 1 : k;
    double t = p - double(k);
    out[i].left = int16_t((left[k1] - left[k]) * t + left[k]);
    out[i].right = int16_t((right[k1] - right[k]) * t + right[k]);
  }
  out[frames] = StereoFrame{};
  voice.decoded = out;
  voice.frames = int32_t(frames);
  if (LogLevel >= 2)
    log_line(2, "sm_decode id %d cyc %lld rendered %lld ck %08x cont %d", id, (long long)timebase.counter,
             (long long)audio_output.rendered, ck, cont);
}
