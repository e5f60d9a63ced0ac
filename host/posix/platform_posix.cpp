// The Linux layer runs headless only: the fatal box becomes a line on standard error.
#include <cstdio>

#include "runtime/core/log.h"

void platform_fatal_box(const char* title, const char* text) { std::fprintf(stderr, "%s: %s\n", title, text); }
