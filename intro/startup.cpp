// The intro module's process entry: the parameter area turned into argc and argv, the
// standard stream entries, the stack limit and the per-routine stack check, the error line
// writer, the default user-trap entry with its report, and the register string copy.
#include "intro/intro_steps.h"

namespace {
constexpr uint32_t kNameRecord = 0xFC;  // a program-name record of a chained parameter block
constexpr uint32_t kStackOverflowStatus = 257;
constexpr uint16_t kTrapSaved = regs_d(0, 1) | regs_a(0, 3);  // 24 bytes

// A table entry of a chained block: the offset at slot becomes A1 = A5 + offset, and the
// text before that string is ended with a 0.
void relocate_entry(uint32_t slot, uint32_t offset) {
  cpu.a[1] = cpu.a[5] + offset;
  write32(slot, cpu.a[1]);
  write8(cpu.a[1] - 1, 0);
}
// The module's own name, inside its header (A3 = the header): ADDA.L 12(A3),A3.
void own_name() { cpu.a[3] += read32(cpu.a[3] + 0x0C); }
}  // namespace

// bumper_cstart(): D5 parameter bytes, A5 the area; D2 the argument count; A0 the table walk,
// A4 the highest environment entry, then the name scan; A2 the argument table's low end.
ROUTINE(bumper_cstart, 0xE0054, 0xE0156) {
  BEGIN(bumper_cstart)
    COUNT(2);
    if (cpu.d[5] == 0) goto plain;
    COUNT(3);
    if ((cpu.d[5] & 1) || read16(cpu.a[5] + cpu.d[5] - 2) != 0) {
      // A parameter string: its last byte, the carriage return, becomes its end.
      COUNT(2);
      write8(cpu.a[5] + cpu.d[5] - 1, 0);
      goto plain;
    }
    // A chained parameter block, read from its end E = A5 + D5 downwards.
    COUNT(3);
    cpu.a[0] = cpu.a[5] + cpu.d[5] - 4;
    cpu.a[4] = cpu.a[5] + cpu.d[5] - 8;
    cpu.d[0] = 1;
  LABEL(0xE0076)
    // The environment table, then the argument table, each ended by a zero long.
    COUNT(2);
    cpu.a[0] -= 4;
    cpu.d[1] = read32(cpu.a[0]);
    if (cpu.d[1] != 0) {
      COUNT(5);
      relocate_entry(cpu.a[0], cpu.d[1]);
      cpu.d[2] += 1;
      BACK_EDGE(0xE0076);
    }
    COUNT(2);
    cpu.d[0] -= 1;
    if (int32_t(cpu.d[0]) >= 0) {
      COUNT(4);
      bumper_environ.set(cpu.a[0] + 4);
      cpu.d[2] = 0;
      BACK_EDGE(0xE0076);
    }
    COUNT(3);
    cpu.a[2] = cpu.a[0];
    if (cpu.d[2] != 0 || read16(cpu.a[0] - 2) == 0) {
      // The long below the table is the start of the area: an extra first argument.
      COUNT(3);
      write32(cpu.a[0], cpu.a[5]);
      cpu.d[2] += 2;
    } else {
      COUNT(4);
      write8(cpu.a[0] - 1, 0);
      cpu.a[0] += 4;
      cpu.d[2] = 1;
    }
    // The program name: a 0xFC record after the last environment string, or at offset 2 of
    // the area when there is no environment; else the module's own.
    COUNT(2);
    cpu.d[1] = read32(cpu.a[4]);
    if (cpu.d[1] != 0) goto scan_environment;
    COUNT(2);
    if (read8(cpu.a[5] + 2) == kNameRecord) {
      COUNT(3);
      cpu.a[3] = cpu.a[5] + read32(cpu.a[5] + 4);
      goto name_found;
    }
    COUNT(1);
    goto own;
  scan_environment:
    COUNT(1);
    cpu.a[4] = cpu.d[1];
  LABEL(0xE00CA)
    COUNT(2);
    if (read8(cpu.a[4]++) != 0) BACK_EDGE(0xE00CA);
    COUNT(2);
    if (cpu.a[2] <= cpu.a[4]) goto own;
    COUNT(2);
    if (read8(cpu.a[4]) != kNameRecord) goto own;
    COUNT(3);
    cpu.a[3] = cpu.a[5] + read32(cpu.a[4] + 2);
    goto name_found;
  own:
    COUNT(1);
    own_name();
  name_found:
    COUNT(5);
    cpu.a[0] -= 4;
    write32(cpu.a[0], cpu.a[3]);
    push_long(cpu.a[0]);
    write8(cpu.a[0] - 1, 0);
    push_long(cpu.d[2]);
    goto streams;
  plain:
    // argv[0] is the module's name; a zero long below it ends the vector.
    COUNT(6);
    cpu.a[0] = cpu.a[5];
    own_name();
    push_long(0);
    push_long(cpu.a[3]);
    cpu.d[2] = 1;
    CALL(bumper_split_params, 0xE0100)
  streams:
    COUNT(1);
    CALL(bumper_init_stdio, 0xE0104)
    COUNT(1);
    CALL(bumper_stack_limit, 0xE0108)
    COUNT(5);
    cpu.d[0] = pop_long();
    cpu.d[1] = pop_long();
    cpu.a[5] = 0;
    push_long(bumper_environ.get());
    CALL_ADDR(bumper_main_start, 0xE0116)
    // Whatever main returned, the exit status is 0.
    COUNT(3);
    cpu.a[7] += 4;
    set_result(0);
    TAIL_CALL(bumper_exit, 0xE011E);
  END
}
REGISTER_ROUTINE(bumper_cstart, 0xE0076, 0xE00CA, 0xE0100, 0xE0104, 0xE0108, 0xE0116);

