// NVRAM files as host files in the save folder, their free space and the CSD file.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "runtime/cdrtos/paths.h"
#include "runtime/core/log.h"
#include "runtime/core/own_files.h"
#include "runtime/core/run_options.h"

namespace {
constexpr uint32_t kNvramFileOverhead = 64;

// The device descriptions the game reads to find its devices, one CR-ended line each.
constexpr const char* kCsdLines[] = {
    "0::RV=\"1.1\":",
    "1:/cd:SP#27:",
    "2:/ap:AD#27:",
    "3:/vid:PL#2:LI=\"525\":TV:",
    "4:/nvr:SZ#8:",
    "5:/ptr:CL=\"d\":",
    "6:CDDRIVE:SK#3:",
    "8:MONITOR:LI=\"525\":",
};

std::string csd_text() {
  std::string text;
  for (const char* line : kCsdLines) text += std::string(line) + '\r';
  return text;
}

// True when the file is a regular one (asked before it is opened, so that a pipe never
// blocks) that holds exactly `text`.
bool holds(const std::string& path, const std::string& text) {
  std::error_code ec;
  const std::filesystem::path name = fs_path(path, ec);
  if (ec || !std::filesystem::is_regular_file(name, ec)) return false;
  const uintmax_t size = std::filesystem::file_size(name, ec);
  if (ec || size != text.size()) return false;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::string bytes(text.size() + 1, '\0');
  const size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return n == text.size() && bytes.compare(0, n, text) == 0;
}

[[noreturn]] void cannot_write(const std::string& path, const char* reason) {
  fatal_error("cannot write '%s' in the save folder: %s", escape_text(path).c_str(), reason);
}
}  // namespace

std::string nvram_host_path(const std::string& nvram_name) {
  // The names come from the game and become host file names: only the characters of OS-9
  // file names (letters, digits, '.', '_', '$') and '-', no "..", so that every file lies
  // directly in the save folder under a plain name (no separator of either system, no drive
  // colon, no control character).
  if (nvram_name.empty() || nvram_name.find("..") != std::string::npos) return std::string();
  for (char c : nvram_name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == '.' || c == '_' || c == '$' || c == '-')) return std::string();
  }
  return run_options.save_folder + "/" + kNvramFilePrefix + nvram_name;
}

namespace {
// Calls `each` with the leaf name and size of every file that counts as NVRAM space: "nvr_*"
// in any case but the CSD file, whose size can be asked (no folder, nothing unreadable). A
// name the host cannot convert is passed over here without a line: the start, which settles
// the folder first, names it.
template <typename Each>
void for_each_nvram_file(Each each) {
  std::error_code ec;
  const std::filesystem::path folder = fs_path(run_options.save_folder, ec);
  if (ec) return;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code name_ec;
    const std::string leaf = fs_name(it->path().filename(), name_ec);
    if (name_ec) continue;
    const std::string name = lower_case(leaf);
    if (!name.starts_with(kNvramFilePrefix) || name == kCsdFileName) continue;
    std::error_code size_ec;
    const uint64_t size = it->file_size(size_ec);
    if (!size_ec) each(leaf, size);
  }
}
}  // namespace

uint32_t nvram_free_bytes() {
  uint64_t used = 0;
  for_each_nvram_file([&](const std::string&, uint64_t size) { used += size + kNvramFileOverhead; });
  return used >= kNvramDeviceBytes ? 0 : uint32_t(kNvramDeviceBytes - used);
}

void name_nvram_files_too_large() {
  // Such a file leaves the game no room to save, and nothing else would say why.
  size_t found = 0;
  for_each_nvram_file([&](const std::string& leaf, uint64_t size) {
    if (size <= kNvramDeviceBytes || ++found > kStartLinesNamed) return;
    log_line(1, "NVRAM file '%s' holds %llu bytes, more than the device's %u: it fills the device",
             escape_text(run_options.save_folder + "/" + leaf).c_str(), static_cast<unsigned long long>(size),
             kNvramDeviceBytes);
  });
  if (found > kStartLinesNamed)
    log_line(1, "%llu more NVRAM files hold more than the device's %u bytes: each fills the device",
             static_cast<unsigned long long>(found - kStartLinesNamed), kNvramDeviceBytes);
}

FILE* open_nvram_host_file(const std::string& path, const char* mode) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path name = fs_path(path, ec);
  if (ec) {
    errno = ec.value();
    return nullptr;
  }
  const fs::file_status st = fs::status(name, ec);
  if (fs::exists(st)) {
    // A pipe would block the game at its first read, a folder or a device is no save file.
    if (!fs::is_regular_file(st)) {
      log_line(1, "NVRAM file '%s' is not a regular file: not opened", escape_text(path).c_str());
      errno = 0;
      return nullptr;
    }
    // The device holds 8 KB, so no save the game wrote is larger; reading a larger one byte
    // by byte would only freeze the game. A create empties the file, whatever its size.
    const uintmax_t size = fs::file_size(name, ec);
    if (mode[0] != 'w' && !ec && size > kNvramDeviceBytes) {
      log_line(1, "NVRAM file '%s' holds %llu bytes, more than the device's %u: not opened",
               escape_text(path).c_str(), static_cast<unsigned long long>(size), kNvramDeviceBytes);
      errno = 0;
      return nullptr;
    }
  }
  errno = 0;
  return std::fopen(path.c_str(), mode);
}

std::string nvram_write_refusal(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path name = fs_path(path, ec);
  if (ec) return system_reason(ec.value());
  if (!std::filesystem::is_regular_file(name, ec)) return "";
  if (without_write_bit(path, ec)) return kReadOnly;
  // "r+b" neither makes nor empties the file.
  errno = 0;
  FILE* f = std::fopen(path.c_str(), "r+b");
  if (f) {
    std::fclose(f);
    return "";
  }
  const int error = errno;
  return refused_for_writing(error) ? failure_reason(error) : "";
}

std::string nvram_refusal_line(const std::string& path, const std::string& refusal, const char* outcome) {
  const std::string shown = escape_text(path);
  if (refusal == kReadOnly) return "NVRAM file '" + shown + "' is read-only: " + outcome;
  return "NVRAM file '" + shown + "' cannot be written (" + refusal + "): " + outcome;
}

void write_csd_file() {
  namespace fs = std::filesystem;
  const std::string path = nvram_host_path("csd");
  const std::string text = csd_text();
  // Already right: left as it is (a read-only one too).
  if (holds(path, text)) return;

  // Never written through: the file is made anew beside the name and renamed over it, so a
  // link (symbolic, or another name of a file) is replaced and what it leads to keeps its
  // bytes, whatever its mode. A read-only file of its own is refused.
  std::error_code ec;
  const fs::path name = fs_path(path, ec);
  if (ec) cannot_write(path, system_reason(ec.value()).c_str());
  const fs::file_status st = fs::symlink_status(name, ec);
  uintmax_t names = 1;
  if (fs::is_regular_file(st)) names = fs::hard_link_count(name, ec);
  const bool linked = fs::is_symlink(st) || (!ec && names > 1);
  const std::string why = replace_file_whole(path, text.data(), text.size());
  if (!why.empty()) cannot_write(path, why.c_str());
  if (linked)
    log_line(1, "'%s' was a link: replaced with a file of its own, what it led to left as it was",
             escape_text(path).c_str());
}
