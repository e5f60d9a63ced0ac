#include "host/startup.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "host/platform.h"
#include "host/player_folder.h"
#include "host/updater.h"
#include "runtime/core/entry_table.h"
#include "runtime/core/routine.h"
#include "runtime/core/run_options.h"

namespace fs = std::filesystem;

namespace {

int run(std::vector<std::string> args) {
  args.insert(args.begin(), "player_hd");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return start_runtime(kHdBuild, int(argv.size()), argv.data());
}

std::string fixture(const char* name) { return std::string(VSK_BINARY_DIR) + "/fixtures/" + name; }

// The starts of a test take the folder given as their program's folder from here on: the save
// folder is the test's own, and no two tests (ctest runs them at once) share one. The folder
// is made if need be; its save folder is returned.
fs::path start_in(const fs::path& folder) {
  static std::string program_file;
  fs::create_directories(folder);
  program_file = (folder / "player_hd").string();
  program_file_source = [] { return program_file; };
  return folder / "saves_hd";
}

// Stands in for the fixture module's code at its entry: a loop that only lets time pass.
uint32_t idle_loop(uint32_t) {
  COUNT(1000);
  if (deadline_reached()) timebase.event_flag = 1;
  return 0x100050;
}

// Start-up builds the entry table afresh from the registry, so the stand-in goes there. A
// death test in the "threadsafe" style re-runs its test alone, so the registry is read for the
// first time there.
void stand_in_idle_loop() {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  static RoutineRegistration stand_in("idle_loop", 0x100050, 0x100052, idle_loop, {});
}

TEST(StartUp, ProgramFolder) {
  EXPECT_EQ(program_folder_of(std::string("/opt/game") + kPathSeparator + "player_hd"), "/opt/game");
  EXPECT_EQ(program_folder_of("player_hd"), ".");
  EXPECT_EQ(program_folder_of(""), ".");
  EXPECT_EQ(program_folder_of(std::string(511, 'a') + kPathSeparator), std::string(511, 'a'));
  EXPECT_EQ(program_folder_of(std::string(4000, 'a') + kPathSeparator + "p"), std::string(4000, 'a'));
  EXPECT_EQ(program_folder_of(std::string(509, 'a') + kPathSeparator + "p"), std::string(509, 'a'));
}

// A regular expression that matches the text given, anywhere.
std::string literally(const std::string& text) {
  std::string re;
  for (char c : text) {
    if (std::strchr("\\^$.|?*+()[]{}", c)) re += '\\';
    re += c;
  }
  return re;
}
// ... that matches exactly the text given.
std::string exactly(const std::string& text) { return "^" + literally(text) + "$"; }
// ... that matches standard error ending with the line given.
std::string ending_with(const std::string& line) { return literally(line) + "\n$"; }

constexpr const char* kNoDiscFatal = "FATAL: Could not find the Vaskerel disc image.";

// A refused command line: its one message on standard error and exit status 2, before any
// disc is looked for. Each row runs in a child of its own, so a line that is not refused
// cannot take this test program down with it.
TEST(StartUp, BadCommandLineEndsWithAMessage) {
  const std::string no_folder = (fs::path(VSK_BINARY_DIR) / "no_such_folder" / "x.wav").string();
  struct Row {
    std::vector<std::string> args;
    std::string message;
    std::string first = "";  // for a start refused once the image is known: its first line
  };
  const std::string options =
      "the options are --headless, --no-update, --trace, --trace3, --dump N, --frames N, --aspect N, --filter N, "
      "--size WxH, --fullscreen, --windowed, --gdi, --interp, --no-runahead, --runahead, --fuzz N, --wav FILE, "
      "--script TEXT";
  const std::string expected_entry =
      "' in --script: expected a start field, an optional ':', one action and an optional ':' with a duration "
      "(e.g. 600:R:30), entries separated by ','";
  // Paths too long to show whole: a folder that is not there, and the image spelt with many
  // slashes. The image's name holds control characters, which reach no console or log raw.
  const std::string ds(100, 'd');
  const std::string deep = (fs::path(VSK_BINARY_DIR) / ds / ds / ds / "x.wav").string();
  const fs::path folder = fs::path(VSK_BINARY_DIR) / "startup-bad-command-line";
  fs::remove_all(folder);
  start_in(folder);
  const std::string image = (folder / "disc\x1B[2J\nname.bin").string();
  const std::string image_shown = (folder / "disc\\x1B[2J\\x0Aname.bin").string();
  fs::copy_file(fixture("fixture_disc.bin"), image);
  const std::string slashed = folder.string() + std::string(300, '/') + "disc\x1B[2J\nname.bin";
  // Two scripts that pass the 256 entries together, and an entry too long to show whole.
  std::string first, second;
  for (int i = 0; i < 200; ++i) first += std::to_string(i) + "U,";
  for (int i = 0; i < 60; ++i) second += std::to_string(i) + "D,";
  const std::string long_entry = "600:R:3" + std::string(131000, '0') + "x";
  const Row rows[] = {
      {{"--headless", "--frames", "ten"}, "bad value 'ten' for --frames: expected a number of fields (0 or more)"},
      {{"--headless", "--wav", no_folder, fixture("fixture_disc.bin")},
       "cannot create '" + no_folder + "' for --wav: " + std::strerror(ENOENT)},
      {{"--headless", "--frames", "2147483648"},
       "bad value '2147483648' for --frames: expected a number of fields (0 to 2,147,483,647)"},
      {{"--headless", "--fuzz", "99999999999"},
       "bad value '99999999999' for --fuzz: expected a whole number (-2,147,483,648 to 2,147,483,647)"},
      {{"--headless", "--script", first, "--script", second},
       "--script: entry 257 is one more than the 256 entries an input script holds"},
      {{"--headless", "--script", long_entry},
       "bad entry 1 '" + long_entry.substr(0, 80) +
           "...' in --script: expected a start field, an optional ':', one action and an optional ':' with a "
           "duration (e.g. 600:R:30), entries separated by ','"},
      {{"--headless", "--frmaes", "100", fixture("fixture_disc.bin")},
       "unknown option '--frmaes'; " + options + "; a disc image of that name is given as './--frmaes'"},
      {{"--headless", "-frames", "10", fixture("fixture_disc.bin")},
       "unknown option '-frames' (did you mean '--frames'?); a disc image of that name is given as './-frames'"},
      {{"--headless", "--script", "1:U,2:U,3:U", "--script", "4:U,xx"},
       "bad entry 5 'xx" + expected_entry.substr(0, 13) + " 2" + expected_entry.substr(13)},
      {{"--headless", "--script", "600:R:3,,700:L:3"}, "bad entry 2 '" + expected_entry},
      {{"--headless", "--script", "600:R:3\n700:L:3"}, "bad entry 1 (line 1) '600:R:3\\x0A" + expected_entry},
      {{"--headless", "--wav", deep, fixture("fixture_disc.bin")},
       "cannot create '" + deep.substr(0, 200) + "...' for --wav: " + std::strerror(ENOENT)},
      {{"--headless", "--wav", slashed, image},
       "cannot use '" + slashed.substr(0, 200) + "...' for --wav: it is the disc image '" + image_shown + "'",
       "disc image: " + image_shown},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    const std::string said = row.first.empty() ? exactly(row.message + "\n")
                                               : "^" + literally(row.first + "\n") + "(.|\n)*" + ending_with(row.message);
    EXPECT_EXIT(std::exit(run(row.args)), testing::ExitedWithCode(2), said);
  }
  fs::remove_all(folder);
}

// A program folder of a test's own for its starts in this program, made afresh and removed at
// the test's end.
struct OwnProgramFolder {
  fs::path folder, saves;
  explicit OwnProgramFolder(const char* name) : folder(fs::path(VSK_BINARY_DIR) / name) {
    fs::remove_all(folder);
    saves = start_in(folder);
  }
  ~OwnProgramFolder() { fs::remove_all(folder); }
};

TEST(StartUp, NoDiscImageIsFatal) {
  const OwnProgramFolder own("startup-no-disc");
  EXPECT_EXIT(run({"--headless", fixture("no_such_disc.bin")}), testing::ExitedWithCode(1),
              "FATAL: Could not find the Vaskerel disc image.\n\nPut the .bin/.cue in a 'rom' folder next to the "
              "program, or pass the path to the .cue or .bin as an argument.");
  EXPECT_EXIT(run({"--headless", fixture("loop_disc.bin")}), testing::ExitedWithCode(1),
              "FATAL: program module 'cdi_mirvo' not found on the disc: its directory is damaged "
              "\\(directory at lsn 19 listed twice, walked once\\)");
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

#ifndef _WIN32
[[noreturn]] void play_within(rlim_t bytes, const fs::path& player, std::vector<std::string> args);
#endif

// A start that is refused or ends before the run leaves the user's files as they were: an
// existing "--wav" file keeps its bytes, and a new name is not made. Only the last "--wav" is
// tried; an earlier one is not touched, even one that could not be made. A "--wav" that names
// a file the run reads or keeps (the disc image, its cue sheet, the player's own files) is
// refused once the image is known, before anything is written. Each row names a text its start
// must reach, so that a row that ends earlier than it says cannot pass.
TEST(StartUp, AStartThatNeverRunsLeavesTheWavFilesAsTheyWere) {
  const fs::path folder = wav_folder("startup-wav-refused");
  const fs::path saves = start_in(folder);
  // Left by a run whose refusal failed, it would fail every row from then on.
  fs::remove(saves / "nvr_wavrow");
  const std::string kept = (folder / "keep.wav").string(), fresh = (folder / "new.wav").string();
  const std::string unmakeable = (folder / "no_such_folder" / "x.wav").string();
  const std::string old_sound = "RIFF, a recording the user keeps\n" + std::string(400, '\x5A');
  // A copy of the image, never a link to the build's: a failed refusal would destroy it.
  const std::string image = (folder / "disc.bin").string(), link = (folder / "link.bin").string();
  const std::string cue = (folder / "disc.cue").string(), dotted = (folder / "." / "disc.bin").string();
  const std::string disc = contents(fixture("fixture_disc.bin")), sheet = "FILE \"disc.bin\" BINARY\n";
  ASSERT_GT(disc.size(), 37662u);
  std::ofstream(image, std::ios::binary) << disc;
  fs::create_hard_link(image, link);
  const std::string nvram = (saves / "nvr_csd").string(), log = (saves / "quarnel.log").string();
  const std::string lock = (saves / "player.lock").string();
  // A save the game has not written yet, named through another spelling of the save folder.
  const std::string unwritten = (saves / "." / "nvr_wavrow").string();
  const std::string unwritten_shown = (saves / "nvr_wavrow").string();
  const std::string kept_for_saves = ": such names are kept for the game's saves";
  const auto clash = [](const std::string& wav, const std::string& what) {
    return ending_with("cannot use '" + wav + "' for --wav: it is " + what);
  };
  struct Row {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string reach;  // a regular expression for standard error
  };
  const Row rows[] = {
      {"a refused option",
       {"--wav", kept, "--frames", "x", fixture("fixture_disc.bin")},
       2,
       "bad value 'x' for --frames"},
      {"a refused option, a new name",
       {"--wav", fresh, "--frames", "x", fixture("fixture_disc.bin")},
       2,
       "bad value 'x' for --frames"},
      {"the last --wav refused",
       {"--wav", kept, "--wav", unmakeable, fixture("fixture_disc.bin")},
       2,
       literally("cannot create '" + unmakeable + "' for --wav:")},
      {"no image", {"--wav", kept, fixture("no_such_disc.bin")}, 1, kNoDiscFatal},
      {"no image, a new name", {"--wav", fresh, fixture("no_such_disc.bin")}, 1, kNoDiscFatal},
      {"not a disc image", {"--wav", kept, fixture("../CMakeCache.txt")}, 1, kNoDiscFatal},
      {"no main module", {"--wav", kept, fixture("game_renamed_disc.bin")}, 1, "FATAL: .*program module 'cdi_mirvo'"},
      {"no main module, a new name",
       {"--wav", fresh, fixture("game_renamed_disc.bin")},
       1,
       "FATAL: .*program module 'cdi_mirvo'"},
      {"a cut main module", {"--wav", kept, fixture("game_cut_disc.bin")}, 1, "FATAL: .*program module 'cdi_mirvo'"},
      {"two --wav, no image", {"--wav", kept, "--wav", fresh, fixture("no_such_disc.bin")}, 1, kNoDiscFatal},
      {"two --wav, a new one first",
       {"--wav", fresh, "--wav", kept, fixture("game_renamed_disc.bin")},
       1,
       "FATAL: .*program module 'cdi_mirvo'"},
      {"the image itself", {"--wav", image, image}, 2, clash(image, "the disc image '" + image + "'")},
      {"a hard link to the image", {"--wav", link, image}, 2, clash(link, "the disc image '" + image + "'")},
      {"the image spelt another way", {"--wav", dotted, image}, 2, clash(dotted, "the disc image '" + image + "'")},
      {"the image's cue sheet", {"--wav", cue, cue}, 2, clash(cue, "the disc image's cue sheet '" + cue + "'")},
      {"the image a cue sheet names", {"--wav", image, cue}, 2, clash(image, "the disc image '" + image + "'")},
      {"an NVRAM file",
       {"--wav", nvram, image},
       2,
       clash(nvram, "the player's own file '" + nvram + "'" + kept_for_saves)},
      {"the log", {"--wav", log, image}, 2, clash(log, "the player's own file '" + log + "'")},
      {"the save folder's lock", {"--wav", lock, image}, 2, clash(lock, "the player's own file '" + lock + "'")},
      {"an NVRAM file not made yet",
       {"--wav", unwritten, image},
       2,
       clash(unwritten, "the player's own file '" + unwritten_shown + "'" + kept_for_saves)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::ofstream(kept, std::ios::binary) << old_sound;
    fs::remove(fresh);
    std::ofstream(image, std::ios::binary) << disc;  // rewritten in place: the link stays one
    std::ofstream(cue, std::ios::binary) << sheet;
    std::vector<std::string> args = row.args;
    args.insert(args.begin(), "--headless");
    EXPECT_EXIT(std::exit(run(args)), testing::ExitedWithCode(row.status), row.reach);
    EXPECT_TRUE(contents(kept) == old_sound) << "keep.wav now holds " << contents(kept).size() << " bytes";
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_FALSE(fs::exists(unwritten));
    EXPECT_TRUE(contents(image) == disc) << "the image now holds " << contents(image).size() << " bytes";
    EXPECT_EQ(contents(cue), sheet);
  }
#ifndef _WIN32
  // The files beside a player of its own: the list that names the image (read, there but not
  // read, not there yet) and the save folder's files that a run makes. Each refusal is the
  // last line of that player's log too.
  const fs::path home = folder / "own";
  fs::create_directories(home);
  const fs::path player = player_in(home);
  const fs::path own_saves = home / "saves_hd";
  const std::string list = (home / "rom_path.txt").string(), list_line = image + "\n";
  const std::string list_shown = "the file that names the disc image, '" + list + "'";
  const std::string dump = (own_saves / "frame_000060.bmp").string(), memory = (own_saves / "ramdump.bin").string();
  const std::string writing = (own_saves / "new.settings.ini").string(), upper = (own_saves / "NVR_rec.wav").string();
  const std::string other_case = (own_saves / "Settings.ini").string();
  const std::string old_memory(1000, '\x4D');
  const struct Own {
    const char* what;
    bool listed;  // rom_path.txt is there
    std::vector<std::string> args;
    int status;
    std::string reach;
  } own_rows[] = {
      {"the list that named the image", true, {"--wav", list}, 2, clash(list, list_shown)},
      {"the list, an image given", true, {"--wav", list, image}, 2, clash(list, list_shown)},
      {"the list not there yet, spelt another way",
       false,
       {"--wav", (own_saves / ".." / "rom_path.txt").string(), image},
       2,
       clash((own_saves / ".." / "rom_path.txt").string(), list_shown)},
      {"a frame dump not made yet",
       false,
       {"--wav", dump, image},
       2,
       clash(dump, "the player's own file '" + dump + "'")},
      {"the memory dump", false, {"--wav", memory, image}, 2, clash(memory, "the player's own file '" + memory + "'")},
      {"the settings while written",
       false,
       {"--wav", writing, image},
       2,
       clash(writing, "the player's own file '" + writing + "'")},
      {"an NVRAM name in capitals",
       false,
       {"--wav", upper, image},
       2,
       clash(upper, "the player's own file '" + upper + "'" + kept_for_saves)},
      // A file system that tells case apart has no settings file of that name.
      {"the settings' name in another case", false, {"--interp", "--wav", other_case, image}, 0, "F\\$Exit\\(0\\)"},
  };
  for (const Own& row : own_rows) {
    SCOPED_TRACE(row.what);
    fs::remove(list);
    if (row.listed) std::ofstream(list, std::ios::binary) << list_line;
    std::ofstream(memory, std::ios::binary) << old_memory;
    for (const std::string& made : {dump, writing, upper, other_case}) fs::remove(made);
    EXPECT_EXIT(play_within(RLIM_INFINITY, player, row.args), testing::ExitedWithCode(row.status), row.reach);
    if (row.listed) EXPECT_EQ(contents(list), list_line);
    else EXPECT_FALSE(fs::exists(list));
    EXPECT_TRUE(contents(memory) == old_memory) << "ramdump.bin now holds " << contents(memory).size() << " bytes";
    for (const std::string& made : {dump, writing, upper}) EXPECT_FALSE(fs::exists(made)) << made;
    EXPECT_FALSE(fs::exists(own_saves / "settings.ini"));
    EXPECT_TRUE(contents(image) == disc) << "the image now holds " << contents(image).size() << " bytes";
    if (row.status == 2) {
      const std::string log_text = contents(own_saves / "quarnel.log");
      EXPECT_TRUE(std::regex_search(log_text, std::regex(row.reach))) << log_text;
    } else {
      EXPECT_TRUE(fs::exists(other_case)) << "the recording";
    }
  }
#endif
  fs::remove_all(folder);
}

TEST(StartUp, HeadlessRunEndsAtTheFieldLimit) {
  stand_in_idle_loop();
  // The run replaces the last "--wav" file; an earlier one, here one that cannot be made, is
  // not tried. The dumps land in the save folder.
  const fs::path folder = wav_folder("startup-wav-run");
  const fs::path saves = start_in(folder);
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

// A disc image that is refused says which path was tried and why, on the line before the
// fatal text.
TEST(StartUp, ARefusedImageSaysWhichAndWhy) {
  const fs::path folder = wav_folder("startup-image-refused");
  start_in(folder);
  const auto path = [&](const char* name) { return (folder / name).string(); };
  std::ofstream(path("disc.bin"), std::ios::binary) << contents(fixture("fixture_disc.bin"));
  std::ofstream(path("empty.bin"), std::ios::binary);
  std::string noise(40000, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = char((i * 2654435761u) >> 13);
  std::ofstream(path("noise.bin"), std::ios::binary) << noise;
  fs::create_directories(path("folder.bin"));
  std::ofstream(path("indented.cue"), std::ios::binary) << "  FILE \"disc.bin\" BINARY\n";
  std::ofstream(path("unquoted.cue"), std::ios::binary) << "FILE disc.bin BINARY\n";
  std::ofstream(path("nowhere.cue"), std::ios::binary) << "FILE \"missing.bin\" BINARY\n";
  // 1,036 characters whose first 1,023 name the image.
  const std::string whole = folder.string() + std::string(1023 - folder.string().size() - 9, '/') + "/disc.bin";
  const std::string too_long = whole + ".missing-file";
  ASSERT_EQ(too_long.size(), 1036u);
  const struct Row {
    std::string image, shown, reason;
  } rows[] = {
      {path("missing.bin"), path("missing.bin"), std::strerror(ENOENT)},
      {path("empty.bin"), path("empty.bin"), "0 bytes, too short for a CD-i image"},
      {path("folder.bin"), path("folder.bin"), "a folder"},
      {"/dev/zero", "/dev/zero", "not a regular file"},
      {path("noise.bin"), path("noise.bin"), "no CD-i label at byte 37,657"},
      {fixture("bad_label_disc.bin"), fixture("bad_label_disc.bin"), "no CD-i label at byte 37,657"},
      {path("indented.cue"), path("indented.cue"), "no FILE line with a quoted name"},
      {path("unquoted.cue"), path("unquoted.cue"), "no FILE line with a quoted name"},
      {path("nowhere.cue"), path("nowhere.cue"), "it names '" + path("missing.bin") + "': " + std::strerror(ENOENT)},
      {too_long, too_long.substr(0, 200) + "...", "the path is longer than 1,023 characters"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.shown);
    EXPECT_EXIT(run({"--headless", row.image}), testing::ExitedWithCode(1),
                literally("cannot use '" + row.shown + "' as the disc image: " + row.reason + "\n" + kNoDiscFatal));
  }
  fs::remove_all(folder);
}

// One process that starts twice keeps the save folder it holds: the first start is refused
// at its "--wav" file, which is tried once the folder is held; the second plays, on the one
// lock it took, not opened again (a second lock of its own would find the folder in use).
TEST(StartUp, ASecondStartOfOneProcessKeepsItsSaveFolder) {
  const OwnProgramFolder own("startup-start-twice");
  const std::string unmakeable = (own.folder / "no_such_folder" / "x.wav").string();
  EXPECT_EXIT(
      {
        const int first = run({"--headless", "--interp", "--wav", unmakeable, fixture("fixture_disc.bin")});
        if (first != 2) std::exit(100 + first);
        std::exit(run({"--headless", "--interp", fixture("fixture_disc.bin")}));
      },
      testing::ExitedWithCode(0),
      "^" + literally("cannot create '" + unmakeable + "' for --wav: " + std::strerror(ENOENT) + "\n") +
          "disc image: (.|\n)*F\\$Exit\\(0\\)\n$");
}

// A save folder that cannot be locked (here a folder stands at the lock's name) plays on as
// before, with one line that says so; what a last run left unfinished there is left alone,
// for another player may be writing it.
TEST(StartUp, ASaveFolderThatCannotBeLockedPlaysOn) {
  const OwnProgramFolder own("startup-no-lock");
  const std::string lock = (own.saves / "player.lock").string();
  fs::create_directories(lock);
  std::ofstream(own.saves / "new.settings.ini", std::ios::binary) << "aspect=1\n";
  const std::string line = "cannot lock '" + lock +
                           "' (it is not a regular file): another player could use the save folder at the same time";
  EXPECT_EXIT(std::exit(run({"--headless", "--interp", fixture("fixture_disc.bin")})), testing::ExitedWithCode(0),
              "^" + literally(line + "\ndisc image: ") + "(.|\n)*F\\$Exit\\(0\\)\n$");
  EXPECT_EQ(contents(own.saves / "new.settings.ini"), "aspect=1\n");
  EXPECT_EQ(contents(own.saves / "quarnel.log").find(line + "\n"), 0u);
  EXPECT_TRUE(fs::is_directory(lock));
}

// A run killed between a whole-file write and its rename leaves the file under the name it has
// while written; the next start, holding the folder, removes every such file (a link there as
// a link, what it leads to kept), each with a line on the console and in the log. Names near
// them are the user's, and a folder is no file the player wrote.
TEST(StartUp, TheLastRunsUnfinishedWritesAreRemovedAtStart) {
  const OwnProgramFolder own("startup-left-overs");
  fs::create_directories(own.saves);
  const fs::path target = own.folder / "target.bmp";
  std::ofstream(target, std::ios::binary) << "the user's";
  const std::vector<std::string> removed = {"new.frame_000060.bmp", "new.settings.ini", "new.ramdump.bin",
                                            "new.frame_1234567.bmp"};
  const std::vector<std::string> kept = {"new.frame_60.bmp", "new.notes.txt",   "NEW.settings.ini",
                                         "frame_000060.bmp", "new.quarnel.log", "old.settings.ini"};
  for (const std::string& name : removed) std::ofstream(own.saves / name, std::ios::binary) << std::string(1000, 'B');
  for (const std::string& name : kept) std::ofstream(own.saves / name, std::ios::binary) << name;
  fs::create_symlink(target, own.saves / "new.frame_000120.bmp");
  fs::create_directories(own.saves / "new.frame_000180.bmp");
  EXPECT_EXIT(std::exit(run({"--headless", "--interp", fixture("fixture_disc.bin")})), testing::ExitedWithCode(0),
              "F\\$Exit\\(0\\)\n$");
  const std::string log = contents(own.saves / "quarnel.log");
  for (const std::string& name : removed) {
    EXPECT_FALSE(fs::exists(own.saves / name)) << name;
    const std::string line =
        "removed '" + (own.saves / name).string() + "': the last run ended before it was complete\n";
    EXPECT_NE(log.find(line), std::string::npos) << line << log;
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(own.saves / "new.frame_000120.bmp")));
  EXPECT_NE(log.find("removed '" + (own.saves / "new.frame_000120.bmp").string() + "'"), std::string::npos) << log;
  EXPECT_EQ(contents(target), "the user's");
  for (const std::string& name : kept) EXPECT_EQ(contents(own.saves / name), name);
  EXPECT_TRUE(fs::is_directory(own.saves / "new.frame_000180.bmp"));
  EXPECT_EQ(log.find("new.frame_000180.bmp"), std::string::npos) << log;
}

#ifndef _WIN32
// Runs the player under a file-size limit, as on a disk that takes only so many bytes: a write
// past it fails with "File too large" (the player ignores the signal that would end it; the
// child leaves it at its default, as a shell does). The player's standard error comes back
// through a pipe, which no limit touches: the death test's own capture of it is a file.
[[noreturn]] void play_within(rlim_t bytes, const fs::path& player, std::vector<std::string> args) {
  args.insert(args.begin(), {player.string(), "--headless", "--no-update"});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) std::exit(126);
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipe_ends[1], 2);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    std::signal(SIGXFSZ, SIG_DFL);
    const rlimit limit = {bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(pipe_ends[1]);
  char text[4096];
  for (ssize_t n; (n = read(pipe_ends[0], text, sizeof text)) > 0;) std::fwrite(text, 1, size_t(n), stderr);
  int status = 0;
  waitpid(child, &status, 0);
  std::exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

uint32_t le32(const std::string& b, size_t at) {
  return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

// A "--wav" whose header cannot be written when the run begins (here nothing can be written)
// refuses the start and leaves the files as they were: an existing file keeps its bytes, a new
// name is not made, and a link stays a link, its missing target still missing.
TEST(StartUp, AWavFileThatCannotBeWrittenIsLeftAsItWas) {
  const fs::path folder = wav_folder("startup-wav-limit");
  const fs::path player = player_in(folder);
  const std::string kept = (folder / "keep.wav").string(), fresh = (folder / "new.wav").string();
  const fs::path link = folder / "link.wav", target = folder / "target.wav";
  fs::create_symlink("target.wav", link);
  const std::string old_sound(415, 'R');
  for (const std::string& wav : {kept, fresh, link.string()}) {
    SCOPED_TRACE(wav);
    std::ofstream(kept, std::ios::binary) << old_sound;
    const std::string refusal = wav == kept ? "cannot write over '" + wav + "' for --wav: " + std::strerror(EFBIG) +
                                                  "; the file was left as it was"
                                            : "cannot create '" + wav + "' for --wav: " + std::strerror(EFBIG);
    EXPECT_EXIT(play_within(0, player, {"--wav", wav, fixture("fixture_disc.bin")}), testing::ExitedWithCode(2),
                ending_with(refusal));
    EXPECT_TRUE(contents(kept) == old_sound) << "keep.wav now holds " << contents(kept).size() << " bytes";
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
  }
  fs::remove_all(folder);
}

// Sets or clears a file's mark (FS_APPEND_FL: chattr +a, FS_IMMUTABLE_FL: chattr +i): 0, or
// the system's error number.
int set_file_mark(const std::string& path, int mark, bool on) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return errno;
  int flags = 0, error = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 ? 0 : errno;
  flags = on ? flags | mark : flags & ~mark;
  if (!error && ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) error = errno;
  close(fd);
  return error;
}
int set_append_only(const std::string& path, bool on) { return set_file_mark(path, FS_APPEND_FL, on); }

// An existing "--wav" file that may be appended to but not replaced (append-only, chattr +a),
// or that its owner made read-only, is refused while the command line is read, before
// anything is written, and keeps its bytes. Root's open would let the read-only one through.
TEST(StartUp, AWavFileThatCannotBeReplacedIsRefusedAsItWas) {
  const std::string wav = (fs::path(VSK_BINARY_DIR) / "startup-wav-append-only" / "keep.wav").string();
  set_append_only(wav, false);  // a death test's second run of this test meets the first's file
  const fs::path folder = wav_folder("startup-wav-append-only");
  const fs::path player = player_in(folder);
  const std::string old_sound(21, 'R');

  std::ofstream(wav, std::ios::binary) << old_sound;
  fs::permissions(wav, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EXIT(play_within(1 << 30, player, {"--wav", wav, fixture("fixture_disc.bin")}), testing::ExitedWithCode(2),
              exactly("cannot write over '" + wav + "' for --wav: it is read-only; the file was left as it was\n"));
  EXPECT_EQ(contents(wav), old_sound);
  fs::permissions(wav, fs::perms::owner_read | fs::perms::owner_write);

  if (const int error = set_append_only(wav, true)) {
    fs::remove_all(folder);
    GTEST_SKIP() << "the file system does not let a file be made append-only here: " << std::strerror(error);
  }
  EXPECT_EXIT(play_within(1 << 30, player, {"--wav", wav, fixture("fixture_disc.bin")}), testing::ExitedWithCode(2),
              exactly("cannot write over '" + wav + "' for --wav: " + std::strerror(EPERM) +
                      "; the file was left as it was\n"));
  EXPECT_EQ(set_append_only(wav, false), 0);
  EXPECT_EQ(contents(wav), old_sound);
  fs::remove_all(folder);
}

// A program whose path is longer than the first 512 bytes asked for (a few deep folders, or
// fewer in a script of two or three bytes a letter) keeps its save folder and log beside
// itself, not in the current folder.
TEST(StartUp, AProgramInADeepFolderKeepsItsFilesBesideItself) {
  const fs::path top = wav_folder("startup-deep-folder");
  fs::path folder = top;
  for (int i = 0; i < 6; ++i) folder /= "\xD0\xBF\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0 \xE6\xB5\x8B\xE8\xAF\x95 " + std::string(80, char('a' + i));
  fs::create_directories(folder);
  ASSERT_GT((folder / "player_hd").string().size(), 600u);
  const fs::path player = player_in(folder);
  const std::string missing = (top / "no_such.bin").string();
  EXPECT_EXIT(play_within(RLIM_INFINITY, player, {missing}), testing::ExitedWithCode(1),
              literally("Could not find the Vaskerel disc image"));
  EXPECT_NE(contents(folder / "saves_hd" / "quarnel.log").find("Could not find the Vaskerel disc image"),
            std::string::npos);
  fs::remove_all(top);
}

// A recording that fails while the run goes on stops with one line, and keeps the whole frames
// that reached the file under a header that says so; the run plays on to its F$Exit(0), and
// ends with status 1 instead, its last line saying why.
TEST(StartUp, ARecordingThatFailsMakesTheRunAFailure) {
  const fs::path folder = wav_folder("startup-wav-cut");
  const fs::path player = player_in(folder);
  const std::string wav = (folder / "cut.wav").string();
  // The stream records about 223 KB; the limit falls inside a frame.
  EXPECT_EXIT(play_within(100001, player, {"--interp", "--wav", wav, fixture("soundwav_stream.bin")}),
              testing::ExitedWithCode(1),
              literally("wav dump '" + wav + "' could not be written after ") + "[0-9]+\\.[0-9][0-9]" +
                  literally(" s of sound (" + std::string(std::strerror(EFBIG)) + "); recording stopped\n") +
                  "(.|\n)*F\\$Exit\\(0\\)\n" +
                  ending_with("the recording '" + wav + "' is incomplete; exiting with status 1"));
  const std::string recorded = contents(wav);
  ASSERT_GE(recorded.size(), 44u);
  EXPECT_EQ(recorded.substr(0, 4), "RIFF");
  EXPECT_EQ(le32(recorded, 40), recorded.size() - 44) << "the data size";
  EXPECT_EQ(le32(recorded, 4), recorded.size() - 8) << "the RIFF size";
  EXPECT_EQ(recorded.size() % 4, 0u) << "whole frames";
  EXPECT_GT(recorded.size(), 50000u) << "the sound before the failure";
  fs::remove_all(folder);
}

// Runs the player headless with the standard descriptors given closed and the others on the
// null device; its exit status.
int play_with_closed(const fs::path& player, std::vector<std::string> args, const std::vector<int>& closed) {
  args.insert(args.begin(), {player.string(), "--headless", "--no-update"});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
    close(null);
    for (int fd : closed) close(fd);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// With the console's streams closed and no log to be had (its name is a folder), the first
// files the run opens would take the streams' numbers and the console's lines would go into
// them: the save and the recording are each what a run with a console writes.
TEST(StartUp, ClosedConsoleStreamsWriteIntoNothing) {
  const fs::path folder = wav_folder("startup-closed-streams");
  // Appends to an NVRAM file every 16 fields and plays sound maps; its F$Exit at field 100.
  const std::string disc = fixture("runahead_exit_disc.bin");
  const auto args = [&](const fs::path& home, bool wav) {
    std::vector<std::string> a = {"--interp", "--no-runahead"};
    if (wav) a.insert(a.end(), {"--wav", (home / "sound.wav").string()});
    a.push_back(disc);
    return a;
  };
  const fs::path console = folder / "console";
  fs::create_directories(console);
  ASSERT_EQ(play_with_closed(player_in(console), args(console, true), {}), 0);
  const std::string save = contents(console / "saves_hd" / "nvr_busy"), sound = contents(console / "sound.wav");
  ASSERT_FALSE(save.empty());
  ASSERT_GT(sound.size(), 44u);
  const struct Row {
    const char* what;
    bool wav;
    std::vector<int> closed;
  } rows[] = {
      {"the save", false, {1, 2}},
      {"the save and a recording", true, {1, 2}},
      {"all three streams closed", true, {0, 1, 2}},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const fs::path home = folder / ("closed" + std::to_string(++n));
    fs::create_directories(home);
    const fs::path player = player_in(home);
    fs::create_directories(home / "saves_hd" / "quarnel.log");
    EXPECT_EQ(play_with_closed(player, args(home, row.wav), row.closed), 0);
    const std::string saved = contents(home / "saves_hd" / "nvr_busy");
    EXPECT_TRUE(saved == save) << "nvr_busy holds " << saved.size() << " bytes, not " << save.size() << ": "
                               << saved.substr(0, 200);
    if (row.wav) {
      const std::string recorded = contents(home / "sound.wav");
      EXPECT_TRUE(recorded == sound) << "sound.wav holds " << recorded.size() << " bytes, not " << sound.size();
    }
  }
  fs::remove_all(folder);
}

// Every name in a folder with its bytes and its time of change, and the folder's own time,
// which a file made and removed again moves too.
std::string folder_state(const fs::path& folder) {
  const auto when = [](const fs::path& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0 ? std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec)
                                      : std::string("none");
  };
  std::vector<std::string> lines;
  for (const fs::directory_entry& e : fs::directory_iterator(folder))
    lines.push_back(e.path().filename().string() + " " + when(e.path()) + " " + contents(e.path()));
  std::sort(lines.begin(), lines.end());
  std::string state = when(folder) + "\n";
  for (const std::string& line : lines) state += line + "\n";
  return state;
}

// A read lock on a file's first byte, as the wine server takes one for a Windows player's
// lock: fcntl's answer, with errno set where it is refused.
int read_lock_first_byte(int fd) {
  struct flock first_byte = {};
  first_byte.l_type = F_RDLCK;
  first_byte.l_whence = SEEK_SET;
  first_byte.l_len = 1;
  return fcntl(fd, F_SETLK, &first_byte);
}

// A second player on a save folder that a running player holds ends with one line and status
// 1, and touches nothing there: not the other's half-written save and its old copy (which
// its settling would take for a dead run's), not its log, not the left-over of a whole-file
// write, not a "--wav" file there. Once the other has ended (killed: the lock goes with the
// process), the next start has the folder and settles it.
TEST(StartUp, ASaveFolderInUseByAnotherPlayerIsLeftAsItWas) {
  // Each start in a fork of this process as it stands: a "threadsafe" child would run the test
  // again from its start, with another player of its own.
  GTEST_FLAG_SET(death_test_style, "fast");
  const fs::path folder = wav_folder("startup-folder-in-use");
  const fs::path player = player_in(folder);
  const fs::path saves = start_in(folder);
  const std::string disc = fixture("game_disc.bin");
  const pid_t other = fork();
  if (other == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    execl(player.c_str(), player.c_str(), "--headless", "--no-update", "--frames", "1000000", disc.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(other, 0);
  // Ended however the test ends, and never left stopped.
  struct Reaped {
    pid_t pid;
    ~Reaped() {
      if (pid <= 0) return;
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } reaped{other};
  // Held still once its log says that its start is past the folder.
  for (int i = 0; i < 3000 && contents(saves / "quarnel.log").find("disc image: ") == std::string::npos; ++i)
    usleep(10000);
  kill(other, SIGSTOP);
  int status = 0;
  ASSERT_EQ(waitpid(other, &status, WUNTRACED), other);
  ASSERT_TRUE(WIFSTOPPED(status)) << "the other player ended first: " << status;
  std::ofstream(saves / "new.nvr_slot", std::ios::binary) << "half of a new save";
  std::ofstream(saves / "old.nvr_slot", std::ios::binary) << "the old save";
  std::ofstream(saves / "new.settings.ini", std::ios::binary) << "aspect=";
  std::ofstream(saves / "keep.wav", std::ios::binary) << "a recording";
  const std::string before = folder_state(saves), log = contents(saves / "quarnel.log");
  ASSERT_NE(log.find("disc image: "), std::string::npos) << log;
  usleep(20000);  // a file made now would show in the folder's time
  const std::string in_use = "the save folder '" + saves.string() + "' is in use by another player\n";
  for (const std::vector<std::string>& wav :
       {std::vector<std::string>{}, {"--wav", (saves / "rec.wav").string()}, {"--wav", (saves / "keep.wav").string()},
        {"--wav", (saves / "no_such_folder" / "x.wav").string()}}) {
    SCOPED_TRACE(wav.empty() ? "no --wav" : wav[1]);
    std::vector<std::string> args = {"--headless", "--interp"};
    args.insert(args.end(), wav.begin(), wav.end());
    args.push_back(fixture("fixture_disc.bin"));
    EXPECT_EXIT(std::exit(run(args)), testing::ExitedWithCode(1), exactly(in_use));
    EXPECT_EQ(folder_state(saves), before);
  }
  // Nor can a Windows player under wine, whose server takes a record lock on the first byte.
  {
    const int fd = open((saves / "player.lock").c_str(), O_RDONLY);
    errno = 0;
    EXPECT_EQ(read_lock_first_byte(fd), -1) << "a record lock was had";
    EXPECT_TRUE(errno == EAGAIN || errno == EACCES) << std::strerror(errno);
    close(fd);
  }
  EXPECT_EQ(kill(other, 0), 0) << "the other player is still there";
  kill(other, SIGKILL);
  waitpid(other, &status, 0);
  reaped.pid = -1;
  EXPECT_EXIT(std::exit(run({"--headless", "--interp", fixture("fixture_disc.bin")})), testing::ExitedWithCode(0),
              "F\\$Exit\\(0\\)\n$");
  const std::string next_log = contents(saves / "quarnel.log");
  EXPECT_NE(next_log.find("removed '" + (saves / "new.settings.ini").string() + "'"), std::string::npos) << next_log;
  EXPECT_EQ(contents(saves / "nvr_slot"), "the old save");
  EXPECT_FALSE(fs::exists(saves / "new.nvr_slot"));
  EXPECT_FALSE(fs::exists(saves / "old.nvr_slot"));
  fs::remove_all(folder);
}

// The save folder held otherwise than by a native player's lock on a lock file it can write:
// by a record lock on the lock file's first byte, as a Windows player under wine holds it (its
// server takes a read lock), or by a player's lock on a lock file that cannot be opened for
// writing (immutable, chattr +i, which root cannot write either), which it locks all the
// same. A start there ends with the in-use line and status 1.
TEST(StartUp, ASaveFolderHeldByAnotherKindOfLockIsInUse) {
  // Each start in a fork of this process, which holds the lock meanwhile.
  GTEST_FLAG_SET(death_test_style, "fast");
  const std::string lock = (fs::path(VSK_BINARY_DIR) / "startup-lock-kinds" / "saves_hd" / "player.lock").string();
  // Never left immutable, which would keep the folder from being removed.
  set_file_mark(lock, FS_IMMUTABLE_FL, false);
  const OwnProgramFolder own("startup-lock-kinds");
  struct Unmarked {
    std::string lock;
    ~Unmarked() { set_file_mark(lock, FS_IMMUTABLE_FL, false); }
  } unmarked{lock};
  const std::string in_use = "the save folder '" + own.saves.string() + "' is in use by another player\n";
  const struct Row {
    const char* what;
    bool immutable;
  } rows[] = {{"a record lock on the first byte", false}, {"a lock file that cannot be written", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::create_directories(own.saves);
    std::ofstream(lock, std::ios::binary).flush();
    if (row.immutable)
      if (const int error = set_file_mark(lock, FS_IMMUTABLE_FL, true))
        GTEST_SKIP() << "the file system does not let a file be made immutable here: " << std::strerror(error);
    const int fd = open(lock.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    if (row.immutable) EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0) << std::strerror(errno);
    else EXPECT_EQ(read_lock_first_byte(fd), 0) << std::strerror(errno);
    EXPECT_EXIT(std::exit(run({"--headless", "--interp", fixture("fixture_disc.bin")})), testing::ExitedWithCode(1),
                exactly(in_use));
    close(fd);
  }
}

// What the stood-in update step found when it ran, written beside the program: whether the
// save folder was there, whether its lock was free for another process (the program the step
// restarts), whether a log was open there.
fs::path step_seen;
void stood_in_step() {
  const fs::path saves = step_seen.parent_path() / "saves_hd";
  std::string seen = fs::is_directory(saves) ? "folder made" : "no folder";
  const int fd = open((saves / "player.lock").c_str(), O_RDONLY | O_CLOEXEC);
  seen += fd < 0 ? ", no lock file" : flock(fd, LOCK_EX | LOCK_NB) == 0 ? ", lock free" : ", lock held";
  if (fd >= 0) close(fd);
  seen += fs::exists(saves / "quarnel.log") ? ", a log" : ", no log";
  std::ofstream(step_seen, std::ios::binary) << seen << "\n";
}

// The update step (stood in: the Linux build has none) runs only on a save folder that no
// other player holds, for the script may replace the program that plays there: a held folder
// ends the start with the in-use line before the step, with nothing made there. The step finds
// the folder made and its lock free, so that the program it restarts can take it, and no log
// yet. A folder that cannot be locked is updated as before; "--no-update" and "--headless"
// still skip the step.
TEST(StartUp, TheUpdateStepRunsOnlyOnASaveFolderNoOtherPlayerHolds) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child must meet this folder and its holder
  const OwnProgramFolder own("startup-update-step");
  step_seen = own.folder / "step.txt";
  struct StoodIn {
    StoodIn() {
      update_step_due_source = [] { return true; };
      update_step_source = stood_in_step;
    }
    ~StoodIn() {
      update_step_due_source = update_step_due;
      update_step_source = run_updater;
    }
  } stood_in;
  const std::string disc = fixture("fixture_disc.bin");
  const std::string lock = (own.saves / "player.lock").string();
  const std::string seen = "folder made, lock free, no log\n";
  const std::string in_use = "the save folder '" + own.saves.string() + "' is in use by another player\n";
  const std::string played = "F\\$Exit\\(0\\)\n$";
  enum Folder { kNone, kHeld, kLockIsAFolder };
  struct Row {
    const char* shown;
    Folder folder;
    std::vector<std::string> args;
    int status;
    std::string output;  // a regular expression
    std::string step;    // what the step saw, "" when it did not run
  };
  const std::vector<Row> rows = {
      {"a free folder", kNone, {"--interp", disc}, 0, played, seen},
      {"a folder another player holds", kHeld, {"--interp", disc}, 1, exactly(in_use), ""},
      {"the same with --wav", kHeld, {"--interp", "--wav", (own.saves / "rec.wav").string(), disc}, 1,
       exactly(in_use), ""},
      {"a folder that cannot be locked", kLockIsAFolder, {"--interp", disc}, 0,
       "^" + literally("cannot lock '" + lock + "' (it is not a regular file)") + "(.|\n)*" + played, seen},
      {"--no-update", kNone, {"--no-update", "--interp", disc}, 0, played, ""},
      {"--headless", kNone, {"--headless", "--interp", disc}, 0, played, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.shown);
    fs::remove_all(own.saves);
    fs::remove(step_seen);
    if (row.folder == kLockIsAFolder) fs::create_directories(lock);
    // The other player's hold: a process of its own that locks the file as a player does.
    struct Holder {
      pid_t pid = -1;
      ~Holder() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    } holder;
    if (row.folder == kHeld) {
      fs::create_directories(own.saves);
      int ready[2];
      ASSERT_EQ(pipe(ready), 0);
      holder.pid = fork();
      if (holder.pid == 0) {
        std::string why;
        const char held = platform_hold_lock_file(lock.c_str(), &why) == FileLock::kHeld ? 'h' : 'n';
        if (write(ready[1], &held, 1) != 1) _exit(1);
        pause();
        _exit(0);
      }
      close(ready[1]);
      char held = 0;
      const ssize_t got = read(ready[0], &held, 1);
      close(ready[0]);
      ASSERT_GT(holder.pid, 0);
      ASSERT_EQ(got, 1);
      ASSERT_EQ(held, 'h');
    }
    run_options.headless = false;  // as a fresh process has it; another test here may have set it
    EXPECT_EXIT(std::exit(run(row.args)), testing::ExitedWithCode(row.status), row.output);
    EXPECT_EQ(fs::exists(step_seen) ? contents(step_seen) : "", row.step);
    if (row.folder == kHeld) {
      EXPECT_FALSE(fs::exists(own.saves / "quarnel.log"));
      EXPECT_FALSE(fs::exists(own.saves / "rec.wav"));
    }
  }
}
#endif

}  // namespace
