// A clean machine with the OS tables set up, a save folder of the test's own (this run's, not
// another run's of the same test) and a captured log.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/cdrtos/paths.h"
#include "runtime/cdrtos/syscall.h"
#include "runtime/core/cpu_state.h"
#include "runtime/core/log.h"
#include "runtime/core/memory.h"
#include "runtime/core/routine_harness.h"
#include "runtime/core/run_options.h"
#include "runtime/core/test_scratch.h"

class OsTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kPc = 0x100ABC;  // after a TRAP #0 and its code word

  void SetUp() override {
    harness::reset();
    folder_ = make_test_folder("os");
    run_options.save_folder = folder_.string();
    saved_level_ = LogLevel;
    log_open((folder_ / "log.txt").string());
    os_init();
  }
  void TearDown() override {
    init_paths();  // closes host files before the folder goes
    log_close();
    LogLevel = saved_level_;
    run_options.save_folder = ".";
    std::filesystem::remove_all(folder_);
  }

  // Traps with the registers as they are; returns the next PC.
  uint32_t trap(uint32_t code) { return os9_syscall(code, kPc); }

  std::string log_text() const { return read_file(folder_ / "log.txt"); }
  static std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path host(const std::string& name) const { return folder_ / name; }
  void write_host(const std::string& name, const std::string& bytes) const {
    std::ofstream(host(name), std::ios::binary) << bytes;
  }
  static size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  std::filesystem::path folder_;
  int saved_level_ = 1;
};
