// How the process of a Windows program under wine ends, for the Direct3D 11 check
// (scripts/checks/wine_d3d):
//   wine_ends SECONDS REPORT NAME COMMAND [ARGS...]
// runs COMMAND as a child: there, wine with tools/exit_code.cpp, which starts the program and
// writes the exit code its Windows side reports. Wine starts every Windows program as an orphan, so
// the end of the program's own process (its exit status, or the signal that ended it: the wine
// server kills a process that is still there half a second after its Windows side ended) is seen
// only by a process that takes in orphans: this one. REPORT gets a line for each process named NAME
// (as the system names it: at most 15 characters) that ended under it, "NAME exit N" or "NAME
// signal N". After SECONDS, COMMAND and those processes are killed, "timed out after SECONDS s" is
// added and the status is 124; a SIGTERM or SIGINT kills them the same way, with "stopped" and the
// status 143 or 130. Otherwise the status is COMMAND's (128 + the signal when one ended it).
#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

volatile sig_atomic_t stop_signal = 0;
void on_stop(int sig) { stop_signal = sig; }

// The name and the parent of a process, from /proc (a zombie still has both).
bool process_info(pid_t pid, std::string* name, pid_t* parent) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return false;
  // "pid (name) state ppid ...": the name may hold spaces and parentheses, so up to the last ')'.
  const size_t open = line.find('('), close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  *name = line.substr(open + 1, close - open - 1);
  char state = 0;
  int ppid = 0;
  if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) != 2) return false;
  *parent = pid_t(ppid);
  return true;
}

// This process's children named `name`, alive or not yet reaped.
std::vector<pid_t> children_named(const std::string& name) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  const pid_t self = getpid();
  while (const dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    std::string n;
    pid_t parent = 0;
    if (process_info(pid_t(pid), &n, &parent) && parent == self && n == name) found.push_back(pid_t(pid));
  }
  closedir(proc);
  return found;
}

std::string ending(int status) {
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "exit " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: wine_ends SECONDS REPORT NAME COMMAND [ARGS...]\n");
    return 2;
  }
  const int seconds = std::atoi(argv[1]);
  const std::string name = argv[3];
  std::FILE* report = std::fopen(argv[2], "w");
  if (!report) {
    std::fprintf(stderr, "wine_ends: cannot write '%s': %s\n", argv[2], std::strerror(errno));
    return 2;
  }
  if (seconds <= 0 || prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
    std::fprintf(stderr, "wine_ends: %s\n", seconds <= 0 ? "SECONDS must be above 0" : std::strerror(errno));
    return 2;
  }
  struct sigaction stop = {};
  stop.sa_handler = on_stop;
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGINT, &stop, nullptr);
  const pid_t command = fork();
  if (command < 0) {
    std::fprintf(stderr, "wine_ends: fork: %s\n", std::strerror(errno));
    return 2;
  }
  if (command == 0) {
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    execvp(argv[4], argv + 4);
    std::fprintf(stderr, "wine_ends: cannot run '%s': %s\n", argv[4], std::strerror(errno));
    _exit(127);
  }
  // Polled, never blocked on: an end is taken in within a few milliseconds, and the limit holds
  // whatever ends or does not.
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const double limit = double(now.tv_sec) + now.tv_nsec / 1e9 + seconds;
  bool command_ended = false, killed = false;
  int stopped_by = 0;
  int command_status = 0;
  // Once COMMAND has ended, the processes named NAME still to be reaped: no new one comes then.
  std::vector<pid_t> left;
  for (;;) {
    if (command_ended && left.empty()) break;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const bool late = double(now.tv_sec) + now.tv_nsec / 1e9 > limit;
    if (!killed && (late || stop_signal)) {
      killed = true;
      stopped_by = late ? 0 : int(stop_signal);
      if (!command_ended) kill(command, SIGKILL);
      if (stopped_by)
        std::fprintf(report, "stopped\n");
      else
        std::fprintf(report, "timed out after %d s\n", seconds);
    }
    // Once killing, also those that come here after COMMAND, their parent, was killed.
    if (killed)
      for (const pid_t pid : children_named(name)) kill(pid, SIGKILL);
    siginfo_t info = {};
    // Looked at before it is reaped, while its name can still be read.
    if (waitid(P_ALL, 0, &info, WEXITED | WNOWAIT | WNOHANG) != 0) {
      if (errno == EINTR) continue;
      break;  // no children left at all
    }
    if (info.si_pid == 0) {
      usleep(5000);
      continue;
    }
    const pid_t pid = info.si_pid;
    std::string n;
    pid_t parent = 0;
    const bool named = process_info(pid, &n, &parent) && n == name;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) continue;
    if (pid == command) {
      command_ended = true;
      command_status = status;
      left = children_named(name);
    } else if (named) {
      std::fprintf(report, "%s %s\n", name.c_str(), ending(status).c_str());
      std::erase(left, pid);
    }
  }
  std::fclose(report);
  if (killed) return stopped_by ? 128 + stopped_by : 124;
  return WIFSIGNALED(command_status) ? 128 + WTERMSIG(command_status) : WEXITSTATUS(command_status);
}
