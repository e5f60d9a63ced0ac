// The runtime's test seams: function pointers that every real run leaves at their defaults
// (the real services) and that tests, tools and fuzz targets point at stand-ins of their
// own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// TRAP #0 of translated code and of the interpreter alike: takes the call code and the
// address after it, returns where emulation goes on. Default: os9_syscall.
extern uint32_t (*trap0_handler)(uint32_t code, uint32_t pc);

// Where the media devices (sound maps, the display line signal, the pointer) queue their
// signals. Default: queue_signal.
extern void (*media_queue_signal)(int32_t pid, int32_t signal);

// Every host allocation of the video state goes through it (tests make it fail). Default:
// std::malloc.
extern void* (*video_alloc)(size_t bytes);

// The disc reader's raw sectors: when set, disc_read_sector asks it for sector `lsn` (2,352
// bytes into `raw`) instead of reading the image, so that a test's scripted disc needs no
// image file. It answers false for a sector the drive cannot read (a scripted read error),
// which fails the read or the real-time play that wanted it. Default: none.
extern bool (*disc_sector_source)(uint32_t lsn, uint8_t* raw);

// Called instead of the process exit at the end of a fatal report when set (fuzz targets
// throw from it, so that an expected fatal report ends one input, not the fuzzing run). It
// must not return. Default: none.
extern void (*fatal_exit_hook)();

// Told the start of every translated routine and the entry it is entered at, each time it is
// entered (at any of its entries: a return point or a loop head after a yield too), when set: a
// test lists with it the routines a run went through. Default: none.
extern void (*routine_entry_watch)(uint32_t start, uint32_t entry);

// Every write of bytes to an NVRAM host file: as std::fwrite, the count written, with errno
// set when short (tests make it fail as a full disk does). Default: std::fwrite.
extern size_t (*nvram_host_write)(const void* bytes, size_t size, size_t count, std::FILE* file);

// The close of a finished replacement of an NVRAM file: as std::fclose (tests close the file
// and answer EOF, as no file system here does after a good flush). Default: std::fclose.
extern int (*nvram_host_close)(std::FILE* file);

// Pushes a finished replacement of an NVRAM file to the disk before it takes its name: as
// flush_to_disk (tests make it fail as a failing disk does). Default: flush_to_disk.
extern bool (*nvram_host_sync)(std::FILE* file);

// Pushes the save folder's names to the disk after a new save took its name: as sync_folder
// (tests watch or fail it). Default: sync_folder.
extern bool (*nvram_folder_sync)(const std::string& folder);

// Puts the others back to their defaults (the fatal exit hook stays as it is).
void reset_test_seams();
