// Starting a program module with C arguments and environment (exec_module) and loading a
// module along a search path taken from the environment (load_module_on_path).
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint32_t kNotFound = 216;  // E$PNNF, what F$Load reports for a missing module
constexpr uint32_t kPathBufferSize = 256;

// exec_module's frame.
constexpr int32_t kBlock = -4, kWork = -8, kEnvCount = -10, kNamePad = -12, kNameLength = -16, kSize = -20;
constexpr uint16_t kExecSaved = regs_d(4, 7) | regs_a(3, 4);
// load_module_on_path's frame.
constexpr int32_t kLoaded = -4, kNext = -8, kLocalBuffer = -264;
constexpr uint16_t kLoadSaved = regs_d(5, 7) | regs_a(3, 4);

// Pushes the three arguments of copy_bytes(W, the work long, 4): the work long is the
// staging place of every long the block receives.
void push_work_long_copy() {
  push_args({cpu.a[3], cpu.a[6] + uint32_t(kWork), 4});
}

// Bytes before the NUL of a string in emulated memory, counted up to `limit` at most.
uint32_t bounded_length(uint32_t at, uint32_t limit) {
  uint32_t n = 0;
  while (n < limit && read8(at + n) != 0) ++n;
  return n;
}
}  // namespace

// exec_module(proc, name, argv, envp, extra, priority, paths).
//
// The parameter block it writes (the started module's start-up reads it from its end),
// offsets counted from the block's first byte, n arguments after argv[0], m environment
// strings:
//   argv[1..n] each followed by a space, the last space a NUL, then a CR (n = 0: the CR)
//   a 0 byte when the argument and environment texts together are odd
//   envp[0..m-1] each followed by a space, the last space a NUL
//   0xFC, 0x01, the long offset of the name text
//   argv[0] and its NUL, a 0 byte when that is odd, then NUL, CR
//   a zero long (the argv[0] slot)
//   the long offsets of argv[1..n] (the first is 0), then a zero long
//   the long offsets of envp[0..m-1], then a zero long
// Its length is even and it ends in a zero long: that is how the start-up tells it from
// a plain parameter string.
//
// D7 argument count n, D6 argument lengths then the argument text's size, D5 environment
// lengths then the environment text's size, D4 the pad of the two texts; A3 the write
// position, A4 the walk over argv or envp. Once the block is written D5 holds the module a
// retry loaded (0 for none) and D4 whether a load was tried.
ROUTINE(exec_module, 0x11E318, 0x11E5FC) {
  BEGIN(exec_module)
    COUNT(5);
    link(6, -20);
    movem_push(kExecSaved);
    cpu.a[4] = frame_arg(2);
    push_long(read32(cpu.a[4]));
    CALL(lib_strlen, 0x11E33E)
    COUNT(9);
    cpu.a[7] += 4;
    cpu.d[0] += 1;
    local(kNameLength).set(cpu.d[0]);
    local<2>(kNamePad).set(cpu.d[0] & 1);
    cpu.d[6] = 0;
    cpu.d[7] = 0;
    cpu.a[4] += 4;
  LABEL(0x11E358)
    COUNT(2);
    if (read32(cpu.a[4]) == 0) GOTO(0x11E36A);
    COUNT(2);
    push_long(read32(cpu.a[4]));
    CALL(lib_strlen, 0x11E35E)
    COUNT(5);
    cpu.a[7] += 4;
    cpu.d[6] += cpu.d[0];
    cpu.d[7] += 1;
    cpu.a[4] += 4;
    BACK_EDGE(0x11E358);
  LABEL(0x11E36A)
    COUNT(3);
    cpu.a[4] = frame_arg(3);
    cpu.d[5] = 0;
    local<2>(kEnvCount).set(0);
  LABEL(0x11E372)
    COUNT(2);
    if (read32(cpu.a[4]) == 0) GOTO(0x11E38A);
    COUNT(2);
    push_long(read32(cpu.a[4]));
    CALL(lib_strlen, 0x11E378)
    COUNT(5);
    cpu.a[7] += 4;
    cpu.d[5] += cpu.d[0];
    local<2>(kEnvCount).set(local<2>(kEnvCount).get() + 1);
    cpu.a[4] += 4;
    BACK_EDGE(0x11E372);
  LABEL(0x11E38A)
    // The two texts, their pad and the whole block's size.
    COUNT(19);
    cpu.d[6] += cpu.d[7] + 1;
    cpu.d[5] += sext16(local<2>(kEnvCount).get());
    cpu.d[4] = (cpu.d[6] + cpu.d[5]) & 1;
    cpu.d[0] = cpu.d[6] + cpu.d[4] + cpu.d[5] + 6 + local(kNameLength).get() + sext16(local<2>(kNamePad).get()) + 2 + 4 +
               4 * (cpu.d[7] + 1) + 4 * (sext16(local<2>(kEnvCount).get()) + 1);
    local(kSize).set(cpu.d[0]);
    push_long(exec_block_granted_size.address());
    push_long(cpu.d[0]);
    CALL(os9_sysmem_request, 0x11E3E6)
    COUNT(4);
    cpu.a[7] += 8;
    local(kBlock).set(cpu.d[0]);
    if (cpu.d[0] == 0xFFFFFFFFu) GOTO(0x11E5F0);
    // The argument text.
    COUNT(3);
    cpu.a[3] = cpu.d[0];
    cpu.a[4] = frame_arg(2) + 4;
  LABEL(0x11E404)
    COUNT(2);
    if (read32(cpu.a[4]) == 0) GOTO(0x11E418);
    COUNT(3);
    push_long(read32(cpu.a[4]));
    push_long(cpu.a[3]);
    CALL(copy_arg_with_space, 0x11E40C)
    COUNT(4);
    cpu.a[7] += 8;
    cpu.a[3] = cpu.d[0];
    cpu.a[4] += 4;
    BACK_EDGE(0x11E404);
  LABEL(0x11E418)
    COUNT(2);
    if (cpu.d[7] != 0) {
      COUNT(1);
      write8(cpu.a[3] - 1, 0);
    }
    COUNT(2);
    write8(cpu.a[3]++, 13);
    if (cpu.d[4] != 0) {
      COUNT(1);
      write8(cpu.a[3]++, 0);
    }
    // The environment text.
    COUNT(1);
    cpu.a[4] = frame_arg(3);
  LABEL(0x11E432)
    COUNT(2);
    if (read32(cpu.a[4]) == 0) GOTO(0x11E446);
    COUNT(3);
    push_long(read32(cpu.a[4]));
    push_long(cpu.a[3]);
    CALL(copy_arg_with_space, 0x11E43A)
    COUNT(4);
    cpu.a[7] += 8;
    cpu.a[3] = cpu.d[0];
    cpu.a[4] += 4;
    BACK_EDGE(0x11E432);
  LABEL(0x11E446)
    COUNT(2);
    if (local<2>(kEnvCount).get() != 0) {
      COUNT(1);
      write8(cpu.a[3] - 1, 0);
    }
    // The marker and its filler: the two-byte string FC 01 copied, the space after it
    // then taken back (the name offset goes there).
    COUNT(4);
    local(kWork).set(0xFC010000u);
    push_long(cpu.a[6] + uint32_t(kWork));
    push_long(cpu.a[3]);
    CALL(copy_arg_with_space, 0x11E464)
    COUNT(6);
    cpu.a[7] += 8;
    cpu.a[3] = cpu.d[0] - 1;
    local(kWork).set(cpu.d[6] + cpu.d[4] + cpu.d[5] + 6);
    push_work_long_copy();
    CALL(copy_bytes, 0x11E486)
    // The name text.
    COUNT(5);
    cpu.a[7] += 12;
    cpu.a[3] = cpu.d[0];
    push_long(read32(frame_arg(2)));
    push_long(cpu.a[3]);
    CALL(copy_arg_with_space, 0x11E494)
    COUNT(4);
    cpu.a[7] += 8;
    cpu.a[3] = cpu.d[0];
    write8(cpu.a[3] - 1, 0);
    if (local<2>(kNamePad).get() != 0) {
      COUNT(1);
      write8(cpu.a[3]++, 0);
    }
    COUNT(5);
    write8(cpu.a[3]++, 0);
    write8(cpu.a[3]++, 13);
    local(kWork).set(0);  // the argv[0] slot
    push_work_long_copy();
    CALL(copy_bytes, 0x11E4C0)
    // The argument offsets, counted from the block's start.
    COUNT(4);
    cpu.a[7] += 12;
    cpu.a[3] = cpu.d[0];
    local(kWork).set(0);
    cpu.a[4] = frame_arg(2) + 4;
  LABEL(0x11E4CE)
    COUNT(2);
    if (read32(cpu.a[4]) == 0) GOTO(0x11E4F6);
    COUNT(2);
    push_work_long_copy();
    CALL(copy_bytes, 0x11E4DC)
    COUNT(4);
    cpu.a[7] += 12;
    cpu.a[3] = cpu.d[0];
    push_long(read32(cpu.a[4]));
    CALL(lib_strlen, 0x11E4E4)
    COUNT(5);
    cpu.a[7] += 4;
    local(kWork).set(local(kWork).get() + cpu.d[0] + 1);
    cpu.a[4] += 4;
    BACK_EDGE(0x11E4CE);
  LABEL(0x11E4F6)
    COUNT(3);
    local(kWork).set(0);
    push_work_long_copy();
    CALL(copy_bytes, 0x11E50A)
    // The environment offsets: the first string begins after the argument text and its pad.
    COUNT(5);
    cpu.a[7] += 12;
    cpu.a[3] = cpu.d[0];
    local(kWork).set(cpu.d[6] + cpu.d[4]);
    cpu.a[4] = frame_arg(3);
  LABEL(0x11E520)
    COUNT(2);
    if (read32(cpu.a[4]) == 0) GOTO(0x11E548);
    COUNT(2);
    push_work_long_copy();
    CALL(copy_bytes, 0x11E52E)
    COUNT(4);
    cpu.a[7] += 12;
    cpu.a[3] = cpu.d[0];
    push_long(read32(cpu.a[4]));
    CALL(lib_strlen, 0x11E536)
    COUNT(5);
    cpu.a[7] += 4;
    local(kWork).set(local(kWork).get() + cpu.d[0] + 1);
    cpu.a[4] += 4;
    BACK_EDGE(0x11E520);
  LABEL(0x11E548)
    COUNT(3);
    local(kWork).set(0);
    push_work_long_copy();
    CALL(copy_bytes, 0x11E55C)
    COUNT(3);
    cpu.a[7] += 12;
    cpu.d[5] = 0;
    cpu.d[4] = 0;
  LABEL(0x11E568)
    // proc(name, size, block, 0, 0, extra, priority, paths) through the code pointer.
    COUNT(11);
    push_args({frame_arg(1), local(kSize).get(), local(kBlock).get(), 0, 0, frame_arg(4),
               sext16(frame_arg(5)), sext16(frame_arg(6))});
    cpu.a[0] = frame_arg(0);
    CALL_PTR(cpu.a[0], 0x11E594)
    COUNT(4);
    cpu.a[7] += 32;
    local(kWork).set(cpu.d[0]);
    if (cpu.d[0] != 0xFFFFFFFFu) GOTO(0x11E5CA);
    COUNT(2);
    if (lib_errno.get() != kNotFound) GOTO(0x11E5CA);
    COUNT(2);
    if (cpu.d[4] != 0) GOTO(0x11E5CA);
    // Not found: load it from the search path, then start it once more.
    COUNT(5);
    cpu.d[4] = 1;
    push_args({frame_arg(1), 0, 0});
    CALL(load_module_on_path, 0x11E5C2)
    COUNT(4);
    cpu.a[7] += 12;
    cpu.d[5] = cpu.d[0];
    if (cpu.d[5] != 0xFFFFFFFFu) BACK_EDGE(0x11E568);
    COUNT(1);
    cpu.d[5] = 0;
  LABEL(0x11E5CA)
    COUNT(1);
    if (cpu.d[5] != 0) {
      COUNT(2);
      push_long(cpu.d[5]);
      CALL(os9_detach_module, 0x11E5DE)
      COUNT(1);
      cpu.a[7] += 4;
    }
    COUNT(3);
    push_long(local(kBlock).get());
    push_long(exec_block_granted_size.get());
    CALL(os9_sysmem_return, 0x11E5EC)
    COUNT(2);
    cpu.a[7] += 8;
    cpu.d[0] = local(kWork).get();
  LABEL(0x11E5F0)
    // D0 is the result here: the start procedure's, or -1 from the block request.
    COUNT(4);
    set_d0(cpu.d[0]);
    movem_pop(kExecSaved);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(exec_module, 0x11E33E, 0x11E358, 0x11E35E, 0x11E36A, 0x11E372, 0x11E378, 0x11E38A,
                 0x11E3E6, 0x11E404, 0x11E40C, 0x11E418, 0x11E432, 0x11E43A, 0x11E446, 0x11E464,
                 0x11E486, 0x11E494, 0x11E4C0, 0x11E4CE, 0x11E4DC, 0x11E4E4, 0x11E4F6, 0x11E50A,
                 0x11E520, 0x11E52E, 0x11E536, 0x11E548, 0x11E55C, 0x11E568, 0x11E594, 0x11E5C2,
                 0x11E5CA, 0x11E5DE, 0x11E5EC, 0x11E5F0);

// load_module_on_path(name, type, buffer or 0).
// A3 name, D7 type (its low word sign-extended), A4 the path buffer, D6 the current path
// element, D5 its length.
//
// Every candidate path goes into the 256-byte buffer; one that would not fit there (with
// its '/', the name and the NUL) is passed over like a directory that lacks the module,
// and a name too long for the buffer is cut to fit when it is copied back: nothing writes
// past the buffer into the frame that holds it.
ROUTINE(load_module_on_path, 0x11E5FC, 0x11E708) {
  BEGIN(load_module_on_path)
    COUNT(8);
    link(6, -264);
    movem_push(kLoadSaved);
    cpu.a[3] = frame_arg(0);
    cpu.d[7] = sext16(frame_arg(1));
    cpu.a[4] = frame_arg(2);
    if (cpu.a[4] == 0) {
      COUNT(1);
      cpu.a[4] = cpu.a[6] + uint32_t(kLocalBuffer);
    }
    COUNT(3);
    push_long(cpu.d[7]);
    push_long(cpu.a[3]);
    CALL(os9_load_2, 0x11E622)
    COUNT(4);
    cpu.a[7] += 8;
    local(kLoaded).set(cpu.d[0]);
    if (cpu.d[0] != 0xFFFFFFFFu) GOTO(0x11E6EC);
    COUNT(2);
    if (lib_errno.get() != kNotFound) GOTO(0x11E6DC);
    COUNT(2);
    if (read8(cpu.a[3]) == '/') GOTO(0x11E6DC);
    COUNT(2);
    push_long(path_variable_name.address());
    CALL(lib_getenv, 0x11E650)
    COUNT(3);
    cpu.a[7] += 4;
    cpu.d[6] = cpu.d[0];
    if (cpu.d[6] == 0) GOTO(0x11E6DC);
  LABEL(0x11E65A)
    COUNT(3);
    push_long(':');
    push_long(cpu.d[6]);
    CALL(lib_strchr, 0x11E664)
    COUNT(3);
    cpu.a[7] += 8;
    if (cpu.d[0] != 0) {
      COUNT(3);
      cpu.d[5] = cpu.d[0] - cpu.d[6];
      local(kNext).set(cpu.d[0] + 1);
      GOTO(0x11E682);
    }
    COUNT(2);
    push_long(cpu.d[6]);
    CALL(lib_strlen, 0x11E67E)
    COUNT(3);
    cpu.a[7] += 4;
    cpu.d[5] = cpu.d[0];
    local(kNext).set(0);
  LABEL(0x11E682)
    COUNT(2);
    if (uint64_t(cpu.d[5]) + 2 + bounded_length(cpu.a[3], kPathBufferSize) > kPathBufferSize) GOTO(0x11E6BC);
    COUNT(4);
    push_args({cpu.a[4], cpu.d[6], cpu.d[5]});
    CALL(lib_strncpy, 0x11E68C)
    COUNT(6);
    cpu.a[7] += 12;
    write8(cpu.a[4] + cpu.d[5], '/');
    write8(cpu.a[4] + cpu.d[5] + 1, 0);
    push_long(cpu.a[3]);
    push_long(cpu.a[4]);
    CALL(lib_strcat, 0x11E6A4)
    COUNT(4);
    cpu.a[7] += 8;
    push_long(cpu.d[7]);
    push_long(cpu.a[4]);
    CALL(os9_load_2, 0x11E6AE)
    COUNT(4);
    cpu.a[7] += 8;
    local(kLoaded).set(cpu.d[0]);
    if (cpu.d[0] != 0xFFFFFFFFu) GOTO(0x11E6FE);
    COUNT(2);
    if (lib_errno.get() != kNotFound) GOTO(0x11E6DC);
  LABEL(0x11E6BC)
    COUNT(2);
    if (local(kNext).get() == 0) GOTO(0x11E6DC);
    COUNT(2);
    cpu.d[6] = local(kNext).get();
    BACK_EDGE(0x11E65A);
  LABEL(0x11E6DC)
    // Not found anywhere: an empty path and -1.
    COUNT(3);
    write8(cpu.a[4], 0);
    set_d0(0xFFFFFFFFu);
    GOTO(0x11E700);
  LABEL(0x11E6EC)
    // Found at once: the buffer receives the name as given.
    COUNT(2);
    if (bounded_length(cpu.a[3], kPathBufferSize) >= kPathBufferSize) {
      COUNT(2);
      mem_move(cpu.a[4], cpu.a[3], kPathBufferSize - 1);
      write8(cpu.a[4] + kPathBufferSize - 1, 0);
      GOTO(0x11E6FE);
    }
    COUNT(2);
    push_long(cpu.a[3]);
    push_long(cpu.a[4]);
    CALL(lib_strcpy, 0x11E6F8)
    COUNT(1);
    cpu.a[7] += 8;
  LABEL(0x11E6FE)
    COUNT(1);
    set_d0(local(kLoaded).get());
  LABEL(0x11E700)
    COUNT(3);
    movem_pop(kLoadSaved);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(load_module_on_path, 0x11E622, 0x11E650, 0x11E65A, 0x11E664, 0x11E67E, 0x11E682,
                 0x11E68C, 0x11E6A4, 0x11E6AE, 0x11E6BC, 0x11E6DC, 0x11E6EC, 0x11E6F8, 0x11E6FE,
                 0x11E700);
