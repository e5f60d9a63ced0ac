// Runtime snapshots, the ten save-state slots and the run-ahead pass.
#pragma once
#include <cstddef>
#include <cstdint>

struct Snapshot;

Snapshot* take_snapshot();
// The run-ahead form: instead of its own 16 MB copy it brings one shared shadow copy of memory
// up to date (only the pages written since the last pass) and restores only the pages the
// pass wrote. At most one such snapshot exists at a time.
Snapshot* take_runahead_snapshot();
void free_snapshot(Snapshot* snapshot);
int restore_snapshot(const Snapshot* snapshot);

constexpr int kSaveSlots = 10;
int save_state_slot(int slot);
int load_state_slot(int slot);
void next_state_slot();
int current_state_slot();
// True when the slot holds a snapshot (tells an empty slot from a failed load).
bool state_slot_filled(int slot);
// Frees every slot and the parts kept for the next run-ahead snapshot (tests).
void clear_state_slots();

void set_runahead_pass(int flag);
int in_runahead_pass();
void capture_runahead_frame(const uint32_t* pixels, int width, int height);
void present_runahead_frame(int width, int height);
// The kept frame and its flags, for the presenter.
struct RunAheadFrame {
  uint32_t* pixels;
  uint64_t capacity;  // in pixels
  int32_t captured;
  int32_t presenting;
};
extern RunAheadFrame runahead_frame;

// What the snapshot needs of the host: the host input block (pointer input and the quit
// request) and the invincibility switch; the presenter; the sound output.
size_t host_input_block_size();
void save_host_input_block(void* out);
void load_host_input_block(const void* in);
int32_t get_invincible();
void set_invincible(int32_t flag);
void present_frame(const uint32_t* pixels, int width, int height);
void wave_reset();
