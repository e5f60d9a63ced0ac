#include "runtime/core/log.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "runtime/core/cpu_state.h"
#include "runtime/core/entry_table.h"
#include "runtime/core/host_port.h"
#include "runtime/core/memory.h"
#include "runtime/core/own_files.h"
#include "runtime/core/run_options.h"
#include "runtime/core/runahead.h"
#include "runtime/core/test_seams.h"

int32_t LogLevel = 1;
int32_t log_held;
RunOptions run_options;

namespace {
FILE* log_file = nullptr;
constexpr size_t kLineBuffer = 1024;

void write_line(const char* text) {
  // A console whose reader has gone (the lines piped to a program that has ended) would take
  // every line to nowhere while the run plays on unseen: the host hears of it. Any other
  // failure (a full disk) loses this line alone.
  if (std::fprintf(stderr, "%s\n", text) < 0 || std::fflush(stderr) != 0) {
    if (errno == EPIPE) host_port.console_gone();
    std::clearerr(stderr);
  }
  if (log_file) {
    std::fprintf(log_file, "%s\n", text);
    std::fflush(log_file);
  }
}
}  // namespace

bool first_time(uint8_t& said) {
  if (said) return false;
  if (!in_runahead_pass()) said = 1;
  return true;
}

namespace {
// What a name holds that is no regular file, for the line that says why it is left alone.
const char* kind_of(unsigned mode) {
#ifdef _WIN32
  return (mode & _S_IFMT) == _S_IFDIR ? "a folder" : "something other than a file";
#else
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "something other than a file";
#endif
}

void say_not_a_file(const std::string& path, const char* kind) {
  log_line(1, "log file '%s' is %s, not a regular file: left alone, this run logs to the console only",
           escape_text(path).c_str(), kind);
}

void say_not_opened(const std::string& path, int error) {
  log_line(1, "log file '%s' cannot be opened: %s; this run logs to the console only", escape_text(path).c_str(),
           system_reason(error).c_str());
}
}  // namespace

// The log replaces the one of the last run, but only a regular file is emptied: a pipe would
// hold up the start until something read it, and a device or a folder is not the player's.
bool log_open(const std::string& path) {
  log_close();
#ifdef _WIN32
  struct _stat64 st;
  if (_stat64(path.c_str(), &st) == 0 && (st.st_mode & _S_IFMT) != _S_IFREG) {
    say_not_a_file(path, kind_of(st.st_mode));
    return false;
  }
  log_file = std::fopen(path.c_str(), "w");
  if (!log_file) say_not_opened(path, errno);
#else
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    say_not_a_file(path, kind_of(st.st_mode));
    return false;
  }
  // Opened without waiting and emptied only once it is known to be a regular file: something
  // else put at the name since the look cannot block the start nor be truncated.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int error = errno;
    if (error == ENXIO)  // a pipe without a reader
      say_not_a_file(path, "a pipe");
    else
      say_not_opened(path, error);
    return false;
  }
  if (fstat(fd, &st) != 0) {
    const int error = errno;
    close(fd);
    say_not_opened(path, error);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    say_not_a_file(path, kind_of(st.st_mode));
    return false;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (ftruncate(fd, 0) != 0 || flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1 ||
      !(log_file = fdopen(fd, "w"))) {
    const int error = errno;
    close(fd);
    say_not_opened(path, error);
    return false;
  }
#endif
  return log_file != nullptr;
}

void log_close() {
  if (log_file) std::fclose(log_file);
  log_file = nullptr;
}

std::string format_line(const char* format, va_list args) {
  char buffer[kLineBuffer];
  std::vsnprintf(buffer, sizeof buffer, format, args);
  return buffer;
}

void log_line(int, const char* format, ...) {
  if (log_held) return;
  va_list args;
  va_start(args, format);
  const std::string text = format_line(format, args);
  va_end(args);
  write_line(text.c_str());
}

std::string escape_text(const char* text, size_t length) {
  std::string out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    unsigned char ch = static_cast<unsigned char>(text[i]);
    if (ch < 0x20 || ch >= 0x7F) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", ch);
      out += hex;
    } else {
      out += char(ch);
    }
  }
  return out;
}

std::string emu_name_raw(uint32_t address, size_t max) {
  std::string s;
  if (!emu_memory) return s;
  for (size_t i = 0; i < max; ++i) {
    char ch = char(read8(address + uint32_t(i)));
    if (ch == 0 || ch == '\n' || ch == '\r' || ch == ' ') break;
    s += ch;
  }
  return s;
}

std::string emu_name(uint32_t address, size_t max) { return escape_text(emu_name_raw(address, max)); }

void fatal_error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = format_line(format, args);
  va_end(args);
  const char* message = text.c_str();

  log_held = 0;  // a failure inside a run-ahead pass is reported like any other
  log_line(0, "FATAL: %s", message);
  log_line(0, "  pc=%06x d=%08x %08x %08x %08x %08x %08x %08x %08x", cpu.pc, cpu.d[0], cpu.d[1], cpu.d[2],
           cpu.d[3], cpu.d[4], cpu.d[5], cpu.d[6], cpu.d[7]);
  log_line(0, "  a=%08x %08x %08x %08x %08x %08x %08x %08x", cpu.a[0], cpu.a[1], cpu.a[2], cpu.a[3], cpu.a[4],
           cpu.a[5], cpu.a[6], cpu.a[7]);
  // Before start-up has allocated emulated memory there is no stack to show and nothing to dump.
  if (emu_memory) {
    for (uint32_t i = 0; i < 64; ++i) {
      uint32_t w = read32(cpu.a[7] + 4 * i);
      if (in_translated_range(w))
        log_line(0, "  stack+%03x: %06x (%s)", 4 * i, w, symbol_for_address(w));
    }
    char path[600];
    // A path that does not fit would be cut into the name of some other file: no dump then.
    // Written whole or not at all, so that a full disk leaves an older dump as it was; one that
    // cannot be written is said so in the report, which goes on.
    const int n = std::snprintf(path, sizeof path, "%s/%s", run_options.save_folder.c_str(), kRamDumpFileName);
    if (n > 0 && size_t(n) < sizeof path)
      if (const std::string why = replace_file_whole(path, emu_memory, kMemorySize); !why.empty())
        log_line(0, "  memory dump not written to '%s': %s", escape_text(path).c_str(), why.c_str());
  }
  if (!run_options.headless) host_port.fatal_box("Quarnel fatal error", message);
  if (fatal_exit_hook) fatal_exit_hook();
  std::exit(1);
}
