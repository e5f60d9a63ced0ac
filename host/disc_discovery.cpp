#include "host/disc_discovery.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "host/platform.h"
#include "runtime/core/log.h"
#include "runtime/core/run_options.h"

namespace {
bool ends_in_cue(const char* path) {
  size_t n = std::strlen(path);
  return n > 4 && strcasecmp(path + n - 4, ".cue") == 0;
}

void put(char* out, size_t out_size, const char* text) { std::snprintf(out, out_size, "%s", text); }

bool is_absolute(const char* p) { return p[0] == '/' || p[0] == '\\' || (p[0] && p[1] == ':'); }

// Editors and tools often start a text file with the UTF-8 byte-order mark; it is no part of
// the first line's text.
char* after_byte_order_mark(char* line) { return std::strncmp(line, "\xEF\xBB\xBF", 3) == 0 ? line + 3 : line; }
}  // namespace

int is_cdi_image(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return 0;
  char label[5];
  bool ok = std::fseek(f, kDiscLabelOffset, SEEK_SET) == 0 && std::fread(label, 1, 5, f) == 5 &&
            std::memcmp(label, "CD-I ", 5) == 0;
  std::fclose(f);
  return ok ? 1 : 0;
}

void read_cue_sheet(const char* cue_path, char* out, size_t out_size) {
  put(out, out_size, cue_path);
  FILE* f = std::fopen(cue_path, "r");
  if (!f) return;
  char buffer[512];
  for (bool first = true; std::fgets(buffer, sizeof buffer, f); first = false) {
    char* line = first ? after_byte_order_mark(buffer) : buffer;
    if (std::strncmp(line, "FILE", 4) != 0) continue;
    char* q1 = std::strchr(line, '"');
    char* q2 = q1 ? std::strchr(q1 + 1, '"') : nullptr;
    if (!q2) continue;
    std::string name(q1 + 1, q2);
    const char* slash = std::strrchr(cue_path, '/');
    const char* back = std::strrchr(cue_path, '\\');
    const char* sep = slash > back ? slash : back;
    // Some tools write the image's absolute path: joined to the sheet's folder it would lead
    // nowhere.
    if (sep && !is_absolute(name.c_str()))
      std::snprintf(out, out_size, "%s%s", std::string(cue_path, sep + 1).c_str(), name.c_str());
    else
      put(out, out_size, name.c_str());
    break;
  }
  std::fclose(f);
}

int find_bin_in_folder(const char* folder, char* out, size_t out_size) {
  std::vector<std::string> names;
  if (!platform_list_bin_files(folder, names)) return -1;
  for (const std::string& name : names) {
    std::string path = std::string(folder) + kPathSeparator + name;
    if (is_cdi_image(path.c_str())) {
      put(out, out_size, path.c_str());
      return 0;
    }
  }
  return -1;
}

int find_disc_image(const char* image_arg, char* out, size_t out_size) {
  if (image_arg) {
    if (ends_in_cue(image_arg))
      read_cue_sheet(image_arg, out, out_size);
    else
      put(out, out_size, image_arg);
    return is_cdi_image(out) ? 0 : -1;
  }

  const std::string& program = run_options.program_folder;
  char list_path[600];
  std::snprintf(list_path, sizeof list_path, "%s%crom_path.txt", program.c_str(), kPathSeparator);
  if (FILE* f = std::fopen(list_path, "r")) {
    char buffer[600] = "";
    if (!std::fgets(buffer, sizeof buffer, f)) buffer[0] = '\0';
    std::fclose(f);
    char* line = after_byte_order_mark(buffer);
    line[std::strcspn(line, "\r\n")] = '\0';
    if (line[0]) {
      char path[1200];
      if (is_absolute(line))
        std::snprintf(path, sizeof path, "%s", line);
      else
        std::snprintf(path, sizeof path, "%s%c%s", program.c_str(), kPathSeparator, line);
      if (ends_in_cue(path))
        read_cue_sheet(path, out, out_size);
      else if (is_cdi_image(path))
        put(out, out_size, path);
      else if (find_bin_in_folder(path, out, out_size) == 0)
        return 0;
      else
        put(out, out_size, path);
      if (is_cdi_image(out)) return 0;
      log_line(1, "configured CD-i asset path is invalid: %s", escape_text(line, std::strlen(line)).c_str());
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
  return -1;
}
