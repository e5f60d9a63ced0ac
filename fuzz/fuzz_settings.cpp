// "settings.ini".
#include "fuzz/fuzz_support.h"
#include "host/display_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = (fuzz_catch_fatal_errors(), true);
  (void)once;
  std::string path = fuzz_write_file("settings.ini", data, size);
  // The process runs many inputs, so the settings are reset before each read to keep one input
  // from affecting the next.
  reset_display_settings();
  try {
    read_settings_file(path.c_str());
  } catch (const FuzzFatal&) {
  }
  return 0;
}
