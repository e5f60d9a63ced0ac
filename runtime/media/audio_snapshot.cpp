// Capture, free and restore of the audio state for save states and run-ahead.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "runtime/core/snapshot_parts.h"
#include "runtime/media/audio_snapshot.h"
#include "runtime/media/audio_state.h"

struct AudioState {
  AudioRing ring;  // with the stream's start; frames points at the copy (null when there was no ring)
  SoundMapEntry maps[kSoundMapSlots];
  Voice voices[2];  // playing, queued; decoded points at each copy (or null)
  DecoderState sm_decoder;
  AttenuationMatrix attenuation;
  AudioOutput output;  // of a journaled record only the staged frames
  bool journaled;
  SoundMapChain chain;
};

int audio_snapshot_alloc_failures_after = -1;

namespace {
Voice* live_voices[2] = {&playing_voice, &queued_voice};

StereoFrame* alloc_frames(int64_t count) {
  if (audio_snapshot_alloc_failures_after == 0) return nullptr;
  if (audio_snapshot_alloc_failures_after > 0) --audio_snapshot_alloc_failures_after;
  return static_cast<StereoFrame*>(std::malloc(size_t(count) * sizeof(StereoFrame)));
}

bool has_frames(const Voice& v) { return v.decoded && v.frames > 0; }

// A record's ring buffer going away can no longer stand for the live ring.
void free_ring(StereoFrame* frames) {
  if (frames && frames == ring_shadow) ring_shadow = nullptr;
  std::free(frames);
}

// True when `copy` (of `size` frames) equals the live ring outside the chunks marked written.
bool journal_covers(const StereoFrame* copy, int32_t size) {
  return copy && copy == ring_shadow && size == kRingFrames && audio_ring.frames && audio_ring.size == kRingFrames;
}

// Copies the marked chunks from one ring to the other and clears the marks: the two are
// then equal.
void copy_written_chunks(StereoFrame* to, const StereoFrame* from) {
  for (int32_t c = 0; c < kRingChunks; ++c) {
    if (!ring_written[c]) continue;
    const int32_t first = c << kRingChunkShift;
    const int32_t count = std::min<int32_t>(int32_t(1) << kRingChunkShift, kRingFrames - first);
    std::memcpy(to + first, from + first, size_t(count) * sizeof(StereoFrame));
  }
  std::memset(ring_written, 0, sizeof ring_written);
}

// The staged output; a journaled record's copy (the run-ahead one) skips the unstaged rest
// of the staging buffer, which is never read before it is written: a pass stages nothing.
void copy_output(AudioOutput& to, const AudioOutput& from, bool whole) {
  if (whole) {
    to = from;
    return;
  }
  to.rendered = from.rendered;
  to.staged = from.staged;
  const int32_t n = std::clamp<int32_t>(from.staged, 0, kStagingFrames);
  std::memcpy(to.staging, from.staging, size_t(n) * sizeof(StereoFrame));
}
}  // namespace

// A capture is a recapture into an empty record.
AudioState* capture_audio_state() {
  AudioState* s = static_cast<AudioState*>(std::calloc(1, sizeof(AudioState)));
  if (!s) return nullptr;
  return recapture_audio_state(s);
}

