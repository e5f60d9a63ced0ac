// The ten save-state slots: whole-machine snapshots (runtime/core/machine_snapshot.h) kept in
// memory, driven by the hotkeys F2, F3 and F4.
#pragma once

constexpr int kSaveSlots = 10;
// 0, or -1 (a number outside 0 to 9, or the capture failed; the slot keeps its snapshot).
int save_state_slot(int slot);
// 0, or -1 (a number outside 0 to 9, an empty slot, or the restore failed; the live machine
// is then kept as it was).
int load_state_slot(int slot);
void next_state_slot();
int current_state_slot();
// True when the slot holds a snapshot (tells an empty slot from a failed load).
bool state_slot_filled(int slot);
// Frees every slot and the parts kept for the next run-ahead snapshot (tests).
void clear_state_slots();
