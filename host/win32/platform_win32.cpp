#include <windows.h>

#include "runtime/core/log.h"

void platform_fatal_box(const char* title, const char* text) { MessageBoxA(nullptr, text, title, MB_OK | MB_ICONERROR); }