AudioState* recapture_audio_state(AudioState* s, bool journaled) {
  if (!s) {
    s = static_cast<AudioState*>(std::calloc(1, sizeof(AudioState)));
    if (!s) return nullptr;
  }
  // Keep the record's buffers whose sizes still fit; only the others are made again.
  StereoFrame* ring = s->ring.frames;
  if (ring && !(audio_ring.frames && audio_ring.size == s->ring.size)) {
    free_ring(ring);
    ring = nullptr;
  }
  const bool from_journal = journaled && journal_covers(ring, s->ring.size);
  StereoFrame* kept[2];
  for (int i = 0; i < 2; ++i) {
    kept[i] = s->voices[i].decoded;
    if (kept[i] && !(has_frames(*live_voices[i]) && live_voices[i]->frames == s->voices[i].frames)) {
      std::free(kept[i]);
      kept[i] = nullptr;
    }
  }
  s->ring = audio_ring;
  s->ring.frames = nullptr;
  std::memcpy(s->maps, sound_maps, sizeof sound_maps);
  s->sm_decoder = sm_decoder;
  s->attenuation = attenuation_matrix;
  s->journaled = journaled;
  s->chain = sm_chain;
  copy_output(s->output, audio_output, !journaled);
  bool ok = true;
  if (audio_ring.frames && audio_ring.size > 0) {
    if (!ring) ring = alloc_frames(audio_ring.size);
    if (from_journal) {
      copy_written_chunks(ring, audio_ring.frames);
    } else if (ring) {
      std::memcpy(ring, audio_ring.frames, size_t(audio_ring.size) * sizeof(StereoFrame));
      if (journaled && audio_ring.size == kRingFrames) {
        ring_shadow = ring;
        std::memset(ring_written, 0, sizeof ring_written);
      }
    }
    ok = ring != nullptr;
  } else {
    free_ring(ring);
    ring = nullptr;
  }
  s->ring.frames = ring;
  for (int i = 0; i < 2; ++i) {
    s->voices[i] = *live_voices[i];
    s->voices[i].decoded = nullptr;
    if (has_frames(*live_voices[i])) {
      if (!kept[i] && ok) kept[i] = alloc_frames(live_voices[i]->frames + 1);
      if (kept[i])
        std::memcpy(kept[i], live_voices[i]->decoded, size_t(live_voices[i]->frames + 1) * sizeof(StereoFrame));
      else
        ok = false;
    } else {
      std::free(kept[i]);
      kept[i] = nullptr;
    }
    s->voices[i].decoded = kept[i];
  }
  if (!ok) {
    free_audio_state(s);
    return nullptr;
  }
  return s;
}

void free_audio_state(AudioState* s) {
  if (!s) return;
  free_ring(s->ring.frames);
  std::free(s->voices[0].decoded);
  std::free(s->voices[1].decoded);
  std::free(s);
}

int restore_audio_state(const AudioState* s) {
  if (!s) return -1;
  // Destinations first; nothing live changes until every one of them is there.
  StereoFrame* ring_dst = nullptr;
  bool ring_new = false;
  const bool ring_reusable = audio_ring.frames && audio_ring.size == s->ring.size;
  if (s->ring.frames) {
    if (ring_reusable) {
      ring_dst = audio_ring.frames;
    } else {
      ring_dst = alloc_frames(s->ring.size);
      ring_new = true;
    }
  } else if (ring_reusable) {
    ring_dst = audio_ring.frames;  // kept with its contents
  }
  StereoFrame* voice_dst[2] = {};
  bool voice_new[2] = {};
  bool failed = s->ring.frames && !ring_dst;
  for (int i = 0; i < 2 && !failed; ++i) {
    const Voice& rec = s->voices[i];
    const Voice& live = *live_voices[i];
    const bool reusable = live.decoded && live.frames == rec.frames;
    if (rec.decoded) {
      if (reusable) {
        voice_dst[i] = live.decoded;
      } else {
        voice_dst[i] = alloc_frames(rec.frames + 1);
        voice_new[i] = true;
        failed = !voice_dst[i];
      }
    } else if (reusable) {
      voice_dst[i] = live.decoded;
    }
  }
  if (failed) {
    if (ring_new) std::free(ring_dst);
    for (int i = 0; i < 2; ++i)
      if (voice_new[i]) std::free(voice_dst[i]);
    return -1;
  }

  if (s->ring.frames) {
    if (!ring_new && journal_covers(s->ring.frames, s->ring.size)) {
      copy_written_chunks(ring_dst, s->ring.frames);
    } else {
      std::memcpy(ring_dst, s->ring.frames, size_t(s->ring.size) * sizeof(StereoFrame));
      if (s->ring.frames == ring_shadow)
        std::memset(ring_written, 0, sizeof ring_written);  // equal again
      else
        ring_shadow = nullptr;  // the live ring changed all through
    }
  }
  if (audio_ring.frames != ring_dst) std::free(audio_ring.frames);
  audio_ring = s->ring;
  audio_ring.frames = ring_dst;
  if (!ring_dst) audio_ring.size = 0;
  for (int i = 0; i < 2; ++i) {
    const Voice& rec = s->voices[i];
    Voice& live = *live_voices[i];
    if (rec.decoded) std::memcpy(voice_dst[i], rec.decoded, size_t(rec.frames + 1) * sizeof(StereoFrame));
    if (live.decoded != voice_dst[i]) std::free(live.decoded);
    live = rec;
    live.decoded = voice_dst[i];
  }
  std::memcpy(sound_maps, s->maps, sizeof sound_maps);
  sm_decoder = s->sm_decoder;
  attenuation_matrix = s->attenuation;
  copy_output(audio_output, s->output, !s->journaled);
  sm_chain = s->chain;
  return 0;
}
