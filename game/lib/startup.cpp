// The game module's C start-up: data pointer, globals, argument vector, standard streams,
// stack check, main and exit.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint16_t kSetupSaved = regs_d(0, 7) | regs_a(0, 4);
// Turns the stored offset at slot into a pointer and terminates the string before it.
void offset_to_pointer(uint32_t slot, uint32_t v) {
  const uint32_t p = cpu.a[6] + v;
  write8(p - 1, 0);
  write32(slot, p);
}
}  // namespace

ROUTINE(program_start, 0x10433C, 0x10443C) {
  BEGIN(program_start)
    COUNT(1);
    CALL(setup_data_pointer, 0x104340)
    COUNT(2);
    push_long(stack_limit.get());
    CALL(unpack_init_data, 0x104348)
    COUNT(8);
    stack_limit.set(pop_long());
    module_header.set(cpu.a[3]);
    process_memory_size.set(cpu.d[6]);
    process_memory_size_copy.set(cpu.d[6]);
    inherited_path_count.set(cpu.d[3]);
    if (read8(cpu.a[3] + 0x14) & 0x20) {
      COUNT(3);
      system_state_value.set(cpu.a[4] != 0 ? cpu.a[4] : read32(0));
    }
    // P = A6 (the parameter start), L = D5.
    COUNT(3);
    if (cpu.d[5] == 0) goto plain;
    if ((cpu.d[5] & 1) || read16(cpu.a[6] + cpu.d[5] - 2) != 0) {
      COUNT(2);
      write8(cpu.a[6] + cpu.d[5] - 1, 0);
      goto plain;
    }
    // A parameter block built by exec_module: offsets from its end downwards.
    COUNT(3);
    cpu.a[0] = cpu.a[6] + cpu.d[5] - 4;
    cpu.d[0] = 0;
  LABEL(0x1043A4)
    // Environment offsets.
    COUNT(4);
    cpu.a[0] -= 4;
    cpu.d[1] = read32(cpu.a[0]);
    if (cpu.d[1] != 0) {
      COUNT(4);
      offset_to_pointer(cpu.a[0], cpu.d[1]);
      cpu.d[0] += 1;
      BACK_EDGE(0x1043A4);
    }
    COUNT(2);
    environment_list.set(cpu.a[0] + 4);
    cpu.d[0] = 0;
  LABEL(0x1043AE)
    // Argument offsets, down to the zero that stands for the first argument.
    COUNT(4);
    cpu.a[0] -= 4;
    cpu.d[1] = read32(cpu.a[0]);
    if (cpu.d[1] != 0) {
      COUNT(4);
      offset_to_pointer(cpu.a[0], cpu.d[1]);
      cpu.d[0] += 1;
      BACK_EDGE(0x1043AE);
    }
    COUNT(3);
    if (cpu.d[0] != 0 || read16(cpu.a[0] - 2) == 0) {
      COUNT(4);
      write32(cpu.a[0], cpu.a[6]);
      cpu.d[0] += 2;
      cpu.a[1] = cpu.a[0] - 4;  // the name slot
    } else {
      COUNT(4);
      write8(cpu.a[0] - 1, 0);
      cpu.d[0] = 1;
      cpu.a[1] = cpu.a[0];
    }
    // The name: after the last environment string, or at the front of the block.
    COUNT(3);
    cpu.d[1] = read32(cpu.a[6] + cpu.d[5] - 8);
    if (cpu.d[1] == 0) GOTO(0x1043F8);
    COUNT(1);
    cpu.a[2] = cpu.d[1];
  LABEL(0x1043E6)
    COUNT(2);
    if (read8(cpu.a[2]++) != 0) BACK_EDGE(0x1043E6);
    COUNT(3);
    if (cpu.a[2] < cpu.a[0] && read8(cpu.a[2]) == 0xFC) {
      COUNT(2);
      cpu.a[2] = cpu.a[6] + read32(cpu.a[2] + 2);
      GOTO(0x104406);
    }
    GOTO(0x104400);
  LABEL(0x1043F8)
    COUNT(2);
    if (read8(cpu.a[6] + 2) == 0xFC) {
      COUNT(2);
      cpu.a[2] = cpu.a[6] + read32(cpu.a[6] + 4);
      GOTO(0x104406);
    }
  LABEL(0x104400)
    COUNT(2);
    cpu.a[2] = cpu.a[3] + read32(cpu.a[3] + 0x0C);  // the module's own name
  LABEL(0x104406)
    COUNT(5);
    write32(cpu.a[1], cpu.a[2]);
    write8(cpu.a[1] - 1, 0);
    push_long(cpu.a[1]);
    push_long(cpu.d[0]);
    goto streams;
  plain:
    COUNT(5);
    cpu.a[0] = cpu.a[6];
    cpu.a[3] = cpu.a[3] + read32(cpu.a[3] + 0x0C);
    push_long(0);
    push_long(cpu.a[3]);
    cpu.d[2] = 1;
    CALL(split_params, 0x1043A2)
  streams:
    COUNT(1);
    CALL(init_std_streams, 0x10441E)
    COUNT(1);
    CALL(stack_check_init, 0x104424)
    COUNT(7);
    cpu.d[0] = pop_long();
    cpu.d[1] = pop_long();
    cpu.a[6] = 0;
    push_args({cpu.d[0], cpu.d[1], environment_list.get()});
    CALL_ADDR(game_main_start, 0x104436)
    // Whatever main returned, the exit status is 0.
    COUNT(2);
    push_long(0);
    TAIL_CALL(os9_exit, 0x10443C);
  END
}
REGISTER_ROUTINE(program_start, 0x104340, 0x104348, 0x1043A2, 0x1043A4, 0x1043AE, 0x1043E6, 0x1043F8,
                 0x104400, 0x104406, 0x10441E, 0x104424, 0x104436);

