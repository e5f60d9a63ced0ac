// Files, folders, the clock and the fatal box on Windows.
#include <windows.h>

#include "host/platform.h"
#include "runtime/core/log.h"

void platform_fatal_box(const char* title, const char* text) { MessageBoxA(nullptr, text, title, MB_OK | MB_ICONERROR); }

std::string platform_program_file() {
  char buffer[512];
  DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  if (n < 1 || n > 511) return {};
  return std::string(buffer, n);
}

void platform_make_folder(const char* path) { CreateDirectoryA(path, nullptr); }

bool platform_list_bin_files(const char* folder, std::vector<std::string>& names) {
  names.clear();
  std::string pattern = std::string(folder) + "\\*.bin";
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA(pattern.c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    names.emplace_back(data.cFileName);
  } while (FindNextFileA(h, &data));
  FindClose(h);
  return true;
}

int64_t platform_counter() {
  LARGE_INTEGER v;
  QueryPerformanceCounter(&v);
  return v.QuadPart;
}
int64_t platform_counter_frequency() {
  LARGE_INTEGER v;
  QueryPerformanceFrequency(&v);
  return v.QuadPart ? v.QuadPart : 1;
}
void platform_sleep_ms(int ms) {
  if (ms > 0) Sleep(DWORD(ms));
}
void platform_timer_resolution() { timeBeginPeriod(1); }
