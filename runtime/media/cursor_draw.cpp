// Drawing the graphics cursor over the finished frame.
#include "runtime/media/video_state.h"

// Plots the set pattern bits straight into host_frame and leaves the pixels under clear bits
// alone, so it has to run after the field's lines are mixed.
void draw_cursor() {
  const GraphicsCursor& c = video.cursor;
  if (!c.on) return;
  uint32_t f = uint32_t(c.flash) & 0xFFFF;
  uint32_t on_part = f & 0x7F, off_part = (f >> 8) & 0x7F;
  // Requiring a nonzero on_part keeps the modulus below from being zero.
  if (f != 0 && on_part != 0) {
    uint32_t phase = video.field_counter % ((on_part + off_part) * 12);
    if (phase >= off_part * 12 && !(f & 0x8000)) return;
  }
  uint32_t level = (c.colour & 0x80000000u) ? 0xFF : 0x7F;
  // Bits 23, 15 and 7 switch red, green and blue: 0x80800000 gives 0xFF0000, 0x00800000 gives
  // 0x7F0000.
  uint32_t pixel = ((c.colour >> 23) & 1 ? level << 16 : 0) | ((c.colour >> 15) & 1 ? level << 8 : 0) |
                   ((c.colour >> 7) & 1 ? level : 0);
  // Positions are the game's; widen so that no sum can overflow.
  int64_t x0 = int64_t(c.x) - c.hotspot_x + c.origin_x;
  int64_t y0 = int64_t(c.y) - c.hotspot_y + c.origin_y;
  int p = c.resolution == 0 ? 2 : 1;
  int s = c.resolution == 2 ? 1 : 2;
  for (int i = 0; i < c.height && i < 32; ++i) {
    // y0 counts half lines, so with s = 1 two pattern rows can plot on the same frame line.
    int64_t line = (y0 + s * i) / 2;
    if (line < 0 || line >= kFrameHeight) continue;
    uint32_t* row = host_frame + line * kFrameWidth;
    for (int j = 0; j < 16; ++j) {
      if (!(c.pattern[i] & (0x8000 >> j))) continue;
      for (int k = 0; k < p; ++k) {
        int64_t x = x0 + j * p + k;
        if (x >= 0 && x < kFrameWidth) row[x] = pixel;
      }
    }
  }
}
