// Files, folders, the clock and the fatal box on Windows.
#include <windows.h>

#include <shellapi.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "host/message_text.h"
#include "host/platform.h"
#include "runtime/core/log.h"
#include "runtime/core/own_files.h"

void platform_fatal_box(const char* title, const char* text) { MessageBoxA(nullptr, text, title, MB_OK | MB_ICONERROR); }

// The C runtime marks descriptors 0 to 2 open at start-up, with no handle behind them when the
// stream is closed: no file it opens later takes their numbers, and text for them goes
// nowhere.
void platform_fill_closed_streams() {}

namespace {
// The code page of the system's locale, which a text file saved as "ANSI" is written in; under
// the program's manifest GetACP() gives UTF-8 instead. 0 when the locale has none.
UINT system_ansi_code_page() {
  DWORD page = 0;
  if (GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                     reinterpret_cast<LPWSTR>(&page), sizeof page / sizeof(WCHAR)) == 0)
    return 0;
  return page;
}

std::wstring to_wide(UINT page, const std::string& text) {
  const int n = MultiByteToWideChar(page, 0, text.data(), int(text.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(size_t(n), L'\0');
  MultiByteToWideChar(page, 0, text.data(), int(text.size()), wide.data(), n);
  return wide;
}

// In the code page the A calls take; characters it lacks become '?'. `lost` (only asked of a
// code page other than UTF-8) says whether any did.
std::string from_wide(const std::wstring& wide, BOOL* lost) {
  const UINT page = GetACP();
  const DWORD flags = page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL* asked = page == CP_UTF8 ? nullptr : lost;
  const int n = WideCharToMultiByte(page, flags, wide.data(), int(wide.size()), nullptr, 0, nullptr, asked);
  if (n <= 0) return {};
  std::string out(size_t(n), '\0');
  WideCharToMultiByte(page, flags, wide.data(), int(wide.size()), out.data(), n, nullptr, asked);
  return out;
}

std::wstring wide_program_file() {
  for (DWORD room = 512; room <= 65536; room *= 2) {
    std::wstring buffer(room, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), room);
    if (n < 1) return {};
    if (n < room) return buffer.substr(0, n);
  }
  return {};
}
}  // namespace

// Through the wide name, whose cut the system always says: wine's GetModuleFileNameA cuts a
// UTF-8 name at a character's edge short of the buffer's end and says nothing, so that a name
// of more than 511 bytes would come back as a folder above the program's.
std::string platform_program_file() {
  const std::wstring wide = wide_program_file();
  return wide.empty() ? std::string() : from_wide(wide, nullptr);
}

std::string platform_name_from_text(const std::string& text, bool utf8) {
  const UINT from = utf8 ? CP_UTF8 : system_ansi_code_page();
  if (text.empty() || from == 0 || from == GetACP()) return text;
  const std::wstring wide = to_wide(from, text);
  if (wide.empty()) return text;
  const std::string name = from_wide(wide, nullptr);
  return name.empty() ? text : name;
}

// Under the manifest the A calls take UTF-8 and so every name; a Windows before version 1903
// ignores that and hands the program its names in its code page, with '?' for what it lacks,
// which then names no file. Only the wide forms still hold such a name whole.
std::string platform_names_problem() {
  if (GetACP() == CP_UTF8) return "";
  std::vector<std::wstring> names{wide_program_file()};
  int count = 0;
  if (wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 1; i < count; ++i) names.emplace_back(args[i]);
    LocalFree(args);
  }
  for (const std::wstring& name : names) {
    BOOL lost = FALSE;
    const std::string narrow = from_wide(name, &lost);
    if (lost)
      return "the name '" + shown(narrow, kShownPath) + "' holds characters that this Windows's code page " +
             std::to_string(GetACP()) + " lacks: names like it need Windows 10 version 1903 or later";
  }
  return "";
}

