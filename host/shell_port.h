// The host shell's side of the runtime's port (runtime/core/host_port.h).
#pragma once
#include "runtime/core/host_port.h"

// The port as this shell fills it: its input poll, presenter, sound output, hotkeys and
// run-ahead after each event step, message box and snapshot block.
HostPort shell_host_port();
inline void install_shell_port() { host_port = shell_host_port(); }

// After every event step: the queued hotkey actions, then, for the outermost loop, one
// run-ahead pass.
void shell_after_event_step(bool outermost);
