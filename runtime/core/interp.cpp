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
uint32_t instruction_at;

void unsupported(uint32_t op) {
  stopped_here();
  fatal_error("interpreter: unsupported opcode %04x at %06x", op & 0xFFFF, (interp_pc - 2) & kAddressMask);
}

namespace {

void unsupported_handler(uint32_t op) { unsupported(op); }

Handler table[0x10000];
bool supported[0x10000];
// What the run loop must hand a handler. Most instructions neither read nor change the time
// (nothing of theirs calls out or fails), so the loop keeps the counter in a register across
// them; of those, straight ones never branch (no yield test after them), and register-only
// ones (no extension word, no memory, no PC) get the PC kept too.
// Bcc and DBcc go through their branch steps.
enum Kind : uint8_t { kReachesOut, kKeepsTime, kStraight, kRegisterOnly, kBranch };
uint8_t op_kind[0x10000];

bool is_branch(uint32_t op) { return ((op >> 12) == 6 && (op & 0xFF00) != 0x6100) || (op & 0xF0F8) == 0x50C8; }
// JMP, RTS and RTR.
bool changes_flow(uint32_t op) { return (op & 0xFFC0) == 0x4EC0 || op == 0x4E75 || op == 0x4E77; }

// TRAP, JSR and BSR (a system call or a native callee), and the faults.
bool reaches_out(uint32_t op) {
  return op == 0x4E40 || (op & 0xFFC0) == 0x4E80 || (op & 0xFF00) == 0x6100 || (op & 0xF1C0) == 0x4180 ||
         op == 0x4AFC || (op & 0xF0C0) == 0x80C0;
}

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
    case 0x8: return mode <= 1 && opmode != 3 && opmode != 7 && (opmode < 4 || mode == 0);  // OR, SBCD Dy,Dx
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
      op_kind[op] = !h || reaches_out(op) ? kReachesOut
                    : is_branch(op)           ? kBranch
                    : changes_flow(op)        ? kKeepsTime
                    : is_register_only(op)    ? kRegisterOnly
                                              : kStraight;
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
    const uint8_t kind = op_kind[op];
    if (kind == kRegisterOnly) {
      table[op](op);
      pc += 2;
      continue;
    }
    const uint32_t at = pc;
    if (kind == kBranch) {
      const uint64_t step = branch_steps[(op >> 8) & 0x1F](op, at + 2);
      pc = uint32_t(step);
      if ((step >> 32) && pc <= at && counter >= timebase.deadline) {
        timebase.event_flag = 1;
        break;
      }
      continue;  // a branch into translated code ends the run at the top
    }
    interp_pc = at + 2;
    if (kind == kStraight) {
      table[op](op);
      pc = interp_pc;
      continue;
    }
    if (kind == kKeepsTime) [[likely]] {
      table[op](op);
    } else {
      // A callee or a system call sees the time as it stands and may move it on.
      timebase.counter = counter;
      instruction_at = at;
      table[op](op);
      counter = timebase.counter;
    }
    pc = interp_pc;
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
  instruction_at = interp_pc;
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
