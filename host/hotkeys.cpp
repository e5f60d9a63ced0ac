#include "host/hotkeys.h"

// The hotkey queue arrives with the window shell.
void run_hotkey_actions() {}
