// The "--script" input script text.
#include <string>

#include "fuzz/fuzz_support.h"
#include "host/host_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = (fuzz_catch_fatal_errors(), true);
  (void)once;
  // The fuzzer's bytes carry no terminating zero, so this copy supplies one for c_str(); a zero
  // byte inside the input ends the script text there.
  std::string text(reinterpret_cast<const char*>(data), size);
  reset_host_input();
  try {
    parse_input_script(text.c_str());
    PointerInput p{};
    for (uint64_t field = 0; field < 64; ++field) apply_input_script(field, p);
  } catch (const FuzzFatal&) {
  }
  return 0;
}
