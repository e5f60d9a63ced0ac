/*
 * Holds the replaceable function pointers through which the runtime reaches its services, each
 * starting at the real service or at null, and the function that puts the defaults back.
 */
#include "runtime/core/test_seams.h"

#include <cstdlib>

#include "runtime/cdrtos/process.h"
#include "runtime/cdrtos/syscall.h"
#include "runtime/core/own_files.h"

uint32_t (*trap0_handler)(uint32_t code, uint32_t pc) = os9_syscall;
void (*media_queue_signal)(int32_t pid, int32_t signal) = queue_signal;
void* (*video_alloc)(size_t bytes) = std::malloc;
bool (*disc_sector_source)(uint32_t lsn, uint8_t* raw) = nullptr;
void (*fatal_exit_hook)() = nullptr;
void (*routine_entry_watch)(uint32_t start, uint32_t entry) = nullptr;
size_t (*nvram_host_write)(const void* bytes, size_t size, size_t count, std::FILE* file) = std::fwrite;
int (*nvram_host_close)(std::FILE* file) = std::fclose;
bool (*nvram_host_sync)(std::FILE* file) = flush_to_disk;
bool (*nvram_folder_sync)(const std::string& folder) = sync_folder;

// The defaults are written out a second time here, so one changed above must change here too, or a
// reset would leave later tests with a different setup.
void reset_test_seams() {
  trap0_handler = os9_syscall;
  media_queue_signal = queue_signal;
  video_alloc = std::malloc;
  disc_sector_source = nullptr;
  routine_entry_watch = nullptr;
  nvram_host_write = std::fwrite;
  nvram_host_close = std::fclose;
  nvram_host_sync = flush_to_disk;
  nvram_folder_sync = sync_folder;
}
