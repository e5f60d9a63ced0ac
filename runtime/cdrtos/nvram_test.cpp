#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "runtime/cdrtos/os_test_fixture.h"
#include "runtime/core/test_seams.h"

namespace {

namespace fs = std::filesystem;

const std::string kCsd =
    "0::RV=\"1.1\":\r1:/cd:SP#27:\r2:/ap:AD#27:\r3:/vid:PL#2:LI=\"525\":TV:\r4:/nvr:SZ#8:\r"
    "5:/ptr:CL=\"d\":\r6:CDDRIVE:SK#3:\r8:MONITOR:LI=\"525\":\r";

std::set<std::string> listing(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

using CsdFile = OsTest;

// A file size limit of 0 for the rest of a death test's child: the open of a new file works,
// its first write fails, as on a full disk. The child's standard error, which the test reads
// from a file, goes to a pipe meanwhile; the fatal report's end lifts the limit and hands on
// what the pipe holds.
int kept_stderr = -1, report_pipe = -1;
void hand_on_the_report() {
  const rlimit any = {RLIM_INFINITY, RLIM_INFINITY};
  setrlimit(RLIMIT_FSIZE, &any);
  std::fflush(stderr);
  close(2);
  char text[4096];
  for (ssize_t n; (n = read(report_pipe, text, sizeof text)) > 0;) (void)!write(kept_stderr, text, size_t(n));
  std::_Exit(1);
}
void no_room_for_files() {
  int ends[2];
  if (pipe(ends) != 0) std::_Exit(5);
  kept_stderr = dup(2);
  dup2(ends[1], 2);
  close(ends[1]);
  report_pipe = ends[0];
  fatal_exit_hook = hand_on_the_report;
  signal(SIGXFSZ, SIG_IGN);
  const rlimit none = {0, RLIM_INFINITY};
  setrlimit(RLIMIT_FSIZE, &none);
}

// A CSD file that holds its eight lines already is not written again: no truncation, no
// write, its time unchanged.
TEST_F(CsdFile, AGoodOneIsLeftUntouched) {
  const fs::path csd = host("nvr_csd");
  ASSERT_EQ(read_file(csd), kCsd);
  const auto old = fs::last_write_time(csd) - std::chrono::hours(24 * 400);
  fs::last_write_time(csd, old);
  fs::permissions(csd, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  os_init();
  EXPECT_EQ(fs::last_write_time(csd), old);
  EXPECT_EQ(read_file(csd), kCsd);
  // One that differs by a byte is written again.
  fs::permissions(csd, fs::perms::owner_read | fs::perms::owner_write);
  write_host("nvr_csd", kCsd.substr(0, 127) + "\n");
  fs::last_write_time(csd, old);
  os_init();
  EXPECT_EQ(read_file(csd), kCsd);
  EXPECT_NE(fs::last_write_time(csd), old);
}

// A linked CSD file is replaced by a file of its own: the file it leads to keeps its bytes
// (or, for a link that leads nowhere, is not made).
TEST_F(CsdFile, ALinkIsReplacedAndWhatItLeadsToIsLeftAlone) {
  const fs::path saves = folder_ / "saves", notes = folder_ / "notes.txt", csd = saves / "nvr_csd";
  fs::create_directory(saves);
  run_options.save_folder = saves.string();
  struct Row {
    const char* what;
    std::function<void()> make;
    bool target_exists;
  } rows[] = {
      {"a symbolic link to another file", [&] { fs::create_symlink("../notes.txt", csd); }, true},
      {"a symbolic link that leads nowhere", [&] { fs::create_symlink("../absent.txt", csd); }, false},
      {"a second name of another file", [&] { fs::create_hard_link(notes, csd); }, true},
      // Root's open would pass over the bits and write the notes.
      {"a read-only second name of another file",
       [&] {
         fs::create_hard_link(notes, csd);
         fs::permissions(notes, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    fs::remove(csd);
    std::ofstream(notes, std::ios::binary) << "my notes\n";
    r.make();
    os_init();
    EXPECT_EQ(read_file(notes), "my notes\n");
    EXPECT_FALSE(fs::exists(folder_ / "absent.txt"));
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(csd)));
    EXPECT_EQ(fs::hard_link_count(csd), 1u);
    EXPECT_EQ(read_file(csd), kCsd);
  }
  EXPECT_EQ(count_of(log_text(), "nvr_csd' was a link: replaced with a file of its own, what it led to left as it was"), 4u)
      << log_text();
}

// A CSD file that cannot be written ends start-up there, naming the file and the reason (the
// game would only fail later on a video device it cannot find). A file this start made is
// removed again.
TEST_F(CsdFile, OneThatCannotBeWrittenEndsStartUp) {
  const fs::path saves = folder_ / "saves";
  struct Row {
    const char* what;
    std::function<void()> make;
    std::function<void()> in_the_child;
    const char* reason;
  } rows[] = {
      {"a file in place of the save folder", [&] { std::ofstream(saves) << "x"; }, [] {}, "Not a directory"},
      {"a folder in place of the CSD file",
       [&] {
         fs::create_directory(saves);
         fs::create_directory(saves / "nvr_csd");
       },
       [] {}, "it is a folder"},
      {"a pipe in place of the CSD file",
       [&] {
         fs::create_directory(saves);
         ASSERT_EQ(mkfifo((saves / "nvr_csd").c_str(), 0600), 0);
       },
       [] {}, "it is not a regular file"},
      {"no room for its bytes (a file size limit of 0)", [&] { fs::create_directory(saves); }, no_room_for_files,
       "File too large"},
      {"a read-only CSD file of its own that does not hold the lines",
       [&] {
         fs::create_directory(saves);
         std::ofstream(saves / "nvr_csd", std::ios::binary) << "my own csd";
         fs::permissions(saves / "nvr_csd", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       [] {}, "it is read-only"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    fs::remove_all(saves);
    r.make();
    const std::set<std::string> before = fs::is_directory(saves) ? listing(saves) : std::set<std::string>{};
    run_options.save_folder = saves.string();
    const std::string expected = "FATAL: cannot write '" + saves.string() + "/nvr_csd' in the save folder: " + r.reason;
    EXPECT_EXIT(
        {
          alarm(60);  // a start-up that blocks fails the row
          r.in_the_child();
          os_init();
          std::exit(0);
        },
        testing::ExitedWithCode(1), expected);
    // Nothing is left but the fatal report's memory dump, and a file that stood there keeps
    // its bytes.
    if (fs::is_directory(saves)) {
      std::set<std::string> after = listing(saves);
      after.erase("ramdump.bin");
      EXPECT_EQ(after, before);
      if (fs::is_regular_file(saves / "nvr_csd")) {
        EXPECT_EQ(read_file(saves / "nvr_csd"), "my own csd");
      }
    }
  }
  run_options.save_folder = folder_.string();
}

}  // namespace

namespace {

using NvramSpace = OsTest;

// A file that counts as NVRAM space and holds more than the whole device leaves the game no
// room to save: the start names it (a few of them, then a count), and the count stays.
TEST_F(NvramSpace, TheStartNamesAFileThatFillsTheDevice) {
  write_host("nvr_backup", std::string(10000, 'b'));
  write_host("NVR_Big", std::string(9000, 'b'));
  write_host("nvr_full", std::string(8192, 'f'));     // fits: no line
  write_host("nvr_csd", std::string(9000, 'c'));      // rewritten at start, never counted
  write_host("my_nvr_x", std::string(10000, 'o'));    // no NVRAM name
  fs::create_directory(host("nvr_dir"));
  const size_t log_before = log_text().size();
  os_init();
  std::string lines = log_text().substr(log_before);
  const std::string named = "NVRAM file '" + folder_.string() + "/";
  EXPECT_EQ(count_of(lines, named + "nvr_backup' holds 10000 bytes, more than the device's 8192: it fills the device\n"),
            1u)
      << lines;
  EXPECT_EQ(count_of(lines, named + "NVR_Big' holds 9000 bytes, more than the device's 8192: it fills the device\n"),
            1u)
      << lines;
  EXPECT_EQ(count_of(lines, "fills the device"), 2u) << lines;
  EXPECT_EQ(nvram_free_bytes(), 0u);

  for (int i = 0; i < 10; ++i) write_host("nvr_more" + std::to_string(i), std::string(8193, 'm'));
  const size_t again = log_text().size();
  os_init();
  lines = log_text().substr(again);
  EXPECT_EQ(count_of(lines, "more than the device's 8192: it fills the device\n"), 8u) << lines;
  EXPECT_EQ(count_of(lines, "4 more NVRAM files hold more than the device's 8192 bytes: each fills the device\n"), 1u)
      << lines;
}

}  // namespace
