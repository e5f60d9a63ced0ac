// The CD file manager's state, shared by its open-file side, its real-time play and its
// snapshot part.
#pragma once
#include <cstdint>

#include "runtime/cdrtos/cdfm.h"
#include "runtime/cdrtos/disc.h"

struct OpenFile {
  int32_t in_use;
  const DiscFile* file;  // the disc file table never changes after start-up
  uint32_t position;
};

struct PlayState {
  int32_t active;
  int32_t slot;
  uint32_t pcb;
  uint32_t next_index;    // counted from the file's first sector
  uint32_t sector_count;  // ceil(size / 2,048)
  int32_t pid;
};

extern OpenFile open_files[kOpenFileSlots];
extern PlayState play_state;

// PCB fields (offsets in emulated memory).
constexpr uint32_t kPcbStatus = 0;
constexpr uint32_t kPcbSignal = 2;
constexpr uint32_t kPcbRecords = 4;
constexpr uint32_t kPcbChannels = 8;
constexpr uint32_t kPcbAudioChannels = 12;
constexpr uint32_t kPcbVideoCil = 14;
constexpr uint32_t kPcbAudioCil = 18;
constexpr uint32_t kPcbDataCil = 22;
// PCL fields.
constexpr uint32_t kPclControl = 0;
constexpr uint32_t kPclSubmode = 2;
constexpr uint32_t kPclCoding = 3;
constexpr uint32_t kPclSignal = 4;
constexpr uint32_t kPclNext = 6;
constexpr uint32_t kPclBuffer = 10;
constexpr uint32_t kPclBufferSize = 14;
constexpr uint32_t kPclCount = 24;

// The open file in `slot`, or null when the slot is out of range or free.
OpenFile* open_file(int32_t slot);
// SS_Play with the PCB at `pcb` on the file in `slot`.
int start_play(int32_t slot, uint32_t pcb);
// Ends the play: PCB status and signal, as at the end of file or on an error.
void finish_play(int error);
