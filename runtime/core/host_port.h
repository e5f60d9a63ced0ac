// The one door between the runtime and the outside: everything the runtime asks of the host,
// as function pointers. Each starts as a do-nothing default, so a bare runtime runs headless
// and silent; the host fills the port once during start-up. A run-ahead pass puts a port of
// its own in place for the pass (see runtime/core/runahead.h).
#pragma once
#include <cstddef>
#include <cstdint>

struct HostPort {
  // Once per field, before the pointer moves: the host's messages, keys, pad and scripts
  // into pointer_input.
  void (*poll_input)();
  // Once per field, after the input poll: whether anyone will use the coming field's
  // picture (a window shows it, a dump or a saved state takes it, a run-ahead pass keeps
  // it). When not, the field runs everything but the decoding, mixing and cursor drawing.
  bool (*picture_wanted)();
  // The end of a field: its finished 768 x 240 frame, or null when its picture was not
  // wanted and so not made.
  void (*present_frame)(const uint32_t* pixels, int width, int height);
  // The sound output: opened once at start-up, then each field's interleaved 16-bit stereo
  // frames; reset when a restored state makes queued sound stale.
  void (*sound_open)(int rate);
  void (*sound_submit)(const int16_t* frames, int count);
  void (*sound_reset)();
  // After every event step of a main loop; outermost is true for the top-level loop while
  // it goes on (the host's hotkeys, then its run-ahead pass).
  void (*after_event_step)(bool outermost);
  // When the top-level loop's process begins to sleep in F$Sleep: the host's run-ahead pass,
  // which runs the rest of the call (rest, given the call's return PC) first.
  void (*before_sleep)(uint32_t (*rest)(uint32_t pc), uint32_t pc);
  // The fatal report's message box (never called in headless runs).
  void (*fatal_box)(const char* title, const char* text);
  // The end of the program with its status (F$Exit of process 1): the host finishes the files
  // it writes and exits, with the status it then holds right. It never returns.
  void (*exit_program)(int status);
  // The host's own block of a snapshot: its size in bytes, and copying it out and back.
  size_t (*snapshot_block_size)();
  void (*save_snapshot_block)(void* out);
  void (*load_snapshot_block)(const void* in);
  // A line could not reach standard error because its reader has gone (a pipe that nobody
  // reads any more): the host may end the run for it. Safe in a signal handler.
  void (*console_gone)();
};

extern HostPort host_port;
// The do-nothing port.
HostPort silent_host_port();
inline void reset_host_port() { host_port = silent_host_port(); }
// Ends the program through the port's exit.
[[noreturn]] void port_exit(int status);
