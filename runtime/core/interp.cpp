// The interpreter's run loop, its decode table and the operand and flag interfaces.
#include "runtime/core/interp.h"

#include "runtime/cdrtos/syscall.h"
#include "runtime/core/entry_table.h"
#include "runtime/core/interp_internal.h"
#include "runtime/core/log.h"
#include "runtime/core/run_options.h"

uint32_t interp_pc;
uint32_t interp_leave;
uint32_t interp_branch;
uint32_t (*interp_trap0)(uint32_t code, uint32_t pc) = os9_syscall;

namespace interp_detail {

bool only_mode;

void unsupported(uint32_t op) {
  fatal_error("interpreter: unsupported opcode %04x at %06x", op & 0xFFFF, (interp_pc - 2) & kAddressMask);
}

namespace {

void unsupported_handler(uint32_t op) { unsupported(op); }

Handler table[0x10000];
bool supported[0x10000];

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
  for (;;) {
    if constexpr (!Only) {
      if (in_translated_range(interp_pc)) break;
    }
    ++timebase.counter;
    const uint32_t at = interp_pc;
    const uint32_t op = read16(at);
    interp_pc = at + 2;
    table[op](op);
    if (interp_branch | interp_leave) [[unlikely]] {
      if (interp_branch) {
        interp_branch = 0;
        if (interp_pc <= at && timebase.counter >= timebase.deadline) {
          timebase.event_flag = 1;
          break;
        }
      }
      if (interp_leave) break;
    }
  }
  return interp_pc;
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

int interp_decode_ea(int mode, int reg, int size, OperandRef& out) {
  const uint32_t r = uint32_t(reg) & 7;
  const uint32_t len = kSizeLength[size & 3];
  out = OperandRef{OperandRef::Memory, uint8_t(r), 0, 0};
  switch (mode & 7) {
    case 0: out.kind = OperandRef::DataReg; return 1;
    case 1: out.kind = OperandRef::AddrReg; return 1;
    case 2: out.address = cpu.a[r]; return 1;
    case 3:
      out.address = cpu.a[r];
      cpu.a[r] += (len == 1 && r == 7) ? 2 : len;
      return 1;
    case 4:
      cpu.a[r] -= (len == 1 && r == 7) ? 2 : len;
      out.address = cpu.a[r];
      return 1;
    case 5: out.address = cpu.a[r] + sext16(fetch16()); return 1;
    case 6: out.address = index_ea(cpu.a[r]); return 1;
    default: break;
  }
  switch (r) {
    case 0: out.address = sext16(fetch16()); return 1;
    case 1: out.address = fetch32(); return 1;
    case 2: {
      const uint32_t base = interp_pc;
      out.address = base + sext16(fetch16());
      return 1;
    }
    case 3: out.address = index_ea(interp_pc); return 1;
    case 4:
      out.kind = OperandRef::Immediate;
      out.value = len == 4 ? fetch32() : fetch16() & kSizeMask[size & 3];
      return 1;
    default: return 0;
  }
}

uint32_t interp_read_operand(const OperandRef& ref, int size) {
  const uint32_t m = kSizeMask[size & 3];
  switch (ref.kind) {
    case OperandRef::DataReg: return cpu.d[ref.reg] & m;
    case OperandRef::AddrReg: return cpu.a[ref.reg] & m;
    case OperandRef::Immediate: return ref.value & m;
    default: break;
  }
  switch (size) {
    case 0: return read8(ref.address);
    case 1: return read16(ref.address);
    default: return read32(ref.address);
  }
}

void interp_write_operand(const OperandRef& ref, int size, uint32_t value) {
  switch (ref.kind) {
    case OperandRef::DataReg:
      if (size == 0) set_low8(cpu.d[ref.reg], value);
      else if (size == 1) set_low16(cpu.d[ref.reg], value);
      else cpu.d[ref.reg] = value;
      return;
    case OperandRef::AddrReg: cpu.a[ref.reg] = size == 1 ? sext16(value) : value; return;
    case OperandRef::Immediate: return;
    default: break;
  }
  if (size == 0) write8(ref.address, value);
  else if (size == 1) write16(ref.address, value);
  else write32(ref.address, value);
}

uint32_t interp_index_ea(uint32_t base) { return index_ea(base); }

uint32_t interp_add_flags(uint32_t destination, uint32_t source, int size, uint32_t carry_in, bool set_x) {
  switch (size) {
    case 0: return flags_add<1>(destination, source, carry_in, set_x);
    case 1: return flags_add<2>(destination, source, carry_in, set_x);
    default: return flags_add<4>(destination, source, carry_in, set_x);
  }
}

uint32_t interp_sub_flags(uint32_t destination, uint32_t source, int size, uint32_t borrow_in, bool set_x) {
  switch (size) {
    case 0: return flags_sub<1>(destination, source, borrow_in, set_x);
    case 1: return flags_sub<2>(destination, source, borrow_in, set_x);
    default: return flags_sub<4>(destination, source, borrow_in, set_x);
  }
}

int interp_test_condition(int condition) { return test_condition(condition) ? 1 : 0; }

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
