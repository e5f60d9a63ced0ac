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

void interp_jump(uint32_t target);
// JSR/BSR: pushes interp_pc as the return address; returns the callee's result when the
// callee ran natively, else the target.
uint32_t interp_call(uint32_t target);

// True when the opcode word is one the interpreter performs (tools use it to tell the
// unsupported-opcode report apart before running a word).
bool interp_opcode_supported(uint32_t opcode);
