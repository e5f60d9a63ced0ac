#include "host/display_settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/build_identity.h"
#include "host/message_text.h"
#include "host/platform.h"
#include "host/player_files.h"
#include "host/text_lines.h"
#include "runtime/core/log.h"
#include "runtime/core/own_files.h"
#include "runtime/core/run_options.h"

const BuildIdentity* build_identity = &kHdBuild;
DisplaySettings display_settings = {0, 4, 0, 1, 0, 0, 0, 0};
char StatusText[96];

namespace {
const char* const kAspectNames[kAspectModes] = {"4:3 + blurred sides", "4:3", "stretch to fill",
                                                "zoom to fill width"};
const char* const kFilterNames[6] = {"sharp", "smooth", "CRT", "nearest", "Cartoon HD", "Cartoon HD+"};

int32_t wrap(int64_t n, int32_t m) { return int32_t(((n % m) + m) % m); }

// A whole signed decimal number filling the text (white space before it allowed), in int32.
bool strict_int(const char* text, int32_t* out) {
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  *out = int32_t(v);
  return true;
}
}  // namespace

void reset_display_settings() {
  display_settings = DisplaySettings{};
  display_settings.filter = build_identity->default_filter;
  display_settings.gpu_allowed = 1;
  StatusText[0] = '\0';
}

int32_t wrap_aspect_mode(int64_t n) { return wrap(n, kAspectModes); }
int32_t wrap_filter(int64_t n) { return wrap(n, build_identity->filter_count); }
const char* aspect_mode_name(int32_t mode) { return kAspectNames[wrap_aspect_mode(mode)]; }
const char* filter_name(int32_t filter) { return kFilterNames[wrap_filter(filter)]; }

int apply_display_option(const char* option, const char* value) {
  DisplaySettings& s = display_settings;
  if (std::strcmp(option, "--fullscreen") == 0) {
    s.fullscreen_requested = 1;
  } else if (std::strcmp(option, "--windowed") == 0) {
    s.fullscreen_requested = 0;
  } else if (std::strcmp(option, "--gdi") == 0) {
    s.gpu_allowed = 0;
  } else if (!value) {
    return 0;  // a value option at the end of the command line is ignored
  } else if (std::strcmp(option, "--aspect") == 0 || std::strcmp(option, "--filter") == 0) {
    int32_t n;
    if (!strict_int(value, &n)) return -1;
    if (option[2] == 'a')
      s.aspect_mode = wrap_aspect_mode(n);
    else
      s.filter = wrap_filter(n);
  } else if (std::strcmp(option, "--size") == 0) {
    std::string text(value);
    size_t x = text.find('x');
    int32_t w, h = 0;
    if (!strict_int(text.substr(0, x).c_str(), &w) || w < 1) return -1;
    if (x != std::string::npos && (!strict_int(text.substr(x + 1).c_str(), &h) || h < 1)) return -1;
    s.requested_width = w;
    if (x != std::string::npos) s.requested_height = h;
  }
  return 0;
}

void read_settings_file(const char* path) {
  // Only a regular file is opened: a pipe there would hold up the start for ever.
  FileInfo info;
  if (platform_file_info(path, &info) != 0 || info.kind != FileKind::kRegular) return;
  FILE* f = std::fopen(path, "r");
  if (!f) return;
  // An editor may start the file with a byte-order mark: no part of the first line.
  if (const std::string problem = pass_byte_order_mark(f); !problem.empty()) {
    log_line(1, "settings not read from '%s': %s", shown(path, kShownPath).c_str(), problem.c_str());
    std::fclose(f);
    return;
  }
  // Whole lines: the part of a long line past what is read must not pass for a line of its own.
  TextLine line;
  while (read_text_line(f, 127, "\n", line)) {
    int n;
    if (std::sscanf(line.text.c_str(), "aspect=%d", &n) == 1)
      display_settings.aspect_mode = wrap_aspect_mode(n);
    else if (std::sscanf(line.text.c_str(), "filter=%d", &n) == 1)
      display_settings.filter = wrap_filter(n);
    else if (std::sscanf(line.text.c_str(), "fullscreen=%d", &n) == 1)
      display_settings.fullscreen_requested = n;
  }
  std::fclose(f);
}

void load_settings() {
  const int32_t aspect = display_settings.aspect_mode;
  const int32_t filter = display_settings.filter;
  const int32_t fullscreen = display_settings.fullscreen_requested;
  read_settings_file(settings_file_path().c_str());
  // Only values that differ from the built-in defaults count as given on the command line.
  if (aspect != 0) display_settings.aspect_mode = aspect;
  if (filter != build_identity->default_filter) display_settings.filter = filter;
  if (fullscreen != 0) display_settings.fullscreen_requested = 1;
}

void save_settings() {
  const std::string path = settings_file_path();
#ifdef _WIN32
  const char* const format = "aspect=%d\r\nfilter=%d\r\nfullscreen=%d\r\n";  // Windows text lines, as it always had
#else
  const char* const format = "aspect=%d\nfilter=%d\nfullscreen=%d\n";
#endif
  char text[128];
  const int length = std::snprintf(text, sizeof text, format, display_settings.aspect_mode, display_settings.filter,
                                   display_settings.fullscreen_now);
  // Whole or not at all: a full disk must not leave the settings empty.
  const std::string why = replace_file_whole(path, text, size_t(length));
  if (!why.empty()) log_line(1, "settings not saved in '%s': %s", shown(path, kShownPath).c_str(), why.c_str());
}

void initial_client_size(int screen_height, int* width, int* height) {
  if (display_settings.requested_width > 0) {
    *width = display_settings.requested_width;
    *height = display_settings.requested_height > 0 ? display_settings.requested_height : kWindowScale * 240;
  } else {
    *height = screen_height * 3 / 4;
    *width = *height * 16 / 9;
  }
}

void set_status_text(const char* text) { std::snprintf(StatusText, sizeof StatusText, "%s", text); }

std::string window_title_text() {
  char title[256];
  const char* sep = StatusText[0] ? "  |  " : "";
  if (display_settings.gpu_active)
    std::snprintf(title, sizeof title, "Vaskerel  [%s, %s]%s%s", aspect_mode_name(display_settings.aspect_mode),
                  filter_name(display_settings.filter), sep, StatusText);
  else
    std::snprintf(title, sizeof title, "Vaskerel  (GDI)%s%s", sep, StatusText);
  return title;
}

void update_window_title() {
  if (platform_window_exists()) platform_set_window_title(window_title_text().c_str());
}
