#include "host/fatal_box.h"

#include <cstdarg>
#include <cstdio>

#include "host/platform.h"
#include "runtime/core/log.h"

namespace {
std::string reason;
}  // namespace

void log_reason(const char* format, ...) {
  // As long as a log line may be, so that the box says what the log says.
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  log_line(1, "%s", line);
  reason = line;
}

std::string fatal_box_text(const char* text) { return reason.empty() ? text : reason + "\n\n" + text; }

void shell_fatal_box(const char* title, const char* text) { platform_fatal_box(title, fatal_box_text(text).c_str()); }

void forget_reason() { reason.clear(); }
