// The mixer built for a processor with AVX2 (its build options are in runtime/CMakeLists.txt);
// plane_mix.cpp runs it only where the processor has it.
#define MIX_LINE mix_line_wide
#define MIX_VECTOR_BYTES 32
#include "runtime/media/plane_mix_body.h"
