// The initialised-data unpacker: clears the globals below A5 and applies the module's
// packed table of literal runs, additions and relocations.
//
// Registers while unpacking: A0 read pointer, A1 area base, A3 record target, D7.w records
// left, D4 control byte, D3 length L, D5 value read, D6 byte count for read_be_bytes.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint16_t kSaved = regs_d(0, 7) | regs_a(0, 3);
uint32_t next_byte() { return read8(cpu.a[0]++); }
}  // namespace

ROUTINE(unpack_init_data, 0x11CBBE, 0x11CC74) {
  BEGIN(unpack_init_data)
    COUNT(4);
    movem_push(kSaved);
    cpu.a[0] = kInitDataTable;
    cpu.d[0] = read32(cpu.a[0]);
    cpu.a[0] += 4;
    if (int32_t(cpu.d[0]) <= 0) GOTO(0x11CC6E);
    COUNT(6);
    cpu.a[1] = read32(cpu.a[0]);
    cpu.a[0] += 4;
    if (cpu.a[1] == 0) {
      COUNT(2);
      cpu.a[1] = cpu.a[5] - cpu.d[0];
    }
    cpu.a[2] = cpu.a[1];
    cpu.d[1] = cpu.d[0];
    CALL(zero_fill, 0x11CBDE)
    COUNT(3);
    set_low16(cpu.d[7], read16(cpu.a[0]));
    cpu.a[0] += 4;  // the record count and the reserved word
  LABEL(0x11CBE6)
    // Next record.
    COUNT(3);
    if ((cpu.d[7] & 0xFFFF) == 0) GOTO(0x11CC6E);
    set_low16(cpu.d[7], cpu.d[7] - 1);
    cpu.d[4] = next_byte();
    cpu.d[3] = cpu.d[4] & 0x0F;
    if (cpu.d[4] & 0x10) {
      COUNT(4);
      cpu.d[3] = cpu.d[3] << 8 | next_byte();
      if (cpu.d[3] & 0x800) {
        COUNT(3);
        cpu.d[3] &= ~0x800u;
        cpu.d[3] = cpu.d[3] << 8 | next_byte();
      }
    }
    COUNT(2);
    if (cpu.d[4] & 0x80) {
      // The repeat count is read and dropped: every record is applied once.
      COUNT(4);
      cpu.d[5] = next_byte();
      if (cpu.d[5] & 0x80) {
        COUNT(3);
        cpu.d[5] = (cpu.d[5] & 0x7F) << 8 | next_byte();
        if (cpu.d[5] & 0x4000) {
          COUNT(2);
          cpu.d[5] = (cpu.d[5] & ~0x4000u) << 8 | next_byte();
        }
      }
    }
    COUNT(1);
    set_low16(cpu.d[6], 2);
    CALL(read_be_bytes, 0x11CC26)
    COUNT(3);
    if (cpu.d[5] & 0x8000) {
      COUNT(3);
      cpu.d[5] = (cpu.d[5] & 0x7FFF) << 8 | next_byte();
    }
    cpu.a[3] = cpu.a[1] + cpu.d[5];
    if (!(cpu.d[4] & 0x20)) GOTO(0x11CC4E);
    COUNT(1);
    cpu.d[6] = cpu.d[3];
    CALL(read_be_bytes, 0x11CC40)
    {
      // The width follows the low word of L taken as signed.
      COUNT(3);
      const int16_t width = int16_t(cpu.d[3]);
      if (width == 2) write16(cpu.a[3], read16(cpu.a[3]) + cpu.d[5]);
      else if (width > 2) write32(cpu.a[3], read32(cpu.a[3]) + cpu.d[5]);
      else write8(cpu.a[3], read8(cpu.a[3]) + cpu.d[5]);
    }
    GOTO(0x11CC5E);
  LABEL(0x11CC4E)
    // Literal bytes to the target, upward; A2 walks so that A3 keeps the target.
    COUNT(2);
    cpu.a[2] = cpu.a[3];
  LABEL(0x11CC54)
    COUNT(2);
    if (cpu.d[3] != 0) {
      COUNT(2);
      write8(cpu.a[2]++, next_byte());
      cpu.d[3] -= 1;
      BACK_EDGE(0x11CC54);
    }
  LABEL(0x11CC5E)
    COUNT(2);
    if (cpu.d[4] & 0x40) {
      COUNT(1);
      write32(cpu.a[3], read32(cpu.a[3]) + cpu.a[5]);
    }
    COUNT(1);
    BACK_EDGE(0x11CBE6);
  LABEL(0x11CC6E)
    COUNT(2);
    movem_pop(kSaved);
    RTS();
  END
}
REGISTER_ROUTINE(unpack_init_data, 0x11CBDE, 0x11CBE6, 0x11CC26, 0x11CC40, 0x11CC4E, 0x11CC54, 0x11CC5E,
                 0x11CC6E);

// A0 read pointer, D6.w bytes -> D5 big-endian.
ROUTINE(read_be_bytes, 0x11CC74, 0x11CC82) {
  BEGIN(read_be_bytes)
    COUNT(3);  // MOVEQ #0,D5; BRA to the DBRA; DBRA
    cpu.d[5] = 0;
    set_low16(cpu.d[6], cpu.d[6] - 1);
    if ((cpu.d[6] & 0xFFFF) != 0xFFFF) BACK_EDGE(0x11CC78);
    COUNT(1);
    RTS();
  LABEL(0x11CC78)
    COUNT(3);
    cpu.d[5] = cpu.d[5] << 8 | next_byte();
    set_low16(cpu.d[6], cpu.d[6] - 1);
    if ((cpu.d[6] & 0xFFFF) != 0xFFFF) BACK_EDGE(0x11CC78);
    COUNT(1);
    RTS();
  END
}
REGISTER_ROUTINE(read_be_bytes, 0x11CC78);

// A2 start, D1 count: leading bytes up to a long boundary, longs, trailing bytes.
ROUTINE(zero_fill, 0x11CC82, 0x11CCB6) {
  BEGIN(zero_fill)
    COUNT(2);
    if (cpu.d[1] == 0) RTS();
  LABEL(0x11CC86)
    COUNT(3);
    if (cpu.a[2] & 3) {
      COUNT(3);
      write8(cpu.a[2]++, 0);
      cpu.d[1] -= 1;
      if (cpu.d[1] == 0) RTS();
      BACK_EDGE(0x11CC86);
    }
    COUNT(3);
    cpu.d[0] = cpu.d[1] >> 2;
  LABEL(0x11CC9C)
    COUNT(2);
    if (cpu.d[0] != 0) {
      COUNT(2);
      write32(cpu.a[2], 0);
      cpu.a[2] += 4;
      cpu.d[0] -= 1;
      BACK_EDGE(0x11CC9C);
    }
    COUNT(2);
    cpu.d[1] &= 3;
  LABEL(0x11CCAE)
    COUNT(2);
    if (cpu.d[1] != 0) {
      COUNT(2);
      write8(cpu.a[2]++, 0);
      cpu.d[1] -= 1;
      BACK_EDGE(0x11CCAE);
    }
    COUNT(1);
    RTS();
  END
}
REGISTER_ROUTINE(zero_fill, 0x11CC86, 0x11CC9C, 0x11CCAE);
