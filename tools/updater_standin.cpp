// A stand-in for PowerShell in the updater check under wine (scripts/checks/wine_updater),
// built there with the mingw compiler and put where the player looks for powershell.exe.
// It reads the first line of the script named after "-File":
//   "exit N"    records its command line and working folder in "standin.log", ends with N;
//   "update N"  also "installs an update": renames the program next to the script to
//               "*.old.exe" and puts itself in its place, then ends with N;
//   "hang"      starts a copy of itself ("--child") and both write heartbeat files
//               ("beat_parent", "beat_child") every 50 ms until they are ended (or 200 s pass).
// Started under any other name than powershell.exe (that is, as the "updated" program), it
// writes its command line and the value of VSK_UPDATED to "updated.log" in its working folder
// (a console program started by a windowed one may not share its standard output) and ends
// with status 7.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

// Ends by itself after 200 s, so that a tree the player failed to end does not outlive the check
// for long, yet lives far beyond the few seconds a loaded machine takes to end one at the limit.
int heartbeat(const wchar_t* name) {
  for (unsigned n = 0; n < 4000; n++) {
    FILE* f = _wfopen(name, L"wb");
    if (f) {
      std::fprintf(f, "%u\n", n);
      std::fclose(f);
    }
    Sleep(50);
  }
  return 96;
}

std::wstring file_argument(const wchar_t* line) {
  const wchar_t* at = std::wcsstr(line, L"-File \"");
  if (!at) return L"";
  at += 7;
  const wchar_t* end = std::wcschr(at, L'"');
  return end ? std::wstring(at, end) : L"";
}

}  // namespace

int wmain() {
  wchar_t self[1024];
  DWORD n = GetModuleFileNameW(nullptr, self, 1024);
  if (n == 0 || n >= 1024) return 90;
  const wchar_t* base = std::wcsrchr(self, L'\\');
  base = base ? base + 1 : self;
  const wchar_t* line = GetCommandLineW();

  if (_wcsicmp(base, L"powershell.exe") != 0) {
    char updated[32] = "(not set)";
    if (GetEnvironmentVariableA("VSK_UPDATED", updated, sizeof updated) == 0) std::strcpy(updated, "(not set)");
    if (FILE* log = _wfopen(L"updated.log", L"wb")) {
      std::fprintf(log, "updated program started: VSK_UPDATED=%s\ncommand line: %ls\n", updated, line);
      std::fclose(log);
    }
    return 7;
  }
  if (std::wcsstr(line, L" --child")) return heartbeat(L"beat_child");

  std::wstring script = file_argument(line);
  FILE* f = script.empty() ? nullptr : _wfopen(script.c_str(), L"rb");
  if (!f) return 91;
  char first[64] = {};
  if (!std::fgets(first, sizeof first, f)) first[0] = 0;
  std::fclose(f);

  wchar_t cwd[1024];
  if (GetCurrentDirectoryW(1024, cwd) == 0) cwd[0] = 0;
  if (FILE* log = _wfopen(L"standin.log", L"ab")) {
    std::fprintf(log, "command line: %ls\nworking folder: %ls\nscript: %s", line, cwd, first);
    std::fclose(log);
  }

  int status = 0;
  if (std::sscanf(first, "exit %d", &status) == 1) return status;
  if (std::sscanf(first, "update %d", &status) == 1) {
    // The program is the script's neighbour of the same name as the running instance's.
    std::wstring folder = script.substr(0, script.find_last_of(L'\\') + 1);
    std::wstring program = folder + L"player_hd.exe";
    std::wstring old = folder + L"player_hd.old.exe";
    if (!MoveFileExW(program.c_str(), old.c_str(), MOVEFILE_REPLACE_EXISTING)) return 92;
    if (!CopyFileW(self, program.c_str(), FALSE)) return 93;
    return status;
  }
  if (std::strncmp(first, "hang", 4) == 0) {
    std::wstring child_line = L"\"" + std::wstring(self) + L"\" --child";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(self, child_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 94;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return heartbeat(L"beat_parent");
  }
  return 95;
}
