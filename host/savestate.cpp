#include "host/savestate.h"

#include <cstdlib>
#include <cstring>

#include "runtime/core/cpu_state.h"
#include "runtime/core/log.h"
#include "runtime/core/memory.h"
#include "runtime/core/run_options.h"
#include "runtime/core/snapshot_parts.h"
#include "runtime/core/time_base.h"

struct Snapshot {
  CpuState cpu;
  int64_t counter;
  int64_t deadline;
  uint32_t event_flag;
  uint8_t* memory;
  void* host_input;
  OsState* os;
  CdfmState* cdfm;
  AudioState* audio;
  VideoState* video;
  int32_t invincible;
  bool incremental;  // memory lives in the shared shadow copy
};

namespace {
Snapshot* slots[kSaveSlots];
// The run-ahead shadow of emulated memory: equal to it on every page not marked dirty.
uint8_t* shadow;
bool shadow_valid;
// The audio and video parts of the last run-ahead snapshot, which the next one captures
// into: their large buffers (the sound ring, the frame) are then not allocated again for
// every pass.
AudioState* spare_audio;
VideoState* spare_video;
int slot_index;
int32_t runahead_pass;

void free_parts(Snapshot* s) {
  std::free(s->memory);
  std::free(s->host_input);
  free_os_state(s->os);
  free_cdfm_state(s->cdfm);
  free_audio_state(s->audio);
  free_video_state(s->video);
}
}  // namespace

namespace {
// Brings the shadow up to date with memory and clears the dirty marks.
bool sync_shadow() {
  if (!shadow) {
    shadow = static_cast<uint8_t*>(std::malloc(kMemorySize));
    if (!shadow) return false;
    shadow_valid = false;
  }
  if (!shadow_valid) {
    std::memcpy(shadow, emu_memory, kMemorySize);
    shadow_valid = true;
  } else {
    for (size_t p = 0; p < kPageCount; ++p)
      if (mem_dirty[p]) std::memcpy(shadow + (p << kPageShift), emu_memory + (p << kPageShift), size_t(1) << kPageShift);
  }
  mem_clear_dirty();
  return true;
}

Snapshot* take(bool incremental) {
  if (!emu_memory) return nullptr;
  Snapshot* s = static_cast<Snapshot*>(std::calloc(1, sizeof(Snapshot)));
  if (!s) return nullptr;
  s->incremental = incremental;
  bool memory_ok = incremental ? sync_shadow() : (s->memory = static_cast<uint8_t*>(std::malloc(kMemorySize))) != nullptr;
  s->host_input = std::malloc(host_input_block_size() ? host_input_block_size() : 1);
  if (!memory_ok || !s->host_input) {
    free_parts(s);
    std::free(s);
    return nullptr;
  }
  s->cpu = cpu;
  s->counter = timebase.counter;
  s->deadline = timebase.deadline;
  s->event_flag = timebase.event_flag;
  if (!incremental) std::memcpy(s->memory, emu_memory, kMemorySize);
  save_host_input_block(s->host_input);
  s->invincible = get_invincible();
  s->os = capture_os_state();
  s->cdfm = capture_cdfm_state();
  if (incremental) {
    s->audio = recapture_audio_state(spare_audio);
    s->video = recapture_video_state(spare_video);
    spare_audio = nullptr;
    spare_video = nullptr;
  } else {
    s->audio = capture_audio_state();
    s->video = capture_video_state();
  }
  if (!s->os || !s->cdfm || !s->audio || !s->video) {
    free_parts(s);
    std::free(s);
    return nullptr;
  }
  return s;
}
}  // namespace

Snapshot* take_snapshot() { return take(false); }
Snapshot* take_runahead_snapshot() { return take(true); }

void free_snapshot(Snapshot* s) {
  if (!s) return;
  if (s->incremental) {
    free_audio_state(spare_audio);
    free_video_state(spare_video);
    spare_audio = s->audio;
    spare_video = s->video;
    s->audio = nullptr;
    s->video = nullptr;
  }
  free_parts(s);
  std::free(s);
}

