#include "host/disc_discovery.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "host/fatal_box.h"
#include "host/message_text.h"
#include "host/platform.h"
#include "runtime/core/log.h"
#include "runtime/core/run_options.h"

namespace {
constexpr uint64_t kShortestImage = kDiscLabelOffset + 5;

bool ends_in_cue(const std::string& path) {
  return path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, ".cue") == 0;
}

bool is_absolute(const char* p) { return p[0] == '/' || p[0] == '\\' || (p[0] && p[1] == ':'); }

// Editors and tools often start a text file with the UTF-8 byte-order mark; it is no part of
// the first line's text.
char* after_byte_order_mark(char* line) { return std::strncmp(line, "\xEF\xBB\xBF", 3) == 0 ? line + 3 : line; }

// The path into the caller's buffer, which the callers have checked it fits.
void take(char* out, size_t out_size, const std::string& path) {
  if (path.size() < out_size) std::memcpy(out, path.c_str(), path.size() + 1);
  else if (out_size > 0) out[0] = '\0';
}

// Why a path is not a file to read: "" for a regular file. Nothing is opened, so that no pipe
// can block, and a path the caller's buffer cannot hold is refused before anything is asked.
std::string not_a_file(const std::string& path, size_t room, FileInfo* info) {
  if (path.size() >= room) return "the path is longer than " + grouped(int64_t(room) - 1) + " characters";
  if (const int error = platform_file_info(path.c_str(), info)) return std::strerror(error);
  if (info->kind == FileKind::kFolder) return "a folder";
  if (info->kind != FileKind::kRegular) return "not a regular file";
  return "";
}

// Why a path is no CD-i image: "" when it is one.
std::string image_problem(const std::string& path, size_t room) {
  FileInfo info;
  const std::string problem = not_a_file(path, room, &info);
  if (!problem.empty()) return problem;
  if (info.size < kShortestImage) return grouped(int64_t(info.size)) + " bytes, too short for a CD-i image";
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::strerror(errno ? errno : EIO);
  errno = 0;
  char label[5];
  const bool read = std::fseek(f, kDiscLabelOffset, SEEK_SET) == 0 && std::fread(label, 1, 5, f) == 5;
  const int error = errno ? errno : EIO;
  std::fclose(f);
  if (!read) return std::strerror(error);
  return std::memcmp(label, "CD-I ", 5) == 0 ? "" : "no CD-i label at byte " + grouped(kDiscLabelOffset);
}

// The image a cue sheet names in its first FILE line, joined to the sheet's folder unless it
// is absolute: "" and the image's path, or why the sheet names none.
std::string cue_image(const std::string& cue, size_t room, std::string& image) {
  FileInfo info;
  std::string problem = not_a_file(cue, room, &info);
  if (!problem.empty()) return problem;
  errno = 0;
  std::FILE* f = std::fopen(cue.c_str(), "r");
  if (!f) return std::strerror(errno ? errno : EIO);
  problem = "no FILE line with a quoted name";
  char buffer[512];
  for (bool first = true; std::fgets(buffer, sizeof buffer, f); first = false) {
    char* line = first ? after_byte_order_mark(buffer) : buffer;
    if (std::strncmp(line, "FILE", 4) != 0) continue;
    char* q1 = std::strchr(line, '"');
    char* q2 = q1 ? std::strchr(q1 + 1, '"') : nullptr;
    if (!q2) continue;
    const std::string name(q1 + 1, q2);
    const size_t sep = cue.find_last_of("/\\");
    // Some tools write the image's absolute path: joined to the sheet's folder it would lead
    // nowhere.
    image = sep != std::string::npos && !is_absolute(name.c_str()) ? cue.substr(0, sep + 1) + name : name;
    problem.clear();
    break;
  }
  std::fclose(f);
  return problem;
}

// The image a path gives, a sheet's or the path itself: "" and the image, or why it gives none.
std::string image_from(const std::string& path, size_t room, std::string& image) {
  if (!ends_in_cue(path)) {
    image = path;
    return image_problem(path, room);
  }
  std::string problem = cue_image(path, room, image);
  if (!problem.empty()) return problem;
  problem = image_problem(image, room);
  return problem.empty() ? "" : "it names '" + shown(image, kShownPath) + "': " + problem;
}

void log_refused(const std::string& path, const std::string& problem) {
  log_reason("cannot use '%s' as the disc image: %s", shown(path, kShownPath).c_str(), problem.c_str());
}

