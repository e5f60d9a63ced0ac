/*
 * Names, checks and replaces files on Windows and POSIX systems, and turns system errors into text
 * for the user. Names are char strings, converted to std::filesystem paths where a status is
 * needed; on Windows that conversion can fail and reports it through an error_code. Replacing a
 * file goes through a temporary file beside it: the target is checked, the data written, flushed
 * and closed, and then rename_over swaps the name. Failures travel in errno, so it is saved before
 * clean-up calls can change it.
 */
#include "runtime/core/own_files.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

// The cast matters: std::tolower is undefined for negative values other than EOF, which a signed
// char above 0x7F would give.
std::string lower_case(std::string name) {
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// Pads the number to six digits, so 42 gives 000042; longer numbers keep all their digits.
std::string frame_dump_name(unsigned long long field) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%06llu", field);
  return std::string(kFrameDumpPrefix) + digits + kFrameDumpSuffix;
}

std::string system_reason(int error) {
#ifdef _WIN32
  // The C library would say "Illegal byte sequence", which tells no user what is wrong.
  if (error == EILSEQ) return "the name does not fit this Windows's code page " + std::to_string(GetACP());
#endif
  return error ? std::strerror(error) : "the system gave no reason";
}

// Must be called before another C library call can overwrite _doserrno, which tells a file in use
// from one that is forbidden although both arrive as EACCES.
std::string failure_reason(int error) {
#ifdef _WIN32
  // The C library's opens leave the Windows error in _doserrno, and rename_over puts it there.
  const unsigned long os = _doserrno;
  if (error == EACCES && (os == ERROR_SHARING_VIOLATION || os == ERROR_LOCK_VIOLATION))
    return "in use by another program";
#endif
  return system_reason(error);
}

#ifdef _WIN32
namespace {
std::error_code cannot_convert() { return std::make_error_code(std::errc::illegal_byte_sequence); }

// A wide name in the code page the char calls take (CP_ACP). `exact`: false where that code
// page lacks one of its characters (for UTF-8, half of one: a lone surrogate), for a best fit
// ("e" for "é") or a '?' would name another file; else such characters become '?'.
bool narrow_name(const std::wstring& wide, bool exact, std::string& out) {
  out.clear();
  if (wide.empty()) return true;
  const UINT page = GetACP();
  const bool utf8 = page == CP_UTF8;
  const DWORD flags = utf8 ? (exact ? WC_ERR_INVALID_CHARS : 0) : WC_NO_BEST_FIT_CHARS;
  BOOL lost = FALSE;
  BOOL* asked = utf8 ? nullptr : &lost;  // UTF-8 takes no such question
  // This first call only measures the length and reports lost characters; the second one below
  // does the conversion.
  const int n = WideCharToMultiByte(page, flags, wide.data(), int(wide.size()), nullptr, 0, nullptr, asked);
  if (n <= 0 || (exact && lost)) return false;
  out.assign(size_t(n), '\0');
  WideCharToMultiByte(page, flags, wide.data(), int(wide.size()), out.data(), n, nullptr, asked);
  return true;
}
}  // namespace

fs::path fs_path(const std::string& name, std::error_code& error) {
  error.clear();
  if (name.empty()) return {};
  // MB_ERR_INVALID_CHARS makes bytes that the code page does not define fail here instead of
  // turning into a different name.
  const int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name.data(), int(name.size()), nullptr, 0);
  if (n <= 0) {
    error = cannot_convert();
    return {};
  }
  std::wstring wide(size_t(n), L'\0');
  MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name.data(), int(name.size()), wide.data(), n);
  return fs::path(std::move(wide));
}
std::string fs_name(const fs::path& path, std::error_code& error) {
  error.clear();
  std::string name;
  if (!narrow_name(path.native(), true, name)) error = cannot_convert();
  return name;
}
// For display only: characters may have been replaced, so the result need not open the same file.
// fs_name reports an error instead.
std::string fs_shown_name(const fs::path& path) {
  std::string name;
  narrow_name(path.native(), false, name);
  return name;
}
#else
fs::path fs_path(const std::string& name, std::error_code& error) {
  error.clear();
  return fs::path(name);
}
std::string fs_name(const fs::path& path, std::error_code& error) {
  error.clear();
  return path.string();
}
std::string fs_shown_name(const fs::path& path) { return path.string(); }
#endif

#ifdef _WIN32
int errno_for_system_error(unsigned long error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_ACCESS_DENIED:
    // Shares EACCES with a plain denial; failure_reason separates the two by the Windows error
    // that rename_over leaves in _doserrno.
    case ERROR_SHARING_VIOLATION: return EACCES;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    default: return EIO;
  }
}
#endif

