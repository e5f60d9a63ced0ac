// The hand-written clears of picture memory: two whole buffers, and four small rectangles of a
// 416-byte-wide buffer at a sprite position (x in units of 4 pixels, y in units of 4 lines).
// They change only D0 and D1, call nothing and never wait. The 68000 code stores many zero
// registers at a time; here each loop clears as many of its rows at once as would run before
// its back-edge meets the deadline, and charges what those rows cost, so it yields at the same
// instruction as the 68000 code, with the address in D0 and the rows left in D1.
#include <algorithm>

#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint32_t kLineStep = 416;

// Rows of `units` each that run before the back-edge test after a row meets the deadline:
// at least one, at most the rows left.
uint32_t rows_before_deadline(uint32_t left, int64_t units) {
  const int64_t room = timebase.deadline - timebase.counter;
  if (room <= units) return 1;
  const int64_t rows = room / units + (room % units != 0);
  return uint32_t(std::min<int64_t>(left, rows));
}

// One batch of the loop: rows of `width` zero bytes `step` apart from D0, D1 rows left.
void clear_rows(uint32_t width, uint32_t step, int64_t units) {
  const uint32_t rows = rows_before_deadline(cpu.d[1], units);
  if (step == width) {
    mem_fill(cpu.d[0], 0, size_t(rows) * width);  // wraps at the top of memory like the stores
    cpu.d[0] += rows * width;
  } else {
    for (uint32_t r = 0; r < rows; ++r, cpu.d[0] += step) mem_fill(cpu.d[0], 0, width);
  }
  cpu.d[1] -= rows;
  COUNT(units * rows);
}

// The first byte of an area: buffer + 4x + the offset of line 4y + first, which the table at
// line_offset_table gives, its byte index taken as a signed 16-bit displacement.
uint32_t area_start(uint32_t x, uint32_t y, uint32_t buffer, uint32_t first) {
  const int16_t index = int16_t(uint16_t(4 * (4 * y + first)));
  return buffer + 4 * x + read32(line_offset_table.get() + uint32_t(int32_t(index)));
}
}  // namespace

// clear_plane_buffer(buffer): D0 the next byte, D1 the 48-byte stores left.
ROUTINE(clear_plane_buffer, 0x100124, 0x10015E) {
  BEGIN(clear_plane_buffer)
    COUNT(8);
    cpu.d[0] = entry_arg(0);
    cpu.d[1] = 92160 / 48;
  LABEL(0x100140)
    clear_rows(48, 48, 2);
    if (cpu.d[1] != 0) BACK_EDGE(0x100140);
    COUNT(2);
    RTS();
  END
}
REGISTER_ROUTINE(clear_plane_buffer, 0x100140);

// clear_wide_buffer(buffer): D0 the next byte, D1 the 32-byte stores left.
ROUTINE(clear_wide_buffer, 0x10015E, 0x100190) {
  BEGIN(clear_wide_buffer)
    COUNT(8);
    cpu.d[0] = entry_arg(0);
    cpu.d[1] = 99840 / 32;
  LABEL(0x100176)
    clear_rows(32, 32, 2);
    if (cpu.d[1] != 0) BACK_EDGE(0x100176);
    COUNT(2);
    RTS();
  END
}
REGISTER_ROUTINE(clear_wide_buffer, 0x100176);

// clear_projectile_area(x, y, buffer): D0 the line's first byte, D1 the lines left.
ROUTINE(clear_projectile_area, 0x10031E, 0x100362) {
  BEGIN(clear_projectile_area)
    COUNT(12);
    cpu.d[0] = area_start(entry_arg(0), entry_arg(1), entry_arg(2), 0);
    cpu.d[1] = 32;
  LABEL(0x10034A)
    clear_rows(32, kLineStep, 3);
    if (cpu.d[1] != 0) BACK_EDGE(0x10034A);
    COUNT(2);
    RTS();
  END
}
REGISTER_ROUTINE(clear_projectile_area, 0x10034A);

// clear_sprite_area(x, y, buffer, first, n): D0 the line's first byte, D1 the lines left.
// n counts the lines less one in its low word, as the loop's DBRA takes it.
ROUTINE(clear_sprite_area, 0x1003B0, 0x10040A) {
  BEGIN(clear_sprite_area)
    COUNT(3);
    cpu.d[1] = entry_arg(4) & 0xFFFF;
    if (cpu.d[1] == 0) RTS();
    COUNT(12);
    cpu.d[0] = area_start(entry_arg(0), entry_arg(1), entry_arg(2), entry_arg(3));
    cpu.d[1] += 1;
  LABEL(0x1003EC)
    // Two stores of 36 bytes per line.
    clear_rows(72, kLineStep, 4);
    if (cpu.d[1] != 0) BACK_EDGE(0x1003EC);
    COUNT(2);
    RTS();
  END
}
REGISTER_ROUTINE(clear_sprite_area, 0x1003EC);

// clear_tool_area(x, y, buffer): D0 the line's first byte, D1 the lines left.
ROUTINE(clear_tool_area, 0x10040A, 0x100446) {
  BEGIN(clear_tool_area)
    COUNT(12);
    cpu.d[0] = area_start(entry_arg(0), entry_arg(1), entry_arg(2), 0);
    cpu.d[1] = 16;
  LABEL(0x100434)
    clear_rows(16, kLineStep, 3);
    if (cpu.d[1] != 0) BACK_EDGE(0x100434);
    COUNT(2);
    RTS();
  END
}
REGISTER_ROUTINE(clear_tool_area, 0x100434);

// clear_rope_area(x, y, buffer): D0 the line's first byte, D1 the lines left.
ROUTINE(clear_rope_area, 0x100446, 0x100482) {
  BEGIN(clear_rope_area)
    COUNT(12);
    cpu.d[0] = area_start(entry_arg(0), entry_arg(1), entry_arg(2), 0);
    cpu.d[1] = 4;
  LABEL(0x100470)
    clear_rows(16, kLineStep, 3);
    if (cpu.d[1] != 0) BACK_EDGE(0x100470);
    COUNT(2);
    RTS();
  END
}
REGISTER_ROUTINE(clear_rope_area, 0x100470);
