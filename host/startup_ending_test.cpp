// Runs of the real player in a child process, ended from outside: by a stop signal, by a kill,
// or before any sound. Each leaves a recording that plays, and a save the game was writing
// stays whole.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "host/player_folder.h"
#include "host/wav_dump.h"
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

// One run of the player, headless, in a child with the stop signals at their defaults (or
// SIGHUP ignored, as nohup starts it); its standard error comes back through a pipe, which the
// test may stop reading to hold the player inside a write.
struct PlayerRun {
  pid_t pid = -1;
  int err = -1;
  std::string text;  // standard error, as far as it was read
  int status = 0;
  bool ended = false;

  PlayerRun(const fs::path& player, std::vector<std::string> args, bool one_page_pipe = false,
            bool hangup_ignored = false) {
    args.insert(args.begin(), {player.string(), "--headless", "--no-update"});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int ends[2];
    if (pipe(ends) != 0) return;
    if (one_page_pipe) fcntl(ends[1], F_SETPIPE_SZ, 4096);
    pid = fork();
    if (pid == 0) {
      dup2(ends[1], 2);
      close(ends[0]);
      close(ends[1]);
      for (int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, SIG_DFL);
      if (hangup_ignored) std::signal(SIGHUP, SIG_IGN);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(ends[1]);
    err = ends[0];
    fcntl(err, F_SETFL, O_NONBLOCK);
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
  // the run ended first or a minute passed.
  bool grow(const fs::path& file, uintmax_t bytes) {
    std::error_code ec;
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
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
    PlayerRun run(player, {"--frames", "1000000", "--wav", wav.string(), fixture("game_disc.bin")}, false,
                  row.hangup_ignored);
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
    PlayerRun run(player, saving_run(wav), true);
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
    PlayerRun run(player, saving_run(wav), true);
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

}  // namespace
#endif
