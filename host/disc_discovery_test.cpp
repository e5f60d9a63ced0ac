#include "host/disc_discovery.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "runtime/core/log.h"
#include "runtime/core/run_options.h"

namespace fs = std::filesystem;

namespace {

// A folder tree under the system temp folder; the test runs with its "cwd" subfolder as the
// current folder and its "prog" subfolder as the program folder. Both lie deep enough that the
// four levels the search climbs from each stay inside the tree, whatever the temp folder holds.
struct DiscSearch : testing::Test {
  fs::path root, prog, old_cwd;
  char out[1024];

  void SetUp() override {
    root = fs::temp_directory_path() / ("vsk_disc_" + std::to_string(getpid()) + "_" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "a" / "b" / "c" / "d" / "cwd");
    prog = root / "p" / "q" / "r" / "s" / "prog";
    fs::create_directories(prog);
    old_cwd = fs::current_path();
    fs::current_path(root / "a" / "b" / "c" / "d" / "cwd");
    run_options = RunOptions{};
    run_options.program_folder = prog.string();
    out[0] = '\0';
  }
  void TearDown() override {
    fs::current_path(old_cwd);
    fs::remove_all(root);
    run_options = RunOptions{};
  }
  // A raw image with (or without) the CD-i label at its place.
  static void image(const fs::path& p, bool labelled = true, size_t size = 37662) {
    fs::create_directories(p.parent_path());
    std::string bytes(size, '\0');
    if (labelled && size >= 37662) bytes.replace(kDiscLabelOffset, 5, "CD-I ");
    std::ofstream(p, std::ios::binary) << bytes;
  }
  static void text(const fs::path& p, const std::string& s) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << s;
  }
  std::string found() const { return out; }
};

TEST_F(DiscSearch, LabelTest) {
  image(root / "good.bin");
  image(root / "other.bin", false);
  image(root / "short.bin", true, 37661);
  EXPECT_EQ(is_cdi_image((root / "good.bin").c_str()), 1);
  EXPECT_EQ(is_cdi_image((root / "other.bin").c_str()), 0);
  EXPECT_EQ(is_cdi_image((root / "short.bin").c_str()), 0);
  EXPECT_EQ(is_cdi_image((root / "missing.bin").c_str()), 0);
  EXPECT_EQ(is_cdi_image(root.c_str()), 0);
}

TEST_F(DiscSearch, CueSheets) {
  text(root / "disc" / "game.cue", "REM x\n  FILE \"indented.bin\" BINARY\nFILE \"game image.bin\" BINARY\n"
                                   "FILE \"second.bin\" BINARY\n");
  read_cue_sheet((root / "disc" / "game.cue").c_str(), out, sizeof out);
  EXPECT_EQ(found(), (root / "disc" / "game image.bin").string());

  text(root / "disc" / "empty.cue", "TRACK 01 MODE2/2352\n");
  read_cue_sheet((root / "disc" / "empty.cue").c_str(), out, sizeof out);
  EXPECT_EQ(found(), (root / "disc" / "empty.cue").string());

  // Without a folder part the name stands alone; an absolute name stands as it is.
  fs::current_path(root / "disc");
  text(root / "disc" / "abs.cue", "FILE \"/x/y.bin\" BINARY\n");
  read_cue_sheet("abs.cue", out, sizeof out);
  EXPECT_EQ(found(), "/x/y.bin");
  read_cue_sheet((root / "disc" / "abs.cue").c_str(), out, sizeof out);
  EXPECT_EQ(found(), "/x/y.bin");
  // So is a Windows path with a drive letter.
  for (const std::string name : {"C:\\x\\y.bin", "C:/x.bin"}) {
    text(root / "disc" / "drive.cue", "FILE \"" + name + "\" BINARY\n");
    read_cue_sheet((root / "disc" / "drive.cue").c_str(), out, sizeof out);
    EXPECT_EQ(found(), name);
  }

  // A line too long to read whole is passed over to its end: the FILE on it is no line start.
  text(root / "disc" / "long.cue",
       "REM " + std::string(507, 'x') + "FILE \"o/other.bin\" BINARY\nFILE \"img.bin\" BINARY\n");
  read_cue_sheet((root / "disc" / "long.cue").c_str(), out, sizeof out);
  EXPECT_EQ(found(), (root / "disc" / "img.bin").string());
}

