// What the window procedure does with keys: KeyState, the function keys and their actions.
#pragma once

// A key-down message (auto-repeats included); alt_down tells whether Alt is held.
void handle_key_down(int key, bool alt_down);
void handle_key_up(int key);
// Focus lost: every key counts as released.
void release_all_keys();
