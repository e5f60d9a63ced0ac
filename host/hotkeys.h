// The hotkey actions: queued by the window procedure and the input script, performed by the
// main loop between event batches. Also the quit request. (The invincibility switch they
// flip is the runtime's, in runtime/core/host_switches.h.)
#pragma once
#include <cstdint>

constexpr int kHotkeyQueueSize = 64;
struct HotkeyQueue {
  int32_t head;
  int32_t count;
  int32_t ring[kHotkeyQueueSize];  // the i-th oldest at (head + i) & 63
};
extern HotkeyQueue hotkey_queue;

enum HotkeyAction : int32_t {
  kActionSaveSlot = 2,
  kActionNextSlot = 3,
  kActionLoadSlot = 4,
  kActionInvincible = 5,
  kActionRunAhead = 6,
};

// Appends the action; a full queue drops it with a log line.
void queue_hotkey_action(int32_t code);
// Whether an action with this code waits in the queue.
bool hotkey_action_queued(int32_t code);
// Performs the queued actions, oldest first. Saving and loading a state slot wait in the
// queue (with everything behind them) while a nested main loop runs.
void run_hotkey_actions();
void clear_hotkey_queue();

// Set by Escape or closing the window; the next input poll ends the program.
extern int32_t quit_request;
