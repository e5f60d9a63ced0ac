// Placeholder until the dispatcher lands.
#include "runtime/cdrtos/syscall.h"

#include "runtime/core/log.h"

uint32_t os9_syscall(uint32_t code, uint32_t pc) { fatal_error("no system-call dispatcher for $%02x at %06x", code, pc); }
