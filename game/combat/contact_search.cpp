// The contact search on one row of a body mask: the first masked cell under a run of weapon
// bits, taken from the side the caller asks for. The second mask's row is handed in but never
// read here; the outcome is only ever 0 or 1.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
// The arguments after LINK A6.
constexpr int kFirstBit = 0, kLastBit = 1, kRow = 2, kWalkDown = 4, kMirrored = 5, kOutcome = 6, kColumn = 7;
constexpr uint32_t kTopBit = 15;

int32_t bit() { return int32_t(cpu.d[7]); }
// The bit of position i in the row word, mirrored or not.
bool cell_set() {
  const uint32_t i = frame_arg(kMirrored) ? kTopBit - cpu.d[7] : cpu.d[7];
  return (bit_mask_table.at(i).get() & read16(frame_arg(kRow))) != 0;
}
}  // namespace

// get_collision_result(first, last, row, second row, walk, mirror, outcome, column): D7 the bit.
ROUTINE(get_collision_result, 0x107550, 0x107636) {
  BEGIN(get_collision_result)
    COUNT(8);
    link(6, 0);
    movem_push(kD7);
    write32(frame_arg(kColumn), 0);
    write32(frame_arg(kOutcome), 0);
    if (frame_arg(kWalkDown) == 0) GOTO(0x1075A6);
    COUNT(1);
    cpu.d[7] = frame_arg(kFirstBit);
  LABEL(0x107576)
    // From the first bit down: the leftmost cell of the run wins.
    COUNT(2);
    if (bit() < int32_t(frame_arg(kLastBit))) GOTO(0x10762A);
    COUNT(9);
    if (cell_set()) GOTO(0x107606);
    COUNT(2);
    cpu.d[7] -= 1;
    BACK_EDGE(0x107576);
  LABEL(0x1075A6)
    COUNT(1);
    cpu.d[7] = frame_arg(kLastBit);
  LABEL(0x1075AA)
    // From the last bit up: the rightmost cell wins.
    COUNT(2);
    if (bit() > int32_t(frame_arg(kFirstBit))) GOTO(0x10762A);
    COUNT(9);
    if (cell_set()) GOTO(0x107606);
    COUNT(2);
    cpu.d[7] += 1;
    BACK_EDGE(0x1075AA);
  LABEL(0x107606)
    COUNT(5);
    write32(frame_arg(kOutcome), 1);
    write32(frame_arg(kColumn), kTopBit - cpu.d[7]);
  LABEL(0x10762A)
    COUNT(3);
    movem_pop(kD7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(get_collision_result, 0x107576, 0x1075A6, 0x1075AA, 0x107606, 0x10762A);
