// The collision map: one byte per block of the playfield, row after row. Two readers (a block's
// code, and a probe that sorts the code into the flags of a motion_record) and four run
// routines that stamp a row or column of blocks with a code and put back what lay there.
// Blocks off the map follow the one rule of collision_map.h.
#include "game/common/steps.h"
#include "game/game_routines.h"
#include "game/playfield/collision_map.h"

namespace {
using namespace motion_record;

constexpr uint16_t kD5D6D7A3 = regs_d(5, 7) | regs_a(3, 3);

// The codes in the order the probe tests them; any other code is block_other.
constexpr uint8_t kProbeChain[] = {1,  28, 3,  5,  8,  14, 31, 74, 12, 20, 53, 93,
                                   82, 57, 25, 48, 37, 86, 77, 79, 84, 89, 91, 94};
constexpr int kChainLength = int(sizeof kProbeChain);
int chain_position(uint32_t code) {
  for (int i = 0; i < kChainLength; ++i)
    if (kProbeChain[i] == code) return i;
  return kChainLength;
}

void clear_probe(Record r) {
  r.set(block_37, 0);
  r.set(block_86, 0);
  r.set(block_48, 0);
  r.set(block_25, 0);
  for (uint32_t b = block_1_28_74.offset; b < cleared; ++b) write8(r.address + b, 0);
}

// Sets the flags of one block code; true when the hero's side test decides +30 instead.
bool set_probe_flags(Record r, uint32_t code, bool hero) {
  switch (code) {
    case 1:
    case 28:
      r.set(block_1_28_74, 1);
      r.set(block_floor, 1);
      return false;
    case 3:  // the hero's floor; under anything else it sets nothing at all
      if (hero) {
        r.set(block_1_28_74, 1);
        r.set(block_floor, 1);
      }
      return false;
    case 5: r.set(block_5, 1); r.set(block_floor, 1); return false;
    case 8: r.set(block_8, 1); r.set(block_floor, 1); return false;
    case 14: r.set(block_14, 1); r.set(block_floor, 1); return false;
    case 31: r.set(block_31, 1); r.set(block_floor, 1); return false;
    case 74:
      r.set(block_74, 1);
      r.set(block_1_28_74, 1);
      r.set(block_floor, 1);
      return false;
    case 12:
      if (hero) return true;
      r.set(block_12, 1);
      return false;
    case 20: r.set(block_20, 1); return false;
    case 53: r.set(block_53, 1); return false;
    case 93: r.set(block_93, 1); return false;
    case 82: r.set(block_82, 1); return false;
    case 57: r.set(block_37_57_86, 1); return false;
    case 25: r.set(block_25, 1); return false;
    case 48: r.set(block_48, 1); return false;
    case 37: r.set(block_37_57_86, 1); r.set(block_37, 1); return false;
    case 86: r.set(block_37_57_86, 1); r.set(block_86, 1); return false;
    case 77:
    case 79:
    case 84:
    case 89:
    case 91:
    case 94:
      r.set(block_77_94, 1);
      return false;
    default:
      r.set(block_other, 1);
      return false;
  }
}

// The hero's side test: the blocks left and right of the probe point, each read again for
// each of the four codes that stop it.
struct SideProbe {
  int32_t dx, dy;
};
constexpr SideProbe kSideProbes[] = {{-1, -1}, {-1, 0}, {-1, 1}, {1, -1}, {1, 0}, {1, 1}};
constexpr uint32_t kSideCodes[] = {53, 93, 20, 3};
constexpr uint32_t kSideSteps = 6 * 4;

// The arguments of a run routine: (x, y, count, save[, code]) under a saved D6, D7 and A3.
uint32_t run_arg(int n) { return movem_arg(n, kD6D7A3); }
}  // namespace

