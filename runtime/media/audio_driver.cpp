// The audio driver's get-status and set-status requests: status code from D1.w, function
// code from D2.w.
#include "runtime/cdrtos/drivers.h"
#include "runtime/cdrtos/os_result.h"
#include "runtime/core/cpu_state.h"
#include "runtime/core/log.h"
#include "runtime/media/audio.h"
#include "runtime/media/sound_maps.h"

namespace {
constexpr uint32_t kSsAbort = 0x31;
constexpr uint32_t kSsSM = 0x3B;
constexpr uint32_t kSsSD = 0x3C;
constexpr uint32_t kSsSC = 0x3D;
}  // namespace

// D2.w selects a function only for the SM and SD codes; abort and SC ignore it. An unknown
// function under SM or SD is logged yet returns 0, while an unknown status code returns E_UnkSvc.
int audio_setstat(uint32_t code) {
  const uint32_t fn = cpu.d[2] & 0xFFFF;
  switch (code) {
    case kSsSM:
      switch (fn) {
        // Coding comes from D3.b and the group count from D4.w: 0x10 with 1 makes a map of one
        // mono 8-bit group.
        case 0: return sm_create(cpu.d[3] & 0xFF, cpu.d[4] & 0xFFFF);
        case 1: return sm_out(cpu.d[3] & 0xFFFF, cpu.a[0]);
        case 2: stop_sound_maps(); return 0;
        case 3: sm_release(cpu.d[3] & 0xFFFF); return 0;
        default: log_line(1, "SM function %x not implemented", fn); return 0;
      }
    case kSsAbort: stop_sound_maps(); return 0;
    case kSsSD: log_line(1, "SD function %x not implemented", fn); return 0;
    case kSsSC: set_attenuation(cpu.d[3]); return 0;
    default: log_line(1, "audio setstat %x fn %x", code, fn); return E_UnkSvc;
  }
}

int audio_getstat(uint32_t code) {
  const uint32_t fn = cpu.d[2] & 0xFFFF;
  if (code == kSsSM && fn == 0) {
    uint32_t descriptor = sm_descriptor(cpu.d[3] & 0xFFFF);
    // A zero descriptor returns before A0 is written, so the caller's A0 survives the error.
    if (!descriptor) return E_BTyp;
    cpu.a[0] = descriptor;
    return 0;
  }
  // Here A0 is an input, unlike function 0, which returns its result there.
  if (code == kSsSM && fn == 1) return sm_play_position(cpu.a[0]);
  log_line(1, "audio getstat %x fn %x", code, fn);
  return E_UnkSvc;
}
