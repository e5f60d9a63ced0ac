// A save replaced whole or not at all: I$Delete moves the old file aside, I$Create writes the
// new one under a name of its own, a clean I$Close renames it over the old one and drops the
// aside copy. Whatever the run meets (a full disk, a failed write, a kill), the next start
// finds the complete old file or the complete new one.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "runtime/cdrtos/os_result.h"
#include "runtime/cdrtos/paths.h"
#include "runtime/core/log.h"
#include "runtime/core/own_files.h"
#include "runtime/core/run_options.h"
#include "runtime/core/test_seams.h"

namespace fs = std::filesystem;

namespace {

// What this run moved aside and made, so that its end settles exactly those.
struct Aside {
  std::string aside, name;
};
std::vector<Aside> asides;
std::vector<std::string> made;

std::string shown(const std::string& path) { return escape_text(path); }

// A name that stands in the folder, a link that leads nowhere too. `error`: a name the host
// cannot convert, of which nothing is known.
bool there(const std::string& path, std::error_code& error) {
  const fs::path name = fs_path(path, error);
  std::error_code ec;
  return !error && fs::exists(fs::symlink_status(name, ec));
}
// For what a failed save says of the old one: a name that cannot be converted was never
// touched, so what stands there stands still.
bool there(const std::string& path) {
  std::error_code error;
  return there(path, error) || error;
}

bool remove_if_there(const std::string& path) {
  errno = 0;
  return std::remove(path.c_str()) == 0 || errno == ENOENT;
}

// The lines of what the settling did: each from `say` on, at most kStartLinesNamed of them
// and then one count, so that a folder of many left-overs gives a few lines. Failures are
// always said at the run's end, where nothing else is.
struct SettleLines {
  bool say = false;
  size_t lines = 0;
  void add(bool failure, const std::string& line) {
    if ((!say && !failure) || (say && ++lines > kStartLinesNamed)) return;
    log_line(1, "%s", line.c_str());
  }
  void end() const {
    if (lines > kStartLinesNamed)
      log_line(1, "%llu more left-over NVRAM files, not named one by one",
               static_cast<unsigned long long>(lines - kStartLinesNamed));
  }
};

// An aside copy goes back to its name when nothing took the name, else it goes: a file at the
// name was made complete (or put there by the user), never half written.
void settle_aside(const std::string& aside, const std::string& name, SettleLines& lines) {
  std::error_code aside_error, name_error;
  const bool aside_there = there(aside, aside_error), name_there = there(name, name_error);
  if (aside_error || name_error) {
    const std::string why = system_reason((aside_error ? aside_error : name_error).value());
    lines.add(true, "cannot settle '" + shown(aside) + "', an old save: " + why);
    return;
  }
  if (!aside_there) return;
  if (name_there) {
    if (!remove_if_there(aside)) {
      const std::string why = failure_reason(errno);
      lines.add(true, "cannot remove '" + shown(aside) + "', an old save that was replaced: " + why);
      return;
    }
    lines.add(false, "removed '" + shown(aside) + "', an old copy of '" + shown(name) + "', which stands");
    return;
  }
  if (!rename_over(aside, name)) {
    const std::string why = failure_reason(errno);
    lines.add(true, "cannot put the old save '" + shown(aside) + "' back as '" + shown(name) + "': " + why);
    return;
  }
  lines.add(false, "put the old save '" + shown(aside) + "' back as '" + shown(name) + "'");
}

void at_exit() { end_nvram_files(); }
}  // namespace

std::string nvram_aside_path(const std::string& host_path) { return name_beside(host_path, kAsidePrefix); }
std::string nvram_new_path(const std::string& host_path) { return name_beside(host_path, kNewPrefix); }

const char* nvram_old_save_state(const std::string& host_path) {
  return there(host_path) || there(nvram_aside_path(host_path)) ? "the old save is kept" : "no save was there";
}

