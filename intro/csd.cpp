// The intro's CSD lookup: the device description file read line by line for the wanted record
// type and occurrence, the record's device name cut out of its line, and a heap copy of it.
#include "intro/intro_steps.h"

namespace {
constexpr uint16_t kFindSaved = regs_d(0, 1) | regs_d(4, 7) | regs_a(0, 0);  // D0/D1 not restored
constexpr uint16_t kFindRestored = regs_d(4, 7) | regs_a(0, 0);
constexpr uint16_t kFieldSaved = regs_d(0, 0) | regs_a(2, 3);
constexpr uint16_t kStrdupSaved = regs_d(0, 1) | regs_a(2, 3);
constexpr uint32_t kReadMode = 1;
constexpr uint32_t kLineBytes = 256;
constexpr uint32_t kColon = ':';

// The first address past the line buffer: the field scans stop there.
uint32_t line_end() { return bumper_csd_line.address() + kLineBytes; }
}  // namespace

// bumper_strdup(text): A2 the text, A3 the copy.
ROUTINE(bumper_strdup, 0xE149A, 0xE14CE) {
  BEGIN(bumper_strdup)
    COUNT(4);
    movem_push(kStrdupSaved);
    cpu.a[2] = cpu.d[0];
    CALL_ADDR(bumper_strlen_start, 0xE14A6)
    COUNT(3);
    cpu.d[0] += 1;
    CALL_ADDR(bumper_malloc_start, 0xE14B4)
    COUNT(2);
    cpu.a[3] = cpu.d[0];
    if (cpu.d[0] == 0) {
      COUNT(1);
      set_result(0xFFFFFFFFu);
      goto out;
    }
    COUNT(3);
    cpu.d[0] = cpu.a[3];
    cpu.d[1] = cpu.a[2];
    CALL_ADDR(bumper_strcopy_start, 0xE14C4)
    COUNT(1);
    set_result(cpu.a[3]);
  out:
    // D0's slot is dropped; D1, A2 and A3 come back.
    COUNT(3);
    cpu.a[7] += 4;
    movem_pop(kStrdupSaved & ~regs_d(0, 0));
    RTS();
  END
}
REGISTER_ROUTINE(bumper_strdup, 0xE14A6, 0xE14B4, 0xE14C4);

// bumper_csd_find_device(type, occurrence): D4 the type, D5 the occurrence, D6 the number of
// the next matching record, D7 the CSD path.
ROUTINE(bumper_csd_find_device, 0xE14CE, 0xE15B6) {
  BEGIN(bumper_csd_find_device)
    COUNT(6);
    movem_push(kFindSaved);
    cpu.d[4] = cpu.d[0];
    cpu.d[5] = cpu.d[1];
    cpu.d[0] = bumper_csd_path.get();
    cpu.d[1] = kReadMode;
    CALL_ADDR(bumper_os9_open_start, 0xE14E4)
    COUNT(3);
    cpu.d[7] = cpu.d[0];
    if (cpu.d[7] == 0xFFFFFFFFu) {
      COUNT(1);
      set_result(0);
      goto out;
    }
    COUNT(2);
    cpu.d[6] = 1;
    goto read;
  LABEL(0xE14F2)
    // A line was read: its leading number is its type.
    COUNT(2);
    cpu.d[0] = bumper_csd_line.address();
    CALL_ADDR(bumper_atoi_start, 0xE14FC)
    COUNT(2);
    if (cpu.d[0] != cpu.d[4]) goto read;
    COUNT(3);
    {
      const bool wanted = cpu.d[6] == cpu.d[5];
      cpu.d[6] += 1;
      if (!wanted) goto read;
    }
    COUNT(2);
    cpu.d[0] = cpu.d[7];
    CALL_ADDR(bumper_os9_close_start, 0xE1512)
    COUNT(2);
    cpu.d[0] = bumper_csd_line.address();
    CALL(bumper_csd_next_field, 0xE151C)
    // A record whose fields run past the buffer has no name to copy.
    COUNT(2);
    if (cpu.d[0] == 0) goto out;
    COUNT(1);
    CALL(bumper_strdup, 0xE1526)
    COUNT(1);
    goto out;
  read:
    COUNT(4);
    push_long(kLineBytes);
    cpu.d[0] = cpu.d[7];
    cpu.d[1] = bumper_csd_line.address();
    CALL_ADDR(bumper_os9_readln_start, 0xE153C)
    COUNT(3);
    cpu.a[7] += 4;
    flags_logic<4>(cpu.d[0]);
    if (int32_t(cpu.d[0]) > 0) BACK_EDGE(0xE14F2);
    // End of the file or an error: no such record.
    COUNT(2);
    cpu.d[0] = cpu.d[7];
    CALL_ADDR(bumper_os9_close_start, 0xE154A)
    COUNT(1);
    set_result(0);
  out:
    COUNT(3);
    cpu.a[7] += 8;
    movem_pop(kFindRestored);
    RTS();
  END
}
REGISTER_ROUTINE(bumper_csd_find_device, 0xE14E4, 0xE14F2, 0xE14FC, 0xE1512, 0xE151C, 0xE1526, 0xE153C, 0xE154A);

// bumper_csd_next_field(line): A2 the scan, A3 the field's start. Neither scan goes past the
// line buffer: a line without the two colons there gives 0 and is left as it was.
ROUTINE(bumper_csd_next_field, 0xE15B6, 0xE162E) {
  BEGIN(bumper_csd_next_field)
    COUNT(3);
    movem_push(kFieldSaved);
    cpu.a[2] = cpu.d[0];
  LABEL(0xE15BC)
    // Past the first colon.
    COUNT(2);
    if (cpu.a[2] >= line_end()) goto none;
    COUNT(1);
    if (read8(cpu.a[2]++) != kColon) BACK_EDGE(0xE15BC);
    COUNT(1);
    cpu.a[3] = cpu.a[2];
  LABEL(0xE15C8)
    // The field's end: the next colon from its second byte on.
    COUNT(2);
    cpu.a[2] += 1;
    if (cpu.a[2] >= line_end()) goto none;
    COUNT(1);
    if (read8(cpu.a[2]) != kColon) BACK_EDGE(0xE15C8);
    COUNT(2);
    write8(cpu.a[2], 0);
    set_result(cpu.a[3]);
    goto out;
  none:
    COUNT(1);
    set_result(0);
  out:
    COUNT(3);
    cpu.a[7] += 4;
    movem_pop(kFieldSaved & ~regs_d(0, 0));
    RTS();
  END
}
REGISTER_ROUTINE(bumper_csd_next_field, 0xE15BC, 0xE15C8);