TEST_F(DiscSearch, TheArgumentIsTheOnlyCandidate) {
  image(root / "disc" / "game image.bin");
  text(root / "disc" / "GAME.CUE", "FILE \"game image.bin\" BINARY\n");
  image(root / "a" / "b" / "c" / "d" / "cwd" / "rom" / "found.bin");  // would be found by a search

  EXPECT_EQ(find_disc_image((root / "disc" / "GAME.CUE").c_str(), out, sizeof out), 0);
  EXPECT_EQ(found(), (root / "disc" / "game image.bin").string());
  EXPECT_EQ(find_disc_image((root / "disc" / "game image.bin").c_str(), out, sizeof out), 0);

  text(root / "disc" / "bad.cue", "FILE \"nowhere.bin\" BINARY\n");
  EXPECT_EQ(find_disc_image((root / "disc" / "bad.cue").c_str(), out, sizeof out), -1);
  EXPECT_EQ(find_disc_image((root / "missing.bin").c_str(), out, sizeof out), -1);
  text(root / ".cue", "FILE \"game image.bin\" BINARY\n");
  EXPECT_EQ(find_disc_image(".cue", out, sizeof out), -1);  // only the suffix: not a sheet
}

TEST_F(DiscSearch, RomPathTxt) {
  image(prog / "images" / "b.bin");
  image(prog / "images" / "a.bin", false);
  image(prog / "images" / "rom" / "deeper.bin");
  image(root / "a" / "b" / "c" / "d" / "cwd" / "images" / "b.bin");  // the current folder's: never used

  // A relative folder is resolved against the program folder; its first labelled .bin wins.
  text(prog / "rom_path.txt", "images\r\nignored\n");
  EXPECT_EQ(find_disc_image(nullptr, out, sizeof out), 0);
  EXPECT_EQ(found(), (prog / "images" / "b.bin").string());

  // An absolute image path.
  image(root / "elsewhere" / "x.img");
  text(prog / "rom_path.txt", (root / "elsewhere" / "x.img").string() + "\n");
  EXPECT_EQ(find_disc_image(nullptr, out, sizeof out), 0);
  EXPECT_EQ(found(), (root / "elsewhere" / "x.img").string());

  // A path leading nowhere fails without falling back to the search.
  image(root / "a" / "b" / "c" / "d" / "cwd" / "rom" / "found.bin");
  text(prog / "rom_path.txt", "nothing-here\n");
  EXPECT_EQ(find_disc_image(nullptr, out, sizeof out), -1);
  // A folder without a labelled .bin says so before the line that refuses it.
  image(prog / "unlabelled" / "x.bin", false);
  text(prog / "rom_path.txt", "unlabelled\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(find_disc_image(nullptr, out, sizeof out), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "cannot use '" + (prog / "unlabelled").string() +
                "' as the disc image: a folder with no .bin that carries the CD-i label\n"
                "configured CD-i asset path is invalid: unlabelled\n");

  // An empty first line counts as no file: the search runs.
  text(prog / "rom_path.txt", "\nimages\n");
  EXPECT_EQ(find_disc_image(nullptr, out, sizeof out), 0);
  EXPECT_EQ(found(), "./rom/found.bin");
}

