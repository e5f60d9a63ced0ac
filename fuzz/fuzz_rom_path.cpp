// "rom_path.txt" next to the program, as the disc image search reads it.
#include "fuzz/fuzz_support.h"
#include "host/disc_discovery.h"
#include "runtime/core/run_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = (fuzz_catch_fatal_errors(), true);
  (void)once;
  run_options.program_folder = fuzz_folder();
  fuzz_write_file("rom_path.txt", data, size);
  char out[1024];
  try {
    find_disc_image(nullptr, out, sizeof out);
  } catch (const FuzzFatal&) {
  }
  return 0;
}
