// The disc image reader over arbitrary images: label, path table, directory records.
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "runtime/cdrtos/disc.h"

// Opens the input as a disc image and walks its file list.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = (fuzz_catch_fatal_errors(), true);
  (void)once;
  std::string path = fuzz_write_file("disc.bin", data, size);
  try {
    if (disc_open(path.c_str()) == 0) {
      for (int i = 0; i < disc_file_count; ++i) {
        uint8_t* buffer = nullptr;
        uint32_t n = 0;
        // Files over 1 MiB are looked up but not read; a read that returns 0 leaves a buffer to
        // free here.
        if (disc_files[i].size <= (1u << 20) && disc_read_file(&disc_files[i], &buffer, &n) == 0) std::free(buffer);
        disc_lookup(disc_files[i].name);
      }
    }
  } catch (const FuzzFatal&) {
  }
  // Outside the try, so it also runs after a FuzzFatal or a failed open.
  disc_close();
  return 0;
}
