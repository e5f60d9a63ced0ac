// Sound maps: creation, playing with one queued behind, completion and the end event.
#include "runtime/media/sound_maps.h"

#include <algorithm>
#include <cstdlib>

#include "runtime/cdrtos/os_memory.h"
#include "runtime/cdrtos/os_result.h"
#include "runtime/cdrtos/process.h"
#include "runtime/core/log.h"
#include "runtime/core/memory.h"
#include "runtime/core/test_seams.h"
#include "runtime/core/time_base.h"
#include "runtime/media/audio.h"
#include "runtime/media/audio_state.h"

SoundMapEntry sound_maps[kSoundMapSlots];
Voice playing_voice;
Voice queued_voice;
SoundMapChain sm_chain = {-1};

namespace {
// How long after a map's end the next one may still follow it: one field. The field's output
// waits at the end for as long (audio_field_output).
constexpr int64_t kChainHoldFrames = kOutputRate / 60;

bool valid_id(uint32_t id) { return id >= 1 && id < uint32_t(kSoundMapSlots) && sound_maps[id].in_use; }
// A buffer of 0 groups still took the allocator's smallest block.
uint32_t buffer_bytes(int32_t groups) { return groups > 0 ? uint32_t(groups) * kGroupBytes : 16; }

// What SM_Out plays: the buffer and group count the descriptor holds at the call, never more
// groups than its byte size holds.
void take_descriptor(Voice& v, uint32_t id) {
  const uint32_t d = sound_maps[id].descriptor;
  const uint32_t size_groups = read32(d + 14) / kGroupBytes;
  v.buffer = read32(d + 10);
  v.groups = int32_t(std::min<uint32_t>(read16(d + 26), size_groups));
}
}  // namespace

bool sound_map_follows_now() {
  return !playing_voice.active && sm_chain.end >= 0 && audio_output.rendered == sm_chain.end &&
         audio_now() - sm_chain.end < kChainHoldFrames;
}

void complete_async(uint32_t status_block, int32_t pid) {
  if (!status_block) return;
  write16(status_block, read16(status_block) | 1);
  uint32_t signal = read16(status_block + 2);
  if (signal) media_queue_signal(pid, int32_t(signal));
}

int64_t sound_map_end_time() {
  if (!playing_voice.active) return kNoTime;
  int64_t end = playing_voice.start + playing_voice.frames;
  return (end * kUnitsPerSecond + (kOutputRate - 1)) / kOutputRate;
}

void sound_map_end_event() {
  while (playing_voice.active) {
    const int64_t end = playing_voice.start + playing_voice.frames;
    if (audio_now() < end) return;
    render_audio(end);
    const uint32_t done_block = playing_voice.status_block;
    const int32_t done_owner = playing_voice.owner;
    playing_voice.active = 0;
    if (queued_voice.active) {
      playing_voice.id = queued_voice.id;
      playing_voice.status_block = queued_voice.status_block;
      playing_voice.owner = queued_voice.owner;
      playing_voice.buffer = queued_voice.buffer;
      playing_voice.groups = queued_voice.groups;
      queued_voice.active = 0;
      sm_decode(playing_voice, playing_voice.id, 1);
      playing_voice.start = end;
      playing_voice.active = 1;
      if (LogLevel >= 2) log_line(2, "SM switch to %d at %lld", playing_voice.id, (long long)end);
      sm_chain.end = -1;
    } else {
      sm_chain.end = end;  // the next map may be started from this one's end signal
    }
    complete_async(done_block, done_owner);
  }
}

void stop_sound_maps() {
  render_audio(audio_now());
  if (queued_voice.active) {
    queued_voice.active = 0;
    complete_async(queued_voice.status_block, queued_voice.owner);
  }
  if (playing_voice.active) {
    playing_voice.active = 0;
    complete_async(playing_voice.status_block, playing_voice.owner);
  }
  sm_chain.end = -1;  // nothing follows a stopped map
}

