// The path table behind the I/O calls, device names and the NVRAM host files.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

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
constexpr int kFirstUserPath = 3;  // 0-2 are the console
extern PathEntry path_table[kPathSlots];
// Counts everything done to NVRAM host files that may move a position or open or close one,
// so that snapshots need not ask the host for positions that cannot have changed.
extern uint64_t nvram_host_io;

// Closes every host file and makes slots 0-2 console paths, the rest free.
void init_paths();
// Opens a name for I$Open (create false) or I$Create: the path number (3-31), or the negated
// error number (-200 table full, -216 not found or refused).
int open_path(const char* name, uint32_t mode, bool create);
// I$GetStt for `path` with the status code in D1.w; returns pc (it never delivers a signal).
uint32_t path_getstat(uint32_t path, uint32_t pc);

// The host file behind the NVRAM file `nvram_name` (lower case, no separators): "%s/nvr_%s"
// with the save folder. Empty when the name holds a path separator.
std::string nvram_host_path(const std::string& nvram_name);
// Free bytes of the 8 KB NVRAM device: every "nvr_*" host file but the CSD file costs its
// size + 64.
uint32_t nvram_free_bytes();
// Opens an NVRAM host file with the host file mode ("w+b", "r+b" or "rb"); null, with one log
// line naming the file and why, for one that is not a regular file (a pipe would block) or,
// unless it is to be emptied, one larger than the device's 8 KB. Null too when the host
// cannot open it.
FILE* open_nvram_host_file(const std::string& path, const char* mode);
// Writes the CSD device-description file "nvr_csd", unless it holds its eight lines already,
// never through a link; one that cannot be written ends start-up with a fatal report.
void write_csd_file();

// The I$ calls, reached from the dispatcher.
uint32_t sys_i_dup(uint32_t pc);
uint32_t sys_i_open(uint32_t pc, bool create);
uint32_t sys_i_delete(uint32_t pc);
uint32_t sys_i_seek(uint32_t pc);
uint32_t sys_i_read(uint32_t pc, bool line);
uint32_t sys_i_write(uint32_t pc, bool line);
uint32_t sys_i_setstat(uint32_t pc);
uint32_t sys_i_close(uint32_t pc);

// Start-up of the OS tables: free list, CSD file, process 1, console paths.
void os_init();
