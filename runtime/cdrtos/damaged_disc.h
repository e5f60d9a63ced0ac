// Damaged copies of the build's fixture discs, for tests of what the reader and the start-up
// make of them: the copy's bytes are changed in memory and written into a folder of the
// test's own, never into the fixtures. Records are found by walking the copy's own
// directory, as the reader does, so that no test depends on where a disc tool put them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct DiscCopy {
  std::vector<uint8_t> bytes;

  // The build's fixture disc of that name (empty, with a test failure, when it is missing).
  static DiscCopy of_fixture(const char* name);
  // Image offsets: the user data of sector lsn; the directory record of the file or
  // directory `name` (searched depth first from the root; a test failure when absent); the
  // first byte of that file's data.
  static size_t data_of(uint32_t lsn);
  size_t record_of(const std::string& name) const;
  size_t file_of(const std::string& name) const;
  uint32_t lsn_of_root() const;

  uint32_t get32(size_t at) const;
  void put32(size_t at, uint32_t value);
  void put16(size_t at, uint32_t value);
  // Writes the copy as `folder`/`name`; returns its path.
  std::string write(const std::filesystem::path& folder, const std::string& name) const;
};
