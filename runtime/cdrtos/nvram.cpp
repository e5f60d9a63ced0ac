// NVRAM files as host files in the save folder, their free space and the CSD file.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "runtime/cdrtos/paths.h"
#include "runtime/core/run_options.h"

namespace {
constexpr uint32_t kNvramBytes = 8192;
constexpr uint32_t kNvramFileOverhead = 64;

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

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
  return run_options.save_folder + "/nvr_" + nvram_name;
}

uint32_t nvram_free_bytes() {
  uint64_t used = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(run_options.save_folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = lower(it->path().filename().string());
    if (name.compare(0, 4, "nvr_") != 0 || name == "nvr_csd") continue;
    std::error_code size_ec;
    uint64_t size = it->file_size(size_ec);
    if (size_ec) continue;  // a folder or something unreadable
    used += size + kNvramFileOverhead;
  }
  return used >= kNvramBytes ? 0 : uint32_t(kNvramBytes - used);
}

void write_csd_file() {
  FILE* f = std::fopen(nvram_host_path("csd").c_str(), "wb");
  if (!f) return;
  for (const char* line : kCsdLines) {
    std::fputs(line, f);
    std::fputc('\r', f);
  }
  std::fclose(f);
}