// old_get_sprite_block(x, y): D0 and D1 the product's operands.
ROUTINE(old_get_sprite_block, 0x10AFB8, 0x10AFF8) {
  BEGIN(old_get_sprite_block)
    COUNT(3);
    cpu.d[0] = entry_arg(1);
    cpu.d[1] = map_row_width.get();
    CALL_ADDR(mul32_start, 0x10AFC8)
    COUNT(5);
    set_d0(collision::read_block(cpu.d[0] + entry_arg(0)));
    RTS();
  END
}
REGISTER_ROUTINE(old_get_sprite_block, 0x10AFC8);

// get_sprite_block(x, y, record): D7 x, D6 y, A3 the record, D5 the side test's step.
ROUTINE(get_sprite_block, 0x10AFF8, 0x10B47C) {
  BEGIN(get_sprite_block)
    COUNT(7);
    movem_push(kD5D6D7A3);
    cpu.d[7] = movem_arg(0, kD5D6D7A3);
    cpu.d[6] = movem_arg(1, kD5D6D7A3);
    cpu.a[3] = movem_arg(2, kD5D6D7A3);
    cpu.d[0] = cpu.d[6];
    cpu.d[1] = map_row_width.get();
    CALL_ADDR(mul32_start, 0x10B014)
    {
      const uint32_t code = collision::read_block(cpu.d[0] + cpu.d[7]);
      cpu.d[0] = code;
      COUNT(24 + 2 * chain_position(code));
      const Record probe{cpu.a[3]};
      clear_probe(probe);
      // The hero is known by the record's address, not by its contents.
      if (!set_probe_flags(probe, code, cpu.a[3] == hero_motion_record.address())) GOTO(0x10B46E);
    }
  LABEL(0x10B3E0)
    COUNT(1);
    cpu.d[5] = 0;
  LABEL(0x10B3E2)
    COUNT(5);
    {
      const SideProbe& p = kSideProbes[cpu.d[5] / 4];
      push_long(cpu.d[6] + uint32_t(p.dy));
      push_long(cpu.d[7] + uint32_t(p.dx));
    }
    CALL(old_get_sprite_block, 0x10B400)
    COUNT(4);
    cpu.a[7] += 8;
    if (cpu.d[0] == kSideCodes[cpu.d[5] % 4]) GOTO(0x10B46E);  // the record stays cleared
    cpu.d[5] += 1;
    if (cpu.d[5] < kSideSteps) BACK_EDGE(0x10B3E2);
    COUNT(1);
    Record{cpu.a[3]}.set(block_12, 1);
  LABEL(0x10B46E)
    COUNT(2);
    movem_pop(kD5D6D7A3);
    RTS();
  END
}
REGISTER_ROUTINE(get_sprite_block, 0x10B014, 0x10B3E0, 0x10B3E2, 0x10B400, 0x10B46E);

// restore_sprite_blocks(x, y, count, save): D7 blocks left, D6 the block index, A3 the save
// pointer.
ROUTINE(restore_sprite_blocks, 0x10B47C, 0x10B4D0) {
  BEGIN(restore_sprite_blocks)
    COUNT(4);
    movem_push(kD6D7A3);
    cpu.d[0] = run_arg(1);
    cpu.d[1] = map_row_width.get();
    CALL_ADDR(mul32_start, 0x10B494)
    COUNT(3);
    cpu.d[6] = cpu.d[0] + run_arg(0);
    cpu.d[7] = run_arg(2);
    cpu.a[3] = run_arg(3);
  LABEL(0x10B4A2)
    COUNT(2);
    if (cpu.d[7] == 0) GOTO(0x10B4C4);
    COUNT(4);
    cpu.d[7] -= 1;
    collision::write_block(cpu.d[6], read8(cpu.a[3]));
    cpu.a[3] += 1;
    cpu.d[6] += 1;
    BACK_EDGE(0x10B4A2);
  LABEL(0x10B4C4)
    COUNT(2);
    movem_pop(kD6D7A3);
    RTS();
  END
}
REGISTER_ROUTINE(restore_sprite_blocks, 0x10B494, 0x10B4A2, 0x10B4C4);