// Cue sheets and "rom_path.txt" as editors and tools write them. A cue row's sheet is the
// image argument; a rom_path row's text is "rom_path.txt". Each row gives the image found, or
// -1 and what was logged before start-up's fatal "Could not find the Vaskerel disc image":
// which path was refused and why.
TEST_F(DiscSearch, FilesAsToolsWriteThem) {
  const std::string bom = "\xEF\xBB\xBF";
  const fs::path disc = root / "disc";
  image(disc / "game.bin");
  image(disc / "other.bin");
  image(root / "elsewhere" / "abs.bin");
  image(prog / "images" / "game.bin");
  image(root / "a" / "b" / "c" / "d" / "cwd" / "rom" / "found.bin");  // a search would find it

  enum Kind { kCue, kRomPath };
  struct Row {
    const char* what;
    Kind kind;
    std::string text;
    int result;
    std::string outcome;  // 0: the image found; -1: the log lines
  };
  const std::string sheet = (disc / "sheet.cue").string();
  const std::string refused = "cannot use '" + sheet + "' as the disc image: ";
  const std::string list = (prog / "rom_path.txt").string();
  const std::string nul(1, '\0');
  // Notepad's "Unicode" and "Unicode big endian", and what the log shows of such a line.
  const auto utf16 = [](const std::string& ascii, bool big_endian) {
    std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) bytes += big_endian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
    return bytes;
  };
  const std::string game_line_le = "i\\x00m\\x00a\\x00g\\x00e\\x00s\\x00/\\x00g\\x00a\\x00m\\x00e\\x00.\\x00b\\x00i\\x00n\\x00";
  const std::string game_line_be = "\\x00i\\x00m\\x00a\\x00g\\x00e\\x00s\\x00/\\x00g\\x00a\\x00m\\x00e\\x00.\\x00b\\x00i\\x00n\\x00";
  // 599 characters that name the image, with slashes after the root.
  const std::string game = (prog / "images" / "game.bin").string();
  const std::string longest = root.string() + std::string(599 - game.size(), '/') + game.substr(root.string().size());
  const Row rows[] = {
      {"cue with a byte-order mark", kCue, bom + "FILE \"game.bin\" BINARY\n  TRACK 01 MODE2/2352\n", 0,
       (disc / "game.bin").string()},
      {"cue with a mark before an indented FILE", kCue, bom + " FILE \"game.bin\" BINARY\n", -1,
       refused + "no FILE line with a quoted name"},
      {"cue with CRLF line ends", kCue, "FILE \"game.bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n",
       0, (disc / "game.bin").string()},
      {"cue with REM lines before FILE", kCue,
       "REM GENRE Game\nREM COMMENT \"other.bin\"\nFILE \"game.bin\" BINARY\n", 0, (disc / "game.bin").string()},
      {"cue with an absolute FILE path", kCue, "FILE \"" + (root / "elsewhere" / "abs.bin").string() + "\" BINARY\n", 0,
       (root / "elsewhere" / "abs.bin").string()},
      {"cue with two FILE lines", kCue, "FILE \"game.bin\" BINARY\nFILE \"other.bin\" BINARY\n", 0,
       (disc / "game.bin").string()},
      {"cue whose first of two FILE lines leads nowhere", kCue,
       "FILE \"missing.bin\" BINARY\nFILE \"game.bin\" BINARY\n", -1,
       refused + "it names '" + (disc / "missing.bin").string() + "': " + std::strerror(ENOENT)},
      {"rom_path.txt with a byte-order mark", kRomPath, bom + "images/game.bin\n", 0,
       (prog / "images" / "game.bin").string()},
      {"rom_path.txt with CRLF line ends", kRomPath, "images/game.bin\r\nsecond\r\n", 0,
       (prog / "images" / "game.bin").string()},
      // The line is cut only at its line end: the space is part of the path.
      {"rom_path.txt with a trailing space", kRomPath, "images/game.bin \n", -1,
       "cannot use '" + (prog / "images" / "game.bin ").string() + "' as the disc image: " + std::strerror(ENOENT) +
           "\nconfigured CD-i asset path is invalid: images/game.bin "},
      // A name read past a NUL would lead elsewhere, and one cut at it would name another file.
      {"cue holding a NUL", kCue, "FILE \"game.bin" + nul + "x\" BINARY\nFILE \"other.bin\" BINARY\n", -1,
       refused + "line 1 holds a NUL byte"},
      {"rom_path.txt holding a NUL", kRomPath, "images/game.bin" + nul + ".missing\n", -1,
       "cannot use the first line of '" + list +
           "': it holds a NUL byte\nconfigured CD-i asset path is invalid: images/game.bin\\x00.missing"},
      {"cue in UTF-16", kCue, utf16("FILE \"game.bin\" BINARY\r\n", false), -1,
       refused + "it is UTF-16: save it as UTF-8 or ANSI"},
      {"rom_path.txt in UTF-16", kRomPath, utf16("images/game.bin\r\n", false), -1,
       "cannot use the first line of '" + list + "': it is UTF-16: save it as UTF-8 or ANSI\n"
       "configured CD-i asset path is invalid: " + game_line_le},
      {"rom_path.txt in big-endian UTF-16", kRomPath, utf16("images/game.bin\r\n", true), -1,
       "cannot use the first line of '" + list + "': it is UTF-16: save it as UTF-8 or ANSI\n"
       "configured CD-i asset path is invalid: " + game_line_be},
      // The mark is no part of the line's 599 characters.
      {"rom_path.txt with a mark and 599 characters", kRomPath, bom + longest + "\n", 0, longest},
      // A drive letter makes a path absolute: it is not joined to a folder.
      {"cue with a drive-letter FILE path", kCue, "FILE \"C:\\games\\game.bin\" BINARY\n", -1,
       refused + "it names 'C:\\games\\game.bin': " + std::strerror(ENOENT)},
      {"rom_path.txt with a drive-letter path", kRomPath, "C:\\games\\game.bin\r\n", -1,
       "cannot use 'C:\\games\\game.bin' as the disc image: " + std::string(std::strerror(ENOENT)) +
           "\nconfigured CD-i asset path is invalid: C:\\games\\game.bin"},
      {"rom_path.txt with a drive-letter path and slashes", kRomPath, "C:/games/game.bin\n", -1,
       "cannot use 'C:/games/game.bin' as the disc image: " + std::string(std::strerror(ENOENT)) +
           "\nconfigured CD-i asset path is invalid: C:/games/game.bin"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove(prog / "rom_path.txt");
    const char* argument = nullptr;
    if (row.kind == kCue) {
      text(sheet, row.text);
      argument = sheet.c_str();
    } else {
      text(prog / "rom_path.txt", row.text);
    }
    out[0] = '\0';
    testing::internal::CaptureStderr();
    const int result = find_disc_image(argument, out, sizeof out);
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, row.result);
    if (row.result == 0) {
      EXPECT_EQ(found(), row.outcome);
      EXPECT_EQ(logged, "");
    } else {
      EXPECT_EQ(logged, row.outcome + "\n");
    }
  }
}

