// The path table behind the I/O calls.
#pragma once
#include <cstdint>
#include <cstdio>

enum PathType : int32_t {
  kPathFree = 0,
  kPathConsole = 1,
  kPathDiscFile = 2,
  kPathNvram = 3,
  kPathVideo = 4,
  kPathPointer = 5,
  kPathAudio = 6,  // audio and CD device
  kPathNull = 7,
  kPathKeyboard = 8,
};

struct PathEntry {
  int32_t type;
  int32_t handle;     // open-file slot of the CD file manager (disc files)
  int32_t mode;       // access mode; I$Create adds bit 1
  FILE* host_file;    // the open NVRAM host file; null for the bare NVRAM device
  char name[128];     // as the program gave it
};
constexpr int kPathSlots = 32;
extern PathEntry path_table[kPathSlots];