// Puts the prefix before the last name, so "saves/a.bin" with "x-" gives "saves/x-a.bin". The
// result stays in the same folder, which lets a later rename replace the original.
std::string name_beside(const std::string& path, const char* prefix) {
  const size_t sep = path.find_last_of("/\\");
  const size_t leaf = sep == std::string::npos ? 0 : sep + 1;
  return path.substr(0, leaf) + prefix + path.substr(leaf);
}

// Follows links, and answers false when the status cannot be read or the name is not a regular
// file; `error` reports a failed name conversion alone.
bool without_write_bit(const std::string& path, std::error_code& error) {
  const fs::path name = fs_path(path, error);
  if (error) return false;
  std::error_code ec;
  const fs::file_status st = fs::status(name, ec);
  return fs::is_regular_file(st) && (st.permissions() & fs::perms::owner_write) == fs::perms::none;
}

bool refused_for_writing(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// The order matters: fflush hands the C library's buffer to the system, and only then can the
// system push all of it to the disk.
bool flush_to_disk(std::FILE* f) {
  if (std::fflush(f) != 0) return false;
#ifdef _WIN32
  return _commit(_fileno(f)) == 0;
#else
  return fsync(fileno(f)) == 0;
#endif
}

bool sync_folder(const std::string& folder) {
#ifdef _WIN32
  (void)folder;
  return true;
#else
  errno = 0;
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // EINVAL means that this file system cannot sync a folder, which counts as done.
  const bool done = fsync(fd) == 0 || errno == EINVAL;
  // Saved because close may change errno, which the caller reads for the reason.
  const int error = errno;
  close(fd);
  errno = done ? 0 : error;
  return done;
#endif
}

// Both branches replace an existing target and leave the reason for a failure in errno.
bool rename_over(const std::string& from, const std::string& to) {
#ifdef _WIN32
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  const DWORD error = GetLastError();
  _doserrno = error;
  errno = errno_for_system_error(error);
  return false;
#else
  return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

namespace {
// Why `path` cannot be written over, or "". A link is no reason: the rename replaces the
// name alone.
std::string cannot_replace(const std::string& path) {
  std::error_code ec;
  const fs::path name = fs_path(path, ec);
  if (ec) return system_reason(ec.value());
  // symlink_status looks at the link itself, so a link to a folder is not taken for a folder.
  const fs::file_status st = fs::symlink_status(name, ec);
  // A missing name passes, and so does one whose status cannot be read; the steps that follow then
  // report any real failure.
  if (!fs::exists(st) || fs::is_symlink(st)) return "";
  if (fs::is_directory(st)) return "it is a folder";
  if (!fs::is_regular_file(st)) return "it is not a regular file";
  // A file without its write bit is refused only if it has a single name or its names cannot be
  // counted. The ec test is needed since a failed count returns the largest value.
  const uintmax_t names = fs::hard_link_count(name, ec);
  std::error_code converted;  // as above
  if ((ec || names <= 1) && without_write_bit(path, converted)) return "it is read-only";
  return "";
}
}  // namespace

// Returns "" on success, else the reason. Until the rename `path` keeps its old content, so a
// failed write costs just the temporary file. push_to_disk syncs the file's data; the folder entry
// is left to sync_folder.
std::string replace_file_whole(const std::string& path, const void* data, size_t size, bool push_to_disk) {
  if (std::string why = cannot_replace(path); !why.empty()) return why;
  const std::string temp = name_beside(path, kNewPrefix);
  // A left-over of an earlier try goes first: opened, a link there would carry the write to
  // whatever it leads to.
  errno = 0;
  if (std::remove(temp.c_str()) != 0 && errno != ENOENT) return system_reason(errno);
  errno = 0;
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return system_reason(errno);
  errno = 0;
  // With size 0 nothing is written and `data` is not read, which gives an empty file.
  bool done = size == 0 || std::fwrite(data, 1, size, f) == size;
  int error = errno;
  if (done && (push_to_disk ? !flush_to_disk(f) : std::fflush(f) != 0)) {
    done = false;
    error = errno;
  }
  // Closes the file even after a failed write, and before the rename, since Windows normally
  // refuses to rename or delete an open file. An earlier error keeps precedence over one from
  // closing.
  if (std::fclose(f) != 0 && done) {
    done = false;
    error = errno;
  }
  if (done && !rename_over(temp, path)) {
    done = false;
    error = errno;
  }
  if (done) return "";
  std::remove(temp.c_str());
  return system_reason(error);
}