TEST_F(DiscSearch, SearchOrder) {
  // Nothing anywhere: the line says where the search began and how far up it went.
  testing::internal::CaptureStderr();
  EXPECT_EQ(find_disc_image(nullptr, out, sizeof out), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "searched '.' and '" + prog.string() +
                "', each with its 'rom' folder and the 4 folders above it: no .bin carries the CD-i label\n");

  // The program folder's rom subfolder is found when nothing is near the current folder.
  image(prog / "rom" / "p.bin");
  EXPECT_EQ(find_disc_image(nullptr, out, sizeof out), 0);
  EXPECT_EQ(found(), (prog / "rom" / "p.bin").string());

  // Four levels above the current folder comes before the program folder.
  image(root / "a" / "top.bin");
  EXPECT_EQ(find_disc_image(nullptr, out, sizeof out), 0);
  EXPECT_EQ(found(), "./../../../../top.bin");

  // A closer level wins; at one level the rom subfolder comes first; unlabelled ones are passed.
  image(root / "a" / "b" / "c" / "near.bin");
  image(root / "a" / "b" / "c" / "rom" / "a_other.bin", false);
  image(root / "a" / "b" / "c" / "rom" / "z.BIN");
  EXPECT_EQ(find_disc_image(nullptr, out, sizeof out), 0);
  EXPECT_EQ(found(), "./../../rom/z.BIN");

  // Five levels up is beyond the search.
  fs::remove_all(root / "a" / "b");
  fs::remove_all(prog / "rom");
  image(root / "deep" / "1" / "2" / "3" / "4" / "5" / "here" / "x.bin", false);
  fs::current_path(root / "deep" / "1" / "2" / "3" / "4" / "5");
  image(root / "deep" / "up5.bin");
  EXPECT_EQ(find_disc_image(nullptr, out, sizeof out), -1);
}

