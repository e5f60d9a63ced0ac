// The path table: device names, open and close, and the I$ calls routed by path type to the
// console, the CD file manager, the NVRAM host files and the device drivers.
#include "runtime/cdrtos/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "runtime/cdrtos/cdfm.h"
#include "runtime/cdrtos/drivers.h"
#include "runtime/cdrtos/modules.h"
#include "runtime/cdrtos/os_result.h"
#include "runtime/cdrtos/process.h"
#include "runtime/core/cpu_state.h"
#include "runtime/core/log.h"
#include "runtime/core/memory.h"
#include "runtime/core/own_files.h"
#include "runtime/core/runahead.h"
#include "runtime/core/test_seams.h"

PathEntry path_table[kPathSlots];
uint64_t nvram_host_io;

namespace {

constexpr size_t kNameChars = 127;
constexpr uint32_t kConsoleChunk = 511;
constexpr uint32_t kModeWrite = 2;

std::string shown(const char* s) { return escape_text(s, std::strlen(s)); }

bool starts_with(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

// The rest of a name after a device prefix, one '/' skipped.
std::string rest_after(const std::string& s, size_t prefix) {
  std::string rest = s.substr(prefix);
  if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
  return rest;
}

int free_slot() {
  for (int i = kFirstUserPath; i < kPathSlots; ++i)
    if (path_table[i].type == kPathFree) return i;
  return -1;
}

// The open path for D0.w, or null (201) for a number of 32 or more or a free slot.
PathEntry* open_entry(uint32_t path) {
  if (path >= uint32_t(kPathSlots) || path_table[path].type == kPathFree) return nullptr;
  return &path_table[path];
}

// Another open path shares this one's host file or disc file (I$Dup): closing one must not
// pull the file from under the other.
bool shared(int slot) {
  const PathEntry& p = path_table[slot];
  for (int i = 0; i < kPathSlots; ++i) {
    if (i == slot || path_table[i].type != p.type) continue;
    if (p.type == kPathNvram && p.host_file && path_table[i].host_file == p.host_file) return true;
    if (p.type == kPathDiscFile && path_table[i].handle == p.handle) return true;
  }
  return false;
}

// The files of a path that goes: a replacement is completed when `complete` (I$Close), else
// discarded. 0, or E$Write when the replacement could not be completed.
uint32_t release_files(int slot, bool complete) {
  PathEntry& p = path_table[slot];
  if (shared(slot)) return 0;
  // A replacement whose new file went away (a state loaded after its close) makes nothing.
  if (p.type == kPathNvram && p.replacing && !p.host_file) return complete ? E_Write : 0;
  if (p.type == kPathDiscFile) cdfm_close(p.handle);
  if (p.type == kPathNvram && p.host_file) {
    if (p.replacing) return nvram_end_replacement(p, complete);
    ++nvram_host_io;
    std::fclose(p.host_file);
  }
  return 0;
}

// The bytes that I$Write (all `count` of them) or I$WritLn (up to and with the first CR) takes.
uint32_t bytes_taken(uint32_t from, uint32_t count, bool line) {
  uint32_t n = 0;
  while (n < count)
    if (read8(from + n++) == '\r' && line) break;
  return n;
}

// Whether the `n` bytes at `from` stand in the file at its position already: a write of them to
// a read-only file changes nothing, and succeeds, the position moving past them (else it stays).
// The game's close rewrites a save's check word as it found it; failed, that close would keep
// its path open and fail the load, and every load tried would take one more path.
bool holds_already(FILE* f, uint32_t from, uint32_t n) {
  const long at = std::ftell(f);
  if (n > kNvramDeviceBytes || at < 0) return false;
  for (uint32_t i = 0; i < n; ++i) {
    const int ch = std::fgetc(f);
    if (ch == EOF || uint32_t(ch) != read8(from + i)) {
      std::fseek(f, at, SEEK_SET);
      return false;
    }
  }
  return true;
}

// An NVRAM file that is there but cannot be opened: one line, so that a save the game then
// shows as missing is named. None for a file that is not there (the game asks for every slot),
// nor where the open has said why already (errno 0).
FILE* said_if_refused(FILE* f, const std::string& host) {
  if (!f && errno != 0 && errno != ENOENT) {
    const std::string why = failure_reason(errno);
    log_line(1, "NVRAM file '%s' cannot be opened: %s", escape_text(host).c_str(), why.c_str());
  }
  return f;
}

// I$Open of an NVRAM file. One opened for writing that may not be written is opened for
// reading, so that the game still sees the save; its writes then fail.
FILE* open_nvram_file(const std::string& host, uint32_t mode, PathEntry& p) {
  ++nvram_host_io;
  if (!(mode & kModeWrite)) return said_if_refused(open_nvram_host_file(host, "rb"), host);
  // By the bits, which root's open passes over, and by the system's refusal. A name that
  // cannot be converted fails the open below, which says so.
  std::error_code name_error;
  std::string refusal = without_write_bit(host, name_error) ? kReadOnly : "";
  if (refusal.empty()) {
    FILE* f = open_nvram_host_file(host, "r+b");
    if (f || !refused_for_writing(errno)) return said_if_refused(f, host);
    refusal = failure_reason(errno);
  }
  FILE* f = said_if_refused(open_nvram_host_file(host, "rb"), host);
  if (f) {
    p.read_only = 1;
    log_line(1, "%s", nvram_refusal_line(host, refusal, "opened for reading").c_str());
  }
  return f;
}

int64_t file_size(FILE* f) {
  ++nvram_host_io;
  long at = std::ftell(f);
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::fseek(f, at, SEEK_SET);
  return size;
}

uint32_t fail(uint32_t pc, uint32_t error) {
  os_fail(error);
  return pc;
}

uint32_t ok(uint32_t pc) {
  os_ok();
  return pc;
}

// A is advanced past a name to its first byte of 0x20 or below.
uint32_t past_name(uint32_t a) {
  for (size_t i = 0; i < kMemorySize && read8(a) > 0x20; ++i) ++a;
  return a;
}

// True when an NVRAM path's name names a file rather than the bare device.
bool nvram_names_file(const char* name) {
  std::string l = lower_case(name);
  return starts_with(l, "/nvr") && !rest_after(l, 4).empty();
}
}  // namespace

std::string nvram_host_path_of(const char* path_name) {
  const std::string l = lower_case(path_name).substr(0, kNameChars);
  return starts_with(l, "/nvr") ? nvram_host_path(rest_after(l, 4)) : std::string();
}

void init_paths() {
  for (int i = 0; i < kPathSlots; ++i) {
    if (path_table[i].type != kPathFree) release_files(i, false);
    path_table[i] = PathEntry{};
  }
  for (int i = 0; i < kFirstUserPath; ++i) path_table[i].type = kPathConsole;
}

int open_path(const char* name, uint32_t mode, bool create) {
  // The error a failed NVRAM open gives: 216 for a file that is not there or no save, E$FNA for
  // one that may not be replaced.
  uint32_t nvram_error = E_PNNF;
  std::string l = lower_case(name).substr(0, kNameChars);
  int slot = free_slot();
  if (slot < 0) return -E_PthFul;
  PathEntry p{};
  std::strncpy(p.name, name, kNameChars);
  p.mode = int32_t(mode | (create ? kModeWrite : 0));

  struct Device {
    const char* prefix;
    PathType type;
  };
  static constexpr Device kDevices[] = {
      {"/vid", kPathVideo},   {"/video", kPathVideo},   {"/dev/vid", kPathVideo}, {"/ptr", kPathPointer},
      {"/cdikeys", kPathPointer}, {"/pt", kPathPointer}, {"/ap", kPathAudio},    {"/audio", kPathAudio},
      {"/adpcm", kPathAudio}, {"/nil", kPathNull},      {"/term", kPathNull},     {"/t1", kPathNull},
      {"/kb", kPathKeyboard},
  };
  std::string disc_name;
  if (starts_with(l, "/nvr")) {
    p.type = kPathNvram;
    std::string n = rest_after(l, 4);
    if (!n.empty()) {
      std::string host = nvram_host_path(n);
      if (host.empty()) return -E_PNNF;
      if (create) {
        ++nvram_host_io;
        p.host_file = nvram_create(host, nvram_error);
        p.replacing = 1;
      } else {
        p.host_file = open_nvram_file(host, mode, p);
      }
      if (!p.host_file) return -int(nvram_error);
    }
  } else if (l.empty() || l[0] != '/') {
    disc_name = l;
  } else {
    for (const Device& d : kDevices)
      if (!p.type && starts_with(l, d.prefix)) p.type = d.type;
    if (!p.type) {
      if (starts_with(l, "/cd")) {
        disc_name = rest_after(l, 3);
        if (disc_name.empty()) p.type = kPathAudio;
      } else {
        log_line(1, "I$Open of unknown device '%s'", shown(name).c_str());
        return -E_PNNF;
      }
    }
  }
  if (!p.type) {
    p.type = kPathDiscFile;
    p.handle = cdfm_open(disc_name.c_str(), mode);
    if (p.handle < 0) return -E_PNNF;
  }
  path_table[slot] = p;
  return slot;
}

// NVRAM host files lie outside the machine, where a run-ahead pass's restore cannot reach:
// only the live run changes them. A pass that would create, write or delete one ends there.

uint32_t sys_i_open(uint32_t pc, bool create) {
  char name[kNameChars + 1];
  read_name_string(cpu.a[0], name, sizeof name);
  if (create && in_runahead_pass() && nvram_names_file(name)) return end_runahead_pass_here();
  uint32_t mode = cpu.d[0] & 0xFF;
  int result = open_path(name, mode, create);
  log_line(1, "I$%s '%s' mode %x -> %d", create ? "Create" : "Open", shown(name).c_str(), mode, result);
  if (result < 0) return fail(pc, uint32_t(-result));
  cpu.a[0] = past_name(cpu.a[0]);
  cpu.d[0] = uint32_t(result);
  return ok(pc);
}

uint32_t sys_i_close(uint32_t pc) {
  uint32_t path = cpu.d[0] & 0xFFFF;
  PathEntry* p = open_entry(path);
  if (!p) return fail(pc, E_BPNum);
  // The close gives a new save its name: the live run does that.
  if (p->replacing && in_runahead_pass()) return end_runahead_pass_here();
  if (path < uint32_t(kFirstUserPath)) return ok(pc);
  const uint32_t error = release_files(int(path), true);
  path_table[path] = PathEntry{};
  return error ? fail(pc, error) : ok(pc);
}

uint32_t sys_i_dup(uint32_t pc) {
  int slot = free_slot();
  if (slot < 0) return fail(pc, E_PthFul);
  // A free source would hand out a path number that is not open.
  const PathEntry* source = open_entry(cpu.d[0] & 0xFFFF);
  if (!source) return fail(pc, E_BPNum);
  path_table[slot] = *source;
  cpu.d[0] = uint32_t(slot);
  return ok(pc);
}

uint32_t sys_i_read(uint32_t pc, bool line) {
  PathEntry* p = open_entry(cpu.d[0] & 0xFFFF);
  if (!p) return fail(pc, E_BPNum);
  uint32_t count = cpu.d[1];
  if (p->type == kPathDiscFile) {
    uint32_t read = 0;
    int error = cdfm_read(p->handle, cpu.a[0], count, &read);
    if (error) return fail(pc, uint32_t(error));
    cpu.d[1] = read;
    return ok(pc);
  }
  if (p->type != kPathNvram || !p->host_file) return fail(pc, E_EOF);
  if (count == 0) {
    cpu.d[1] = 0;
    return ok(pc);
  }
  uint32_t stored = 0;
  ++nvram_host_io;
  while (stored < count) {
    int ch = std::fgetc(p->host_file);
    if (ch == EOF) break;
    write8(cpu.a[0] + stored++, uint32_t(ch));
    if (line && ch == '\r') break;
  }
  if (stored == 0) return fail(pc, E_EOF);
  cpu.d[1] = stored;
  return ok(pc);
}

uint32_t sys_i_write(uint32_t pc, bool line) {
  PathEntry* p = open_entry(cpu.d[0] & 0xFFFF);
  if (!p) return fail(pc, E_BPNum);
  uint32_t count = cpu.d[1];
  if (p->type == kPathNvram && p->host_file) {
    if (in_runahead_pass()) return end_runahead_pass_here();
    // More than the whole emulated memory cannot be meant; it would only fill the host disc.
    const uint32_t taken = bytes_taken(cpu.a[0], std::min(count, uint32_t(kMemorySize)), line);
    const uint32_t number = cpu.d[0] & 0xFFFF;
    const std::string name = escape_text(p->name, std::strlen(p->name));
    if (!(p->mode & kModeWrite)) {
      log_line(1, "write to NVRAM path %u ('%s') failed: opened for reading only", number, name.c_str());
      return fail(pc, E_BMode);
    }
    if (p->read_only) {
      ++nvram_host_io;
      if (holds_already(p->host_file, cpu.a[0], taken)) {
        cpu.d[1] = taken;
        return ok(pc);
      }
      log_line(1, "write to NVRAM path %u ('%s') failed: the file is read-only", number, name.c_str());
      return fail(pc, E_Write);
    }
    // A replacement that lost a write is discarded at its close: nothing more goes into it.
    if (p->write_failed) return fail(pc, E_Write);
    uint32_t written = 0;
    ++nvram_host_io;
    char chunk[4096];
    bool failed = false;
    int error = 0;
    while (written < taken && !failed) {
      const uint32_t n = std::min(uint32_t(sizeof chunk), taken - written);
      mem_copy_out(chunk, cpu.a[0] + written, n);
      errno = 0;
      failed = nvram_host_write(chunk, 1, n, p->host_file) != n;
      if (failed) error = errno;
      else written += n;
    }
    // A write the host did not complete is a failure, not a short success.
    errno = 0;
    if (std::fflush(p->host_file) != 0 && !failed) {
      failed = true;
      error = errno;
    }
    if (failed) {
      std::string state;
      if (p->replacing) {
        // The replacement lost a write, whichever of its paths (I$Dup) the write went through:
        // the last close discards it.
        for (PathEntry& q : path_table)
          if (q.type == kPathNvram && q.host_file == p->host_file) q.write_failed = 1;
        state = std::string("; ") + nvram_old_save_state(nvram_host_path_of(p->name));
      }
      log_line(1, "write to NVRAM path %u ('%s') failed: %s%s", number, name.c_str(), system_reason(error).c_str(),
               state.c_str());
      return fail(pc, E_Write);
    }
    cpu.d[1] = written;
    return ok(pc);
  }
  // An NVRAM file whose host file went away (deleted before a state was loaded) takes no writes.
  if (p->type == kPathNvram && nvram_names_file(p->name)) return fail(pc, E_Write);
  if (p->type == kPathConsole) {
    std::string text;
    uint32_t taken = 0;
    while (taken < count && taken < kConsoleChunk) {
      char ch = char(read8(cpu.a[0] + taken++));
      if (ch == '\r') {
        text += '\n';
        if (line) break;
      } else {
        text += escape_text(&ch, 1);
      }
    }
    log_line(1, "[console] %s", text.c_str());
    cpu.d[1] = taken;
    return ok(pc);
  }
  return ok(pc);
}

uint32_t sys_i_seek(uint32_t pc) {
  uint32_t path = cpu.d[0] & 0xFFFF;
  if (path >= uint32_t(kPathSlots)) return fail(pc, E_BPNum);
  PathEntry& p = path_table[path];
  if (p.type == kPathDiscFile) cdfm_seek(p.handle, cpu.d[1]);
  if (p.type == kPathNvram && p.host_file) {
    ++nvram_host_io;
    std::fseek(p.host_file, long(cpu.d[1]), SEEK_SET);
  }
  return ok(pc);
}

uint32_t sys_i_delete(uint32_t pc) {
  char name[kNameChars + 1];
  read_name_string(cpu.a[0], name, sizeof name);
  std::string l = lower_case(name);
  if (in_runahead_pass() && starts_with(l, "/nvr/")) return end_runahead_pass_here();
  log_line(1, "I$Delete '%s'", shown(name).c_str());
  if (!starts_with(l, "/nvr/")) return fail(pc, E_PNNF);
  std::string host = nvram_host_path(l.substr(5));
  if (host.empty()) return fail(pc, E_PNNF);
  const uint32_t error = nvram_delete(host);
  return error ? fail(pc, error) : ok(pc);
}

uint32_t path_getstat(uint32_t path, uint32_t pc) {
  PathEntry* p = open_entry(path);
  if (!p) return fail(pc, E_BPNum);
  uint32_t code = cpu.d[1] & 0xFFFF;
  switch (p->type) {
    case kPathDiscFile:
      if (code == 2) {
        cpu.d[2] = cdfm_file_size(p->handle);
        return ok(pc);
      }
      if (code == 5) {
        cpu.d[2] = cdfm_tell(p->handle);
        return ok(pc);
      }
      if (code == 6) {
        if (cdfm_tell(p->handle) >= cdfm_file_size(p->handle)) return fail(pc, E_EOF);
        cpu.d[1] = 0;
        return ok(pc);
      }
      os_result(uint32_t(cdfm_getstat(p->handle, code)));
      return pc;
    case kPathNvram: {
      FILE* f = p->host_file;
      if (code == 0) {
        mem_fill(cpu.a[0], 0, 128);
        return ok(pc);
      }
      if (code == 0x43) {
        cpu.d[2] = nvram_free_bytes();
        return ok(pc);
      }
      if (f && code == 2) {
        cpu.d[2] = uint32_t(file_size(f));
        return ok(pc);
      }
      if (f && code == 5) {
        cpu.d[2] = uint32_t(std::ftell(f));
        return ok(pc);
      }
      if (f && code == 6) return std::ftell(f) >= file_size(f) ? fail(pc, E_EOF) : ok(pc);
      log_line(1, "GetStt %x on nvr path", code);
      return fail(pc, E_UnkSvc);
    }
    case kPathVideo: os_result(uint32_t(ucm_getstat(code))); return pc;
    case kPathPointer: os_result(uint32_t(ptr_getstat(code))); return pc;
    case kPathAudio: os_result(uint32_t(audio_getstat(code))); return pc;
    default:  // console, null, keyboard
      if (code == 0) {
        mem_fill(cpu.a[0], 0, 128);
        return ok(pc);
      }
      return fail(pc, code == 1 ? E_NotRdy : E_UnkSvc);
  }
}

uint32_t sys_i_setstat(uint32_t pc) {
  PathEntry* p = open_entry(cpu.d[0] & 0xFFFF);
  if (!p) return fail(pc, E_BPNum);
  uint32_t code = cpu.d[1] & 0xFFFF;
  int error = 0;
  switch (p->type) {
    case kPathDiscFile: error = cdfm_setstat(p->handle, code); break;
    case kPathNvram:
      if (code != 0 && code != 2) log_line(1, "SetStt %x on nvr path", code);
      break;
    case kPathVideo: error = ucm_setstat(code); break;
    case kPathPointer: error = ptr_setstat(code); break;
    case kPathAudio: error = audio_setstat(code); break;
    default: break;
  }
  if (error) return fail(pc, uint32_t(error));
  os_ok();
  // Play and sound-map requests may have queued a signal the game expects straight away.
  if (p->type == kPathDiscFile || p->type == kPathAudio) return deliver_signal_at_once(pc);
  return pc;
}