ROUTINE(stack_check_init, 0x10443C, 0x10445C) {
  BEGIN(stack_check_init)
    COUNT(6);
    stack_limit.set(cpu.a[5] + stack_limit.get());
    stack_start_sp.set(cpu.a[7]);
    stack_lowest_sp.set(cpu.a[7]);
    cpu.d[0] = 0xFFFFFF04u;  // -252
    push_long(cpu.d[0]);
    CALL(stack_check, 0x104458)
    COUNT(2);
    cpu.a[7] += 4;
    RTS();
  END
}
REGISTER_ROUTINE(stack_check_init, 0x104458);

ROUTINE(stack_check, 0x10445C, 0x10448A) {
  BEGIN(stack_check)
    COUNT(5);
    push_long(cpu.a[0]);
    cpu.a[0] = cpu.a[7] + read32(cpu.a[7] + 8);
    if (cpu.a[0] >= stack_lowest_sp.get()) {
      COUNT(2);
      cpu.a[0] = pop_long();
      RTS();
    }
    COUNT(2);
    if (cpu.a[0] >= stack_limit.get()) {
      COUNT(3);
      stack_lowest_sp.set(cpu.a[0]);
      cpu.a[0] = pop_long();
      RTS();
    }
    COUNT(2);
    cpu.a[0] = kStackOverflowMessage;
    CALL(write_error_line, 0x104480)
    COUNT(2);
    push_long(0x101);
    TAIL_CALL(os9_exit_now, 0x104486);
  END
}
REGISTER_ROUTINE(stack_check, 0x104480);

// A0 = line: I$WritLn of at most 100 bytes on path 2; the result is ignored.
ROUTINE(write_error_line, 0x10448A, 0x10449A) {
  BEGIN(write_error_line)
    COUNT(4);
    push_word(cpu.d[1]);
    cpu.d[1] = 100;
    cpu.d[0] = 2;
    TRAP0(0x8C, 0x104494)
    COUNT(2);
    set_low16(cpu.d[1], pop_word());
    RTS();
  END
}
REGISTER_ROUTINE(write_error_line, 0x104494);

