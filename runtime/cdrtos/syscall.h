// The OS-9 system-call dispatcher reached by TRAP #0.
#pragma once
#include <cstdint>

// Performs call `code` trapped just before `pc` (the address after the code word) and
// returns the 68000 address at which to continue: pc itself normally.
uint32_t os9_syscall(uint32_t code, uint32_t pc);

// Forgets which unknown call codes were reported already (start-up).
void reset_unimplemented_reports();
