// Place labels put on the world map and taken off again, icons drawn from run-length images,
// and straight lines of one colour.
#include "game/common/steps.h"
#include "game/display/slot_image_runs.h"
#include "game/game_routines.h"
#include "runtime/core/ops.h"

namespace {
constexpr uint32_t kMapLine = 704;     // bytes per line of the world-map picture
constexpr uint32_t kBufferLine = 416;  // bytes per line of the work buffers
constexpr uint32_t kSlope = 64;        // the line's fixed-point step: 6 fraction bits

// DBRA D1: the low word counts down; true while it has not passed 0.
bool dbra_d1() {
  set_low16(cpu.d[1], cpu.d[1] - 1);
  return (cpu.d[1] & 0xFFFF) != 0xFFFF;
}
}  // namespace

// save_label_area(label, map, save, width, rows): A0 the map, A1 the label, A2 the save
// area, D0 the longs left in the row, D1 the rows left, D2 the longs per row, D3 the step to
// the next map line. Saves and draws in one pass, a row at a time.
ROUTINE(save_label_area, 0x100190, 0x1001D0) {
  constexpr uint16_t kSaved = regs_d(2, 3) | regs_a(2, 2);
  BEGIN(save_label_area)
    COUNT(11);
    movem_push(kSaved);
    cpu.a[1] = movem_arg(0, kSaved);
    cpu.a[0] = movem_arg(1, kSaved);
    cpu.a[2] = movem_arg(2, kSaved);
    cpu.d[2] = movem_arg(3, kSaved) >> 2;
    cpu.d[3] = kMapLine - movem_arg(3, kSaved);
    cpu.d[1] = movem_arg(4, kSaved) - 1;
  LABEL(0x1001B0)
    {
      // MOVE.L (A0),(A2)+ ; MOVE.L (A1)+,(A0)+ ; DBRA D0 for each long of the row.
      const uint32_t longs = cpu.d[2];
      COUNT(1 + 3 * longs + 2);
      for (uint32_t i = 0; i < longs; ++i) {
        write32(cpu.a[2], read32(cpu.a[0]));
        cpu.a[2] += 4;
        write32(cpu.a[0], read32(cpu.a[1]));
        cpu.a[1] += 4;
        cpu.a[0] += 4;
      }
      set_low16(cpu.d[0], 0xFFFF);
      cpu.a[0] += cpu.d[3];
    }
    if (dbra_d1()) BACK_EDGE(0x1001B0);
    COUNT(2);
    movem_pop(kSaved);
    RTS();
  END
}
REGISTER_ROUTINE(save_label_area, 0x1001B0);

// restore_label_area(map, save, width, rows): A0 the map, A1 the save area, D0 the longs left
// in the row, D1 the rows left, D2 the longs per row, D3 the step to the next map line.
ROUTINE(restore_label_area, 0x1001D0, 0x10020A) {
  constexpr uint16_t kSaved = regs_d(2, 3);
  BEGIN(restore_label_area)
    COUNT(10);
    movem_push(kSaved);
    cpu.a[0] = movem_arg(0, kSaved);
    cpu.a[1] = movem_arg(1, kSaved);
    cpu.d[2] = movem_arg(2, kSaved) >> 2;
    cpu.d[3] = kMapLine - movem_arg(2, kSaved);
    cpu.d[1] = movem_arg(3, kSaved) - 1;
  LABEL(0x1001EC)
    {
      // MOVE.L (A1)+,(A0)+ ; DBRA D0 for each long of the row.
      const uint32_t longs = cpu.d[2];
      COUNT(1 + 2 * longs + 2);
      for (uint32_t i = 0; i < longs; ++i) {
        write32(cpu.a[0], read32(cpu.a[1]));
        cpu.a[1] += 4;
        cpu.a[0] += 4;
      }
      set_low16(cpu.d[0], 0xFFFF);
      cpu.a[0] += cpu.d[3];
    }
    if (dbra_d1()) BACK_EDGE(0x1001EC);
    COUNT(2);
    movem_pop(kSaved);
    RTS();
  END
}
REGISTER_ROUTINE(restore_label_area, 0x1001EC);