// Whether the first line ended where the buffer did: the next character ends it, or nothing
// follows.
bool line_ends_here(std::FILE* f) {
  const int next = std::fgetc(f);
  return next == EOF || next == '\n' || next == '\r';
}
}  // namespace

int is_cdi_image(const char* path) { return image_problem(path, SIZE_MAX).empty() ? 1 : 0; }

void read_cue_sheet(const char* cue_path, char* out, size_t out_size) {
  std::string image;
  const bool named = cue_image(cue_path, out_size, image).empty() && image.size() < out_size;
  take(out, out_size, named ? image : std::string(cue_path));
}

int find_bin_in_folder(const char* folder, char* out, size_t out_size) {
  std::vector<std::string> names;
  if (!platform_list_files(folder, "", ".bin", names)) return -1;
  for (const std::string& name : names) {
    // One that the buffer cannot hold is passed over, never cut.
    const std::string path = std::string(folder) + kPathSeparator + name;
    if (image_problem(path, out_size).empty()) {
      take(out, out_size, path);
      return 0;
    }
  }
  return -1;
}

int find_disc_image(const char* image_arg, char* out, size_t out_size, std::string* cue_sheet) {
  if (cue_sheet) cue_sheet->clear();
  std::string image;
  if (image_arg) {
    const std::string problem = image_from(image_arg, out_size, image);
    if (!problem.empty()) {
      log_refused(image_arg, problem);
      return -1;
    }
    take(out, out_size, image);
    if (cue_sheet && ends_in_cue(image_arg)) *cue_sheet = image_arg;
    return 0;
  }

  const std::string& program = run_options.program_folder;
  const std::string list_path = program + kPathSeparator + "rom_path.txt";
  // Only a regular file is read: a pipe would block, and one that is not a file counts as none.
  FileInfo info;
  const bool listed = platform_file_info(list_path.c_str(), &info) == 0 && info.kind == FileKind::kRegular;
  if (std::FILE* f = listed ? std::fopen(list_path.c_str(), "r") : nullptr) {
    char buffer[600] = "";
    if (!std::fgets(buffer, sizeof buffer, f)) buffer[0] = '\0';
    // A first line that fills the buffer may go on past it: cut there, it would name a path
    // that the user never wrote.
    const size_t length = std::strlen(buffer);
    const bool filled = length == sizeof buffer - 1 && std::strcspn(buffer, "\r\n") == length && !line_ends_here(f);
    std::fclose(f);
    char* line = after_byte_order_mark(buffer);
    line[std::strcspn(line, "\r\n")] = '\0';
    if (line[0]) {
      const std::string path = is_absolute(line) ? std::string(line) : program + kPathSeparator + line;
      if (filled) {
        log_reason("cannot use the first line of '%s': it is longer than %s characters",
                   shown(list_path, kShownPath).c_str(), grouped(int64_t(sizeof buffer) - 1).c_str());
      } else {
        std::string problem = image_from(path, out_size, image);
        if (problem.empty()) {
          take(out, out_size, image);
          if (cue_sheet && ends_in_cue(path)) *cue_sheet = path;
          return 0;
        }
        // Neither a sheet nor an image: a folder, whose first labelled ".bin" is the one.
        if (!ends_in_cue(path)) {
          if (find_bin_in_folder(path.c_str(), out, out_size) == 0) return 0;
          if (platform_file_info(path.c_str(), &info) == 0 && info.kind == FileKind::kFolder)
            problem = "a folder with no .bin that carries the CD-i label";
        }
        log_refused(path, problem);
      }
      log_line(1, "configured CD-i asset path is invalid: %s", shown(line, kShownPath).c_str());
      return -1;
    }
  }

  const std::string starts[2] = {".", program};
  for (const std::string& start : starts) {
    std::string folder = start;
    for (int level = 0; level < 5; ++level) {
      std::string rom = folder + kPathSeparator + "rom";
      if (find_bin_in_folder(rom.c_str(), out, out_size) == 0) return 0;
      if (find_bin_in_folder(folder.c_str(), out, out_size) == 0) return 0;
      if (folder.size() + 3 < 600) folder = folder + kPathSeparator + "..";
    }
  }
  log_reason("searched '.' and '%s', each with its 'rom' folder and the 4 folders above it: no .bin carries the "
             "CD-i label", shown(program, kShownPath).c_str());
  return -1;
}
