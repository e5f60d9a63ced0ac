// The save slots' files of a whole-game run, taken and put back (whole_game_run.h).
#include <filesystem>
#include <fstream>
#include <iterator>

#include "game/flow/whole_game_run.h"
#include "runtime/cdrtos/paths.h"

namespace whole_game {

// Keys each file's whole contents by its name less the prefix, so "nvr_ab" is held under "ab", the
// form put_nvram_files passes to nvram_host_path.
NvramFiles nvram_files() {
  NvramFiles out;
  const std::filesystem::path folder = std::filesystem::path(nvram_host_path("csd")).parent_path();
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    // rfind from position 0 can match only at the start, so this is a prefix test.
    if (name.rfind("nvr_", 0) != 0 || name == "nvr_csd") continue;
    std::ifstream in(e.path(), std::ios::binary);
    out[name.substr(4)] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return out;
}

// Each file named in the map is overwritten whole; files not in it stay as they are.
void put_nvram_files(const NvramFiles& files) {
  for (const auto& [name, bytes] : files) {
    std::ofstream out(nvram_host_path(name), std::ios::binary);
    out << bytes;
  }
}

}  // namespace whole_game