// draw_icon_block(buffer, x, y, image): A0 the image, A1 the destination, D1 the row's pixels
// left, D2 the rows left, D3 the row step.
ROUTINE(draw_icon_block, 0x100362, 0x1003B0) {
  constexpr uint16_t kSaved = regs_d(2, 3) | regs_a(0, 1);
  BEGIN(draw_icon_block)
    COUNT(11);
    movem_push(kSaved);
    cpu.a[1] = movem_arg(0, kSaved) + (movem_arg(2, kSaved) & 0xFFFF) * kBufferLine + movem_arg(1, kSaved);
    cpu.a[0] = movem_arg(3, kSaved);
    cpu.d[2] = slot_runs::kFrameRows;
    cpu.d[3] = kBufferLine - slot_runs::kFrameWidth;
  LABEL(0x100382)
    COUNT(1);
    set_low16(cpu.d[1], slot_runs::kFrameWidth);
  LABEL(0x100388)
    slot_runs::plain_run();
    if (slot_runs::row_goes_on()) BACK_EDGE(0x100388);
    COUNT(3);
    cpu.a[1] += cpu.d[3];
    cpu.d[2] -= 1;
    if (cpu.d[2] != 0) BACK_EDGE(0x100382);
    COUNT(2);
    movem_pop(kSaved);
    RTS();
  END
}
REGISTER_ROUTINE(draw_icon_block, 0x100382, 0x100388);

// draw_line(x0, y0, x1, y1, colour): A0 the pixel, D2 the pixels left, D3 the step along the
// major axis, D4 the step along the minor axis, D5 the accumulator, D6 the slope, D7 the
// colour. Straight lines take the loop at 0x100568, sloped ones the loop at 0x100540.
ROUTINE(draw_line, 0x100482, 0x10058C) {
  constexpr uint16_t kSaved = regs_d(2, 7) | regs_a(0, 0);
  BEGIN(draw_line)
    COUNT(8);
    movem_push(kSaved);
    cpu.a[0] = draw_buffer.get() + (movem_arg(1, kSaved) & 0xFFFF) * kBufferLine + movem_arg(0, kSaved);
    cpu.d[7] = movem_arg(4, kSaved);
    {
      const int32_t x0 = int32_t(movem_arg(0, kSaved)), y0 = int32_t(movem_arg(1, kSaved));
      const int32_t x1 = int32_t(movem_arg(2, kSaved)), y1 = int32_t(movem_arg(3, kSaved));
      if (x1 == x0) {
        COUNT(4);
        if (y1 == y0) {
          COUNT(1);
          write8(cpu.a[0], cpu.d[7]);
          GOTO(0x100584);
        }
        cpu.d[2] = uint32_t(y0 < y1 ? y1 - y0 : y0 - y1) + 1;
        cpu.d[3] = y0 < y1 ? kBufferLine : 0u - kBufferLine;
        GOTO(0x100568);
      }
      if (y1 == y0) {
        COUNT(5);
        cpu.d[2] = uint32_t(x0 < x1 ? x1 - x0 : x0 - x1) + 1;
        cpu.d[3] = x0 < x1 ? 1u : 0xFFFFFFFFu;
        GOTO(0x100568);
      }
      COUNT(12);
      const uint32_t dy = uint32_t(y1 > y0 ? y1 - y0 : y0 - y1);
      const uint32_t v = y1 > y0 ? kBufferLine : 0u - kBufferLine;
      const uint32_t dx = uint32_t(x1 > x0 ? x1 - x0 : x0 - x1);
      const uint32_t h = x1 > x0 ? 1u : 0xFFFFFFFFu;
      cpu.d[5] = 0;
      if (int32_t(dx) >= int32_t(dy)) {
        COUNT(5);
        cpu.d[6] = kSlope * dx;
        op_divu_w(6, dy, 0x10051C);
        cpu.d[2] = dx + 1;
        cpu.d[3] = h;
        cpu.d[4] = v;
      } else {
        COUNT(5);
        cpu.d[6] = kSlope * dy;
        op_divu_w(6, dx, 0x10052E);
        cpu.d[2] = dy + 1;
        cpu.d[3] = v;
        cpu.d[4] = h;
      }
      cpu.d[6] &= 0xFFFF;  // the quotient; the remainder is dropped
    }
  LABEL(0x100540)
    COUNT(7);
    write8(cpu.a[0], cpu.d[7]);
    cpu.a[0] += cpu.d[3];
    cpu.d[5] += kSlope;
    if (int32_t(cpu.d[5]) >= int32_t(cpu.d[6])) {
      COUNT(2);
      cpu.d[5] -= cpu.d[6];
      cpu.a[0] += cpu.d[4];
    }
    cpu.d[2] -= 1;
    if (cpu.d[2] != 0) BACK_EDGE(0x100540);
    GOTO(0x100584);
  LABEL(0x100568)
    COUNT(4);
    write8(cpu.a[0], cpu.d[7]);
    cpu.a[0] += cpu.d[3];
    cpu.d[2] -= 1;
    if (cpu.d[2] != 0) BACK_EDGE(0x100568);
  LABEL(0x100584)
    COUNT(2);
    movem_pop(kSaved);
    RTS();
  END
}
REGISTER_ROUTINE(draw_line, 0x100540, 0x100568, 0x100584);
