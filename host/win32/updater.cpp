#include "host/updater.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/core/run_options.h"

namespace {
constexpr DWORD kScriptTimeLimitMs = 180000;

// Test hook for the wine check (scripts/checks/wine_updater), not a user option:
// VSK_TEST_UPDATE_LIMIT_MS shortens the script's time limit (1 to 180,000 ms), so that a
// hanging stand-in script can be seen ended within the check's time.
DWORD script_time_limit() {
  char text[16];
  DWORD n = GetEnvironmentVariableA("VSK_TEST_UPDATE_LIMIT_MS", text, sizeof text);
  if (n == 0 || n >= sizeof text) return kScriptTimeLimitMs;
  char* end = nullptr;
  unsigned long ms = std::strtoul(text, &end, 10);
  if (*end != 0 || ms < 1 || ms > kScriptTimeLimitMs) return kScriptTimeLimitMs;
  return DWORD(ms);
}

// Beside the program.
std::string script_path() { return run_options.program_folder + "\\Update-Portable.ps1"; }
}  // namespace

bool update_step_due() {
  FILE* probe = std::fopen(script_path().c_str(), "rb");
  if (!probe) return false;
  std::fclose(probe);
  // Set in any way, even empty: this instance is the restarted one.
  char value[8];
  SetLastError(0);
  return GetEnvironmentVariableA("VSK_UPDATED", value, sizeof value) == 0 &&
         GetLastError() == ERROR_ENVVAR_NOT_FOUND;
}

void run_updater() {
  wchar_t self[1024];
  DWORD n = GetModuleFileNameW(nullptr, self, 1024);
  if (n == 0 || n >= 1024) return;

  // PowerShell by its full path in the system folder, so that nothing in the program's or
  // the current folder can stand in for it. Built as strings: a program folder in a script
  // of three bytes a character runs past any small buffer, and a cut path is another file.
  char system_dir[MAX_PATH];
  UINT len = GetSystemDirectoryA(system_dir, MAX_PATH);
  if (len == 0 || len >= MAX_PATH) return;
  std::string exe = system_dir;
  exe += "\\WindowsPowerShell\\v1.0\\powershell.exe";
  std::string command(1, '"');
  command += exe;
  command += "\" -NoProfile -NonInteractive -ExecutionPolicy Bypass -File \"";
  command += script_path();
  command += '"';
  std::fputs("Checking for updates...\n", stderr);

  // The script runs in a job, so that a time-out ends everything it started, not only PowerShell.
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(exe.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW | CREATE_SUSPENDED,
                      nullptr, run_options.program_folder.c_str(), &si, &pi)) {
    if (job) CloseHandle(job);
    return;
  }
  if (job) AssignProcessToJobObject(job, pi.hProcess);
  ResumeThread(pi.hThread);
  DWORD status = 1;
  if (WaitForSingleObject(pi.hProcess, script_time_limit()) == WAIT_OBJECT_0) {
    GetExitCodeProcess(pi.hProcess, &status);
  } else {
    if (job) TerminateJobObject(job, 1);
    TerminateProcess(pi.hProcess, 1);
    status = 1;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  if (job) CloseHandle(job);
  if (status != 2) return;

  std::fputs("Update installed; restarting.\n", stderr);
  SetEnvironmentVariableA("VSK_UPDATED", "1");
  STARTUPINFOW siw = {};
  siw.cb = sizeof siw;
  PROCESS_INFORMATION again = {};
  // CreateProcessW may write into the command line it is given: hand it a copy, not the
  // process's own.
  std::wstring line = GetCommandLineW();
  if (!CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &siw, &again)) return;
  WaitForSingleObject(again.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(again.hProcess, &code);
  std::exit(int(code));
}
