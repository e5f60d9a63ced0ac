// The environment lookups and the two copy routines of the parameter-block writer.
#include "game/common/steps.h"
#include "game/game_routines.h"

// copy_arg_with_space(destination, source): the string with a space for its NUL.
ROUTINE(copy_arg_with_space, 0x11E2DA, 0x11E2F8) {
  BEGIN(copy_arg_with_space)
    COUNT(3);
    movem_push(kA3A4);
    cpu.a[3] = movem_arg(0, kA3A4);
    cpu.a[4] = movem_arg(1, kA3A4);
  LABEL(0x11E2E6)
    COUNT(2);
    {
      const uint32_t c = read8(cpu.a[4]++);
      write8(cpu.a[3]++, c);
      if (c != 0) BACK_EDGE(0x11E2E6);
    }
    COUNT(4);
    write8(cpu.a[3] - 1, 32);
    set_d0(cpu.a[3]);
    movem_pop(kA3A4);
    RTS();
  END
}
REGISTER_ROUTINE(copy_arg_with_space, 0x11E2E6);

// copy_bytes(destination, source, count): the count's low word, signed.
ROUTINE(copy_bytes, 0x11E2F8, 0x11E318) {
  BEGIN(copy_bytes)
    COUNT(5);
    movem_push(kD7A3A4);
    cpu.a[3] = movem_arg(0, kD7A3A4);
    cpu.a[4] = movem_arg(1, kD7A3A4);
    cpu.d[7] = movem_arg(2, kD7A3A4);
  LABEL(0x11E30A)
    COUNT(3);
    // SUBQ.W #1 then BGE: a signed test that an overflow (from 0x8000) also ends.
    flags_sub<2>(cpu.d[7], 1);
    set_low16(cpu.d[7], cpu.d[7] - 1);
    if (cpu.n == cpu.v) {
      COUNT(1);
      write8(cpu.a[3]++, read8(cpu.a[4]++));
      BACK_EDGE(0x11E30A);
    }
    COUNT(3);
    set_d0(cpu.a[3]);
    movem_pop(kD7A3A4);
    RTS();
  END
}
REGISTER_ROUTINE(copy_bytes, 0x11E30A);

// match_env_entry(name, entry): the value after '=' when entry is name=..., else 0.
ROUTINE(match_env_entry, 0x11E708, 0x11E742) {
  BEGIN(match_env_entry)
    COUNT(3);
    movem_push(kA3A4);
    cpu.a[3] = movem_arg(0, kA3A4);
    cpu.a[4] = movem_arg(1, kA3A4);
  LABEL(0x11E716)
    {
      COUNT(3);
      const uint32_t n = read8(cpu.a[3]), e = read8(cpu.a[4]);
      if (n == e) {
        COUNT(2);
        if (e == '=') {
          set_d0(cpu.a[4] + 1);
          movem_pop(kA3A4);
          RTS();
        }
        if (e == 0) {
          set_d0(0);
          movem_pop(kA3A4);
          RTS();
        }
        cpu.a[3] += 1;
        cpu.a[4] += 1;
        BACK_EDGE(0x11E716);
      }
      COUNT(4);
      set_d0(n == 0 && e == '=' ? cpu.a[4] + 1 : 0);
      movem_pop(kA3A4);
      RTS();
    }
  END
}
REGISTER_ROUTINE(match_env_entry, 0x11E716);

// lib_getenv(name): the value in the first matching entry of environment_list, or 0.
ROUTINE(lib_getenv, 0x11E742, 0x11E776) {
  BEGIN(lib_getenv)
    COUNT(3);
    push_long(cpu.a[3]);
    cpu.a[3] = environment_list.get();
    if (cpu.a[3] == 0) GOTO(0x11E76E);
  LABEL(0x11E750)
    COUNT(2);
    if (read32(cpu.a[3]) == 0) GOTO(0x11E76E);
    COUNT(3);
    push_long(read32(cpu.a[3]));
    push_long(stack_arg(0, 8));  // the name, past A3 and the entry just pushed
    CALL(match_env_entry, 0x11E75A)
    COUNT(3);
    cpu.a[7] += 8;
    if (cpu.d[0] != 0) {
      COUNT(2);
      cpu.a[3] = pop_long();
      RTS();
    }
    cpu.a[3] += 4;
    BACK_EDGE(0x11E750);
  LABEL(0x11E76E)
    COUNT(3);
    set_d0(0);
    cpu.a[3] = pop_long();
    RTS();
  END
}
REGISTER_ROUTINE(lib_getenv, 0x11E750, 0x11E75A, 0x11E76E);
