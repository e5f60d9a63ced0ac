/*
 * Keeps the latest logged reason in one string, so that a fatal box opened afterwards can show it
 * above the report's text; a later reason replaces an earlier one.
 */
#include "host/fatal_box.h"

#include <cstdarg>

#include "host/platform.h"
#include "runtime/core/log.h"

namespace {
std::string reason;
}  // namespace

void log_reason(const char* format, ...) {
  va_list args;
  va_start(args, format);
  reason = format_line(format, args);  // as the log says it
  va_end(args);
  log_line(1, "%s", reason.c_str());
}

std::string fatal_box_text(const char* text) { return reason.empty() ? text : reason + "\n\n" + text; }

void shell_fatal_box(const char* title, const char* text) { platform_fatal_box(title, fatal_box_text(text).c_str()); }

void forget_reason() { reason.clear(); }
