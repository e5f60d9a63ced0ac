#include "host/player_files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "host/message_text.h"
#include "host/platform.h"
#include "runtime/core/log.h"
#include "runtime/core/own_files.h"
#include "runtime/core/run_options.h"

std::string join_path(const std::string& folder, const std::string& name) { return folder + kPathSeparator + name; }

std::string save_folder_path(const std::string& program_folder, const char* build_folder) {
  return join_path(program_folder, build_folder);
}

std::string log_file_path() { return join_path(run_options.save_folder, kLogFileName); }
std::string lock_file_path() { return join_path(run_options.save_folder, kLockFileName); }
std::string settings_file_path() { return join_path(run_options.save_folder, kSettingsFileName); }
std::string frame_dump_path(unsigned long long field) {
  return join_path(run_options.save_folder, frame_dump_name(field));
}
std::string rom_list_path() { return join_path(run_options.program_folder, kRomListFileName); }

size_t longest_save_folder_name() {
  // Frame dumps are measured at their six digits: a name grows past them only after 999,999
  // fields of a run that dumps frames.
  const std::string names[] = {kLogFileName,      kLockFileName,      kSettingsFileName,
                               kRamDumpFileName,  kCsdFileName,       frame_dump_name(0),
                               std::string(kNvramFilePrefix) + std::string(kLongestSaveName, 'x')};
  const size_t prefix = std::max(std::strlen(kNewPrefix), std::strlen(kAsidePrefix));
  size_t longest = 0;
  for (const std::string& name : names) longest = std::max(longest, prefix + name.size());
  return longest;
}

namespace {
bool same_letter(char a, char b, bool any_case) {
  if (!any_case) return a == b;
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

bool equal(const std::string& a, size_t from, size_t length, const char* b, bool any_case) {
  const size_t n = std::strlen(b);
  if (length != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (!same_letter(a[from + i], b[i], any_case)) return false;
  return true;
}

bool begins(const std::string& a, const char* prefix, bool any_case) {
  const size_t n = std::strlen(prefix);
  return a.size() >= n && equal(a, 0, n, prefix, any_case);
}

// The name as the file system makes it: Windows drops the dots and spaces at its end.
std::string as_made(const std::string& name, NameRules rules) {
  if (rules != NameRules::kWindows) return name;
  const size_t end = name.find_last_not_of(". ");
  return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

// "frame_", the field number in six or more digits, ".bmp": every name frame_dump_name gives.
bool frame_dump(const std::string& name, bool any_case) {
  const size_t before = std::strlen(kFrameDumpPrefix), after = std::strlen(kFrameDumpSuffix);
  if (name.size() < before + 6 + after || !begins(name, kFrameDumpPrefix, any_case)) return false;
  if (!equal(name, name.size() - after, after, kFrameDumpSuffix, any_case)) return false;
  for (size_t i = before; i < name.size() - after; ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// A file the player writes whole, as "new." and its name renamed over it: the settings, the
// memory dump, a frame dump.
bool written_whole(const std::string& name, bool any_case) {
  for (const char* file : {kSettingsFileName, kRamDumpFileName})
    if (equal(name, 0, name.size(), file, any_case)) return true;
  return frame_dump(name, any_case);
}
}  // namespace

bool same_name(const std::string& a, const std::string& b, NameRules rules) {
  const std::string x = as_made(a, rules), y = as_made(b, rules);
  return x.size() == y.size() && equal(x, 0, x.size(), y.c_str(), rules == NameRules::kWindows);
}

OwnName own_name(const std::string& name, NameRules rules) {
  const bool any_case = rules == NameRules::kWindows;
  std::string core = as_made(name, rules);
  // A save is counted by its name in any case, everywhere.
  if (begins(core, kNvramFilePrefix, true)) return OwnName::kSave;
  if (equal(core, 0, core.size(), kLockFileName, any_case)) return OwnName::kFile;
  // A file while it is written, or a save while its replacement is.
  for (const char* prefix : {kNewPrefix, kAsidePrefix}) {
    if (!begins(core, prefix, any_case)) continue;
    core.erase(0, std::strlen(prefix));
    if (begins(core, kNvramFilePrefix, true)) return OwnName::kSave;
    break;
  }
  if (equal(core, 0, core.size(), kLogFileName, any_case)) return OwnName::kFile;
  return written_whole(core, any_case) ? OwnName::kFile : OwnName::kNone;
}

bool unfinished_whole_write(const std::string& name, NameRules rules) {
  const bool any_case = rules == NameRules::kWindows;
  const std::string core = as_made(name, rules);
  if (!begins(core, kNewPrefix, any_case)) return false;
  return written_whole(core.substr(std::strlen(kNewPrefix)), any_case);
}

void remove_unfinished_writes() {
  const std::string& saves = run_options.save_folder;
  std::vector<std::string> names;
  platform_list_files(saves.c_str(), kNewPrefix, "", names);
  for (const std::string& name : names) {
    if (!unfinished_whole_write(name)) continue;
    const std::string path = join_path(saves, name);
    const std::string shown_path = shown(path, kShownPath);
    std::error_code ec;
    // By its name in the code page the char calls take: MinGW would read a char path in the C
    // locale.
    const std::filesystem::path file = fs_path(path, ec);
    if (ec) {
      log_line(1, "cannot remove '%s', which the last run left incomplete: %s", shown_path.c_str(),
               system_reason(ec.value()).c_str());
      continue;
    }
    const std::filesystem::file_status st = std::filesystem::symlink_status(file, ec);
    if (ec || !(std::filesystem::is_regular_file(st) || std::filesystem::is_symlink(st))) continue;
    errno = 0;
    if (std::remove(path.c_str()) == 0)
      log_line(1, "removed '%s': the last run ended before it was complete", shown_path.c_str());
    else if (errno != ENOENT)
      log_line(1, "cannot remove '%s', which the last run left incomplete: %s", shown_path.c_str(),
               system_reason(errno).c_str());
  }
}