int restore_snapshot(const Snapshot* s) {
  if (!s || !emu_memory) return -1;
  if (s->incremental) {
    if (!shadow || !shadow_valid) return -1;
    for (size_t p = 0; p < kPageCount; ++p)
      if (mem_dirty[p]) std::memcpy(emu_memory + (p << kPageShift), shadow + (p << kPageShift), size_t(1) << kPageShift);
    mem_clear_dirty();
  } else {
    if (!s->memory) return -1;
    std::memcpy(emu_memory, s->memory, kMemorySize);
    mem_mark_all_dirty();  // the shadow no longer matches
  }
  cpu = s->cpu;
  timebase.counter = s->counter;
  timebase.deadline = s->deadline;
  timebase.event_flag = s->event_flag;
  load_host_input_block(s->host_input);
  if (restore_cdfm_state(s->cdfm) != 0) return -1;
  if (restore_os_state(s->os) != 0) return -1;
  if (restore_audio_state(s->audio) != 0) return -1;
  if (restore_video_state(s->video) != 0) return -1;
  set_invincible(s->invincible);
  if (!runahead_pass) wave_reset();
  return 0;
}

int save_state_slot(int slot) {
  if (slot < 0 || slot >= kSaveSlots) return -1;
  Snapshot* s = take_snapshot();
  if (!s) return -1;
  // The old snapshot goes only once the new one is complete.
  free_snapshot(slots[slot]);
  slots[slot] = s;
  return 0;
}

int load_state_slot(int slot) {
  if (slot < 0 || slot >= kSaveSlots || !slots[slot]) return -1;
  // A restore that fails part-way has already replaced some of the live state. Keep the
  // machine whole by going back to the state from just before the load.
  Snapshot* before = take_snapshot();
  if (restore_snapshot(slots[slot]) == 0) {
    free_snapshot(before);
    return 0;
  }
  if (before && restore_snapshot(before) != 0) fatal_error("failed to restore runtime state after a failed state load");
  free_snapshot(before);
  return -1;
}

void next_state_slot() { slot_index = (slot_index + 1) % kSaveSlots; }
int current_state_slot() { return slot_index; }
bool state_slot_filled(int slot) { return slot >= 0 && slot < kSaveSlots && slots[slot]; }

void clear_state_slots() {
  for (Snapshot*& s : slots) {
    free_snapshot(s);
    s = nullptr;
  }
  slot_index = 0;
  free_audio_state(spare_audio);
  free_video_state(spare_video);
  spare_audio = nullptr;
  spare_video = nullptr;
}

// ---- run-ahead ---------------------------------------------------------------------------

RunAheadFrame runahead_frame;

void set_runahead_pass(int flag) {
  runahead_pass = flag ? 1 : 0;
  if (runahead_pass) runahead_frame.captured = 0;
}

int in_runahead_pass() { return runahead_pass; }

void capture_runahead_frame(const uint32_t* pixels, int width, int height) {
  uint64_t n = uint64_t(uint32_t(width)) * uint32_t(height);
  if (n > runahead_frame.capacity) {
    void* grown = std::realloc(runahead_frame.pixels, n * 4);
    if (!grown) {
      log_line(1, "run-ahead frame allocation failed");
      return;
    }
    runahead_frame.pixels = static_cast<uint32_t*>(grown);
    runahead_frame.capacity = n;
  }
  std::memcpy(runahead_frame.pixels, pixels, n * 4);
  runahead_frame.captured = 1;
}

void present_runahead_frame(int width, int height) {
  if (run_options.headless || !runahead_frame.captured || !runahead_frame.pixels) return;
  if (runahead_frame.capacity < uint64_t(uint32_t(width)) * uint32_t(height)) return;
  runahead_frame.presenting = 1;
  present_frame(runahead_frame.pixels, width, height);
  runahead_frame.presenting = 0;
}
