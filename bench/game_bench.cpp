// Emulated fields per wall-clock second of the translated game on its scenario disc, headless,
// without and with run-ahead, and the share of a field spent in the game's code, in the field
// tick and in the rest (system calls and what they wait for). The run plays through the intro,
// the title, the menu and the world map to place 1's playfield, where the hero stands while the
// walker patrols and the room's music plays: a short run to the playfield is subtracted from a
// long one, so that only fields on the playfield count. Each run is a child process that starts
// the player as player_hd would, with a stand-in window that reads every frame it is shown.
//   game_bench [fields on the playfield] [disc image]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "bench/player_child.h"
#include "host/build_identity.h"
#include "host/platform.h"
#include "host/startup.h"
#include "runtime/cdrtos/syscall.h"
#include "runtime/core/runahead.h"
#include "runtime/core/test_seams.h"
#include "runtime/core/time_base.h"

namespace {

// Fields at which the run stands on the playfield (it comes at about field 830).
constexpr int kOnThePlayfield = 900;

using bench::now;
using bench::read_frame;

// Where the child's time goes: the field tick, the system calls outside it, the rest.
struct Times {
  double total, tick, calls;
  uint64_t passes;
};
Times times;
double started, since;
int depth_tick, depth_call;
void (*real_tick)() = nullptr;

void account() {
  const double t = now();
  if (depth_tick) times.tick += t - since;
  else if (depth_call) times.calls += t - since;
  since = t;
}
void timed_tick() {
  account();
  ++depth_tick;
  real_tick();
  account();
  --depth_tick;
}
uint32_t timed_call(uint32_t code, uint32_t pc) {
  // The field tick is the video driver's once start-up has set it.
  if (!real_tick && scheduler_hooks.field_tick) {
    real_tick = scheduler_hooks.field_tick;
    scheduler_hooks.field_tick = timed_tick;
  }
  account();
  ++depth_call;
  const uint32_t next = os9_syscall(code, pc);
  account();
  --depth_call;
  return next;
}

int report_fd = -1;
void report() {
  if (report_fd < 0) return;
  account();
  times.total = now() - started;
  times.passes = runahead_pass_count;
  ssize_t n = write(report_fd, &times, sizeof times);
  (void)n;
}

bool run_player(const std::string& disc, const std::string& script, int fields, bool runahead, Times& out) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return false;
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    report_fd = pipe_fds[1];
    std::atexit(report);
    if (std::freopen("/dev/null", "w", stderr) == nullptr) _exit(3);
    std::vector<std::string> args = {"game_bench", "--headless", "--no-update", runahead ? "--runahead" : "--no-runahead",
                                     "--frames", std::to_string(fields), "--script", script, disc};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    platform_offscreen_window(read_frame);
    trap0_handler = timed_call;
    started = since = now();
    start_runtime(kHdBuild, int(args.size()), argv.data());
    _exit(4);
  }
  close(pipe_fds[1]);
  if (pid < 0) {
    close(pipe_fds[0]);
    return false;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                  read(pipe_fds[0], &out, sizeof out) == ssize_t(sizeof out);
  close(pipe_fds[0]);
  return ok;
}

// The fastest of three short and three long runs (a busy machine only slows a run down);
// their difference is the cost of the fields on the playfield.
bool measure(const std::string& disc, const std::string& script, int fields, bool runahead, Times& d) {
  Times best_short{1e30, 0, 0, 0}, best_long{1e30, 0, 0, 0};
  for (int round = 0; round < 3; ++round) {
    Times a{}, b{};
    if (!run_player(disc, script, kOnThePlayfield, runahead, a) ||
        !run_player(disc, script, kOnThePlayfield + fields, runahead, b))
      return false;
    if (a.total < best_short.total) best_short = a;
    if (b.total < best_long.total) best_long = b;
  }
  d = Times{best_long.total - best_short.total, best_long.tick - best_short.tick,
            best_long.calls - best_short.calls, best_long.passes - best_short.passes};
  return d.total > 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int fields = std::max(10, argc > 1 ? std::atoi(argv[1]) : 3000);
  const std::string disc = argc > 2 ? argv[2] : VSK_BINARY_DIR "/fixtures/game_disc.bin";
  // Button 1 now and then through the title and the menu, the first press cutting the intro's
  // logo short (the game disc's checks let it play out, and press 240 fields later); on the map
  // the cursor onto place 1's hotspot and button 1; nothing on the playfield.
  std::string script;
  for (int f = 100; f <= 540; f += 40) script += std::to_string(f) + ":1:3,";
  script += "600:R:81,690:D:41,740:1:3";
  std::printf("translated game on %s, %d fields on place 1's playfield\n", disc.c_str(), fields);
  for (bool runahead : {false, true}) {
    Times d{};
    const char* mode = runahead ? "with run-ahead" : "without run-ahead";
    if (!measure(disc, script, fields, runahead, d)) {
      std::printf("  %-18s the player run failed\n", mode);
      return 1;
    }
    const double game = d.total - d.tick - d.calls;
    std::printf("  %-18s %7.0f fields/s; of a field %4.1f%% game code, %4.1f%% field tick, %4.1f%% the rest;"
                " %.2f passes per field\n",
                mode, fields / d.total, 100 * game / d.total, 100 * d.tick / d.total, 100 * d.calls / d.total,
                double(d.passes) / fields);
  }
  return 0;
}
