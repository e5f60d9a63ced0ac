// Real-time audio sectors into the streamed-audio ring.
#include <cstring>

#include "runtime/media/adpcm.h"
#include "runtime/media/audio.h"
#include "runtime/media/audio_state.h"

AudioRing audio_ring;
uint8_t ring_written[kRingChunks];
const StereoFrame* ring_shadow;

void play_audio_sector(const uint8_t* raw_sector) {
  if (!raw_sector) return;
  AudioRing& r = audio_ring;
  if (r.read == r.write) {
    // A sector into the empty ring begins a new stream: it starts from rest, as at start-up
    // (not from the end of an unrelated stream), and is heard from one field on. A play
    // that follows another before the ring runs dry carries on its stream.
    r.decoder = DecoderState{};
    r.position = 0;
    r.last = StereoFrame{0, 0};
    r.stream_start = audio_now() + kStreamCushion;
  }
  const int coding = raw_sector[19];
  int16_t left[kMaxSectorFrames];
  int16_t right[kMaxSectorFrames];
  int n = 0;
  for (int g = 0; g < kSectorGroups; ++g)
    n += decode_sound_group(raw_sector + 24 + g * kGroupBytes, coding, r.decoder, left + n, right + n);

  const double step = double(coding_rate(coding)) / kOutputRate;
  double p = r.position;
  // Interpolate between the previous and the current sample; the previous of the first
  // sample is the last one of the sector before.
  while (p < n) {
    int i = int(p);
    double t = p - i;
    int32_t prev_l = i == 0 ? r.last.left : left[i - 1];
    int32_t prev_r = i == 0 ? r.last.right : right[i - 1];
    StereoFrame f;
    f.left = int16_t((left[i] - prev_l) * t + prev_l);
    f.right = int16_t((right[i] - prev_r) * t + prev_r);
    if (r.frames && r.size > 0) {
      int32_t next = (r.write + 1) % r.size;
      if (next != r.read) {  // a full ring drops the frame
        if (uint32_t(r.write >> kRingChunkShift) < uint32_t(kRingChunks)) ring_written[r.write >> kRingChunkShift] = 1;
        r.frames[r.write] = f;
        r.write = next;
      }
    }
    p += step;
  }
  r.position = p - n;
  if (n > 0) r.last = StereoFrame{left[n - 1], right[n - 1]};
}
