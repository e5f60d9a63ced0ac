// The one emulated 68000 register set and the expected global data pointer.
#pragma once
#include <cstdint>

struct CpuState {
  uint32_t d[8];
  uint32_t a[8];   // a[7] stack pointer, a[6] frame pointer, a[5] global data pointer
  uint32_t pc;     // the main loop's program counter
  uint8_t x, n, z, v, c;
  uint8_t sys_byte;  // upper byte of the status register
};

extern CpuState cpu;
extern uint32_t expected_a5;

// Condition code byte: X*16 + N*8 + Z*4 + V*2 + C.
inline uint8_t ccr_byte() {
  return uint8_t(cpu.x << 4 | cpu.n << 3 | cpu.z << 2 | cpu.v << 1 | cpu.c);
}
inline void set_ccr_byte(uint32_t v) {
  cpu.x = (v >> 4) & 1; cpu.n = (v >> 3) & 1; cpu.z = (v >> 2) & 1;
  cpu.v = (v >> 1) & 1; cpu.c = v & 1;
}
inline uint16_t sr_word() { return uint16_t(cpu.sys_byte << 8 | ccr_byte()); }
// Only trace, supervisor and interrupt-mask bits are kept in the system byte.
inline void set_sr_word(uint32_t v) {
  cpu.sys_byte = uint8_t((v >> 8) & 0xA7);
  set_ccr_byte(v);
}
