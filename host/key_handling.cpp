#include "host/key_handling.h"

#include "host/display_settings.h"
#include "host/host_input.h"
#include "host/hotkeys.h"
#include "host/window.h"

void handle_key_down(int key, bool alt_down) {
  const int k = key & 0xFF;
  const bool was_down = KeyState[k] != 0;
  KeyState[k] = 1;
  if (k == kKeyEscape) quit_request = 1;
  if (k == kKeyF9) {
    display_settings.aspect_mode = wrap_aspect_mode(display_settings.aspect_mode + 1);
    update_window_title();
    save_settings();
  }
  if (k == kKeyF10) {
    display_settings.filter = wrap_filter(display_settings.filter + 1);
    update_window_title();
    save_settings();
  }
  // F2 to F6 act once per press; F9, F10 and F11 on every auto-repeat too.
  if (!was_down && k >= kKeyF2 && k <= kKeyF6) {
    queue_hotkey_action(k - kKeyF2 + kActionSaveSlot);
    return;
  }
  if (k == kKeyF11 || (k == kKeyReturn && alt_down)) {
    toggle_fullscreen();
    KeyState[kKeyReturn] = 0;  // the Return of Alt+Return is no pointer button
  }
}

void handle_key_up(int key) { KeyState[key & 0xFF] = 0; }

void release_all_keys() {
  for (int32_t& k : KeyState) k = 0;
}
