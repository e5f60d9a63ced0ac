/*
 * Builds the pointer input of one field from several sources, whose order in poll_input decides
 * which wins. The keyboard sets motion and buttons afresh, the gamepad adds to them, the random
 * input replaces them, and the input script then overrides single values. The script's snapshot
 * and switch actions go into the hotkey queue instead of being run here. Quit and stop requests
 * are acted on last.
 */
#include "host/host_input.h"

#include <cstring>

#include "host/command_line.h"
#include "host/hotkeys.h"
#include "host/presentation.h"
#include "host/shell_port.h"
#include "runtime/core/log.h"
#include "runtime/core/run_options.h"

int32_t KeyState[256];
int32_t fast_forward;
RandomInput random_input;
InputScriptEntry input_script[kInputScriptEntries];
int32_t input_script_count;

void reset_host_input() {
  std::memset(KeyState, 0, sizeof KeyState);
  fast_forward = 0;
  random_input = RandomInput{};
  input_script_count = 0;
  pointer_input = PointerInput{};
}

void keyboard_to_pointer(PointerInput& p) {
  const int32_t* k = KeyState;
  int32_t speed = k[kKeyShift] ? 12 : 6;
  p.dx = (k[kKeyRight] ? speed : 0) - (k[kKeyLeft] ? speed : 0);
  p.dy = (k[kKeyDown] ? speed : 0) - (k[kKeyUp] ? speed : 0);
  p.button1 = k['Z'] || k[kKeySpace] || k['A'] || k['C'] || k[kKeyReturn];
  p.button2 = k['X'] || k[kKeyControl] || k['S'] || k['C'] || k[kKeyReturn];
}

namespace {
// Stick travel outside the dead zone, scaled so that full deflection gives 10.
int32_t stick(int32_t v) {
  // Division truncates toward zero, so 8001 still gives 0 and 20000 gives 10 * 12000 / 24767 = 4.
  // At -32768 the quotient is just past -10 and truncates to -10.
  if (v > 8000) return (10 * (v - 8000)) / 24767;
  if (v < -8000) return (10 * (v + 8000)) / 24767;
  return 0;
}
}  // namespace

void apply_gamepad_reading(const GamepadReading& pad, PointerInput& p) {
  // Adds to what p already holds, without clamping, so the keyboard step must come first; run
  // afterwards, it would overwrite the stick.
  p.dx += stick(pad.thumb_lx);
  p.dy += -stick(pad.thumb_ly);  // stick up is screen up
  uint16_t b = pad.buttons;
  if (b & kPadUp) p.dy -= 6;
  if (b & kPadDown) p.dy += 6;
  if (b & kPadLeft) p.dx -= 6;
  if (b & kPadRight) p.dx += 6;
  if (b & (kPadA | kPadX | kPadStart)) p.button1 = 1;
  if (b & (kPadB | kPadX | kPadStart | kPadY)) p.button2 = 1;
  if (b & kPadY) p.dy += 6;
}

void poll_gamepad() {
  GamepadReading pad;
  if (platform_read_gamepad(&pad)) apply_gamepad_reading(pad, pointer_input);
}

void random_input_step(uint32_t seed, PointerInput& p) {
  RandomInput& r = random_input;
  // A zero state takes the seed; while the state is nonzero the seed is ignored, so a new seed
  // needs random_input cleared first.
  if (r.state == 0) r.state = 1u + seed * 0x9E3779B1u;
  r.remaining -= 1;
  if (r.remaining <= 0) {
    r.state = r.state * 1103515245u + 12345u;
    uint32_t u = r.state >> 8;
    // One draw holds for 2 to 41 fields, the current one included, because the count drops before
    // it is tested.
    r.remaining = int32_t(u % 40) + 2;
    uint32_t v = (r.state >> 14) % 9;
    // v runs from 0 to 8 and picks one of nine motions: 5 gives dx = 2 * 6 - 6 = 6 and dy = 1 * 6
    // - 6 = 0.
    r.dx = int32_t(v % 3) * 6 - 6;
    r.dy = int32_t(v / 3) * 6 - 6;
    r.button1 = (r.state & (3u << 18)) == 0 ? 1 : 0;
    r.button2 = (r.state >> 21) % 6 == 0 ? 1 : 0;
  }
  p.dx = r.dx;
  p.dy = r.dy;
  p.button1 = r.button1;
  p.button2 = r.button2;
}

