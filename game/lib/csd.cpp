// The CSD readers: find a device line by record type or a device's parameter text in the
// CSD file, and the small field routines they use.
#include "game/common/steps.h"
#include "game/game_routines.h"

// csd_skip_field(p): just after the first colon.
ROUTINE(csd_skip_field, 0x11FAA8, 0x11FABA) {
  // Only a colon ends the scan, not a NUL or a line end, so the text must hold one. For "3:/vid"
  // the result points at the slash.
  BEGIN(csd_skip_field)
    COUNT(2);
    push_long(cpu.a[3]);
    cpu.a[3] = stack_arg(0, 4);
  LABEL(0x11FAAE)
    COUNT(3);
    if (read8(cpu.a[3]++) != ':') BACK_EDGE(0x11FAAE);
    COUNT(3);
    set_d0(cpu.a[3]);
    cpu.a[3] = pop_long();
    RTS();
  END
}
REGISTER_ROUTINE(csd_skip_field, 0x11FAAE);

// csd_field_lookup(key, text): the first fields equal without regard to case.
ROUTINE(csd_field_lookup, 0x11FABA, 0x11FB26) {
  // Walks both texts together, one upper-cased character at a time. A colon or a NUL ends a field
  // on either side, so "ab" matches "AB:x".
  BEGIN(csd_field_lookup)
    COUNT(3);
    movem_push(kA3A4);
    cpu.a[3] = movem_arg(0, kA3A4);
    cpu.a[4] = movem_arg(1, kA3A4);
  LABEL(0x11FAC8)
    COUNT(4);
    // The key's end is tested before any comparison, so an empty key goes straight to the final
    // check and matches only an empty field.
    if (read8(cpu.a[3]) == 0 || read8(cpu.a[3]) == ':') GOTO(0x11FB08);
    COUNT(2);
    push_long(sext8(read8(cpu.a[3])));
    CALL(lib_toupper, 0x11FAE6)
    COUNT(4);
    cpu.a[7] += 4;
    push_long(cpu.d[0]);  // keeps the key's upper case across the second call
    push_long(sext8(read8(cpu.a[4])));
    CALL(lib_toupper, 0x11FAF4)
    COUNT(5);
    cpu.a[7] += 4;
    // The second call's argument is dropped first; the key's saved letter is then on top of the
    // stack.
    cpu.d[1] = pop_long();
    // This also catches a text field that ends early: "abc" against "ab:" compares C with the
    // colon and gives 0.
    if (cpu.d[0] != cpu.d[1]) {
      COUNT(3);
      set_d0(0);
      movem_pop(kA3A4);
      RTS();
    }
    cpu.a[3] += 1;
    cpu.a[4] += 1;
    BACK_EDGE(0x11FAC8);
  LABEL(0x11FB08)
    COUNT(5);
    // The key has run out, so the text field must end here too; "ab" against "abc:" finds c and
    // gives 0.
    set_d0(read8(cpu.a[4]) == 0 || read8(cpu.a[4]) == ':' ? 1 : 0);
    movem_pop(kA3A4);
    RTS();
  END
}
REGISTER_ROUTINE(csd_field_lookup, 0x11FAC8, 0x11FAE6, 0x11FAF4, 0x11FB08);

// csd_copy_string(s): a heap copy, or -1 when the heap is exhausted.
ROUTINE(csd_copy_string, 0x11FB26, 0x11FB5C) {
  BEGIN(csd_copy_string)
    COUNT(4);
    movem_push(kA3A4);
    cpu.a[3] = movem_arg(0, kA3A4);
    push_long(cpu.a[3]);
    CALL(lib_strlen, 0x11FB34)
    COUNT(4);
    cpu.a[7] += 4;
    // One byte more than the length, for the NUL that lib_strcpy also writes.
    push_long(cpu.d[0] + 1);
    CALL(lib_malloc, 0x11FB3E)
    COUNT(4);
    cpu.a[7] += 4;
    cpu.a[4] = cpu.d[0];
    if (cpu.d[0] == 0) {
      COUNT(3);
      // -1 keeps an exhausted heap apart from the 0 that csd_find_device and csd_device_param
      // return when nothing matches; both pass this value on unchanged.
      set_d0(0xFFFFFFFFu);
      movem_pop(kA3A4);
      RTS();
    }
    COUNT(3);
    push_long(cpu.a[3]);
    push_long(cpu.a[4]);
    CALL(lib_strcpy, 0x11FB52)
    COUNT(4);
    cpu.a[7] += 8;
    set_d0(cpu.a[4]);
    movem_pop(kA3A4);
    RTS();
  END
}
REGISTER_ROUTINE(csd_copy_string, 0x11FB34, 0x11FB3E, 0x11FB52);