namespace {
// A path as the system's file calls see it: in full, a relative one joined to the current
// folder, in UTF-16 (which the A calls convert every name to, and whose units the limit
// counts).
std::wstring full_path(const std::string& path) {
  const std::wstring wide = to_wide(CP_ACP, path);
  const DWORD room = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (room == 0) return wide;
  std::wstring full(room, L'\0');
  const DWORD n = GetFullPathNameW(wide.c_str(), room, full.data(), nullptr);
  if (n == 0 || n >= room) return wide;
  full.resize(n);
  return full;
}

std::string longer_than(const std::string& path, size_t most) {
  const std::wstring full = full_path(path);
  if (full.size() <= most) return "";
  return "the path '" + shown(from_wide(full, nullptr), kShownPath) + "' is longer than the " + std::to_string(most) +
         " characters Windows takes here: move the program to a shorter folder";
}
}  // namespace

// The A calls stop at MAX_PATH with the NUL (the program has no long-path manifest entry,
// which would free only the W calls), and CreateDirectory leaves room for an 8.3 name.
std::string platform_file_path_too_long(const std::string& path) { return longer_than(path, MAX_PATH - 1); }
std::string platform_folder_path_too_long(const std::string& path, size_t longest_name) {
  const size_t files = MAX_PATH - 1 > longest_name + 1 ? MAX_PATH - 1 - (longest_name + 1) : 0;
  return longer_than(path, std::min<size_t>(MAX_PATH - 12, files));
}

std::string platform_make_folder(const char* path) {
  if (CreateDirectoryA(path, nullptr)) return "";
  const DWORD error = GetLastError();
  if (error != ERROR_ALREADY_EXISTS) return system_reason(errno_for_system_error(error));
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? "" : system_reason(EEXIST);
}

bool platform_list_files(const char* folder, const char* prefix, const char* suffix, std::vector<std::string>& names) {
  names.clear();
  std::string pattern = std::string(folder) + "\\" + prefix + "*" + suffix;
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA(pattern.c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    names.emplace_back(data.cFileName);
  } while (FindNextFileA(h, &data));
  FindClose(h);
  return true;
}

// The narrow forms below take the same code page as fopen, so that every path means the
// same file to all of them.
int platform_file_info(const char* path, FileInfo* out) {
  struct _stat64 info;
  if (_stat64(path, &info) != 0) return errno;
  const unsigned type = info.st_mode & _S_IFMT;
  out->kind = type == _S_IFREG ? FileKind::kRegular : type == _S_IFDIR ? FileKind::kFolder : FileKind::kOther;
  out->size = uint64_t(info.st_size);
  return 0;
}

