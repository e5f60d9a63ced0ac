// Emulated fields per wall-clock second of player runs on the busy-field-loop discs (both
// planes moving, two sound maps playing in turn, F$Sleep for every field's signal; the heavy
// disc spends more of each field in its own code), without and with run-ahead. Each run is a
// child process that starts the player as player_hd would, headless (no pacing) but with a
// stand-in window that reads every frame it is shown, so that the pictures a window needs
// are all made; a short run is subtracted from a long one so that start-up and the module's
// own set-up do not count.
//   runahead_bench [fields] [disc image...]
#include <sys/resource.h>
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
#include "runtime/core/runahead.h"
#include "host/startup.h"

namespace {

struct Run {
  double wall;   // seconds
  double cpu;    // the child's user + system seconds
  uint64_t passes;
  bool ok;
};

using bench::now;
using bench::read_frame;

int report_fd = -1;
// Runs in the child as the field limit ends it.
void report_passes() {
  if (report_fd < 0) return;
  ssize_t n = write(report_fd, &runahead_pass_count, sizeof runahead_pass_count);
  (void)n;
}

Run run_player(const std::string& disc, int fields, bool runahead) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return Run{0, 0, 0, false};
  std::fflush(nullptr);
  const double start = now();
  pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    report_fd = pipe_fds[1];
    std::atexit(report_passes);
    // The player's log lines would only slow the run down.
    if (std::freopen("/dev/null", "w", stderr) == nullptr) _exit(3);
    std::string limit = std::to_string(fields);
    std::vector<std::string> args = {"runahead_bench", "--headless", "--no-update", "--interp",
                                     runahead ? "--runahead" : "--no-runahead", "--frames", limit, disc};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    platform_offscreen_window(read_frame);
    // The field limit ends the process through exit(0); returning is a failure.
    start_runtime(kHdBuild, int(args.size()), argv.data());
    _exit(4);
  }
  close(pipe_fds[1]);
  if (pid < 0) {
    close(pipe_fds[0]);
    return Run{0, 0, 0, false};
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Run r;
  r.wall = now() - start;
  r.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
          double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  r.passes = 0;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
         read(pipe_fds[0], &r.passes, sizeof r.passes) == ssize_t(sizeof r.passes);
  close(pipe_fds[0]);
  return r;
}

struct Rate {
  double wall_fps, cpu_fps, passes_per_field;
};

// Keeps the faster of two runs (the pass count is the same in every run of a length).
void keep_fastest(Run& fast, const Run& r) {
  fast.wall = std::min(fast.wall, r.wall);
  fast.cpu = std::min(fast.cpu, r.cpu);
  fast.passes = r.passes;
}

// The fastest of three short and of three long runs of each mode: the machine may be busy
// with other work, which only ever makes a run slower. Their difference is the cost of the
// extra fields. The two modes take turns, so that both meet the machine as it is at the time
// (a run late in a long benchmark may find the processor clocked lower than an early one).
bool measure(const std::string& disc, int fields, Rate (&rates)[2]) {
  const int short_fields = std::max(2, fields / 5);
  Run fast_short[2], fast_long[2];
  for (int mode = 0; mode < 2; ++mode) fast_short[mode] = fast_long[mode] = Run{1e30, 1e30, 0, true};
  for (int round = 0; round < 3; ++round) {
    for (int mode = 0; mode < 2; ++mode) {
      const Run a = run_player(disc, short_fields, mode == 1);
      const Run b = run_player(disc, fields, mode == 1);
      if (!a.ok || !b.ok) return false;
      keep_fastest(fast_short[mode], a);
      keep_fastest(fast_long[mode], b);
    }
  }
  const double n = fields - short_fields;
  for (int mode = 0; mode < 2; ++mode) {
    const Run &s = fast_short[mode], &l = fast_long[mode];
    const double wall = l.wall - s.wall, cpu = l.cpu - s.cpu;
    rates[mode] = Rate{wall > 0 ? n / wall : 0, cpu > 0 ? n / cpu : 0, double(l.passes - s.passes) / n};
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int fields = argc > 1 ? std::atoi(argv[1]) : 6000;
  if (fields < 10) fields = 10;
  std::vector<std::string> discs;
  for (int i = 2; i < argc; ++i) discs.push_back(argv[i]);
  if (discs.empty())
    discs = {VSK_BINARY_DIR "/fixtures/runahead_disc.bin", VSK_BINARY_DIR "/fixtures/runahead_heavy_disc.bin"};
  for (const std::string& disc : discs) {
    std::printf("headless run of %s, %d fields\n", disc.c_str(), fields);
    Rate rates[2];
    if (!measure(disc, fields, rates)) {
      std::printf("  the player run failed\n");
      return 1;
    }
    for (int mode = 0; mode < 2; ++mode) {
      const Rate& r = rates[mode];
      std::printf("  %-18s %7.0f fields/s wall clock, %7.0f fields/s CPU time, %.2f passes per field\n",
                  mode ? "with run-ahead" : "without run-ahead", r.wall_fps, r.cpu_fps, r.passes_per_field);
    }
  }
  return 0;
}
