// The video driver's status entry points: display control, graphics cursor and the
// pointer functions that the video path also answers.
#include "runtime/cdrtos/drivers.h"
#include "runtime/cdrtos/os_result.h"
#include "runtime/core/cpu_state.h"
#include "runtime/core/log.h"
#include "runtime/media/pointer.h"
#include "runtime/media/video_state.h"

namespace {
constexpr uint32_t kSS_DC = 0x56;
constexpr uint32_t kSS_GC = 0x52;
}  // namespace

int ucm_setstat(uint32_t code) {
  uint32_t fn = cpu.d[2] & 0xFFFF;
  switch (code) {
    case kSS_DC: return dc_setstat(fn);
    case kSS_GC: return gc_setstat(fn);
    case kSS_PT: return ptr_setstat(code);
    default:
      log_line(1, "UCM setstat %x fn %x not implemented", code, fn);
      return E_UnkSvc;
  }
}

int ucm_getstat(uint32_t code) {
  uint32_t fn = cpu.d[2] & 0xFFFF;
  if (code == kSS_PT) {
    if (fn == 0) return ptr_getstat(code);
    log_line(1, "PTR getstat %x fn %x", code, fn);
    return E_UnkSvc;
  }
  if (code == kSS_DC && fn == 3) return dc_setstat(fn);
  log_line(1, "UCM getstat %x fn %x not implemented", code, fn);
  return E_UnkSvc;
}
