#include "host/fatal_box.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/disc_discovery.h"
#include "host/platform.h"
#include "host/shell_port.h"
#include "host/startup.h"
#include "runtime/core/run_options.h"
#include "runtime/core/test_scratch.h"

namespace fs = std::filesystem;

namespace {

// The box of the fatal report that follows a refused disc image: the line that said why, a
// blank line, then the report's text as it stands. With no such line, the text alone.
TEST(FatalBox, SaysWhyTheDiscImageWasRefused) {
  EXPECT_EQ(shell_host_port().fatal_box, &shell_fatal_box);
  const fs::path folder = make_test_folder("box");
  ASSERT_FALSE(folder.empty());
  const RunOptions before = run_options;
  run_options.program_folder = folder.string();
  const std::string junk = (folder / "junk.bin").string();
  std::ofstream(junk, std::ios::binary) << std::string(40000, 'j');
  const std::string sep(1, kPathSeparator), long_line(700, 'x');
  const struct Row {
    const char* what;
    const char* list;  // the first line of rom_path.txt, or null for none
    const char* image;
    std::string reason;
  } rows[] = {
      {"an image argument", nullptr, junk.c_str(),
       "cannot use '" + junk + "' as the disc image: no CD-i label at byte 37,657"},
      // Not the line after it, which only repeats the list's line.
      {"a line of rom_path.txt", "missing.bin", nullptr,
       "cannot use '" + folder.string() + sep + "missing.bin' as the disc image: No such file or directory"},
      {"a first line too long", long_line.c_str(), nullptr,
       "cannot use the first line of '" + folder.string() + sep +
           "rom_path.txt': it is longer than 599 characters"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    forget_reason();
    fs::remove(folder / "rom_path.txt");
    if (row.list) std::ofstream(folder / "rom_path.txt", std::ios::binary) << row.list << "\n";
    char image[1024];
    ASSERT_EQ(find_disc_image(row.image, image, sizeof image), -1);
    EXPECT_EQ(fatal_box_text(kNoDiscText), row.reason + "\n\n" + kNoDiscText);
  }
  forget_reason();
  EXPECT_EQ(fatal_box_text(kNoDiscText), kNoDiscText);
  run_options = before;
  fs::remove_all(folder);
}

}  // namespace