namespace {
bool file_identity(const char* path, BY_HANDLE_FILE_INFORMATION* info) {
  // No access asked: only the file's identity is read. Folders open with the backup flag.
  HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool ok = GetFileInformationByHandle(h, info) != 0;
  CloseHandle(h);
  return ok;
}

std::FILE* open_for_writing(const char* path, int flags, const char* mode) {
  const int fd = _open(path, _O_WRONLY | _O_BINARY | flags, _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  std::FILE* f = _fdopen(fd, mode);
  if (!f) {
    const int error = errno;
    _close(fd);
    errno = error;
  }
  return f;
}
}  // namespace

bool platform_same_file(const char* a, const char* b) {
  BY_HANDLE_FILE_INFORMATION x, y;
  return file_identity(a, &x) && file_identity(b, &y) && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
         x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

// The system follows links itself when a file is opened.
std::string platform_link_end(const char* path) { return path; }

// Not known here: the handle of a redirected standard error cannot be asked for the file it
// writes to on every system (under wine it answers neither its identity nor its path).
const char* platform_standard_error_at(const char*) { return nullptr; }

std::FILE* platform_create_new_file(const char* path) { return open_for_writing(path, _O_CREAT | _O_EXCL, "wb"); }
// A read-only file is refused here, before anything is written.
std::FILE* platform_open_for_replacing(const char* path) { return open_for_writing(path, 0, "wb"); }

int platform_resize_file(const char* path, uint64_t size) {
  const int fd = _open(path, _O_WRONLY | _O_BINARY);
  if (fd < 0) return errno;
  const int error = _chsize_s(fd, int64_t(size));
  _close(fd);
  return error;
}
int platform_resize_open_file(std::FILE* f, uint64_t size) {
  if (std::fflush(f) != 0) return errno ? errno : EIO;
  return _chsize_s(_fileno(f), int64_t(size));
}

// Through the system's handle with an offset of its own; the handle's position, which the
// C library's writes go on from, is put back after.
int platform_write_at(int descriptor, uint64_t offset, const void* data, size_t size) {
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  if (h == INVALID_HANDLE_VALUE) return EBADF;
  LARGE_INTEGER here = {}, zero = {};
  if (!SetFilePointerEx(h, zero, &here, FILE_CURRENT)) return errno_for_system_error(GetLastError());
  int error = 0;
  const char* bytes = static_cast<const char*>(data);
  while (size > 0 && !error) {
    OVERLAPPED at = {};
    at.Offset = DWORD(offset);
    at.OffsetHigh = DWORD(offset >> 32);
    DWORD n = 0;
    const DWORD ask = size > 0x10000000 ? 0x10000000 : DWORD(size);
    if (!WriteFile(h, bytes, ask, &n, &at)) error = errno_for_system_error(GetLastError());
    else if (n == 0) error = ENOSPC;
    bytes += n;
    offset += n;
    size -= n;
  }
  if (!SetFilePointerEx(h, here, nullptr, FILE_BEGIN) && !error) error = errno_for_system_error(GetLastError());
  return error;
}

int platform_descriptor_size(int descriptor, uint64_t* size) {
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  LARGE_INTEGER n = {};
  if (h == INVALID_HANDLE_VALUE) return EBADF;
  if (!GetFileSizeEx(h, &n)) return errno_for_system_error(GetLastError());
  *size = uint64_t(n.QuadPart);
  return 0;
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

namespace {
// The lock file this process holds, kept open to its end.
HANDLE held_lock = INVALID_HANDLE_VALUE;
}  // namespace

// A lock on its first byte: others may still open the file (nothing reads it), but not remove
// it while it is held.
FileLock platform_hold_lock_file(const char* path, std::string* why) {
  if (held_lock != INVALID_HANDLE_VALUE) {
    BY_HANDLE_FILE_INFORMATION held, named;
    if (GetFileInformationByHandle(held_lock, &held) && file_identity(path, &named) &&
        held.dwVolumeSerialNumber == named.dwVolumeSerialNumber && held.nFileIndexHigh == named.nFileIndexHigh &&
        held.nFileIndexLow == named.nFileIndexLow)
      return FileLock::kHeld;
    CloseHandle(held_lock);
    held_lock = INVALID_HANDLE_VALUE;
  }
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    *why = "it is not a regular file";
    return FileLock::kNotLocked;
  }
  const HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    *why = system_reason(errno_for_system_error(GetLastError()));
    return FileLock::kNotLocked;
  }
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    *why = "it is not a regular file";
    return FileLock::kNotLocked;
  }
  OVERLAPPED first_byte = {};
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &first_byte)) {
    const DWORD error = GetLastError();
    CloseHandle(h);
    if (error == ERROR_LOCK_VIOLATION) return FileLock::kInUse;
    *why = system_reason(errno_for_system_error(error));
    return FileLock::kNotLocked;
  }
  held_lock = h;
  return FileLock::kHeld;
}

// Unlocked before the handle is closed: a closed handle's lock goes only when the system gets
// to it, and the next process to ask could still find it held.
void platform_let_go_lock_file() {
  if (held_lock == INVALID_HANDLE_VALUE) return;
  OVERLAPPED first_byte = {};
  UnlockFileEx(held_lock, 0, 1, 0, &first_byte);
  CloseHandle(held_lock);
  held_lock = INVALID_HANDLE_VALUE;
}