// csd_find_device(type, occurrence): D7 path, D6 count, D5 type, D4 occurrence.
ROUTINE(csd_find_device, 0x11FB5C, 0x11FBD6) {
  // Reads the file line by line into csd_line and compares the number at the start of each line
  // with the type. The result is a heap copy because the next search reuses csd_line.
  BEGIN(csd_find_device)
    COUNT(7);
    movem_push(regs_d(4, 7) | regs_a(3, 3));
    cpu.d[5] = movem_arg(0, regs_d(4, 7) | regs_a(3, 3));
    cpu.d[4] = movem_arg(1, regs_d(4, 7) | regs_a(3, 3));
    push_long(1);
    push_long(csd_file_name.get());
    CALL(os9_open, 0x11FB78)
    COUNT(4);
    cpu.a[7] += 8;
    cpu.d[7] = cpu.d[0];
    if (cpu.d[0] == 0xFFFFFFFFu) {
      // No path was opened, so this exit goes past the close.
      COUNT(1);
      set_d0(0);
      GOTO(0x11FBD0);
    }
    COUNT(1);
    // Occurrences count from 1. The loop is entered at its read, so no line is examined before one
    // has been read.
    cpu.d[6] = 1;
    GOTO(0x11FBB2);
  LABEL(0x11FB86)
    COUNT(2);
    push_long(csd_line.address());
    CALL(lib_atoi, 0x11FB8C)
    COUNT(3);
    cpu.a[7] += 4;
    if (cpu.d[0] != cpu.d[5]) GOTO(0x11FBB2);
    COUNT(3);
    {
      const bool equal = cpu.d[6] == cpu.d[4];
      // The count moves on only for lines of the wanted type. With one type 3 line, a request for
      // occurrence 2 fails at 1, raises D6 to 2 and then runs out of lines.
      cpu.d[6] += 1;
      if (!equal) GOTO(0x11FBB2);
    }
    COUNT(1);
    // The path can be closed already, since the matching line stays in csd_line.
    push_long(cpu.d[7]);
    CALL(os9_close, 0x11FBA0)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(csd_line.address());
    // Puts a 0 over the field's closing colon inside csd_line, which is where the copy below
    // stops.
    CALL(csd_next_field, 0x11FBA6)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(cpu.d[0]);
    CALL(csd_copy_string, 0x11FBAE)
    COUNT(1);
    cpu.a[7] += 4;
    GOTO(0x11FBD0);
  LABEL(0x11FBB2)
    COUNT(4);
    push_args({cpu.d[7], csd_line.address(), 256});
    CALL(os9_readln, 0x11FBBE)
    COUNT(2);
    cpu.a[7] += 12;
    // The result is tested as signed, so both 0 and a negative value end the search.
    if (int32_t(cpu.d[0]) > 0) BACK_EDGE(0x11FB86);
    COUNT(2);
    push_long(cpu.d[7]);
    CALL(os9_close, 0x11FBCC)
    COUNT(2);
    cpu.a[7] += 4;
    set_d0(0);
  // Shared exit: D0 already holds the result and must survive the register restore.
  LABEL(0x11FBD0)
    COUNT(2);
    movem_pop(regs_d(4, 7) | regs_a(3, 3));
    RTS();
  END
}
REGISTER_ROUTINE(csd_find_device, 0x11FB78, 0x11FB86, 0x11FB8C, 0x11FBA0, 0x11FBA6, 0x11FBAE, 0x11FBB2, 0x11FBBE,
                 0x11FBCC, 0x11FBD0);

