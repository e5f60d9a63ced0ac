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
#include "host/player_files.h"
#include "host/text_lines.h"
#include "host/text_names.h"
#include "runtime/core/log.h"
#include "runtime/core/run_options.h"

namespace {
constexpr uint64_t kShortestImage = kDiscLabelOffset + 5;
// The longest line of a cue sheet that is read, and of the first line of "rom_path.txt".
constexpr size_t kCueLine = 511;
constexpr size_t kListLine = 599;
// How far the search climbs above each of the folders it starts from.
constexpr int kLevelsUp = 4;

bool ends_in_cue(const std::string& path) {
  return path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, ".cue") == 0;
}

bool is_absolute(const std::string& p) { return p[0] == '/' || p[0] == '\\' || (p[0] && p[1] == ':'); }

// The path into the caller's buffer, which the callers have checked it fits.
void take(char* out, size_t out_size, const std::string& path) {
  if (path.size() < out_size) std::memcpy(out, path.c_str(), path.size() + 1);
  else if (out_size > 0) out[0] = '\0';
}

// The line for the first path met, since the search began, that is longer than the system
// takes: the system would answer it as a file that is not there.
std::string too_long_met;

// Why a path is not a file to read: "" for a regular file. Nothing is opened, so that no pipe
// can block, and a path the caller's buffer cannot hold is refused before anything is asked.
std::string why_not_a_file(const std::string& path, size_t room, FileInfo* info) {
  if (path.size() >= room) return "the path is longer than " + grouped(int64_t(room) - 1) + " characters";
  if (std::string line = platform_file_path_too_long(path); !line.empty()) {
    if (too_long_met.empty()) too_long_met = line;
    return line;
  }
  if (const int error = platform_file_info(path.c_str(), info)) return std::strerror(error);
  if (info->kind == FileKind::kFolder) return "a folder";
  if (info->kind != FileKind::kRegular) return "not a regular file";
  return "";
}