uint32_t nvram_delete(const std::string& host_path) {
  std::error_code ec;
  const fs::path name = fs_path(host_path, ec);
  if (ec) {
    log_line(1, "cannot delete NVRAM file '%s': %s", shown(host_path).c_str(), system_reason(ec.value()).c_str());
    return E_FNA;
  }
  const fs::file_status st = fs::symlink_status(name, ec);
  if (!fs::exists(st)) return 0;
  // A folder or a pipe under a save's name is no save: the user's, left alone.
  if (!fs::is_regular_file(st) && !fs::is_symlink(st)) {
    log_line(1, "NVRAM file '%s' is not a regular file: not deleted", shown(host_path).c_str());
    return E_FNA;
  }
  if (const std::string refusal = nvram_write_refusal(host_path); !refusal.empty()) {
    log_line(1, "%s", nvram_refusal_line(host_path, refusal, "not deleted").c_str());
    return E_FNA;
  }
  const std::string aside = nvram_aside_path(host_path);
  if (!rename_over(host_path, aside)) {
    const std::string why = failure_reason(errno);
    log_line(1, "cannot delete NVRAM file '%s': cannot rename it to '%s': %s", shown(host_path).c_str(),
             shown(aside).c_str(), why.c_str());
    return E_FNA;
  }
  ++nvram_host_io;
  asides.push_back({aside, host_path});
  return 0;
}

FILE* nvram_create(const std::string& host_path, uint32_t& error) {
  std::error_code ec;
  const fs::path name = fs_path(host_path, ec);
  if (ec) {
    log_line(1, "cannot create NVRAM file '%s': %s", shown(host_path).c_str(), system_reason(ec.value()).c_str());
    error = E_FNA;
    return nullptr;
  }
  const fs::file_status st = fs::status(name, ec);
  if (fs::exists(st) && !fs::is_regular_file(st)) {
    log_line(1, "NVRAM file '%s' is not a regular file: not opened", shown(host_path).c_str());
    error = E_PNNF;
    return nullptr;
  }
  // The rename at the close would replace a read-only file as well as any other.
  if (const std::string refusal = nvram_write_refusal(host_path); !refusal.empty()) {
    log_line(1, "%s", nvram_refusal_line(host_path, refusal, "not replaced").c_str());
    error = E_FNA;
    return nullptr;
  }
  const std::string temp = nvram_new_path(host_path);
  // A left-over of an earlier try goes first: a link there would carry the writes elsewhere.
  FILE* f = nullptr;
  if (remove_if_there(temp)) {
    errno = 0;
    f = std::fopen(temp.c_str(), "w+b");
  }
  if (!f) {
    const std::string why = failure_reason(errno);
    log_line(1, "cannot create NVRAM file '%s' as '%s': %s; %s", shown(host_path).c_str(), shown(temp).c_str(),
             why.c_str(), nvram_old_save_state(host_path));
    error = E_FNA;
    return nullptr;
  }
  made.push_back(temp);
  return f;
}

uint32_t nvram_end_replacement(PathEntry& path, bool complete) {
  const std::string host = nvram_host_path_of(path.name);
  const std::string temp = nvram_new_path(host);
  FILE* f = path.host_file;
  path.host_file = nullptr;
  path.replacing = 0;
  ++nvram_host_io;
  if (!complete || path.write_failed) {
    // The write's line has said what failed; nothing of the new file stays.
    std::fclose(f);
    remove_if_there(temp);
    return complete ? E_Write : 0;
  }
  errno = 0;
  std::string why;
  if (!nvram_host_sync(f)) why = "cannot sync '" + shown(temp) + "': " + system_reason(errno);
  errno = 0;
  if (nvram_host_close(f) != 0 && why.empty()) why = "cannot close '" + shown(temp) + "': " + system_reason(errno);
  // Made read-only since its create (or refused to us): kept as the user made it.
  if (why.empty()) {
    const std::string refusal = nvram_write_refusal(host);
    if (refusal == kReadOnly) why = "it is read-only now";
    else if (!refusal.empty()) why = "it cannot be written now (" + refusal + ")";
  }
  errno = 0;
  if (why.empty() && !rename_over(temp, host)) why = "cannot rename '" + shown(temp) + "' to it: " + failure_reason(errno);
  if (!why.empty()) {
    remove_if_there(temp);
    log_line(1, "NVRAM file '%s' not written: %s; %s", shown(host).c_str(), why.c_str(), nvram_old_save_state(host));
    return E_Write;
  }
  // The name stands in the folder's cache until the folder reaches the disk: a power loss
  // before that would bring the old save back. The save is made all the same.
  errno = 0;
  if (!nvram_folder_sync(run_options.save_folder)) {
    const std::string reason = system_reason(errno);
    log_line(1, "NVRAM file '%s' saved, but the save folder did not reach the disk: %s; a power loss may undo the save",
             shown(host).c_str(), reason.c_str());
  }
  // The new save stands complete: the old one is no longer needed.
  const std::string aside = nvram_aside_path(host);
  if (remove_if_there(aside))
    for (size_t i = asides.size(); i-- > 0;)
      if (asides[i].aside == aside) asides.erase(asides.begin() + long(i));
  return 0;
}

