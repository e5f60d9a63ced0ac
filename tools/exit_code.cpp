// The exit code a Windows program reports, for the Direct3D 11 check under wine
// (scripts/checks/wine_d3d), built there with the mingw compiler:
//   exit_code.exe REPORT PROGRAM [ARGS...]
// runs PROGRAM with ARGS and this console's standard handles, waits for it, and writes its exit
// code to REPORT as "windows exit code N" (N in decimal, all 32 bits of it: the status of a process
// under wine keeps only the low 8). Its own status is 0 when the code was read, 2 when PROGRAM
// could not be run or the report not written.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// One argument as the C runtime's parser reads it back: quoted when it holds a space, a tab or a
// quote, with the backslashes before a quote doubled.
std::wstring quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  size_t slashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    out += c;
  }
  out.append(slashes * 2, L'\\');
  out += L'"';
  return out;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 3) {
    std::fprintf(stderr, "usage: exit_code REPORT PROGRAM [ARGS...]\n");
    return 2;
  }
  std::wstring line;
  for (int i = 2; i < argc; ++i) {
    if (i > 2) line += L' ';
    line += quoted(argv[i]);
  }
  STARTUPINFOW start = {};
  start.cb = sizeof start;
  PROCESS_INFORMATION child = {};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &child)) {
    std::fprintf(stderr, "exit_code: cannot run %ls: error %lu\n", argv[2], GetLastError());
    return 2;
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = 0;
  if (!GetExitCodeProcess(child.hProcess, &code)) {
    std::fprintf(stderr, "exit_code: cannot read the exit code of %ls: error %lu\n", argv[2], GetLastError());
    return 2;
  }
  FILE* report = _wfopen(argv[1], L"wb");  // one line end, "\n", as the shell reads it
  const bool written = report && std::fprintf(report, "windows exit code %lu\n", code) > 0;
  if (!report || std::fclose(report) != 0 || !written) {
    std::fprintf(stderr, "exit_code: cannot write %ls\n", argv[1]);
    return 2;
  }
  return 0;
}
