// Test harness for whole-machine tests: the busy-field-loop fixture disc started as start-up
// starts it (both planes moving, two sound maps playing in turn, an NVRAM file it appends
// to), and the live machine as named sections of bytes to compare.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace harness {

// The live machine as named sections of bytes; host buffers are followed into and their
// addresses left out (a restore may give a buffer a new place).
struct MachineState {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> sections;
  void add(const std::string& name, const void* p, size_t n);
  template <class T>
  void add(const std::string& name, const T& value) {
    add(name, &value, sizeof value);
  }
};
MachineState machine_state();
// The name of the first section that differs, or "" when the two are the same.
std::string first_difference(const MachineState& a, const MachineState& b);

// A file's bytes, after flushing the runtime's buffered NVRAM host files.
std::string file_bytes(const std::filesystem::path& p);

// Boots the busy disc with the save folder `saves` (made empty) in interpreter-only mode and
// runs 40 fields. The host port counts presented fields and runs a run-ahead pass after each
// event step of the outermost loop (when run-ahead is on), as the host shell does. False
// when the disc or its module cannot be had.
bool boot_busy_machine(const std::filesystem::path& saves);
// The outermost loop until n more fields were presented.
void run_fields(int n);
// Fields presented since the boot.
int fields_presented();
// Closes the NVRAM host file and puts the run options back.
void shut_busy_machine();

}  // namespace harness