// Only regular files are opened: a pipe, wherever an image or a sheet is looked for, would
// block start-up for ever. A named one is refused, a "rom_path.txt" that is one counts as none,
// and the search passes over one to the next candidate. Each row runs in a child that an
// alarm ends, so that a row that blocks fails.
TEST_F(DiscSearch, NothingButARegularFileIsOpened) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child must meet this tree, not one of its own
  const std::string pipe = (root / "pipe.bin").string(), pipe_cue = (root / "pipe.cue").string();
  const std::string names_pipe = (root / "names_pipe.cue").string();
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(pipe_cue.c_str(), 0600), 0);
  text(names_pipe, "FILE \"pipe.bin\" BINARY\n");
  const fs::path rom = root / "a" / "b" / "c" / "d" / "cwd" / "rom";
  image(rom / "b.bin");
  const auto refused = [](const std::string& path, const std::string& why) {
    return "cannot use '" + path + "' as the disc image: " + why + "\n";
  };
  // Each row: what is logged (the child's log file keeps it), then "result", the result and
  // the image found.
  const std::string log = (root / "child.log").string();
  const auto search = [&](const char* what, const char* argument, const std::string& outcome) {
    SCOPED_TRACE(what);
    EXPECT_EXIT(
        {
          alarm(60);
          log_open(log);
          const int result = find_disc_image(argument, out, sizeof out);
          log_close();
          std::ifstream in(log, std::ios::binary);
          const std::string got = std::string(std::istreambuf_iterator<char>(in), {}) + "result " +
                                  std::to_string(result) + " " + (result == 0 ? found() : "");
          std::fprintf(stderr, "%s\n", got.c_str());
          std::exit(got == outcome ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
  };
  search("the image argument", pipe.c_str(), refused(pipe, "not a regular file") + "result -1 ");
  search("a cue sheet", pipe_cue.c_str(), refused(pipe_cue, "not a regular file") + "result -1 ");
  search("a cue sheet that names one", names_pipe.c_str(),
         refused(names_pipe, "it names '" + pipe + "': not a regular file") + "result -1 ");
  text(prog / "rom_path.txt", pipe + "\n");
  search("rom_path.txt that names one", nullptr,
         refused(pipe, "not a regular file") + "configured CD-i asset path is invalid: " + pipe + "\nresult -1 ");
  fs::remove(prog / "rom_path.txt");
  ASSERT_EQ(mkfifo((prog / "rom_path.txt").c_str(), 0600), 0);
  search("rom_path.txt that is one", nullptr, "result 0 ./rom/b.bin");
  fs::remove(prog / "rom_path.txt");
  ASSERT_EQ(mkfifo((rom / "a.bin").c_str(), 0600), 0);
  search("one among the searched .bin files", nullptr, "result 0 ./rom/b.bin");
}

// No path is cut to fit the 1,024-character buffer: a cut path would name another file, which
// would then be opened. Such a path is refused. A first line of "rom_path.txt" that fills its
// 600-character buffer is refused too; one of 599 characters is taken whole.
TEST_F(DiscSearch, NoPathIsCutIntoAnother) {
  image(root / "disc.bin");
  // The root, slashes and "/disc.bin": a path of the given length that names the image.
  const auto padded = [&](size_t length) {
    return root.string() + std::string(length - root.string().size() - 9, '/') + "/disc.bin";
  };
  const auto refused = [](const std::string& path, const std::string& why) {
    return "cannot use '" + path.substr(0, 200) + "...' as the disc image: " + why + "\n";
  };
  const std::string too_long = "the path is longer than 1,023 characters";

  EXPECT_EQ(find_disc_image(padded(1023).c_str(), out, sizeof out), 0);
  const std::string past = padded(1023) + ".missing-file";
  testing::internal::CaptureStderr();
  EXPECT_EQ(find_disc_image(past.c_str(), out, sizeof out), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), refused(past, too_long));

  // A sheet whose name, joined to its folder, passes the limit; its first 1,023 characters
  // would name the image.
  const std::string folder = root.string() + std::string(701, '/');
  const std::string name = "." + std::string(1023 - folder.size() - 9, '/') + "disc.bin.missing";
  text(root / "sheet.cue", "FILE \"" + name + "\" BINARY\n");
  const std::string sheet = folder + "sheet.cue";
  testing::internal::CaptureStderr();
  EXPECT_EQ(find_disc_image(sheet.c_str(), out, sizeof out), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            refused(sheet, "it names '" + (folder + name).substr(0, 200) + "...': " + too_long));

  const std::string line = padded(599);
  for (const std::string end : {"\n", "\r\n", ""}) {
    text(prog / "rom_path.txt", line + end);
    EXPECT_EQ(find_disc_image(nullptr, out, sizeof out), 0) << "599 characters and " << end.size() << " line end";
    EXPECT_EQ(found(), line);
  }
  text(prog / "rom_path.txt", line + "x\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(find_disc_image(nullptr, out, sizeof out), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "cannot use the first line of '" + (prog / "rom_path.txt").string() +
                "': it is longer than 599 characters\nconfigured CD-i asset path is invalid: " + line.substr(0, 200) +
                "...\n");
}

}  // namespace