// bumper_stack_limit(): records the floor and the start of the stack, then runs on into the
// check with the start-up's own need.
ROUTINE(bumper_stack_limit, 0xE0156, 0xE0170) {
  BEGIN(bumper_stack_limit)
    COUNT(5);
    cpu.a[0] = cpu.a[6] - 31288;
    bumper_stack_floor.set(cpu.a[0]);
    bumper_stack_base.set(cpu.a[7]);
    bumper_stack_low.set(cpu.a[7]);
    cpu.d[0] = uint32_t(-252);
    JUMP_INTO(bumper_stack_check, 0xE0170);
  END
}
REGISTER_ROUTINE(bumper_stack_limit);

// bumper_stack_check(): D0 = minus the bytes needed, then the lowest address asked for.
ROUTINE(bumper_stack_check, 0xE0170, 0xE019C) {
  BEGIN(bumper_stack_check)
    COUNT(3);
    cpu.d[0] += cpu.a[7];
    if (cpu.d[0] >= bumper_stack_low.get()) RTS();
    COUNT(2);
    if (cpu.d[0] >= bumper_stack_floor.get()) {
      COUNT(2);
      bumper_stack_low.set(cpu.d[0]);
      RTS();
    }
    COUNT(2);
    cpu.a[0] = kBumperOverflowText;
    CALL(bumper_write_stderr, 0xE018C)
    COUNT(2);
    cpu.d[0] = kStackOverflowStatus;
    TAIL_CALL(bumper_exit_now, 0xE0196);
  END
}
REGISTER_ROUTINE(bumper_stack_check, 0xE018C);

// bumper_write_stderr(): A0 the line; I$WritLn of at most 100 bytes on path 2, not looked at.
ROUTINE(bumper_write_stderr, 0xE019C, 0xE01BE) {
  BEGIN(bumper_write_stderr)
    COUNT(4);
    push_word(cpu.d[1]);
    cpu.d[1] = 100;
    cpu.d[0] = 2;
    TRAP0(0x8C, 0xE01A6)
    COUNT(2);
    set_low16(cpu.d[1], pop_word());
    flags_logic<2>(cpu.d[1]);
    RTS();
  END
}
REGISTER_ROUTINE(bumper_write_stderr, 0xE01A6);