// Why a path is no CD-i image: "" when it is one.
std::string image_problem(const std::string& path, size_t room) {
  FileInfo info;
  const std::string problem = why_not_a_file(path, room, &info);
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
// is absolute: "" and the image's path, or why the sheet names none. Only the starts of lines
// are looked at: the rest of a line too long to read whole is passed over.
std::string cue_image(const std::string& cue, size_t room, std::string& image) {
  FileInfo info;
  std::string problem = why_not_a_file(cue, room, &info);
  if (!problem.empty()) return problem;
  errno = 0;
  std::FILE* f = std::fopen(cue.c_str(), "r");
  if (!f) return std::strerror(errno ? errno : EIO);
  problem = pass_byte_order_mark(f);
  TextLine line;
  for (int number = 1; problem.empty(); ++number) {
    if (!read_text_line(f, kCueLine, "\n", line)) {
      problem = "no FILE line with a quoted name";
      break;
    }
    // No text file holds one: a name read past it would lead elsewhere, one cut at it too.
    if (line.nul) {
      problem = "line " + std::to_string(number) + " holds a NUL byte";
      break;
    }
    if (line.text.compare(0, 4, "FILE") != 0) continue;
    const size_t q1 = line.text.find('"');
    const size_t q2 = q1 == std::string::npos ? q1 : line.text.find('"', q1 + 1);
    if (q2 == std::string::npos) continue;
    const std::string name = name_from_text(line.text.substr(q1 + 1, q2 - q1 - 1));
    const size_t sep = cue.find_last_of("/\\");
    // Some tools write the image's absolute path: joined to the sheet's folder it would lead
    // nowhere.
    image = sep != std::string::npos && !is_absolute(name) ? cue.substr(0, sep + 1) + name : name;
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

// The first labelled ".bin" of a folder that the room holds ("" when there is none); one that
// it cannot hold is passed over, never cut.
std::string first_image_in(const std::string& folder, size_t room) {
  std::vector<std::string> names;
  if (!platform_list_files(folder.c_str(), "", ".bin", names)) return "";
  for (const std::string& name : names) {
    const std::string path = join_path(folder, name);
    if (image_problem(path, room).empty()) return path;
  }
  return "";
}

// The image a line of "rom_path.txt" gives: as an argument does, or else as a folder, by its
// first labelled ".bin". "" and the image, or why it gives none.
std::string listed_image(const std::string& path, size_t room, std::string& image) {
  const std::string problem = image_from(path, room, image);
  if (problem.empty() || ends_in_cue(path)) return problem;
  FileInfo info;
  if (platform_file_info(path.c_str(), &info) != 0 || info.kind != FileKind::kFolder) return problem;
  image = first_image_in(path, room);
  return image.empty() ? "a folder with no .bin that carries the CD-i label" : "";
}

// The first line of "rom_path.txt", after a UTF-8 byte-order mark and up to its first CR or
// LF. False when there is none to follow: no such regular file (a pipe would block, and
// anything else that is not a file counts as none), or an empty line. Else true, with `problem`
// saying why the line cannot be used, or "".
bool read_list_line(const std::string& list_path, std::string& line, std::string& problem) {
  FileInfo info;
  if (platform_file_info(list_path.c_str(), &info) != 0 || info.kind != FileKind::kRegular) return false;
  std::FILE* f = std::fopen(list_path.c_str(), "r");
  if (!f) return false;
  problem = pass_byte_order_mark(f);
  TextLine first;
  read_text_line(f, kListLine, "\r\n", first);
  std::fclose(f);
  line = first.text;
  // A line cut at either would name a path that the user never wrote.
  if (problem.empty() && first.cut) problem = "it is longer than " + grouped(int64_t(kListLine)) + " characters";
  if (problem.empty() && first.nul) problem = "it holds a NUL byte";
  return !problem.empty() || !line.empty();
}

void log_refused(const std::string& path, const std::string& problem) {
  log_reason("cannot use '%s' as the disc image: %s", shown(path, kShownPath).c_str(), problem.c_str());
}
}  // namespace

int is_cdi_image(const char* path) { return image_problem(path, SIZE_MAX).empty() ? 1 : 0; }

void read_cue_sheet(const char* cue_path, char* out, size_t out_size) {
  std::string image;
  const bool named = cue_image(cue_path, out_size, image).empty() && image.size() < out_size;
  take(out, out_size, named ? image : std::string(cue_path));
}

int find_bin_in_folder(const char* folder, char* out, size_t out_size) {
  const std::string image = first_image_in(folder, out_size);
  if (image.empty()) return -1;
  take(out, out_size, image);
  return 0;
}

int find_disc_image(const char* image_arg, char* out, size_t out_size, std::string* cue_sheet, std::string* too_long) {
  if (cue_sheet) cue_sheet->clear();
  if (too_long) too_long->clear();
  too_long_met.clear();
  // No image found, and a path met that the system cannot take: that is what the start says.
  const auto said_too_long = [&] {
    if (!too_long || too_long_met.empty()) return false;
    *too_long = too_long_met;
    return true;
  };
  std::string image;
  if (image_arg) {
    const std::string problem = image_from(image_arg, out_size, image);
    if (!problem.empty()) {
      if (!said_too_long()) log_refused(image_arg, problem);
      return -1;
    }
    take(out, out_size, image);
    if (cue_sheet && ends_in_cue(image_arg)) *cue_sheet = image_arg;
    return 0;
  }

  const std::string& program = run_options.program_folder;
  const std::string list_path = rom_list_path();
  std::string line, problem;
  if (read_list_line(list_path, line, problem)) {
    if (!problem.empty()) {
      log_reason("cannot use the first line of '%s': %s", shown(list_path, kShownPath).c_str(), problem.c_str());
    } else {
      const std::string name = name_from_text(line);
      const std::string path = is_absolute(name) ? name : join_path(program, name);
      problem = listed_image(path, out_size, image);
      if (problem.empty()) {
        take(out, out_size, image);
        if (cue_sheet && ends_in_cue(path)) *cue_sheet = path;
        return 0;
      }
      if (said_too_long()) return -1;
      log_refused(path, problem);
    }
    log_line(1, "configured CD-i asset path is invalid: %s", shown(line, kShownPath).c_str());
    return -1;
  }

  const std::string starts[2] = {".", program};
  for (const std::string& start : starts) {
    std::string folder = start;
    for (int level = 0; level <= kLevelsUp; ++level) {
      std::string rom = join_path(folder, "rom");
      if (find_bin_in_folder(rom.c_str(), out, out_size) == 0) return 0;
      if (find_bin_in_folder(folder.c_str(), out, out_size) == 0) return 0;
      if (folder.size() + 3 < 600) folder = join_path(folder, "..");
    }
  }
  if (said_too_long()) return -1;
  log_reason("searched '.' and '%s', each with its 'rom' folder and the %d folders above it: no .bin carries the "
             "CD-i label", shown(program, kShownPath).c_str(), kLevelsUp);
  return -1;
}
