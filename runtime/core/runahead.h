// Run-ahead of one field. After an event step of the outermost main loop, or as its process
// begins to sleep, the whole machine is snapshotted and run on to the end of the next field
// under a port of its own (no input, no sound, no hotkeys; presenting keeps the frame and
// ends the pass), then put back, and the kept frame is shown at once. A pass leaves no trace
// outside the machine: its log and console lines are held back, and where going on would
// reach outside (an NVRAM write, a child process, the program's end) the pass ends there.
#pragma once
#include <cstdint>

// The frame kept from a pass and its flags; the presenter reads `presenting`.
struct RunAheadFrame {
  uint32_t* pixels;
  uint64_t capacity;  // in pixels
  int32_t captured;
  int32_t presenting;
  // The time of the field tick whose picture the last pass has shown (the pass ran to that
  // field's end), or -1.
  int64_t shown_for;
};
extern RunAheadFrame runahead_frame;

// 1 while a pass runs, and the pass's stop flag (its nested main loop runs until it is set).
extern int32_t runahead_pass;
extern volatile int runahead_stop_flag;
inline int in_runahead_pass() { return runahead_pass; }

// Passes run since start (the benchmark and the tests count them).
extern uint64_t runahead_pass_count;

// One pass, when run-ahead is on and no pass runs. The host's after-step calls it for the
// outermost loop; a snapshot that cannot be taken switches run-ahead off with a log line.
// While the last pass's picture of the coming field is on show, no pass runs: the machine
// has only gone on along the path that pass already ran, so a new one would end in the same
// picture. Nor does one run while the program is expected to sleep before the field's end
// (it slept before each of the last two fields' ends): the pass at that sleep shows the same
// picture at the same moment, without running the rest of the field's work twice.
void run_ahead_pass();
// The pass at the outermost process's F$Sleep, as the host's before-sleep calls it: the pass
// runs the rest of the call (rest, given the call's return PC) and, should the process wake
// before the field's end, the program on from there. The sleep counts for the expectation
// above whether or not a pass runs.
void run_ahead_pass_in_sleep(uint32_t (*rest)(uint32_t pc), uint32_t pc);
// Something from outside the machine's own run has changed it (a hotkey's action: a state
// loaded, a cheat switched): the picture on show may no longer be the coming field's, nor
// the program's sleeps go on as before.
void runahead_machine_changed();

// Entering (1) or leaving (0) a pass: the flag, the pass's port in place of the host's and
// back, the log held back and the field drawn straight into the kept frame while inside (so
// the live frame is neither touched nor copied). Entering clears the captured flag.
void set_runahead_pass(int flag);

// Ends the running pass where it stands: sets its stop flag and returns the PC to go on at,
// which the pass's loop stops before running (the snapshot's restore puts the real PC back).
constexpr uint32_t kPassEndPc = 0xFFFFFFFE;
inline uint32_t end_runahead_pass_here() {
  runahead_stop_flag = 1;
  return kPassEndPc;
}

// For the host's picture_wanted, which the field tick asks: whether the last pass has shown
// this field's picture already (then the field need not make it). A field with no pass of
// its own, or whose pass ended before its picture, makes the picture itself.
bool runahead_showed_coming_field();

// Keeps a copy of the frame (the pass's present); a buffer that cannot grow keeps nothing.
void capture_runahead_frame(const uint32_t* pixels, int width, int height);
// Shows the kept frame through the host's present, marked as a held frame (not headless);
// false when there is none to show.
bool present_runahead_frame(int width, int height);
