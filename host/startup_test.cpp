#include "host/startup.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/platform.h"
#include "runtime/core/entry_table.h"
#include "runtime/core/routine.h"

namespace fs = std::filesystem;

namespace {

int run(std::vector<std::string> args) {
  args.insert(args.begin(), "player_hd");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return start_runtime(kHdBuild, int(argv.size()), argv.data());
}

std::string fixture(const char* name) { return std::string(VSK_BINARY_DIR) + "/fixtures/" + name; }

// Stands in for the fixture module's code at its entry: a loop that only lets time pass.
uint32_t idle_loop(uint32_t) {
  COUNT(1000);
  if (deadline_reached()) timebase.event_flag = 1;
  return 0x100050;
}

TEST(StartUp, ProgramFolder) {
  EXPECT_EQ(program_folder_of(std::string("/opt/game") + kPathSeparator + "player_hd"), "/opt/game");
  EXPECT_EQ(program_folder_of("player_hd"), ".");
  EXPECT_EQ(program_folder_of(""), ".");
  EXPECT_EQ(program_folder_of(std::string(511, 'a') + kPathSeparator), ".");
  EXPECT_EQ(program_folder_of(std::string(509, 'a') + kPathSeparator + "p"), std::string(509, 'a'));
}

// A regular expression that matches exactly the text given.
std::string exactly(const std::string& text) {
  std::string re = "^";
  for (char c : text) {
    if (std::strchr("\\^$.|?*+()[]{}", c)) re += '\\';
    re += c;
  }
  return re + "$";
}

// A refused command line: its one message on standard error and exit status 2, before any
// disc is looked for. Each row runs in a child of its own, so a line that is not refused
// cannot take this test program down with it.
TEST(StartUp, BadCommandLineEndsWithAMessage) {
  const std::string no_folder = (fs::path(VSK_BINARY_DIR) / "no_such_folder" / "x.wav").string();
  struct Row {
    std::vector<std::string> args;
    std::string message;
  };
  const Row rows[] = {
      {{"--headless", "--frames", "ten"}, "bad value 'ten' for --frames: expected a number of fields (0 or more)"},
      {{"--headless", "--wav", no_folder, fixture("fixture_disc.bin")},
       "cannot create '" + no_folder + "' for --wav: " + std::strerror(ENOENT)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    EXPECT_EXIT(std::exit(run(row.args)), testing::ExitedWithCode(2), exactly(row.message + "\n"));
  }
}

TEST(StartUp, NoDiscImageIsFatal) {
  EXPECT_EXIT(run({"--headless", fixture("no_such_disc.bin")}), testing::ExitedWithCode(1),
              "FATAL: Could not find the Vaskerel disc image.\n\nPut the .bin/.cue in a 'rom' folder next to the "
              "program, or pass the path to the .cue or .bin as an argument.");
  EXPECT_EXIT(run({"--headless", fixture("loop_disc.bin")}), testing::ExitedWithCode(1),
              "FATAL: program module 'cdi_mirvo' not found on the disc \\(is this the right game\\?\\)");
}

// A folder for a test's "--wav" files, made afresh. Its name is fixed, not unique: a death test
// in the "threadsafe" style runs the test again in its child, which must meet the same files.
fs::path wav_folder(const char* name) {
  const fs::path folder = fs::path(VSK_BINARY_DIR) / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A start that is refused or ends before the run leaves the user's files as they were: an
// existing "--wav" file keeps its bytes, and a new name is not made. Only the last "--wav" is
// tried; an earlier one is not touched, even one that could not be made.
TEST(StartUp, AStartThatNeverRunsLeavesTheWavFilesAsTheyWere) {
  const fs::path folder = wav_folder("startup-wav-refused");
  const std::string kept = (folder / "keep.wav").string(), fresh = (folder / "new.wav").string();
  const std::string unmakeable = (folder / "no_such_folder" / "x.wav").string();
  const std::string old_sound = "RIFF, a recording the user keeps\n" + std::string(400, '\x5A');
  struct Row {
    const char* what;
    std::vector<std::string> args;
    int status;
  };
  const Row rows[] = {
      {"a refused option", {"--wav", kept, "--frames", "x", fixture("fixture_disc.bin")}, 2},
      {"a refused option, a new name", {"--wav", fresh, "--frames", "x", fixture("fixture_disc.bin")}, 2},
      {"the last --wav refused", {"--wav", kept, "--wav", unmakeable, fixture("fixture_disc.bin")}, 2},
      {"no image", {"--wav", kept, fixture("no_such_disc.bin")}, 1},
      {"no image, a new name", {"--wav", fresh, fixture("no_such_disc.bin")}, 1},
      {"not a disc image", {"--wav", kept, fixture("../CMakeCache.txt")}, 1},
      {"no main module", {"--wav", kept, fixture("game_renamed_disc.bin")}, 1},
      {"no main module, a new name", {"--wav", fresh, fixture("game_renamed_disc.bin")}, 1},
      {"a cut main module", {"--wav", kept, fixture("game_cut_disc.bin")}, 1},
      {"two --wav, no image", {"--wav", kept, "--wav", fresh, fixture("no_such_disc.bin")}, 1},
      {"two --wav, a new one first", {"--wav", fresh, "--wav", kept, fixture("game_renamed_disc.bin")}, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::ofstream(kept, std::ios::binary) << old_sound;
    fs::remove(fresh);
    std::vector<std::string> args = row.args;
    args.insert(args.begin(), "--headless");
    EXPECT_EXIT(std::exit(run(args)), testing::ExitedWithCode(row.status), "");
    EXPECT_TRUE(contents(kept) == old_sound) << "keep.wav now holds " << contents(kept).size() << " bytes";
    EXPECT_FALSE(fs::exists(fresh));
  }
  fs::remove_all(folder);
}

TEST(StartUp, HeadlessRunEndsAtTheFieldLimit) {
  // The save folder is next to the test program; the dumps land there.
  fs::path saves = fs::path(VSK_BINARY_DIR) / "saves_hd";
  for (int i = 1; i <= 4; ++i) fs::remove(saves / ("frame_00000" + std::to_string(i) + ".bmp"));
  // Start-up builds the entry table afresh from the registry, so the stand-in goes there.
  // The death test re-runs this test alone, so the registry is read for the first time there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  static RoutineRegistration stand_in("idle_loop", 0x100050, 0x100052, idle_loop, {});
  // The run replaces the last "--wav" file; an earlier one, here one that cannot be made, is
  // not tried.
  const fs::path folder = wav_folder("startup-wav-run");
  const fs::path wav = folder / "keep.wav";
  std::ofstream(wav, std::ios::binary) << "an older recording";
  EXPECT_EXIT(run({"--headless", "--dump", "1", "--wav", (folder / "no_such_folder" / "x.wav").string(), "--wav",
                   wav.string(), "--frames", "3", fixture("fixture_disc.bin")}),
              testing::ExitedWithCode(0), "disc image: .*fixture_disc.bin(.|\n)*reached 3 fields, exiting");
  EXPECT_TRUE(fs::exists(saves / "frame_000003.bmp"));
  EXPECT_FALSE(fs::exists(saves / "frame_000004.bmp"));
  EXPECT_EQ(fs::file_size(saves / "frame_000001.bmp"), 768u * 240 * 4 + 54);
  const std::string recorded = contents(wav);
  ASSERT_GE(recorded.size(), 44u);
  EXPECT_EQ(recorded.substr(0, 4), "RIFF");
  EXPECT_GT(recorded.size(), 44u) << "the fields' sound";
  fs::remove_all(folder);
}

}  // namespace