// bumper_trap_attach(): D0.w the trap number; at 30(A7) the vector offset, at 32(A7) the
// address to go back to, once D0, D1 and A0-A3 are saved.
ROUTINE(bumper_trap_attach, 0xE01BE, 0xE028E) {
  BEGIN(bumper_trap_attach)
    COUNT(4);
    movem_push(kTrapSaved);
    set_low16(cpu.d[0], read16(cpu.a[7] + 30));
    set_low16(cpu.d[0], flags_sub<2>(cpu.d[0], 0x80));
    set_low16(cpu.d[0], op_asr_w(cpu.d[0] & 0xFFFF, 2));
    COUNT(2);
    if ((cpu.d[0] & 0xFFFF) == 15) goto attach;
    // Any other trap: carry set, and the report about the name in A0 as it came.
    COUNT(1);
    CALL(bumper_error_return_stub, 0xE01D6)
    COUNT(1);
    goto report;
  attach:
    // Trap 15: attach the trap-handler module, then run the trap again.
    COUNT(3);
    cpu.a[0] = kBumperTrapHandlerName;
    cpu.d[1] = 0;
    TRAP0(0x21, 0xE01E4)
    COUNT(1);
    if (cpu.c) goto report;
    COUNT(4);
    movem_pop(kTrapSaved);
    cpu.a[7] += 8;
    write32(cpu.a[7], read32(cpu.a[7]) - 4);
    RTS();
  report:
    // The report (its code lies after the module's texts): a fixed line, then the name between two quotes, ended by a carriage return.
    COUNT(3);
    push_long(cpu.a[0]);
    cpu.a[0] = kBumperTrapReportText;
    CALL(bumper_write_stderr, 0xE0252)
    COUNT(3);
    cpu.a[0] = kBumperTrapQuoteText;
    cpu.a[1] = bumper_error_line.address();
    CALL(bumper_strcpy, 0xE025E)
    COUNT(3);
    cpu.a[0] = pop_long();
    cpu.a[1] -= 1;
    CALL(bumper_strcpy, 0xE0266)
    COUNT(3);
    cpu.a[1] -= 1;
    cpu.a[0] = kBumperTrapQuoteText;
    CALL(bumper_strcpy, 0xE0270)
    COUNT(4);
    write8(cpu.a[1] - 1, 13);
    cpu.a[0] = bumper_error_line.address();
    CALL(bumper_write_stderr, 0xE027E)
    COUNT(1);
    TAIL_TRAP0(0x06, 0xE0282);
  END
}
REGISTER_ROUTINE(bumper_trap_attach, 0xE01D6, 0xE01E4, 0xE0252, 0xE025E, 0xE0266, 0xE0270, 0xE027E);

// bumper_strcpy(): A0 source, A1 destination, up to and including the 0; both end past it.
ROUTINE(bumper_strcpy, 0xE028E, 0xE0294) {
  BEGIN(bumper_strcpy)
    COUNT(2);
    {
      const uint32_t c = read8(cpu.a[0]++);
      write8(cpu.a[1]++, c);
      flags_logic<1>(c);
    }
    if (!cpu.z) BACK_EDGE_START();
    COUNT(1);
    RTS();
  END
}
REGISTER_ROUTINE(bumper_strcpy);

// bumper_init_stdio(): the three standard stream entries; all flags clear at the end.
ROUTINE(bumper_init_stdio, 0xE1C70, 0xE1C9E) {
  BEGIN(bumper_init_stdio)
    COUNT(8);
    bumper_stdin_flag.set(0x0041);
    bumper_stdin_path.set(0);
    bumper_stdout_flag.set(0x0002);
    bumper_stdout_path.set(1);
    bumper_stderr_flag.set(0x0002);
    bumper_stderr_path.set(2);
    set_ccr_byte(0);
    RTS();
  END
}
REGISTER_ROUTINE(bumper_init_stdio);

