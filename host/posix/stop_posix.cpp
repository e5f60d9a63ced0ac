// Stop signals: SIGINT, SIGTERM and SIGHUP end the run at the next field's input poll, so that
// the recording's header and the saves are settled first. A run that hangs inside a field must
// still end: a second signal, or the alarm a second after the first, ends it at once. The
// signals of a failed write are ignored, so that the write's error takes its own path; a
// console whose reader has gone is the one such write that stops the run, as SIGPIPE would have.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

#include "host/platform.h"

namespace {
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
// The request of a console whose reader has gone: the signal that the failed write would have
// raised, by which the run then ends.
constexpr int kConsoleGone = SIGPIPE;

// Set by the handlers and by a failed line, which may come from the main loop or a handler.
std::atomic<int> stop_signal = 0;
static_assert(std::atomic<int>::is_always_lock_free, "read and set in signal handlers");
void (*stop_at_once)() = nullptr;

// Ends the process by `sig`'s default action. Inside a handler the signal may be blocked: it is
// let through, so that it is taken as soon as it is raised.
[[noreturn]] void die_by(int sig) {
  struct sigaction plain = {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(sig, &plain, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);
  _exit(128 + sig);  // only if the default action did not end the process
}

void end_at_once(int sig) {
  if (stop_at_once) stop_at_once();
  die_by(sig);
}

// A first signal is noted; one that comes after the console's reader has gone is a first one
// too, and the run ends by it.
void on_stop_signal(int sig) {
  if (const int noted = stop_signal; noted != 0 && noted != kConsoleGone) end_at_once(sig);
  stop_signal = sig;
  alarm(1);
}

void on_alarm(int) { end_at_once(stop_signal != 0 ? int(stop_signal) : SIGALRM); }

void catch_signal(int sig, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  // A write cut by the first signal goes on: the log line or the save it was writing stays
  // whole. The handlers do not run inside one another.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int s : kStopSignals) sigaddset(&action.sa_mask, s);
  sigaddset(&action.sa_mask, SIGALRM);
  sigaction(sig, &action, nullptr);
}
}  // namespace

void platform_fail_writes_instead_of_ending() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

void platform_catch_stop_requests(void (*at_once)()) {
  stop_at_once = at_once;
  catch_signal(SIGALRM, on_alarm);
  for (int sig : kStopSignals) {
    struct sigaction before;
    // One the program was started to ignore (nohup) is left ignored.
    if (sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    catch_signal(sig, on_stop_signal);
  }
}

int platform_stop_request() { return stop_signal; }

// No alarm: the lines that fail do not hold the run up, and an alarm would cut short a fatal
// report's memory dump, or end a start that has not caught it yet.
void platform_note_console_gone() {
  int none = 0;
  stop_signal.compare_exchange_strong(none, kConsoleGone);
}

bool platform_console_gone_request(int request) { return request == kConsoleGone; }

const char* platform_stop_name(int request) {
  switch (request) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
  }
}

void platform_end_by_stop(int request) { die_by(request); }
