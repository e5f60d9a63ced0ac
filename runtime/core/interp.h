// The 68000 interpreter for code outside the translated range (and for everything in
// interpreter-only mode). One time unit per instruction; it gives control back when it
// reaches translated code, when a taken backward branch finds the deadline passed, or when
// a system call or native callee sends execution elsewhere.
#pragma once
#include <cstdint>

// Runs from address until control must go back; returns the next 68000 address.
uint32_t interp_run(uint32_t address);
// Executes the one instruction at interp_pc.
void interp_step();

// The interpreter's own state, saved and restored by interp_run so that runs can nest.
extern uint32_t interp_pc;
extern uint32_t interp_leave;   // control must go back to interp_run's caller
extern uint32_t interp_branch;  // the instruction took a branch that counts for the yield test

// A decoded operand.
struct OperandRef {
  enum Kind : uint8_t { DataReg, AddrReg, Memory, Immediate } kind;
  uint8_t reg;
  uint32_t address;
  uint32_t value;  // immediate
};

// Size index 0 byte, 1 word, 2 long (3: mask 0, sign 0, length 0).
constexpr uint32_t kSizeMask[4] = {0xFF, 0xFFFF, 0xFFFFFFFF, 0};
constexpr uint32_t kSizeSign[4] = {0x80, 0x8000, 0x80000000, 0};
constexpr uint32_t kSizeLength[4] = {1, 2, 4, 0};

// Decodes mode/register (reading extension words and applying (An)+ / -(An) once);
// returns 0 for mode 7 with register 5 to 7.
int interp_decode_ea(int mode, int reg, int size, OperandRef& out);
uint32_t interp_read_operand(const OperandRef& ref, int size);
void interp_write_operand(const OperandRef& ref, int size, uint32_t value);
// The brief-extension-word address: base + index + 8-bit displacement.
uint32_t interp_index_ea(uint32_t base);
uint32_t interp_add_flags(uint32_t destination, uint32_t source, int size, uint32_t carry_in, bool set_x);
uint32_t interp_sub_flags(uint32_t destination, uint32_t source, int size, uint32_t borrow_in, bool set_x);
int interp_test_condition(int condition);
void interp_jump(uint32_t target);
// JSR/BSR: pushes interp_pc as the return address; returns the callee's result when the
// callee ran natively, else the target.
uint32_t interp_call(uint32_t target);

// TRAP #0 goes to the system-call dispatcher through this pointer (os9_syscall); tools and
// tests put a stand-in there.
extern uint32_t (*interp_trap0)(uint32_t code, uint32_t pc);

// True when the opcode word is one the interpreter performs (tools use it to tell the
// unsupported-opcode report apart before running a word).
bool interp_opcode_supported(uint32_t opcode);
