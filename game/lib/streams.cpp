// The buffered-stream layer of the C library: the standard streams at start-up.
#include "game/lib/lib_routines.h"

namespace {
constexpr int32_t kStreamTable = -2684;
constexpr uint32_t kStreamEntrySize = 28;
uint32_t stream_entry(uint32_t n) { return cpu.a[5] + uint32_t(kStreamTable) + kStreamEntrySize * n; }
}  // namespace

// Flags and path words of stdin, stdout and stderr; returns with N, Z, V, C clear.
ROUTINE(init_std_streams, 0x11ECAC, 0x11ECDA) {
  BEGIN(init_std_streams)
    COUNT(9);
    push_long(cpu.a[3]);
    cpu.a[3] = stream_entry(0);
    write16(cpu.a[3] + 12, 0x0041);
    write16(cpu.a[3] + 14, 0);
    write16(cpu.a[3] + 28 + 12, 0x0002);
    write16(cpu.a[3] + 28 + 14, 1);
    write16(cpu.a[3] + 56 + 12, 0x0002);
    write16(cpu.a[3] + 56 + 14, 2);
    cpu.a[3] = pop_long();
    cpu.n = cpu.z = cpu.v = cpu.c = 0;
    RTS();
  END
}
REGISTER_ROUTINE(init_std_streams);

// Closes all 32 entries at exit; results are ignored.
ROUTINE(close_all_streams, 0x11E776, 0x11E79C) {
  BEGIN(close_all_streams)
    COUNT(2);
    push_long(cpu.a[3]);
    cpu.a[3] = stream_entry(0);
  LABEL(0x11E77E)
    COUNT(2);
    push_long(cpu.a[3]);
    CALL(lib_fclose, 0x11E784)
    COUNT(5);
    cpu.a[7] += 4;
    cpu.a[3] += kStreamEntrySize;
    if (cpu.a[3] < cpu.a[5] + uint32_t(kCharClassTable)) BACK_EDGE(0x11E77E);
    COUNT(2);
    cpu.a[3] = pop_long();
    RTS();
  END
}
REGISTER_ROUTINE(close_all_streams, 0x11E77E, 0x11E784);

// lib_fclose(stream): flush when set up for writing, close the path, free a library
// buffer, clear the entry. D7 result, A3 entry.
ROUTINE(lib_fclose, 0x11E79C, 0x11E82C) {
  BEGIN(lib_fclose)
    COUNT(5);
    movem_push(regs_d(7, 7) | regs_a(3, 3));
    cpu.a[3] = read32(cpu.a[7] + 12);
    if (cpu.a[3] == 0) {
      COUNT(3);
      cpu.d[0] = 0xFFFFFFFFu;
      movem_pop(regs_d(7, 7) | regs_a(3, 3));
      RTS();
    }
    COUNT(3);
    cpu.d[7] = 0;
    if (!(read16(cpu.a[3] + 12) & 0x8000)) GOTO(0x11E7DE);
    COUNT(2);
    if (!(read16(cpu.a[3] + 12) & 0x0002)) GOTO(0x11E7CC);
    COUNT(2);
    push_long(cpu.a[3]);
    CALL_ADDR(kLibFflush, 0x11E7C8)
    COUNT(2);
    cpu.a[7] += 4;
    cpu.d[7] = cpu.d[0];
  LABEL(0x11E7CC)
    COUNT(3);
    push_long(sext16(read16(cpu.a[3] + 14)));
    CALL(os9_close, 0x11E7D8)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x11E7F2);
  LABEL(0x11E7DE)
    COUNT(2);
    if (read16(cpu.a[3] + 12) == 0) GOTO(0x11E7F2);
    COUNT(3);
    push_long(sext16(read16(cpu.a[3] + 14)));
    CALL(os9_close, 0x11E7EE)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x11E7F2)
    COUNT(2);
    if (!(read16(cpu.a[3] + 12) & 0x0200)) GOTO(0x11E806);
    COUNT(2);
    push_long(read32(cpu.a[3] + 4));
    CALL(lib_free, 0x11E802)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x11E806)
    // The path word and the in-entry buffer keep their values.
    COUNT(11);
    write32(cpu.a[3] + 0, 0);
    write32(cpu.a[3] + 4, 0);
    write32(cpu.a[3] + 8, 0);
    write16(cpu.a[3] + 12, 0);
    write16(cpu.a[3] + 18, 0);
    write32(cpu.a[3] + 20, 0);
    write32(cpu.a[3] + 24, 0);
    cpu.d[0] = cpu.d[7];
    flags_logic<4>(cpu.d[0]);
    movem_pop(regs_d(7, 7) | regs_a(3, 3));
    RTS();
  END
}
REGISTER_ROUTINE(lib_fclose, 0x11E7C8, 0x11E7CC, 0x11E7D8, 0x11E7DE, 0x11E7EE, 0x11E7F2, 0x11E802, 0x11E806);
