// The path table behind the I/O calls, device names and the NVRAM host files.
#pragma once
#include <cstddef>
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
  // NVRAM files: the host file is the "new." file that an I$Create writes, which takes the
  // file's name only at a clean close, so that a save is replaced whole or not at all.
  int32_t replacing;
  int32_t write_failed;  // a write into the replacement failed: its close discards it
  int32_t read_only;     // the file is read-only, so it was opened for reading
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
// The NVRAM device's size: no file of it is larger.
constexpr uint32_t kNvramDeviceBytes = 8192;
// Free bytes of the 8 KB NVRAM device: every "nvr_*" host file but the CSD file costs its
// size + 64.
uint32_t nvram_free_bytes();
// The host file of an NVRAM path's name as the program gave it ("/nvr/Save1" or "/nvrsave1");
// empty for the bare device or a name that is refused.
std::string nvram_host_path_of(const char* path_name);
// Opens an NVRAM host file with the host file mode ("w+b", "r+b" or "rb"); null, with one log
// line naming the file and why, for one that is not a regular file (a pipe would block) or,
// unless it is to be emptied, one larger than the device's 8 KB. Null too, with errno set,
// when the host cannot open it.
FILE* open_nvram_host_file(const std::string& path, const char* mode);
// Why a regular file may not be written: "" when it may (or is no regular file); kReadOnly when
// it has no owner write bit (the bits are asked, not access(), which passes everything for
// root); else the system's reason for refusing to open it for writing (EACCES, EPERM, EROFS:
// "Permission denied", "Read-only file system", on Windows "in use by another program").
inline constexpr char kReadOnly[] = "read-only";
std::string nvram_write_refusal(const std::string& path);
// The line for a file that `refusal` keeps as it is, ending in `outcome` ("not deleted"):
// "NVRAM file '…' is read-only: …" by its bits, else "… cannot be written (reason): …".
std::string nvram_refusal_line(const std::string& path, const std::string& refusal, const char* outcome);
// At most this many start-up lines name files of one kind; one more counts the rest.
constexpr size_t kStartLinesNamed = 8;
// Start-up: one line for each "nvr_*" file that holds more than the device (it counts as
// NVRAM space, so the game finds no room to save).
void name_nvram_files_too_large();

// A save is replaced whole or not at all. I$Delete moves the file aside ("old." and its host
// name), I$Create writes into "new." and the host name, and a clean I$Close gives the new file
// the name and drops the aside copy. Neither name begins with "nvr_", so neither counts as
// NVRAM space: the free space after a delete counts the old file as gone.
std::string nvram_aside_path(const std::string& host_path);
std::string nvram_new_path(const std::string& host_path);
// I$Delete of an NVRAM file: 0, or the error number with its line logged (a read-only file,
// no regular file, or a move the system refuses). No file at the name is no error, and leaves
// an aside copy as it is.
uint32_t nvram_delete(const std::string& host_path);
// I$Create of an NVRAM file: the new file, open for update; or null with the error number in
// `error` and its line logged (216 for no regular file at the name, E$FNA for a read-only file
// or a create the system refuses).
FILE* nvram_create(const std::string& host_path, uint32_t& error);
// Ends a replacement: with `complete` (I$Close), the new file is pushed to the disk and takes
// the name, the aside copy goes; else, or after a failed write, the new file is discarded.
// 0, or E$Write with the line logged when a complete one could not be made.
uint32_t nvram_end_replacement(PathEntry& path, bool complete);
// Says whether a failed save left the old one ("the old save is kept") or there was none.
const char* nvram_old_save_state(const std::string& host_path);
// Start-up: an aside copy is put back where its file has no name, dropped where it has one;
// left-over "new." files go. Also arranges end_nvram_files() for the run's normal end.
void settle_nvram_files();
// The end of a run: a replacement still open is closed without taking the name, the aside
// copies this run made are settled as at start-up. Safe to call again; the host calls it where
// the run ends without the exit handlers (a stop signal raised again).
void end_nvram_files();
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

// Start-up of the OS tables: free list, the NVRAM files settled, CSD file, process 1, console
// paths.
void os_init();
