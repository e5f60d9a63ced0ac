// The 68000 interpreter for code outside the translated range.
#pragma once
#include <cstdint>

uint32_t interp_run(uint32_t address);
