// The pointer device's status calls and its per-field update.
#include "runtime/cdrtos/drivers.h"
#include "runtime/cdrtos/os_result.h"
#include "runtime/cdrtos/process.h"
#include "runtime/core/cpu_state.h"
#include "runtime/core/log.h"
#include "runtime/core/test_seams.h"
#include "runtime/media/pointer.h"
#include "runtime/media/video_state.h"

// Keeps the emulated pointer's position and the signal armed for it. Status calls read or set
// these, and the field update adds the host's motion and queues the signal to the process that
// armed it.
PointerInput pointer_input;
PointerState pointer_state = {384, 240, 0, 1, 0, 0};

void reset_pointer() {
  pointer_state = PointerState{384, 240, 0, 1, 0, 0};
  pointer_input = PointerInput{};
}

int ptr_getstat(uint32_t code) {
  uint32_t fn = cpu.d[2] & 0xFFFF;
  if (code != kSS_PT || fn != 0) {
    log_line(1, "PTR getstat %x fn %x", code, fn);
    return E_UnkSvc;
  }
  // Bit 15 is set in every successful reply; both buttons held gives 0x8003.
  cpu.d[0] = 0x8000u | (pointer_input.button1 ? 1u : 0u) | (pointer_input.button2 ? 2u : 0u);
  // x goes in the high word: the start position reads 0x018000F0.
  cpu.d[1] = (uint32_t(pointer_state.x) & 0xFFFF) << 16 | (uint32_t(pointer_state.y) & 0xFFFF);
  return 0;
}

int ptr_setstat(uint32_t code) {
  uint32_t fn = cpu.d[2] & 0xFFFF;
  if (code == kSS_PT) {
    switch (fn) {
      case 1:
        pointer_state.signal = int32_t(cpu.d[3] & 0xFFFF);
        pointer_state.pid = current_pid();
        return 0;
      case 2:
        pointer_state.signal = 0;
        return 0;
      case 3:
        // Signed and stored unclamped: 0xFFFF becomes -1 until the next field update clamps it.
        pointer_state.x = int16_t(cpu.d[3] >> 16);
        pointer_state.y = int16_t(cpu.d[3]);
        return 0;
      case 4:
        return 0;
      default:
        break;
    }
  }
  log_line(1, "PTR setstat %x fn %x", code, fn);
  return E_UnkSvc;
}

void pointer_field_update() {
  PointerState& p = pointer_state;
  const PointerInput& in = pointer_input;
  bool moved = in.dx != 0 || in.dy != 0;
  // Widened so that a wild host value cannot overflow the position.
  int64_t x = int64_t(p.x) + in.dx, y = int64_t(p.y) + in.dy;
  p.x = int32_t(x < 0 ? 0 : x > 767 ? 767 : x);
  p.y = int32_t(y < 0 ? 0 : y > 479 ? 479 : y);
  // Motion counts even when clamping leaves the position unchanged, and the signal stays armed
  // after it is queued.
  if (p.signal != 0 && (moved || in.button1 != p.last_button1 || in.button2 != p.last_button2))
    media_queue_signal(p.pid, p.signal);
  // Updated while disarmed too, so arming later does not report an old button change.
  p.last_button1 = in.button1;
  p.last_button2 = in.button2;
}
