// Placeholder until the interpreter lands: any untranslated address is fatal.
#include "runtime/core/interp.h"

#include "runtime/core/log.h"

uint32_t interp_run(uint32_t address) { fatal_error("interpreter: unsupported opcode %04x at %06x", 0u, address); }
