// Stop requests on Windows: Ctrl+C, Ctrl+Break, closing the console and the end of the session
// end the run at the next field's input poll, so that the recording's header and the saves are
// settled first. The console's handler runs on a thread of its own, and the process ends when
// it returns: it waits for the main loop, as long as the system lets it.
#include <windows.h>

#include <cstdlib>

#include "host/platform.h"
#include "host/win32/stop_win32.h"

namespace {
enum : LONG { kCtrlC = 1, kCtrlBreak, kConsoleClosed, kSessionEnd };

volatile LONG stop_request = 0;
volatile LONG stop_begun = 0;  // the main loop took the request at a field's end
HANDLE main_thread = nullptr;
void (*stop_at_once)() = nullptr;

UINT exit_code(int request) { return request == kSessionEnd ? 0 : UINT(STATUS_CONTROL_C_EXIT); }

// The main thread is held first, so that no write of its own follows the header.
[[noreturn]] void end_at_once(int request) {
  if (main_thread && SuspendThread(main_thread) != DWORD(-1)) {
    CONTEXT where = {};
    where.ContextFlags = CONTEXT_CONTROL;
    GetThreadContext(main_thread, &where);  // returns once the thread has stopped
  }
  if (stop_at_once) stop_at_once();
  TerminateProcess(GetCurrentProcess(), exit_code(request));
  ExitProcess(exit_code(request));
}

LONG request_for(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT: return kCtrlC;
    case CTRL_BREAK_EVENT: return kCtrlBreak;
    case CTRL_CLOSE_EVENT: return kConsoleClosed;
    default: return kSessionEnd;
  }
}

BOOL WINAPI on_console_event(DWORD event) {
  const LONG request = request_for(event);
  if (InterlockedCompareExchange(&stop_request, request, 0) != 0) end_at_once(request);
  // A second for the field's end, then 3 s more for the files: the system gives a closed
  // console 5 s. The main thread ends the process meanwhile.
  for (int waited = 0; waited < 1000 && !stop_begun; waited += 10) Sleep(10);
  if (stop_begun) Sleep(3000);
  end_at_once(request);
}
}  // namespace

// No signal ends a Windows process for a failed write: the write returns its error already.
void platform_fail_writes_instead_of_ending() {}

void platform_catch_stop_requests(void (*at_once)()) {
  stop_at_once = at_once;
  if (!main_thread)
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &main_thread,
                    THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, 0);
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

void note_session_end() { InterlockedCompareExchange(&stop_request, kSessionEnd, 0); }

// Asked by the main loop at a field's end: once it answers a request, the stop has begun there.
int platform_stop_request() {
  const LONG request = stop_request;
  if (request != 0) stop_begun = 1;
  return int(request);
}

// The console's end is a request of its own here (closing the console); a line that cannot be
// written is lost alone.
void platform_note_console_gone() {}
bool platform_console_gone_request(int) { return false; }

const char* platform_stop_name(int request) {
  switch (request) {
    case kCtrlC: return "Ctrl+C";
    case kCtrlBreak: return "Ctrl+Break";
    case kConsoleClosed: return "closing the console";
    case kSessionEnd: return "the end of the session";
    default: return "a request";
  }
}

void platform_end_by_stop(int request) { std::exit(int(exit_code(request))); }
