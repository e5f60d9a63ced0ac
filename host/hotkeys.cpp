#include "host/hotkeys.h"

#include <cstdio>

#include "host/display_settings.h"
#include "host/presentation.h"
#include "host/savestate.h"
#include "runtime/core/entry_table.h"
#include "runtime/core/host_switches.h"
#include "runtime/core/log.h"
#include "runtime/core/run_options.h"
#include "runtime/core/runahead.h"

HotkeyQueue hotkey_queue;
int32_t quit_request;

bool hotkey_action_queued(int32_t code) {
  const HotkeyQueue& q = hotkey_queue;
  for (int32_t i = 0; i < q.count; ++i)
    if (q.ring[(q.head + i) & (kHotkeyQueueSize - 1)] == code) return true;
  return false;
}

void queue_hotkey_action(int32_t code) {
  HotkeyQueue& q = hotkey_queue;
  if (q.count >= kHotkeyQueueSize) {
    log_line(1, "hotkey queue full; dropping action %d", code);
    return;
  }
  q.ring[(q.head + q.count) & (kHotkeyQueueSize - 1)] = code;
  ++q.count;
}

void clear_hotkey_queue() { hotkey_queue = HotkeyQueue{}; }

namespace {
void show_status(const char* text) {
  log_line(1, "%s", text);
  set_status_text(text);
  update_window_title();
}
}  // namespace

void run_hotkey_actions() {
  HotkeyQueue& q = hotkey_queue;
  while (q.count > 0) {
    int32_t code = q.ring[q.head];
    // A state save or load inside a nested loop (a child process running in its parent's
    // F$Wait) would capture or replace the machine in the middle of a system call.
    if ((code == kActionSaveSlot || code == kActionLoadSlot) && loop_depth > 1) return;
    q.head = (q.head + 1) & (kHotkeyQueueSize - 1);
    --q.count;
    char text[96];
    switch (code) {
      case kActionSaveSlot:
        std::snprintf(text, sizeof text, save_state_slot(current_state_slot()) == 0 ? "Snapshot %d saved"
                                                                                    : "Snapshot %d: save failed",
                      current_state_slot() + 1);
        break;
      case kActionNextSlot:
        next_state_slot();
        std::snprintf(text, sizeof text, "Selected snapshot %d", current_state_slot() + 1);
        break;
      case kActionLoadSlot: {
        // An empty slot and a load that failed part-way (the live state is then kept) read apart.
        const bool filled = state_slot_filled(current_state_slot());
        const char* format = load_state_slot(current_state_slot()) == 0 ? "Snapshot %d restored"
                             : filled                                     ? "Snapshot %d: load failed"
                                                                          : "Snapshot %d: no saved state";
        std::snprintf(text, sizeof text, format, current_state_slot() + 1);
        break;
      }
      case kActionInvincible:
        set_invincible(!get_invincible());
        std::snprintf(text, sizeof text, "Invincibility %s", get_invincible() ? "ON" : "OFF");
        break;
      case kActionRunAhead:
        run_options.runahead = !run_options.runahead;
        frame_pacer.late_count = 0;
        std::snprintf(text, sizeof text, "Run-ahead %s", run_options.runahead ? "ON" : "OFF");
        break;
      default:
        continue;
    }
    // The machine may no longer be the one the last run-ahead pass ran on.
    runahead_machine_changed();
    show_status(text);
  }
}
