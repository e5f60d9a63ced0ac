// The log line and the fatal-error report.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

// 1 by default, 2 with --trace, 3 with --trace3; never below 1. Trace lines (levels 2 and 3)
// test it before logging; lines of levels 0 and 1 are always written, and logged as they are.
extern int32_t LogLevel;

// Writes one line (cut to 1,023 characters) to standard error and, when open, "quarnel.log";
// nothing while log_held is set.
void log_line(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The text of a line as log_line formats it, for a caller that keeps it or counts it first.
std::string format_line(const char* format, va_list args);
// Set during a run-ahead pass: what the pass would log lies one field ahead, and the live
// run logs it when it gets there. A fatal report clears it.
extern int32_t log_held;
// A line said once per run: true the first time, and from then on false. A run-ahead pass
// leaves the flag as it finds it, for the pass's log is held and the live run must still say
// the line when it gets there. Every "log it once" flag outside emulated memory goes
// through here.
bool first_time(uint8_t& said);
bool log_open(const std::string& path);
void log_close();

// The fatal report: the message, the registers, the stack's code addresses and a memory dump
// in the log and "ramdump.bin", the host's message box unless headless, then exit status 1.
[[noreturn]] void fatal_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Texts taken from emulated memory or host files, made safe for a log line: bytes below 0x20
// and from 0x7F are shown as \xNN.
std::string escape_text(const char* text, size_t length);
inline std::string escape_text(const std::string& s) { return escape_text(s.data(), s.size()); }
// A name read from emulated memory: it ends at NUL, LF, CR or space (at most max bytes).
std::string emu_name(uint32_t address, size_t max = 64);
// The raw bytes of such a name, unescaped, for lookups.
std::string emu_name_raw(uint32_t address, size_t max = 64);
