// Test fixtures of the intro module (tests only; the code is in intro_fixture_harness.cpp):
//
// - IntroModule: the "vev_orored" module as the disc would hold it, in the parts its routines
//   read: the header (name, execution offset 0x54, data and stack sizes), the initialised data
//   with its two relocation lists, and the module's texts at their 0xE.... addresses.
//   standard_module() is the module every intro test starts from; an issue that needs more
//   module data adds it there (its texts, its initialised values).
// - IntroTest: a gtest fixture with the OS up, a private save folder and log, the module
//   placed at 0xE0000 and in the module directory, and a game data pointer for the library.
// - The parent's side: fork the module with a plain parameter area or with the chained block
//   that the library's exec_module builds, then F$Wait, which runs the child on the runtime's
//   nested run loop until its F$Exit. A test that reaches an exit must run in such a child:
//   F$Exit of process 1 ends the whole program.
// - MainStandIn: a stand-in at bumper_main (0xE0294) that records what the start-up hands
//   it, then does what the test says (return, exit, or go on somewhere).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "intro/intro_steps.h"

namespace introtest {

using Bytes = std::vector<uint8_t>;

// The module's texts as this fixture holds them.
inline constexpr char kOverflowLine[] = "*** stack overflow ***\r";
inline constexpr char kTrapReportLine[] = "cannot install the trap handler\r";
inline constexpr char kTrapQuote[] = "\"";
inline constexpr char kTrapHandlerName[] = "trap15";
inline constexpr char kModuleName[] = "vev_orored";
// Its initialised data: the heap's default threshold, and the character classes (digits
// 0x08, capitals 0x02, small letters 0x04, the blank 0x10, nothing else).
inline constexpr uint32_t kDefaultHeapUnits = 64;
Bytes class_table();

// The data area's start is A6 - 0x8000: an A6 offset as an offset into the data area.
constexpr uint32_t data_offset(int32_t a6_offset) { return uint32_t(0x8000 + a6_offset); }

class IntroModule {
 public:
  // Initialised data, by its offset from A6.
  IntroModule& bytes(int32_t a6_offset, const Bytes& values);
  IntroModule& longword(int32_t a6_offset, uint32_t value);
  // A long that holds the address of another place of the data area (relocated by the data
  // area's address at process creation), or of a place in the module (relocated by the
  // module's address).
  IntroModule& data_address(int32_t a6_offset, int32_t target_a6_offset);
  IntroModule& code_address(int32_t a6_offset, uint32_t module_offset);
  // Module data at its address in the module (0xE....): a NUL-terminated text, or bytes.
  IntroModule& text(uint32_t address, const std::string& value);
  IntroModule& code_bytes(uint32_t address, const Bytes& values);

  // The module file's bytes.
  Bytes image() const;
  // Into emulated memory at 0xE0000 and into the module directory.
  void place() const;

  uint32_t data_size = 0x600;   // the 1,480 bytes of static data, rounded up
  uint32_t stack_size = 0x1000;

 private:
  std::map<uint32_t, uint8_t> init_;            // data offset -> byte
  std::vector<uint32_t> code_relocs_, data_relocs_;
  std::map<uint32_t, uint8_t> code_;            // module offset -> byte
};

// The module every intro test starts from: its texts and its initialised data.
IntroModule standard_module();

// Where the fixture keeps the game's data for the library (exec_module), and the strings it
// passes.
inline constexpr uint32_t kGameA5 = 0x0C0000;

class IntroTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The log since SetUp.
  std::string log_text() const;
  // The "[console] ..." lines of the log, in order.
  std::vector<std::string> console_lines() const;

  // A fresh start, for a test that runs a table of cases each on its own machine.
  void fresh() {
    TearDown();
    SetUp();
  }
  // Puts another module in the standard one's place (memory and directory).
  void place_module(const IntroModule& module);
  // An intro data area for a routine called on its own, as the process would have it: made
  // from the placed module's header (its initialised data copied in and relocated), A6 = its
  // start + 0x8000, A7 at its top. The rest of the registers are cleared.
  uint32_t use_data_area();

  // Runs the scenario on a fresh machine as time comes (straight), then on another whose
  // deadline comes every `period` units, so that every loop it passes yields again and again
  // and resumes at its loop heads; fails the test unless the second run yielded and both end
  // with the same emulated memory and registers.
  void same_both_ways(const std::function<void()>& scenario, int64_t period = 5);

  std::filesystem::path folder_;
  int saved_level_ = 1;
};

// The parent's calls. Each returns the child's pid (or 0 when F$Fork failed).
// exec_module(os9_fork_chain, argv[0], argv, envp, 0, priority, 3): the chained block.
uint32_t fork_chained(const std::vector<std::string>& argv, const std::vector<std::string>& envp);
// F$Fork of the module with these parameter bytes as they stand (a plain area).
uint32_t fork_plain(const Bytes& parameters);
struct WaitResult {
  uint32_t pid = 0;
  uint32_t status = 0;
};
// F$Wait: runs the child to its exit.
WaitResult wait_child();

// What bumper_main was entered with.
struct MainSeen {
  int entries = 0;
  uint32_t argc = 0, argv = 0, a5 = 0, a7 = 0, a6 = 0;
  uint32_t envp_argument = 0;  // the long pushed as the third argument
  uint32_t environ = 0;        // bumper_environ
  std::vector<std::string> args;     // argv[0 .. argc-1]
  uint32_t argv_end = 0xFFFFFFFFu;   // argv[argc], which must be 0
  std::vector<std::string> environment;  // the strings of the environment vector, if any
};
// The stand-in at 0xE0294. Its action runs at each entry and gives the next address; the
// default returns to the caller (RTS).
struct MainStandIn {
  explicit MainStandIn(std::function<uint32_t(MainSeen&)> action = {});
  ~MainStandIn();
  MainSeen seen;
  std::function<uint32_t(MainSeen&)> action;
};

std::string c_string(uint32_t address);

}  // namespace introtest
