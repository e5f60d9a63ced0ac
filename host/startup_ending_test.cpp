// Runs of the real player in a child process, ended from outside: by a stop signal, by a kill,
// or before any sound; runs whose writes fail (a reader gone, a size limit); and the recording's
// name when it is a pipe or standard error. Each leaves a recording that plays, and a save the
// game was writing stays whole.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/platform.h"
#include "host/player_folder.h"
#include "host/shell_port.h"
#include "host/wav_dump.h"
#include "runtime/cdrtos/paths.h"
#include "runtime/cdrtos/syscall.h"
#include "runtime/core/cpu_state.h"
#include "runtime/core/log.h"
#include "runtime/core/memory.h"
#include "runtime/core/routine_harness.h"
#include "runtime/core/run_options.h"
#include "runtime/core/test_scratch.h"

namespace fs = std::filesystem;

namespace {

std::string fixture(const char* name) { return std::string(VSK_BINARY_DIR) + "/fixtures/" + name; }

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

uint32_t le32(const std::string& b, size_t at) {
  return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

// How the child that runs the player is started, besides its standard error: a pipe of one page,
// SIGHUP ignored (as nohup starts it), a file-size limit, and whatever else the row sets up last.
struct Child {
  bool one_page_pipe = false;
  bool hangup_ignored = false;
  rlim_t file_limit = RLIM_INFINITY;
  std::function<void()> before_start;
};
Child one_page_pipe() {
  Child c;
  c.one_page_pipe = true;
  return c;
}
Child hangup(bool ignored) {
  Child c;
  c.hangup_ignored = ignored;
  return c;
}
Child file_limit(rlim_t bytes) {
  Child c;
  c.file_limit = bytes;
  return c;
}
Child set_up(std::function<void()> before_start) {
  Child c;
  c.before_start = std::move(before_start);
  return c;
}

// One run of the player, headless, in a child with the stop signals, SIGPIPE and SIGXFSZ at their
// defaults, whatever this test program does with them; its standard error comes back through a
// pipe, which the test may stop reading to hold the player inside a write, or close.
struct PlayerRun {
  pid_t pid = -1;
  int err = -1;
  std::string text;  // standard error, as far as it was read
  int status = 0;
  bool ended = false;

  PlayerRun(const fs::path& player, std::vector<std::string> args, const Child& child = {}) {
    args.insert(args.begin(), {player.string(), "--headless", "--no-update"});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int ends[2];
    if (pipe(ends) != 0) return;
    if (child.one_page_pipe) fcntl(ends[1], F_SETPIPE_SZ, 4096);
    pid = fork();
    if (pid == 0) {
      dup2(ends[1], 2);
      close(ends[0]);
      close(ends[1]);
      for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) std::signal(sig, SIG_DFL);
      if (child.hangup_ignored) std::signal(SIGHUP, SIG_IGN);
      if (child.file_limit != RLIM_INFINITY) {
        const rlimit limit = {child.file_limit, child.file_limit};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      if (child.before_start) child.before_start();
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(ends[1]);
    err = ends[0];
    fcntl(err, F_SETFL, O_NONBLOCK);
  }
  // The console's reader goes away: the player's next line meets a pipe that nobody reads.
  void close_console() {
    close(err);
    err = -1;
  }
  ~PlayerRun() {
    if (!ended && pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (err >= 0) close(err);
  }

  // Takes what standard error holds now; false at its end.
  bool drain() {
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(err, buffer, sizeof buffer);
      if (n > 0) text.append(buffer, size_t(n));
      else return n < 0 && errno == EAGAIN;
    }
  }
  // Up to a millisecond for more of standard error, or (`read` false) just that long.
  void pause(bool read = true) {
    pollfd more = {err, POLLIN, 0};
    if (read) poll(&more, 1, 1);
    else std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Reads standard error until `line` shows in it; false when the run ended first.
  bool read_until(const std::string& line) {
    while (text.find(line) == std::string::npos) {
      if (!drain()) return false;
      pause();
    }
    return true;
  }
  // Lets the run go on, reading its standard error, until the file has `bytes`; false when
  // the run ended first or three minutes passed (a sanitized run on a loaded machine takes
  // half a minute to its first seconds of sound).
  bool grow(const fs::path& file, uintmax_t bytes) {
    std::error_code ec;
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(3);
         std::chrono::steady_clock::now() < until; pause()) {
      if (fs::file_size(file, ec) >= bytes && !ec) return true;
      if (!drain()) return false;
    }
    return false;
  }
  // Waits for the end, reading standard error or (`read` false) holding it unread. A run that
  // has not ended within 90 s is killed: it fails the test rather than hang it.
  void wait(bool read = true) {
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
         !ended && std::chrono::steady_clock::now() < until;) {
      if (read) drain();
      ended = waitpid(pid, &status, WNOHANG) == pid;
      if (!ended) pause(read);
    }
    if (!ended) {
      ADD_FAILURE() << "the player did not end";
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ended = true;
    }
    drain();
  }
  bool ended_by(int sig) const { return WIFSIGNALED(status) && WTERMSIG(status) == sig; }
};

constexpr uintmax_t kSecond = 176400;  // bytes of sound

// The header gives every byte after it: a file that plays whole.
void expect_true_header(const fs::path& file) {
  const std::string b = contents(file);
  ASSERT_GE(b.size(), 44u);
  EXPECT_EQ(b.substr(0, 4), "RIFF");
  EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(b.substr(36, 4), "data");
  EXPECT_EQ(le32(b, 40), b.size() - 44) << "the data size";
  EXPECT_EQ(le32(b, 4), b.size() - 8) << "the RIFF size";
}

// SIGINT, SIGTERM and SIGHUP in the middle of a recording end the run at the next field, with
// a line that names the signal: the header gives every frame, and the run ends by that signal,
// as the shell expects. A SIGHUP the player was started to ignore (nohup) stays ignored.
TEST(StartUpEnding, AStopSignalSetsTheHeaderAndEndsTheRunByThatSignal) {
  const fs::path folder = make_test_folder("ending");
  const fs::path player = player_in(folder), wav = folder / "out.wav";
  const struct Row {
    const char* what;
    int sig;
    const char* name;
    bool hangup_ignored;
  } rows[] = {{"SIGINT", SIGINT, "SIGINT", false},
              {"SIGTERM", SIGTERM, "SIGTERM", false},
              {"SIGHUP", SIGHUP, "SIGHUP", false},
              {"SIGHUP under nohup, then SIGTERM", SIGTERM, "SIGTERM", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove(wav);
    PlayerRun run(player, {"--frames", "1000000", "--wav", wav.string(), fixture("game_disc.bin")},
                  hangup(row.hangup_ignored));
    ASSERT_TRUE(run.grow(wav, 44 + 2 * kSecond)) << run.text;
    if (row.hangup_ignored) {
      kill(run.pid, SIGHUP);
      // Two seconds of sound more: many fields have passed.
      ASSERT_TRUE(run.grow(wav, 44 + 4 * kSecond)) << run.text;
    }
    kill(run.pid, row.sig);
    run.wait();
    EXPECT_TRUE(run.ended_by(row.sig)) << "status " << run.status << "\n" << run.text;
    EXPECT_NE(run.text.find(std::string("\nstopped by ") + row.name + "\n"), std::string::npos) << run.text;
    if (row.hangup_ignored) {
      EXPECT_EQ(run.text.find("stopped by SIGHUP"), std::string::npos) << run.text;
    }
    expect_true_header(wav);
  }
  fs::remove_all(folder);
}

// A run killed outright (SIGKILL, or a power loss) runs nothing of its own: the header it leaves
// is the last one rewritten, which gives no more than the file holds and no less than about a
// second short of it.
TEST(StartUpEnding, AKilledRecordingPlaysAtMostASecondShort) {
  const fs::path folder = make_test_folder("ending");
  const fs::path player = player_in(folder), wav = folder / "out.wav";
  PlayerRun run(player, {"--frames", "1000000", "--wav", wav.string(), fixture("game_disc.bin")});
  ASSERT_TRUE(run.grow(wav, 44 + 3 * kSecond)) << run.text;
  kill(run.pid, SIGKILL);
  run.wait();
  EXPECT_TRUE(run.ended_by(SIGKILL));
  const std::string b = contents(wav);
  ASSERT_GE(b.size(), 44 + 3 * kSecond);
  EXPECT_EQ(b.substr(0, 4), "RIFF");
  const uint32_t data = le32(b, 40);
  EXPECT_EQ(le32(b, 4), data + 36);
  EXPECT_EQ(data % 4, 0u);
  EXPECT_LE(data, b.size() - 44) << "no more than the file holds";
  // A second of frames, and the field's frames that passed it.
  EXPECT_GE(data + (kWavHeaderPeriod + 2048) * 4, b.size() - 44) << "at most about a second short";
  fs::remove_all(folder);
}

// A run that ends before its first sound frame (here after one field) leaves a WAV of no
// frames, whether the name was new or named a file, which it replaces.
TEST(StartUpEnding, ARecordingOfNoFramesIsAWholeWav) {
  const fs::path folder = make_test_folder("ending");
  const fs::path player = player_in(folder), wav = folder / "out.wav";
  for (const bool existed : {false, true}) {
    SCOPED_TRACE(existed ? "a file there" : "a new name");
    fs::remove(wav);
    if (existed) std::ofstream(wav, std::ios::binary) << std::string(1000, 'x');
    PlayerRun run(player, {"--frames", "1", "--wav", wav.string(), fixture("game_disc.bin")});
    run.wait();
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.text;
    EXPECT_EQ(fs::file_size(wav), 44u);
    expect_true_header(wav);
  }
  fs::remove_all(folder);
}

// The game's save into slot 1, from the menu on the world map, with every system call traced:
// the trace of the save alone is longer than the pipe's one page.
std::vector<std::string> saving_run(const fs::path& wav) {
  std::string script;
  for (int f = 380; f <= 780; f += 40) script += std::to_string(f) + ":1:3,";
  // On the map: the menu (button 2), two steps down to its save option (each after the menu's
  // pause), the save page, and slot 1.
  script += "860:2:3,1000:D:1,1040:D:1,1080:1:3,1220:1:3";
  return {"--trace", "--frames", "1400", "--script", script, "--wav", wav.string(), fixture("game_disc.bin")};
}

constexpr char kSaveCreated[] = "I$Create '/nvr/vsksv1nvri'";

// Slot 1's save file as the game's save library leaves it: the header (check word, the identity
// at 8, then the second string's and the data's offsets) and the check word's low 14 bits the
// sum of every byte from 8 on.
void expect_whole_save(const fs::path& file) {
  const std::string b = contents(file);
  ASSERT_GE(b.size(), 8u) << file;
  const auto be16 = [&](size_t at) { return uint32_t(uint8_t(b[at])) << 8 | uint8_t(b[at + 1]); };
  EXPECT_EQ(be16(2), 8u) << "the identity's offset";
  EXPECT_LT(be16(2), be16(4));
  EXPECT_LE(be16(4), be16(6));
  EXPECT_LT(be16(6), b.size()) << "the data after the strings";
  uint32_t sum = 0;
  for (size_t i = 8; i < b.size(); ++i) sum += uint8_t(b[i]);
  EXPECT_EQ(be16(0), sum & 0x3FFF) << "the check word";
}

// SIGINT while the game writes its save: the player is held inside a write of the save's trace
// (its standard error unread) when the signal comes, and the run ends only at the field's end,
// after the save. At the next start slot 1 is a whole save.
TEST(StartUpEnding, AStopSignalWhileTheGameSavesLeavesAWholeSave) {
  const fs::path folder = make_test_folder("ending");
  const fs::path player = player_in(folder), wav = folder / "out.wav";
  {
    PlayerRun run(player, saving_run(wav), one_page_pipe());
    ASSERT_TRUE(run.read_until(kSaveCreated)) << run.text.substr(run.text.size() > 2000 ? run.text.size() - 2000 : 0);
    // The page fills with the save's trace, and the player waits in its next write.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(run.pid, SIGINT);
    run.wait();
    EXPECT_TRUE(run.ended_by(SIGINT)) << "status " << run.status;
    EXPECT_NE(run.text.find("\nstopped by SIGINT\n"), std::string::npos);
    expect_true_header(wav);
  }
  PlayerRun next(player, {"--frames", "1", fixture("game_disc.bin")});
  next.wait();
  EXPECT_TRUE(WIFEXITED(next.status) && WEXITSTATUS(next.status) == 0) << next.text;
  expect_whole_save(folder / "saves_hd" / "nvr_vsksv1nvri");
  fs::remove_all(folder);
}

// A run that cannot reach a field's end (held inside a write that nobody reads) still ends: a
// second after the signal, or at once on a second signal, which then ends it. The header gives
// the whole frames that the file holds.
TEST(StartUpEnding, ARunHeldInsideAFieldIsStillStopped) {
  const fs::path folder = make_test_folder("ending");
  const fs::path player = player_in(folder), wav = folder / "out.wav";
  const struct Row {
    const char* what;
    std::vector<int> signals;
    int ends_by;
  } rows[] = {{"SIGINT, then the second without a field's end", {SIGINT}, SIGINT},
              {"SIGINT, then SIGTERM", {SIGINT, SIGTERM}, SIGTERM}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove(wav);
    PlayerRun run(player, saving_run(wav), one_page_pipe());
    ASSERT_TRUE(run.read_until(kSaveCreated));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (int sig : row.signals) kill(run.pid, sig);
    run.wait(false);
    EXPECT_TRUE(run.ended_by(row.ends_by)) << "status " << run.status;
    const std::string b = contents(wav);
    ASSERT_GE(b.size(), 44 + kSecond);
    const uint32_t whole = uint32_t((b.size() - 44) / 4 * 4);
    EXPECT_EQ(le32(b, 40), whole) << "the data size";
    EXPECT_EQ(le32(b, 4), whole + 36) << "the RIFF size";
  }
  fs::remove_all(folder);
}

// The lines a player run leaves in its log file.
std::string log_of(const fs::path& folder) { return contents(folder / "saves_hd" / "quarnel.log"); }

// A write that the system would answer with a signal fails instead, and takes its own way: a
// recording whose reader goes after a few KB, or that meets a file-size limit, stops with its
// line while the game plays on to its field limit, and the run ends with status 1; under a limit
// of 0 no log line can be written, and the run still plays to its end on the console's lines.
TEST(StartUpEnding, AWriteThatFailsEndsNeitherTheRunNorItsLines) {
  const struct Row {
    const char* what;
    bool fifo;         // the recording goes to a FIFO whose reader closes after 8 KB
    bool wav;          // else to a file, or (false) there is no recording
    rlim_t limit;
    const char* frames;
    int status;
    const char* cause;  // the recording's failure, or null
  } rows[] = {{"a FIFO whose reader goes", true, true, RLIM_INFINITY, "300", 1, "Broken pipe"},
              {"a file-size limit", false, true, 200000, "300", 1, "File too large"},
              {"a file-size limit of 0, no recording", false, false, 0, "60", 0, nullptr}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const fs::path folder = make_test_folder("ending");
    const fs::path player = player_in(folder), wav = folder / (row.fifo ? "p.fifo" : "fs.wav");
    pid_t reader = -1;
    if (row.fifo) {
      ASSERT_EQ(mkfifo(wav.c_str(), 0600), 0);
      reader = fork();
      if (reader == 0) {
        const int fd = open(wav.c_str(), O_RDONLY);
        char buffer[1024];
        for (size_t got = 0; got < 8192;) {
          const ssize_t n = read(fd, buffer, sizeof buffer);
          if (n <= 0) break;
          got += size_t(n);
        }
        _exit(0);
      }
    }
    std::vector<std::string> args = {"--frames", row.frames};
    if (row.wav) args.insert(args.end(), {"--wav", wav.string()});
    args.push_back(fixture("game_disc.bin"));
    PlayerRun run(player, args, file_limit(row.limit));
    run.wait();
    if (reader > 0) {
      kill(reader, SIGKILL);
      waitpid(reader, nullptr, 0);
    }
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == row.status)
        << "status " << run.status << "\n" << run.text;
    std::string ending = std::string("\nreached ") + row.frames + " fields, exiting\n";
    if (row.cause) {
      const std::string name = "'" + wav.string() + "'";
      const std::string stopped = "\nwav dump " + name + " could not be written after ";
      const size_t at = run.text.find(stopped);
      const std::string line = at == std::string::npos ? "" : run.text.substr(at, run.text.find('\n', at + 1) - at);
      EXPECT_TRUE(line.ends_with(std::string(" s of sound (") + row.cause + "); recording stopped")) << run.text;
      ending += "the recording " + name + " is incomplete; exiting with status 1\n";
    }
    EXPECT_TRUE(run.text.ends_with(ending)) << run.text;
    if (row.wav && !row.fifo) {
      expect_true_header(wav);
      EXPECT_LE(fs::file_size(wav), row.limit);
    }
    if (row.limit == 0) EXPECT_EQ(fs::file_size(folder / "saves_hd" / "quarnel.log"), 0u);
    else EXPECT_TRUE(log_of(folder).ends_with(ending)) << log_of(folder);
    fs::remove_all(folder);
  }
}

// A stop signal while the console is a pipe whose reader has gone (the player's lines piped to
// another program that the same Ctrl+C ended): the run ends by the signal all the same, its line
// in the log file and the recording's header true.
TEST(StartUpEnding, AStopWithTheConsoleGoneStillEndsByTheSignal) {
  const fs::path folder = make_test_folder("ending");
  const fs::path player = player_in(folder), wav = folder / "out.wav";
  PlayerRun run(player, {"--frames", "1000000", "--wav", wav.string(), fixture("game_disc.bin")});
  ASSERT_TRUE(run.grow(wav, 44 + kSecond)) << run.text;
  // Held still meanwhile, so that the signal is there before any line meets the closed pipe.
  kill(run.pid, SIGSTOP);
  int stopped = 0;
  ASSERT_EQ(waitpid(run.pid, &stopped, WUNTRACED), run.pid);
  ASSERT_TRUE(WIFSTOPPED(stopped)) << "the player ended first: " << stopped;
  run.close_console();
  kill(run.pid, SIGINT);
  kill(run.pid, SIGCONT);
  run.wait(false);
  EXPECT_TRUE(run.ended_by(SIGINT)) << "status " << run.status;
  EXPECT_NE(log_of(folder).find("\nstopped by SIGINT\n"), std::string::npos) << log_of(folder);
  expect_true_header(wav);
  fs::remove_all(folder);
}

// The names of the save folder's files, in order.
std::vector<std::string> files_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// In a child: standard error becomes a pipe whose reader has gone, so that each write to it
// fails with EPIPE.
void console_nobody_reads() {
  int gone[2];
  if (pipe(gone) != 0) _exit(126);
  dup2(gone[1], 2);
  close(gone[0]);
  close(gone[1]);
}

// A console whose reader has gone (the lines piped to "head", which has ended) ends the run as
// a stop signal would, at a field's end with the saves settled, and then by SIGPIPE, as the
// shell expects of such a pipe: the line that says so is in the log. The reader may go before
// the first line, while the start has not caught the stop signals yet, or once it has taken a
// few hundred bytes, while the game plays.
TEST(StartUpEnding, AConsoleWhoseReaderHasGoneEndsTheRunBySigpipe) {
  const struct Row {
    const char* what;
    const char* read_until;  // the line after which the reader goes, or null for no reader
  } rows[] = {{"no reader from the start", nullptr}, {"a reader that goes after the disc's lines", "disc: vsk_music"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const fs::path folder = make_test_folder("ending");
    const fs::path player = player_in(folder), saves = folder / "saves_hd";
    const std::string csd = contents(saves / "nvr_csd");
    ASSERT_EQ(csd.size(), 128u);
    fs::remove(saves / "nvr_csd");  // written by this run
    PlayerRun run(player, {fixture("game_disc.bin")},
                  set_up([&] { if (!row.read_until) console_nobody_reads(); }));
    if (row.read_until) {
      ASSERT_TRUE(run.read_until(row.read_until)) << run.text;
    }
    run.close_console();
    run.wait(false);
    EXPECT_TRUE(run.ended_by(SIGPIPE)) << "status " << run.status << "\n" << log_of(folder);
    const std::string log = log_of(folder);
    EXPECT_TRUE(log.ends_with("\nthe console's reader has gone: stopping\n")) << log;
    EXPECT_EQ(log.find("stopped by"), std::string::npos) << log;
    EXPECT_EQ(contents(saves / "nvr_csd"), csd);
    EXPECT_EQ(files_in(saves), (std::vector<std::string>{"nvr_csd", "player.lock", "quarnel.log"}));
    fs::remove_all(folder);
  }
}

// What ends a run whose console's reader has gone when stop signals come too: a first signal,
// before or after the lost line and even once the stop has begun, is the stop's request, named
// in the log, and the run ends by it; a second ends it at once. A child with a console that no
// one reads logs its lines, takes signals and then stops as a field's end would.
TEST(StartUpEnding, AStopSignalTakesOverFromTheConsolesGoing) {
  enum Event { kLine, kTaken, kInt, kTerm };
  const struct Row {
    const char* what;
    std::vector<Event> events;
    int ends_by;
    const char* line;  // the stop's line in the log, or null for none
  } rows[] = {
      {"a lost line", {kLine}, SIGPIPE, "the console's reader has gone: stopping"},
      {"a lost line, then SIGINT", {kLine, kInt}, SIGINT, "stopped by SIGINT"},
      {"SIGINT, then a lost line", {kInt, kLine}, SIGINT, "stopped by SIGINT"},
      {"a lost line, the stop begun, then SIGINT", {kLine, kTaken, kInt}, SIGINT, "stopped by SIGINT"},
      {"a lost line, SIGINT, then SIGTERM", {kLine, kInt, kTerm}, SIGTERM, nullptr},
  };
  const fs::path folder = make_test_folder("ending");
  const fs::path log = folder / "quarnel.log";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove(log);
    const pid_t child = fork();
    if (child == 0) {
      console_nobody_reads();
      harness::reset();
      install_shell_port();
      run_options.save_folder = folder.string();
      platform_fail_writes_instead_of_ending();
      if (!log_open(log.string())) _exit(125);
      platform_catch_stop_requests(nullptr);
      int taken = 0;
      for (const Event e : row.events) {
        if (e == kLine) log_line(1, "a line");
        if (e == kTaken) taken = platform_stop_request();
        if (e == kInt) raise(SIGINT);
        if (e == kTerm) raise(SIGTERM);
      }
      if (!taken) taken = platform_stop_request();
      if (taken) stop_program(taken);
      _exit(124);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == row.ends_by) << "status " << status;
    const std::string lines = contents(log);
    EXPECT_EQ(lines, row.line ? std::string("a line\n") + row.line + "\n" : "a line\n") << lines;
  }
  fs::remove_all(folder);
}

// Everything a pipe holds, read on a thread of its own until its last writer has gone.
struct PipeReader {
  int ends[2] = {-1, -1};
  std::string got;
  std::thread thread;
  PipeReader() { EXPECT_EQ(pipe(ends), 0); }
  // Once the writer's child holds its end.
  void start() {
    close(ends[1]);
    ends[1] = -1;
    thread = std::thread([this] {
      char buffer[4096];
      for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) got.append(buffer, size_t(n));
    });
  }
  const std::string& all() {
    if (thread.joinable()) thread.join();
    return got;
  }
  ~PipeReader() {
    if (ends[1] >= 0) close(ends[1]);
    all();
    close(ends[0]);
  }
};

// A pipe named by one of its own names ("/dev/fd/63", as bash names ">(cmd)", or "/dev/stdout"
// when standard output is a pipe) is the recording's stream: the header of a stream, whose
// sizes are the largest, then a second of sound in whole frames.
TEST(StartUpEnding, APipeNamedByItsOwnNameGetsTheStream) {
  for (const int at : {63, 1}) {
    const std::string name = at == 1 ? "/dev/stdout" : "/dev/fd/" + std::to_string(at);
    SCOPED_TRACE(name);
    const fs::path folder = make_test_folder("ending");
    const fs::path player = player_in(folder);
    PipeReader sound;
    const int read_end = sound.ends[0], write_end = sound.ends[1];
    PlayerRun run(player, {"--frames", "60", "--wav", name, fixture("game_disc.bin")}, set_up([=] {
                    dup2(write_end, at);
                    close(read_end);
                    close(write_end);
                  }));
    sound.start();
    run.wait();
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << "status " << run.status << "\n" << run.text;
    const std::string& b = sound.all();
    ASSERT_GE(b.size(), 44u + kSecond / 2) << run.text;
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    EXPECT_EQ(le32(b, 4), 0xFFFFFFFFu);
    EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(b.substr(36, 4), "data");
    EXPECT_EQ(le32(b, 40), 0xFFFFFFFFu);
    EXPECT_EQ((b.size() - 44) % 4, 0u);
    fs::remove_all(folder);
  }
}

// A "--wav" that is where standard error goes, the same file or the same pipe, would carry the
// log's lines inside the sound: refused, with a line that says so, and the file gets no header.
TEST(StartUpEnding, TheRecordingIsNeverWhereTheLinesGo) {
  for (const bool to_file : {true, false}) {
    SCOPED_TRACE(to_file ? "standard error a file, named by its name" : "standard error a pipe, named /dev/stderr");
    const fs::path folder = make_test_folder("ending");
    const fs::path player = player_in(folder), lines = folder / "rec.wav";
    const std::string name = to_file ? lines.string() : "/dev/stderr";
    PlayerRun run(player, {"--frames", "60", "--wav", name, fixture("game_disc.bin")}, set_up([&] {
                    if (!to_file) return;
                    const int fd = open(lines.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                    dup2(fd, 2);
                    close(fd);
                  }));
    run.wait();
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 2) << "status " << run.status;
    const std::string line = "cannot use '" + name + "' for --wav: it is the same " + (to_file ? "file" : "pipe") +
                             " as standard error, where the log's lines go\n";
    const std::string got = to_file ? contents(lines) : run.text;
    EXPECT_TRUE(got == line) << "got " << got.size() << " bytes, beginning " << testing::PrintToString(got.substr(0, 60));
    fs::remove_all(folder);
  }
}

// The stop path settles the saves before its first line, which a console that nobody reads can
// hold until the stop's alarm or a second signal ends the run at once. A child with a
// replacement of slot 1 open (the old save moved aside, the new one half written) and its
// console full calls stop_program(SIGINT); held in that line, it is ended by SIGINT. Before any
// next start the folder holds the old save, and no aside copy or new file beside it.
TEST(StartUpEnding, AStopSettlesTheSavesBeforeItsFirstLine) {
  const fs::path folder = make_test_folder("ending");
  const fs::path saves = folder / "saves_hd";
  fs::create_directories(saves);
  const std::string old_save(131, 'o');
  std::ofstream(saves / "nvr_vsksv1nvri", std::ios::binary) << old_save;
  int console[2];
  ASSERT_EQ(pipe(console), 0);
  fcntl(console[1], F_SETPIPE_SZ, 4096);
  const pid_t child = fork();
  if (child == 0) {
    dup2(console[1], 2);
    close(console[0]);
    close(console[1]);
    std::signal(SIGINT, SIG_DFL);
    harness::reset();
    run_options.save_folder = saves.string();
    os_init();
    constexpr uint32_t kName = 0x9000, kBuf = 0xA000;
    const auto trap = [&](uint32_t code) {
      harness::put_string(kName, "/nvr/vsksv1nvri");
      cpu.a[0] = kName;
      os9_syscall(code, 0x100ABC);
      if (cpu.c) _exit(3);
    };
    cpu.d[1] = 0;
    trap(0x87);  // I$Delete: the old save goes aside
    cpu.d[0] = 3;
    trap(0x83);  // I$Create
    const uint32_t path = cpu.d[0];
    mem_copy_in(kBuf, "half a save", 11);
    cpu.d[0] = path;
    cpu.d[1] = 11;
    cpu.a[0] = kBuf;
    os9_syscall(0x8A, 0x100ABC);  // I$Write
    if (cpu.c) _exit(4);
    fcntl(2, F_SETFL, O_NONBLOCK);
    while (write(2, "x", 1) == 1) {
    }
    fcntl(2, F_SETFL, 0);
    stop_program(SIGINT);
  }
  close(console[1]);
  // Held in a write to its console: seen twice, a little apart, so that it is no passing write.
  const std::string held = std::to_string(SYS_write) + " 0x2 ";
  const fs::path call = "/proc/" + std::to_string(child) + "/syscall";
  int seen = 0, status = 0;
  bool ended = false;
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       seen < 2 && !ended && std::chrono::steady_clock::now() < until;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    seen = contents(call).starts_with(held) ? seen + 1 : 0;
    ended = waitpid(child, &status, WNOHANG) == child;
  }
  EXPECT_EQ(seen, 2) << "the child was not held in its console's write";
  if (!ended) {
    kill(child, SIGINT);
    waitpid(child, &status, 0);
  }
  close(console[0]);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;
  EXPECT_EQ(contents(saves / "nvr_vsksv1nvri"), old_save);
  std::vector<std::string> beside;
  for (const auto& e : fs::directory_iterator(saves))
    if (e.path().filename().string().compare(0, 4, "nvr_") != 0) beside.push_back(e.path().filename().string());
  EXPECT_EQ(beside, std::vector<std::string>{});
  fs::remove_all(folder);
}

}  // namespace
#endif
