// The log line and the fatal-error report.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// 1 by default, 2 with --trace, 3 with --trace3. Callers test it before logging.
extern int32_t LogLevel;

// Writes one line (cut to 1,023 characters) to standard error and, when open, "quarnel.log".
void log_line(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool log_open(const std::string& path);
void log_close();

// Called instead of the process exit when set: the fuzz targets throw from it so that an
// expected fatal report ends one input, not the fuzzing run. It must not return.
extern void (*fatal_exit_hook)();

[[noreturn]] void fatal_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Texts taken from emulated memory or host files, made safe for a log line: bytes below 0x20
// and from 0x7F are shown as \xNN.
std::string escape_text(const char* text, size_t length);
inline std::string escape_text(const std::string& s) { return escape_text(s.data(), s.size()); }
// A name read from emulated memory: it ends at NUL, LF, CR or space (at most max bytes).
std::string emu_name(uint32_t address, size_t max = 64);
// The raw bytes of such a name, unescaped, for lookups.
std::string emu_name_raw(uint32_t address, size_t max = 64);

// Shown for the fatal report unless the run is headless; each platform layer provides it.
void platform_fatal_box(const char* title, const char* text);