int sm_create(uint32_t coding, uint32_t groups) {
  int id = 1;
  while (id < kSoundMapSlots && sound_maps[id].in_use) ++id;
  if (id == kSoundMapSlots) return E_Full;
  uint32_t descriptor = alloc_os_memory(kDescriptorBytes);
  uint32_t buffer = descriptor ? alloc_os_memory(groups * kGroupBytes) : 0;
  if (!buffer) {
    if (descriptor) free_os_memory(descriptor, kDescriptorBytes);
    log_line(1, "SM_Creat: no memory for %u sound groups", groups);
    return E_NoRAM;
  }
  SoundMapEntry& e = sound_maps[id];
  e = SoundMapEntry{1, int32_t(coding), int32_t(groups), descriptor, buffer};
  write16(descriptor + 0, uint32_t(id));
  write32(descriptor + 10, buffer);
  write32(descriptor + 14, groups * kGroupBytes);
  write16(descriptor + 26, groups);
  write8(descriptor + 30, coding);
  cpu.a[0] = buffer;
  cpu.d[0] = uint32_t(id);
  if (LogLevel >= 2)
    log_line(2, "SM_Creat coding %02x groups %d -> %d @%06x", coding, int(groups), id, buffer);
  return 0;
}

int sm_out(uint32_t id, uint32_t status_block) {
  if (!valid_id(id)) return E_BTyp;
  if (status_block) write16(status_block, 0);
  if (playing_voice.active) {
    if (queued_voice.active) complete_async(queued_voice.status_block, queued_voice.owner);
    queued_voice.active = 1;
    queued_voice.id = int32_t(id);
    queued_voice.status_block = status_block;
    queued_voice.owner = current_pid();
    take_descriptor(queued_voice, id);
    if (LogLevel >= 2) log_line(2, "SM_Out %u queued", id);
    return 0;
  }
  // A map started from the last one's end signal (the game keeps its sound going so, one map
  // a music sector) follows that map at its end with the decoder carried on, as a queued map
  // does, however long the game's signal handler took to come to this SM_Out. So each map of
  // the chain ends, and sends its end signal (the game's 307), earlier than if it started at
  // the SM_Out: by the handler's time at every map. That is the point: the chain runs at the
  // disc's own rate instead of falling behind it, and plays without holes or clicks.
  const bool follows = sound_map_follows_now();
  // Otherwise everything before this moment comes from the earlier sources.
  if (!follows) render_audio(audio_now());
  playing_voice.id = int32_t(id);
  playing_voice.status_block = status_block;
  playing_voice.owner = current_pid();
  take_descriptor(playing_voice, id);
  sm_decode(playing_voice, int(id), follows ? 1 : 0);
  playing_voice.active = 1;
  playing_voice.start = follows ? sm_chain.end : audio_now();
  sm_chain.end = -1;
  if (LogLevel >= 2) {
    if (follows)
      log_line(2, "SM_Out %u follows at %lld (%d samples)", id, (long long)playing_voice.start, playing_voice.frames);
    else
      log_line(2, "SM_Out %u start (%d samples)", id, playing_voice.frames);
  }
  lower_deadline(sound_map_end_time());
  return 0;
}

void sm_release(uint32_t id) {
  if (!valid_id(id)) return;
  if ((playing_voice.active && uint32_t(playing_voice.id) == id) ||
      (queued_voice.active && uint32_t(queued_voice.id) == id))
    stop_sound_maps();
  SoundMapEntry& e = sound_maps[id];
  free_os_memory(e.buffer, buffer_bytes(e.groups));
  free_os_memory(e.descriptor, kDescriptorBytes);
  e = SoundMapEntry{};
}

uint32_t sm_descriptor(uint32_t id) { return valid_id(id) ? sound_maps[id].descriptor : 0; }

int sm_play_position(uint32_t address) {
  uint32_t elapsed = 0, total = 0;
  if (playing_voice.active) {
    elapsed = uint32_t((audio_now() - playing_voice.start) * 75 / kOutputRate);
    total = uint32_t(int64_t(playing_voice.frames) * 75 / kOutputRate);
  }
  write16(address, elapsed);
  write16(address + 2, total);
  write16(address + 4, 0);
  return playing_voice.active ? 0 : E_NoPlay;
}

void set_attenuation(uint32_t value) {
  render_audio(audio_now());  // the old values apply to everything before this moment
  attenuation_matrix.left_to_right = int32_t(value >> 24 & 0xFF);
  attenuation_matrix.left_to_left = int32_t(value >> 16 & 0xFF);
  attenuation_matrix.right_to_left = int32_t(value >> 8 & 0xFF);
  attenuation_matrix.right_to_right = int32_t(value & 0xFF);
  if (LogLevel >= 2) log_line(2, "SC_Atten %08x", value);
}
