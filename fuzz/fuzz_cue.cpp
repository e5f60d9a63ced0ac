// The .cue sheet reader.
#include "fuzz/fuzz_support.h"
#include "host/disc_discovery.h"

// Saves the input as game.cue and parses it into a 1024-byte buffer; a FuzzFatal just ends the
// run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = (fuzz_catch_fatal_errors(), true);
  (void)once;
  std::string path = fuzz_write_file("game.cue", data, size);
  char out[1024];
  try {
    read_cue_sheet(path.c_str(), out, sizeof out);
  } catch (const FuzzFatal&) {
  }
  return 0;
}
