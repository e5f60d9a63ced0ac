// Start-up options that several subsystems read; filled from the command line.
#pragma once
#include <cstdint>
#include <string>

struct RunOptions {
  bool headless = false;
  bool interpreter_only = false;
  uint32_t dump_interval = 0;   // frame-dump interval in fields, 0 = none
  uint64_t frame_limit = 0;     // fields to run, 0 = no limit
  bool fuzz = false;
  uint32_t fuzz_seed = 0;
  bool runahead = true;
  bool no_update = false;
  std::string save_folder = ".";
  std::string program_folder = ".";
};

extern RunOptions run_options;