// csd_device_param(name): D7 path, A3 name, A4 the line after its first field.
ROUTINE(csd_device_param, 0x11FBD6, 0x11FC52) {
  // Compares the name with the second field of each line. For "3:/vid:PL#2:X" and the name "/vid"
  // the result is a heap copy of "PL#2:X".
  BEGIN(csd_device_param)
    COUNT(4);
    movem_push(kD6D7A3A4);
    cpu.a[3] = movem_arg(0, kD6D7A3A4);
    // A null name gives 0 before the file is opened, so there is nothing to close.
    if (cpu.a[3] == 0) {
      COUNT(1);
      set_d0(0);
      GOTO(0x11FC4C);
    }
    COUNT(2);
    push_long(1);
    push_long(csd_file_name.get());
    CALL(os9_open, 0x11FBEE)
    COUNT(4);
    cpu.a[7] += 8;
    cpu.d[7] = cpu.d[0];
    if (cpu.d[0] == 0xFFFFFFFFu) {
      COUNT(1);
      set_d0(0);
      GOTO(0x11FC4C);
    }
    GOTO(0x11FC2E);
  LABEL(0x11FBFA)
    COUNT(2);
    push_long(csd_line.address());
    CALL(csd_skip_field, 0x11FC02)
    COUNT(4);
    cpu.a[7] += 4;
    // A4 keeps the start of the second field across the lookup, because csd_scan_field has to
    // start from there after a match.
    cpu.a[4] = cpu.d[0];
    push_long(cpu.a[4]);
    push_long(cpu.a[3]);
    CALL(csd_field_lookup, 0x11FC0E)
    COUNT(3);
    cpu.a[7] += 8;
    if (cpu.d[0] == 0) GOTO(0x11FC2E);
    COUNT(1);
    push_long(cpu.d[7]);
    CALL(os9_close, 0x11FC1A)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(cpu.a[4]);
    CALL(csd_scan_field, 0x11FC20)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(cpu.d[0]);
    CALL(csd_copy_string, 0x11FC28)
    COUNT(1);
    cpu.a[7] += 4;
    GOTO(0x11FC4C);
  LABEL(0x11FC2E)
    COUNT(4);
    push_args({cpu.d[7], csd_line.address(), 256});
    CALL(os9_readln, 0x11FC3A)
    COUNT(2);
    cpu.a[7] += 12;
    if (int32_t(cpu.d[0]) > 0) BACK_EDGE(0x11FBFA);
    COUNT(2);
    push_long(cpu.d[7]);
    CALL(os9_close, 0x11FC48)
    COUNT(2);
    cpu.a[7] += 4;
    set_d0(0);
  LABEL(0x11FC4C)
    COUNT(2);
    movem_pop(kD6D7A3A4);
    RTS();
  END
}
REGISTER_ROUTINE(csd_device_param, 0x11FBEE, 0x11FBFA, 0x11FC02, 0x11FC0E, 0x11FC1A, 0x11FC20, 0x11FC28, 0x11FC2E,
                 0x11FC3A, 0x11FC48, 0x11FC4C);

// csd_next_field(p): the field after the first colon, its closing colon made 0.
ROUTINE(csd_next_field, 0x11FC52, 0x11FC76) {
  // Changes the caller's text: "3:/vid:PL" becomes "3:/vid" with a NUL after it, and the result
  // points at the slash. Two colons must be present, as nothing else ends the loops.
  BEGIN(csd_next_field)
    COUNT(3);
    movem_push(kA3A4);
    cpu.a[3] = movem_arg(0, kA3A4);
  LABEL(0x11FC5A)
    COUNT(3);
    if (read8(cpu.a[3]++) != ':') BACK_EDGE(0x11FC5A);
    COUNT(2);
    cpu.a[4] = cpu.a[3];  // the field start; its first character is not examined
  LABEL(0x11FC62)
    COUNT(4);
    // The step comes before the test, so a colon right at the field start is taken as content:
    // "::a:" gives ":a".
    cpu.a[4] += 1;
    if (read8(cpu.a[4]) != ':') BACK_EDGE(0x11FC62);
    COUNT(4);
    write8(cpu.a[4], 0);
    set_d0(cpu.a[3]);
    movem_pop(kA3A4);
    RTS();
  END
}
REGISTER_ROUTINE(csd_next_field, 0x11FC5A, 0x11FC62);

// csd_scan_field(p): just after the first colon; the first CR from there made 0.
ROUTINE(csd_scan_field, 0x11FC76, 0x11FC9A) {
  BEGIN(csd_scan_field)
    COUNT(3);
    movem_push(kA3A4);
    cpu.a[3] = movem_arg(0, kA3A4);
  LABEL(0x11FC7E)
    COUNT(3);
    if (read8(cpu.a[3]++) != ':') BACK_EDGE(0x11FC7E);
    COUNT(2);
    cpu.a[4] = cpu.a[3];
  LABEL(0x11FC88)
    COUNT(4);
    // Colons do not stop this scan, so the parameter text keeps its inner ones; the text must hold
    // a CR.
    if (read8(cpu.a[4]) != 13) {
      cpu.a[4] += 1;
      BACK_EDGE(0x11FC88);
    }
    COUNT(4);
    write8(cpu.a[4], 0);
    set_d0(cpu.a[3]);
    movem_pop(kA3A4);
    RTS();
  END
}
REGISTER_ROUTINE(csd_scan_field, 0x11FC7E, 0x11FC88);
