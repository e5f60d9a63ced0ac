/*
 * Sets up the folder a start-up test runs in: the program first, then the save folder with its CSD
 * file.
 */
#include "host/player_folder.h"

#include <fstream>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

fs::path player_in(const fs::path& folder) {
  const fs::path player = folder / "player_hd";
  std::error_code linked;
  // The folder must exist already, as it is only made below; a copy that fails too throws.
  fs::create_hard_link(fs::path(VSK_BINARY_DIR) / "player_hd", player, linked);
  if (linked) fs::copy_file(fs::path(VSK_BINARY_DIR) / "player_hd", player);
  const char* lines[] = {"0::RV=\"1.1\":", "1:/cd:SP#27:",   "2:/ap:AD#27:",      "3:/vid:PL#2:LI=\"525\":TV:",
                         "4:/nvr:SZ#8:",  "5:/ptr:CL=\"d\":", "6:CDDRIVE:SK#3:", "8:MONITOR:LI=\"525\":"};
  std::string csd;
  for (const char* line : lines) csd += std::string(line) + "\r";
  fs::create_directories(folder / "saves_hd");
  std::ofstream(folder / "saves_hd" / "nvr_csd", std::ios::binary) << csd;
  return player;
}
