#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "runtime/core/log.h"
#include "runtime/core/run_options.h"
#include "runtime/core/test_seams.h"

const std::string& fuzz_folder() {
  static std::string folder = [] {
    char tmpl[] = "/tmp/vsk_fuzz_XXXXXX";
    const char* made = mkdtemp(tmpl);
    if (!made) std::abort();
    return std::string(made);
  }();
  return folder;
}

std::string fuzz_write_file(const char* name, const uint8_t* data, size_t size) {
  std::string path = fuzz_folder() + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  return path;
}

namespace {
[[noreturn]] void throw_fatal() { throw FuzzFatal{}; }
}  // namespace

void fuzz_catch_fatal_errors() {
  // Inputs can name files (a "--wav" dump, say): they are made in the scratch folder only.
  if (chdir(fuzz_folder().c_str()) != 0) std::abort();
  run_options.headless = true;
  // A folder that does not exist: the fatal report then skips its 16 MB memory dump.
  run_options.save_folder = fuzz_folder() + "/no-such-folder";
  fatal_exit_hook = throw_fatal;
}
