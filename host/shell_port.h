// The host shell's side of the runtime's port (runtime/core/host_port.h).
#pragma once
#include "runtime/core/host_port.h"

// The port as this shell fills it: its input poll, presenter, sound output, hotkeys and
// run-ahead after each event step, message box, exit and snapshot block.
HostPort shell_host_port();
inline void install_shell_port() { host_port = shell_host_port(); }

// After every event step: the queued hotkey actions, then, for the outermost loop, one
// run-ahead pass.
void shell_after_event_step(bool outermost);

// Every end of a run but a fatal error: F$Exit of process 1, the quit request and the field
// limit. The WAV dump is finished first; a run whose recording failed ends with status 1
// where it would have ended with 0, after a line that says so.
[[noreturn]] void exit_program(int status);
// The end of a run that a stop request asked for (platform_stop_request): the files finished
// as exit_program finishes them and the saves settled, then a log line that names the request
// (or says that the console's reader has gone), then the end that the request itself would
// have made (a signal's, so that the shell sees it). A stop signal that comes meanwhile, after
// the console's reader has gone, is the request from then on.
[[noreturn]] void stop_program(int request);
