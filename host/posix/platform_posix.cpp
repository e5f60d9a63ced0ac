// The Linux layer runs headless: no window, no gamepad, and no fatal box. Files, folders and
// the clock are the system's own.
#include <dirent.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "host/platform.h"
#include "runtime/core/log.h"

// Every text a box would show is on standard error already (the fatal report's log line, the
// refused command line's message), log file or not: printing it again would say it twice.
void platform_fatal_box(const char*, const char*) {}

std::string platform_program_file() {
  char buffer[512];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
  if (n < 1 || n > 511) return {};
  return std::string(buffer, size_t(n));
}

void platform_make_folder(const char* path) { mkdir(path, 0777); }

bool platform_list_bin_files(const char* folder, std::vector<std::string>& names) {
  names.clear();
  DIR* dir = opendir(folder);
  if (!dir) return false;
  while (dirent* e = readdir(dir)) {
    size_t len = std::strlen(e->d_name);
    // The suffix is matched without regard to case, as the Windows listing does.
    if (len >= 4 && strcasecmp(e->d_name + len - 4, ".bin") == 0) names.emplace_back(e->d_name);
  }
  closedir(dir);
  // readdir has no order of its own; sorting gives the same choice on every run.
  std::sort(names.begin(), names.end());
  return true;
}

int64_t platform_counter() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
int64_t platform_counter_frequency() { return 1000000000; }
void platform_sleep_ms(int ms) {
  if (ms > 0) usleep(useconds_t(ms) * 1000);
}
void platform_timer_resolution() {}

namespace {
void (*offscreen_show)(const uint32_t*, int, int);
}  // namespace

void platform_offscreen_window(void (*show)(const uint32_t*, int, int)) { offscreen_show = show; }
bool platform_window_exists() { return offscreen_show != nullptr; }
void platform_set_window_title(const char*) {}
void platform_pump_messages() {}
void platform_show_frame(const uint32_t* pixels, int width, int height) {
  if (offscreen_show) offscreen_show(pixels, width, height);
}
bool platform_read_gamepad(GamepadReading*) { return false; }
