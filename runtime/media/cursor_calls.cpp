// Graphics cursor (SS_GC): position, visibility, shape, colour, origin and flash.
#include "runtime/core/cpu_state.h"
#include "runtime/core/log.h"
#include "runtime/core/memory.h"
#include "runtime/media/video_state.h"

namespace {
int32_t high(uint32_t v) { return int16_t(v >> 16); }
int32_t low(uint32_t v) { return int16_t(v); }
}  // namespace

int gc_setstat(uint32_t fn) {
  GraphicsCursor& c = video.cursor;
  uint32_t d3 = cpu.d[3], d4 = cpu.d[4];
  if (LogLevel >= 2) log_line(2, "GC fn %x d3=%08x", fn, d3);
  switch (fn) {
    case 0: c.x = high(d3); c.y = low(d3); break;
    case 1: c.on = 1; break;
    case 2: c.on = 0; break;
    case 3: {
      c.hotspot_x = high(d3);
      c.hotspot_y = low(d3);
      c.resolution = int32_t(cpu.d[5] & 0xFFFF);
      c.width = high(d4);
      c.height = low(d4);
      if (c.height > 32) c.height = 32;
      // Only the first word of each pattern row is kept: the cursor is 16 bits wide.
      int32_t words = (c.width + 15) / 16;
      for (int32_t i = 0; i < c.height; ++i)
        c.pattern[i] = words ? uint16_t(read16(cpu.a[0] + uint32_t(i * words * 2))) : 0;
      break;
    }
    case 4: c.colour = d3; break;
    case 5: c.origin_x = high(d3); c.origin_y = low(d3); break;
    case 6: c.flash = int32_t(d3 & 0xFFFF); break;
    default: break;
  }
  return 0;
}
