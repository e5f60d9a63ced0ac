#include "host/savestate.h"

#include "runtime/core/log.h"
#include "runtime/core/machine_snapshot.h"

namespace {
Snapshot* slots[kSaveSlots];
int slot_index;
}  // namespace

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
  free_snapshot_spares();
}
