// The CD file manager's open files, Form 1 reads, its status calls and its snapshot part.
#include <cstring>
#include <string>

#include "runtime/cdrtos/cdfm_state.h"
#include "runtime/cdrtos/drivers.h"
#include "runtime/cdrtos/os_result.h"
#include "runtime/core/cpu_state.h"
#include "runtime/core/log.h"
#include "runtime/core/memory.h"
#include "runtime/core/time_base.h"

// Keeps a fixed table of slots that pair a disc file with a byte position, and turns that position
// into a sector number and an offset for reads into emulated memory. Calls that take a slot reach
// it through open_file, which turns away free or out-of-range slots. Real-time play shares the
// table: start_play begins at the slot's position and play_next_sector moves it on. cdfm_init has
// to run first, as it empties the table and installs the sector step.
OpenFile open_files[kOpenFileSlots];
PlayState play_state;

OpenFile* open_file(int32_t slot) {
  if (slot < 0 || slot >= kOpenFileSlots || !open_files[slot].in_use) return nullptr;
  return &open_files[slot];
}

void cdfm_init() {
  std::memset(open_files, 0, sizeof open_files);
  std::memset(&play_state, 0, sizeof play_state);
  scheduler_hooks.play_next_sector = play_next_sector;
}

int32_t cdfm_open(const char* name, uint32_t) {
  const DiscFile* file = disc_lookup(name);
  if (!file) {
    log_line(1, "cdfm: file '%s' not found", escape_text(name, std::strlen(name)).c_str());
    return -1;
  }
  for (int32_t slot = 0; slot < kOpenFileSlots; ++slot) {
    if (open_files[slot].in_use) continue;
    open_files[slot] = {1, file, 0};
    return slot;
  }
  return -1;
}

void cdfm_close(int32_t slot) {
  if (!open_file(slot)) return;
  // Left active, the play would carry on with whatever file cdfm_open next puts into this slot.
  if (play_state.active && play_state.slot == slot) play_state.active = 0;
  open_files[slot] = {};
}

int cdfm_read(int32_t slot, uint32_t address, uint32_t count, uint32_t* read) {
  OpenFile* f = open_file(slot);
  if (!f) return E_BPNum;
  uint32_t size = f->file->size;
  if (f->position >= size) return E_EOF;
  // The subtraction cannot wrap, since position < size holds here. With size 4096, position 1000
  // and count 5000, n is 3096.
  uint32_t n = count < size - f->position ? count : size - f->position;
  uint8_t sector[kRawSectorSize];
  uint32_t copied = 0;
  while (copied < n) {
    uint32_t within = f->position % kForm1DataSize;
    // Position 5000 lies in the file's sector 2, at byte 904 of its data.
    uint64_t lsn = uint64_t(f->file->lsn) + f->position / kForm1DataSize;
    // An unreadable sector: the bytes before it are in place, the position past them.
    if (!disc_read_sector(lsn, sector)) return E_Read;
    // Only the first piece can start inside a sector: 3096 bytes from position 1000 go as 1048 and
    // then 2048.
    uint32_t piece = uint32_t(kForm1DataSize) - within;
    if (piece > n - copied) piece = n - copied;
    mem_copy_in(address + copied, sector + kUserDataOffset + within, piece);
    f->position += piece;
    copied += piece;
  }
  *read = n;
  return 0;
}

void cdfm_seek(int32_t slot, uint32_t position) {
  // Positions past the end are accepted; the next read then returns E_EOF.
  if (OpenFile* f = open_file(slot)) f->position = position;
}

uint32_t cdfm_tell(int32_t slot) {
  const OpenFile* f = open_file(slot);
  return f ? f->position : 0;
}

uint32_t cdfm_file_size(int32_t slot) {
  const OpenFile* f = open_file(slot);
  return f ? f->file->size : 0;
}

int cdfm_getstat(int32_t, uint32_t code) {
  if (code >= 0x3B && code <= 0x3D) return audio_getstat(code);
  log_line(1, "cdfm: unknown getstat %x", code);
  return E_UnkSvc;
}

int cdfm_setstat(int32_t slot, uint32_t code) {
  switch (code) {
    case 0x2D:  // SS_Play
      return start_play(slot, cpu.a[0]);
    case 0x30:
      // Checked here because cdfm_seek ignores a bad slot without reporting it.
      if (!open_file(slot)) return E_BPNum;
      cdfm_seek(slot, cpu.d[2]);
      return 0;
    case 0x31:  // SS_Abort
      // The slot is not looked at: whichever play is running stops, and its PCB gets neither
      // status nor signal.
      if (play_state.active) {
        if (LogLevel >= 2) log_line(2, "SS_Abort");
        play_state.active = 0;
      }
      return 0;
    case 0x33: case 0x36: case 0x37: case 0x38: case 0x39:
      log_line(1, "cdfm setstat %x ignored", code);
      return 0;
    case 0x3B: case 0x3C: case 0x3D:
      return audio_setstat(code);
    default:
      log_line(1, "cdfm: unknown setstat %x", code);
      return E_UnkSvc;
  }
}

// ---- snapshot state -------------------------------------------------------------------------
// The open-file table and the play state, one after the other. The DiscFile pointers stay
// valid: the disc file table never changes after start-up.

size_t cdfm_state_size() { return sizeof open_files + sizeof play_state; }

void cdfm_save_state(void* out) {
  uint8_t* p = static_cast<uint8_t*>(out);
  std::memcpy(p, open_files, sizeof open_files);
  std::memcpy(p + sizeof open_files, &play_state, sizeof play_state);
}

// The scheduler hook is not in the block, so cdfm_init must have installed it already.
void cdfm_load_state(const void* in) {
  const uint8_t* p = static_cast<const uint8_t*>(in);
  std::memcpy(open_files, p, sizeof open_files);
  std::memcpy(&play_state, p + sizeof open_files, sizeof play_state);
}
