// The Linux layer runs headless: no window, no gamepad, and no fatal box. Files, folders and
// the clock are the system's own.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "host/platform.h"
#include "runtime/core/log.h"
#include "runtime/core/own_files.h"

// Every text a box would show is on standard error already (the fatal report's log line, the
// refused command line's message), log file or not: printing it again would say it twice.
void platform_fatal_box(const char*, const char*) {}

void platform_fill_closed_streams() {
  // In order: open() takes the lowest free number, which is then the closed one.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

std::string platform_program_file() {
  // readlink says nothing of a cut: a name that fills the buffer is asked again with more room.
  for (size_t room = 512; room <= (size_t(1) << 20); room *= 2) {
    std::string buffer(room, '\0');
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), room);
    if (n < 1) return {};
    if (size_t(n) < room) return buffer.substr(0, size_t(n));
  }
  return {};
}

// Names are bytes here, whatever their encoding, and every one the program is given fits.
std::string platform_name_from_text(const std::string& text, bool) { return text; }
std::string platform_names_problem() { return ""; }

std::string platform_file_path_too_long(const std::string&) { return ""; }
std::string platform_folder_path_too_long(const std::string&, size_t) { return ""; }

std::string platform_make_folder(const char* path) {
  if (mkdir(path, 0777) == 0) return "";
  const int error = errno;
  struct stat info;
  return error == EEXIST && stat(path, &info) == 0 && S_ISDIR(info.st_mode) ? "" : system_reason(error);
}

bool platform_list_files(const char* folder, const char* prefix, const char* suffix, std::vector<std::string>& names) {
  names.clear();
  DIR* dir = opendir(folder);
  if (!dir) return false;
  const size_t before = std::strlen(prefix), after = std::strlen(suffix);
  while (dirent* e = readdir(dir)) {
    const size_t len = std::strlen(e->d_name);
    // Matched without regard to case, as the Windows listing does.
    if (len >= before + after && strncasecmp(e->d_name, prefix, before) == 0 &&
        strcasecmp(e->d_name + len - after, suffix) == 0)
      names.emplace_back(e->d_name);
  }
  closedir(dir);
  // readdir has no order of its own; sorting gives the same choice on every run.
  std::sort(names.begin(), names.end());
  return true;
}

int platform_file_info(const char* path, FileInfo* out) {
  struct stat info;
  if (stat(path, &info) != 0) return errno;
  out->kind = S_ISREG(info.st_mode) ? FileKind::kRegular : S_ISDIR(info.st_mode) ? FileKind::kFolder : FileKind::kOther;
  out->size = uint64_t(info.st_size);
  return 0;
}

