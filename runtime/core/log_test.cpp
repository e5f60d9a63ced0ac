#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "runtime/core/cpu_state.h"
#include "runtime/core/entry_table.h"
#include "runtime/core/host_port.h"
#include "runtime/core/log.h"
#include "runtime/core/memory.h"
#include "runtime/core/routine_harness.h"
#include "runtime/core/run_options.h"
#include "runtime/core/runahead.h"

namespace {

std::string temp_folder() {
  char pattern[] = "/tmp/vsk_log_test_XXXXXX";
  const char* d = mkdtemp(pattern);
  return d ? d : "/tmp";
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

long long file_size(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

class LogTest : public testing::Test {
 protected:
  void SetUp() override {
    harness::reset();
    folder = temp_folder();
    run_options.save_folder = folder;
    run_options.headless = true;
  }
  void TearDown() override {
    log_close();
    run_options.save_folder = ".";
    std::remove((folder + "/quarnel.log").c_str());
    std::remove((folder + "/ramdump.bin").c_str());
    std::remove((folder + "/new.ramdump.bin").c_str());
    std::remove((folder + "/stderr.txt").c_str());
    rmdir(folder.c_str());
    memory_alloc();
  }
  // Runs fatal_error in a child with standard error going to a file; returns that file.
  template <typename F>
  std::string die(F&& body) {
    const std::string err = folder + "/stderr.txt";
    EXPECT_EXIT(
        {
          if (!std::freopen(err.c_str(), "w", stderr)) std::abort();
          log_open(folder + "/quarnel.log");
          body();
        },
        testing::ExitedWithCode(1), "");
    return read_file(err);
  }
  std::string folder;
};

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

TEST_F(LogTest, LongFatalMessageIsCutAfterThePrefix) {
  const std::string message(2000, 'x');
  const std::string err = die([&] { fatal_error("%s", message.c_str()); });
  const std::string log = read_file(folder + "/quarnel.log");
  EXPECT_EQ(first_line(log), "FATAL: " + std::string(1016, 'x'));
  EXPECT_EQ(first_line(err), first_line(log));
  EXPECT_NE(log.find("\n  pc="), std::string::npos);
  EXPECT_NE(log.find("\n  a="), std::string::npos);
  EXPECT_EQ(file_size(folder + "/ramdump.bin"), 16777216);
  EXPECT_EQ(err.find("Quarnel fatal error"), std::string::npos);  // headless: no box
}

// The host port's message box gets the message without the prefix, unless headless.
TEST_F(LogTest, TheBoxShowsTheMessageWithoutPrefixUnlessHeadless) {
  host_port.fatal_box = [](const char* title, const char* text) { std::fprintf(stderr, "box %s: %s\n", title, text); };
  const std::string message(2000, 'y');
  EXPECT_EQ(die([&] { fatal_error("%s", message.c_str()); }).find("box "), std::string::npos);
  run_options.headless = false;
  const std::string err = die([&] { fatal_error("%s", message.c_str()); });
  EXPECT_NE(err.find("box Quarnel fatal error: " + std::string(1023, 'y') + "\n"), std::string::npos);
}

// Inside a run-ahead pass the log is held back, but a fatal report still shows in full.
TEST_F(LogTest, AFatalReportInsideARunAheadPassIsNotHeldBack) {
  const std::string err = die([] {
    set_runahead_pass(1);
    log_line(1, "one field ahead");
    fatal_error("boom in the pass");
  });
  EXPECT_EQ(err.find("one field ahead"), std::string::npos);
  EXPECT_EQ(first_line(err), "FATAL: boom in the pass");
  EXPECT_NE(read_file(folder + "/quarnel.log").find("  pc="), std::string::npos);
}

TEST_F(LogTest, StackLinesOnlyForWordsInTheTranslatedRange) {
  cpu.a[7] = 0x8000;
  write32(0x8000, 0x00102B1A);
  write32(0x8004, 0x00000000);
  write32(0x8008, 0x001202EE);  // the end of the range is outside it
  die([] { fatal_error("boom"); });
  const std::string log = read_file(folder + "/quarnel.log");
  EXPECT_NE(log.find("\n  stack+000: 102b1a ("), std::string::npos);
  EXPECT_EQ(log.find("stack+004"), std::string::npos);
  EXPECT_EQ(log.find("stack+008"), std::string::npos);
}

// Every register in its place, and a stack line for each of the 64 words from A7 that holds a
// code address, four bytes apart; the 65th word is past the report.
TEST_F(LogTest, TheReportNamesEachRegisterAndTheStacksCodeAddresses) {
  cpu.pc = 0x123456;
  for (int i = 0; i < 8; ++i) {
    cpu.d[i] = 0x11111111u * uint32_t(i + 1);
    cpu.a[i] = 0xA0000000u + 0x01010101u * uint32_t(i + 1);
  }
  cpu.a[7] = 0x8000;
  std::string expected =
      "FATAL: boom\n"
      "  pc=123456 d=11111111 22222222 33333333 44444444 55555555 66666666 77777777 88888888\n"
      "  a=a1010101 a2020202 a3030303 a4040404 a5050505 a6060606 a7070707 00008000\n";
  for (uint32_t i = 0; i <= 64; ++i) {
    const uint32_t w = 0xE0048 + 0x1000 * i;
    write32(cpu.a[7] + 4 * i, w);
    char line[80];
    std::snprintf(line, sizeof line, "  stack+%03x: %06x (%s)\n", 4 * i, w, symbol_for_address(w));
    if (i < 64) expected += line;
  }
  const std::string err = die([] { fatal_error("boom"); });
  EXPECT_EQ(read_file(folder + "/quarnel.log"), expected);
  EXPECT_EQ(err, expected);
}

// The dump replaces an older one whole or not at all: a disk that fills while it is written
// leaves the older dump as it was, and no part of the new one.
TEST_F(LogTest, ADumpThatCannotBeWrittenWholeLeavesTheOlderOne) {
  const std::string older(100, 'o');
  std::ofstream(folder + "/ramdump.bin", std::ios::binary) << older;
  const std::string report = die([] {
    // A file-size limit stands in for the full disk; the write fails instead of the signal.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1 << 20, 1 << 20};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::abort();
    fatal_error("boom");
  });
  EXPECT_NE(report.find("  memory dump not written to '" + folder + "/ramdump.bin': File too large\n"),
            std::string::npos)
      << report;
  EXPECT_EQ(read_file(folder + "/ramdump.bin"), older);
  EXPECT_EQ(file_size(folder + "/new.ramdump.bin"), -1);
  // With room, the dump is the whole memory.
  die([] { fatal_error("boom"); });
  EXPECT_EQ(file_size(folder + "/ramdump.bin"), 16777216);
}

TEST_F(LogTest, FatalBeforeMemoryExistsReportsWithoutStackOrDump) {
  memory_free();
  const std::string err = die([] { fatal_error("Could not find the disc image."); });
  const std::string log = read_file(folder + "/quarnel.log");
  EXPECT_EQ(first_line(log), "FATAL: Could not find the disc image.");
  EXPECT_NE(log.find("  a="), std::string::npos);
  EXPECT_EQ(log.find("stack+"), std::string::npos);
  EXPECT_EQ(file_size(folder + "/ramdump.bin"), -1);
}

TEST_F(LogTest, SaveFolderTooLongForTheDumpPathSkipsTheDump) {
  // A save folder of 590 characters: "/ramdump.bin" does not fit in the 600-character path, and
  // the cut path would name the file "ramdump." there. The dump is skipped instead.
  std::string deep = folder;
  while (deep.size() < 590) {
    deep += "/" + std::string(std::min<size_t>(200, 590 - deep.size() - 1), 'd');
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
  }
  run_options.save_folder = deep;
  die([] { fatal_error("boom"); });
  EXPECT_EQ(file_size(deep + "/ramdump."), -1);
  EXPECT_EQ(file_size(deep + "/ramdump.bin"), -1);
  std::remove((deep + "/ramdump.").c_str());
  while (deep.size() > folder.size()) {
    rmdir(deep.c_str());
    deep.resize(deep.rfind('/'));
  }
}

TEST_F(LogTest, LinesBeforeTheLogFileOpensGoToStandardErrorOnly) {
  log_close();
  testing::internal::CaptureStderr();
  log_line(1, "early %d", 1);
  const std::string early = testing::internal::GetCapturedStderr();
  EXPECT_EQ(early, "early 1\n");
  ASSERT_TRUE(log_open(folder + "/quarnel.log"));
  testing::internal::CaptureStderr();
  log_line(1, "%s", std::string(1500, 'z').c_str());
  const std::string cut = testing::internal::GetCapturedStderr();
  log_close();
  EXPECT_EQ(cut, std::string(1023, 'z') + "\n");
  EXPECT_EQ(read_file(folder + "/quarnel.log"), std::string(1023, 'z') + "\n");
}

// A log name that holds no regular file is left as it is and the run logs to the console
// alone, saying why: a pipe there, with no reader, must not hold up the start.
TEST_F(LogTest, ALogNameThatHoldsNoFileIsLeftAlone) {
  const std::string log = folder + "/quarnel.log";
  struct Row {
    const char* what;
    std::function<void()> make;
    const char* kind;
    std::function<bool()> left_alone;
  } rows[] = {
      {"a pipe", [&] { ASSERT_EQ(mkfifo(log.c_str(), 0600), 0); }, "a pipe",
       [&] {
         struct stat st;
         return stat(log.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
       }},
      {"a folder", [&] { ASSERT_EQ(mkdir(log.c_str(), 0700), 0); }, "a folder",
       [&] { return rmdir(log.c_str()) == 0; }},
      {"a link to a device", [&] { ASSERT_EQ(symlink("/dev/null", log.c_str()), 0); }, "a device",
       [&] {
         struct stat st;
         return stat("/dev/null", &st) == 0 && S_ISCHR(st.st_mode);
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    r.make();
    // In a child, so that a log open that waits for a reader ends at the alarm and fails.
    EXPECT_EXIT(
        {
          alarm(60);
          const bool opened = log_open(log);
          log_line(1, "after the open");
          std::exit(opened ? 3 : 0);
        },
        testing::ExitedWithCode(0),
        "^log file '" + log + "' is " + r.kind +
            ", not a regular file: left alone, this run logs to the console only\nafter the open\n$");
    EXPECT_TRUE(r.left_alone());
    std::remove(log.c_str());
  }
}

// A log that cannot be opened is named with the system's reason, and the run logs to the
// console alone: a user who looks for the log learns why there is none.
TEST_F(LogTest, ALogThatCannotBeOpenedIsNamedWithItsReason) {
  std::ofstream(folder + "/file") << "a file where a folder would be";
  const struct Row {
    std::string log;
    const char* reason;
  } rows[] = {
      {folder + "/file/quarnel.log", "Not a directory"},
      {folder + "/gone/quarnel.log", "No such file or directory"},
      {folder + "/" + std::string(300, 'n') + "/quarnel.log", "File name too long"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.reason);
    testing::internal::CaptureStderr();
    const bool opened = log_open(r.log);
    log_line(1, "after the open");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "log file '" + r.log + "' cannot be opened: " + r.reason +
                  "; this run logs to the console only\nafter the open\n");
    EXPECT_FALSE(opened);
  }
  EXPECT_EQ(file_size(folder + "/gone"), -1);
  EXPECT_EQ(read_file(folder + "/file"), "a file where a folder would be");
  std::remove((folder + "/file").c_str());
}