void end_nvram_files() {
  for (int i = 0; i < kPathSlots; ++i) {
    PathEntry& p = path_table[i];
    if (p.type != kPathNvram || !p.host_file || !p.replacing) continue;
    FILE* f = p.host_file;
    for (int j = i + 1; j < kPathSlots; ++j)
      if (path_table[j].host_file == f) path_table[j].host_file = nullptr;  // a duplicate: closed once
    nvram_end_replacement(p, false);
  }
  for (const std::string& temp : made) remove_if_there(temp);
  made.clear();
  SettleLines failures;
  for (const Aside& a : asides) settle_aside(a.aside, a.name, failures);
  asides.clear();
}

void settle_nvram_files() {
  static bool arranged = false;
  if (!arranged) {
    std::atexit(at_exit);
    arranged = true;
  }
  // What an earlier start in this process left (tests start the OS again and again).
  end_nvram_files();
  const std::string folder = run_options.save_folder;
  const std::string nvram_aside = std::string(kAsidePrefix) + kNvramFilePrefix;
  const std::string nvram_new = std::string(kNewPrefix) + kNvramFilePrefix;
  std::vector<std::string> aside_leaves, new_leaves;
  SettleLines lines;
  lines.say = true;
  std::error_code ec;
  const fs::path folder_name = fs_path(folder, ec);
  if (ec) lines.add(true, "cannot look through the save folder '" + shown(folder) + "': " + system_reason(ec.value()));
  for (fs::directory_iterator it(folder_name, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind_ec;
    const fs::file_status st = it->symlink_status(kind_ec);
    if (!fs::is_regular_file(st) && !fs::is_symlink(st)) continue;
    std::error_code name_ec;
    const std::string leaf = fs_name(it->path().filename(), name_ec);
    // A save or a left-over whose name the host cannot convert: the char calls would reach
    // another file or none, so it is named and left as it is.
    if (name_ec) {
      const std::string near = fs_shown_name(it->path().filename());
      // In any case, as the NVRAM's free space counts names.
      if (lower_case(near).starts_with(kNvramFilePrefix) || near.starts_with(nvram_aside) || near.starts_with(nvram_new))
        lines.add(true, "passed over '" + shown(folder + "/" + near) + "': " + system_reason(name_ec.value()));
      continue;
    }
    if (leaf.starts_with(nvram_aside)) aside_leaves.push_back(leaf);
    if (leaf.starts_with(nvram_new)) new_leaves.push_back(leaf);
  }
  // A new file that never took its name was never complete. A file of the user's under such a
  // name looks the same, so the lines say what was done, not what the last run did.
  for (const std::string& leaf : new_leaves) {
    const std::string path = folder + "/" + leaf;
    if (remove_if_there(path))
      lines.add(false, "removed '" + shown(path) + "', a new NVRAM file that never took its name");
    else
      lines.add(true, "cannot remove '" + shown(path) + "', a new NVRAM file that never took its name: " +
                          failure_reason(errno));
  }
  for (const std::string& leaf : aside_leaves)
    settle_aside(folder + "/" + leaf, folder + "/" + leaf.substr(std::strlen(kAsidePrefix)), lines);
  lines.end();
  name_nvram_files_too_large();
}
