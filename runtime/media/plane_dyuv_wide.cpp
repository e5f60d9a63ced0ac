// The DYUV conversion built for a processor with AVX2 (its build options are in
// runtime/CMakeLists.txt); plane_decode.cpp runs it only where the mixer's wider build runs.
#define DYUV_LINE dyuv_line_wide
#include "runtime/media/plane_dyuv_body.h"
