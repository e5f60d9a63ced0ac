#include "runtime/core/machine_snapshot.h"

#include <cstdlib>
#include <cstring>

#include "runtime/core/cpu_state.h"
#include "runtime/core/host_port.h"
#include "runtime/core/host_switches.h"
#include "runtime/core/memory.h"
#include "runtime/core/snapshot_parts.h"
#include "runtime/core/time_base.h"

HostSwitches host_switches;

struct Snapshot {
  CpuState cpu;
  int64_t counter;
  int64_t deadline;
  uint32_t event_flag;
  uint8_t* memory;
  void* host_block;
  OsState* os;
  CdfmState* cdfm;
  AudioState* audio;
  VideoState* video;
  HostSwitches switches;
  bool incremental;  // memory lives in the shared shadow copy
};

namespace {
// The run-ahead shadow of emulated memory: equal to it on every page not marked dirty.
uint8_t* shadow;
bool shadow_valid;
// The audio and video parts of the last run-ahead snapshot, which the next one captures
// into: their large buffers (the sound ring, the frame) are then not allocated again for
// every pass.
AudioState* spare_audio;
VideoState* spare_video;

void free_parts(Snapshot* s) {
  std::free(s->memory);
  std::free(s->host_block);
  free_os_state(s->os);
  free_cdfm_state(s->cdfm);
  free_audio_state(s->audio);
  free_video_state(s->video);
}

// Copies the pages marked dirty from one 16 MB image to the other. A pass or a field dirties
// a handful of the 4,096 pages, so the marks are read eight at a time.
void copy_dirty_pages(uint8_t* to, const uint8_t* from) {
  static_assert(kPageCount % 8 == 0);
  for (size_t p = 0; p < kPageCount; p += 8) {
    uint64_t marks;
    std::memcpy(&marks, mem_dirty + p, 8);
    if (!marks) continue;
    for (size_t q = p; q < p + 8; ++q)
      if (mem_dirty[q]) std::memcpy(to + (q << kPageShift), from + (q << kPageShift), size_t(1) << kPageShift);
  }
}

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
    copy_dirty_pages(shadow, emu_memory);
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
  const size_t block = host_port.snapshot_block_size();
  s->host_block = std::malloc(block ? block : 1);
  if (!memory_ok || !s->host_block) {
    free_parts(s);
    std::free(s);
    return nullptr;
  }
  s->cpu = cpu;
  s->counter = timebase.counter;
  s->deadline = timebase.deadline;
  s->event_flag = timebase.event_flag;
  if (!incremental) std::memcpy(s->memory, emu_memory, kMemorySize);
  host_port.save_snapshot_block(s->host_block);
  s->switches = host_switches;
  s->os = capture_os_state();
  s->cdfm = capture_cdfm_state();
  if (incremental) {
    s->audio = recapture_audio_state(spare_audio, true);
    s->video = recapture_video_state(spare_video, false);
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
    copy_dirty_pages(emu_memory, shadow);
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
  host_port.load_snapshot_block(s->host_block);
  if (restore_cdfm_state(s->cdfm) != 0) return -1;
  if (restore_os_state(s->os) != 0) return -1;
  if (restore_audio_state(s->audio) != 0) return -1;
  if (restore_video_state(s->video) != 0) return -1;
  host_switches = s->switches;
  // Sound queued before the restore belongs to another time. A run-ahead pass's port makes
  // this a no-op: the pass's restore goes back to what is playing.
  host_port.sound_reset();
  return 0;
}

void free_snapshot_spares() {
  free_audio_state(spare_audio);
  free_video_state(spare_video);
  spare_audio = nullptr;
  spare_video = nullptr;
}
