// The interpreter's run loop and its decode table.
#include "runtime/core/interp.h"

#include "runtime/core/entry_table.h"
#include "runtime/core/interp_internal.h"
#include "runtime/core/log.h"
#include "runtime/core/run_options.h"

uint32_t interp_pc;
uint32_t interp_leave;
uint32_t interp_branch;

namespace interp_detail {

bool only_mode;

void unsupported(uint32_t op) {
  fatal_error("interpreter: unsupported opcode %04x at %06x", op & 0xFFFF, (interp_pc - 2) & kAddressMask);
}

namespace {

void unsupported_handler(uint32_t op) { unsupported(op); }

Handler table[0x10000];
bool supported[0x10000];
// Opcodes whose handler touches only the data and address registers and the flags: no
// extension word, no memory, no PC, no time, no way out. The run loop keeps the PC and the
// time counter in its own registers across these.
bool register_only[0x10000];

bool is_register_only(uint32_t op) {
  const uint32_t mode = (op >> 3) & 7, size = (op >> 6) & 3, opmode = (op >> 6) & 7;
  switch (op >> 12) {
    case 0x1: case 0x2: case 0x3: return mode <= 1 && ((op >> 6) & 7) <= 1;  // MOVE/MOVEA Rn,Rn
    case 0x7: return true;                                                   // MOVEQ
    case 0x4:
      switch ((op >> 8) & 0xF) {
        case 0x0: case 0x2: case 0x4: case 0x6: case 0xA: return size != 3 && mode == 0;  // NEGX CLR NEG NOT TST
        case 0x8: return size != 0 && mode == 0;                                         // SWAP EXT
        default: return false;
      }
    case 0x5: return size != 3 && mode <= 1;  // ADDQ/SUBQ to a register (not Scc or DBcc)
    case 0x8: return opmode != 3 && opmode != 7 && (opmode < 4 || mode == 0);  // OR, SBCD Dn (not DIV)
    case 0xC:  // AND, MULU/MULS, ABCD Dy,Dx and EXG (not ABCD -(Ay),-(Ax))
      return mode <= 1 && !(opmode == 4 && mode == 1);
    case 0x9: case 0xB: case 0xD:
      // <ea>,Dn and the address forms; of the Dn,<ea> forms only those on a data register
      // (ADDX, SUBX, EOR Dy,Dx; not the -(An) or CMPM forms).
      return mode <= 1 && (opmode < 4 || opmode == 7 || mode == 0);
    case 0xE: return size != 3;  // shifts and rotates of a data register
    default: return false;
  }
}

// Built once, on the first run: the handler of every opcode word.
struct TableInit {
  TableInit() {
    for (uint32_t op = 0; op < 0x10000; ++op) {
      Handler h = nullptr;
      switch (op >> 12) {
        case 0x0: h = decode_group0(op); break;
        case 0x1: case 0x2: case 0x3: case 0x7: h = decode_move(op); break;
        case 0x4: h = decode_group4(op); break;
        case 0x5: case 0x6: h = decode_group5_6(op); break;
        case 0x8: case 0x9: case 0xB: case 0xC: case 0xD: h = decode_arith(op); break;
        case 0xE: h = decode_shift(op); break;
        default: break;  // line A and line F
      }
      supported[op] = h != nullptr;
      table[op] = h ? h : unsupported_handler;
      register_only[op] = h && is_register_only(op);
    }
  }
};

const TableInit& table_init() {
  static const TableInit init;
  return init;
}

// The yield test after a taken branch: a branch to the instruction itself or back, with the
// deadline reached.
template <bool Only>
inline uint32_t run_loop(uint32_t) {
  uint32_t pc = interp_pc;
  int64_t counter = timebase.counter;
  for (;;) {
    if constexpr (!Only) {
      if (in_translated_range(pc)) break;
    }
    ++counter;
    const uint32_t op = read16(pc);
    if (register_only[op]) {
      table[op](op);
      pc += 2;
      continue;
    }
    // Everything else sees the PC and the time as they stand.
    const uint32_t at = pc;
    interp_pc = at + 2;
    timebase.counter = counter;
    table[op](op);
    pc = interp_pc;
    counter = timebase.counter;
    if (interp_branch | interp_leave) [[unlikely]] {
      if (interp_branch) {
        interp_branch = 0;
        if (pc <= at && counter >= timebase.deadline) {
          timebase.event_flag = 1;
          break;
        }
      }
      if (interp_leave) break;
    }
  }
  interp_pc = pc;
  timebase.counter = counter;
  return pc;
}

}  // namespace
}  // namespace interp_detail

using namespace interp_detail;

uint32_t interp_run(uint32_t address) {
  table_init();
  const uint32_t saved_pc = interp_pc, saved_leave = interp_leave, saved_branch = interp_branch;
  const bool saved_only = only_mode;
  only_mode = run_options.interpreter_only;
  interp_leave = 0;
  interp_branch = 0;
  interp_pc = address;
  const uint32_t result = only_mode ? run_loop<true>(address) : run_loop<false>(address);
  interp_pc = saved_pc;
  interp_leave = saved_leave;
  interp_branch = saved_branch;
  only_mode = saved_only;
  return result;
}

void interp_step() {
  table_init();
  only_mode = run_options.interpreter_only;
  const uint32_t op = read16(interp_pc);
  interp_pc += 2;
  table[op](op);
}

bool interp_opcode_supported(uint32_t opcode) { return table_init(), supported[opcode & 0xFFFF]; }

void interp_jump(uint32_t target) {
  interp_pc = target;
  if (!only_mode && in_translated_range(target)) interp_leave = 1;
}

uint32_t interp_call(uint32_t target) {
  cpu.a[7] -= 4;
  write32(cpu.a[7], interp_pc);
  if (!only_mode && in_translated_range(target)) {
    const uint32_t ret = interp_pc;
    const uint32_t r = call_m68k(target);
    if (r != ret) {
      interp_pc = r;
      interp_leave = 1;
    }
    return r;
  }
  interp_pc = target;
  return target;
}