// write_sprite_blocks(x, y, count, save, code): D7 blocks left, D6 the block index, A3 the
// save pointer.
ROUTINE(write_sprite_blocks, 0x10B4D0, 0x10B528) {
  BEGIN(write_sprite_blocks)
    COUNT(4);
    movem_push(kD6D7A3);
    cpu.d[0] = run_arg(1);
    cpu.d[1] = map_row_width.get();
    CALL_ADDR(mul32_start, 0x10B4E8)
    COUNT(3);
    cpu.d[6] = cpu.d[0] + run_arg(0);
    cpu.d[7] = run_arg(2);
    cpu.a[3] = run_arg(3);
  LABEL(0x10B4F6)
    COUNT(2);
    if (cpu.d[7] == 0) GOTO(0x10B51C);
    COUNT(5);
    cpu.d[7] -= 1;
    write8(cpu.a[3], collision::read_block(cpu.d[6]));
    cpu.a[3] += 1;
    collision::write_block(cpu.d[6], run_arg(4) & 0xFF);
    cpu.d[6] += 1;
    BACK_EDGE(0x10B4F6);
  LABEL(0x10B51C)
    COUNT(2);
    movem_pop(kD6D7A3);
    RTS();
  END
}
REGISTER_ROUTINE(write_sprite_blocks, 0x10B4E8, 0x10B4F6, 0x10B51C);

// write_vert_blocks(x, y, count, save, code): D7 blocks left, D6 the block index, A3 the save
// pointer.
ROUTINE(write_vert_blocks, 0x10B528, 0x10B582) {
  BEGIN(write_vert_blocks)
    COUNT(4);
    movem_push(kD6D7A3);
    cpu.d[0] = run_arg(1);
    cpu.d[1] = map_row_width.get();
    CALL_ADDR(mul32_start, 0x10B540)
    COUNT(3);
    cpu.d[6] = cpu.d[0] + run_arg(0);
    cpu.d[7] = run_arg(2);
    cpu.a[3] = run_arg(3);
  LABEL(0x10B54E)
    COUNT(2);
    if (cpu.d[7] == 0) GOTO(0x10B576);
    COUNT(5);
    cpu.d[7] -= 1;
    write8(cpu.a[3], collision::read_block(cpu.d[6]));
    cpu.a[3] += 1;
    collision::write_block(cpu.d[6], run_arg(4) & 0xFF);
    cpu.d[6] += map_row_width.get();
    BACK_EDGE(0x10B54E);
  LABEL(0x10B576)
    COUNT(2);
    movem_pop(kD6D7A3);
    RTS();
  END
}
REGISTER_ROUTINE(write_vert_blocks, 0x10B540, 0x10B54E, 0x10B576);

// restore_vert_blocks(x, y, count, save): D7 blocks left, D6 the block index, A3 the save
// pointer.
ROUTINE(restore_vert_blocks, 0x10B582, 0x10B5D8) {
  BEGIN(restore_vert_blocks)
    COUNT(4);
    movem_push(kD6D7A3);
    cpu.d[0] = run_arg(1);
    cpu.d[1] = map_row_width.get();
    CALL_ADDR(mul32_start, 0x10B59A)
    COUNT(3);
    cpu.d[6] = cpu.d[0] + run_arg(0);
    cpu.d[7] = run_arg(2);
    cpu.a[3] = run_arg(3);
  LABEL(0x10B5A8)
    COUNT(2);
    if (cpu.d[7] == 0) GOTO(0x10B5CC);
    COUNT(4);
    cpu.d[7] -= 1;
    collision::write_block(cpu.d[6], read8(cpu.a[3]));
    cpu.a[3] += 1;
    cpu.d[6] += map_row_width.get();
    BACK_EDGE(0x10B5A8);
  LABEL(0x10B5CC)
    COUNT(2);
    movem_pop(kD6D7A3);
    RTS();
  END
}
REGISTER_ROUTINE(restore_vert_blocks, 0x10B59A, 0x10B5A8, 0x10B5CC);