bool platform_same_file(const char* a, const char* b) {
  struct stat x, y;
  return stat(a, &x) == 0 && stat(b, &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

std::string platform_link_end(const char* path) {
  std::string at = path;
  // A name that leads to a file is that file, whatever its links read: "/dev/fd/63" reads as
  // "pipe:[N]", which is no path. Only a link that leads nowhere is followed here, to the name
  // that a create would make.
  struct stat there;
  if (stat(path, &there) == 0) return at;
  // As many links as the system itself follows; a loop ends there, still a link.
  for (int hop = 0; hop < 40; ++hop) {
    struct stat info;
    if (lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    char target[4096];
    const ssize_t n = readlink(at.c_str(), target, sizeof target);
    if (n <= 0 || size_t(n) >= sizeof target) break;
    std::string next(target, size_t(n));
    // A relative target is read from the link's own folder.
    const size_t slash = at.rfind('/');
    if (next[0] != '/' && slash != std::string::npos) next = at.substr(0, slash + 1) + next;
    at = next;
  }
  return at;
}

const char* platform_standard_error_at(const char* path) {
  struct stat named, err;
  if (stat(path, &named) != 0 || fstat(2, &err) != 0) return nullptr;
  if (named.st_dev != err.st_dev || named.st_ino != err.st_ino) return nullptr;
  return S_ISREG(err.st_mode) ? "file" : S_ISFIFO(err.st_mode) ? "pipe" : nullptr;
}

namespace {
std::FILE* open_for_writing(const char* path, int flags, const char* mode) {
  const int fd = open(path, O_WRONLY | flags, 0666);
  if (fd < 0) return nullptr;
  std::FILE* f = fdopen(fd, mode);
  if (!f) {
    const int error = errno;
    close(fd);
    errno = error;
  }
  return f;
}
}  // namespace

std::FILE* platform_create_new_file(const char* path) { return open_for_writing(path, O_CREAT | O_EXCL, "wb"); }
// Without O_APPEND, which an append-only file insists on: such a file is refused here.
std::FILE* platform_open_for_replacing(const char* path) { return open_for_writing(path, 0, "wb"); }

int platform_resize_file(const char* path, uint64_t size) { return truncate(path, off_t(size)) == 0 ? 0 : errno; }
int platform_resize_open_file(std::FILE* f, uint64_t size) {
  if (std::fflush(f) != 0) return errno ? errno : EIO;
  return ftruncate(fileno(f), off_t(size)) == 0 ? 0 : errno;
}

int platform_write_at(int descriptor, uint64_t offset, const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = pwrite(descriptor, bytes, size, off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    bytes += n;
    offset += uint64_t(n);
    size -= size_t(n);
  }
  return 0;
}

int platform_descriptor_size(int descriptor, uint64_t* size) {
  struct stat info;
  if (fstat(descriptor, &info) != 0) return errno;
  *size = uint64_t(info.st_size);
  return 0;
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

namespace {
// The lock file this process holds, kept open to its end; -1 while none.
int held_lock = -1;
}  // namespace

// flock, whose lock belongs to the one open descriptor, so that no other open and close of the
// file in this process can let it go. Beside it a write lock on the first byte, which belongs
// to that descriptor too (F_OFD_SETLK): a Windows player under wine holds the folder by a lock
// on that byte, which wine's server takes as a record lock, and flock never meets one. A lock
// file open for reading only, or a system without such locks, is held by flock alone.
FileLock platform_hold_lock_file(const char* path, std::string* why) {
  struct stat named;
  const bool there = lstat(path, &named) == 0;
  if (held_lock >= 0) {
    struct stat held;
    if (there && fstat(held_lock, &held) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino)
      return FileLock::kHeld;
    close(held_lock);
    held_lock = -1;
  }
  if (there && !S_ISREG(named.st_mode)) {
    *why = "it is not a regular file";
    return FileLock::kNotLocked;
  }
  // Never through a link, and never waiting on a pipe that takes the name meanwhile. For
  // writing where that is let, as a write lock needs; nothing is written.
  constexpr int kOpen = O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  bool writable = true;
  int fd = open(path, O_RDWR | kOpen, 0666);
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    writable = false;
    fd = open(path, O_RDONLY | kOpen, 0666);
  }
  if (fd < 0) {
    *why = system_reason(errno);
    return FileLock::kNotLocked;
  }
  struct stat opened;
  if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    close(fd);
    *why = "it is not a regular file";
    return FileLock::kNotLocked;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) return FileLock::kInUse;
    *why = system_reason(error);
    return FileLock::kNotLocked;
  }
  if (writable) {
    struct flock first_byte = {};
    first_byte.l_type = F_WRLCK;
    first_byte.l_whence = SEEK_SET;
    first_byte.l_start = 0;
    first_byte.l_len = 1;
    if (fcntl(fd, F_OFD_SETLK, &first_byte) != 0 && (errno == EAGAIN || errno == EACCES)) {
      close(fd);  // the flock goes with it
      return FileLock::kInUse;
    }
  }
  held_lock = fd;
  return FileLock::kHeld;
}

// Whatever locks the one descriptor holds go with it.
void platform_let_go_lock_file() {
  if (held_lock < 0) return;
  close(held_lock);
  held_lock = -1;
}
