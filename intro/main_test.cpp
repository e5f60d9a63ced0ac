// The intro's main routine, run as the game runs it: a child forked with the chained block of
// exec_module, the parent waiting in F$Wait, a stand-in for the logo play.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "intro/intro_fixture.h"
#include "runtime/core/entry_table.h"

namespace {
using namespace introtest;
using Strings = std::vector<std::string>;

constexpr uint32_t kUnloadFailed = 2449, kOpenFailed = 2450, kNoVideoRecord = 2451;

Bytes name_bytes(const std::string& s) {
  Bytes b(s.begin(), s.end());
  b.resize(std::max<size_t>(b.size() + 1, 12), 0);
  return b;
}
// Distinct longs for a record, told apart by `base`.
ParamLongs marked_longs(uint32_t base) {
  ParamLongs l{};
  for (uint32_t i = 0; i < l.size(); ++i) l[i] = base + 0x10 * i;
  return l;
}
// The path number the log gives for the first I$Open of that name in mode 3, if it opened.
std::optional<uint32_t> opened_path(const std::string& name) {
  const std::string text = kit::log_text(), mark = "I$Open '" + name + "' mode 3 -> ";
  const size_t at = text.find(mark);
  if (at == std::string::npos) return std::nullopt;
  return uint32_t(std::stoul(text.substr(at + mark.size())));
}
bool log_has(const std::string& text) { return kit::log_text().find(text) != std::string::npos; }

// What the stand-in play saw.
struct PlaySeen {
  int calls = 0;
  uint32_t d0 = 0, d1 = 0;
  std::vector<uint32_t> stack;
  uint32_t status = 0;  // bumper_status while it ran
  int loop_depth = 0;
};

// The stand-in play: an entry of our own, since it reads D1 (a kit stand-in marks D1 before
// its answer runs). It records, leaves its error in bumper_errno (when non-zero) and returns
// its result.
struct PlayStandIn {
  PlaySeen seen;
  uint32_t record = 0, result = 0, error = 0;
};
PlayStandIn* current_play = nullptr;
uint32_t play_entry(uint32_t) {
  PlayStandIn& p = *current_play;
  ++p.seen.calls;
  p.seen.d0 = cpu.d[0];
  p.seen.d1 = cpu.d[1];
  p.seen.stack.clear();
  for (uint32_t i = 0; i < 9; ++i) p.seen.stack.push_back(read32(cpu.a[7] + 4 + 4 * i));
  p.seen.status = read32(p.record + bumper_params::bp_status.offset);
  p.seen.loop_depth = loop_depth;
  if (p.error) bumper_errno.set(p.error);
  set_result(p.result);
  return pop_long();
}

class Main : public IntroTest {
 protected:
  void TearDown() override {
    unregister_entry(bumper_play_start);
    current_play = nullptr;
    IntroTest::TearDown();
  }
  void stand_in_play(uint32_t result, uint32_t error = 0) {
    play_ = PlayStandIn{{}, record_, result, error};
    current_play = &play_;
    register_entry(bumper_play_start, play_entry);
  }
  // The intro started with this argv; the exit status F$Wait gives.
  uint32_t start(const Strings& argv) {
    const uint32_t pid = fork_chained(argv, {});
    EXPECT_NE(pid, 0u);
    const WaitResult end = wait_child();
    EXPECT_EQ(end.pid, pid);
    return end.status;
  }
  uint32_t status() const { return read32(record_ + bumper_params::bp_status.offset); }

