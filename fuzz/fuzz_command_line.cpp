// The command line: the input split at NUL bytes into arguments.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "host/command_line.h"

// Builds an argv from the input and runs the command-line parser on it; a FuzzFatal counts as a
// normal end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = (fuzz_catch_fatal_errors(), true);
  (void)once;
  std::vector<std::string> args{"player_hd"};
  std::string current;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current += char(data[i]);
    }
  }
  // Pushed even when empty: the bytes "a", NUL give player_hd, "a" and an empty last argument.
  args.push_back(current);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  CommandLine out;
  try {
    parse_command_line(int(args.size()), argv.data(), out);
  } catch (const FuzzFatal&) {
  }
  return 0;
}
