// Events on cue and the scripted pointer.
//
// An event acts at a point of virtual time (it is a scheduler event like any other, so the
// deadline falls on it) or when a stand-in is entered for the n-th time, never at a count of
// yields: both runs of a replay see the same events.
//
//   kit::at_time(kit::field_time(3)).signal(504);
//   kit::at_call(start_anim_start, 2).set(current_anim, 7);
//   kit::at_time(200000).pointer(384, 240).buttons(1);
//
// The scripted pointer: stand-ins at pt_status (0x1201AE) and pt_set_position (0x1201F0).
// pt_status(path, &buttons, &x, &y) writes the buttons as 0x8000 | the bits (zero-extended)
// and x and y in device units (sign-extended), and returns 0; in a scripted failure it writes
// nothing and returns -1. pt_set_position(path, x, y) is logged and moves the pointer until
// the script moves it again.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "game/common/views.h"

namespace kit {

class Event {
 public:
  // Queues a signal for the game's process.
  Event& signal(uint32_t code);
  // Sets a global (or any value in memory).
  template <int W, bool S, int B>
  Event& set(GlobalView<W, S, B> global, uint32_t value) {
    return set_memory(global.address(), W, value);
  }
  Event& set_memory(uint32_t address, int width, uint32_t value);
  // Moves the scripted pointer, or presses its buttons (bit 0 button 1, bit 1 button 2;
  // 0 releases them).
  Event& pointer(int32_t x, int32_t y);
  Event& buttons(uint32_t bits);

  struct Actions;
  explicit Event(Actions* actions) : actions_(actions) {}

 private:
  Actions* actions_;
};

Event& at_time(int64_t time);
// At the n-th call (1 = the first) of the stand-in at `entry`, before it answers.
Event& at_call(uint32_t entry, int n);

// ---- the scripted pointer ---------------------------------------------------------------------

struct PointerState {
  int32_t x = 384;
  int32_t y = 240;
  uint32_t buttons = 0;  // bit 0 button 1, bit 1 button 2
  bool fails = false;    // pt_status fails in this field
};
inline PointerState pointer_failure() { return PointerState{0, 0, 0, true}; }

// A per-field script: each step holds from its field on (field 0 is before the first field
// tick), until the next step or a pt_set_position. Installs the pointer stand-ins.
void pointer_script(std::initializer_list<std::pair<int64_t, PointerState>> steps);
// Where the scripted pointer is now.
PointerState pointer_now();

}  // namespace kit
