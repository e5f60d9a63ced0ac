// Host input once per field: window messages, keyboard, gamepad, random input ("--fuzz")
// and the input script ("--script") into PointerInput.
#pragma once
#include <cstddef>
#include <cstdint>

#include "host/platform.h"
#include "runtime/media/pointer.h"

// 1 while the key with that virtual-key code is down; written by the window procedure.
extern int32_t KeyState[256];

// The virtual-key codes the host reads.
enum : int {
  kKeyTab = 0x09, kKeyReturn = 0x0D, kKeyShift = 0x10, kKeyControl = 0x11, kKeyAlt = 0x12,
  kKeyEscape = 0x1B, kKeySpace = 0x20, kKeyLeft = 0x25, kKeyUp = 0x26, kKeyRight = 0x27,
  kKeyDown = 0x28, kKeyF2 = 0x71, kKeyF3 = 0x72, kKeyF4 = 0x73, kKeyF5 = 0x74, kKeyF6 = 0x75,
  kKeyF9 = 0x78, kKeyF10 = 0x79, kKeyF11 = 0x7A,
};

// Gamepad button bits of a GamepadReading.
enum : uint16_t {
  kPadUp = 0x0001, kPadDown = 0x0002, kPadLeft = 0x0004, kPadRight = 0x0008, kPadStart = 0x0010,
  kPadA = 0x1000, kPadB = 0x2000, kPadX = 0x4000, kPadY = 0x8000,
};

// 1 while Tab is down; read by pacing.
extern int32_t fast_forward;

struct RandomInput {
  uint32_t state;
  int32_t remaining;
  int32_t dx, dy, button1, button2;
};
extern RandomInput random_input;

struct InputScriptEntry {
  int32_t start;
  char action;
  int32_t duration;
};
constexpr int kInputScriptEntries = 256;
extern InputScriptEntry input_script[kInputScriptEntries];
extern int32_t input_script_count;

// Called by the field tick once per field outside run-ahead passes. Does not return when a
// quit was requested.
void poll_input();
void poll_gamepad();
// Appends the entries of one "--script" text. Returns where the parse stopped with text left
// over (at a character other than ',' after an entry, at an entry with neither a start field
// nor an action, or with all 256 entries taken), else null.
const char* parse_input_script(const char* text);

// The host's block of a snapshot: the pointer input and, in the same block, the quit request.
size_t host_input_block_size();
void save_host_input_block(void* out);
void load_host_input_block(const void* in);

// The steps of poll_input, for tests.
void keyboard_to_pointer(PointerInput& p);
void apply_gamepad_reading(const GamepadReading& pad, PointerInput& p);
void random_input_step(uint32_t seed, PointerInput& p);
void apply_input_script(uint64_t field, PointerInput& p);
void reset_host_input();