// A0 source, A1 destination, up to and including the NUL.
ROUTINE(copy_string, 0x10456E, 0x104574) {
  BEGIN(copy_string)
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
REGISTER_ROUTINE(copy_string);

// A5 = parameter start, A6 = storage + 0x8000 -> A5 = global data pointer, A6 = parameters.
ROUTINE(setup_data_pointer, 0x104574, 0x1045AA) {
  BEGIN(setup_data_pointer)
    COUNT(9);
    movem_push(kSetupSaved);
    push_long(cpu.a[5]);  // the parameter start, for A6 at the end
    cpu.d[1] = read32(cpu.a[6] - 0x8000);  // T
    cpu.a[0] = cpu.a[6] - 0x7FF8;
    cpu.a[5] = cpu.a[0] + read32(cpu.a[6] - 0x7FFC);
    cpu.a[1] = cpu.a[5] + 32;
    cpu.d[0] = cpu.d[1] - 32;
    if (int32_t(cpu.d[0]) < 0) GOTO(0x1045A2);
    COUNT(1);  // the DBRA below counts the low word only
    goto dbra;
  LABEL(0x104598)
    COUNT(2);
    write8(cpu.a[1]++, read8(cpu.a[0]++));
  dbra:
    set_low16(cpu.d[0], cpu.d[0] - 1);
    if ((cpu.d[0] & 0xFFFF) != 0xFFFF) BACK_EDGE(0x104598);
  LABEL(0x1045A2)
    COUNT(4);
    stack_limit.set(cpu.d[1]);
    cpu.a[6] = pop_long();
    movem_pop(kSetupSaved);
    RTS();
  END
}
REGISTER_ROUTINE(setup_data_pointer, 0x104598, 0x1045A2);

// A0 = parameter string, D5 = length, D2 = 1: splits it into words on the stack.
ROUTINE(split_params, 0x11F4B4, 0x11F538) {
  BEGIN(split_params)
    COUNT(1);
    cpu.a[6] = pop_long();
  LABEL(0x11F4B6)
    // Between words.
    COUNT(3);
    if (cpu.d[5]-- == 0) GOTO(0x11F510);
    cpu.d[0] = read8(cpu.a[0]++);
    COUNT(4);
    if (cpu.d[0] == 0 || cpu.d[0] == 32 || cpu.d[0] == 9 || cpu.d[0] == 44) BACK_EDGE(0x11F4B6);
    COUNT(1);
    if (cpu.d[0] == 13) GOTO(0x11F510);
    COUNT(3);
    cpu.d[2] += 1;
    if (cpu.d[0] == 34 || cpu.d[0] == 39) {
      COUNT(2);
      cpu.d[1] = cpu.d[0];  // the quote
      push_long(cpu.a[0]);
      GOTO(0x11F4E8);
    }
    COUNT(2);
    push_long(cpu.a[0] - 1);
  LABEL(0x11F508)
    // Inside an unquoted word.
    COUNT(3);
    if (cpu.d[5]-- == 0) GOTO(0x11F510);
    cpu.d[0] = read8(cpu.a[0]++);
    COUNT(1);
    if (cpu.d[0] == 0) BACK_EDGE(0x11F4B6);
    COUNT(4);
    if (cpu.d[0] == 13 || cpu.d[0] == 32 || cpu.d[0] == 9 || cpu.d[0] == 44) {
      COUNT(2);
      write8(cpu.a[0] - 1, 0);
      BACK_EDGE(0x11F4B6);
    }
    COUNT(1);
    BACK_EDGE(0x11F508);
  LABEL(0x11F4E8)
    // Inside a quoted word: only the same quote ends it.
    COUNT(3);
    if (cpu.d[5]-- == 0) GOTO(0x11F510);
    cpu.d[0] = read8(cpu.a[0]++);
    COUNT(1);
    if (cpu.d[0] == cpu.d[1]) {
      COUNT(2);
      write8(cpu.a[0] - 1, 0);
      BACK_EDGE(0x11F4B6);
    }
    COUNT(1);
    BACK_EDGE(0x11F4E8);
  LABEL(0x11F510)
    // argv, argc, then reverse the D2 pointers in place.
    COUNT(6);
    cpu.a[0] = cpu.a[7];
    push_long(cpu.a[0]);
    push_long(cpu.d[2]);
    cpu.a[1] = cpu.a[0] + 4 * (cpu.d[2] - 1);
  LABEL(0x11F528)
    COUNT(2);
    if (cpu.a[0] < cpu.a[1]) {
      COUNT(6);
      const uint32_t lo = read32(cpu.a[0]), hi = read32(cpu.a[1]);
      write32(cpu.a[0], hi);
      write32(cpu.a[1], lo);
      cpu.a[0] += 4;
      cpu.a[1] -= 4;
      BACK_EDGE(0x11F528);
    }
    COUNT(1);
    JUMP(cpu.a[6]);
  END
}
REGISTER_ROUTINE(split_params, 0x11F4B6, 0x11F4E8, 0x11F508, 0x11F510, 0x11F528);
