// Start-up of the OS tables.
#include "runtime/cdrtos/modules.h"
#include "runtime/cdrtos/os_memory.h"
#include "runtime/cdrtos/paths.h"
#include "runtime/cdrtos/process.h"
#include "runtime/cdrtos/syscall.h"

void os_init() {
  init_free_list();
  clear_modules();
  reset_unimplemented_reports();
  // Before anything is written: a save that the last run left half replaced is settled first.
  settle_nvram_files();
  write_csd_file();
  process_init();
  init_paths();
}
