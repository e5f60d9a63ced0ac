#include "host/updater.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "runtime/core/run_options.h"

namespace {
constexpr DWORD kScriptTimeLimitMs = 180000;
}

void run_updater() {
  char script[600];
  std::snprintf(script, sizeof script, "%s\\Update-Portable.ps1", run_options.program_folder.c_str());
  FILE* probe = std::fopen(script, "rb");
  if (!probe) return;
  std::fclose(probe);
  // Set in any way, even empty: this instance is the restarted one.
  char value[8];
  SetLastError(0);
  if (GetEnvironmentVariableA("VSK_UPDATED", value, sizeof value) > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND)
    return;
  wchar_t self[1024];
  DWORD n = GetModuleFileNameW(nullptr, self, 1024);
  if (n == 0 || n >= 1024) return;

  char command[800];
  std::snprintf(command, sizeof command,
                "powershell.exe -NoProfile -NonInteractive -ExecutionPolicy Bypass -File \"%s\"", script);
  std::fputs("Checking for updates...\n", stderr);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      run_options.program_folder.c_str(), &si, &pi))
    return;
  DWORD status = 1;
  if (WaitForSingleObject(pi.hProcess, kScriptTimeLimitMs) == WAIT_OBJECT_0) {
    GetExitCodeProcess(pi.hProcess, &status);
  } else {
    TerminateProcess(pi.hProcess, 1);
    status = 1;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  if (status != 2) return;

  std::fputs("Update installed; restarting.\n", stderr);
  SetEnvironmentVariableA("VSK_UPDATED", "1");
  STARTUPINFOW siw = {};
  siw.cb = sizeof siw;
  PROCESS_INFORMATION again = {};
  if (!CreateProcessW(self, GetCommandLineW(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &siw, &again)) return;
  WaitForSingleObject(again.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(again.hProcess, &code);
  std::exit(int(code));
}
