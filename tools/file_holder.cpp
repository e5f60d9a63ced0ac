// Holds a file open without sharing, as a backup or an editor may, for the save check under
// wine (scripts/checks/wine_saves), built there with the mingw compiler:
//   file_holder.exe FILE RELEASE SECONDS
// opens the existing FILE for reading and writing with no sharing, writes "holding" to
// standard output, and keeps it open until the file RELEASE exists or SECONDS pass. Status 0
// when it held the file until released, 1 when the file could not be opened, 2 when the time
// ran out first, 3 for a wrong call.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: file_holder FILE RELEASE SECONDS\n");
    return 3;
  }
  const HANDLE file = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "cannot open '%s': error %lu\n", argv[1], GetLastError());
    return 1;
  }
  std::printf("holding\n");
  std::fflush(stdout);
  const int tenths = std::atoi(argv[3]) * 10;
  int waited = 0;
  while (GetFileAttributesA(argv[2]) == INVALID_FILE_ATTRIBUTES && waited < tenths) {
    Sleep(100);
    ++waited;
  }
  CloseHandle(file);
  return waited < tenths ? 0 : 2;
}
