// The CD file manager behind disc-file paths: open disc files with their byte positions,
// Form 1 reads into emulated memory, and real-time play of interleaved channels.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kOpenFileSlots = 16;

// Clears the open files and the play state and installs play_next_sector into the
// scheduler's hooks.
void cdfm_init();
// Opens the disc file `name` (case-insensitive); the open-file slot, or -1 (not on the disc,
// or every slot in use). The mode is not used.
int32_t cdfm_open(const char* name, uint32_t mode);
// Frees the slot; a play of this file simply stops (no status, no signal).
void cdfm_close(int32_t slot);
// Copies min(count, size - position) bytes at the position to emulated memory at `address`
// and advances the position; 0 with *read set, 211 at end of file, 201 for a bad slot.
int cdfm_read(int32_t slot, uint32_t address, uint32_t count, uint32_t* read);
void cdfm_seek(int32_t slot, uint32_t position);
uint32_t cdfm_tell(int32_t slot);
uint32_t cdfm_file_size(int32_t slot);
// The sector step of real-time play; the scheduler calls it every sector period.
void play_next_sector();

// Its snapshot state (the open-file table and the play state) as one block of host memory:
// the size of the block, and copies of the live state out of and back into it.
size_t cdfm_state_size();
void cdfm_save_state(void* out);
void cdfm_load_state(const void* in);
