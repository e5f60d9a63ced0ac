// Operation routines with tedious flag rules, shared by translated code and the interpreter:
// shifts and rotates by a count, arithmetic shifts left, DIVS.W/DIVU.W, ABCD/SBCD.
// Each writes X, N, Z, V, C of `cpu` exactly as the 68000 does.
#pragma once
#include <cstdint>

// (value, count) -> result. Only the low 8/16/32 bits of value are used; the result holds
// the shifted operand in those bits with higher bits 0. count is 0-63 (register counts are
// reduced modulo 64 by the caller, immediate counts are 1-8).
using ShiftOp = uint32_t (*)(uint32_t value, uint32_t count);

uint32_t op_asl_core(uint32_t value, uint32_t count, int width);

uint32_t op_asr_b(uint32_t value, uint32_t count);
uint32_t op_asr_w(uint32_t value, uint32_t count);
uint32_t op_asr_l(uint32_t value, uint32_t count);
uint32_t op_asl_b(uint32_t value, uint32_t count);
uint32_t op_asl_w(uint32_t value, uint32_t count);
uint32_t op_asl_l(uint32_t value, uint32_t count);
uint32_t op_lsr_b(uint32_t value, uint32_t count);
uint32_t op_lsr_w(uint32_t value, uint32_t count);
uint32_t op_lsr_l(uint32_t value, uint32_t count);
uint32_t op_lsl_b(uint32_t value, uint32_t count);
uint32_t op_lsl_w(uint32_t value, uint32_t count);
uint32_t op_lsl_l(uint32_t value, uint32_t count);
uint32_t op_roxr_b(uint32_t value, uint32_t count);
uint32_t op_roxr_w(uint32_t value, uint32_t count);
uint32_t op_roxr_l(uint32_t value, uint32_t count);
uint32_t op_roxl_b(uint32_t value, uint32_t count);
uint32_t op_roxl_w(uint32_t value, uint32_t count);
uint32_t op_roxl_l(uint32_t value, uint32_t count);
uint32_t op_ror_b(uint32_t value, uint32_t count);
uint32_t op_ror_w(uint32_t value, uint32_t count);
uint32_t op_ror_l(uint32_t value, uint32_t count);
uint32_t op_rol_b(uint32_t value, uint32_t count);
uint32_t op_rol_w(uint32_t value, uint32_t count);
uint32_t op_rol_l(uint32_t value, uint32_t count);

// Indexed by (type * 2 + direction) * 3 + size: type 0 AS, 1 LS, 2 ROX, 3 RO; direction
// 0 right, 1 left; size 0 byte, 1 word, 2 long (the opcode's own field values).
extern const ShiftOp shift_op_table[24];

// Dn := Dn / divisor (low 16 bits of divisor; signed for DIVS). A zero divisor is the fatal
// CPU exception 5 at pc (the address after the division); an overflow keeps the register.
void op_divs_w(int reg, uint32_t divisor, uint32_t pc);
void op_divu_w(int reg, uint32_t divisor, uint32_t pc);

// Decimal add and subtract of two bytes with X as carry/borrow in; Z only ever cleared.
uint32_t op_abcd(uint32_t destination, uint32_t source);
uint32_t op_sbcd(uint32_t destination, uint32_t source);