// bumper_split_params(): A0 the string, D5 the bytes left, D2 the pointers pushed, D0 the
// byte read, D1 the opening quote; A5 the return address. The words' pointers go on the
// caller's stack, then argv and argc; returns by a jump to A5.
ROUTINE(bumper_split_params, 0xE25EA, 0xE268A) {
  BEGIN(bumper_split_params)
    COUNT(1);
    cpu.a[5] = pop_long();
  LABEL(0xE25EC)
    // Between words.
    COUNT(3);
    if (cpu.d[5] == 0) goto scan_end;
    cpu.d[5] -= 1;
    cpu.d[0] = read8(cpu.a[0]++);
    COUNT(4);
    if (cpu.d[0] == 0 || cpu.d[0] == ' ' || cpu.d[0] == '\t' || cpu.d[0] == ',') BACK_EDGE(0xE25EC);
    COUNT(1);
    if (cpu.d[0] == '\r') goto scan_end;
    COUNT(3);
    cpu.d[2] += 1;
    if (cpu.d[0] == '"' || cpu.d[0] == '\'') {
      COUNT(2);
      cpu.d[1] = cpu.d[0];
      push_long(cpu.a[0]);
      GOTO(0xE2630);
    }
    COUNT(2);
    push_long(cpu.a[0] - 1);
  LABEL(0xE2610)
    // Inside a plain word: a 0 ends it; a carriage return, blank, tab or comma is made 0.
    COUNT(3);
    if (cpu.d[5] == 0) goto scan_end;
    cpu.d[5] -= 1;
    cpu.d[0] = read8(cpu.a[0]++);
    COUNT(1);
    if (cpu.d[0] == 0) BACK_EDGE(0xE25EC);
    COUNT(4);
    if (cpu.d[0] == '\r' || cpu.d[0] == ' ' || cpu.d[0] == '\t' || cpu.d[0] == ',') {
      COUNT(2);
      write8(cpu.a[0] - 1, 0);
      BACK_EDGE(0xE25EC);
    }
    COUNT(1);
    BACK_EDGE(0xE2610);
  LABEL(0xE2630)
    // Inside a quoted word: only the same quote ends it.
    COUNT(3);
    if (cpu.d[5] == 0) goto scan_end;
    cpu.d[5] -= 1;
    cpu.d[0] = read8(cpu.a[0]++);
    COUNT(1);
    if (cpu.d[0] == cpu.d[1]) {
      COUNT(2);
      write8(cpu.a[0] - 1, 0);
      BACK_EDGE(0xE25EC);
    }
    COUNT(1);
    BACK_EDGE(0xE2630);
  scan_end:
    // argv, argc, then the pointers, pushed last word first, turned into argv order.
    COUNT(5);
    cpu.a[0] = cpu.a[7];
    push_long(cpu.a[0]);
    push_long(cpu.d[2]);
    if (cpu.d[2] <= 1) JUMP(cpu.a[5]);
    COUNT(2);
    cpu.a[1] = cpu.a[0] + 4 * (cpu.d[2] - 1);
  LABEL(0xE266C)
    COUNT(2);
    if (cpu.a[0] < cpu.a[1]) {
      COUNT(6);
      const uint32_t low = read32(cpu.a[0]), high = read32(cpu.a[1]);
      write32(cpu.a[0], high);
      write32(cpu.a[1], low);
      cpu.a[0] += 4;
      cpu.a[1] -= 4;
      BACK_EDGE(0xE266C);
    }
    COUNT(1);
    JUMP(cpu.a[5]);
  END
}
REGISTER_ROUTINE(bumper_split_params, 0xE25EC, 0xE2610, 0xE2630, 0xE266C);