void apply_input_script(uint64_t field, PointerInput& p) {
  const int64_t f = int64_t(field);
  for (int i = 0; i < input_script_count; ++i) {
    const InputScriptEntry& e = input_script[i];
    // The end is exclusive and summed in 64 bits, so a large start cannot overflow. A duration of
    // 0 or less never matches, which also keeps a hotkey action from firing.
    if (!(e.start <= f && f < int64_t(e.start) + e.duration)) continue;
    switch (e.action) {
      case '1': p.button1 = 1; break;
      case '2': p.button2 = 1; break;
      case 'L': p.dx = -6; break;
      case 'R': p.dx = 6; break;
      case 'U': p.dy = -6; break;
      case 'D': p.dy = 6; break;
      default: break;
    }
    // Hotkey actions are queued on the start field alone; the default window of 6 fields would
    // otherwise queue six of them.
    if (f != e.start) continue;
    switch (e.action) {
      case 'S': queue_hotkey_action(kActionSaveSlot); break;
      case 'N': queue_hotkey_action(kActionNextSlot); break;
      case 'W': queue_hotkey_action(kActionLoadSlot); break;
      case 'I': queue_hotkey_action(kActionInvincible); break;
      case 'T': queue_hotkey_action(kActionRunAhead); break;
      default: break;
    }
  }
}

const char* parse_input_script(const char* text) {
  const char* p = text;
  if (!*p) return nullptr;
  while (input_script_count < kInputScriptEntries) {
    InputScriptEntry e;
    const char* entry = p;
    e.start = read_decimal(p, &p);
    const bool has_start = p != entry;
    if (*p == ':') ++p;
    // With no action before the end or the next entry's comma, the entry presses button 1 at
    // its start field. One with no start field either names nothing: the parse stops at it.
    if (*p && *p != ',') {
      e.action = *p++;
    } else if (!has_start) {
      return entry;
    } else {
      e.action = '1';
    }
    e.duration = 6;
    if (*p == ':') {
      ++p;
      e.duration = read_decimal(p, &p);
    }
    input_script[input_script_count++] = e;
    if (*p != ',') break;
    ++p;
    if (!*p) break;
  }
  return *p ? p : nullptr;
}

void poll_input() {
  if (!run_options.headless) platform_pump_messages();
  keyboard_to_pointer(pointer_input);
  if (!run_options.headless) poll_gamepad();
  fast_forward = KeyState[kKeyTab] ? 1 : 0;
  if (run_options.fuzz_seed != 0) random_input_step(run_options.fuzz_seed, pointer_input);
  apply_input_script(field_counter, pointer_input);
  if (quit_request) {
    log_line(1, "quit requested");
    exit_program(0);
  }
  // A stop signal or console event noted since the last field ends the run here, in order.
  if (const int request = platform_stop_request()) stop_program(request);
}

// The host part of a snapshot: the pointer input and, in the same block, the quit request.
namespace {
struct HostInputBlock {
  PointerInput pointer;
  int32_t quit;
};
}  // namespace

size_t host_input_block_size() { return sizeof(HostInputBlock); }
void save_host_input_block(void* out) {
  HostInputBlock b{pointer_input, quit_request};
  // The block is a raw memory copy, so out needs host_input_block_size() bytes, and a block fits
  // only a build with the same layout.
  std::memcpy(out, &b, sizeof b);
}
void load_host_input_block(const void* in) {
  HostInputBlock b;
  std::memcpy(&b, in, sizeof b);
  pointer_input = b.pointer;
  quit_request = b.quit;
}