  uint32_t record_ = 0;
  PlayStandIn play_;
  const PlaySeen& seen_ = play_.seen;
};

TEST_F(Main, HandsTheRecordToThePlayAndStoresItsResult) {
  struct Case {
    const char* what;
    Strings argv;
    std::string device;    // the record's name field
    uint32_t play_result, play_error;
    std::string opened;    // the name opened in mode 3
    int frees;             // of the CSD's copy
    uint32_t exit_status;
  } cases[] = {
      {"no argument: the default data module, the CSD's video device", {kModuleName}, "", 0, 0, "/vid", 1, 0},
      {"argv[1] names the data module", {kModuleName, "other_dm"}, "", 0, 0, "/vid", 1, 0},
      {"the record names the device", {kModuleName, kDefaultParamsName}, "/vid", 0, 0, "/vid", 0, 0},
      {"the play's result is stored", {kModuleName, kDefaultParamsName}, "", 1234, 0, "/vid", 1, 0},
      // The play's own failure: its result says 0, the exit status carries the error.
      {"an error left by the play", {kModuleName, kDefaultParamsName}, "", 0, 0x00070123, "/vid", 1, 0x0123},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    const ParamLongs mine = marked_longs(0x00C10000);
    record_ = place_params_module(c.argv.size() > 1 ? c.argv[1] : kDefaultParamsName, mine, name_bytes(c.device));
    // A decoy under the other name: only the named module is read.
    place_params_module(c.argv.size() > 1 ? kDefaultParamsName : "other_dm", marked_longs(0x00D20000));
    stand_in_play(c.play_result, c.play_error);
    kit::spy(bumper_free_start);
    kit::spy(bumper_os9_close_start);
    EXPECT_EQ(start(c.argv), c.exit_status);
    ASSERT_EQ(seen_.calls, 1);
    const std::optional<uint32_t> path = opened_path(c.opened);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(seen_.d0, *path);
    EXPECT_EQ(seen_.d1, mine[0]);
    EXPECT_EQ(seen_.stack, std::vector<uint32_t>(mine.begin() + 1, mine.end()));
    EXPECT_EQ(seen_.status, 0u);
    EXPECT_EQ(status(), c.play_result);
    EXPECT_EQ(kit::call_count(bumper_free_start), c.frees);
    // The CSD's path, then the video path.
    EXPECT_EQ(kit::call_count(bumper_os9_close_start), c.frees + 1);
  }
}

TEST_F(Main, FailuresWriteTheirStatusAndExitWithTheError) {
  struct Case {
    const char* what;
    std::string device;  // the record's name field, bytes up to its end
    Bytes raw;           // or these bytes
    std::string csd;     // a CSD file of our own, when not empty
    bool no_copy;        // the CSD's copy cannot be allocated
    uint32_t status, exit_status;
    std::string opened;  // the name the runtime was asked to open, when one was
  } cases[] = {
      // Status 0 is written over +52 before the open: the name keeps its first 12 characters.
      {"a 14-character name", "/nvr/abcdefghi", {}, "", false, kOpenFailed, 216, "/nvr/abcdefg"},
      {"an empty name with a byte among +41..+43", "", {0, 'x', 0, 0}, "", false, kOpenFailed, 216, ""},
      {"a device that does not open", "/nodev", {}, "", false, kOpenFailed, 216, "/nodev"},
      {"a CSD without a video record", "", {}, "1:/cd:\r5:/ptr:\r", false, kNoVideoRecord, 0, ""},
      {"a CSD name that cannot be copied", "", {}, "", true, kNoVideoRecord, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    Bytes name = c.raw.empty() ? name_bytes(c.device) : c.raw;
    record_ = place_params_module(kDefaultParamsName, marked_longs(0x00C10000), name);
    if (!c.csd.empty()) write_nvram_file("csd", c.csd);
    if (c.no_copy) kit::stand_in(bumper_malloc_start).returns(0);
    stand_in_play(0);
    EXPECT_EQ(start({kModuleName}), c.exit_status);
    EXPECT_EQ(seen_.calls, 0);
    EXPECT_EQ(status(), c.status);
    if (!c.opened.empty()) {
      EXPECT_TRUE(log_has("I$Open '" + c.opened + "' mode 3 -> -"));
    }
    // Never the text at 0xFFFFFF, nor anything else, once the lookup has failed.
    if (c.status == kNoVideoRecord) {
      EXPECT_FALSE(log_has("mode 3"));
    }
  }
}

TEST_F(Main, ADataModuleNotInTheDirectoryExitsWith221AndWritesNoStatus) {
  record_ = place_params_module(kDefaultParamsName, marked_longs(0x00C10000));
  stand_in_play(0);
  EXPECT_EQ(start({kModuleName, "nosuch_dm"}), 221u);
  EXPECT_EQ(seen_.calls, 0);
  EXPECT_EQ(status(), kStatusUnwritten);
}

TEST_F(Main, RunsAlikeWithYieldsAtEveryBackEdgeAndCall) {
  // The start-up, the CSD's lines and main's calls, in the current process to its exit.
  kit::replay([] {
    prepare_intro();
    const uint32_t record = place_params_module(kDefaultParamsName, marked_longs(0x00C10000));
    kit::stand_in(bumper_play_start).args(9).returns(77).yield_once();
    enter_process(chained_block({kModuleName, kDefaultParamsName}, {}));
    const ProcessEnd end = run_to_exit();
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.status, 0u);
    EXPECT_EQ(read32(record + bumper_params::bp_status.offset), 77u);
    EXPECT_EQ(kit::call_count(bumper_play_start), 1);
  });
}

// ---- the child run, as the game's play_bumper starts it ---------------------------------------

TEST_F(Main, TheChildRunEndsBackInTheParentsWait) {
  const ParamLongs game = game_params();
  record_ = place_params_module(kDefaultParamsName, game);
  stand_in_play(0);
  const int depth_before = loop_depth;
  const uint32_t pid = fork_chained({kModuleName, kDefaultParamsName}, {});
  ASSERT_EQ(pid, 2u);
  const WaitResult end = wait_child();
  // The parent goes on after its F$Wait, with the child's pid and status.
  EXPECT_EQ(end.pid, 2u);
  EXPECT_EQ(end.status, 0u);
  EXPECT_TRUE(log_has("child pid 2 exited (0)"));
  EXPECT_EQ(status(), 0u);
  ASSERT_EQ(seen_.calls, 1);
  EXPECT_EQ(seen_.d1, game[0]);
  EXPECT_EQ(seen_.stack, std::vector<uint32_t>(game.begin() + 1, game.end()));
  EXPECT_GT(seen_.loop_depth, depth_before);  // the child ran on the nested loop
  EXPECT_EQ(loop_depth, depth_before);
}

}  // namespace
